#include "TessraObjects/Switches/tsVEKSwitchTamo.h"

#include "TessraObjects/Nodes/tsNodeModelKit.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsVEKSwitchTamo, tsVEKSwitchV2);

tsVEKSwitchTamo::tsVEKSwitchTamo()
{
    SetItemType("VEK Tessra switchmarl Tamo");
    // No OEM code of its own: the socket tells a Pim's report from a Tamo's by the Pim's code.
    SetOemCode(0);
    m_IdProperty.m_Flags = tsNodeModelKit::IdHiddenFlags;
    m_IpAddressProperty.m_Flags = 0x240;
    const int kinds[SwitchPorts] = {0x46, 0x46, 0x46, 0x46, 0x46, 0x46, 0x46, 0x46};
    InitSwitch(kinds, kbPROP_NO_XML | kbPROP_HIDDEN);
}
