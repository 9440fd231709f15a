/*
 * Drives a tsUniverse with hand-made Art-Net and sACN frames and checks what its readers return
 * afterwards. Packets go in through Deliver with a tsReceiverCacheEntry, whose lastSender holds
 * the source the receiving side has selected and is 0 when there is none. The universe keeps one
 * record per source beside a data buffer that follows the last stored packet, and getters,
 * snapshots and the frame ring read these back. Logging, ageing and status changes happen in
 * OnTick, so a test has to tick before it looks at them. The global settings fix the size of the
 * ring, so tests that need history change them before they build the universe.
 */
#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <thread>

#include <gtest/gtest.h>

#include "Protocol/tsArtNetCodec.h"
#include "UniverseTestKit.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_universe_receive_test
{

namespace
{
using namespace universetest;
constexpr std::uint32_t A = Ip(10, 0, 0, 1);
constexpr std::uint32_t B = Ip(10, 0, 0, 2);

// Fixture for the receive path. Each test builds its own universes and cache entries, so records
// and selected sources do not carry over from one test to the next.
class UniverseReceive : public UniverseTest
{
protected:
    void SetUp() override
    {
        UniverseTest::SetUp();
        // Without logging the ring holds a single frame. Tests that read history switch this on
        // again and then call Make.
        gSettings.LogEnable = false;
    }

    // Builds a universe ready to receive. The type and number are set before ApplyType, and the
    // ring already has its size when this returns.
    std::unique_ptr<tsUniverse> Make(int type, std::uint32_t number)
    {
        auto u = std::make_unique<tsUniverse>();
        u->SetUniverseType(type);
        u->SetUniverseNumber(number);
        u->ApplyType();
        return u;
    }
};

TEST_F(UniverseReceive, AlternatingArtNetSourcesKeepTwoRecordsAndTheLastPacketWins)
{
    auto u = Make(tsUniverseTypes::ArtNet, 1);
    tsReceiverCacheEntry entry;
    // One cache entry serves both sources, as on a single receive thread, so every change of
    // source has to select the other record again without making a third one.
    Deliver(*u, entry, A, Filled(512, 10));
    Deliver(*u, entry, B, Filled(512, 20));
    Deliver(*u, entry, A, Filled(512, 30));
    // A short frame comes last on purpose: 100 values of 40 must clear channels 101 to 512 in the
    // data buffer, while the record of A keeps its full frame of 30.
    Deliver(*u, entry, B, Filled(100, 40));

    const auto senders = u->GetSenders();
    ASSERT_EQ(2u, senders.size());
    EXPECT_EQ(B, senders[0].address); // newest record first
    EXPECT_EQ(A, senders[1].address);
    // Art-Net frames come without a priority, which the record shows as -1.
    EXPECT_EQ(-1, senders[0].priority);
    // An Art-Net record starts at 7 and loses one per one-second step without packets.
    EXPECT_EQ(7, senders[0].countdown);
    // The record points back to the cache entry, which is how removing a sender can clear
    // lastSender there.
    EXPECT_EQ(&entry, senders[0].receiverEntry);
    EXPECT_EQ(40, u->GetChannelValue(1));
    // Data and channel getters count from 1, so 100 is the last value of the short frame and 101
    // the first one cleared. The arrays in records and snapshots count from 0.
    EXPECT_EQ(40, u->GetDataValue(100));
    EXPECT_EQ(0, u->GetDataValue(101));
    EXPECT_EQ(30, senders[1].data[511]);
    ASSERT_TRUE(u->GetActiveSender());
    EXPECT_EQ(B, u->GetActiveSender()->address);
    // Channels outside 1 to 512 read as 0 and do not fail.
    EXPECT_EQ(0, u->GetChannelValue(0));
    EXPECT_EQ(0, u->GetChannelValue(513));
}

// Separates two views of the same universe: GetChannelValue reads the sender with the highest
// priority, GetDataValue reads whatever arrived last.
TEST_F(UniverseReceive, SacnReadersFollowTheHighestPriorityThenTheNewest)
{
    auto u = Make(tsUniverseTypes::Sacn, 1);
    tsReceiverCacheEntry entry;
    Deliver(*u, entry, A, Filled(512, 150), 150);
    Deliver(*u, entry, B, Filled(512, 100), 100);
    EXPECT_EQ(150, u->GetChannelValue(1));
    EXPECT_EQ(100, u->GetDataValue(1)); // the data buffer follows the last packet
    EXPECT_EQ(A, u->GetActiveSender()->address);

    // A falls from 150 to 100 and now ties with B. B wins because its record was made later, even
    // though this packet from A is the most recent one.
    Deliver(*u, entry, A, Filled(512, 77), 100);
    EXPECT_EQ(B, u->GetActiveSender()->address); // equal priorities: the newer record
    EXPECT_EQ(100, u->GetChannelValue(1));
    // One snapshot carries both views: activeData holds the 100 of B, data the 77 of A that
    // arrived last.
    const tsUniverseSnapshot s = u->TakeSnapshot();
    EXPECT_TRUE(s.hasActiveSender);
    EXPECT_EQ(B, s.activeAddress);
    EXPECT_EQ(100, s.activeData[0]);
    EXPECT_EQ(77, s.data[0]);
    EXPECT_EQ(2, s.senderCount);
}

// A warning depends on two things: the priority differs from the one before, and it is above the
// limit. Repeats and values up to the limit stay silent.
TEST_F(UniverseReceive, PriorityWarningOncePerChangeAboveTheLimit)
{
    gSettings.MaxToleratedSacnPriority = 100;
    auto u = Make(tsUniverseTypes::Sacn, 1);
    tsReceiverCacheEntry entry;
    const std::string warning200 =
        "Warning! sACN Universe Priority 200 is higher than the defined tolerated value.";
    const std::string warning120 =
        "Warning! sACN Universe Priority 120 is higher than the defined tolerated value.";
    for (int i = 0; i < 3; ++i)
    {
        Deliver(*u, entry, A, Filled(24, 1), 200);
    }
    EXPECT_TRUE(log.empty()); // the log is written on the user-interface thread's tick
    // Three packets at 200 were one change of priority, so this tick writes one line.
    u->OnTick(50);
    ASSERT_EQ(std::vector<std::string>{warning200}, LogTexts());
    EXPECT_TRUE(log[0].alert);
    EXPECT_EQ(u.get(), log[0].sender);

    // Of these four packets only the second warns: 200 is no change, 120 is a change above 100, 90
    // is below the limit and 100 is equal to it.
    Deliver(*u, entry, A, Filled(24, 1), 200);
    Deliver(*u, entry, A, Filled(24, 1), 120);
    Deliver(*u, entry, A, Filled(24, 1), 90);
    Deliver(*u, entry, A, Filled(24, 1), 100);
    // All four packets came before this tick, and the priority is back at 100 by now. The warning
    // for 120 must have been kept since its packet arrived. The second tick shows that it is not
    // written twice.
    u->OnTick(50);
    u->OnTick(50);
    EXPECT_EQ((std::vector<std::string>{warning200, warning120}), LogTexts());
}

TEST_F(UniverseReceive, BroadcastAndZeroSourcesMakeNoRecordAndStoreNothing)
{
    gBroadcastAddresses.Publish({"192.168.1.255", "2.255.255.255"});
    auto u = Make(tsUniverseTypes::ArtNet, 1);
    tsReceiverCacheEntry entry;
    Deliver(*u, entry, A, Filled(512, 5));
    Deliver(*u, entry, Ip(2, 255, 255, 255), Filled(512, 99));
    // Address 0 cannot be a source, since lastSender uses 0 for no source at all.
    Deliver(*u, entry, 0, Filled(512, 98));
    ASSERT_EQ(1u, u->GetSenderCount());
    // Neither 99 nor 98 may show up, in the data buffer or in the record of A.
    EXPECT_EQ(5, u->GetDataValue(1));
    EXPECT_EQ(5, u->GetSenders()[0].data[0]);
    // The refused source is not remembered, and the current source selects itself again.
    EXPECT_EQ(0u, entry.lastSender.load());
    Deliver(*u, entry, A, Filled(512, 6));
    EXPECT_EQ(6, u->GetDataValue(1));
}

// Follows the length of an Art-Net frame from the packet bytes to the stored values: a short one
// clears the rest, a truncated one is refused by the parser, an empty one stores nothing.
TEST_F(UniverseReceive, ArtDmxLengthsFromTheWire)
{
    auto u = Make(tsUniverseTypes::ArtNet, 0x123);
    tsReceiverCacheEntry entry;
    tsArtDmx dmx;
    std::vector<std::uint8_t> values(24);
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        // Values 1 to 24 are equal to their channel numbers, so a shift by one would show.
        values[i] = static_cast<std::uint8_t>(i + 1);
    }
    // Fills all 512 channels first, so that anything the 24-value frame fails to clear would read
    // 0xEE instead of 0.
    Deliver(*u, entry, A, Filled(512, 0xEE));
    ASSERT_EQ(tsArtNetError::None,
              tsArtNetCodec::ParseArtDmx(tsArtNetCodec::BuildArtDmx(0x123, 9, values), dmx));
    // The parsed packet has its own length, and only that many values are passed on. A is already
    // selected by the delivery above, so the universe can be called directly.
    u->ReceiveArtDmx(A, dmx.sequence, std::span<const std::uint8_t>(dmx.values).first(dmx.length));
    EXPECT_EQ(24, u->GetLastFrameLength());
    EXPECT_EQ(1, u->GetDataValue(1));
    EXPECT_EQ(24, u->GetDataValue(24));
    EXPECT_EQ(0, u->GetDataValue(25));
    EXPECT_EQ(0, u->GetDataValue(512));
    EXPECT_EQ(0, u->GetSenders()[0].data[24]);

    // A packet claiming 512 channels but carrying 24 never reaches the universe.
    auto shortPacket = tsArtNetCodec::BuildArtDmx(0x123, 10, Filled(512, 7));
    // Cuts the packet after the 18 header bytes and 24 values, while its length field still says
    // 512.
    shortPacket.resize(18 + 24);
    EXPECT_NE(tsArtNetError::None, tsArtNetCodec::ParseArtDmx(shortPacket, dmx));

    // The generation is taken before the empty frame, to prove that such a frame does not count as
    // new data.
    const std::uint32_t before = u->GetGeneration();
    u->ReceiveArtDmx(A, 11, {});
    EXPECT_EQ(0, u->GetLastFrameLength()); // counted, not stored
    EXPECT_EQ(1, u->GetDataValue(1));
    EXPECT_EQ(before, u->GetGeneration());
}

// Activity is kept per channel, counted from 0. A changed value adds 20, an unchanged one takes 20
// away but not below 1, and the sum stops at 255.
TEST_F(UniverseReceive, ActivityRisesOnChangeAndSettlesAtOne)
{
    auto u = Make(tsUniverseTypes::ArtNet, 1);
    tsReceiverCacheEntry entry;
    u->SetActivityTracking(true);
    u->SnapshotData();
    for (std::uint8_t v : {1, 2, 3})
    {
        Deliver(*u, entry, A, Filled(1, v));
    }
    // The first frame counts as a change too, so three frames give 3 x 20 = 60.
    EXPECT_EQ(60, u->GetActivity(0));
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i)
    {
        // Repeats the last value, 3. Activity goes 60, 40, 20 and then rests at 1, which tells a
        // channel that once moved from one that never did and reads 0.
        Deliver(*u, entry, A, Filled(1, 3));
        seen.push_back(u->GetActivity(0));
    }
    EXPECT_EQ((std::vector<int>{40, 20, 1, 1, 1}), seen);
    EXPECT_EQ(0, u->GetActivity(1));
    for (int i = 0; i < 20; ++i)
    {
        // The values alternate 0, 1, 0 and so on after the last 3, so all 20 frames are changes. 1
        // + 20 x 20 would be 401, which is held at 255.
        Deliver(*u, entry, A, Filled(1, static_cast<std::uint8_t>(i % 2)));
    }
    EXPECT_EQ(255, u->GetActivity(0));
    // A new snapshot puts the activity back to 0, below the resting value of 1.
    u->SnapshotData();
    EXPECT_EQ(0, u->GetActivity(0));
}

