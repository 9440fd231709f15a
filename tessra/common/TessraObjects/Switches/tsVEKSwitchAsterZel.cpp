#include "TessraObjects/Switches/tsVEKSwitchAsterZel.h"

#include <memory>

#include "TessraObjects/Nodes/tsClickRegion.h"
#include "TessraObjects/Nodes/tsNodeModelKit.h"
#include "TessraObjects/Switches/tsVEKSwitchZelModels.h"

tsVEKSwitchAsterZel::tsVEKSwitchAsterZel()
{
    SetItemType("VEK Tessra switchZel Aster");
    SetOemCode(0xF2);
    InitNetworkPorts(tsZelSwitchModels::PortLabels(4, true), tsZelSwitchModels::PortKinds(8, 2, true));
}

wxString tsVEKSwitchAsterZel::GetFrontSvg()
{
    return tsNodeModelKit::LoadPicture("zel-aster-front.svg");
}

wxString tsVEKSwitchAsterZel::GetBackSvg()
{
    return tsNodeModelKit::LoadPicture("zel-aster-back.svg");
}

void tsVEKSwitchAsterZel::FillClickRegions(tsClickRegionList& regions)
{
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
