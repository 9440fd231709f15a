// The RDM turn of one device port: the request packet, the sequence, the turn timer, resends
// and strikes over a fake queue, and the lock between the turn's thread and the answers'.
#include "Devices/tsPortRdmTurn.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace
{
// Plays everything around a turn by hand: Tick stands in for the clock, the fakes for the queue
// and its devices, and a sender callback for the wire. Run takes a queued device, sends its
// request and goes to Waiting. From there EndTurn frees the turn, or enough ticked time brings two
// resends and then a strike, after which the next device gets its turn. Send can also be called
// directly, which shows the packet layout and the sequence without a queue.
tsPortRdmTurn::Request MakeRequest(std::uint8_t length, int subDevice = 0, std::uint8_t fill = 0x5A)
{
    tsPortRdmTurn::Request request{};
    // The fill goes in first, as it would wipe the header bytes set below. A nonzero fill also
    // marks the payload, so a test can tell whose request was sent and where copying stopped.
    request.fill(fill);
    request[0] = 0xCC;
    request[1] = length;
    // The sub-device number is stored high byte first: 3 becomes 0 and 3. Zero is the root device,
    // which leaves no sub-device request pending.
    request[17] = static_cast<std::uint8_t>(subDevice >> 8);
    request[18] = static_cast<std::uint8_t>(subDevice & 0xFF);
    return request;
}

// A device whose requests are lined up by the test. Taking a request removes it, so a resend can't
// be fetched from here again and has to come from the copy the turn keeps.
class FakeDevice final : public tsPortRdmTurn::Device
{
public:
    explicit FakeDevice(int port) : m_Port(port) {}
    int TurnDevicePort() const override { return m_Port; }
    std::optional<tsPortRdmTurn::Request> TakeTurnRequest() override
    {
        if (m_Requests.empty())
        {
            return std::nullopt;
        }
        const tsPortRdmTurn::Request r = m_Requests.front();
        m_Requests.pop_front();
        return r;
    }
    int m_Port;
    std::deque<tsPortRdmTurn::Request> m_Requests;
};

// Hands out devices in the order they were queued and holds plain pointers, so the test's devices
// must outlive it. A strike is only recorded; the device isn't queued again.
class FakeQueue final : public tsPortRdmTurn::Queue
{
public:
    tsPortRdmTurn::Device* PopTurnDevice() override
    {
        if (m_Devices.empty())
        {
            return nullptr;
        }
        tsPortRdmTurn::Device* d = m_Devices.front();
        m_Devices.pop_front();
        return d;
    }
    void StrikeTurnDevice(tsPortRdmTurn::Device* device) override { m_Strikes.push_back(device); }
    std::deque<tsPortRdmTurn::Device*> m_Devices;
    std::vector<tsPortRdmTurn::Device*> m_Strikes;
};

class PortRdmTurn : public testing::Test
{
protected:
    void SetUp() override
    {
        // The span doesn't own its bytes, so each packet is copied and can still be compared after
        // later sends.
        m_Turn.SetSender([this](std::span<const std::uint8_t> packet)
                         { m_Sent.emplace_back(packet.begin(), packet.end()); });
    }
    // Ticks a whole turn wait in one step. Reaching the wait exactly is enough for Run to act,
    // even from a timer at 0. The false leaves the hold-off untouched.
    void PassTurnWait() { m_Turn.Tick(tsPortRdmTurn::TurnWaitMs, false); }

    tsPortRdmTurn m_Turn;
    std::vector<std::vector<std::uint8_t>> m_Sent;
};
} // namespace

TEST(PortRdmTurnTimer, TickGrowsTheTurnTimerUntil200)
{
    tsPortRdmTurn turn;
    turn.Tick(190, false);
    EXPECT_EQ(190, turn.GetTimer());
    // 190 is still below 200, so the full 30 ms is added and the timer lands on 220 instead of
    // being clipped to 200.
    turn.Tick(30, false);
    EXPECT_EQ(220, turn.GetTimer());
    turn.Tick(30, false);
    EXPECT_EQ(220, turn.GetTimer()) << "never grows once it passed 200";
    turn.Tick(-5, false);
    EXPECT_EQ(220, turn.GetTimer());
}

