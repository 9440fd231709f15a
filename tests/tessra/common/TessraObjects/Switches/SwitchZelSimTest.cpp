// The gigabit switch against the simulated one of tools/nodesim, request by request and
// without a network: units found and read, the switch and a unit's port programmed by their
// indexes, and a unit that goes and comes back with what it was given.
#include <algorithm>

#include <gtest/gtest.h>

#include "NodeSimZel.h"
#include "Settings/tsSettings.h"
#include "SwitchTestKit.h"
#include "TessraObjects/NetworkItems/tsNetworkItemStatus.h"
#include "TessraObjects/Switches/tsVEKSwitchZel.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_switch_zel_sim_test
{

namespace
{
using switch_test::SwitchTestBase;

constexpr std::uint32_t Device = network_item_test::Ip(10, 0, 0, 9);

class SwitchZelSimTest : public SwitchTestBase
{
protected:
    void SetUp() override
    {
        SwitchTestBase::SetUp();
        m_SavedPassword = gSettings.Password;
        gSettings.Password = wxString();
        m_Aster = AddSwitch<tsVEKSwitchAsterZel>();
        m_Aster->SetStatus(tsNetworkItemStatus::Online);
    }
    void TearDown() override
    {
        gSettings.Password = m_SavedPassword;
        SwitchTestBase::TearDown();
    }
    /// Hands every request sent so far to the simulator and its answers to the switch, until
    /// nothing more is sent.
    void Exchange()
    {
        for (std::size_t handled = m_Handled; handled < sent.size(); ++handled)
        {
            for (const auto& reply : m_Sim.Handle(sent[handled].bytes))
            {
                m_Aster->HandleReply(reply, Device);
            }
        }
        m_Handled = sent.size();
    }
    /// One idle poll of the block and what follows from it.
    void Poll()
    {
        // The switch's reports keep it alive meanwhile.
        for (int i = 0; i < 3; ++i)
        {
            m_Aster->RefreshSender(Device, wxString(), 0, 0);
            Tick(*m_Aster, tsVEKSwitchV3::PollIntervalMs / 3 + 100);
        }
        Exchange();
    }
    bool Logged(const std::string& text) const
    {
        return std::any_of(log.begin(), log.end(), [&](const auto& row) { return row.text == text; });
    }

    NodeSimZel m_Sim{4711, "Rack Zel", "1.12"};
    tsVEKSwitchAsterZel* m_Aster = nullptr;
    std::size_t m_Handled = 0;
    wxString m_SavedPassword;
};

TEST_F(SwitchZelSimTest, UnitsAreFoundProgrammedAndKeepTheirSettingsAcrossALoss)
{
    m_Sim.SetUnits({true, true});
    Poll();
    ASSERT_EQ(m_Aster->GetSlaveUnitCount(), 2);
    EXPECT_EQ(m_Aster->Session().GetOperation(), tsVEKNode::Idle);
    EXPECT_EQ(m_Aster->GetName(), "Rack Zel");
    EXPECT_EQ(m_Aster->SlaveProperty(1).GetIpAddressText(), "198.18.1.2") << "from its information";

    m_Aster->GetSwitchPortProperty(2)->SetFromShortcut("n,12");
    m_Aster->Ports().At(33)->SetFromShortcut("s7");
    m_Aster->AddPropertyToUpdateList(m_Aster->GetSwitchPortProperty(2)->GetName(), wxString());
    m_Aster->AddPropertyToUpdateList(m_Aster->Ports().At(33)->GetName(), wxString());
    const auto before = m_Sim.Unit(1)->PortBlock(1);
    m_Aster->StartWriteConfig(false);
    Exchange();
    EXPECT_EQ(m_Aster->Session().GetOperation(), tsVEKNode::Idle);
    EXPECT_EQ(m_Sim.Entry(2), (std::vector<std::uint8_t>{0, 0, 1, 0, 12, 0, 1, 0}));
    EXPECT_NE(m_Sim.Unit(1)->PortBlock(1), before) << "unit B's port 2, by index 33";
    EXPECT_EQ(m_Sim.Unit(0)->PortWrites(), 0) << "unit A was not touched";

    m_Aster->StartVerifyConfig();
    Exchange();
    EXPECT_FALSE(m_Aster->Comparison().IsPending()) << "what was written compares clean";

    m_Sim.SetUnits({true, false});
    Poll();
    EXPECT_TRUE(Logged("Lost Slave B"));
    EXPECT_EQ(m_Aster->GetStatus(), tsNetworkItemStatus::SlaveUnitsMissing);
    m_Sim.SetUnits({true, true});
    Poll();
    EXPECT_TRUE(Logged("Detected Slave B"));
    EXPECT_EQ(m_Aster->GetStatus(), tsNetworkItemStatus::Online);
    EXPECT_FALSE(m_Aster->Comparison().IsPending());
    EXPECT_EQ(m_Aster->UnitCategory(1).GetLabel(), "Unit B");
}

TEST_F(SwitchZelSimTest, AnAbsentUnitDoesNotAnswerItsPorts)
{
    m_Sim.SetUnits({true, false, true});
    std::vector<std::uint8_t> select(10, 0);
    select[0] = 0x00;
    select[1] = 0x36;
    select[2] = 0x93;
    select[3] = 0x16;
    select[5] = 0x01;
    select[7] = 0x31;
    for (const auto& [index, answered] : {std::pair{0x10, true}, {0x25, false}, {0x37, true},
                                          {0x40, false}, {0x05, false}})
    {
        select[8] = static_cast<std::uint8_t>(index);
        const auto replies = m_Sim.Handle(select);
        ASSERT_EQ(!replies.empty(), answered) << index;
        if (answered)
        {
            EXPECT_EQ(replies[0][8], index) << "the reply names the unit-coded index";
        }
    }
}
} // namespace
} // namespace objects_switch_zel_sim_test
