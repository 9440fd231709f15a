// Read, verify and program of the maker's devices: the requests byte for byte and the order in
// which the flows send them, with the password, connection test and port status exchanges.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "Settings/tsSettings.h"
#include "TessraObjects/Base/tsUpdatePropList.h"
#include "TessraObjects/Nodes/tsVEKNodeAmsel.h"
#include "TessraObjects/Switches/tsVEKSwitchV2.h"
#include "TessraObjects/Switches/tsVEKSwitchZel.h"
#include "VEKNodeProgramTestKit.h"
#include "support/ByteAssert.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_v_e_k_node_program_test
{

using namespace node_program_test;
using testing_support::Hex;

namespace
{
// Fixture for the tests below. The base records requests in sent, log rows in log and device
// windows in dialogs; this layer adds control of the global settings, which outlive a test and
// would otherwise change the bytes and log rows the next one expects.
class VEKNodeProgram : public NodeProgramTestBase
{
protected:
    void SetUp() override
    {
        NodeProgramTestBase::SetUp();
        // Saved after the base is set up and put back in TearDown, which gtest also runs when an
        // ASSERT leaves the test body early.
        m_SavedPassword = gSettings.Password;
        // Tests that need a password set it themselves before they start a write, so none depends
        // on what the settings held before.
        gSettings.Password = wxString();
        gSettings.IgnoreFeedbackMessages = false;
        gSettings.RdmMode2 = 0;
    }
    void TearDown() override
    {
        gSettings.Password = m_SavedPassword;
        gSettings.IgnoreFeedbackMessages = false;
        NodeProgramTestBase::TearDown();
    }
    // Looks for a part of a row, so a test need not know the text around it. It searches all rows
    // since the log was last cleared, so an EXPECT_FALSE also covers earlier steps of the same
    // test.
    bool Logged(const std::string& part) const
    {
        for (const auto& row : log)
        {
            if (row.text.find(part) != std::string::npos)
            {
                return true;
            }
        }
        return false;
    }
    // The expected bytes come from the session's own builder, so comparing with them tells which
    // password was sent, not whether the layout is right. The layout is spelled out in
    // BacklightAloneIsProgrammedWithPasswordBlockAndFirstPort.
    static std::vector<std::uint8_t> BuildCheck(const wxString& password)
    {
        return tsVeknetSession::BuildPasswordRequest(0x90, password.ToStdString(wxConvUTF8));
    }
    wxString m_SavedPassword;
};

// Bytes 6 and 7 of a request hold the opcode, high byte first: 0x0021 asks for the configuration,
// 0x0031 for a port whose index is in byte 8. A reply has 0x80 in byte 6. The walk sends one
// request at a time, the next one only when the last is answered.
TEST_F(VEKNodeProgram, RequestsOfTheReadWalkAreExact)
{
    NodeV2 node(2);
    Online(node);
    node.StartReadConfig();
    ASSERT_EQ(1u, sent.size());
    EXPECT_BYTES_EQ(Hex("00 36 93 16 00 01 00 21"), sent[0].bytes);
    EXPECT_EQ("10.0.0.9", sent[0].address);

    // The blanks around the name must be trimmed. Flag 0x02 means RDM, lock byte 2 means locked,
    // and backlight 5 is taken as it is.
    Answer(node, ConfigReply("  Booth  ", 0x02, 2, 5));
    ASSERT_EQ(2u, sent.size());
    EXPECT_BYTES_EQ(Hex("00 36 93 16 00 01 00 31 00 00"), sent[1].bytes);
    Answer(node, PortReply(0, 2, 0x0205)); // Single, Art-Net 5
    ASSERT_EQ(3u, sent.size());
    EXPECT_BYTES_EQ(Hex("00 36 93 16 00 01 00 31 01 00"), sent[2].bytes);
    Answer(node, PortReply(1, 0));

    EXPECT_EQ(tsVEKNode::Idle, node.Session().GetOperation());
    EXPECT_EQ("Booth", node.GetName());
    EXPECT_TRUE(node.LockProperty().GetValue());
    EXPECT_EQ(5, node.BacklightProperty().GetValue());
    EXPECT_TRUE(node.Rdm().IsCapable());
    // The universe code 0x0205 splits into its two bytes: the low byte 05 gives number 5, and the
    // high byte 02 gives type 1.
    const auto settings = node.Port(0).Settings();
    EXPECT_EQ(tsOutputPortProperty::Single, settings.mode);
    EXPECT_EQ(5, settings.number[0]);
    EXPECT_EQ(1, settings.type[0]);
    EXPECT_EQ(tsOutputPortProperty::Disabled, node.Port(1).Settings().mode);
    // Values that arrive by a read must not count as changes waiting to be programmed.
    EXPECT_FALSE(node.IsDeviceModified());
}

// Bit 0 of the flags selects generation 3 over 2 and bit 1 reports RDM, so 0x03 sets both and 0x00
// neither.
TEST_F(VEKNodeProgram, ConfigurationFlagsSetGenerationRdmAndVersion)
{
    struct Case
    {
        const char* name;
        std::uint8_t flags;
        unsigned generation;
        bool rdm;
        const char* version;
    } cases[] = {
        {"third generation with RDM", 0x03, 3, true, "V 3.04"},
        {"second generation without RDM", 0x00, 2, false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NodeV2 node(1);
        // Starts at the opposite generation, so the check passes only if the reply changed it.
        node.SetGeneration(c.generation == 3 ? 2 : 3);
        // Switched on beforehand: the reply with flags 0x00 has to take it away, the one with 0x03
        // has to leave it.
        node.Port(0).m_OfferLumora = true;
        Online(node);
        node.StartReadConfig();
        Answer(node, ConfigReply("N", c.flags, 1, 1, "V 3.04"));
        Answer(node, PortReply(0, 0));
        EXPECT_EQ(c.generation, node.Generation());
        EXPECT_EQ(static_cast<int>(c.generation), node.Port(0).GetSoftpatchGeneration());
        EXPECT_EQ(c.rdm, node.Rdm().IsCapable());
        // The port's RDM mode is 0 on a capable device and -1 on one without RDM.
        EXPECT_EQ(c.rdm ? 0 : -1, node.Port(0).Rdm().GetMode());
        // Both replies carry "V 3.04", but the row with flags 0x00 expects no version, so the text
        // alone is not enough for it to be shown. The key is the category label followed directly
        // by the property label.
        EXPECT_EQ(c.version, node.GetValueText("Node_InformationSoftware Version"));
        EXPECT_EQ(c.flags != 0, node.Port(0).m_OfferLumora);
    }
}

// A first-generation device answers an output port with 156 bytes (no resend and hold): the
// port and the device both go down to generation 1, when read and when compared; the full
// record of 164 bytes changes neither.
TEST_F(VEKNodeProgram, PortGenerationFollowsTheLengthOfTheOutputReply)
{
    // The fields port and node are the generations expected after the reply; start is the one both
    // have before it.
    struct Case
    {
        const char* name;
        unsigned start;
        std::size_t length;
        bool verify;
        int port;
        unsigned node;
    } cases[] = {
        {"read, 156 bytes, second generation", 2, 156, false, 1, 1},
        {"read, 156 bytes, third generation", 3, 156, false, 1, 1},
        {"compare, 156 bytes, second generation", 2, 156, true, 1, 1},
        {"compare, 156 bytes, third generation", 3, 156, true, 1, 1},
        {"read, 164 bytes", 2, 164, false, 2, 2},
        {"compare, 164 bytes", 3, 164, true, 3, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BidirectionalNodeV2 node(1);
        node.SetGeneration(c.start);
        // The kit's constructor gave the port the generation the node had then, so SetGeneration
        // on the node does not reach it and the port is set separately.
        node.Port(0).SetSoftpatchGeneration(static_cast<int>(c.start));
        Online(node);
        if (c.verify)
        {
            node.StartVerifyConfig();
        }
        else
        {
            node.StartReadConfig();
        }
        // Configuration flags that keep the generation the node has.
        Answer(node, ConfigReply("N", c.start == 3 ? 0x01 : 0x00, 1, 1));
        // The kit builds the full 164 bytes; resizing to 156 cuts the last 8 and leaves the mode
        // and universe at the front intact.
        auto reply = PortReply(0, 2, 0x0205);
        reply.resize(c.length);
        Answer(node, reply);
        EXPECT_EQ(c.port, node.Port(0).GetSoftpatchGeneration());
        EXPECT_EQ(c.node, node.Generation());
    }
}

TEST_F(VEKNodeProgram, HiddenLockStaysOffWhateverTheReplySays)
{
    // Without ports the walk ends with the configuration reply, so Idle is expected after a single
    // answer.
    NodeV2 node(0);
    // The reply carries lock byte 2, which RequestsOfTheReadWalkAreExact takes as locked. With
    // this flag on the property the value must stay false all the same.
    node.LockProperty().m_Flags = 0x2;
    Online(node);
    node.StartReadConfig();
    Answer(node, ConfigReply("N", 0x02, 2, 3));
    EXPECT_FALSE(node.LockProperty().GetValue());
    EXPECT_EQ(tsVEKNode::Idle, node.Session().GetOperation());
}

TEST_F(VEKNodeProgram, ShortConfigurationReplyIsDroppedAndTheReadWaits)
{
    NodeV2 node(1);
    Online(node);
    node.StartReadConfig();
    // At 30 bytes the reply ends before the lock and backlight bytes at 34 and 35. It must neither
    // end the read nor move it on to the first port, so the count of requests stays at one.
    Answer(node, Reply(0x8021, 30));
    EXPECT_EQ(tsVEKNode::Read, node.Session().GetOperation());
    EXPECT_EQ(1u, sent.size());
}

TEST_F(VEKNodeProgram, SoftpatchPortIsReadBlockByBlockForItsGeneration)
{
    // The generation decides both the mode code that stands for softpatch and the block numbers:
    // code 9 with blocks 11 to 14 for the third, code 8 with blocks 0 to 2 for the second.
    struct Case
    {
        unsigned generation;
        int modeCode;
        std::vector<int> blocks;
    } cases[] = {{3, 9, {11, 12, 13, 14}}, {2, 8, {0, 1, 2}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.generation);
        sent.clear();
        NodeV2 node(1);
        Online(node);
        node.StartReadConfig();
        Answer(node, ConfigReply("N", c.generation == 3 ? 0x03 : 0x02, 1, 1));
        Answer(node, PortReply(0, c.modeCode));
        EXPECT_TRUE(node.Port(0).UsesSoftpatch());
        std::vector<int> asked;
        // Follows the walk as long as it asks for softpatch blocks (0x33). The numbers are
        // collected from the requests, so a skipped, repeated or reordered block shows up in the
        // comparison after the loop.
        while (node.Session().GetOperation() == tsVEKNode::Read && sent.back().bytes[7] == 0x33)
        {
            const auto& request = sent.back().bytes;
            ASSERT_EQ(522u, request.size());
            // Byte 8 is the port index and byte 9 the block number; the reply repeats both.
            EXPECT_EQ(0, request[8]);
            asked.push_back(request[9]);
            auto block = Reply(0x8033, 522);
            block[8] = 0;
            block[9] = request[9];
            Answer(node, block);
            // Stops a walk that never finishes. The longest list has four blocks, so the sixth
            // request fails the test.
            ASSERT_LT(asked.size(), 6u);
        }
        EXPECT_EQ(c.blocks, asked);
        EXPECT_EQ(tsVEKNode::Idle, node.Session().GetOperation());
    }
}

TEST_F(VEKNodeProgram, BacklightAloneIsProgrammedWithPasswordBlockAndFirstPort)
{
    gSettings.Password = "abc";
    NodeV2 node(2);
    Online(node);
    node.SetName("Stage Left 16chr");
    node.LockProperty().SetValue(true);
    node.BacklightProperty().SetValue(4);
    // Setting the value does not queue it; this call does. The name and the lock are set without
    // it, so the backlight is the one change announced.
    node.OnPropertyChanged(node.BacklightProperty().GetName());
    // The argument false programs what is queued, true programs the whole device.
    node.StartWriteConfig(false);

    ASSERT_EQ(1u, sent.size());
    // The password's letters start at byte 14 and zeros fill the request up to 22 bytes.
    EXPECT_BYTES_EQ(Hex("00 36 93 16 00 01 00 90 00 03 00 00 27 10 61 62 63 00 00 00 00 00"),
                    sent[0].bytes);
    // The password check is accepted with 0x40 in the high byte and refused with 0x80. For the
    // other requests here 0x80 is the ordinary reply.
    Answer(node, 0x4090);
    ASSERT_EQ(2u, sent.size());
    // The global block goes out as a whole, so the name and the lock are in it although the
    // backlight alone was queued. Its offsets match the configuration reply: name from byte 8,
    // lock at 34, backlight at 35. The 16 letters of the name fill bytes 8 to 23.
    std::vector<std::uint8_t> block(90, 0);
    const std::vector<std::uint8_t> head = Hex("00 36 93 16 00 01 00 20");
    std::copy(head.begin(), head.end(), block.begin());
    const std::string name = "Stage Left 16chr";
    std::copy(name.begin(), name.end(), block.begin() + 8);
    block[34] = 2;
    block[35] = 4;
    EXPECT_BYTES_EQ(block, sent[1].bytes);

    Answer(node, 0x8020);
    ASSERT_EQ(3u, sent.size());
    // The first port follows the global block although no port setting was queued.
    EXPECT_EQ(0x30, CodeOf(2));
    EXPECT_EQ(164u, sent[2].bytes.size());
    EXPECT_EQ(0, sent[2].bytes[8]);
    Answer(node, 0x8030);
    // The second port is not sent: three requests are the whole write.
    EXPECT_EQ(3u, sent.size());
    EXPECT_EQ(tsVEKNode::Idle, node.Session().GetOperation());
    EXPECT_FALSE(node.IsDeviceModified());
    EXPECT_EQ(0u, gUpdatePropList.CountFor(&node));
}

TEST_F(VEKNodeProgram, ProgrammingAllSendsTheGlobalBlockOnce)
{
    NodeV2 node(1);
    Online(node);
    node.StartWriteConfig(true);
    Answer(node, 0x4090);
    // Every global setting of the device left the list with the one block.
    EXPECT_EQ(0x20, CodeOf(1));
    // The global settings share one block, so sending it has to take all their entries off the
    // list. One left behind would send the block again, which the count at the end also checks.
    for (const tsUpdateProp& entry : gUpdatePropList.Entries())
    {
        EXPECT_FALSE(node.UpdateQueue().IsGlobal(entry.key)) << entry.key;
    }
    int guard = 0;
    // The guard limits the loop to 49 answers, so a write that never ends fails at the Idle check
    // after it and does not hang the test.
    while (node.Session().GetOperation() == tsVEKNode::Write && ++guard < 50)
    {
        Answer(node, AnswerTo(sent.back().bytes,
                              static_cast<std::uint16_t>(0x8000 | sent.back().bytes[7])));
    }
    EXPECT_EQ(tsVEKNode::Idle, node.Session().GetOperation());
    const auto codes = Codes();
    EXPECT_EQ(1, std::count(codes.begin(), codes.end(), 0x20));
}

// The softpatch port is queued first and the name second. Finishing the port's blocks must not end
// the write while the name still waits.
TEST_F(VEKNodeProgram, SecondGenerationSoftpatchWriteStillSendsLaterChanges)
{
    NodeV2 node(1);
    Online(node);
    // The mode is changed directly in the settings, so the port has to be queued by the call on
    // the next line.
    node.Port(0).EditSettings().mode = tsOutputPortProperty::Softpatch;
    node.OnPropertyChanged(node.Port(0).GetName());
    node.SetName("After Port");
    node.OnPropertyChanged("GenericName");
    node.StartWriteConfig(false);
    int guard = 0;
    while (node.Session().GetOperation() == tsVEKNode::Write && ++guard < 50)
    {
        const auto& last = sent.back().bytes;
        // An answer built from the request itself: 0x4090 accepts the password, and 0x8000 plus
        // the code answers the rest, for example 0x8032 for a softpatch block.
        Answer(node, AnswerTo(last, static_cast<std::uint16_t>((last[7] == 0x90 ? 0x4000 : 0x8000) |
                                                               last[7])));
    }
    EXPECT_EQ(tsVEKNode::Idle, node.Session().GetOperation());
    std::vector<int> blocks;
    for (const auto& s : sent)
    {
        if (s.bytes[7] == 0x32)
        {
            ASSERT_EQ(522u, s.bytes.size());
            EXPECT_EQ(0, s.bytes[8]);
            blocks.push_back(s.bytes[9]);
        }
    }
    ASSERT_GE(blocks.size(), 3u);
    // Only the first three blocks are fixed, in their order; the write may send more of them.
    EXPECT_EQ((std::vector<int>{0, 1, 2}), std::vector<int>(blocks.begin(), blocks.begin() + 3));
    const auto codes = Codes();
    EXPECT_NE(codes.end(), std::find(codes.begin(), codes.end(), 0x20))
        << "the queued name was dropped";
    EXPECT_EQ(0u, gUpdatePropList.CountFor(&node));
}

// The kit's "Test Mode" in the category "Special" is neither a global setting nor a port, so no
// request can carry it. The write must pass over it and still end: one request, the password
// check, then Idle and a log row with its key.
TEST_F(VEKNodeProgram, QueuedSettingThatCannotBeSentIsSkippedWithALogLine)
{
    NodeV2 node(1);
    Online(node);
    node.OnPropertyChanged("SpecialTest Mode");
    node.StartWriteConfig(false);
    Answer(node, 0x4090);
    EXPECT_EQ(1u, sent.size());
    EXPECT_EQ(tsVEKNode::Idle, node.Session().GetOperation());
    EXPECT_TRUE(Logged("SpecialTest Mode"));
}

// The prompt says "Wrong Password" once a password was tried (stored or typed); a station that
// holds none asks for it.
TEST_F(VEKNodeProgram, RefusedPasswordAsksMaskedAndOkWritesAgainCancelFails)
{
    struct Case
    {
        const char* stored;
        bool ok;
        const char* prompt;
    } cases[] = {
        {"old", true, "Wrong Password"},
        {"old", false, "Wrong Password"},
        {"", true, "Enter the password"},
    };
    for (const Case& c : cases)
    {
        const bool ok = c.ok;
        SCOPED_TRACE(std::string(c.stored) + (ok ? " Ok" : " Cancel"));
        sent.clear();
        dialogs.shown.clear();
        gSettings.Password = c.stored;
        NodeV2 node(1);
        Online(node);
        node.StartWriteConfig(false);
        // 0x8090 refuses the check.
        Answer(node, 0x8090);
        ASSERT_EQ(1u, dialogs.shown.size());
        EXPECT_EQ(tsVEKNodeDialogs::PasswordPrompt, dialogs.shown[0].window);
        EXPECT_EQ("Password", dialogs.shown[0].title);
        EXPECT_EQ(c.prompt, dialogs.shown[0].text);
        // The answer is given as a button code, 4 for Ok and 0 for Cancel, with the typed password
        // as the third argument.
        node.Comparison().AnswerDialog(tsVEKNodeDialogs::PasswordPrompt, ok ? 4 : 0,
                                       ok ? "typed" : "");
        Tick(node, 50);
        if (ok)
        {
            // The typed password is stored as soon as it is used for the new check, before the
            // device has accepted it. PasswordChangesOnlyWhenTheDeviceAcceptsIt covers the
            // opposite order for a password change.
            EXPECT_EQ("typed", gSettings.Password);
            ASSERT_EQ(2u, sent.size());
            EXPECT_BYTES_EQ(BuildCheck("typed"), sent[1].bytes);
            EXPECT_EQ(tsVEKNode::Write, node.Session().GetOperation());
            // The typed password refused as well: now it is wrong.
            Answer(node, 0x8090);
            ASSERT_EQ(2u, dialogs.shown.size());
            EXPECT_EQ("Wrong Password", dialogs.shown[1].text);
            node.Comparison().AnswerDialog(tsVEKNodeDialogs::PasswordPrompt, 0);
            Tick(node, 50);
        }
        else
        {
            EXPECT_EQ(c.stored, gSettings.Password);
            EXPECT_EQ(tsVEKNode::Idle, node.Session().GetOperation());
            // Cancel ends the write with nothing accepted, so the device has to go on counting as
            // modified.
            EXPECT_TRUE(node.IsDeviceModified());
        }
        // A typed password must not appear in any log row, whichever way the prompt was answered.
        for (const auto& row : log)
        {
            EXPECT_EQ(std::string::npos, row.text.find("typed"));
        }
    }
}

// A refused check is answered: it is not resent while its prompt waits, and a second write
// asked meanwhile (another "Program", the tool) sends nothing. Only the prompt's answer goes on.
TEST_F(VEKNodeProgram, RefusedCheckOpensOnePromptAndSendsNothingUntilItIsAnswered)
{
    gSettings.Password = "old";
    NodeV2 node(6);
    Online(node);
    node.BacklightProperty().SetValue(4);
    node.OnPropertyChanged(node.BacklightProperty().GetName());
    node.StartWriteConfig(false);
    node.StartWriteConfig(true); // a second press while the first check is on its way
    ASSERT_EQ(1u, sent.size());
    Answer(node, 0x8090);
    Answer(node, 0x8090); // a late copy of the refusal
    // Long enough for a resend to show if the refused check still counted as unanswered.
    Tick(node, 5000);
    node.StartWriteConfig(false);
    // Changing the password starts with a check as well, so it too must send nothing while the
    // prompt is open.
    node.StartPasswordProgramming("x", "y");
    Tick(node, 5000);
    EXPECT_EQ(1u, sent.size()) << "a check was resent while the prompt was open";
    ASSERT_EQ(1u, dialogs.shown.size());
    EXPECT_TRUE(node.Session().IsPasswordPromptOpen());
    // The count of resends is still full, so the refusal stopped the waiting for an answer and not
    // merely the sending.
    EXPECT_EQ(tsVEKNode::Resends, node.Session().ResendsLeft()) << "the refused check was resent";
    EXPECT_FALSE(node.Comparison().IsShown());

    node.Comparison().AnswerDialog(tsVEKNodeDialogs::PasswordPrompt, 4, "right");
    Tick(node, 50);
    EXPECT_FALSE(node.Session().IsPasswordPromptOpen());
    ASSERT_EQ(2u, sent.size());
    EXPECT_BYTES_EQ(BuildCheck("right"), sent[1].bytes);
    Answer(node, 0x4090);
    ASSERT_EQ(3u, sent.size());
    EXPECT_EQ(0x20, CodeOf(2)); // the global block: the write goes on once
    EXPECT_EQ(1u, dialogs.shown.size());
}

// A change takes two requests: 0x90 checks the old password, then 0xA0 sets the new one. The
// station's stored password may change only after the second is accepted with 0x40A0.
TEST_F(VEKNodeProgram, PasswordChangesOnlyWhenTheDeviceAcceptsIt)
{
    struct Case
    {
        const char* name;
        std::uint16_t check;
        std::uint16_t set; // 0: not sent
        const char* after;
    } cases[] = {
        {"accepted", 0x4090, 0x40A0, "new"},
        {"old password refused", 0x8090, 0, "old"},
        {"new password refused", 0x4090, 0x80A0, "old"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        sent.clear();
        dialogs.shown.clear();
        gSettings.Password = "old";
        NodeV2 node(1);
        Online(node);
        // Queues one setting, so the test can see whether the list survives: one entry stays after
        // a failure, none after a success.
        node.OnPropertyChanged("GenericName");
        node.StartPasswordProgramming("old", "new");
        EXPECT_EQ("old", gSettings.Password);
        EXPECT_BYTES_EQ(BuildCheck("old"), sent.at(0).bytes);
        Answer(node, c.check);
        if (c.set != 0)
        {
            ASSERT_EQ(2u, sent.size());
            EXPECT_BYTES_EQ(tsVeknetSession::BuildPasswordRequest(0xA0, "new"), sent[1].bytes);
            Answer(node, c.set);
        }
        else
        {
            EXPECT_EQ(1u, sent.size());
        }
        EXPECT_EQ(c.after, gSettings.Password);
        EXPECT_EQ(tsVEKNode::Idle, node.Session().GetOperation());
        // Derived from the expected password: a row that ends with "old" is one where the device
        // refused a step.
        const bool failed = std::string(c.after) == "old";
        // A failed change keeps the device's queued settings.
        EXPECT_EQ(failed, node.IsDeviceModified());
        EXPECT_EQ(failed ? 1u : 0u, gUpdatePropList.CountFor(&node));
        if (failed)
        {
            ASSERT_EQ(1u, dialogs.shown.size());
            EXPECT_EQ("Wrong Password", dialogs.shown[0].text);
        }
    }
}

TEST_F(VEKNodeProgram, ConnectionTestSendsFiveHundredPacketsAndAveragesReplies)
{
    // A clock moved by hand makes the round trip exact. Its start value has five different bytes,
    // so the time stamp in the packet shows its byte order.
    struct HandClock : platform::Clock
    {
        std::uint64_t now = 0x0102030405ull;
        std::uint64_t NowMs() const override { return now; }
    } handClock;
    std::uint64_t& clock = handClock.now;
    tsVEKNode::NodeServices().clock = &handClock;
    NodeV2 node(1);
    Online(node);
    node.StartConnectionTest();
    ASSERT_EQ(1u, sent.size());
    std::vector<std::uint8_t> first(602, 0);
    const auto head = Hex("00 36 93 16 00 01 00 01");
    std::copy(head.begin(), head.end(), first.begin());
    // The packet number stands in bytes 26 and 27, high byte first: 1 is 00 01, and the last one,
    // 500, is 01 F4.
    first[27] = 1;
    // The time stamp follows at byte 28 as eight bytes, low byte first, unlike the packet number
    // before it.
    const auto stamp = Hex("05 04 03 02 01 00 00 00");
    std::copy(stamp.begin(), stamp.end(), first.begin() + 28);
    EXPECT_BYTES_EQ(first, sent[0].bytes);

    for (int i = 0; i < 500; ++i)
    {
        // A copy, because answering can add to sent and move the request it was taken from.
        auto echo = sent.back().bytes;
        // A copy without the reply flag is not an answer.
        Answer(node, echo);
        // Moved between sending and echo, so each of the 500 round trips takes 3 ms and the
        // average is 1500 / 500 = 3. Had the unflagged copy above counted, it would have been
        // timed at 0 ms.
        clock += 3;
        echo[6] = 0x80;
        Answer(node, echo);
        // The tick brings out the next packet. After the 500th reply the test is over, so no
        // further tick is given.
        if (node.Session().GetOperation() == tsVEKNode::ConnectionTest)
        {
            Tick(node, 50);
        }
    }
    EXPECT_EQ(500u, sent.size());
    EXPECT_EQ(0x01, sent.back().bytes[26]);
    EXPECT_EQ(0xF4, sent.back().bytes[27]);
    EXPECT_EQ(tsVEKNode::Idle, node.Session().GetOperation());
    ASSERT_EQ(1u, dialogs.shown.size());
    EXPECT_EQ("Connection Test results", dialogs.shown[0].title);
    EXPECT_EQ("500 Packets Sent\n500 Packets Received\nAverage RTT: 3 ms", dialogs.shown[0].text);
}

TEST_F(VEKNodeProgram, ConnectionTestWithoutAnswersOrWhileBusySaysSo)
{
    NodeV2 node(1);
    // The node has not been put online yet, so the test is turned down with a message.
    node.StartConnectionTest();
    ASSERT_EQ(1u, dialogs.shown.size());
    EXPECT_EQ("Test not available right now", dialogs.shown[0].text);
    Online(node);
    node.StartConnectionTest();
    // At one packet per 50, the 500 packets take 25000; the rest leaves time for the test to give
    // up waiting.
    Tick(node, 26000);
    // Resends of the last packet may follow; the 500th packet is the last new one.
    ASSERT_GE(sent.size(), 500u);
    EXPECT_EQ(0x01, sent[499].bytes[26]);
    EXPECT_EQ(0xF4, sent[499].bytes[27]);
    EXPECT_EQ(tsVEKNode::Idle, node.Session().GetOperation());
    ASSERT_EQ(2u, dialogs.shown.size());
    EXPECT_EQ("This fuction is not supported right now", dialogs.shown[1].text);
}

TEST_F(VEKNodeProgram, PortStatusReportIsLoggedByFilterAndReadInsideTheDatagram)
{
    NodeV3 node(2);
    Online(node);
    node.RequestPortStatus();
    ASSERT_EQ(1u, sent.size());
    EXPECT_BYTES_EQ(Hex("00 36 93 16 00 01 00 1F 00 00"), sent[0].bytes);
    // Two entries of 28 bytes follow 36 bytes of header, and byte 8 holds their count. An entry
    // starts with the line state, then the port index, then the backup state, so the second port's
    // backup state is at 36 + 28 + 2 = 66.
    auto report = [](int line0, int backup1)
    {
        auto p = Reply(0x801F, 36 + 56);
        p[8] = 2;
        p[36] = static_cast<std::uint8_t>(line0);
        p[37] = 0;
        p[36 + 28] = 2;
        p[37 + 28] = 1;
        p[38 + 28] = static_cast<std::uint8_t>(backup1);
        return p;
    };
    Answer(node, report(2, 0));
    EXPECT_TRUE(log.empty());
    // The filter holds back the short circuit (line state 3) but not the failed backup (backup
    // state 2) of the same report.
    gSettings.IgnoreFeedbackMessages = true;
    Answer(node, report(3, 2));
    EXPECT_FALSE(Logged("Short Circuit on port Port 1"));
    EXPECT_TRUE(Logged("Port Port 2 Backup Failed"));
    gSettings.IgnoreFeedbackMessages = false;
    // Line state 2 logged nothing in the first report; here it follows a 3 and is logged as
    // terminated.
    Answer(node, report(2, 1));
    EXPECT_TRUE(Logged("Port Port 1 Terminated"));
    // A count far beyond the datagram reads only the entries it holds.
    auto cut = report(3, 2);
    // The count claims 200 entries, while the 92 bytes hold two. Reading has to stop at the end of
    // the datagram and still report those two.
    cut[8] = 200;
    Answer(node, cut);
    EXPECT_TRUE(Logged("Short Circuit on port Port 1"));

    // A model that labels its ports otherwise is reported by its labels.
    struct MergeNode : NodeV3
    {
        MergeNode() : NodeV3(2)
        {
            // The label function gets the index counted from 0, so the first port reads "Merge 1".
            Ports().Scheme().label = [](int portNumber)
            { return wxString::Format("Merge %d", portNumber + 1); };
        }
    } merge;
    // Rows of the first node would otherwise still be found by the checks below.
    log.clear();
    Online(merge);
    Answer(merge, report(2, 0));
    Answer(merge, report(6, 1));
    EXPECT_TRUE(Logged("Low Voltage on port Merge 1"));
    EXPECT_TRUE(Logged("Port Merge 2 Backup OK"));
    EXPECT_FALSE(Logged("on port 1"));
}

TEST_F(VEKNodeProgram, IdentifyAndBusyPortStatusRequests)
{
    NodeV3 node(1);
    Online(node);
    node.Identify();
    EXPECT_BYTES_EQ(Hex("00 36 93 16 00 01 00 04 00 00 27 10"), sent.at(0).bytes);
    node.StartReadConfig();
    // Taken after the read has sent its request, so the comparison shows that a busy device sends
    // nothing for a port status.
    const std::size_t before = sent.size();
    node.RequestPortStatus();
    EXPECT_EQ(before, sent.size());
}

// A reply's header is read once per datagram, however often the reply passes between the
// device, its session, its walk and the model's exchange; a reply whose header the socket
// read is not read again. A row per kind of walk (the node's, a model's exchange, the merge
// switches', the gigabit switches' queued write).
TEST_F(VEKNodeProgram, EveryReplyOfTheWalksHasItsHeaderReadOnce)
{
    struct Device
    {
        const char* name;
        std::function<std::unique_ptr<tsVEKNode>()> make;
        bool walksToTheEnd; ///< the answers below satisfy its walk
    };
    const Device devices[] = {
        {"node",
         []
         {
             auto node = std::make_unique<NodeV2>(2);
             // Makes the second port a softpatch port, so that programming this node also passes
             // through the block requests.
             node->Port(1).EditSettings().mode = tsOutputPortProperty::Softpatch;
             node->OnPropertyChanged(node->Port(1).GetName());
             return std::unique_ptr<tsVEKNode>(std::move(node));
         },
         true},
        {"two-port model", [] { return std::unique_ptr<tsVEKNode>(new tsVEKNodeAmsel()); }, false},
        {"merge switch", [] { return std::unique_ptr<tsVEKNode>(new tsVEKSwitchV2()); }, false},
        {"gigabit switch", [] { return std::unique_ptr<tsVEKNode>(new tsVEKSwitchAsterZel()); },
         false},
    };
    const tsVEKNode::Operation operations[] = {tsVEKNode::Write, tsVEKNode::Read,
                                               tsVEKNode::Verify};
    const std::uint32_t from = network_item_test::Ip(10, 0, 0, 9);
    for (const Device& device : devices)
    {
        for (const tsVEKNode::Operation operation : operations)
        {
            for (const bool socketRead : {false, true})
            {
                SCOPED_TRACE(std::string(device.name) + ", operation " +
                             std::to_string(int(operation)) +
                             (socketRead ? ", header read by the socket" : ""));
                sent.clear();
                // The list is shared by all devices, so entries left by an earlier row must not
                // reach this one.
                gUpdatePropList.Clear();
                const std::unique_ptr<tsVEKNode> node = device.make();
                Online(*node);
                node->SetName("Counted");
                node->OnPropertyChanged("GenericName");
                if (operation == tsVEKNode::Write)
                {
                    node->StartWriteConfig(true);
                }
                else if (operation == tsVEKNode::Read)
                {
                    node->StartReadConfig();
                }
                else
                {
                    node->StartVerifyConfig();
                }
                int datagrams = 0;
                // The limit of 40 ends the walks these answers do not satisfy; those devices are
                // checked for their header reads alone.
                while (!sent.empty() && node->Session().GetOperation() == operation &&
                       datagrams < 40)
                {
                    // The answer to the last request: accepted for the password check, a
                    // port's reply for its port, a softpatch block for its block.
                    const std::vector<std::uint8_t> asked = sent.back().bytes;
                    const std::uint8_t code = asked[7];
                    std::vector<std::uint8_t> reply;
                    if (code == 0x21)
                    {
                        reply = ConfigReply("Counted", 0x02, 2, 1);
                    }
                    else if (code == 0x31)
                    {
                        // Port 1 answers with mode code 7 and the others with 2, which takes the
                        // node's read and compare on to softpatch blocks.
                        reply = PortReply(asked[8], asked[8] == 1 ? 7 : 2);
                        reply[9] = asked[9];
                    }
                    else if (code == 0x41)
                    {
                        reply = Reply(0x8041, 1500); // a switch's configuration, all zero
                    }
                    else if (code == 0x33)
                    {
                        reply = Reply(0x8033, tsVeknetCodec::SoftpatchBlockSize);
                        reply[8] = asked[8];
                        reply[9] = asked[9];
                    }
                    else
                    {
                        const auto flags =
                            static_cast<std::uint16_t>(code == 0x90 ? 0x4000 : 0x8000);
                        reply =
                            AnswerTo(asked, static_cast<std::uint16_t>(flags | code), asked.size());
                    }
                    if (socketRead)
                    {
                        // Plays the part of the socket: the header is read here, before the
                        // counter is noted, so handling the reply has to add nothing.
                        const std::uint16_t opcode = tsVeknetCodec::CheckHeader(reply);
                        const std::uint64_t before = tsVeknetCodec::HeaderReads();
                        node->HandleReply(tsVeknetSession::ReplyOf(reply, opcode, from));
                        EXPECT_EQ(0u, tsVeknetCodec::HeaderReads() - before)
                            << "answer to code " << int(code);
                    }
                    else
                    {
                        // Handed over as raw bytes, the reply has to have its header read exactly
                        // once on the way. The counter runs on, so the difference is compared.
                        const std::uint64_t before = tsVeknetCodec::HeaderReads();
                        node->HandleReply(reply, from);
                        EXPECT_EQ(1u, tsVeknetCodec::HeaderReads() - before)
                            << "answer to code " << int(code);
                    }
                    ++datagrams;
                }
                // Without at least one answer the checks in the loop would pass without having
                // run.
                EXPECT_GE(datagrams, 1);
                if (device.walksToTheEnd)
                {
                    EXPECT_EQ(tsVEKNode::Idle, node->Session().GetOperation());
                    // The walk went through its port and softpatch steps.
                    EXPECT_GE(datagrams, operation == tsVEKNode::Write ? 5 : 4);
                }
                // Takes the device's entries off the shared list before the pointer destroys it at
                // the end of the block.
                gUpdatePropList.RemoveDevice(node.get());
            }
        }
    }
}

} // namespace

} // namespace objects_v_e_k_node_program_test
