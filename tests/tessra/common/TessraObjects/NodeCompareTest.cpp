// The "Inequalities Detected" question after a failed verify: one at a time program-wide,
// its title and text, the list of differences, and what each answer does.
#include <gtest/gtest.h>

#include "Settings/tsSettings.h"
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
} // namespace

} // namespace objects_node_compare_test
