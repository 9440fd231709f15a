#include "TessraObjects/Tracking/tsPSNController.h"

#include <gtest/gtest.h>

#include "Object/kbObjectEvents.h"
#include "Object/kbPool.h"
#include "Object/kbStringProperty.h"
#include "support/WxTest.h"
#include "tessra/common/Protocol/PsnPackets.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_ts_p_s_n_controller_test
{

namespace
{
using namespace psn_test;

// Counts the property-changed notices a tracker sends its views.
class Listener : public wxEvtHandler
{
public:
    Listener() { Bind(kbEVT_PROPERTY_CHANGED, [this](wxCommandEvent&) { ++m_Changes; }); }
    int m_Changes = 0;
};

// Any other document object of the pool.
class Other : public kbObjectWithProperties
{
public:
    Other() { SetElementName("Fixture"); }
};

class PSNControllerTest : public ::testing::Test
{
protected:
    void SetUp() override { testing_support::EnsureWxBase(); }
    ~PSNControllerTest() override { m_Pool.Clear(true, true); }

    std::size_t TrackersInPool() const
    {
        std::size_t n = 0;
        for (kbObjectWithProperties* o : m_Pool.GetObjects())
        {
            n += dynamic_cast<tsPSNTracker*>(o) != nullptr ? 1 : 0;
        }
        return n;
    }

    kbPool m_Pool;
    tsPSNController m_Psn{&m_Pool};
};

TEST_F(PSNControllerTest, InfoCreatesOnePoolTrackerAndRenamesIt)
{
    m_Psn.HandlePacket(InfoPacket("Stage", {{3, "Alice"}, {3, "Alice"}}, true));
    ASSERT_EQ(1u, TrackersInPool());
    tsPSNTracker* t = m_Psn.FindTracker(3);
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(m_Pool.GetObjects().front(), t);
    EXPECT_EQ("Alice", t->Name());
    EXPECT_EQ("Stage", t->System());
    EXPECT_EQ(2u, t->Status());
    EXPECT_EQ(t->GetValueString("GenericDescription"), "PSN Tracker");
    m_Psn.HandlePacket(InfoPacket("Stage", {{3, "Carol"}}, false));
    EXPECT_EQ(1u, TrackersInPool());
    EXPECT_EQ("Carol", t->Name());
    EXPECT_EQ("", t->System()); // the system name came after the list
}

TEST_F(PSNControllerTest, DataNeverCreatesAndUpdatesNamedTrackers)
{
    m_Psn.HandlePacket(DataPacket(10, 4, {1, 2, 3}, 0.5f, 77));
    EXPECT_EQ(0u, m_Pool.GetCount());

    m_Psn.HandlePacket(InfoPacket("Stage", {{4, "Bob"}}, true));
    m_Psn.HandlePacket(DataPacket(10, 4, {1, 2, 3}, 3.14159265f, 77));
    tsPSNTracker* t = m_Psn.FindTracker(4);
    ASSERT_NE(nullptr, t);
    EXPECT_EQ((tsPsnVector{1, 2, 3}), t->Position());
    EXPECT_NEAR(180.0f, t->Orientation().z, 0.001f);
    EXPECT_EQ(77u, t->TimeStamp()); // the tracker's own stamp replaces the packet's
    EXPECT_EQ(3u, t->Status());
    EXPECT_FLOAT_EQ(1.0f, t->Validity());
}

TEST_F(PSNControllerTest, ATrackerChunkWithoutFieldsOnlySetsTheTimeStamp)
{
    m_Psn.HandlePacket(InfoPacket("Stage", {{4, "Bob"}}, true));
    tsPSNTracker* t = m_Psn.FindTracker(4);
    ASSERT_NE(nullptr, t);
    t->SetStatus(1);
    t->AddAge(6000);
    const auto empty = tsPsnCodec::Chunk(
        tsPsnCodec::DataPacket,
        Cat({tsPsnCodec::Chunk(0, Cat({U32(55), std::vector<std::uint8_t>(8, 0)}), false),
             tsPsnCodec::Chunk(1, tsPsnCodec::Chunk(4, {}, false), true)}),
        true);
    m_Psn.HandlePacket(empty);
    EXPECT_EQ(55u, t->TimeStamp());
    EXPECT_EQ(1u, t->Status());
    EXPECT_EQ(6000, t->Age());
}

TEST_F(PSNControllerTest, AgeingMovesMovingToOnlineToLostAndTellsTheViews)
{
    m_Psn.HandlePacket(InfoPacket("Stage", {{4, "Bob"}}, true));
    m_Psn.HandlePacket(DataPacket(10, 4, {1, 2, 3}, 0.0f, 1));
    tsPSNTracker* t = m_Psn.FindTracker(4);
    Listener view;
    t->AddReference(&view);
    EXPECT_EQ(1u, m_Psn.OnTimer().size()); // changed flags cleared, views told
    EXPECT_EQ(1, view.m_Changes);
    EXPECT_EQ(3u, t->Status());
    m_Psn.HandlePacket(DataPacket(11, 4, {1, 2, 3}, 0.0f, 1)); // no movement
    EXPECT_EQ(2u, t->Status());
    for (int i = 0; i < 8; ++i)
    {
        m_Psn.OnTimer();
    }
    EXPECT_EQ(2u, t->Status());
    for (int i = 0; i < 12; ++i)
    {
        m_Psn.OnTimer();
    }
    EXPECT_EQ(2u, t->Status()); // 5000 ms is not yet more than 5000
    const int before = view.m_Changes;
    m_Psn.OnTimer();
    EXPECT_EQ(1u, t->Status());
    EXPECT_EQ(before + 1, view.m_Changes) << "the turn to Lost reaches the views";
    const int age = t->Age();
    m_Psn.OnTimer();
    EXPECT_EQ(age, t->Age()); // lost trackers are not aged
    EXPECT_EQ(before + 1, view.m_Changes);
    EXPECT_EQ(1u, TrackersInPool()) << "a lost tracker stays in the show";

    t->SetStatus(0); // as loaded from a show
    m_Psn.OnTimer();
    EXPECT_EQ(0u, t->Status());
    t->RemoveReference(&view);
}

TEST_F(PSNControllerTest, TheListFollowsThePool)
{
    m_Psn.HandlePacket(InfoPacket("S", {{1, "a"}, {2, "b"}}, true));
    ASSERT_EQ(2u, m_Psn.Trackers().size());
    tsPSNTracker* first = m_Psn.FindTracker(1);

    // Removed with notice (the resource tree's Remove): gone from the list.
    m_Pool.Remove(first, true);
    EXPECT_EQ(nullptr, m_Psn.FindTracker(1));
    delete first;

    // Added by someone else (a show file), and another kind of object, which is no tracker.
    auto* loaded = new tsPSNTracker(7);
    m_Pool.Add(loaded);
    m_Pool.Add(new Other());
    EXPECT_EQ(loaded, m_Psn.FindTracker(7));
    EXPECT_EQ(2u, m_Psn.Trackers().size());

    // A bulk change is read once, at its end; datagrams in between are dropped.
    m_Pool.BeginUpdate();
    auto* bulk = new tsPSNTracker(9);
    m_Pool.Add(bulk);
    EXPECT_EQ(nullptr, m_Psn.FindTracker(9));
    m_Psn.HandlePacket(InfoPacket("S", {{12, "c"}}, true));
    m_Pool.Remove(loaded, false, true, true);
    m_Pool.EndUpdate();
    EXPECT_EQ(bulk, m_Psn.FindTracker(9));
    EXPECT_EQ(nullptr, m_Psn.FindTracker(7));
    EXPECT_EQ(nullptr, m_Psn.FindTracker(12));
    EXPECT_EQ(2u, m_Psn.Trackers().size());

    // Another controller on the same pool takes its trackers at once; detached, it forgets.
    tsPSNController second(&m_Pool);
    EXPECT_EQ(2u, second.Trackers().size());
    second.AttachPool(nullptr);
    EXPECT_TRUE(second.Trackers().empty());
    m_Psn.HandlePacket(InfoPacket("S", {{13, "d"}}, true));
    EXPECT_TRUE(second.Trackers().empty());

    m_Pool.Clear(true, true);
    EXPECT_TRUE(m_Psn.Trackers().empty());
}

TEST_F(PSNControllerTest, AFullPoolOrNoPoolMakesNoTracker)
{
    kbPool full(1);
    full.Add(new Other());
    tsPSNController psn(&full);
    psn.HandlePacket(InfoPacket("S", {{1, "a"}}, true));
    EXPECT_TRUE(psn.Trackers().empty());
    EXPECT_EQ(1u, full.GetCount());
    EXPECT_FALSE(psn.AddTracker(std::make_unique<tsPSNTracker>(2)));
    psn.AttachPool(nullptr);
    full.Clear(false, true);

    tsPSNController alone;
    alone.HandlePacket(InfoPacket("S", {{1, "a"}}, true));
    EXPECT_TRUE(alone.Trackers().empty());
}
} // namespace

} // namespace objects_ts_p_s_n_controller_test