// Covers overrides set from a masked report and by hand. Override indices run from 0 to 511,
// values from 0 to 255, and -1 means that a channel has no override.
TEST_F(UniverseReceive, OverridesAndTheMaskedPortReport)
{
    tsUniverse view{tsUniverse::ViewUniverse{}};
    std::array<std::uint8_t, 512> values{};
    values.fill(9);
    std::array<std::uint8_t, 64> mask{};
    // 0x05 sets bits 0 and 2, lowest bit first, so channels 0 and 2 are overridden and channel 1
    // is not.
    mask[0] = 0x05;
    view.SetChannelOverride(100, 50); // cleared by the report's mask
    // The mask replaces all overrides: index 100 is bit 4 of byte 12, which is 0 here, so the 50
    // set before goes away.
    view.ReceiveMaskedData(A, values, mask);
    EXPECT_EQ(9, view.GetChannelOverride(0));
    EXPECT_EQ(-1, view.GetChannelOverride(1));
    EXPECT_EQ(9, view.GetChannelOverride(2));
    EXPECT_EQ(-1, view.GetChannelOverride(100));
    ASSERT_EQ(1u, view.GetSenderCount());
    EXPECT_EQ(0, view.GetSenders()[0].priority);
    EXPECT_EQ(5, view.GetSenders()[0].countdown);
    EXPECT_EQ(nullptr, view.GetSenders()[0].receiverEntry);
    // The mask limits the overrides only. The values themselves are stored for the whole frame.
    EXPECT_EQ(9, view.GetDataValue(512));

    auto u = Make(tsUniverseTypes::ArtNet, 1);
    EXPECT_FALSE(u->HasOverrides());
    // Three calls that must change nothing: index 512 is one past the end, 300 is above 255 and -2
    // is below -1.
    u->SetChannelOverride(512, 10);
    u->SetChannelOverride(3, 300);
    u->SetChannelOverride(3, -2);
    EXPECT_FALSE(u->HasOverrides());
    // 0 is a real override that holds the channel at zero, not a way to clear it.
    u->SetChannelOverride(3, 0);
    EXPECT_TRUE(u->HasOverrides());
    EXPECT_EQ(0, u->GetChannelOverride(3));
    EXPECT_EQ(0, u->GetCurrentValue(3));
    u->SetChannelOverride(3, 255);
    // GetEffectiveValue counts channels from 1, so the override at index 3 is read as channel 4.
    EXPECT_EQ(255, u->GetEffectiveValue(4));
    EXPECT_EQ(0, u->GetEffectiveValue(5));
    u->SetChannelOverride(3, -1);
    EXPECT_EQ(-1, u->GetChannelOverride(3));
    EXPECT_EQ(-1, u->GetChannelOverride(512));
    EXPECT_FALSE(u->HasOverrides());
    EXPECT_EQ(-1, u->GetCurrentValue(3)); // no data arriving yet

    std::array<std::uint8_t, 512> flags{};
    std::array<std::uint8_t, 512> zero{};
    // With no override set, passing no flags at all means the same as passing flags that are all
    // 0.
    EXPECT_FALSE(u->DataDiffers(zero, nullptr));
    EXPECT_FALSE(u->DataDiffers(zero, flags.data()));
    // The overridden value equals the 0 in the array, so the difference comes from the flag alone.
    // It goes away once flags[0] is set as well.
    u->SetChannelOverride(0, 0);
    EXPECT_TRUE(u->DataDiffers(zero, flags.data()));
    flags[0] = 1;
    EXPECT_FALSE(u->DataDiffers(zero, flags.data()));
}

