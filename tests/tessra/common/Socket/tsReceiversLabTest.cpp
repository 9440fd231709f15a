// Receivers against real peers in the test lab: OLA sends Art-Net and sACN, our own sender
// Veldcast and PosiStageNet, tshark decodes the ArtPoll we send.
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "RecordingUniverse.h"
#include "Socket/tsACNReceiveThread.h"
#include "Socket/tsAcnSocket.h"
#include "Socket/tsArtNetReceiveThread.h"
#include "Socket/tsArtNetSocket.h"
#include "Object/kbPool.h"
#include "TessraObjects/Tracking/tsPSNController.h"
#include "Socket/tsVeldcastReceiveThread.h"
#include "Socket/tsVeldcastSocket.h"
#include "support/Lab.h"
#include "support/OlaPeer.h"
#include "support/TestPaths.h"
#include "support/WaitUntil.h"

namespace
{
using testing_support::Lab;

std::string Sender()
{
    return testing_support::BinaryDir() + "/bin/tessra-dmx-sender";
}

// olad on host 1 with only its Art-Net and E1.31 plugins, both patched to OLA universe 1,
// fed the given levels five times a second.
std::string OlaScript(const std::string& dir, const std::string& levels)
{
    testing_support::OlaPeer ola;
    ola.e131 = true;
    ola.levels = levels;
    return ola.Script(dir);
}

using testing_support::WaitUntil;

// Two-host setup shared by the tests: peers are spawned on host 1, while receiving sockets are
// opened inside RunInHost(2) and then used by threads started from the test itself. A skip in
// SetUp keeps the test body from running.
class ReceiversLab : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!m_Lab.Available())
        {
            GTEST_SKIP() << m_Lab.WhyUnavailable();
        }
        ::chmod(m_Dir.Path().c_str(), 0755);
    }
    Lab m_Lab{2};
    testing_support::TempDir m_Dir;
};

TEST_F(ReceiversLab, OlaArtNetAndSacnReachTheUniverses)
{
    if (!Lab::HasProgram("olad"))
    {
        GTEST_SKIP() << "OLA is not installed";
    }
    tsArtNetSocket art;
    // Held by pointer because the socket has to be constructed inside the host 2 callback, yet
    // must live on after it.
    std::unique_ptr<tsAcnSocket> acn;
    ASSERT_TRUE(m_Lab.RunInHost(2,
                                [&]
                                {
                                    // An ASSERT in a lambda returns from the lambda only, not from
                                    // the test.
                                    ASSERT_TRUE(art.Open());
                                    acn = std::make_unique<tsAcnSocket>(
                                        std::vector<std::uint32_t>{Lab::Address(2)});
                                    ASSERT_TRUE(acn->IsOpen());
                                    ASSERT_TRUE(acn->JoinUniverse(1));
                                }));
    UniverseTable table;
    RecordingUniverse artU, acnU;
    // Both protocols use number 1, so the type alone decides which recorder gets the frame.
    table.Put(1, tsUniverseType::ArtNet, &artU);
    table.Put(1, tsUniverseType::Sacn, &acnU);
    RecordingEvents events;
    // The threads are declared after the sockets, table and events they refer to, so they are
    // destroyed first.
    tsArtNetReceiveThread artThread(art, table, events);
    tsACNReceiveThread acnThread(*acn, table, events);
    ASSERT_TRUE(artThread.Start());
    ASSERT_TRUE(acnThread.Start());

    m_Lab.Spawn(1, OlaScript(m_Dir.Path(), "10,20,30,40,255"));
    ASSERT_TRUE(testing_support::OlaPeer::AwaitStreaming(m_Dir.Path()))
        << testing_support::OlaPeer::Logs(m_Dir.Path());
    // Two frames are needed because the sequence check below compares frames[0] with frames[1].
    ASSERT_TRUE(artU.WaitFor(2, 20000)) << testing_support::OlaPeer::Logs(m_Dir.Path());
    ASSERT_TRUE(acnU.WaitFor(2, 10000));

    const std::vector<std::uint8_t> want = {10, 20, 30, 40, 255};
    for (RecordingUniverse* u : {&artU, &acnU})
    {
        // This is a copy, so the reference to its last element stays valid while the receive
        // thread goes on recording.
        const auto frames = u->Frames();
        const auto& last = frames.back();
        EXPECT_EQ(Lab::Address(1), last.sender);
        // std::equal reads as many values from the frame as want holds, so the length has to be
        // checked first. A frame may be longer than the five levels that were set.
        ASSERT_GE(last.values.size(), want.size());
        EXPECT_TRUE(std::equal(want.begin(), want.end(), last.values.begin()));
        // One entry despite several frames: the sender is selected once, not per frame.
        EXPECT_EQ(std::vector<std::uint32_t>{Lab::Address(1)}, u->Selected());
        EXPECT_NE(frames[0].sequence, frames[1].sequence);
    }
    // Only sACN is checked here, as Art-Net data packets carry no priority; 100 is the E1.31
    // default.
    EXPECT_EQ(100, acnU.Frames().back().priority);
    // OLA's node answers polls and polls itself: its reply reaches the UI side.
    EXPECT_TRUE(
        WaitUntil([&] { return events.With([](auto& e) { return !e.replies.empty(); }); }, 6000));
}

