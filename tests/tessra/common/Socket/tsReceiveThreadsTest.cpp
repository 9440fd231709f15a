/*
 * Runs the Art-Net, sACN and Veldcast receive threads over fake sockets and checks what becomes of
 * each datagram. A datagram injected into the fake is read by the thread, which looks up the
 * universe in the table and delivers a frame to it, or raises a request if the table lacks it;
 * damaged ones are counted as dropped. Universes and events record what they are given, and tests
 * wait with WaitFor() or Drain() before they look. Further tests cover batches, looking ahead,
 * stopping, and the clock that a thread drives while it drains a dense flow.
 */
#include <chrono>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "RecordingUniverse.h"
#include "Socket/tsACNReceiveThread.h"
#include "Socket/tsAcnSocket.h"
#include "Socket/tsArtNetReceiveThread.h"
#include "Socket/tsArtNetSocket.h"
#include "Socket/tsDrivenClock.h"
#include "Socket/tsReceiveThread.h"
#include "Socket/tsStandardBaseSocket.h"
#include "Socket/tsVeldcastReceiveThread.h"
#include "Socket/tsVeldcastSocket.h"
#include "support/FakeDatagramSocket.h"

namespace
{
using testing_support::FakeDatagramSocket;
constexpr std::uint32_t SenderA = 0xC6120002;
constexpr std::uint32_t SenderB = 0xC6120003;

// A socket over a fake transport, with a handle on the fake for injecting datagrams.
template <typename Socket> struct Faked
{
    Faked()
    {
        auto f = std::make_unique<FakeDatagramSocket>();
        // Remembered before the move, since the socket owns the fake afterwards.
        fake = f.get();
        socket = std::make_unique<Socket>(std::move(f), 1);
        // A receive thread refuses to start on a socket that is not open, so the socket is opened
        // here.
        socket->Init(1, 1, true, true);
    }
    FakeDatagramSocket* fake;
    std::unique_ptr<Socket> socket;
};

// Gives n rising bytes from seed on, wrapping after 255: Values(512, 3) starts with 3 and has 0 at
// index 253. Shifted or cut data therefore compares unequal.
std::vector<std::uint8_t> Values(std::size_t n, std::uint8_t seed)
{
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        v[i] = static_cast<std::uint8_t>(seed + i);
    }
    return v;
}

// An sACN or Art-Net receive thread over a fake transport.
struct UniverseThread
{
    UniverseThread(bool sacn, UniverseTable& table, RecordingEvents& events)
    {
        auto f = std::make_unique<FakeDatagramSocket>();
        fake = f.get();
        // Only the socket of the chosen kind is created and the other pointer stays null. Tests go
        // through the common base class and need not know which one it is.
        if (sacn)
        {
            acn = std::make_unique<tsAcnSocket>(std::move(f), std::vector<std::uint32_t>{});
            thread = std::make_unique<tsACNReceiveThread>(*acn, table, events);
        }
        else
        {
            art = std::make_unique<tsArtNetSocket>(std::move(f), 1);
            art->Init(1, 1, true, true);
            thread = std::make_unique<tsArtNetReceiveThread>(*art, table, events);
        }
    }
    FakeDatagramSocket* fake;
    std::unique_ptr<tsAcnSocket> acn;
    std::unique_ptr<tsArtNetSocket> art;
    std::unique_ptr<tsReceiveThread> thread; // declared last: it ends before its socket
};