// Removal happens on one side while the receiving side remembers its source on the other. The two
// must not drift apart, or packets would go to a record that is gone.
TEST_F(UniverseReceive, RemovingTheCurrentSenderMakesTheNextPacketANewRecord)
{
    auto u = Make(tsUniverseTypes::ArtNet, 1);
    tsReceiverCacheEntry entry;
    Deliver(*u, entry, A, Filled(512, 1));
    Deliver(*u, entry, B, Filled(512, 2));
    u->RemoveSender(B);
    EXPECT_EQ(0u, entry.lastSender.load());
    ASSERT_EQ(1u, u->GetSenderCount());
    EXPECT_EQ(A, u->GetSenders()[0].address);
    Deliver(*u, entry, B, Filled(512, 3));
    EXPECT_EQ(2u, u->GetSenderCount());
    EXPECT_EQ(3, u->GetDataValue(1));

    // Removed while the receive thread still remembers the source (it never calls
    // SelectSender again for it): that packet is dropped, the one after selects again.
    u->RemoveSender(B);
    entry.lastSender = B;
    // Calls the universe directly so that B is not selected first. It has no record now, and the
    // buffer stays at 3.
    u->ReceiveArtDmx(B, 0, Filled(512, 4));
    EXPECT_EQ(3, u->GetDataValue(1));
    Deliver(*u, entry, B, Filled(512, 5));
    EXPECT_EQ(5, u->GetDataValue(1));
}