TEST(PortRdmTurnTimer, HoldOffCountsDownOnlyWhenItRuns)
{
    tsPortRdmTurn turn;
    turn.HoldOff(tsPortRdmTurn::HoldOffMs);
    // The flag decides whether the hold-off counts: with false all 1000 ms remain, with true the
    // next 300 ms bring it to 700.
    turn.Tick(300, false);
    EXPECT_EQ(1000, turn.GetHoldOff());
    turn.Tick(300, true);
    EXPECT_EQ(700, turn.GetHoldOff());
    turn.Tick(5000, true);
    EXPECT_EQ(0, turn.GetHoldOff()) << "not below 0";
}

TEST_F(PortRdmTurn, RequestPacketCarriesPortSequenceAndTheMessageLength)
{
    const tsPortRdmTurn::Request request = MakeRequest(26, 3);
    // Gives the timer a value other than 0, so that the check after the send shows a real restart.
    m_Turn.Tick(150, false);
    EXPECT_TRUE(m_Turn.Send(request, 2, true));
    ASSERT_EQ(1u, m_Sent.size());
    const std::vector<std::uint8_t>& packet = m_Sent[0];
    ASSERT_EQ(tsPortRdmTurn::PacketBytes, packet.size());
    EXPECT_EQ(0x00, packet[6]);
    EXPECT_EQ(0xB2, packet[7]);
    EXPECT_EQ(2, packet[8]);
    EXPECT_EQ(0, packet[9]);
    EXPECT_TRUE(std::equal(request.begin(), request.begin() + 26, packet.begin() + 10));
    // The 26 message bytes fill packet bytes 10 to 35. Byte 36 would hold the fill 0x5A if more of
    // the request had been copied.
    EXPECT_EQ(0, packet[10 + 26]) << "only the message length is copied";
    EXPECT_TRUE(std::all_of(packet.begin() + 36, packet.end(), [](auto b) { return b == 0; }));
    EXPECT_TRUE(m_Turn.IsSubDeviceRequestPending());
    EXPECT_EQ(0, m_Turn.GetTimer());
    EXPECT_EQ(1, m_Turn.GetSequence());

    // An answer settles the pending sub-device request.
    m_Turn.SettleSubDevice();
    EXPECT_FALSE(m_Turn.IsSubDeviceRequestPending());

    // The sequence wraps after 255.
    for (int i = 1; i < 256; ++i)
    {
        m_Turn.Send(MakeRequest(24), 0, true);
    }
    m_Turn.Send(MakeRequest(24), 0, true);
    ASSERT_EQ(257u, m_Sent.size());
    EXPECT_EQ(255, m_Sent[255][9]);
    EXPECT_EQ(0, m_Sent[256][9]);
    EXPECT_FALSE(m_Turn.IsSubDeviceRequestPending()) << "root-device requests";
}

TEST_F(PortRdmTurn, NothingLeavesWhileRdmIsSwitchedOff)
{
    m_Turn.Tick(150, false);
    EXPECT_FALSE(m_Turn.Send(MakeRequest(24), 0, false));
    EXPECT_TRUE(m_Sent.empty());
    // A refused send must leave no trace: the timer isn't restarted and no sequence number is used
    // up.
    EXPECT_EQ(150, m_Turn.GetTimer());
    EXPECT_EQ(0, m_Turn.GetSequence());
    EXPECT_FALSE(m_Turn.Send({}, 0, true));
    EXPECT_TRUE(m_Sent.empty()) << "no request";
    const std::uint8_t one[] = {0xCC};
    EXPECT_FALSE(m_Turn.Send(one, 0, true)) << "no length byte";
}

