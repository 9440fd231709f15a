// The second-generation 8-port switches against canned replies: settings packet, read,
// verify and write walks, the firmware gate and the link report.
#include <gtest/gtest.h>

#include "../VEKNodeProgramTestKit.h"
#include "Settings/tsSettings.h"
#include "SwitchTestKit.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_switch_v2_test
{

namespace
{
using switch_test::SwitchTestBase;

// Feeds a Pim canned replies and checks the bytes it sends, how far its walks get and what it
// logs. The static helpers build the configuration, merge output and link replies; LastCode tells
// which request is waiting. A walk moves on only for the answer to that request, so the tests
// check the code first and reply afterwards. Link reports are compared with the states stored from
// the one before, which makes their order part of each test. The password setting and
// gUpdatePropList are global, so the fixture restores the one and the verify test clears the
// other.
constexpr std::uint32_t Device = network_item_test::Ip(10, 0, 0, 9);

class SwitchV2Test : public SwitchTestBase
{
protected:
    void SetUp() override
    {
        SwitchTestBase::SetUp();
        // gSettings outlives the test, so the password is kept here and put back in TearDown.
        m_SavedPassword = gSettings.Password;
        gSettings.Password = wxString();
        // With the scripted dialogs in place, a prompt is recorded in m_Dialogs.shown, where the
        // write test looks for it.
        tsVEKNode::NodeServices().dialogs = &m_Dialogs;
        m_Pim = AddSwitch<tsVEKSwitchPim>();
    }
    void TearDown() override
    {
        gSettings.Password = m_SavedPassword;
        SwitchTestBase::TearDown();
    }
    /// The configuration reply 0x8041 with a name, version and lock byte.
    static std::vector<std::uint8_t> ConfigReply(const std::string& version, int lock = 1,
                                                 const std::string& name = "Rack Switch")
    {
        // The eight port entries of 16 bytes start at 64 and end the packet: 64 + 8 * 16 = 192.
        auto p = Reply(0x8041, 192);
        std::copy(name.begin(), name.end(), p.begin() + 8);
        p[26] = static_cast<std::uint8_t>(lock);
        p[28] = 1;
        p[30] = 1;
        std::copy(version.begin(), version.end(), p.begin() + 32);
        for (int i = 0; i < 8; ++i)
        {
            p[64 + 16 * static_cast<std::size_t>(i) + 2] = 1; // Normal, VLAN 1
            p[64 + 16 * static_cast<std::size_t>(i) + 4] = 1;
        }
        return p;
    }
    /// A merge output's port reply: disabled output.
    static std::vector<std::uint8_t> MergeReply(int index)
    {
        auto p = Reply(0x8031, 164);
        p[8] = static_cast<std::uint8_t>(index);
        p[9] = 2;
        return p;
    }
    // The low byte of the request code, or 0 when nothing has been sent, so a missing request
    // fails the comparison instead of reading an empty list.
    std::uint8_t LastCode() const { return sent.empty() ? 0 : sent.back().bytes[7]; }
    /// The switch report 0x11 with link states.
    static std::vector<std::uint8_t> Report(std::vector<std::uint8_t> states, int count = 8)
    {
        auto p = Reply(0x0011, 64);
        const std::string tag = "SwitchPim";
        std::copy(tag.begin(), tag.end(), p.begin() + 26);
        // The count is set apart from the states, so a report can carry eight states and still
        // claim only four ports.
        p[43] = static_cast<std::uint8_t>(count);
        std::copy(states.begin(), states.end(), p.begin() + 44);
        return p;
    }
    std::vector<std::string> LogTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& row : log)
        {
            texts.push_back(row.text);
        }
        return texts;
    }

    node_program_test::ScriptedNodeDialogs m_Dialogs;
    tsVEKSwitchPim* m_Pim = nullptr;
    wxString m_SavedPassword;
};

TEST_F(SwitchV2Test, FirmwareNumbers)
{
    struct Case
    {
        const char* version;
        int number; // -1: none
    };
    // Major and minor join into one number, as 2 * 100 + 10 = 210, and text after the digits is
    // ignored. A version without a number gives an empty result, not 0.
    const Case cases[] = {{"2.10b", 210}, {"2.11", 211}, {"3.02 beta", 302}, {"none", -1},
                          {"", -1}};
    for (const Case& c : cases)
    {
        const auto n = tsVEKSwitchV2::FirmwareNumber(c.version);
        EXPECT_EQ(n ? *n : -1, c.number) << c.version;
    }
}