TEST_F(ReceiversLab, ArtPollDecodesAsValidArtPollOnTheWire)
{
    if (!Lab::HasProgram("tshark"))
    {
        GTEST_SKIP() << "tshark is not installed";
    }
    const std::string pcap = m_Dir.Path() + "/poll.pcap";
    m_Lab.Spawn(1, "tshark -i eth0 -f 'udp port 6454 and dst host 255.255.255.255' -c 1 -w " +
                       pcap + " >/dev/null 2>&1");
    tsArtNetSocket art;
    ASSERT_TRUE(m_Lab.RunInHost(2, [&] { ASSERT_TRUE(art.Open()); }));
    // No route to 2.0.0.0/8 here: that send fails, the others still go.
    const std::vector<std::string> list = {"2.255.255.255", "198.18.0.255", "255.255.255.255"};
    bool sentAll = true;
    // The poll is sent again on every try, because packets sent before tshark has begun capturing
    // are lost.
    const bool captured = WaitUntil(
        [&]
        {
            // The send stands first in the condition on purpose. With sentAll first, the && would
            // skip every send after the first failed one, and nothing more would reach the
            // capture.
            sentAll = art.SendArtPoll(list) && sentAll;
            struct stat st
            {
            };
            // The size is read only once stat succeeds, since the file does not exist until tshark
            // creates it.
            return ::stat(pcap.c_str(), &st) == 0 && st.st_size > 100;
        },
        // tshark takes many seconds to load its dissectors on a busy machine.
        60000);
    ASSERT_TRUE(captured);
    // False is the expected result: the unroutable address fails on each try, and the capture
    // above shows that the broadcast went out all the same.
    EXPECT_FALSE(sentAll);
    // The size can pass the limit while tshark is still writing, so it gets a moment to finish the
    // file.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string out = m_Dir.Path() + "/poll.txt";
    // The -d option makes tshark decode port 6454 as Art-Net, and -V prints the field text that
    // the searches below rely on.
    ASSERT_EQ(0, ::system(("tshark -r " + pcap + " -V -d udp.port==6454,artnet > " + out).c_str()));
    const std::string text = testing_support::ReadFileText(out);
    EXPECT_NE(std::string::npos, text.find("ArtPoll (0x2000)")) << text;
    EXPECT_NE(std::string::npos, text.find("ProtVer: 14")) << text;
    EXPECT_EQ(std::string::npos, text.find("Malformed")) << text;
}

