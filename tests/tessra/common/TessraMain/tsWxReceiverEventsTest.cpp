#include "TessraMain/tsWxReceiverEvents.h"

#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/event.h>

#include "Object/kbPool.h"
#include "Protocol/tsArtNetCodec.h"
#include "TessraMain/tsRequestUniverseEvent.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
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
        // As the main window: one wake-up event, then the waiting requests are taken.
        m_Target.Bind(tsEVT_REQUEST_UNIVERSE,
                      [this](tsRequestUniverseEvent& e)
                      {
                          ++m_Wakes;
                          EXPECT_EQ(-1, e.GetUniverse());
                          for (const auto& [type, number] : m_Events.TakeRequests(1000))
                          {
                              m_Requests.emplace_back(type, static_cast<int>(number));
                          }
                      });
    }
    void Deliver() { PumpEvents(20); }

    wxEvtHandler m_Target;
    kbPool m_Pool;
    tsWxReceiverEvents m_Events{m_Target, &m_Pool};
    std::vector<std::pair<int, int>> m_Requests; ///< (type, number)
    int m_Wakes = 0;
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
    EXPECT_LE(m_Wakes, 4);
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

// A flood of universe numbers waits behind one wake-up event and is taken in slices; the
// toolkit's queue never holds more than one request event.
TEST_F(tsWxReceiverEventsTest, AFloodOfNumbersWaitsBehindOneWakeUp)
{
    for (std::uint32_t n = 0; n < 20000; ++n)
    {
        m_Events.RequestUniverse(n, tsUniverseType::ArtNet);
    }
    EXPECT_EQ(m_Events.RequestsPosted(), 20000u);
    const auto first = m_Events.TakeRequests(64);
    ASSERT_EQ(first.size(), 64u);
    EXPECT_EQ(first.front(), std::make_pair(static_cast<int>(tsUniverseType::ArtNet), 0u));
    EXPECT_EQ(first.back().second, 63u);
    Deliver();
    EXPECT_EQ(m_Wakes, 1);
    EXPECT_EQ(m_Requests.size(), 1000u); // the handler took its slice
    // The rest after another wake-up; once the queue is empty a new request wakes again.
    m_Events.PostWake();
    while (m_Requests.size() < 20000u - 64u && m_Wakes < 100)
    {
        m_Events.PostWake();
        Deliver();
    }
    EXPECT_EQ(m_Requests.size(), 20000u - 64u);
    EXPECT_TRUE(m_Events.TakeRequests(64).empty());
    const int wakes = m_Wakes;
    m_Events.RequestUniverse(20001, tsUniverseType::Sacn);
    Deliver();
    EXPECT_EQ(m_Wakes, wakes + 1);
    EXPECT_EQ(m_Requests.back(), std::make_pair(static_cast<int>(tsUniverseType::Sacn), 20001));
}

TEST_F(tsWxReceiverEventsTest, TablesOfDevicesReachTheItemsOnTheUserInterfaceThreadOnly)
{
    // The events' own pool, not one installed for the items: the window hands its show's.
    tsNetworkItem::Services() = tsNetworkItemServices();
    kbPool& pool = m_Pool;
    auto* item = new tsNetworkItem();
    item->SetIpAddress(0xC6120001u);
    pool.Add(item, false);
    tsArtTodUid uid;
    uid.bytes = {0x7A, 0x70, 0, 0, 0, 1};
    const std::vector<tsArtTodUid> uids{uid};

    // Handed over from a receive thread: nothing changes until the window's queue runs.
    std::thread receiver(
        [&]
        {
            m_Events.ArtRdmPacket(tsArtNetCodec::OpTodData,
                                  tsArtNetCodec::BuildTodData(0, uids), 0xC6120001u);
        });
    receiver.join();
    EXPECT_TRUE(item->GetRdmDevices().empty());
    Deliver();
    EXPECT_EQ(1u, item->GetRdmDevices().size());
    EXPECT_EQ(0u, m_Events.Unhandled());

    pool.Clear(false, true);
    tsNetworkItem::Services() = tsNetworkItemServices();
}