// History is read by age: 0 is the newest frame, 43 the oldest in a ring of 44. The write index is
// handed in by the caller, so one index read once gives a consistent walk back.
TEST_F(UniverseReceive, FramesAreStampedAndKeptInTheRing)
{
    gSettings.LogEnable = true;
    gSettings.LogTime = 1; // 44 frames
    auto u = Make(tsUniverseTypes::ArtNet, 1);
    ASSERT_EQ(44u, u->GetRingCapacity());
    tsReceiverCacheEntry entry;
    tsUniverseFrame frame;
    // An empty ring has no newest frame, so even age 0 fails.
    EXPECT_FALSE(u->GetHistoryFrame(0, 0, frame));
    // 50 frames go into 44 places. The first six are overwritten and the write index ends at 6.
    for (std::uint8_t i = 1; i <= 50; ++i)
    {
        clock.Set(1000u + i);
        Deliver(*u, entry, A, Filled(512, i));
    }
    const std::uint32_t position = u->GetRingWriteIndex();
    EXPECT_EQ(50u % 44u, position);
    ASSERT_TRUE(u->GetHistoryFrame(0, position, frame));
    EXPECT_EQ(1050, frame.stamp);
    EXPECT_EQ(50, frame.values[0]);
    // Age 43 counts back from frame 50 to frame 7. Age 44 would be frame 6, which is already
    // overwritten.
    ASSERT_TRUE(u->GetHistoryFrame(43, position, frame));
    EXPECT_EQ(7, frame.values[511]);
    EXPECT_FALSE(u->GetHistoryFrame(44, position, frame));
}

