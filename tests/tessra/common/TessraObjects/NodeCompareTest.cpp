// The "Inequalities Detected" question after a failed verify: one at a time program-wide,
// its title and text, the list of differences, and what each answer does.
#include <gtest/gtest.h>

#include "Settings/tsSettings.h"
#include "TessraObjects/NetworkItems/tsNetworkItemStatus.h"
#include "TessraObjects/Base/tsUpdatePropList.h"
#include "VEKNodeProgramTestKit.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_node_compare_test
{

using namespace node_program_test;

namespace
{
class NodeCompare : public NodeProgramTestBase
{
protected:
    /// Verifies the device against a reply whose backlight differs; the verify ends failed.
    void FailVerify(NodeV2& node)
    {
        node.StartVerifyConfig();
        Answer(node, ConfigReply(node.GetName().ToStdString(), 0x02, 1, 6));
    }
    /// The device's Art-Net poll reply with that short name (and Art-Net 4 bind index).
    static std::vector<std::uint8_t> PollReply(const std::string& shortName, int bindIndex = 1)
    {
        std::vector<std::uint8_t> p(239, 0);
        const std::string id = "Art-Net";
        std::copy(id.begin(), id.end(), p.begin());
        p[9] = 0x21;
        std::copy(shortName.begin(), shortName.end(), p.begin() + 26);
        p[211] = static_cast<std::uint8_t>(bindIndex);
        return p;
    }
    /// The device's answer to the maker's poll (0x0011) with that name.
    static std::vector<std::uint8_t> PollAnswer(const std::string& name)
    {
        auto p = Reply(0x0011, 64);
        std::copy(name.begin(), name.end(), p.begin() + 8);
        return p;
    }
    std::size_t Questions() const
    {
        return static_cast<std::size_t>(
            std::count_if(dialogs.shown.begin(), dialogs.shown.end(),
                          [](const auto& s) { return s.window == tsVEKNodeDialogs::Programming; }));
    }
};

TEST_F(NodeCompare, DifferenceIsListedAndProgramWritesIt)
{
    NodeV2 node(0);
    Online(node);
    node.SetName("Stage");
    node.SetId(12);
    FailVerify(node);
    EXPECT_TRUE(node.Comparison().IsPending());
    EXPECT_TRUE(node.IsDeviceModified());
    Tick(node, 50);
    ASSERT_EQ(1u, dialogs.shown.size());
    const auto& q = dialogs.shown[0];
    EXPECT_EQ("Inequalities Detected for 'Stage' (ID: 12)", q.title);
    EXPECT_EQ("To (re)program the network node press [Program]\nTo read the current configuration "
              "press [Read]\nOtherwise press [Dismiss]",
              q.text);
    ASSERT_EQ(1u, q.differences.size());
    EXPECT_EQ(node.BacklightProperty().GetName(), q.differences[0]);
    EXPECT_TRUE(tsVEKNode::NodeServices().comparisonOpen);

    sent.clear();
    node.Comparison().AnswerDialog(tsVEKNodeDialogs::Programming, tsVEKNodeDialogs::AnswerProgram);
    Tick(node, 50);
    EXPECT_FALSE(tsVEKNode::NodeServices().comparisonOpen);
    EXPECT_FALSE(node.Comparison().IsShown());
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(0x90, CodeOf(0));
    Answer(node, 0x4090);
    EXPECT_EQ(0x20, CodeOf(1));
    EXPECT_EQ(1, sent[1].bytes[35]); // the show's backlight goes to the device
}

TEST_F(NodeCompare, TitleHasNoIdWhenItIsZeroOrHidden)
{
    NodeV2 node(0);
    node.SetName("Booth");
    EXPECT_EQ("Inequalities Detected for 'Booth'", node.Comparison().Title());
    node.SetId(7);
    EXPECT_EQ("Inequalities Detected for 'Booth' (ID: 7)", node.Comparison().Title());
}

TEST_F(NodeCompare, VerifyWithoutAnswerAddsTheFirmwareHint)
{
    // A device that ends a silent verify instead of resending (as the switches do).
    struct Silent : NodeV2
    {
        Silent() : NodeV2(0) {}
        bool ShouldResend() const override { return false; }
    } node;
    Online(node);
    node.StartVerifyConfig();
    Tick(node, 600);
    ASSERT_EQ(1u, Questions());
    EXPECT_NE(wxNOT_FOUND,
              dialogs.shown.back().text.Find(
                  "\nCause could be a difference in firmware. Please update if necessary"));
}

TEST_F(NodeCompare, OneQuestionAtATimeTheSecondAsksAfterTheFirstIsAnswered)
{
    NodeV2 a(0);
    NodeV2 b(0);
    Online(a);
    Online(b);
    FailVerify(a);
    FailVerify(b);
    Tick(a, 50);
    Tick(b, 50);
    ASSERT_EQ(1u, Questions());
    EXPECT_EQ(&a, dialogs.shown[0].node);
    EXPECT_TRUE(b.Comparison().IsPending());
    a.Comparison().AnswerDialog(tsVEKNodeDialogs::Programming, tsVEKNodeDialogs::AnswerDismiss);
    Tick(b, 50);
    EXPECT_EQ(1u, Questions()); // a has not taken its answer yet
    Tick(a, 50);
    Tick(b, 50);
    ASSERT_EQ(2u, Questions());
    EXPECT_EQ(&b, dialogs.shown[1].node);
}

TEST_F(NodeCompare, DismissStopsQuestionsUntilTheNextWrite)
{
    NodeV2 node(0);
    Online(node);
    FailVerify(node);
    Tick(node, 50);
    // The close box answers Dismiss too.
    node.Comparison().AnswerDialog(tsVEKNodeDialogs::Programming, tsVEKNodeDialogs::AnswerDismiss);
    Tick(node, 50);
    EXPECT_TRUE(node.Comparison().IsDismissed());
    FailVerify(node);
    Tick(node, 50);
    EXPECT_EQ(1u, Questions());
    node.StartWriteConfig(false);
    EXPECT_FALSE(node.Comparison().IsDismissed());
    Answer(node, 0x4090);
    Answer(node, 0x8020);
    FailVerify(node);
    Tick(node, 50);
    EXPECT_EQ(2u, Questions());
}

TEST_F(NodeCompare, ProgramAllWritesFailingDevicesWithoutAskingForFiveSeconds)
{
    NodeV2 a(0);
    NodeV2 b(0);
    Online(a);
    Online(b);
    FailVerify(a);
    Tick(a, 50);
    a.Comparison().AnswerDialog(tsVEKNodeDialogs::Programming, tsVEKNodeDialogs::AnswerProgramAll);
    Tick(a, 50);
    EXPECT_EQ(5000, tsVEKNode::NodeServices().programAllMs);
    tsVEKNodeComparison::TickProgramAllWindow(1000);
    sent.clear();
    FailVerify(b);
    Tick(b, 50);
    EXPECT_EQ(1u, Questions());
    EXPECT_EQ(tsVEKNode::Write, b.Session().GetOperation());
    EXPECT_EQ(0x90, sent.back().bytes[7]);

    Answer(b, 0x4090);
    Answer(b, 0x8020);
    tsVEKNodeComparison::TickProgramAllWindow(4000);
    FailVerify(b);
    Tick(b, 50);
    EXPECT_EQ(2u, Questions());
}

TEST_F(NodeCompare, ReadAnswerTakesTheDeviceSettings)
{
    NodeV2 node(0);
    Online(node);
    FailVerify(node);
    Tick(node, 50);
    node.Comparison().AnswerDialog(tsVEKNodeDialogs::Programming, tsVEKNodeDialogs::AnswerRead);
    Tick(node, 50);
    EXPECT_EQ(tsVEKNode::Read, node.Session().GetOperation());
    Answer(node, ConfigReply("Stage", 0x02, 1, 6));
    EXPECT_EQ(6, node.BacklightProperty().GetValue());
    EXPECT_FALSE(node.IsDeviceModified());
    EXPECT_EQ(0u, gUpdatePropList.CountFor(&node));
}
// "Show" lists each setting that differs with the show's value and the device's, the port's in
// the words the port itself uses once the device's block is read into it.
TEST_F(NodeCompare, DifferencesHoldTheStationsAndTheDevicesValue)
{
    NodeV2 node(1);
    Online(node);
    node.StartReadConfig();
    Answer(node, ConfigReply("Stage", 0x02, 1, 1));
    Answer(node, PortReply(0, 2, 0x0201)); // Single, Art-Net 1
    const wxString stationPort = node.Port(0).GetValueText();

    node.StartVerifyConfig();
    Answer(node, ConfigReply("Renamed", 0x02, 2, 6));
    Answer(node, PortReply(0, 2, 0x0205)); // Single, Art-Net 5
    Tick(node, 50);
    ASSERT_EQ(1u, Questions());
    const std::vector<tsVEKNodeDifference> rows = node.Comparison().Differences();
    ASSERT_EQ(4u, rows.size());
    const auto row = [&](const wxString& property)
    {
        for (const tsVEKNodeDifference& r : rows)
        {
            if (r.property == property)
            {
                return r;
            }
        }
        ADD_FAILURE() << "no row " << property;
        return tsVEKNodeDifference{};
    };
    struct Expect
    {
        const char* property;
        wxString station;
        wxString device;
    } expected[] = {
        {"Name", "Stage", "Renamed"},
        {"Lock", "No", "Yes"},
        {"Backlight", "Always On", "5 Minute"},
    };
    for (const Expect& e : expected)
    {
        SCOPED_TRACE(e.property);
        const tsVEKNodeDifference r = row(e.property);
        EXPECT_EQ(e.station, r.station);
        EXPECT_EQ(e.device, r.device);
    }
    const tsVEKNodeDifference port = row("Port 1");
    EXPECT_EQ(stationPort, port.station);
    EXPECT_NE(port.station, port.device);
    // Listing changed nothing: the show still holds its own settings.
    EXPECT_EQ(stationPort, node.Port(0).GetValueText());
    EXPECT_EQ("Stage", node.GetName());

    // Read: the port now says what the list said the device holds, and nothing differs.
    node.Comparison().AnswerDialog(tsVEKNodeDialogs::Programming, tsVEKNodeDialogs::AnswerRead);
    Tick(node, 50);
    Answer(node, ConfigReply("Renamed", 0x02, 2, 6));
    Answer(node, PortReply(0, 2, 0x0205));
    EXPECT_EQ(port.device, node.Port(0).GetValueText());
    EXPECT_TRUE(node.Comparison().Differences().empty());
}

// A write that succeeds answers the open question (it closes), whoever started the write; a
// question not yet asked is dropped.
TEST_F(NodeCompare, SucceededWriteClosesTheQuestion)
{
    for (bool shown : {true, false})
    {
        SCOPED_TRACE(shown ? "open question" : "pending question");
        dialogs.shown.clear();
        dialogs.closed.clear();
        NodeV2 node(0);
        Online(node);
        FailVerify(node);
        if (shown)
        {
            Tick(node, 50);
            ASSERT_EQ(1u, Questions());
        }
        node.StartWriteConfig(false); // as "Program Network Items" does
        Answer(node, 0x4090);
        Answer(node, 0x8020);
        EXPECT_EQ(tsVEKNode::Idle, node.Session().GetOperation());
        EXPECT_EQ(shown ? 1u : 0u, dialogs.closed.size());
        EXPECT_FALSE(node.Comparison().IsShown());
        EXPECT_FALSE(node.Comparison().IsPending());
        EXPECT_FALSE(tsVEKNode::NodeServices().comparisonOpen);
        Tick(node, 50);
        EXPECT_EQ(shown ? 1u : 0u, Questions());
    }
}

// Another station renamed the device: its poll reply names it otherwise than the show and
// than its last reply, so the device is verified (and then asked about); not while this
// station writes to it, nor for the name this station gave it, nor while it is not online.
TEST_F(NodeCompare, DeviceRenamedElsewhereIsVerifiedAgain)
{
    struct Case
    {
        const char* name;
        const char* reported;
        int status;
        bool writing;
        bool verifies;
    } cases[] = {
        {"renamed elsewhere", "Renamed", tsNetworkItemStatus::Online, false, true},
        {"renamed by this station's write", "Renamed", tsNetworkItemStatus::Online, true, false},
        {"the show's own name", "Stage", tsNetworkItemStatus::Online, false, false},
        {"not online", "Renamed", tsNetworkItemStatus::Lost, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NodeV2 node(0);
        Online(node);
        node.SetName("Stage");
        node.OnArtPollReply(PollReply(c.reported == std::string("Stage") ? "Before" : "Stage"));
        node.SetStatus(c.status);
        if (c.writing)
        {
            node.StartWriteConfig(false);
        }
        sent.clear();
        node.OnArtPollReply(PollReply(c.reported));
        EXPECT_EQ(c.verifies, !sent.empty() && CodeOf(0) == 0x21);
        EXPECT_EQ(c.verifies ? tsVEKNode::Verify
                             : (c.writing ? tsVEKNode::Write : tsVEKNode::Idle),
                  node.Session().GetOperation());
    }
    // The maker's poll answer is heard the same way.
    {
        NodeV2 node(0);
        Online(node);
        node.SetName("Stage");
        Answer(node, PollAnswer("Stage"));
        sent.clear();
        Answer(node, PollAnswer("Renamed"));
        EXPECT_EQ(tsVEKNode::Verify, node.Session().GetOperation());
    }
    // The same reply again, the first reply heard, and a device that names itself otherwise in
    // its two replies: nothing to do.
    NodeV2 node(0);
    Online(node);
    node.SetName("Stage");
    node.OnArtPollReply(PollReply("Renamed"));
    node.OnArtPollReply(PollReply("Renamed"));
    EXPECT_EQ(tsVEKNode::Idle, node.Session().GetOperation());
    NodeV2 two(0);
    Online(two);
    two.SetName("Stage");
    for (int i = 0; i < 3; ++i)
    {
        Answer(two, PollAnswer("Stage"));
        two.OnArtPollReply(PollReply("Art-Net Name"));
        // A further bound reply of a node with many ports does not speak for the device.
        two.OnArtPollReply(PollReply("Ports 5-8", 2));
    }
    EXPECT_EQ(tsVEKNode::Idle, two.Session().GetOperation());
}

// A question the user dismissed comes again for a change made elsewhere.
TEST_F(NodeCompare, RenamedElsewhereAsksEvenAfterDismiss)
{
    NodeV2 node(0);
    Online(node);
    node.SetName("Stage");
    node.OnArtPollReply(PollReply("Stage"));
    FailVerify(node);
    Tick(node, 50);
    node.Comparison().AnswerDialog(tsVEKNodeDialogs::Programming, tsVEKNodeDialogs::AnswerDismiss);
    Tick(node, 50);
    ASSERT_TRUE(node.Comparison().IsDismissed());
    node.OnArtPollReply(PollReply("Renamed"));
    Answer(node, ConfigReply("Renamed", 0x02, 1, 1));
    Tick(node, 50);
    ASSERT_EQ(2u, Questions());
    EXPECT_EQ("Inequalities Detected for 'Stage'", dialogs.shown.back().title);
}
} // namespace

} // namespace objects_node_compare_test
