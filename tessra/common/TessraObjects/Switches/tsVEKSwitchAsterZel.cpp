/*
 * Describes one switch model to the shared switch code: the constructor sets its item type, OEM
 * code and ports, and the other methods supply the front and back pictures and tie click regions
 * to the port properties.
 */
#include "TessraObjects/Switches/tsVEKSwitchAsterZel.h"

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
    // 562 is also the rear row offset that GetPortRowOffset returns.
    tsZelSwitchModels::FillClickRegions(regions, this, 4, 562, 511,
                                        [this](int port) { return GetSwitchPortProperty(port); });
}