// Waits until the thread has taken every injected datagram off the socket.
template <typename T> void Drain(T& thread, std::uint64_t count)
{
    // The count is the total since the thread was created, so datagrams of earlier phases have to
    // be included. After about a second the wait gives up and leaves it to the checks to fail.
    for (int i = 0; i < 500 && thread.Received() < count; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    thread.SetPaused(thread.IsPaused()); // waits out the batch in hand
}

TEST(tsArtNetReceiveThread, DeliversDmxAndSelectsSenderOnlyOnChange)
{
    Faked<tsArtNetSocket> s;
    UniverseTable table;
    RecordingUniverse u291;
    // Universe 291 is 0x123, the number the datagrams below carry.
    table.Put(291, tsUniverseType::ArtNet, &u291);
    RecordingEvents events;
    tsArtNetReceiveThread t(*s.socket, table, events);
    ASSERT_TRUE(t.Start());
    const auto values = Values(512, 3);
    s.fake->Inject({SenderA, 6454}, tsArtNetCodec::BuildArtDmx(0x123, 1, values));
    s.fake->Inject({SenderA, 6454}, tsArtNetCodec::BuildArtDmx(0x123, 2, values));
    s.fake->Inject({SenderB, 6454}, tsArtNetCodec::BuildArtDmx(0x123, 3, values));
    s.fake->Inject({SenderA, 6454}, tsArtNetCodec::BuildArtDmx(0x123, 4, values));
    ASSERT_TRUE(u291.WaitFor(4));
    const auto frames = u291.Frames();
    EXPECT_EQ(values, frames[0].values);
    EXPECT_EQ(SenderA, frames[0].sender);
    EXPECT_EQ(3, frames[2].sequence);
    // The senders come as A, A, B, A. The second A is no change, which leaves three selections.
    EXPECT_EQ((std::vector<std::uint32_t>{SenderA, SenderB, SenderA}), u291.Selected());
}

TEST(tsArtNetReceiveThread, UnknownUniversesRequestShortAndPausedDatagramsDrop)
{
    Faked<tsArtNetSocket> s;
    UniverseTable table;
    RecordingEvents events;
    tsArtNetReceiveThread t(*s.socket, table, events);
    ASSERT_TRUE(t.Start());
    // Universe 5 is not in the table, so this valid datagram has to raise a request for it.
    auto dmx = tsArtNetCodec::BuildArtDmx(5, 0, Values(24, 0));
    s.fake->Inject({SenderA, 6454}, dmx);
    // One byte less than the 18-byte ArtDmx header, so the length field is cut in half and the
    // datagram is dropped.
    s.fake->Inject({SenderA, 6454}, std::vector<std::uint8_t>(dmx.begin(), dmx.begin() + 17));
    std::vector<std::uint8_t> noNul = dmx;
    // Byte 7 is the zero that ends the Art-Net identifier; with another value there the datagram
    // is dropped.
    noNul[7] = 'x';
    s.fake->Inject({SenderA, 6454}, noNul);
    std::vector<std::uint8_t> reply(239, 0);
    // Takes over the eight-byte identifier. The opcode follows low byte first, so 00 21 is 0x2100,
    // a poll reply.
    std::copy(dmx.begin(), dmx.begin() + 8, reply.begin());
    reply[8] = 0x00;
    reply[9] = 0x21;
    reply[211] = 3; // a bound device's further ports: forwarded for the root's item
    s.fake->Inject({SenderA, 6454}, reply);
    reply.resize(238); // too old to carry the bind index it seems to have
    s.fake->Inject({SenderB, 6454}, reply);
    Drain(t, 5);
    events.With([&](RecordingEvents& e) {
        ASSERT_EQ(1u, e.requests.size());
        EXPECT_EQ(5u, e.requests[0].first);
        EXPECT_EQ(tsUniverseType::ArtNet, e.requests[0].second);
        ASSERT_EQ(2u, e.replies.size());
        EXPECT_EQ(SenderA, e.replies[0].second);
        EXPECT_EQ(3, e.replies[0].first.bindIndex);
        EXPECT_EQ(SenderB, e.replies[1].second);
        EXPECT_EQ(238u, e.replies[1].first.length);
    });
    // The cut datagram and the one with the bad identifier. The unknown universe and the short
    // reply are not drops.
    EXPECT_EQ(2u, t.Dropped());

    t.SetPaused(true);
    s.fake->Inject({SenderA, 6454}, dmx);
    // A paused thread still takes datagrams off the socket and counts them, but does not handle
    // them: the sixth arrives and the number of requests stays at 1.
    Drain(t, 6);
    events.With([](RecordingEvents& e) { EXPECT_EQ(1u, e.requests.size()); });
}

TEST(tsArtNetReceiveThread, ForgetUniverseLetsTheUniverseGo)
{
    Faked<tsArtNetSocket> s;
    UniverseTable table;
    auto u = std::make_unique<RecordingUniverse>();
    table.Put(9, tsUniverseType::ArtNet, u.get());
    RecordingEvents events;
    tsArtNetReceiveThread t(*s.socket, table, events);
    ASSERT_TRUE(t.Start());
    s.fake->Inject({SenderA, 6454}, tsArtNetCodec::BuildArtDmx(9, 0, Values(8, 0)));
    ASSERT_TRUE(u->WaitFor(1));
    // The order matters. The table lets go first, so the thread cannot look the universe up again;
    // ForgetUniverse() then drops what the thread itself remembers; only after that may the object
    // be destroyed.
    table.Put(9, tsUniverseType::ArtNet, nullptr);
    t.ForgetUniverse(9);
    u.reset();
    s.fake->Inject({SenderA, 6454}, tsArtNetCodec::BuildArtDmx(9, 1, Values(8, 0)));
    Drain(t, 2);
    // The second datagram raises a request, which shows that the thread looked in the table again
    // and did not use the universe it had remembered.
    events.With([](RecordingEvents& e) { EXPECT_EQ(1u, e.requests.size()); });
}

TEST(tsReceiveThread, ClosedSocketStartsNoThread)
{
    tsArtNetSocket closed;
    UniverseTable table;
    RecordingEvents events;
    tsArtNetReceiveThread t(closed, table, events);
    EXPECT_FALSE(t.Start());
    EXPECT_FALSE(t.IsRunning());
}

// Receive threads read into 1536-byte buffers and keep the last byte free: a longer
// datagram is handed on cut to 1535 bytes, a shorter one whole.
TEST(tsReceiveThread, DatagramsAreCutTo1535Bytes)
{
    struct Sizes final : tsReceiveThread
    {
        explicit Sizes(tsStandardBaseSocket& socket) : tsReceiveThread(socket, "Sizes") {}
        // The thread has to end here, while seen, last and this class's HandleDatagram() still
        // exist. In the base destructor it would be too late.
        ~Sizes() override { StopFromDestructor(); }
        void HandleDatagram(std::span<const std::uint8_t> data, std::uint32_t) override
        {
            seen.push_back(data.size());
            last = data.empty() ? 0 : data.back();
        }
        std::vector<std::size_t> seen;
        std::uint8_t last = 0;
    };
    Faked<tsArtNetSocket> s;
    Sizes t(*s.socket);
    ASSERT_TRUE(t.Start());
    // The sizes lie on both sides of the limit, and the last is far beyond it.
    for (std::size_t n : {1534u, 1535u, 1536u, 1600u})
    {
        s.fake->Inject({SenderA, 6454}, Values(n, 0));
    }
    Drain(t, 4);
    // The vector has no lock, so it is only read once the thread has ended.
    t.Stop();
    EXPECT_EQ(t.seen, (std::vector<std::size_t>{1534, 1535, 1535, 1535}));
    // The 1600-byte datagram ends at index 1534 after the cut, where the rising bytes hold 1534
    // mod 256 = 254.
    EXPECT_EQ(t.last, static_cast<std::uint8_t>(1534));
}

TEST(tsACNReceiveThread, DeliversPrioritySequenceAndLevels)
{
    auto f = std::make_unique<FakeDatagramSocket>();
    FakeDatagramSocket* fake = f.get();
    tsAcnSocket socket(std::move(f), {});
    UniverseTable table;
    RecordingUniverse u;
    table.Put(1000, tsUniverseType::Sacn, &u);
    RecordingEvents events;
    tsACNReceiveThread t(socket, table, events);
    ASSERT_TRUE(t.Start());
    const auto v = Values(100, 7);
    fake->Inject({SenderA, 5568}, std::vector<std::uint8_t>{1, 2, 3}); // stray datagram
    auto alt = tsSacnCodec::BuildDataPacket(1000, 120, 4, v);
    // Byte 125 is the start code. With a value other than 0 the data are not levels, so this
    // datagram is dropped and its sequence number 4 never shows up in a frame.
    alt[125] = 0xDD;
    fake->Inject({SenderA, 5568}, alt);
    fake->Inject({SenderA, 5568}, tsSacnCodec::BuildDataPacket(1000, 120, 5, v));
    fake->Inject({SenderA, 5568}, tsSacnCodec::BuildDataPacket(2000, 100, 0, v));
    ASSERT_TRUE(u.WaitFor(1));
    Drain(t, 4);
    const auto frames = u.Frames();
    // Of four datagrams only the one with sequence 5 becomes a frame: the stray and the alternate
    // start code are dropped, and universe 2000 is unknown and raises a request.
    ASSERT_EQ(1u, frames.size());
    EXPECT_EQ(120, frames[0].priority);
    EXPECT_EQ(5, frames[0].sequence);
    EXPECT_EQ(v, frames[0].values);
    events.With([](RecordingEvents& e) {
        ASSERT_EQ(1u, e.requests.size());
        EXPECT_EQ(2000u, e.requests[0].first);
        EXPECT_EQ(tsUniverseType::Sacn, e.requests[0].second);
    });
    EXPECT_EQ(2u, t.Dropped());
}

// Options bits of the framing layer, as real senders set them.
TEST(tsACNReceiveThread, StreamTerminatedEndsTheSourceAndOtherOptionsAreLevels)
{
    auto f = std::make_unique<FakeDatagramSocket>();
    FakeDatagramSocket* fake = f.get();
    tsAcnSocket socket(std::move(f), {});
    UniverseTable table;
    RecordingUniverse u;
    table.Put(1000, tsUniverseType::Sacn, &u);
    RecordingEvents events;
    tsACNReceiveThread t(socket, table, events);
    ASSERT_TRUE(t.Start());
    const auto v = Values(16, 1);
    // None of these options ends a stream, so the levels that come with them must be delivered as
    // usual.
    const std::pair<std::uint8_t, const char*> live[] = {
        {tsSacnCodec::OptionPreviewData, "preview"},
        {tsSacnCodec::OptionForceSynchronization, "force sync"},
        {0x1F, "reserved bits"},
    };
    std::uint8_t sequence = 0;
    for (const auto& [options, what] : live)
    {
        fake->Inject({SenderA, 5568},
                     tsSacnCodec::BuildDataPacket(1000, 100, ++sequence, v, options));
    }
    // Termination wins over the preview option set beside it. The levels start at 200, so they
    // would be noticed if they were delivered as a frame.
    fake->Inject({SenderB, 5568},
                 tsSacnCodec::BuildDataPacket(1000, 100, 9, Values(16, 200),
                                              tsSacnCodec::OptionStreamTerminated |
                                                  tsSacnCodec::OptionPreviewData));
    // A terminating source of a universe the show lacks asks for nothing.
    fake->Inject({SenderB, 5568},
                 tsSacnCodec::BuildDataPacket(3000, 100, 9, v,
                                              tsSacnCodec::OptionStreamTerminated));
    Drain(t, 5);
    const auto frames = u.Frames();
    ASSERT_EQ(3u, frames.size());
    for (const auto& frame : frames)
    {
        EXPECT_EQ(SenderA, frame.sender);
        EXPECT_EQ(v, frame.values);
    }
    EXPECT_EQ(std::vector<std::uint32_t>{SenderB}, u.Ended());
    // The ending source B is reported as ended but never selected as the sender.
    EXPECT_EQ(std::vector<std::uint32_t>{SenderA}, u.Selected());
    events.With([](RecordingEvents& e) { EXPECT_TRUE(e.requests.empty()); });
}

// More datagrams than one batch holds, queued before the thread starts, for two universes
// in turn: each universe gets all of its frames in the order they were sent. Then the line
// falls quiet long enough for the thread to block again, and one more datagram still comes.
TEST(tsACNReceiveThread, BatchedDrainKeepsOrderPerUniverseAndWakesAfterQuiet)
{
    auto f = std::make_unique<FakeDatagramSocket>();
    FakeDatagramSocket* fake = f.get();
    tsAcnSocket socket(std::move(f), {});
    UniverseTable table;
    RecordingUniverse u1, u2;
    table.Put(1, tsUniverseType::Sacn, &u1);
    table.Put(2, tsUniverseType::Sacn, &u2);
    RecordingEvents events;
    tsACNReceiveThread t(socket, table, events);
    const auto v = Values(8, 1);
    constexpr int PerUniverse = 700;
    for (int i = 0; i < PerUniverse; ++i)
    {
        // The sequence number has eight bits and wraps: frame 256 carries 0 again. The check below
        // casts the index in the same way.
        const auto seq = static_cast<std::uint8_t>(i);
        fake->Inject({SenderA, 5568}, tsSacnCodec::BuildDataPacket(1, 100, seq, v));
        fake->Inject({SenderB, 5568}, tsSacnCodec::BuildDataPacket(2, 100, seq, v));
    }
    // Started only now, so the thread finds 1400 datagrams waiting and has to take them in several
    // batches.
    ASSERT_TRUE(t.Start());
    ASSERT_TRUE(u1.WaitFor(PerUniverse));
    ASSERT_TRUE(u2.WaitFor(PerUniverse));
    for (RecordingUniverse* u : {&u1, &u2})
    {
        const auto frames = u->Frames();
        ASSERT_EQ(static_cast<std::size_t>(PerUniverse), frames.size());
        for (int i = 0; i < PerUniverse; ++i)
        {
            ASSERT_EQ(static_cast<std::uint8_t>(i), frames[static_cast<std::size_t>(i)].sequence)
                << "frame " << i;
        }
    }
    EXPECT_EQ((std::vector<std::uint32_t>{SenderA}), u1.Selected());
    EXPECT_EQ((std::vector<std::uint32_t>{SenderB}), u2.Selected());

    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // The last frame before the pause had sequence 699 mod 256 = 187, so a 9 at the end can only
    // come from this datagram.
    fake->Inject({SenderA, 5568}, tsSacnCodec::BuildDataPacket(1, 100, 9, v));
    ASSERT_TRUE(u1.WaitFor(PerUniverse + 1, 2000));
    EXPECT_EQ(9, u1.Frames().back().sequence);
    t.Stop();
    // Two times 700 and the one after the pause, 1401 in all: none was lost or counted twice.
    EXPECT_EQ(static_cast<std::uint64_t>(2 * PerUniverse + 1), t.Received());
}

// The receive threads look at datagrams ahead of handling them, to fetch their universes'
// memory. Around every step distance and batch size, with datagrams that are junk, for
// another universe or for none, each universe still gets exactly its frames in order, and
// each frame of a known universe was fetched ahead once.
TEST(tsReceiveThread, LookingAheadChangesNothingHandled)
{
    struct Case
    {
        bool sacn;
        std::size_t count;
    };
    const Case cases[] = {{true, 1},   {true, 3},   {true, 4},   {true, 5},  {true, 12},
                          {true, 13},  {true, 40},  {true, 300}, {false, 1}, {false, 5},
                          {false, 13}, {false, 40}, {false, 300}};
    const auto v = Values(24, 7);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.sacn ? "sACN " : "Art-Net ") << c.count);
        const platform::Endpoint from{SenderA, c.sacn ? std::uint16_t{5568} : std::uint16_t{6454}};
        const auto packet = [&](std::uint16_t universe, std::size_t seq)
        {
            const auto s8 = static_cast<std::uint8_t>(seq);
            return c.sacn ? tsSacnCodec::BuildDataPacket(universe, 100, s8, v)
                          : tsArtNetCodec::BuildArtDmx(universe, s8, v);
        };
        UniverseTable table;
        RecordingUniverse u1, u2;
        const auto type = c.sacn ? tsUniverseType::Sacn : tsUniverseType::ArtNet;
        table.Put(1, type, &u1);
        table.Put(2, type, &u2);
        RecordingEvents events;
        UniverseThread made(c.sacn, table, events);
        FakeDatagramSocket* fake = made.fake;
        tsReceiveThread* thread = made.thread.get();
        ASSERT_TRUE(thread->Start());
        // Both universes known to the thread before the batch, as in a running show.
        fake->Inject(from, packet(1, 0));
        fake->Inject(from, packet(2, 0));
        // Both universes must have had a frame, so that the thread knows them when the batch
        // arrives and can fetch them ahead.
        ASSERT_TRUE(u1.WaitFor(1));
        ASSERT_TRUE(u2.WaitFor(1));
        Drain(*thread, 2);
        // Taken as a base line, because the first two datagrams may have caused fetches of their
        // own.
        const int fetched1 = u1.prefetches.load(), fetched2 = u2.prefetches.load();
        std::vector<std::vector<std::uint8_t>> batch;
        // Starts with 0 for the frame that each universe got before the batch.
        std::vector<std::uint8_t> seq1{0}, seq2{0};
        std::size_t unknown = 0;
        for (std::size_t i = 1; i <= c.count; ++i)
        {
            // Five datagrams in a row hold one cut short, one for universe 2, one for the unknown
            // universe 7 and two for universe 1. With a count of 13, universe 1 gets 3, 4, 8, 9
            // and 13, universe 2 gets 1, 6 and 11, and three requests are raised.
            switch (i % 5)
            {
            case 0: // cut short just before the universe number
                batch.push_back(packet(1, i));
                // The two universe bytes are 113 and 114 in sACN, 14 and 15 in Art-Net. Both
                // lengths end between them, so code that looks ahead must compare the length
                // before it reads the number.
                batch.back().resize(c.sacn ? 114 : 15);
                break;
            case 1:
                batch.push_back(packet(2, i));
                seq2.push_back(static_cast<std::uint8_t>(i));
                break;
            case 2:
                batch.push_back(packet(7, i));
                ++unknown;
                break;
            default:
                batch.push_back(packet(1, i));
                seq1.push_back(static_cast<std::uint8_t>(i));
                break;
            }
        }
        // Queued in one call, so that the thread can find many datagrams at once and has something
        // to look ahead at.
        fake->InjectAll(from, std::move(batch));
        Drain(*thread, 2 + c.count);
        thread->Stop();
        for (const auto& [u, want] : {std::pair{&u1, &seq1}, std::pair{&u2, &seq2}})
        {
            std::vector<std::uint8_t> got;
            for (const auto& frame : u->Frames())
            {
                got.push_back(frame.sequence);
                EXPECT_EQ(v, frame.values);
            }
            EXPECT_EQ(*want, got);
        }
        // One less than the frames, because the first frame came before the base line was taken. A
        // fetch that is missing or done twice changes the difference.
        EXPECT_EQ(static_cast<int>(seq1.size()) - 1, u1.prefetches.load() - fetched1);
        EXPECT_EQ(static_cast<int>(seq2.size()) - 1, u2.prefetches.load() - fetched2);
        EXPECT_EQ((std::vector<std::uint32_t>{SenderA}), u1.Selected());
        // Each datagram for the unknown universe raises a request of its own.
        EXPECT_EQ(unknown, events.With([](RecordingEvents& e) { return e.requests.size(); }));
    }
}