// A frame with the values stored last only moves the stamp of a one-frame ring, yet every
// frame is stamped, a logging ring keeps each one, and only frames with other values (or
// another length or sender) count as new values.
TEST_F(UniverseReceive, SteadyFramesAreStampedAndLoggedEachAndToldOnce)
{
    struct Step
    {
        std::uint32_t sender;
        std::vector<std::uint8_t> values;
        bool told; // new values to show after this frame
    };
    // Each change is made on its own: values, then length (512 to 100 with the same 6), then
    // sender with the same frame. Going back to A counts as news again, although A sent that very
    // frame before.
    const std::vector<Step> steps = {
        {A, Filled(512, 5), true},  {A, Filled(512, 5), false}, {A, Filled(512, 5), false},
        {A, Filled(512, 6), true},  {A, Filled(512, 6), false}, {A, Filled(100, 6), true},
        {A, Filled(100, 6), false}, {B, Filled(100, 6), true},  {B, Filled(100, 6), false},
        {A, Filled(100, 6), true},  {A, Filled(512, 0), true},  {A, Filled(512, 0), false},
    };
    // Both ring sizes must give the same answers except for the history, so the same steps run
    // twice.
    for (const bool logging : {false, true})
    {
        SCOPED_TRACE(logging ? "logging ring" : "one frame");
        gSettings.LogEnable = logging;
        gSettings.LogTime = 1; // 44 frames
        auto u = Make(tsUniverseTypes::ArtNet, 1);
        ASSERT_EQ(logging ? 44u : 1u, u->GetRingCapacity());
        tsReceiverCacheEntry entry;
        for (std::size_t k = 0; k < steps.size(); ++k)
        {
            SCOPED_TRACE(k);
            const Step& step = steps[k];
            // Gives each frame its own stamp, 3000 + k, so a repeated frame that failed to move
            // the stamp would be found.
            clock.Set(3000u + static_cast<std::uint32_t>(k));
            Deliver(*u, entry, step.sender, step.values);
            EXPECT_EQ(step.told, u->HasNewValues());
            // Marks the values as shown. Without this the flag of one step would still be set at
            // the next.
            u->ShowNewValues();
            const tsUniverseSnapshot s = u->TakeSnapshot();
            // Starts from zeros, since channels beyond the length of a frame must read 0.
            std::array<std::uint8_t, 512> expected{};
            std::copy(step.values.begin(), step.values.end(), expected.begin());
            EXPECT_EQ(expected, s.data);
            const auto senders = u->GetSenders();
            const auto own = std::find_if(senders.begin(), senders.end(),
                                          [&](const auto& r) { return r.address == step.sender; });
            ASSERT_NE(senders.end(), own);
            EXPECT_EQ(expected, own->data);
            EXPECT_EQ(static_cast<int>(step.values.size()), s.lastFrameLength);
            tsUniverseFrame frame;
            const std::uint32_t position = u->GetRingWriteIndex();
            // The logging ring moves on by one for each frame, repeated or not. The ring of one
            // frame stays at index 0.
            EXPECT_EQ(logging ? (k + 1) % 44 : 0u, position);
            ASSERT_TRUE(u->GetHistoryFrame(0, position, frame));
            EXPECT_EQ(static_cast<std::int32_t>(3000 + k), frame.stamp);
            EXPECT_EQ(expected, frame.values);
            if (logging && k > 0)
            {
                // Age 1 must be the frame of the step before, which proves that a repeated frame
                // got a place of its own and did not overwrite the last one.
                ASSERT_TRUE(u->GetHistoryFrame(1, position, frame));
                EXPECT_EQ(static_cast<std::int32_t>(3000 + k - 1), frame.stamp);
            }
        }
    }
}

