#pragma once
// The gigabit switch models of the maker as rows of one table (what a saved show and a found
// device know each by, its network ports and its pictures), and the labels, port-kind words
// and click regions the rows make.
#include <functional>
#include <vector>

#include <wx/arrstr.h>

class tsBasePortProperty;
class tsClickRegionList;
class tsNetworkItem;

/// One gigabit switch model. A model without pictures shows the generic one and has no
/// click regions.
struct tsZelSwitchModel
{
    const char* className; ///< its name in shows and templates
    const char* itemType;
    int oemCode;
    int perRow;  ///< front ports, and as many rear ports
    bool uplinks; ///< X1 and X2 follow the rows
    bool igmp;    ///< first firmware: the rows' kinds of the IGMP-capable models
    const char* frontPicture;
    const char* backPicture;
    int rearX; ///< x of the first rear region
    int x1;    ///< x of the X1 region
};

namespace tsZelSwitchModels
{
inline constexpr tsZelSwitchModel Aster{"tsVEKSwitchAsterZel", "VEK Tessra switchZel Aster", 0xF2, 4,
                                        true, true, "zel-aster-front.svg", "zel-aster-back.svg",
                                        562, 511};
inline constexpr tsZelSwitchModel Bryn{"tsVEKSwitchBrynZel", "VEK Tessra switchZel Bryn", 0xF3, 8,
                                       true, true, "zel-bryn-front.svg", "zel-bryn-back.svg",
                                       314, 264};
inline constexpr tsZelSwitchModel Cove{"tsVEKSwitchZelCove", "VEK Tessra switchZel Cove", 0xF4, 4,
                                       false, false, nullptr, nullptr, 0, 0};
inline constexpr tsZelSwitchModel AsterV2{"tsVEKSwitchAsterZelV2", "VEK Tessra switchZel 10 (V2.xx)",
                                          0xF2, 4, true, false, "zel-aster-front.svg",
                                          "zel-aster-back.svg", 562, 511};
inline constexpr tsZelSwitchModel BrynV2{"tsVEKSwitchBrynZelV2", "VEK Tessra switchZel 18 (V2.xx)",
                                         0xF3, 8, true, false, "zel-bryn-front.svg",
                                         "zel-bryn-back.svg", 314, 264};

/// The front and rear rows, then the uplinks when the model has them.
int PortCount(const tsZelSwitchModel& model);
/// "Front Port 1".."Front Port n", "Rear Port 1".."Rear Port n", then "X1", "X2" when asked.
const wxArrayString& PortLabels(int perRow, bool uplinks);
/// 0x80 (+0x20 odd) for the rows, 0x90 (+0x20 for X2) for the uplinks; the T variant has
/// 0 (+0x20 odd) only.
std::vector<int> PortKinds(int rowPorts, int uplinks, bool igmp);
/// The regions of the ports in the pictures, numbered from 1 in port order: the front row
/// from x 187, the rear row from rearX, then X1 at x1 and X2 at 822 on the back.
void FillClickRegions(tsClickRegionList& regions, tsNetworkItem* device, int perRow, int rearX, int x1,
                      const std::function<tsBasePortProperty*(int)>& portAt);
} // namespace tsZelSwitchModels
