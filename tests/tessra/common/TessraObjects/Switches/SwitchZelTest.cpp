// The gigabit switches on their first firmware: the 1354-byte block, the unit-coded port
// index, the slave units (found, lost, back, loaded from a show, refused), the read, verify
// and write walks over the units' ports, the unit requests, the link report and the models.
#include <algorithm>
#include <memory>

#include <gtest/gtest.h>
#include <wx/propgrid/props.h>
#include <wx/xml/xml.h>

#include "../VEKNodeProgramTestKit.h"
#include "Settings/tsSettings.h"
#include "SwitchTestKit.h"
#include "TessraObjects/NetworkItems/tsNetworkItemFactory.h"
#include "TessraObjects/NetworkItems/tsNetworkItemStatus.h"
#include "TessraObjects/Nodes/tsClickRegion.h"
#include "TessraObjects/Nodes/tsVEKNodeAmbryZel.h"
#include "TessraObjects/Ports/tsBidirectionalPortProperty.h"
#include "TessraObjects/Switches/tsVEKSwitchZel.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_switch_zel_test
{

namespace
{
using switch_test::SwitchTestBase;
using Bytes = std::vector<std::uint8_t>;

// Plays the device for an Aster gigabit switch and checks its requests, its slave units and its
// log. Block and PortReply build replies from what the switch holds at that moment, so an
// unchanged reply compares equal and a test pokes in the difference it wants. An idle block
// (0x0041) can find or lose units and start a read or verify by itself; the walk then takes the
// configuration (0x8041) and one reply for each unit port. FindTwoUnits runs that path to the end,
// and many tests start from the state it leaves.
class SwitchZelTest : public SwitchTestBase
{
protected:
    void SetUp() override
    {
        SwitchTestBase::SetUp();
        m_SavedPassword = gSettings.Password;
        gSettings.Password = wxString();
        tsVEKNode::NodeServices().dialogs = &m_Dialogs;
        m_Aster = AddSwitch<tsVEKSwitchAsterZel>();
        // Blocks are built from the switch, so this name is also the one the device reports.
        m_Aster->SetName("Rack Zel");
    }
    void TearDown() override
    {
        gSettings.Password = m_SavedPassword;
        SwitchTestBase::TearDown();
    }
    /// The configuration reply as the switch holds its settings, with unit port counts.
    Bytes Block(std::vector<int> units = {}, int opcode = 0x8041) const
    {
        // Starts from the block the switch would write, so later changes to its settings show up
        // in replies built after them, not in those built before.
        Bytes p = m_Aster->BuildGlobalBlock();
        p[6] = static_cast<std::uint8_t>(opcode >> 8);
        p[7] = static_cast<std::uint8_t>(opcode & 0xFF);
        // A written block has 0xFF from 322 to 1345; the reply has zeros there, and in the eight
        // bytes of unit counts behind them.
        std::fill(p.begin() + 322, p.end(), std::uint8_t{0});
        // The written block leaves the control VLAN at 0, so the reply has to add the one the
        // switch holds.
        p[30] = static_cast<std::uint8_t>(m_Aster->GetControlVlan());
        for (std::size_t u = 0; u < units.size(); ++u)
        {
            auto& b = p[1346 + u / 2];
            // Two units share a byte, the even slot in the low half and the odd slot in the high
            // half. {8, 8} makes byte 1346 0x88, and {0, 0, 8} makes byte 1347 0x08.
            b = static_cast<std::uint8_t>(u % 2 == 0 ? (b & 0xF0) | units[u] : (b & 0x0F) | (units[u] << 4));
        }
        return p;
    }
    /// A unit port's configuration reply as that port holds it.
    Bytes PortReply(int index)
    {
        Bytes p = Reply(0x8031, 164);
        tsBasePortProperty* port = m_Aster->Ports().At(index);
        if (port != nullptr)
        {
            // The port writes its program request, and the code is then turned into that of the
            // reply. Without a port at this index the reply stays bare and carries only the index.
            port->BuildProgramPacket(index, p);
            p[6] = 0x80;
            p[7] = 0x31;
        }
        p[8] = static_cast<std::uint8_t>(index);
        return p;
    }
    void Answer(const Bytes& reply) { m_Aster->HandleReply(reply, network_item_test::Ip(10, 0, 0, 9)); }
    std::vector<int> SentCodes() const
    {
        std::vector<int> codes;
        for (const auto& s : sent)
        {
            codes.push_back(s.bytes[7]);
        }
        return codes;
    }
    std::vector<int> SelectedPorts() const
    {
        // Keeps the order of sending and any repeats, so comparing the list also shows a port
        // asked twice or left out.
        std::vector<int> ports;
        for (const auto& s : sent)
        {
            if (s.bytes[7] == 0x31)
            {
                ports.push_back(s.bytes[8]);
            }
        }
        return ports;
    }
    bool Logged(const std::string& text, bool alert) const
    {
        return std::any_of(log.begin(), log.end(),
                           [&](const auto& row) { return row.text == text && row.alert == alert; });
    }
    /// Two units found by an idle block, then read to the end.
    void FindTwoUnits()
    {
        m_Aster->SetStatus(tsNetworkItemStatus::Online);
        // The idle block reports units the switch does not know yet, and that alone starts the
        // read. The second block, with code 0x8041, answers the read's own request.
        Answer(Block({8, 8}, 0x0041));
        ASSERT_EQ(m_Aster->Session().GetOperation(), tsVEKNode::Read);
        Answer(Block({8, 8}));
        // Answers whichever port was asked last. The loop ends when the walk does, or when the
        // last request is no longer a port request.
        while (m_Aster->Session().GetOperation() == tsVEKNode::Read && !sent.empty() &&
               sent.back().bytes[7] == 0x31)
        {
            Answer(PortReply(sent.back().bytes[8]));
        }
    }

    node_program_test::ScriptedNodeDialogs m_Dialogs;
    tsVEKSwitchAsterZel* m_Aster = nullptr;
    wxString m_SavedPassword;
};

TEST_F(SwitchZelTest, GlobalBlockIsExact)
{
    m_Aster->SetName("A name far longer than sixteen");
    m_Aster->GetSwitchPortProperty(2)->SetFromShortcut("n,12");
    const Bytes p = m_Aster->BuildGlobalBlock();
    // 322 bytes of settings, 1024 of 0xFF and 8 of unit counts make 1354.
    ASSERT_EQ(p.size(), 1354u);
    EXPECT_EQ(Bytes(p.begin(), p.begin() + 8), (Bytes{0x00, 0x36, 0x93, 0x16, 0x00, 0x01, 0x00, 0x40}));
    EXPECT_EQ(std::string(p.begin() + 8, p.begin() + 24), "A name far longe") << "cut, no zero";
    EXPECT_EQ(p[24], 0);
    EXPECT_EQ(p[25], 0);
    EXPECT_EQ(p[26], 1) << "unlocked";
    EXPECT_EQ(p[27], 10) << "the network port count";
    EXPECT_EQ(p[30], 0);
    EXPECT_EQ(p[31], 0) << "the control VLAN is never sent";
    EXPECT_TRUE(std::all_of(p.begin() + 32, p.begin() + 64, [](std::uint8_t b) { return b == 0; }));
    // Port 3's fields at 66 + 16: mode Normal (1), Auto, VLAN 12 little-endian, auto trunking.
    EXPECT_EQ(Bytes(p.begin() + 82, p.begin() + 87), (Bytes{1, 0, 12, 0, 1}));
    // Port fields step by 8 from 66, so 18 ports would end at 66 + 18 * 8 = 210. From there to 322
    // nothing is used.
    EXPECT_TRUE(std::all_of(p.begin() + 210, p.begin() + 322, [](std::uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(p.begin() + 322, p.begin() + 1346, [](std::uint8_t b) { return b == 0xFF; }));
    EXPECT_TRUE(std::all_of(p.begin() + 1346, p.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST_F(SwitchZelTest, UnitsAreFoundInTheirSlotsAndReadPortByPort)
{
    FindTwoUnits();
    EXPECT_TRUE(Logged("Detected Slave A", false));
    EXPECT_TRUE(Logged("Detected Slave B", false));
    // Unit slot u starts at index (u + 1) * 16 and has eight ports here: A is 16 to 23, B is 32 to
    // 39, and the indexes between them are skipped.
    EXPECT_EQ(SelectedPorts(), (std::vector<int>{16, 17, 18, 19, 20, 21, 22, 23, 32, 33, 34, 35,
                                                 36, 37, 38, 39}));
    // The read ends with one unit information request per unit, back to back.
    ASSERT_GE(sent.size(), 2u);
    const auto& a = sent[sent.size() - 2].bytes;
    const auto& b = sent.back().bytes;
    EXPECT_EQ(a.size(), 56u);
    EXPECT_EQ(a[7], 0x18);
    // The request counts units from 1, while the slots count from 0.
    EXPECT_EQ(a[18], 1);
    EXPECT_EQ(b[18], 2);
    EXPECT_EQ(m_Aster->Session().GetOperation(), tsVEKNode::Idle);

    // The ports carry master-wide device numbers and answer the unit-coded index.
    EXPECT_EQ(m_Aster->GetSlavePortList().size(), 16u);
    EXPECT_EQ(m_Aster->GetSlaveUnit(1)->Ports().At(0)->GetDevicePortIndex(), 32);
    EXPECT_EQ(m_Aster->GetPortIndex(m_Aster->GetSlaveUnit(1)->Ports().At(1)), 33);
    // The switch's own network ports are outside the unit-coded scheme and give -1.
    EXPECT_EQ(m_Aster->GetPortIndex(m_Aster->GetSwitchPortProperty(0)), -1);
    // Both ways lead to the same port object, so an edit through the switch is an edit of the
    // unit's port.
    EXPECT_EQ(m_Aster->Ports().At(16), m_Aster->GetSlaveUnit(0)->Ports().At(0));
}

TEST_F(SwitchZelTest, AReadOrVerifyMovesOnOnlyForTheReplyToThePortAsked)
{
    FindTwoUnits();
    const std::vector<int> everyPort{16, 17, 18, 19, 20, 21, 22, 23,
                                     32, 33, 34, 35, 36, 37, 38, 39};
    const struct
    {
        const char* name;
        bool verify;
        int stale; // the port a reply names before the right one: -1 the port asked before
    } cases[] = {
        {"read, a duplicate of the previous port's reply", false, -1},
        {"read, a reply naming another port", false, 39},
        {"verify, a duplicate of the previous port's reply", true, -1},
        {"verify, a reply naming another port", true, 39},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Leaves only this case's requests for the list check at the end.
        sent.clear();
        const tsVEKNode::Operation walking = c.verify ? tsVEKNode::Verify : tsVEKNode::Read;
        if (c.verify)
        {
            m_Aster->StartVerifyConfig();
        }
        else
        {
            m_Aster->StartReadConfig();
        }
        Answer(Block({8, 8}));
        // With 16 as the start, the first round of the duplicate cases has no stale reply to send,
        // since no port came before.
        int previous = 16;
        // Sixteen rounds are enough for two units; the limit of 40 ends the loop if a walk keeps
        // asking without getting on.
        for (int guard = 0; guard < 40 && m_Aster->Session().GetOperation() == walking &&
                            sent.back().bytes[7] == 0x31;
             ++guard)
        {
            const int asked = sent.back().bytes[8];
            const std::size_t count = sent.size();
            const int stale = c.stale < 0 ? previous : c.stale;
            // When the walk reaches port 39 itself, the reply naming 39 is the right one and must
            // not be sent as the stale one.
            if (stale != asked)
            {
                Answer(PortReply(stale));
                // An unchanged number of requests shows that the stale reply did not release the
                // next port.
                ASSERT_EQ(sent.size(), count) << "port " << asked << " moved on by " << stale;
            }
            Answer(PortReply(asked));
            previous = asked;
        }
        EXPECT_EQ(SelectedPorts(), everyPort);
        EXPECT_EQ(m_Aster->Session().GetOperation(), tsVEKNode::Idle);
        // The replies mirror the switch's own ports, so a stale reply compared with the wrong port
        // would show up here as a difference.
        EXPECT_FALSE(m_Aster->IsDeviceModified());
    }
}

TEST_F(SwitchZelTest, AUnitReportedInAGapLivesInItsOwnSlot)
{
    m_Aster->SetStatus(tsNetworkItemStatus::Online);
    // Only the third count is set, so the unit belongs in slot 2 and its ports start at (2 + 1) *
    // 16 = 48. The slots before it stay empty instead of the unit moving up.
    Answer(Block({0, 0, 8}, 0x0041));
    EXPECT_TRUE(Logged("Detected Slave C", false));
    EXPECT_EQ(m_Aster->GetSlaveUnit(0), nullptr);
    ASSERT_NE(m_Aster->GetSlaveUnit(2), nullptr);
    EXPECT_EQ(m_Aster->Ports().At(48), m_Aster->GetSlaveUnit(2)->Ports().At(0));
    EXPECT_EQ(m_Aster->Ports().At(16), nullptr);
    EXPECT_EQ(m_Aster->GetSlaveUnit(2)->Ports().At(0)->GetDevicePortIndex(), 48);
    EXPECT_EQ(m_Aster->Ports().Label(48), "Port C-1");
    // The read walks only the unit there is, and asks it by its own number.
    Answer(Block({0, 0, 8}));
    EXPECT_EQ(SelectedPorts().front(), 48);
}

TEST_F(SwitchZelTest, ABlockWithIntensitiesOutOfRangeIsReadWithoutAMessage)
{
    // A modal message in the middle of a read would stop every exchange behind it.
    Bytes block = Block({8});
    // Bytes 64 and 65 carry the backlight and LED intensities. The 0 is raised to 1 and the 9
    // lowered to 5, without asking the user.
    block[64] = 0;
    block[65] = 9;
    m_Aster->SetStatus(tsNetworkItemStatus::Online);
    m_Aster->StartReadConfig();
    Answer(block);
    EXPECT_TRUE(m_Boxes.Shown().empty());
    EXPECT_EQ(m_Aster->GetBacklightIntensity(), 1);
    EXPECT_EQ(m_Aster->GetLedsIntensity(), 5);
    EXPECT_EQ(SelectedPorts(), std::vector<int>{16}) << "the read goes on with the unit";
}

TEST_F(SwitchZelTest, PortIndexSchemeFollowsTheUnits)
{
    m_Aster->AddSlaveUnit(new tsVEKNodeAmbryZel(), wxString());
    m_Aster->AddSlaveUnit(new tsVEKNodeAmbryZel(), wxString());
    struct Case
    {
        int index;
        int next;
        bool inRange;
        const char* label;
    };
    // -1 starts the walk at the first unit port. 23 is the last port of unit A, so the walk jumps
    // to 32, and so does 24 from inside the gap. 39 ends the walk with -1, as do 0 and 0x0F, which
    // lie below the units, and 48, whose unit is not there.
    const Case cases[] = {
        {-1, 16, false, nullptr},     {0, -1, false, nullptr},      {16, 17, true, "Port A-1"},
        {23, 32, true, "Port A-8"},   {24, 32, false, nullptr},     {33, 34, true, "Port B-2"},
        {39, -1, true, "Port B-8"},   {48, -1, false, nullptr},     {0x0F, -1, false, nullptr},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(m_Aster->NextSlavePortIndex(c.index), c.next) << c.index;
        EXPECT_EQ(m_Aster->IsPortIndexInRange(c.index), c.inRange) << c.index;
        // A lookup gives null for exactly the indexes that are out of range, gaps included.
        EXPECT_EQ(m_Aster->Ports().At(c.index) != nullptr, c.inRange) << c.index;
        if (c.label != nullptr)
        {
            EXPECT_EQ(m_Aster->Ports().Label(c.index), c.label);
        }
    }
    // Flat indexes count the units' ports from 0.
    EXPECT_EQ(m_Aster->Ports().Number(0), 16);
    // Unit A takes the flat indexes 0 to 7, so 9 is the second port of unit B: 32 + 1 = 33. With
    // 16 ports the flat index 16 is past the end and gives 0.
    EXPECT_EQ(m_Aster->Ports().Number(9), 33);
    EXPECT_EQ(m_Aster->Ports().Number(16), 0);
    EXPECT_EQ(m_Aster->GetBasePortProperty(9), m_Aster->Ports().At(33));
    // (2 + 1) * 16 + 3 = 51; the unit need not exist for the sum.
    EXPECT_EQ(tsVEKSwitchV3::SlavePortIndex(2, 3), 51);
}

TEST_F(SwitchZelTest, RdmWalkAndTakeOverGoThroughTheUnitsPorts)
{
    FindTwoUnits();
    // The RDM walk visits the outputs with RDM on by their unit-coded index.
    for (int index : {17, 33})
    {
        auto* port = dynamic_cast<tsBidirectionalPortProperty*>(m_Aster->GetPortProperty(index));
        ASSERT_NE(port, nullptr) << index;
        // The walk looks for outputs, so the port type has to be set along with the RDM mode.
        port->EditSettings().portType = tsBidirectionalPortProperty::TypeOutput;
        port->Rdm().SetMode(1);
    }
    // -1 asks for the first match. The walk passes 16, then crosses from unit A to unit B, and
    // gives -1 again after the last.
    EXPECT_EQ(m_Aster->Ports().NextRdmOutput(-1), 17);
    EXPECT_EQ(m_Aster->Ports().NextRdmOutput(17), 33);
    EXPECT_EQ(m_Aster->Ports().NextRdmOutput(33), -1);
    // The take-over thread streams the units' ports, unit by unit, instead of the switch's.
    tsTakeOverDevice& takeOver = m_Aster->TakeOver();
    ASSERT_EQ(takeOver.TakeOverSlaveUnitCount(), 2u);
    // Unit 1, port 2 is index 32 + 2 = 34, and the pointer must be that port's own take-over
    // object. A unit that does not exist gives null.
    EXPECT_EQ(takeOver.TakeOverSlaveUnitPort(1, 2), &m_Aster->GetPortProperty(34)->TakeOverPort());
    EXPECT_EQ(takeOver.TakeOverSlaveUnitPort(2, 0), nullptr);
}

TEST_F(SwitchZelTest, ALostUnitMarksTheSwitchAndItsReturnIsVerified)
{
    FindTwoUnits();
    // Drops the rows from finding the units, so the checks below see only what the loss and the
    // return add.
    log.clear();
    // A count of 0 marks the unit as lost but leaves it in its slot with its ports, which is why
    // the slot can still be asked for its status.
    Answer(Block({8, 0}, 0x0041));
    EXPECT_TRUE(Logged("Lost Slave B", true)) << "with the alert sound";
    EXPECT_EQ(m_Aster->GetSlaveUnit(1)->GetStatus(), tsNetworkItemStatus::Lost);
    EXPECT_EQ(m_Aster->UnitCategory(1).GetLabel(), "Unit B - LOST -");
    EXPECT_EQ(m_Aster->GetStatus(), tsNetworkItemStatus::SlaveUnitsMissing);

    sent.clear();
    // A unit that was known before starts a verify and not a read: its settings are compared with
    // the device, and what the program holds is not overwritten.
    Answer(Block({8, 8}, 0x0041));
    EXPECT_TRUE(Logged("Detected Slave B", false));
    ASSERT_EQ(m_Aster->Session().GetOperation(), tsVEKNode::Verify);
    EXPECT_EQ(sent.back().bytes[7], 0x41);
    Answer(Block({8, 8}));
    while (m_Aster->Session().GetOperation() == tsVEKNode::Verify && sent.back().bytes[7] == 0x31)
    {
        Answer(PortReply(sent.back().bytes[8]));
    }
    EXPECT_EQ(m_Aster->Session().GetOperation(), tsVEKNode::Idle);
    EXPECT_EQ(m_Aster->UnitCategory(1).GetLabel(), "Unit B");
    EXPECT_EQ(m_Aster->GetStatus(), tsNetworkItemStatus::Online);
    EXPECT_FALSE(m_Aster->IsDeviceModified()) << "the verify was clean";
}

TEST_F(SwitchZelTest, AnIdleBlockWithTheSameUnitsChangesNothing)
{
    FindTwoUnits();
    sent.clear();
    // This is the first idle block after the read, so it only becomes the base for later ones,
    // changed name included. The next test sends a base first, and there the same change starts a
    // verify.
    Bytes other = Block({8, 8}, 0x0041);
    other[8] = 'Z'; // another name
    Answer(other);
    EXPECT_EQ(m_Aster->GetName(), "Rack Zel");
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(m_Aster->Session().GetOperation(), tsVEKNode::Idle);
}

// Another station changed the switch: the next idle poll's block differs from the last one,
// so the switch is verified and the difference asked about. The same block again asks nothing.
TEST_F(SwitchZelTest, AnIdleBlockChangedElsewhereIsVerifiedAndAsked)
{
    FindTwoUnits();
    Answer(Block({8, 8}, 0x0041)); // the base after the read
    Answer(Block({8, 8}, 0x0041));
    EXPECT_EQ(m_Aster->Session().GetOperation(), tsVEKNode::Idle);
    sent.clear();
    Bytes other = Block({8, 8}, 0x0041);
    other[8] = 'Z'; // renamed elsewhere
    // Only this block differs from the one before it; the repeat of the base above asked nothing.
    Answer(other);
    ASSERT_EQ(m_Aster->Session().GetOperation(), tsVEKNode::Verify);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(0x41, sent.front().bytes[7]);
    // The answer to the verify has to carry the new name too. A plain Block would hold the
    // switch's own name, and there would be no difference left to ask about.
    Bytes verified = Block({8, 8});
    verified[8] = 'Z';
    Answer(verified);
    while (m_Aster->Session().GetOperation() == tsVEKNode::Verify && sent.back().bytes[7] == 0x31)
    {
        Answer(PortReply(sent.back().bytes[8]));
    }
    EXPECT_EQ(m_Aster->Session().GetOperation(), tsVEKNode::Idle);
    // The question is looked for once the verify has ended and a tick has passed.
    Tick(*m_Aster, 50);
    ASSERT_EQ(1u, m_Dialogs.shown.size());
    EXPECT_EQ("Inequalities Detected for 'Rack Zel'", m_Dialogs.shown[0].title);
    EXPECT_EQ(m_Aster->GetName(), "Rack Zel") << "asked, not taken";
    // One row for each difference, with the program's value as station and the switch's as device.
    // Only byte 8, the first letter, was changed, so the device name reads "Zack Zel".
    const std::vector<tsVEKNodeDifference> rows = m_Aster->Comparison().Differences();
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ("Name", rows[0].property);
    EXPECT_EQ("Rack Zel", rows[0].station);
    EXPECT_EQ("Zack Zel", rows[0].device);

    // "Program Network Items" writes the show's name back: the question closes.
    m_Aster->StartWriteConfig(false);
    // The accepted password releases the block. Since no unit port differs, the block's
    // acknowledgement ends the write without a port request.
    Answer(Reply(0x4090));
    ASSERT_EQ(sent.back().bytes.size(), 1354u);
    Answer(Reply(0x8040));
    EXPECT_EQ(m_Aster->Session().GetOperation(), tsVEKNode::Idle);
    // The write settled the difference, so the open question is closed for this switch, and
    // nothing is left showing.
    ASSERT_EQ(1u, m_Dialogs.closed.size());
    EXPECT_EQ(m_Aster, m_Dialogs.closed[0]);
    EXPECT_FALSE(m_Aster->Comparison().IsShown());
}

TEST_F(SwitchZelTest, VerifyQueuesWhatTheWriteSendsAndLeavesNothingBehind)
{
    FindTwoUnits();
    // The device holds port 3 in VLAN 1 and unit B's port 2 with other settings.
    m_Aster->GetSwitchPortProperty(2)->SetFromShortcut("n,12");
    // The switch already holds VLAN 12, so the copy is changed at one place to differ there alone:
    // port 3's VLAN at 66 + 2 * 8 + 2 = 84.
    const Bytes block = [&] {
        Bytes b = Block({8, 8});
        b[84] = 1; // VLAN 1 on port 3
        return b;
    }();
    auto* port = dynamic_cast<tsBidirectionalPortProperty*>(m_Aster->Ports().At(33));
    ASSERT_NE(port, nullptr);
    // Has to be taken before the shortcut changes the port, as it stands for the settings the
    // device still holds.
    const Bytes held = PortReply(33);
    port->SetFromShortcut("s7");
    m_Aster->StartVerifyConfig();
    Answer(block);
    while (m_Aster->Session().GetOperation() == tsVEKNode::Verify && sent.back().bytes[7] == 0x31)
    {
        const int index = sent.back().bytes[8];
        // Port 33 answers with the old settings, every other port with what the switch has now, so
        // the verify finds one unit port and the VLAN.
        Answer(index == 33 ? held : PortReply(index));
    }
    EXPECT_TRUE(m_Aster->IsDeviceModified());

    sent.clear();
    m_Aster->StartWriteConfig(false);
    EXPECT_TRUE(m_Aster->IsWriting());
    ASSERT_EQ(sent.back().bytes[7], 0x90);
    // The call must leave the write alone: the last request is still the password, and its answer
    // below carries the write on.
    m_Aster->StartVerifyConfig();
    EXPECT_EQ(sent.back().bytes[7], 0x90) << "no verify during a write";
    Answer(Reply(0x4090));
    ASSERT_EQ(sent.back().bytes.size(), 1354u) << "the whole block for the port change";
    EXPECT_EQ(sent.back().bytes[84], 12);
    Answer(Reply(0x8040));
    // After the block comes a single port request, for the port the verify queued. Its
    // acknowledgement ends the write.
    ASSERT_EQ(sent.back().bytes[7], 0x30);
    EXPECT_EQ(sent.back().bytes[8], 33) << "the unit-coded index";
    Answer(AnswerTo(sent.back().bytes, 0x8030));
    EXPECT_EQ(m_Aster->Session().GetOperation(), tsVEKNode::Idle);
    EXPECT_FALSE(m_Aster->IsWriting());
    EXPECT_FALSE(gUpdatePropList.Contains(m_Aster, "Unit BPort 2"));
    // Looks at every entry of this switch under any key, as one left over would be sent again with
    // the next write.
    EXPECT_TRUE(std::none_of(gUpdatePropList.Entries().begin(), gUpdatePropList.Entries().end(),
                             [&](const tsUpdateProp& e) { return e.device == m_Aster; }))
        << "nothing stale stays queued";
}

TEST_F(SwitchZelTest, AUnitsEditIsQueuedUnderTheKeyTheWriteResolves)
{
    m_Aster->AddSlaveUnit(new tsVEKNodeAmbryZel(), wxString());
    m_Aster->AddSlaveUnit(new tsVEKNodeAmbryZel(), wxString());
    tsSlaveNodeProperty& unitB = m_Aster->SlaveProperty(1);
    // The key is the unit's name followed directly by the port's, with no separator; queue and
    // lookup have to agree on that form.
    EXPECT_TRUE(unitB.MatchesName("Unit BPort 2"));
    ASSERT_FALSE(unitB.GetPort(1)->GetSubNames().empty());
    const wxString sub = "Unit BPort 2." + unitB.GetPort(1)->GetSubNames()[0];
    EXPECT_TRUE(unitB.MatchesName(sub));
    EXPECT_FALSE(unitB.MatchesName("Unit APort 2"));
    // FindProperty gives the unit's property, even for a name inside one of its ports.
    // FindPortProperty below gives the port itself.
    EXPECT_EQ(m_Aster->FindProperty(sub), &unitB);
    // Nothing is queued for a unit none of whose ports was edited.
    m_Aster->AddPropertyToUpdateList(unitB.GetName(), wxString());
    EXPECT_TRUE(gUpdatePropList.Entries().empty());
    // Queues the ports whether edited or not, in contrast to the call above, which found no edited
    // port and added nothing.
    m_Aster->AddAllPropertiesToUpdateList();
    for (int p = 0; p < 8; ++p)
    {
        const wxString key = wxString::Format("Unit BPort %d", p + 1);
        EXPECT_TRUE(gUpdatePropList.Contains(m_Aster, key)) << key;
        EXPECT_EQ(m_Aster->FindPortProperty(key), unitB.GetPort(p));
    }
    EXPECT_FALSE(gUpdatePropList.Contains(m_Aster, unitB.GetName())) << "units go by their ports";
    EXPECT_EQ(m_Aster->FindPortProperty("Unit BPort 9"), nullptr);
}

TEST_F(SwitchZelTest, ShowLoadsUnitsInLetterOrderOnly)
{
    // A show written with units A and B, then one element of it renamed.
    m_Aster->AddSlaveUnit(new tsVEKNodeAmbryZel(), wxString());
    m_Aster->AddSlaveUnit(new tsVEKNodeAmbryZel(), wxString());
    // Gives one port of unit A a value of its own, so a loaded unit can be told from a freshly
    // made one.
    m_Aster->SlaveProperty(0).GetPort(2)->SetFromShortcut("s9");
    const wxString saved = m_Aster->SlaveProperty(0).GetPort(2)->GetValueText();
    wxXmlNode root(wxXML_ELEMENT_NODE, "Items");
    m_Aster->SaveToXml(&root);
    wxXmlNode* element = root.GetChildren();
    ASSERT_NE(element, nullptr);

    struct Case
    {
        const char* second; // the name given to the Unit_B element
        int units;
    };
    // The second case leaves a gap after A, and loading stops there: the element named Unit_C is
    // not taken into slot 1.
    for (const Case c : {Case{"Unit_B", 2}, Case{"Unit_C", 1}})
    {
        // Works on a deep copy, so renaming a child leaves the saved element whole for the other
        // case and for the swap below.
        wxXmlNode copy(*element);
        for (wxXmlNode* child = copy.GetChildren(); child != nullptr; child = child->GetNext())
        {
            if (child->GetName() == "Unit_B")
            {
                child->SetName(c.second);
            }
        }
        tsVEKSwitchAsterZel loaded;
        loaded.LoadFromXml(&copy);
        ASSERT_EQ(loaded.GetSlaveUnitCount(), c.units) << c.second;
        EXPECT_EQ(loaded.UnitCategory(0).GetLabel(), "Unit A - LOADED FROM FILE -");
        EXPECT_EQ(loaded.GetSlaveUnit(0)->GetStatus(), tsNetworkItemStatus::LoadedFromFile);
        EXPECT_EQ(loaded.SlaveProperty(0).GetPort(2)->GetValueText(), saved);
    }
    // The second unit's element ahead of the first: the first alone loads.
    wxXmlNode swapped(*element);
    // Renaming both in one pass leaves Unit_B ahead of Unit_A. B is not accepted while A is
    // missing, and A then loads alone.
    for (wxXmlNode* child = swapped.GetChildren(); child != nullptr; child = child->GetNext())
    {
        if (child->GetName() == "Unit_A")
        {
            child->SetName("Unit_B");
        }
        else if (child->GetName() == "Unit_B")
        {
            child->SetName("Unit_A");
        }
    }
    tsVEKSwitchAsterZel loaded;
    loaded.LoadFromXml(&swapped);
    EXPECT_EQ(loaded.GetSlaveUnitCount(), 1);
}

TEST_F(SwitchZelTest, ASixteenthUnitIsRefusedWithAMessage)
{
    // The port index is one byte with the unit's number in the upper half. Slot 14, unit O, starts
    // at (14 + 1) * 16 = 0xF0; a sixteenth unit would need 0x100.
    for (int i = 0; i < 15; ++i)
    {
        ASSERT_TRUE(m_Aster->AddSlaveUnit(new tsVEKNodeAmbryZel(), wxString()));
    }
    EXPECT_EQ(m_Aster->UnitCategory(14).GetLabel(), "Unit O");
    EXPECT_FALSE(m_Aster->AddSlaveUnit(new tsVEKNodeAmbryZel(), wxString()));
    // The refusal leaves the fifteen units as they were.
    EXPECT_EQ(m_Aster->GetSlaveUnitCount(), 15);
    ASSERT_FALSE(m_Dialogs.shown.empty());
    EXPECT_EQ(m_Dialogs.shown.back().text,
              "Too much slave units for this master. Please select a different master unit.");
    m_Aster->RemoveLastSlaveUnit();
    EXPECT_EQ(m_Aster->GetSlaveUnitCount(), 14);
    EXPECT_EQ(m_Aster->Ports().At(0xF0), nullptr) << "unit O's ports went with it";
    // Unit N in slot 13 starts at 0xE0 and keeps its ports.
    EXPECT_NE(m_Aster->Ports().At(0xE0), nullptr);
}

TEST_F(SwitchZelTest, UnitRequestsAndRepliesStayWithinTheirFields)
{
    m_Aster->RequestPortStatus();
    EXPECT_TRUE(sent.empty()) << "no unit, nothing to ask";
    m_Aster->AddSlaveUnit(new tsVEKNodeAmbryZel(), wxString());
    m_Aster->AddSlaveUnit(new tsVEKNodeAmbryZel(), wxString());
    m_Aster->RequestPortStatus();
    // One request for each unit, naming the index of its first port: 0x10 for A and 0x20 for B.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].bytes.size(), 10u);
    EXPECT_EQ(sent[0].bytes[7], 0x1F);
    EXPECT_EQ(sent[0].bytes[8], 0x10);
    EXPECT_EQ(sent[1].bytes[8], 0x20);

    // The address is at 8 to 11, the unit's number, counted from 1, at 18, and the version from
    // 24. With 40 bytes the version has 16 characters and no closing zero, so reading must stop at
    // the field's end.
    Bytes info = Reply(0x8018, 40); // a version that runs to the datagram's end
    info[8] = 198;
    info[9] = 18;
    info[10] = 0;
    info[11] = 7;
    info[18] = 2;
    std::fill(info.begin() + 24, info.end(), std::uint8_t{'9'});
    Answer(info);
    EXPECT_EQ(m_Aster->SlaveProperty(1).GetIpAddressText(), "198.18.0.7");
    EXPECT_EQ(m_Aster->SlaveProperty(1).GetSoftwareVersion(), wxString(16, '9'));
    // Numbers run from 1 to 15. A 16 has to be dropped and must not land on another unit, so unit
    // A still shows the dash of a version never received.
    info[18] = 16;
    Answer(info);
    EXPECT_EQ(m_Aster->SlaveProperty(0).GetSoftwareVersion(), "-") << "unit 16 is none";
}

TEST_F(SwitchZelTest, LinkReportNamesPortsAndLoops)
{
    m_Aster->SetStatus(tsNetworkItemStatus::Online);
    // Pairs port 1 with port index 1, which is port 2; both ends then report as a loop.
    m_Aster->GetSwitchPortProperty(0)->SetModeAndPartner(tsSwitchPimPortProperty::TrunkLoop, 1, false);
    const auto report = [](Bytes states)
    {
        Bytes p = Reply(0x0011, 64);
        p[43] = static_cast<std::uint8_t>(states.size());
        std::copy(states.begin(), states.end(), p.begin() + 44);
        return p;
    };
    // Three rows come from four live ports: one for each end of the loop and one for port 3. Port
    // 10 reports code 4 and is stored without a row.
    m_Aster->HandleSwitchPortStatus(report({3, 3, 3, 0, 0, 0, 0, 0, 0, 4}));
    EXPECT_TRUE(Logged("Loop is Back (Port 1 & Port 2)", false));
    EXPECT_TRUE(Logged("Port 3 Connected (1GB)", false));
    EXPECT_EQ(log.size(), 3u) << "port 2's own loop message, nothing for 2.5 GBit";
    log.clear();
    m_Aster->HandleSwitchPortStatus(report({3, 3, 3, 0, 0, 0, 0, 0, 0, 4}));
    EXPECT_TRUE(log.empty());
    // Port 1 goes down while port 2 stays up; one missing end is enough to log the loop as failed.
    m_Aster->HandleSwitchPortStatus(report({0, 3, 3, 0, 0, 0, 0, 0, 0, 4}));
    EXPECT_TRUE(Logged("Loop Failed (Port 1 & Port 2)", false));
    // A report cut short after its count is read no further than it reaches.
    Bytes shortReport = report({1, 1});
    // The count claims 200 ports, but 46 bytes hold only the two states at 44 and 45. Those two
    // are still taken: port 2 held 3 before and reads 1 afterwards.
    shortReport[43] = 200;
    shortReport.resize(46);
    log.clear();
    m_Aster->HandleSwitchPortStatus(shortReport);
    EXPECT_EQ(m_Aster->GetLinkStates()[1], 1);
}

TEST_F(SwitchZelTest, DeletingAVlanUnlinksTheZelPorts)
{
    tsVLAN* vlan = AddVlan(12);
    m_Aster->GetSwitchPortProperty(4)->SetVlanId(12);
    // Links the ports to the VLAN object by its number. The port then holds a pointer, which
    // deleting the VLAN must clear.
    AttachVlanToPorts(vlan, &pool);
    ASSERT_EQ(m_Aster->GetSwitchPortProperty(4)->GetVlanMembership(), vlan);
    Delete(vlan);
    EXPECT_EQ(m_Aster->GetSwitchPortProperty(4)->GetVlanMembership(), nullptr);
}

TEST_F(SwitchZelTest, ModelsHaveTheirPortsKindsAndRegions)
{
    struct Model
    {
        const char* type;
        int ports;
        const char* lastLabel;
        bool lastFixedSpeed; // the uplinks offer no port type
        int regions;
        int firstRear; // x of the first rear region
        int x1;
    };
    const Model models[] = {
        {"VEK Tessra switchZel Aster", 10, "X2", true, 10, 562, 511},
        {"VEK Tessra switchZel Bryn", 18, "X2", true, 18, 314, 264},
        {"VEK Tessra switchZel Cove", 8, "Rear Port 4", false, 0, 0, 0},
    };
    for (const Model& m : models)
    {
        // These switches never enter the pool, so the unique_ptr deletes each one at the end of
        // its round.
        std::unique_ptr<tsVEKNode> node(tsNetworkItemFactory::CreateFromTypeString(m.type));
        auto* zel = dynamic_cast<tsVEKSwitchV3*>(node.get());
        ASSERT_NE(zel, nullptr) << m.type;
        EXPECT_EQ(zel->Model().Family(), tsVEKNodeFamily::SwitchV3);
        EXPECT_EQ(zel->Ports().Count(), m.ports);
        EXPECT_EQ(zel->GetSwitchPortProperty(0)->GetLabel(), "Front Port 1");
        EXPECT_EQ(zel->GetSwitchPortProperty(m.ports - 1)->GetLabel(), m.lastLabel);
        // Checks that a port knows its own place among the network ports, the same index it is
        // fetched by.
        EXPECT_EQ(zel->GetSwitchPortProperty(m.ports - 1)->OwnIndex(), m.ports - 1);
        EXPECT_EQ(zel->GetSwitchPortProperty(m.ports - 1)->HasFixedSpeed(), m.lastFixedSpeed);
        EXPECT_FALSE(zel->GetSwitchPortProperty(0)->HasFixedSpeed());
        EXPECT_TRUE(zel->GetSwitchPortProperty(m.ports - 1)->HasVlans());
        tsClickRegionList regions;
        zel->FillClickRegions(regions);
        // Cove has no regions, and the picture checks below are skipped for it.
        ASSERT_EQ(static_cast<int>(regions.size()), m.regions);
        for (int i = 0; i < m.regions; ++i)
        {
            EXPECT_EQ(regions[static_cast<std::size_t>(i)].m_Number, i + 1);
            EXPECT_EQ(regions[static_cast<std::size_t>(i)].m_Port, zel->GetSwitchPortProperty(i));
        }
        if (m.regions > 0)
        {
            // The last two ports are the uplinks, and the others are split evenly between front
            // and rear. Aster has 10 - 2 = 8, so region 4 is the first at the rear; Bryn has 16,
            // so it is region 8.
            const int rows = m.ports - 2;
            EXPECT_EQ(regions[static_cast<std::size_t>(rows / 2)].m_Rect.x, m.firstRear);
            EXPECT_EQ(regions[static_cast<std::size_t>(rows / 2)].m_Side, tsClickRegion::Back);
            EXPECT_EQ(regions[0].m_Side, tsClickRegion::Front);
            // The uplink regions follow the two rows. X1's place depends on the model, while X2 is
            // at 822 on both.
            EXPECT_EQ(regions[static_cast<std::size_t>(rows)].m_Rect, wxRect(m.x1, 0, 40, 93));
            EXPECT_EQ(regions[static_cast<std::size_t>(rows + 1)].m_Rect, wxRect(822, 0, 40, 93));
            // The rear row's offset has to match the first rear region, or the ports drawn and the
            // places to click would drift apart.
            EXPECT_EQ(zel->GetPortRowOffset(false), m.firstRear);
            EXPECT_FALSE(zel->GetFrontSvg().empty());
            EXPECT_FALSE(zel->GetBackSvg().empty());
        }
    }
}
} // namespace
} // namespace objects_switch_zel_test
