#include "TessraMain/tsWxReceiverEvents.h"

#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/event.h>

#include "TessraMain/tsRequestUniverseEvent.h"
#include "support/WxTest.h"

using namespace testing_support;

namespace
{
class tsWxReceiverEventsTest : public WxGuiTest
{
protected:
    void SetUp() override
    {
        WxGuiTest::SetUp();
        m_target.Bind(tsEVT_REQUEST_UNIVERSE, [this](tsRequestUniverseEvent& e)
                      { m_requests.emplace_back(e.GetUniverseType(), e.GetUniverse()); });
    }
    void Deliver() { PumpEvents(20); }

    wxEvtHandler m_target;
    tsWxReceiverEvents m_events{m_target};
    std::vector<std::pair<int, int>> m_requests; ///< (type, number)
};
} // namespace

TEST_F(tsWxReceiverEventsTest, AUniverseIsAskedForOnceUntilTheRequestIsHandled)
{
    // Three receive threads, each meeting 200 packets of unknown universes.
    std::vector<std::thread> threads;
    for (tsUniverseType type : {tsUniverseType::ArtNet, tsUniverseType::Sacn, tsUniverseType::ArtNet})
    {
        threads.emplace_back(
            [this, type]
            {
                for (int i = 0; i < 200; ++i)
                {
                    m_events.RequestUniverse(5, type);
                    m_events.RequestUniverse(6, type);
                }
            });
    }
    for (std::thread& t : threads)
    {
        t.join();
    }
    Deliver();
    ASSERT_EQ(m_requests.size(), 4u);
    EXPECT_EQ(m_events.RequestsPosted(), 4u);
    EXPECT_EQ(m_events.RequestsHeldBack(), 1196u);

    // Once handled, a universe that is still missing (refused, dropped while suspended) is
    // asked for again by the next packet; the others stay held back.
    m_events.RequestHandled(5, static_cast<int>(tsUniverseType::ArtNet));
    m_events.RequestHandled(-1, static_cast<int>(tsUniverseType::ArtNet));
    for (int i = 0; i < 10; ++i)
    {
        m_events.RequestUniverse(5, tsUniverseType::ArtNet);
        m_events.RequestUniverse(5, tsUniverseType::Sacn);
    }
    Deliver();
    ASSERT_EQ(m_requests.size(), 5u);
    EXPECT_EQ(m_requests.back(), std::make_pair(static_cast<int>(tsUniverseType::ArtNet), 5));
}
