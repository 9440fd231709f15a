#pragma once
// Labels and port-kind words of the gigabit switches' network ports, in port order.
#include <vector>

#include <wx/arrstr.h>

namespace tsZelSwitchModels
{
/// "Front Port 1".."Front Port n", "Rear Port 1".."Rear Port n", then "X1", "X2" when asked.
wxArrayString PortLabels(int perRow, bool uplinks);
/// 0x80 (+0x20 odd) for the rows, 0x90 (+0x20 for X2) for the uplinks; the T variant has
/// 0 (+0x20 odd) only.
std::vector<int> PortKinds(int rowPorts, int uplinks, bool igmp);
} // namespace tsZelSwitchModels