// The receive thread writes while the user-interface thread reads, ages and removes: every
// snapshot holds one whole frame, and nothing crashes or races (run under TSan by hand).
TEST_F(UniverseReceive, ReadersSeeWholeFramesWhileAReceiveThreadWrites)
{
    auto u = Make(tsUniverseTypes::Sacn, 1);
    tsReceiverCacheEntry entry;
    std::atomic<bool> stop{false};
    std::thread receiver(
        [&]
        {
            std::uint8_t v = 0;
            std::vector<std::uint8_t> frame(512);
            while (!stop)
            {
                // Fills a frame with one single value, so two different bytes in one array can
                // only come from two frames mixed together.
                std::fill(frame.begin(), frame.end(), ++v);
                Deliver(*u, entry, (v & 1) ? A : B, frame, 100, v);
            }
        });
    int torn = 0;
    for (int i = 0; i < 2000; ++i)
    {
        const tsUniverseSnapshot s = u->TakeSnapshot();
        // The two arrays are checked apart from each other, because the last packet and the active
        // sender may belong to different sources.
        for (const auto& data : {s.data, s.activeData})
        {
            if (std::any_of(data.begin(), data.end(), [&](std::uint8_t b) { return b != data[0]; }))
            {
                // Counted and checked after the join. A failing ASSERT here would leave the test
                // while the thread is still joinable, and the destructor of std::thread then ends
                // the program.
                ++torn;
            }
        }
        if (i % 100 == 0)
        {
            // Takes a record away while the receiver may be writing to it. The tick of 1000 ms
            // then runs the one-second step at once.
            u->RemoveSender(A);
            u->OnTick(1000);
        }
        (void)u->GetSenderText();
    }
    stop = true;
    // The thread uses u, entry and stop by reference, so it must have ended before they go out of
    // scope.
    receiver.join();
    EXPECT_EQ(0, torn);
}
} // namespace

