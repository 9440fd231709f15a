#pragma once
// Labels and port-kind words of the gigabit switches' network ports, in port order, and the
// click regions of their pictures.
#include <functional>
#include <vector>

#include <wx/arrstr.h>

class tsBasePortProperty;
class tsClickRegionList;
class tsNetworkItem;

namespace tsZelSwitchModels
{
/// "Front Port 1".."Front Port n", "Rear Port 1".."Rear Port n", then "X1", "X2" when asked.
wxArrayString PortLabels(int perRow, bool uplinks);
/// 0x80 (+0x20 odd) for the rows, 0x90 (+0x20 for X2) for the uplinks; the T variant has
/// 0 (+0x20 odd) only.
std::vector<int> PortKinds(int rowPorts, int uplinks, bool igmp);
/// The regions of the ports in the pictures, numbered from 1 in port order: the front row
/// from x 187, the rear row from rearX, then X1 at x1 and X2 at 822 on the back.
void FillClickRegions(tsClickRegionList& regions, tsNetworkItem* device, int perRow, int rearX, int x1,
                      const std::function<tsBasePortProperty*(int)>& portAt);
} // namespace tsZelSwitchModels
