#include "TessraObjects/Tracking/tsPSNController.h"

#include <gtest/gtest.h>

#include "tessra/common/Protocol/PsnPackets.h"

namespace
{
using namespace psn_test;

class PSNControllerTest : public ::testing::Test
{
protected:
    std::vector<std::unique_ptr<tsPSNTracker>> m_Pool;
    tsPSNController m_Psn{[this](std::unique_ptr<tsPSNTracker> t) {
        m_Pool.push_back(std::move(t));
        m_Psn.OnTrackerAdded(m_Pool.back().get());
    }};
};

TEST_F(PSNControllerTest, InfoCreatesOnceAndRenames)
{
    m_Psn.HandlePacket(InfoPacket("Stage", {{3, "Alice"}, {3, "Alice"}}, true));
    ASSERT_EQ(1u, m_Pool.size());
    tsPSNTracker* t = m_Psn.FindTracker(3);
    ASSERT_NE(nullptr, t);
    EXPECT_EQ("Alice", t->Name());
    EXPECT_EQ(2u, t->Status());
    m_Psn.HandlePacket(InfoPacket("Stage", {{3, "Carol"}}, false));
    EXPECT_EQ(1u, m_Pool.size());
    EXPECT_EQ("Carol", t->Name());
    EXPECT_EQ("", t->System());
}

TEST_F(PSNControllerTest, DataNeverCreatesAndUpdatesNamedTrackers)
{
    m_Psn.HandlePacket(DataPacket(10, 4, {1, 2, 3}, 0.5f, 77));
    EXPECT_TRUE(m_Pool.empty());

    m_Psn.HandlePacket(InfoPacket("Stage", {{4, "Bob"}}, true));
    m_Psn.HandlePacket(DataPacket(10, 4, {1, 2, 3}, 3.14159265f, 77));
    tsPSNTracker* t = m_Psn.FindTracker(4);
    EXPECT_EQ((tsPsnVector{1, 2, 3}), t->Position());
    EXPECT_NEAR(180.0f, t->Orientation().z, 0.001f);
    EXPECT_EQ(77u, t->TimeStamp()); // the tracker's own stamp replaces the packet's
    EXPECT_EQ(3u, t->Status());
    EXPECT_FLOAT_EQ(1.0f, t->Validity());
}

TEST_F(PSNControllerTest, AgeingMovesMovingToOnlineToLost)
{
    m_Psn.HandlePacket(InfoPacket("Stage", {{4, "Bob"}}, true));
    m_Psn.HandlePacket(DataPacket(10, 4, {1, 2, 3}, 0.0f, 1));
    tsPSNTracker* t = m_Psn.FindTracker(4);
    EXPECT_EQ(1u, m_Psn.OnTimer().size()); // changed flags cleared, views told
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
    m_Psn.OnTimer();
    EXPECT_EQ(1u, t->Status());
    const int age = t->Age();
    m_Psn.OnTimer();
    EXPECT_EQ(age, t->Age()); // lost trackers are not aged

    t->SetStatus(0); // as loaded from a show
    m_Psn.OnTimer();
    EXPECT_EQ(0u, t->Status());
}

TEST_F(PSNControllerTest, PoolEventsKeepTheList)
{
    m_Psn.HandlePacket(InfoPacket("S", {{1, "a"}, {2, "b"}}, true));
    ASSERT_EQ(2u, m_Psn.Trackers().size());
    m_Psn.OnTrackerRemoved(m_Pool[0].get());
    EXPECT_EQ(nullptr, m_Psn.FindTracker(1));
    m_Psn.OnPoolCleared();
    EXPECT_TRUE(m_Psn.Trackers().empty());
}

TEST(tsPSNTracker, StatusTexts)
{
    EXPECT_STREQ("Loaded form File", tsPSNTracker::StatusText(0));
    EXPECT_STREQ("Moving", tsPSNTracker::StatusText(3));
    EXPECT_STREQ("", tsPSNTracker::StatusText(4));
}
} // namespace
