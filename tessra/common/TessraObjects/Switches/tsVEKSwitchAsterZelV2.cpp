/*
 * Describes the V2 model to its base class: identity and ports are set once in the constructor,
 * while the pictures and the click regions, which lead to the port properties, are supplied on
 * request.
 */
#include "TessraObjects/Switches/tsVEKSwitchAsterZelV2.h"

#include "TessraObjects/Nodes/tsClickRegion.h"
#include "TessraObjects/Nodes/tsNodeModelKit.h"
#include "TessraObjects/Switches/tsVEKSwitchZelModels.h"

tsVEKSwitchAsterZelV2::tsVEKSwitchAsterZelV2()
{
    SetItemType(TypeString);
    SetOemCode(0xF2);
    // One kind per port in label order: eight plain ports, then X1 and X2 as high speed.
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
    tsZelSwitchModels::FillClickRegions(regions, this, 4, 562, 511,
                                        [this](int port) { return GetSwitchPortProperty(port); });
}