TEST_F(PortRdmTurn, TurnSendsResendsTwiceThenStrikesAndMovesOn)
{
    FakeDevice a(3);
    FakeDevice b(0);
    // The fills 0x11 and 0x22 tell later whose request a packet holds.
    a.m_Requests.push_back(MakeRequest(24, 0, 0x11));
    b.m_Requests.push_back(MakeRequest(24, 0, 0x22));
    FakeQueue queue;
    queue.m_Devices = {&a, &b};

    m_Turn.HoldOff(tsPortRdmTurn::HoldOffMs);
    EXPECT_FALSE(m_Turn.Run(queue, true));
    EXPECT_TRUE(m_Sent.empty()) << "the discovery hold-off of 1000 ms";
    // Leaves 1 ms of the hold-off, so the run just below still has to stay silent; the next tick
    // uses up the last one.
    m_Turn.Tick(999, true);
    m_Turn.Run(queue, true);
    EXPECT_TRUE(m_Sent.empty());
    m_Turn.Tick(1, true);
    EXPECT_TRUE(m_Turn.Run(queue, true));
    ASSERT_EQ(1u, m_Sent.size());
    EXPECT_EQ(&a, m_Turn.Current());
    EXPECT_EQ(tsPortRdmTurn::Waiting, m_Turn.GetState());
    EXPECT_EQ(3, m_Sent[0][8]) << "the device's port number";
    EXPECT_EQ(1, m_Sent[0][9]) << "the turn counts the sequence up before sending";
    EXPECT_EQ(0x11, m_Sent[0][10 + 20]);

    // The send restarted the timer, so it now stands at 150, short of the turn wait.
    m_Turn.Tick(150, true);
    EXPECT_FALSE(m_Turn.Run(queue, true));
    EXPECT_EQ(1u, m_Sent.size()) << "still waiting";
    // Device A has no request left in its own list by now, so these packets prove that the turn
    // kept a copy. A resend leaves the device and the state alone and only raises the retry count.
    for (int resend = 1; resend <= 2; ++resend)
    {
        SCOPED_TRACE(resend);
        PassTurnWait();
        EXPECT_TRUE(m_Turn.Run(queue, true));
        ASSERT_EQ(1u + static_cast<std::size_t>(resend), m_Sent.size());
        EXPECT_EQ(0x11, m_Sent.back()[10 + 20]) << "the kept request again";
        EXPECT_EQ(resend, m_Turn.GetRetryCount());
    }
    // Three sends without an answer: a strike, and B's turn at once.
    PassTurnWait();
    // One call does both steps: it strikes A and sends B's first request. That makes four packets,
    // three for A and one for B, and the retry count starts again at 0 for B.
    m_Turn.Run(queue, true);
    EXPECT_EQ(std::vector<tsPortRdmTurn::Device*>{&a}, queue.m_Strikes);
    ASSERT_EQ(4u, m_Sent.size());
    EXPECT_EQ(0x22, m_Sent.back()[10 + 20]);
    EXPECT_EQ(&b, m_Turn.Current());
    EXPECT_EQ(0, m_Turn.GetRetryCount());

    // B answers: idle, and nothing else waits.
    m_Turn.EndTurn();
    EXPECT_EQ(tsPortRdmTurn::Idle, m_Turn.GetState());
    EXPECT_FALSE(m_Turn.Run(queue, true));
    EXPECT_EQ(4u, m_Sent.size());
}

// The turn holds a plain pointer to its device, so a device that goes away has to be forgotten
// first. Forget acts only on the device whose turn it is, while Reset drops whichever one holds
// it.
TEST_F(PortRdmTurn, ForgottenOrResetDeviceNoLongerHoldsTheTurn)
{
    FakeDevice a(0);
    FakeDevice b(1);
    a.m_Requests.push_back(MakeRequest(24));
    FakeQueue queue;
    queue.m_Devices = {&a};
    ASSERT_TRUE(m_Turn.Run(queue, true));
    m_Turn.Forget(&b);
    EXPECT_EQ(&a, m_Turn.Current()) << "another device leaves the turn alone";
    m_Turn.Forget(&a);
    EXPECT_EQ(nullptr, m_Turn.Current());
    EXPECT_EQ(tsPortRdmTurn::Idle, m_Turn.GetState());

    // The first run took the earlier request out of the device, so a second turn needs a new one.
    a.m_Requests.push_back(MakeRequest(24));
    queue.m_Devices = {&a};
    ASSERT_TRUE(m_Turn.Run(queue, true));
    m_Turn.Reset();
    EXPECT_EQ(nullptr, m_Turn.Current());
    EXPECT_EQ(tsPortRdmTurn::Idle, m_Turn.GetState());
    // Past the wait, an idle turn strikes no one.
    PassTurnWait();
    m_Turn.Run(queue, true);
    EXPECT_TRUE(queue.m_Strikes.empty());
}

TEST_F(PortRdmTurn, QueuedDeviceWithoutARequestStartsNoTurn)
{
    FakeDevice a(0);
    FakeQueue queue;
    queue.m_Devices = {&a};
    EXPECT_FALSE(m_Turn.Run(queue, true));
    EXPECT_EQ(tsPortRdmTurn::Idle, m_Turn.GetState());
    EXPECT_EQ(nullptr, m_Turn.Current());
    EXPECT_TRUE(m_Sent.empty());
}