// Counts what receive threads do with the clock they drive; installed for one test.
struct CountingClock final : tsDrivenClock
{
    // Installs itself for all receive threads. A clock has to be declared before the threads of
    // its test, so that it is taken away only after they have ended.
    CountingClock() { tsReceiveThread::SetDrivenClock(this); }
    ~CountingClock() override { tsReceiveThread::SetDrivenClock(nullptr); }
    void BeginDriving() override
    {
        std::lock_guard lock(mutex);
        ++begins;
        ++active;
    }
    void Drive() override
    {
        std::lock_guard lock(mutex);
        // A call while nobody has begun driving is counted apart, so that a test can tell it from
        // a proper one.
        ++(active > 0 ? drives : strayDrives);
    }
    void EndDriving() override
    {
        std::lock_guard lock(mutex);
        ++ends;
        --active;
    }
    // The field is passed by reference so that it is read under the lock; passed by value, it
    // would have been read before the lock was taken.
    int Get(const int& field) const
    {
        std::lock_guard lock(mutex);
        return field;
    }
    // Waits until no thread drives; a wait for progress, not a timing check.
    bool AwaitHandedBack() const
    {
        for (int i = 0; i < 1000; ++i)
        {
            // Also true if driving never began, so a caller waits for the datagrams first and
            // checks the number of begins separately.
            if (Get(active) == 0)
            {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    mutable std::mutex mutex;
    int begins = 0, ends = 0, active = 0, drives = 0, strayDrives = 0;
};

// Every receive thread kind drives the clock while it drains a dense flow and hands it back
// when the flow ends; a lone datagram or a paused thread leaves it to the clock's worker.
TEST(tsReceiveThread, DrainingDrivesTheClockAndEndingHandsItBack)
{
    struct Case
    {
        const char* name;
        bool sacn;
        std::size_t count;
        bool paused;
        bool drives;
    };
    const Case cases[] = {
        {"sACN dense flow", true, 1400, false, true},
        {"Art-Net dense flow", false, 1400, false, true},
        {"sACN lone datagram", true, 1, false, false},
        {"Art-Net dense flow, paused", false, 1400, true, false},
    };
    const auto v = Values(24, 7);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CountingClock clock;
        UniverseTable table;
        RecordingUniverse u1;
        table.Put(1, c.sacn ? tsUniverseType::Sacn : tsUniverseType::ArtNet, &u1);
        RecordingEvents events;
        UniverseThread made(c.sacn, table, events);
        FakeDatagramSocket* fake = made.fake;
        tsReceiveThread* thread = made.thread.get();
        // Set before the start, so that the paused case handles none of the waiting datagrams.
        thread->SetPaused(c.paused);
        std::vector<std::vector<std::uint8_t>> flow;
        for (std::size_t i = 0; i < c.count; ++i)
        {
            const auto seq = static_cast<std::uint8_t>(i);
            flow.push_back(c.sacn ? tsSacnCodec::BuildDataPacket(1, 100, seq, v)
                                  : tsArtNetCodec::BuildArtDmx(1, seq, v));
        }
        // The whole flow is queued before the thread starts, which makes it dense from the
        // thread's point of view whatever the speed of the machine.
        fake->InjectAll({SenderA, c.sacn ? std::uint16_t{5568} : std::uint16_t{6454}},
                        std::move(flow));
        ASSERT_TRUE(thread->Start());
        Drain(*thread, c.count);
        ASSERT_TRUE(clock.AwaitHandedBack());
        // The paused thread has received the flow without delivering a frame, and such draining
        // must not drive the clock either.
        EXPECT_EQ(u1.Frames().size(), c.paused ? 0 : c.count);
        EXPECT_EQ(clock.Get(clock.drives) > 0, c.drives);
        EXPECT_EQ(clock.Get(clock.begins) > 0, c.drives);
        thread->Stop();
        // Compared after Stop(), when no further begin or end can come.
        EXPECT_EQ(clock.Get(clock.begins), clock.Get(clock.ends));
        EXPECT_EQ(clock.Get(clock.strayDrives), 0) << "a drive outside begin and end";
    }
}

// A thread stopped in the middle of a flow hands the clock back on its way out.
TEST(tsReceiveThread, StopWhileDrainingHandsTheClockBack)
{
    struct Slow final : tsReceiveThread
    {
        explicit Slow(tsStandardBaseSocket& socket) : tsReceiveThread(socket, "Slow") {}
        ~Slow() override { StopFromDestructor(); }
        void HandleDatagram(std::span<const std::uint8_t>, std::uint32_t) override
        {
            // Makes the flow last: 4000 datagrams of at least 50 microseconds take 200
            // milliseconds or more, so the stop below falls into the middle of it.
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    };
    CountingClock clock;
    Faked<tsArtNetSocket> s;
    Slow t(*s.socket);
    constexpr std::size_t Count = 4000;
    s.fake->InjectAll({SenderA, 6454},
                      std::vector<std::vector<std::uint8_t>>(Count, Values(30, 0)));
    ASSERT_TRUE(t.Start());
    // Waits until the thread really drives the clock; a stop before that would not test the
    // handing back.
    for (int i = 0; i < 1000 && clock.Get(clock.drives) == 0; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GT(clock.Get(clock.drives), 0);
    t.Stop();
    EXPECT_LT(t.Received(), Count) << "the flow was still going";
    EXPECT_EQ(clock.Get(clock.active), 0);
    EXPECT_EQ(clock.Get(clock.begins), clock.Get(clock.ends));
}

TEST(tsVeldcastReceiveThread, DeliversTheWholeBufferToTheBlocksUniverse)
{
    Faked<tsVeldcastSocket> s;
    UniverseTable table;
    RecordingUniverse u2;
    table.Put(2, tsUniverseType::Veldcast, &u2);
    RecordingEvents events;
    tsVeldcastReceiveThread t(*s.socket, table, events);
    ASSERT_TRUE(t.Start());
    // Channels are counted from 1 across blocks of 512. Channel 600 is the 88th of the second
    // block, so the ten values land at indexes 87 to 96 of universe 2.
    s.fake->Inject({SenderA, 2501}, tsVeldcastCodec::BuildPacket(600, Values(10, 1)));
    s.fake->Inject({SenderB, 2501}, tsVeldcastCodec::BuildPacket(600, Values(10, 1)));
    // Channel 1 lies in universe 1, which the table lacks, so this one raises a request.
    s.fake->Inject({SenderB, 2501}, tsVeldcastCodec::BuildPacket(1, Values(10, 1)));
    ASSERT_TRUE(u2.WaitFor(2));
    Drain(t, 3);
    const auto frames = u2.Frames();
    ASSERT_EQ(512u, frames[0].values.size());
    EXPECT_EQ(1, frames[0].values[87]);
    EXPECT_EQ(10, frames[0].values[96]);
    // The frame has all 512 values although only ten were sent; the rest are 0.
    EXPECT_EQ(0, frames[0].values[97]);
    EXPECT_EQ((std::vector<std::uint32_t>{SenderA, SenderB}), u2.Selected());
    events.With([](RecordingEvents& e) {
        ASSERT_EQ(1u, e.requests.size());
        EXPECT_EQ(1u, e.requests[0].first);
        EXPECT_EQ(tsUniverseType::Veldcast, e.requests[0].second);
    });
}

TEST(tsStandardBaseSocket, SendToTriesEveryAddressAndReportsFailure)
{
    auto f = std::make_unique<FakeDatagramSocket>();
    FakeDatagramSocket* fake = f.get();
    tsArtNetSocket s(std::move(f), tsArtNetSocket::Id);
    s.Init(6454, 6454, true, true);
    fake->FailSendsTo(0x02FFFFFF);
    // Two of the four addresses fail, one in the transport and one because it is no address. The
    // other two still get the poll, but the result is false.
    EXPECT_FALSE(s.SendArtPoll({"198.18.0.255", "2.255.255.255", "255.255.255.255", "junk"}));
    const auto sent = fake->Sent();
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(0xC61200FFu, sent[0].to.address);
    EXPECT_EQ(0xFFFFFFFFu, sent[1].to.address);
    EXPECT_EQ(6454, sent[1].to.port);
    // An empty list has no address that could fail and counts as a success.
    EXPECT_TRUE(s.SendArtPoll({}));
    EXPECT_TRUE(s.SendArtPoll({"198.18.0.255"}));
}
} // namespace
