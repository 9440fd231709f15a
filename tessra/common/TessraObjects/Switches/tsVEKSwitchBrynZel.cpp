/*
 * Describes one switch model: the constructor sets type name, OEM code and port list, and the
 * overrides supply two pictures and the click regions.
 */
#include "TessraObjects/Switches/tsVEKSwitchBrynZel.h"

#include "TessraObjects/Nodes/tsClickRegion.h"
#include "TessraObjects/Nodes/tsNodeModelKit.h"
#include "TessraObjects/Switches/tsVEKSwitchZelModels.h"

tsVEKSwitchBrynZel::tsVEKSwitchBrynZel()
{
    SetItemType("VEK Tessra switchZel Bryn");
    SetOemCode(0xF3);
    // Labels and kinds are separate lists that must cover the same ports, here 16 + 2 = 18.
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
    tsZelSwitchModels::FillClickRegions(regions, this, 8, 314, 264,
                                        [this](int port) { return GetSwitchPortProperty(port); });
}
