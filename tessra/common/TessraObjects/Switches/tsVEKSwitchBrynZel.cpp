#include "TessraObjects/Switches/tsVEKSwitchBrynZel.h"

#include <memory>

#include "TessraObjects/Nodes/tsClickRegion.h"
#include "TessraObjects/Nodes/tsNodeModelKit.h"
#include "TessraObjects/Switches/tsVEKSwitchZelModels.h"

tsVEKSwitchBrynZel::tsVEKSwitchBrynZel()
{
    SetItemType("VEK Tessra switchZel Bryn");
    SetOemCode(0xF3);
    InitNetworkPorts(tsZelSwitchModels::PortLabels(8, true), tsZelSwitchModels::PortKinds(16, 2, true));
}

wxString tsVEKSwitchBrynZel::GetFrontSvg()
{
    return tsNodeModelKit::LoadPicture("zel-bryn-front.svg");
}

wxString tsVEKSwitchBrynZel::GetBackSvg()
{
    return tsNodeModelKit::LoadPicture("zel-bryn-back.svg");
}

void tsVEKSwitchBrynZel::FillClickRegions(tsClickRegionList& regions)
{
    const auto add = [&](const wxRect& rect, int port, int side)
    {
        regions.Append(std::make_unique<tsClickRegion>(this, rect, port + 1, GetSwitchPortProperty(port),
                                                       tsClickRegion::SwitchPort, side));
    };
    for (int k = 0; k < 8; ++k)
    {
        add(wxRect(187 + 62 * k, 0, 63, 93), k, tsClickRegion::Front);
    }
    for (int k = 0; k < 8; ++k)
    {
        add(wxRect(314 + 62 * k, 0, 63, 93), 8 + k, tsClickRegion::Back);
    }
    add(wxRect(264, 0, 40, 93), 16, tsClickRegion::Back);
    add(wxRect(822, 0, 40, 93), 17, tsClickRegion::Back);
}