TEST_F(PortRdmTurn, LockHeldOnAnotherThreadMakesTheWaitAndTheTurnGiveUp)
{
    FakeDevice a(0);
    a.m_Requests.push_back(MakeRequest(24));
    FakeQueue queue;
    queue.m_Devices = {&a};
    std::mutex m;
    std::condition_variable cv;
    bool held = false;
    bool release = false;
    // The lock is taken on a second thread because a std::timed_mutex must not be tried again by
    // the thread that owns it. Waiting on the condition variable gives up only m, so the turn's
    // lock stays held until release is set.
    std::thread holder(
        [&]
        {
            const std::lock_guard<std::timed_mutex> lock(m_Turn.Lock());
            std::unique_lock<std::mutex> l(m);
            held = true;
            cv.notify_all();
            cv.wait(l, [&] { return release; });
        });
    {
        std::unique_lock<std::mutex> l(m);
        // Without this wait the main thread could try the lock before the holder has it, and the
        // checks below would fail by chance.
        cv.wait(l, [&] { return held; });
    }
    const auto start = std::chrono::steady_clock::now();
    // Until the join these checks must be EXPECT: an ASSERT that returned early would destroy a
    // joinable std::thread, which ends the program.
    EXPECT_FALSE(m_Turn.LockWithin().owns_lock());
    EXPECT_GE(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(tsPortRdmTurn::QueueWaitMs));
    EXPECT_FALSE(m_Turn.Run(queue, true)) << "the turn does not wait for the lock";
    // Run gave up before it popped anything, so the device isn't lost and gets its turn once the
    // lock is free.
    EXPECT_EQ(1u, queue.m_Devices.size());
    {
        const std::lock_guard<std::mutex> l(m);
        release = true;
    }
    cv.notify_all();
    // After the join the holder's lock is certainly released, so the next try can't race with it.
    holder.join();
    // The returned lock is a temporary and lets go at the end of this statement, which leaves the
    // lock free for Run.
    EXPECT_TRUE(m_Turn.LockWithin().owns_lock());
    EXPECT_TRUE(m_Turn.Run(queue, true));
    EXPECT_EQ(1u, m_Sent.size());
}

TEST(PortRdmTurnThreads, TurnTakenOnOneThreadIsReleasedOnAnother)
{
    // The turn runs on its own thread; answers end each turn from this one, without the
    // lock. Every request is sent once: an answer frees the turn before its wait runs out.
    constexpr int Devices = 200;
    tsPortRdmTurn turn;
    std::atomic<int> sent{0};
    // The sender is called from Run on the turn's thread while the test reads the count here,
    // hence the atomic.
    turn.SetSender([&](std::span<const std::uint8_t>) { sent.fetch_add(1); });
    std::vector<FakeDevice> devices;
    devices.reserve(Devices);
    FakeQueue queue;
    for (int i = 0; i < Devices; ++i)
    {
        devices.emplace_back(i % 4);
        devices.back().m_Requests.push_back(MakeRequest(24, 0, static_cast<std::uint8_t>(i)));
    }
    {
        const std::lock_guard<std::timed_mutex> lock(turn.Lock());
        // The queue keeps pointers into the vector, so they are taken after the last device is
        // added; the vector must not grow from here on.
        for (FakeDevice& d : devices)
        {
            queue.m_Devices.push_back(&d);
        }
    }
    std::atomic<bool> stop{false};
    std::thread turnThread(
        [&]
        {
            while (!stop.load())
            {
                turn.Run(queue, true);
                std::this_thread::yield();
            }
        });
    int answered = 0;
    // Bounds the loop, so a stuck turn ends in a failed count rather than a test that hangs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (answered < Devices && std::chrono::steady_clock::now() < deadline)
    {
        // Both conditions are needed to answer each turn once: Waiting alone doesn't show that
        // this turn's packet has gone out, and the count alone doesn't show that the turn is ready
        // to be ended. No Tick is called in this test, so a slow machine can't cause a resend.
        if (turn.GetState() == tsPortRdmTurn::Waiting && sent.load() == answered + 1)
        {
            turn.SettleSubDevice();
            turn.EndTurn();
            ++answered;
        }
        std::this_thread::yield();
    }
    stop.store(true);
    turnThread.join();
    EXPECT_EQ(Devices, answered);
    EXPECT_EQ(Devices, sent.load()) << "no resend: the timer never passed its wait";
    const std::lock_guard<std::timed_mutex> lock(turn.Lock());
    EXPECT_TRUE(queue.m_Devices.empty());
    // The turn's thread has been joined, so the queue can't change between these checks.
    EXPECT_TRUE(queue.m_Strikes.empty());
    // Run counts once before sending and Send once more: 200 turns make 400, which wraps to 144 in
    // a byte.
    EXPECT_EQ(static_cast<std::uint8_t>(2 * Devices), turn.GetSequence())
        << "each turn counts the sequence twice";
}