TEST_F(ReceiversLab, VeldcastAndPosiStageNetFromOurSender)
{
    tsVeldcastSocket veld;
    ASSERT_TRUE(m_Lab.RunInHost(2, [&] { ASSERT_TRUE(veld.Open()); }));
    UniverseTable table;
    RecordingUniverse u2;
    table.Put(2, tsUniverseType::Veldcast, &u2);
    RecordingEvents events;
    tsVeldcastReceiveThread veldThread(veld, table, events);
    ASSERT_TRUE(veldThread.Start());

    // Declared before the controller, which is given its address, so the pool outlives it.
    kbPool pool;
    tsPSNController psnWithPool(&pool);
    ASSERT_TRUE(m_Lab.RunInHost(2,
                                [&]
                                {
                                    tsPSNController::Settings s;
                                    s.localAddresses = {Lab::Address(2)};
                                    psnWithPool.Start(s, events);
                                    ASSERT_TRUE(psnWithPool.IsActive());
                                }));

    // Veldcast goes straight to host 2's address, while PosiStageNet goes to a multicast group.
    const pid_t v = m_Lab.Spawn(1, Sender() + " veldcast 198.18.0.2 --universe 2 --fps 44");
    const pid_t p = m_Lab.Spawn(1, Sender() + " psn 236.10.10.10 --fps 20");
    ASSERT_TRUE(u2.WaitFor(3, 10000));
    for (const ReceivedFrame& f : u2.Frames())
    {
        ASSERT_EQ(512u, f.values.size());
        // Recovers the sender's frame offset from channel 0, which holds 2 + frame modulo 256.
        // Adding 256 keeps the subtraction from going below zero: a value of 1 gives (1 + 256 - 2)
        // & 0xFF = 255, and the check below then expects (0 + 2 + 255) & 0xFF = 1 again.
        const unsigned frame = (f.values[0] + 256u - 2u) & 0xFF;
        for (unsigned c = 0; c < 512; ++c)
        {
            ASSERT_EQ((c * 3 + 2 + frame) & 0xFF, f.values[c]) << "channel " << c;
        }
        EXPECT_EQ(Lab::Address(1), f.sender);
    }

    // The posted datagrams are handled where the main window would: on this thread.
    auto pump = [&]
    {
        std::vector<std::vector<std::uint8_t>> got;
        // The swap empties the recorder's list, so each datagram is handled once, and HandlePacket
        // runs after With has returned.
        events.With([&](RecordingEvents& e) { got.swap(e.psn); });
        for (const auto& d : got)
        {
            psnWithPool.HandlePacket(d);
        }
        // The tracker is looked up again on each try because it is absent until a packet
        // describing it has been handled.
        return psnWithPool.FindTracker(3) != nullptr &&
               psnWithPool.FindTracker(3)->Position().x > 2.0f;
    };
    ASSERT_TRUE(WaitUntil(pump, 10000));
    tsPSNTracker* t = psnWithPool.FindTracker(3);
    EXPECT_EQ("Alice", t->Name());
    EXPECT_EQ("Stage", t->System());
    EXPECT_EQ(2.0f, t->Position().y);
    EXPECT_EQ(3u, t->Status());
    // Many packets have named the same tracker by now, yet the pool holds a single object for it.
    EXPECT_EQ(1u, pool.GetCount());

    Lab::Stop(p);
    Lab::Stop(v);
    // Datagrams posted before the senders stopped are used up first; left waiting, they would not
    // have been counted as received before the silence begins.
    pump();
    psnWithPool.OnTimer();
    // Silence is simulated by calling the timer, not by sleeping. With the call above this makes
    // nine calls, which must reach the first limit but not the second; the twelve below bring the
    // total to 21.
    for (int i = 0; i < 8; ++i)
    {
        psnWithPool.OnTimer();
    }
    EXPECT_EQ(2u, t->Status()); // online again after 2 s without data
    for (int i = 0; i < 12; ++i)
    {
        psnWithPool.OnTimer();
    }
    EXPECT_EQ(1u, t->Status()); // lost after 5 s
    psnWithPool.Stop();
    // The tracker pointer t is last read before this point and must not be used once the pool is
    // cleared.
    pool.Clear(true, true);
    EXPECT_FALSE(psnWithPool.IsActive());
}
} // namespace

