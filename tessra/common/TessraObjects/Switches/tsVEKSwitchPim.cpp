/*
 * Sets up one concrete switch on top of tsVEKSwitchV2: the constructor fixes its item type, OEM
 * code and port kinds, and the overrides supply its pictures and clickable areas. The base
 * constructor has already run InitSwitch with kinds of 0; the call here replaces those ports. The
 * click regions then hand out the port properties that InitSwitch filled.
 */
#include "TessraObjects/Switches/tsVEKSwitchPim.h"

#include "TessraObjects/Nodes/tsClickRegion.h"
#include "TessraObjects/Nodes/tsNodeModelKit.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsVEKSwitchPim, tsVEKSwitchV2);

tsVEKSwitchPim::tsVEKSwitchPim()
{
    SetItemType("VEK Tessra switchmarl Pim");
    SetOemCode(241);
    m_IdProperty.m_Flags = kbPROP_COLUMN;
    m_IpAddressProperty.m_Flags = kbPROP_COLUMN | kbPROP_DISABLED;
    const int kinds[SwitchPorts] = {0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x41, 0x41};
    InitSwitch(kinds, kbPROP_NO_XML | kbPROP_DISABLED);
}

wxString tsVEKSwitchPim::GetFrontSvg()
{
    return tsNodeModelKit::LoadPicture("pim-front.svg");
}

wxString tsVEKSwitchPim::GetBackSvg()
{
    return tsNodeModelKit::LoadPicture("pim-back.svg");
}

void tsVEKSwitchPim::FillClickRegions(tsClickRegionList& regions)
{
    // Ports run backwards across the picture: k = 0 gives x 409, id 1 and property 7 (port 8); k =
    // 7 gives x 808, id 8 and property 0. A width of 58 on a step of 57 leaves no gap between
    // neighbours.
    for (int k = 0; k < SwitchPorts; ++k)
    {
        regions.Append(std::make_unique<tsClickRegion>(
            this, wxRect(409 + 57 * k, 0, 58, 1000), k + 1,
            GetSwitchPortProperty(SwitchPorts - 1 - k), tsClickRegion::SwitchPort,
            tsClickRegion::Back));
    }
    regions.Append(std::make_unique<tsClickRegion>(this, wxRect(279, 0, 40, 1000), 9,
                                                   GetSwitchPortProperty(7),
                                                   tsClickRegion::SwitchPort, tsClickRegion::Back));
    regions.Append(std::make_unique<tsClickRegion>(this, wxRect(337, 0, 40, 1000), 10,
                                                   GetSwitchPortProperty(6),
                                                   tsClickRegion::SwitchPort, tsClickRegion::Back));
}
