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
        m_Target.Bind(tsEVT_REQUEST_UNIVERSE, [this](tsRequestUniverseEvent& e)
                      { m_Requests.emplace_back(e.GetUniverseType(), e.GetUniverse()); });
    }
    void Deliver() { PumpEvents(20); }

    wxEvtHandler m_Target;
    tsWxReceiverEvents m_Events{m_Target};
    std::vector<std::pair<int, int>> m_Requests; ///< (type, number)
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
                    m_Events.RequestUniverse(5, type);
                    m_Events.RequestUniverse(6, type);
                }
            });
    }
    for (std::thread& t : threads)
    {
        t.join();
    }
    Deliver();
    ASSERT_EQ(m_Requests.size(), 4u);
    EXPECT_EQ(m_Events.RequestsPosted(), 4u);
    EXPECT_EQ(m_Events.RequestsHeldBack(), 1196u);

    // Once handled, a universe that is still missing (refused, dropped while suspended) is
    // asked for again by the next packet; the others stay held back.
    m_Events.RequestHandled(5, static_cast<int>(tsUniverseType::ArtNet));
    m_Events.RequestHandled(-1, static_cast<int>(tsUniverseType::ArtNet));
    for (int i = 0; i < 10; ++i)
    {
        m_Events.RequestUniverse(5, tsUniverseType::ArtNet);
        m_Events.RequestUniverse(5, tsUniverseType::Sacn);
    }
    Deliver();
    ASSERT_EQ(m_Requests.size(), 5u);
    EXPECT_EQ(m_Requests.back(), std::make_pair(static_cast<int>(tsUniverseType::ArtNet), 5));
}