namespace
{
TEST_F(ReceiversLab, SacnMembershipsSpreadOverSocketsOfTwentyGroups)
{
    std::unique_ptr<tsAcnSocket> acn;
    ASSERT_TRUE(m_Lab.RunInHost(2,
                                [&]
                                {
                                    acn = std::make_unique<tsAcnSocket>(
                                        std::vector<std::uint32_t>{Lab::Address(2)});
                                    for (std::uint32_t u = 1; u <= 45; ++u)
                                    {
                                        ASSERT_TRUE(acn->JoinUniverse(u)) << u;
                                    }
                                }));
    EXPECT_EQ(45u, acn->Memberships());
    // 45 groups at twenty per socket fill two sockets and put the remaining five, 41 to 45, on a
    // third.
    EXPECT_EQ(3u, acn->MembershipSockets());
    // 0 and 64000 are the nearest numbers on either side of the valid range 1-63999.
    EXPECT_FALSE(acn->JoinUniverse(0));
    EXPECT_FALSE(acn->JoinUniverse(64000));

    UniverseTable table;
    RecordingUniverse u1, u45;
    // Universes 1 and 45 are watched because their groups sit on the first and the third socket.
    table.Put(1, tsUniverseType::Sacn, &u1);
    table.Put(45, tsUniverseType::Sacn, &u45);
    RecordingEvents events;
    tsACNReceiveThread thread(*acn, table, events);
    ASSERT_TRUE(thread.Start());
    // Multicast to 239.255.0.U, every universe from 1 to 45 (dest 0.0.0.0 means "its group").
    const pid_t s = m_Lab.Spawn(1, Sender() + " sacn 0.0.0.0 --universe 1 --universes 45 "
                                              "--priority 150 --fps 20");
    ASSERT_TRUE(u45.WaitFor(2, 10000));
    ASSERT_TRUE(u1.WaitFor(2, 10000));
    const ReceivedFrame f = u45.Frames().back();
    EXPECT_EQ(150, f.priority);
    ASSERT_EQ(512u, f.values.size());
    for (unsigned c = 0; c < 512; ++c)
    {
        // Each universe carries its own ramp, shifted by the sequence number. For channel 100 and
        // sequence 10 that is (300 + 45 + 10) & 0xFF = 99, so data from another universe would not
        // match.
        ASSERT_EQ((c * 3 + 45 + f.sequence) & 0xFF, f.values[c]) << c;
    }
    // Leaving runs in host 2 just as joining did, here while the receive thread is using the
    // sockets.
    ASSERT_TRUE(m_Lab.RunInHost(2, [&] { EXPECT_TRUE(acn->LeaveUniverse(45)); }));
    EXPECT_EQ(44u, acn->Memberships());
    EXPECT_EQ(3u, acn->MembershipSockets()) << "41-44 still hold the third socket";
    // The third socket goes with its last group; a later join takes its place again, and
    // the first two sockets' groups keep arriving meanwhile.
    ASSERT_TRUE(m_Lab.RunInHost(2,
                                [&]
                                {
                                    for (std::uint32_t u = 41; u <= 44; ++u)
                                    {
                                        EXPECT_TRUE(acn->LeaveUniverse(u)) << u;
                                    }
                                }));
    // 45 less the one group and then these four leaves 40, exactly two full sockets.
    EXPECT_EQ(40u, acn->Memberships());
    EXPECT_EQ(2u, acn->MembershipSockets());
    // Counted after the third socket has gone, so the wait can only be met by frames that arrive
    // later.
    const std::size_t before = u1.Frames().size();
    ASSERT_TRUE(u1.WaitFor(before + 2, 10000));
    ASSERT_TRUE(m_Lab.RunInHost(2, [&] { EXPECT_TRUE(acn->JoinUniverse(45)); }));
    // The two remaining sockets are full with twenty groups each, so this join has to open
    // another.
    EXPECT_EQ(3u, acn->MembershipSockets());
    // The recorder still holds frames from before the group was left; waiting for a fixed count
    // would succeed at once and prove nothing.
    const std::size_t before45 = u45.Frames().size();
    ASSERT_TRUE(u45.WaitFor(before45 + 2, 10000)) << "the group joined again delivers";
    Lab::Stop(s);
}
} // namespace

namespace
{
// A show's end leaves its universes' groups in one call: each listed group once (a number
// listed twice, one never joined and ones outside 1-63999 change nothing), the emptied
// sockets close, and what was not listed keeps arriving.
TEST_F(ReceiversLab, SacnGroupsOfAShowsUniversesAreLeftInOneCall)
{
    std::unique_ptr<tsAcnSocket> acn;
    // With the loop below the list has 48 entries, but only 44 distinct joined groups: 2 to 45.
    // Universe 1 is deliberately absent.
    std::vector<std::uint32_t> going = {45, 45, 0, 64000, 100};
    for (std::uint32_t u = 2; u <= 44; ++u)
    {
        going.push_back(u);
    }
    ASSERT_TRUE(m_Lab.RunInHost(2,
                                [&]
                                {
                                    acn = std::make_unique<tsAcnSocket>(
                                        std::vector<std::uint32_t>{Lab::Address(2)});
                                    for (std::uint32_t u = 1; u <= 45; ++u)
                                    {
                                        ASSERT_TRUE(acn->JoinUniverse(u)) << u;
                                    }
                                    acn->LeaveUniverses(going);
                                }));
    // The repeated 45 must be counted once: 45 joined less 44 left is 1. That group keeps the
    // first socket open, while the other two are emptied and close.
    EXPECT_EQ(1u, acn->Memberships());
    EXPECT_EQ(1u, acn->MembershipSockets());

    UniverseTable table;
    RecordingUniverse u1;
    table.Put(1, tsUniverseType::Sacn, &u1);
    RecordingEvents events;
    // Here the thread starts only after the groups were left, so it begins with the single
    // remaining socket.
    tsACNReceiveThread thread(*acn, table, events);
    ASSERT_TRUE(thread.Start());
    const pid_t s = m_Lab.Spawn(1, Sender() + " sacn 0.0.0.0 --universe 1 --universes 2 "
                                              "--priority 100 --fps 20");
    ASSERT_TRUE(u1.WaitFor(2, 10000)) << "the group not listed still delivers";
    // A group left through the bulk call can be joined again, which with universe 1 makes two
    // memberships.
    ASSERT_TRUE(m_Lab.RunInHost(2, [&] { EXPECT_TRUE(acn->JoinUniverse(45)); }));
    EXPECT_EQ(2u, acn->Memberships());
    Lab::Stop(s);
}
} // namespace
