// The switch port kinds with a VLAN ask their switch through one owner interface: the link
// speed it reports, read by each kind's own range of codes.
#include <gtest/gtest.h>

#include <array>

#include "SwitchTestKit.h"
#include "TessraObjects/Switches/tsSwitchZelV2PortProperty.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_switch_port_owner_test
{
namespace
{
using switch_test::SwitchTestBase;

/// A switch of one port that reports whatever link-speed code the test sets.
template <class Port>
class OnePortSwitch : public kbObjectWithProperties, public tsSwitchPortOwner<Port>
{
public:
    Port* GetSwitchPortProperty(int index) const override
    {
        return index == 0 ? const_cast<Port*>(&port) : nullptr;
    }
    int GetSwitchPortCount() const override { return 1; }
    int GetPortLinkSpeed(int index) const override { return index == 0 ? code : 0; }

    Port port;
    int code = 0;
};

class SwitchPortOwnerTest : public SwitchTestBase
{
};

TEST_F(SwitchPortOwnerTest, EachKindReadsItsSwitchsLinkSpeedCodes)
{
    // Codes 0 to 5: the Pim ports know 2.5 Gbit/s, the V2 gigabit ports stop at 1 Gbit/s.
    constexpr std::array<int, 6> pim = {0, 10, 100, 1000, 2500, 0};
    constexpr std::array<int, 6> zelV2 = {0, 10, 100, 1000, 0, 0};
    OnePortSwitch<tsSwitchPimPortProperty> pimSwitch;
    pimSwitch.port.Init(&pimSwitch, "Port 1", 0, 0, 1);
    pimSwitch.port.SetDevicePortIndex(0);
    OnePortSwitch<tsSwitchZelV2PortProperty> zelSwitch;
    wxArrayString names;
    names.Add("Port 1");
    zelSwitch.port.Init(&zelSwitch, "Port 1", 0, 0, names);
    zelSwitch.port.SetDevicePortIndex(0);
    for (int code = 0; code < 6; ++code)
    {
        pimSwitch.code = code;
        zelSwitch.code = code;
        EXPECT_EQ(pimSwitch.port.GetLinkSpeedMbps(), pim[static_cast<std::size_t>(code)]) << code;
        EXPECT_EQ(zelSwitch.port.GetLinkSpeedMbps(), zelV2[static_cast<std::size_t>(code)])
            << code;
    }
    // A port without its switch has no link.
    tsSwitchPimPortProperty alone;
    EXPECT_EQ(alone.GetLinkSpeedMbps(), 0);
}
} // namespace
} // namespace objects_switch_port_owner_test
