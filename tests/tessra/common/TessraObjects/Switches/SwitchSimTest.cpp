// The switch classes against the simulated switches of tools/nodesim, request by request and
// without a network: what the program writes the simulator holds, and reads back clean.
#include <gtest/gtest.h>

#include "NodeSimSwitch.h"
#include "Settings/tsSettings.h"
#include "SwitchTestKit.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_switch_sim_test
{

namespace
{
using switch_test::SwitchTestBase;

constexpr std::uint32_t Device = network_item_test::Ip(10, 0, 0, 9);

class SwitchSimTest : public SwitchTestBase
{
protected:
    void SetUp() override
    {
        SwitchTestBase::SetUp();
        m_SavedPassword = gSettings.Password;
        gSettings.Password = wxString();
    }
    void TearDown() override
    {
        gSettings.Password = m_SavedPassword;
        SwitchTestBase::TearDown();
    }
    /// Hands every request sent so far to the simulator and its answers to the switch, until
    /// nothing more is sent.
    void Exchange(tsVEKNode& item, NodeSimSwitch& sim)
    {
        for (std::size_t handled = m_Handled; handled < sent.size(); ++handled)
        {
            for (const auto& reply : sim.Handle(sent[handled].bytes))
            {
                item.HandleReply(reply, Device);
            }
        }
        m_Handled = sent.size();
    }
    std::size_t m_Handled = 0;
    wxString m_SavedPassword;
};

TEST_F(SwitchSimTest, PimIsProgrammedAndComparesClean)
{
    NodeSimSwitch sim(NodeSimSwitch::Kind::Pim, 4711, "Rack", "2.11");
    auto* pim = AddSwitch<tsVEKSwitchPim>();
    pim->StartReadConfig();
    Exchange(*pim, sim);
    EXPECT_EQ(pim->Session().GetOperation(), tsVEKNode::Idle);
    EXPECT_EQ(pim->GetName(), "Rack");

    pim->GetSwitchPortProperty(2)->SetFromShortcut("n,12");
    pim->GetSwitchPortProperty(4)->SetFromShortcut("l");
    pim->StartWriteConfig(false);
    Exchange(*pim, sim);
    EXPECT_EQ(pim->Session().GetOperation(), tsVEKNode::Idle);
    EXPECT_EQ(sim.SettingsWrites(), 1);
    EXPECT_EQ(sim.Entry(2), (std::vector<std::uint8_t>{0, 0, 1, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                       0, 0}));
    EXPECT_EQ(sim.Entry(4)[4], 6);
    EXPECT_EQ(sim.Entry(5)[4], 5);

    pim->StartVerifyConfig();
    Exchange(*pim, sim);
    EXPECT_EQ(pim->Session().GetOperation(), tsVEKNode::Idle);
    EXPECT_FALSE(pim->Comparison().IsPending()) << "what was written compares clean";
}

TEST_F(SwitchSimTest, SettingsWithoutAnAcceptedPasswordAreRefused)
{
    NodeSimSwitch sim(NodeSimSwitch::Kind::Pim, 4711, "Rack", "2.11");
    sim.SetPassword("secret");
    auto* pim = AddSwitch<tsVEKSwitchPim>();
    pim->StartWriteConfig(false);
    Exchange(*pim, sim);
    EXPECT_EQ(sim.SettingsWrites(), 0);
    auto settings = pim->BuildSettingsPacket();
    EXPECT_TRUE(sim.Handle(settings).empty()) << "settings sent past the password are dropped";
}

TEST_F(SwitchSimTest, DovFilterReachesTheTableAndComparesClean)
{
    NodeSimSwitch sim(NodeSimSwitch::Kind::Dov, 0, "Dov", "");
    auto* dov = AddSwitch<tsVEKSwitchDov>();
    dov->SwitchPort(3).SetFromShortcut("f,a");
    dov->SwitchPort(3).FilterUniverses() = {{3, 1}, {7, 1}};
    dov->StartWriteConfig(false);
    Exchange(*dov, sim);
    EXPECT_EQ(sim.SettingsWrites(), 1);
    const auto table = sim.Table();
    ASSERT_EQ(table.size(), 256u);
    EXPECT_EQ(table[3], 0xFF);
    EXPECT_EQ(table[7], 0xFF);
    EXPECT_EQ(table[4], 0xF7) << "port 4's bit only where its universes are";
    dov->StartVerifyConfig();
    Exchange(*dov, sim);
    EXPECT_FALSE(dov->Comparison().IsPending());
}
} // namespace

} // namespace objects_switch_sim_test
