/*
 * Describes the same front and rear as tsVEKSwitchBrynZel, with the same pictures and click region
 * numbers, but on the V2 base and with its own type name and port kinds.
 */
#include "TessraObjects/Switches/tsVEKSwitchBrynZelV2.h"

#include "TessraObjects/Nodes/tsClickRegion.h"
#include "TessraObjects/Nodes/tsNodeModelKit.h"
#include "TessraObjects/Switches/tsVEKSwitchZelModels.h"

tsVEKSwitchBrynZelV2::tsVEKSwitchBrynZelV2()
{
    SetItemType(TypeString);
    SetOemCode(0xF3);
    std::vector<int> kinds(18, 0);
    // Indexes 0 to 15 are the front and rear ports, so the two uplinks are the last entries, 16
    // and 17.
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
    tsZelSwitchModels::FillClickRegions(regions, this, 8, 314, 264,
                                        [this](int port) { return GetSwitchPortProperty(port); });
}
