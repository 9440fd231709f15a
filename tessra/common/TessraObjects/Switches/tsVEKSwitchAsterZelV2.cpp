#include "TessraObjects/Switches/tsVEKSwitchAsterZelV2.h"

#include <memory>

#include "TessraObjects/Nodes/tsClickRegion.h"
#include "TessraObjects/Nodes/tsNodeModelKit.h"
#include "TessraObjects/Switches/tsVEKSwitchZelModels.h"

tsVEKSwitchAsterZelV2::tsVEKSwitchAsterZelV2()
{
    SetItemType(TypeString);
    SetOemCode(0xF2);
    InitNetworkPorts(tsZelSwitchModels::PortLabels(4, true),
                     {0, 0, 0, 0, 0, 0, 0, 0, tsSwitchZelV2PortProperty::KindHighSpeed,
                      tsSwitchZelV2PortProperty::KindHighSpeed});
}

wxString tsVEKSwitchAsterZelV2::GetFrontSvg()
{
    return tsNodeModelKit::LoadPicture("zel-aster-front.svg");
}

wxString tsVEKSwitchAsterZelV2::GetBackSvg()
{
    return tsNodeModelKit::LoadPicture("zel-aster-back.svg");
}

void tsVEKSwitchAsterZelV2::FillClickRegions(tsClickRegionList& regions)
{
    // The regions of the first-firmware 10-port switch.
    const auto add = [&](const wxRect& rect, int port, int side)
    {
        regions.Append(std::make_unique<tsClickRegion>(this, rect, port + 1, GetSwitchPortProperty(port),
                                                       tsClickRegion::SwitchPort, side));
    };
    for (int k = 0; k < 4; ++k)
    {
        add(wxRect(187 + 62 * k, 0, 63, 93), k, tsClickRegion::Front);
    }
    for (int k = 0; k < 4; ++k)
    {
        add(wxRect(562 + 62 * k, 0, 63, 93), 4 + k, tsClickRegion::Back);
    }
    add(wxRect(511, 0, 40, 93), 8, tsClickRegion::Back);
    add(wxRect(822, 0, 40, 93), 9, tsClickRegion::Back);
}
