/*
 * Sets up an eight-port switch without uplinks: its item type, OEM code, port labels and kinds.
 */
#include "TessraObjects/Switches/tsVEKSwitchZelCove.h"

#include "TessraObjects/Switches/tsVEKSwitchZelModels.h"

tsVEKSwitchZelCove::tsVEKSwitchZelCove()
{
    SetItemType("VEK Tessra switchZel Cove");
    SetOemCode(0xF4);
    InitNetworkPorts(tsZelSwitchModels::PortLabels(4, false), tsZelSwitchModels::PortKinds(8, 0, false));
}