TEST_F(SwitchV2Test, SettingsPacketIsExact)
{
    m_Pim->SetName("A name of twenty chr");
    m_Pim->GetSwitchPortProperty(2)->SetFromShortcut("n,12");
    m_Pim->GetSwitchPortProperty(4)->SetFromShortcut("l");
    const auto p = m_Pim->BuildSettingsPacket();
    // 64 bytes of header, 8 * 16 of port entries up to 192, two more bytes, then 256 bytes of
    // 0xFF: 450 in all.
    ASSERT_EQ(p.size(), 450u);
    EXPECT_EQ(std::vector<std::uint8_t>(p.begin(), p.begin() + 8),
              (std::vector<std::uint8_t>{0x00, 0x36, 0x93, 0x16, 0x00, 0x01, 0x00, 0x40}));
    // The name has 20 characters and its field takes 16, so the rest is cut and byte 24 stays 0.
    EXPECT_EQ(std::string(p.begin() + 8, p.begin() + 24), "A name of twenty");
    EXPECT_EQ(p[24], 0);
    EXPECT_EQ(p[26], 1) << "unlocked";
    EXPECT_EQ(p[27], 8);
    EXPECT_EQ(p[28], 1) << "backlight choice";
    EXPECT_TRUE(std::all_of(p.begin() + 30, p.begin() + 64, [](std::uint8_t b) { return b == 0; }));
    // Port 3 in VLAN 12, port 5 paired with port 6 (partner index 5 as 6), port 6 with 5.
    EXPECT_EQ(std::vector<std::uint8_t>(p.begin() + 96, p.begin() + 112),
              (std::vector<std::uint8_t>{0, 0, 1, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(std::vector<std::uint8_t>(p.begin() + 128, p.begin() + 134),
              (std::vector<std::uint8_t>{0, 0, 2, 0, 6, 0}));
    EXPECT_EQ(std::vector<std::uint8_t>(p.begin() + 144, p.begin() + 150),
              (std::vector<std::uint8_t>{0, 0, 2, 0, 5, 0}));
    EXPECT_EQ(p[192], 0);
    EXPECT_TRUE(std::all_of(p.begin() + 194, p.end(), [](std::uint8_t b) { return b == 0xFF; }));
}

TEST_F(SwitchV2Test, ReadWalksTheMergeOutputsFromFirmware211)
{
    m_Pim->StartReadConfig();
    ASSERT_EQ(LastCode(), 0x41);
    EXPECT_EQ(sent.back().bytes.size(), 8u);
    // A report or another code while the configuration is awaited is not the answer.
    m_Pim->HandleReply(Report({3}), Device);
    m_Pim->HandleReply(MergeReply(0), Device);
    // Step 0 means the walk still waits for the configuration.
    EXPECT_EQ(m_Pim->Session().Walk().step, 0);
    m_Pim->HandleReply(ConfigReply("2.11"), Device);
    EXPECT_EQ(m_Pim->GetName(), "Rack Switch");
    // Each output is asked for only after the one before has answered, and the fourth answer ends
    // the read.
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_EQ(LastCode(), 0x31) << i;
        EXPECT_EQ(sent.back().bytes[8], i);
        m_Pim->HandleReply(MergeReply(i), Device);
    }
    EXPECT_EQ(m_Pim->Session().GetOperation(), tsVEKNode::Idle);
}

TEST_F(SwitchV2Test, OldFirmwareSkipsTheMergeOutputsAndEndsWithoutResending)
{
    m_Pim->StartReadConfig();
    // 2.10 gives 210, one below the first firmware whose merge outputs are read, so the
    // configuration alone completes the read and the outputs are hidden.
    m_Pim->HandleReply(ConfigReply("2.10"), Device);
    const std::size_t count = sent.size();
    EXPECT_EQ(m_Pim->MergeOutput(0).m_Flags, static_cast<std::uint32_t>(kbPROP_HIDDEN));
    Tick(*m_Pim, 600);
    EXPECT_EQ(sent.size(), count) << "nothing resent";
    EXPECT_EQ(m_Pim->Session().GetOperation(), tsVEKNode::Idle);
}

TEST_F(SwitchV2Test, VerifyFindsWhatDiffersAndMatchesTheLockEitherWay)
{
    struct Case
    {
        int lockByte;
        bool lockOn;
        bool clean;
    };
    // Lock byte 2 stands for locked and 1 for unlocked. The third row is the mismatch: the device
    // is locked and the program's setting is not.
    const Case cases[] = {{2, true, true}, {1, false, true}, {2, false, false}};
    for (const Case& c : cases)
    {
        // The list is global and would carry one case's differences into the next.
        gUpdatePropList.Clear();
        // The name equals the one ConfigReply puts in by default, so the lock is all that can
        // differ.
        m_Pim->SetName("Rack Switch");
        m_Pim->FindProperty("Node_InformationLock")->SetValueFromVariant(wxVariant(c.lockOn));
        EXPECT_EQ(m_Pim->VerifyGlobalSettings(ConfigReply("2.10", c.lockByte)), c.clean)
            << c.lockByte << c.lockOn;
    }
    // A port in another VLAN than the device's differs.
    gUpdatePropList.Clear();
    m_Pim->FindProperty("Node_InformationLock")->SetValueFromVariant(wxVariant(false));
    m_Pim->GetSwitchPortProperty(2)->SetFromShortcut("n,12");
    // Name and lock agree, leaving port 3 as the only difference: VLAN 12 here, VLAN 1 in the
    // reply. It is queued under the key of the whole settings packet, not under the port.
    EXPECT_FALSE(m_Pim->VerifyGlobalSettings(ConfigReply("2.10")));
    EXPECT_TRUE(gUpdatePropList.Contains(m_Pim, "Global properties"));
}

TEST_F(SwitchV2Test, WriteSendsPasswordSettingsAndEachMergeOutput)
{
    // A full read on 2.11 comes first, the firmware that has merge outputs, and sent is then
    // cleared so that only the write's requests are looked at.
    m_Pim->StartReadConfig();
    m_Pim->HandleReply(ConfigReply("2.11"), Device);
    for (int i = 0; i < 4; ++i)
    {
        m_Pim->HandleReply(MergeReply(i), Device);
    }
    sent.clear();
    m_Pim->StartWriteConfig(false);
    ASSERT_EQ(LastCode(), 0x90);
    // A refusal opens the password prompt and the write keeps waiting; the acceptance that follows
    // releases the settings packet.
    m_Pim->HandleReply(Reply(0x0090), Device); // refused
    ASSERT_EQ(m_Dialogs.shown.size(), 1u);
    EXPECT_EQ(m_Dialogs.shown[0].window, tsVEKNodeDialogs::PasswordPrompt);
    m_Pim->HandleReply(Reply(0x4090), Device);
    ASSERT_EQ(LastCode(), 0x40);
    EXPECT_EQ(sent.back().bytes.size(), 450u);
    m_Pim->HandleReply(Reply(0x8040), Device);
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_EQ(LastCode(), 0x30) << i;
        EXPECT_EQ(sent.back().bytes[8], i);
        m_Pim->HandleReply(AnswerTo(sent.back().bytes, 0x8030), Device);
    }
    EXPECT_EQ(m_Pim->Session().GetOperation(), tsVEKNode::Idle);
}

TEST_F(SwitchV2Test, LinkReportLogsChangedPortsAndLoops)
{
    m_Pim->SetStatus(tsNetworkItemStatus::Online);
    m_Pim->GetSwitchPortProperty(4)->SetFromShortcut("l"); // ports 5 and 6 in a loop
    m_Pim->GetSwitchPortProperty(1)->SetAlias("Desk");
    // The first report is compared with all ports down, so it logs at once. Code 2 is 100 MBit and
    // 3 is 1 GB, and the alias stands in for the port's name. Each end of the loop writes a row of
    // its own.
    m_Pim->HandleSwitchPortStatus(Report({0, 2, 3, 0, 1, 1, 0, 0}));
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{"Desk Connected (100MBit)",
                                                    "Port 3 Connected (1GB)",
                                                    "Loop is Back (Port 5 & Port 6)",
                                                    "Loop is Back (Port 6 & Port 5)"}));
    log.clear();
    m_Pim->HandleSwitchPortStatus(Report({0, 2, 3, 0, 1, 1, 0, 0}));
    EXPECT_TRUE(log.empty()) << "nothing changed";
    // Ports 5 and 8 change too but lie past the count of 4, so they are stored without a log row.
    m_Pim->HandleSwitchPortStatus(Report({0, 2, 0, 0, 0, 1, 0, 3}, 4));
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{"Port 3 Disconnected"}))
        << "only the first four ports are compared";
    EXPECT_EQ(m_Pim->GetLinkStates()[7], 3) << "all eight are stored";
    log.clear();
    // Against the stored states port 5 comes up and port 6 goes down. Port 8 already holds 3 from
    // the report before and is no change.
    m_Pim->HandleSwitchPortStatus(Report({0, 2, 0, 0, 1, 0, 0, 3}));
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{"Loop Failed (Port 6 & Port 5)"}))
        << "port 5 back while its partner is down logs nothing";
    log.clear();
    auto shortReport = Report({1, 1, 1});
    // 50 bytes end inside the eight states at 44 to 51. Port 1 would have changed from 0 to 1, so
    // an empty log shows that nothing was read.
    shortReport.resize(50);
    m_Pim->HandleSwitchPortStatus(shortReport);
    EXPECT_TRUE(log.empty()) << "a short report is dropped";
}
} // namespace

} // namespace objects_switch_v2_test
