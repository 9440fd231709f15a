// The V2 gigabit switch against the simulated one of tools/nodesim (whose TLV coder is its
// own), request by request and without a network: a read fills ports and settings, a port
// programmed is what the device keeps and verifies clean, split replies read whole, and a
// write too big for one datagram reaches the device in full.
#include <algorithm>

#include <gtest/gtest.h>

#include "NodeSimZelV2.h"
#include "SwitchTestKit.h"
#include "TessraObjects/NetworkItems/tsNetworkItemStatus.h"
#include "TessraObjects/Switches/tsVEKSwitchZel.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_switch_zel_v2_sim_test
{

namespace
{
using switch_test::SwitchTestBase;

// HandleReply gets this as the sender of each simulated reply.
constexpr std::uint32_t Device = network_item_test::Ip(10, 0, 0, 9);

// Couples one switch to the simulator: what the switch sends piles up in sent, and nothing is
// answered until a test calls Exchange. A test starts an operation, exchanges, then checks the
// switch on one side and State or PortAt on the other.
class SwitchZelV2SimTest : public SwitchTestBase
{
protected:
    void SetUp() override
    {
        SwitchTestBase::SetUp();
        m_Bryn = AddSwitch<tsVEKSwitchBrynZelV2>();
        m_Bryn->SetStatus(tsNetworkItemStatus::Online);
    }
    void Exchange()
    {
        // The size is read again on each pass because handling a reply can make the switch send
        // more, such as the verify after a write. An index survives the growth of sent, where an
        // iterator could dangle.
        for (std::size_t handled = m_Handled; handled < sent.size(); ++handled)
        {
            // Moved on before the reply is handled, so a later Exchange does not answer this
            // request twice.
            m_Handled = handled + 1;
            for (const auto& reply : m_Sim.Handle(sent[handled].bytes))
            {
                m_Bryn->HandleReply(reply, Device);
            }
        }
    }
    std::string State(const std::string& key) const
    {
        const std::string text = m_Sim.StateText();
        // The line break and the equals sign bound the key on both sides, so port1 does not match
        // port12=. A key on the very first line of the text would not be found.
        const auto at = text.find("\n" + key + "=");
        if (at == std::string::npos)
        {
            return {};
        }
        const auto from = at + key.size() + 2;
        // On the last line find returns npos, and substr cuts the oversized count at the end of
        // the text.
        return text.substr(from, text.find('\n', from) - from);
    }

    NodeSimZelV2 m_Sim{18, 4712, "Bryn V2", "2.03"};
    tsVEKSwitchBrynZelV2* m_Bryn = nullptr;
    std::size_t m_Handled = 0;
};

TEST_F(SwitchZelV2SimTest, AReadFillsThePortsAndAProgrammedPortIsKept)
{
    m_Bryn->StartReadConfig();
    Exchange();
    ASSERT_EQ(m_Bryn->Session().GetOperation(), tsVEKNode::Idle);
    EXPECT_EQ(m_Bryn->GetName(), "Bryn V2");
    EXPECT_EQ(m_Bryn->FindPropertyByLabel("Software Version")->GetValueText(), "2.03");
    EXPECT_EQ(m_Bryn->FindPropertyByLabel("Gateway")->GetValueText(), "198.18.0.1");

    auto* port = m_Bryn->GetSwitchPortProperty(1);
    port->SetMode(tsSwitchZelV2PortProperty::FixedVlan);
    port->SetVlanId(12);
    m_Bryn->OnPropertyChanged(port->GetName());
    auto* trunk = m_Bryn->GetSwitchPortProperty(5);
    trunk->SetMode(tsSwitchZelV2PortProperty::ThirdPartyLink);
    // Slots 0 and 15 are the two ends of the list, so a shortened or shifted list would show in
    // the port6 text below.
    trunk->SetTrunkVlan(0, 12);
    trunk->SetTrunkVlan(15, 4094);
    m_Bryn->OnPropertyChanged(trunk->GetName());
    m_Bryn->PrimarySlavePort().SetValue(3);
    m_Bryn->OnPropertyChanged(m_Bryn->PrimarySlavePort().GetName());
    m_Bryn->StartWriteConfig(false);
    Exchange();
    EXPECT_EQ(m_Bryn->Session().GetOperation(), tsVEKNode::Idle);
    EXPECT_FALSE(m_Bryn->IsWriting());
    EXPECT_FALSE(m_Bryn->IsDeviceModified()) << "the verify after the write found it taken";
    for (const auto& row : log)
    {
        EXPECT_EQ(row.text.find("not taken"), std::string::npos) << row.text;
    }
    EXPECT_EQ(State("port2"), "2,12,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
    EXPECT_EQ(State("port6"), "4,1,0,12,0,0,0,0,0,0,0,0,0,0,0,0,0,0,4094");
    EXPECT_EQ(State("primary"), "3");
    // Primary port 3 is index 2. Its slave link sets mode 2 with the control VLAN, still 1 here,
    // hence 2,1.
    EXPECT_EQ(State("port3").substr(0, 4), "2,1,") << "the slave link went with the setting";
    EXPECT_EQ(State("writes"), "1");
    EXPECT_EQ(State("verifies"), "1");
}

TEST_F(SwitchZelV2SimTest, ACompareQueuesWhatDiffersAndProgramSendsIt)
{
    // Set without OnPropertyChanged, so the entries found below come from the compare.
    m_Bryn->GetSwitchPortProperty(7)->SetMode(tsSwitchZelV2PortProperty::FixedTrunk);
    m_Bryn->ControlVlan().SetValue(9);
    m_Bryn->StartVerifyConfig();
    Exchange();
    EXPECT_TRUE(m_Bryn->IsDeviceModified());
    const auto& entries = gUpdatePropList.Entries();
    const auto queued = [&](const kbProperty& p)
    {
        return std::any_of(entries.begin(), entries.end(), [&](const tsUpdateProp& e)
                           { return e.device == m_Bryn && e.key == p.GetName(); });
    };
    EXPECT_TRUE(queued(*m_Bryn->GetSwitchPortProperty(7)));
    EXPECT_TRUE(queued(m_Bryn->ControlVlan()));
    EXPECT_FALSE(queued(*m_Bryn->GetSwitchPortProperty(6)));
    m_Bryn->StartWriteConfig(false);
    Exchange();
    EXPECT_FALSE(m_Bryn->IsDeviceModified());
    EXPECT_EQ(State("controlvlan"), "9");
    EXPECT_EQ(m_Sim.PortAt(7).mode, 3);
}

TEST_F(SwitchZelV2SimTest, SplitRepliesAndAnOversizeWriteLoseNothing)
{
    m_Sim.SetSplit(true);
    m_Bryn->StartReadConfig();
    Exchange();
    ASSERT_EQ(m_Bryn->Session().GetOperation(), tsVEKNode::Idle);
    EXPECT_EQ(State("splits"), "1");
    EXPECT_EQ(m_Bryn->GetName(), "Bryn V2");
    EXPECT_EQ(m_Bryn->GetSwitchPortProperty(17)->GetValueText(), "Auto");

    // Two texts of 380 bytes and 18 port blocks of at least 43 bytes make 760 + 774 = 1534 bytes,
    // more than the 1200 one datagram carries.
    m_Bryn->FindPropertyByLabel("Subnet Mask")->SetValueFromVariant(wxVariant(wxString('m', 380)));
    m_Bryn->FindPropertyByLabel("Gateway")->SetValueFromVariant(wxVariant(wxString('g', 380)));
    for (int i = 0; i < 18; ++i)
    {
        m_Bryn->GetSwitchPortProperty(i)->SetMode(tsSwitchZelV2PortProperty::FixedVlan);
        m_Bryn->GetSwitchPortProperty(i)->SetVlanId(300 + i);
    }
    m_Bryn->StartWriteConfig(true);
    Exchange();
    EXPECT_EQ(m_Bryn->Session().GetOperation(), tsVEKNode::Idle);
    EXPECT_FALSE(m_Bryn->IsDeviceModified());
    EXPECT_GE(std::stoi(State("writes")), 2);
    for (int i = 0; i < 18; ++i)
    {
        EXPECT_EQ(m_Sim.PortAt(i).vlan, 300 + i) << i;
    }
}

TEST_F(SwitchZelV2SimTest, TheSimulatorsCoderMatchesTheFormat)
{
    std::vector<std::uint8_t> out;
    std::uint32_t last = 0;
    NodeSimZelV2::PutItem(out, last, 1, NodeSimZelV2::Number(1));
    NodeSimZelV2::PutItem(out, last, 3, NodeSimZelV2::Number(0));
    NodeSimZelV2::PutItem(out, last, 2, NodeSimZelV2::Number(40000));
    NodeSimZelV2::PutItem(out, last, 202, std::vector<std::uint8_t>(13, 7));
    // The high nibble is the length, the low one the step from the last tag. 0x11 is tag 1 and
    // 0x12 tag 3; going back to 2 needs the restart byte 0x10. 40000 takes three bytes, since 9C
    // 40 alone would read as negative. In 0xCC both nibbles point to bytes of their own: step C8,
    // which is 200, from 2 to 202, then length 0D.
    const std::vector<std::uint8_t> head{0x11, 0x01, 0x12, 0x00, 0x10, 0x32, 0x00, 0x9C, 0x40, 0xCC, 0xC8, 0x0D};
    ASSERT_GE(out.size(), head.size());
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(head.size())), head);
    const auto items = NodeSimZelV2::Items(out);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[2].tag, 2u);
    EXPECT_EQ(items[3].tag, 202u);
    EXPECT_EQ(items[3].data.size(), 13u);
}
} // namespace
} // namespace objects_switch_zel_v2_sim_test