namespace
{
TEST_F(UniverseReceive, SpoofedSourcesStopAtTheSenderLimitWithOneLogLine)
{
    auto u = Make(tsUniverseTypes::ArtNet, 1);
    tsReceiverCacheEntry entry;
    const auto source = [](std::size_t i)
    { return Ip(10, 1, static_cast<int>(i / 250), static_cast<int>(i % 250) + 1); };
    for (std::size_t i = 0; i < tsUniverse::MaxSenders; ++i)
    {
        Deliver(*u, entry, source(i), Filled(512, 1));
    }
    EXPECT_EQ(tsUniverse::MaxSenders, u->GetSenderCount());
    // Past the limit a source gets no record, and its levels never reach the universe.
    for (std::size_t i = tsUniverse::MaxSenders; i < 300; ++i)
    {
        Deliver(*u, entry, source(i), Filled(512, 99));
    }
    EXPECT_EQ(tsUniverse::MaxSenders, u->GetSenderCount());
    EXPECT_EQ(1, u->GetDataValue(1));
    // A source that has its record goes on being stored.
    Deliver(*u, entry, source(3), Filled(512, 7));
    EXPECT_EQ(7, u->GetDataValue(1));
    Second(*u);
    // One more refused source after the warning was written, followed by another step, shows that
    // the line is not repeated.
    Deliver(*u, entry, source(400), Filled(512, 99));
    Second(*u);
    const std::string limit = "Warning! More than 64 senders: further senders are ignored.";
    const auto texts = LogTexts();
    EXPECT_EQ(1, std::count(texts.begin(), texts.end(), limit));
}

// Ending a source explicitly must act at once on the records, the active sender and the cache
// entry, without waiting for the countdown.
TEST_F(UniverseReceive, AnEndedSourceGoesAtOnceAndMayComeBack)
{
    auto u = Make(tsUniverseTypes::Sacn, 1);
    tsReceiverCacheEntry entry;
    Deliver(*u, entry, A, Filled(512, 10), 100);
    Deliver(*u, entry, B, Filled(512, 20), 150);
    ASSERT_EQ(B, u->GetActiveSender()->address);
    // One step with both sources present, so the universe counts as receiving and can later become
    // lost.
    Second(*u);

    u->EndSender(B);
    // The other source's levels are read at once, not when B would have aged out.
    ASSERT_EQ(1u, u->GetSenderCount());
    EXPECT_EQ(A, u->GetActiveSender()->address);
    EXPECT_EQ(10, u->GetChannelValue(1));
    EXPECT_EQ(0u, entry.lastSender.load()); // the next packet selects again
    u->EndSender(Ip(10, 9, 9, 9));          // a source never heard: nothing happens
    EXPECT_EQ(1u, u->GetSenderCount());

    // The returning source gets a new record and, with 150 against 100, is read again straight
    // away.
    Deliver(*u, entry, B, Filled(512, 30), 150);
    EXPECT_EQ(2u, u->GetSenderCount());
    EXPECT_EQ(30, u->GetChannelValue(1));
    u->EndSender(A);
    u->EndSender(B);
    EXPECT_EQ(0u, u->GetSenderCount());
    EXPECT_FALSE(u->GetActiveSender());
    // Lost on the next step, not five steps later when the records would have aged out.
    Second(*u);
    EXPECT_EQ(tsUniverse::StatusLost, u->GetStatus());
}
// Every reader and copy gives each sender its last values, through every change of the sender
// count, a replaced ring and frames without values or too long: what a store that keeps fewer
// copies of a frame must keep.
TEST_F(UniverseReceive, EverySenderReadsItsLastValuesAloneOrBesideOthers)
{
    // One action of a scenario. The defaults let a step name just what it needs: a sender for 'e'
    // and 'r', nothing more for 'g'.
    struct Step
    {
        /// 'd' deliver, 'e' end, 'r' remove, 'g' a new ring, 's' a second of frames from the
        /// sender, 'a' the sender has aged out
        char what;
        std::uint32_t sender = 0;
        std::size_t length = 0;
        std::uint8_t value = 0;
        int priority = 100;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"alone", {{'d', A, 24, 1}, {'d', A, 48, 2}}},
        {"a second joins", {{'d', A, 24, 1}, {'d', B, 10, 2}, {'d', A, 5, 3}}},
        {"a second joins before the first writes again", {{'d', A, 24, 7}, {'d', B, 10, 2}}},
        {"a lower second joins", {{'d', A, 24, 7}, {'d', B, 10, 2, 50}, {'d', B, 12, 4, 50}}},
        {"the second ends, the first writes alone, the second comes back",
         {{'d', A, 1, 1}, {'d', B, 2, 2}, {'e', B}, {'d', A, 30, 4}, {'d', B, 3, 5}}},
        {"the first is removed and the second goes on alone",
         {{'d', A, 1, 1}, {'d', B, 2, 2}, {'d', A, 9, 3}, {'r', A}, {'d', B, 7, 6}}},
        {"the first ages out beside the second",
         {{'d', A, 16, 1},
          {'d', B, 20, 2},
          {'s', B},
          {'s', B},
          {'s', B},
          {'s', B},
          {'s', B},
          {'a', A},
          {'d', A, 8, 3}}},
        {"a new ring", {{'d', A, 24, 9}, {'g'}, {'d', A, 12, 8}, {'g'}}},
        {"a frame without values", {{'d', A, 24, 9}, {'d', A, 0, 0}}},
        // A record made again starts empty, though the last frame held its values.
        {"a sender comes back with the values it had",
         {{'d', A, 24, 9}, {'e', A}, {'d', A, 24, 9}, {'r', A}, {'d', A, 24, 9}}},
        {"a sender comes back beside another with the values it had",
         {{'d', A, 24, 9}, {'d', B, 24, 9}, {'e', B}, {'d', B, 24, 9}, {'d', A, 24, 9}}},
        {"the same values after a frame out of bounds",
         {{'d', A, 24, 9}, {'d', A, 600, 9}, {'d', A, 24, 9}, {'d', A, 0, 0}, {'d', A, 24, 9}}},
        {"a frame too long", {{'d', A, 24, 9}, {'d', A, 600, 5}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto u = Make(tsUniverseTypes::Sacn, 1);
        tsReceiverCacheEntry entry;
        // The model the universe is compared with: the last valid frame of each sender that should
        // have a record, filled up with zeros to 512.
        std::map<std::uint32_t, std::array<std::uint8_t, 512>> expected;
        const auto deliver =
            [&](std::uint32_t sender, std::size_t length, std::uint8_t value, int priority)
        {
            Deliver(*u, entry, sender, Filled(length, value), priority);
            auto& last = expected[sender];
            // A frame of 0 or 600 values leaves the stored ones as they were, so the model keeps
            // its last frame too.
            if (length > 0 && length <= 512)
            {
                // Clears first, since a shorter frame replaces the whole record: 5 values of 3
                // after 24 of 1 leave zeros from the sixth on.
                last.fill(0);
                std::fill_n(last.begin(), length, value);
            }
        };
        for (std::size_t k = 0; k < c.steps.size(); ++k)
        {
            const Step& step = c.steps[k];
            SCOPED_TRACE(k);
            switch (step.what)
            {
            case 'd':
                deliver(step.sender, step.length, step.value, step.priority);
                break;
            case 'e':
                u->EndSender(step.sender);
                expected.erase(step.sender);
                break;
            case 'r':
                u->RemoveSender(step.sender);
                expected.erase(step.sender);
                break;
            case 'g':
                // The model is left alone here, because replacing the ring must not lose the last
                // values of a sender.
                u->InitFrameRing();
                break;
            case 's':
                // 20 ticks of 50 ms make one second, so each 's' runs one ageing step. After five
                // of them a silent sACN sender is gone.
                for (int t = 0; t < 20; ++t)
                {
                    deliver(step.sender, 24, 6, 100);
                    u->OnTick(50);
                }
                // Goes on with the next step and skips the checks below. After the fifth second
                // the universe has dropped the sender, but the model still holds it until 'a'.
                continue; // read after the last second ('a')
            case 'a':
                // Changes only the model, as the universe has already removed the record by
                // itself.
                expected.erase(step.sender);
                break;
            }
            const std::vector<tsUniverseSender> senders = u->GetSenders();
            ASSERT_EQ(expected.size(), senders.size());
            for (const tsUniverseSender& s : senders)
            {
                ASSERT_EQ(1u, expected.count(s.address));
                EXPECT_EQ(expected[s.address], s.data) << "sender " << (s.address & 0xFF);
            }
            const auto active = u->GetActiveSender();
            // There is an active sender exactly when at least one record is left.
            ASSERT_EQ(!expected.empty(), active.has_value());
            if (!active)
            {
                continue;
            }
            // Which sender is active is taken from the universe. What is checked is that the
            // record, the snapshot and the single channels all give that sender's own values.
            const std::array<std::uint8_t, 512>& values = expected[active->address];
            EXPECT_EQ(values, active->data);
            const tsUniverseSnapshot snapshot = u->TakeSnapshot();
            EXPECT_EQ(active->address, snapshot.activeAddress);
            EXPECT_EQ(values, snapshot.activeData);
            // Samples both ends of the universe and the last channels of the frames of 24 and 48
            // values.
            for (int channel : {1, 2, 24, 48, 512})
            {
                EXPECT_EQ(values[static_cast<std::size_t>(channel - 1)],
                          u->GetChannelValue(channel))
                    << "channel " << channel;
            }
        }
    }
}
} // namespace

} // namespace objects_universe_receive_test
