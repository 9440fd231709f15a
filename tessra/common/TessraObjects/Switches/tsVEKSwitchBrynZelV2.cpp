#include "TessraObjects/Switches/tsVEKSwitchBrynZelV2.h"

#include <memory>

#include "TessraObjects/Nodes/tsClickRegion.h"
#include "TessraObjects/Nodes/tsNodeModelKit.h"
#include "TessraObjects/Switches/tsVEKSwitchZelModels.h"

tsVEKSwitchBrynZelV2::tsVEKSwitchBrynZelV2()
{
    SetItemType(TypeString);
    SetOemCode(0xF3);
    std::vector<int> kinds(18, 0);
    kinds[16] = tsSwitchZelV2PortProperty::KindHighSpeed;
    kinds[17] = tsSwitchZelV2PortProperty::KindHighSpeed;
    InitNetworkPorts(tsZelSwitchModels::PortLabels(8, true), kinds);
}

wxString tsVEKSwitchBrynZelV2::GetFrontSvg()
{
    return tsNodeModelKit::LoadPicture("zel-bryn-front.svg");
}

wxString tsVEKSwitchBrynZelV2::GetBackSvg()
{
    return tsNodeModelKit::LoadPicture("zel-bryn-back.svg");
}

void tsVEKSwitchBrynZelV2::FillClickRegions(tsClickRegionList& regions)
{
    const auto add = [&](const wxRect& rect, int number, int port, int side)
    {
        regions.Append(std::make_unique<tsClickRegion>(this, rect, number, GetSwitchPortProperty(port),
                                                       tsClickRegion::SwitchPort, side));
    };
    for (int i = 0; i < 8; ++i)
    {
        add(wxRect(187 + 62 * i, 0, 63, 93), i + 1, i, tsClickRegion::Front);
    }
    for (int k = 0; k < 8; ++k)
    {
        add(wxRect(314 + 62 * k, 0, 63, 93), 9 + k, 8 + k, tsClickRegion::Back);
    }
    add(wxRect(264, 0, 40, 93), 17, 16, tsClickRegion::Back);
    add(wxRect(822, 0, 40, 93), 18, 17, tsClickRegion::Back);
}
