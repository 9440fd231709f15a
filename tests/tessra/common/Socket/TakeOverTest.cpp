/*
 * Runs the take-over thread against in-memory devices and a fake datagram socket, and checks which
 * ports are streamed, on which step and with what bytes. The fixture chains the fake, a
 * tsVeknetSocket and the thread, which finds its ports through m_List; a test fills the list,
 * ticks, then reads what the fake recorded. Most tests call Tick() on the test thread, where 24
 * ticks make one full cycle of steps; those that call Start() hand the ticking to a worker.
 * Devices live on a test's stack, so a started worker has to be stopped before they go.
 */
#include "Socket/tsVEKNetTakeOverThread.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Socket/tsTakeOverData.h"
#include "Socket/tsTakeOverDevice.h"
#include "Socket/tsTakeOverDeviceList.h"
#include "Socket/tsTakeOverPort.h"
#include "Socket/tsVeknetSocket.h"
#include "support/ByteAssert.h"
#include "support/FakeDatagramSocket.h"

namespace
{
using testing_support::FakeDatagramSocket;
using testing_support::Hex;

// A port whose answers are plain flags, so a test can switch one condition at a time. The flags
// have no lock and are set before a worker can see the port.
struct Port : tsTakeOverPort
{
    bool IsOutputActive() const override { return active; }
    tsTakeOverData& TakeOverData() override { return data; }
    bool IsOutputViewed() const override { return viewed; }
    bool NextRdmTurn() override { return rdmTurn; }
    tsTakeOverData data;
    bool active = true;
    bool viewed = false;
    bool rdmTurn = false;
};

// The ports are held through unique_ptr, so a pointer handed out by TakeOverPortAt() stays good
// even if the vector grows.
struct Device : tsTakeOverDevice
{
    Device(std::string address, int portCount) : address(std::move(address))
    {
        for (int i = 0; i < portCount; ++i)
        {
            ports.push_back(std::make_unique<Port>());
        }
    }
    bool IsTakeOverOnline() const override { return online; }
    std::size_t TakeOverPortCount() const override { return ports.size(); }
    tsTakeOverPort* TakeOverPortAt(std::size_t i) override { return ports[i].get(); }
    std::size_t TakeOverSlaveUnitCount() const override { return units.size(); }
    // Gives null for a port index past the end of the unit. The unit index itself is not checked
    // and must be below TakeOverSlaveUnitCount().
    tsTakeOverPort* TakeOverSlaveUnitPort(std::size_t unit, std::size_t i) override
    {
        return i < units[unit].size() ? units[unit][i].get() : nullptr;
    }
    // Writes the port number, counted from minPort, into byte 8 of the request. With minPort 4,
    // number 3 is refused and leaves the request untouched, while number 6 is written as 2.
    bool PreparePortRequest(int number, std::span<std::uint8_t> request) override
    {
        if (number < minPort)
        {
            return false;
        }
        request[8] = static_cast<std::uint8_t>(number - minPort);
        return true;
    }
    std::string TakeOverAddress() const override { return address; }

    std::string address;
    bool online = true;
    int minPort = 0;
    std::vector<std::unique_ptr<Port>> ports;
    std::vector<std::vector<std::unique_ptr<Port>>> units;
};

struct List : tsTakeOverDeviceList
{
    bool ForEachTakeOverDevice(const std::function<void(tsTakeOverDevice&)>& visit) override
    {
        // A held mutex makes the call return false without visiting anything, instead of waiting.
        // The lock is kept through the whole loop, so a visitor must not take it again.
        std::unique_lock lock(mutex, std::try_to_lock);
        if (!lock.owns_lock())
        {
            return false;
        }
        for (Device* d : devices)
        {
            visit(*d);
        }
        return true;
    }
    std::mutex mutex;
    std::vector<Device*> devices;
};

class TakeOverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto f = std::make_unique<FakeDatagramSocket>();
        // The plain pointer is taken before the move, because the socket owns the fake from then
        // on.
        m_Fake = f.get();
        m_Socket = std::make_unique<tsVeknetSocket>(std::move(f));
        ASSERT_TRUE(m_Socket->Open());
        m_Thread = std::make_unique<tsVEKNetTakeOverThread>(*m_Socket, m_List);
    }
    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            m_Thread->Tick();
        }
    }
    // (port byte, opcode) of every datagram sent so far, then forgotten.
    std::vector<std::pair<int, int>> Sent()
    {
        std::vector<std::pair<int, int>> out;
        for (const auto& d : m_Fake->Sent())
        {
            // Byte 7 is only the low half of the two-byte opcode, which is enough to tell 0x50
            // from 0x80.
            out.push_back({d.data[8], d.data[7]});
        }
        m_Fake->ClearSent();
        return out;
    }

    FakeDatagramSocket* m_Fake = nullptr;
    std::unique_ptr<tsVeknetSocket> m_Socket;
    List m_List;
    // Declared last so that it is destroyed first, while the socket and the list it was built on
    // still exist.
    std::unique_ptr<tsVEKNetTakeOverThread> m_Thread;
};

TEST_F(TakeOverTest, EmitsTheExactTakeOverPacketOnceForChangedData)
{
    Device d("198.18.0.20", 8);
    m_List.devices = {&d};
    d.ports[2]->data.SetSourceValue(0, 255, tsTakeOverData::Primary);
    d.ports[2]->data.SetSourceValue(9, 0x42, tsTakeOverData::Secondary);
    // One whole cycle gives each of the eight ports its visit; only port 2 holds take-over values,
    // so a single datagram is expected.
    Ticks(24);
    const auto sent = m_Fake->Sent();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(0xC6120014u, sent[0].to.address);
    EXPECT_EQ(6517, sent[0].to.port);
    // The header ends with the port index 2 and two fixed bytes. The full size is 12 header bytes,
    // 512 channel values and 64 mask bytes, 588 in all.
    std::vector<std::uint8_t> expected = Hex("00 36 93 16 00 01 00 50 02 00 13 88");
    expected.resize(588, 0);
    expected[12 + 0] = 255;
    expected[12 + 9] = 0x42;
    expected[524 + 0] = 0x01;
    // The mask has one bit per channel, lowest bit first: channel 9 is bit 1 of mask byte 1, hence
    // 0x02 at 524 + 1.
    expected[524 + 1] = 0x02;
    EXPECT_BYTES_EQ(expected, sent[0].data);
    m_Fake->ClearSent();
    Ticks(24 * 3); // unchanged, no refresh due yet
    EXPECT_TRUE(m_Fake->Sent().empty());
}

TEST_F(TakeOverTest, EightPortsAreServicedOnStepsZeroToSeven)
{
    Device d("198.18.0.20", 8);
    m_List.devices = {&d};
    for (auto& p : d.ports)
    {
        // A viewed port sends on each visit even without take-over data, which makes the visits
        // themselves observable.
        p->viewed = true;
    }
    std::vector<int> stepsWithTraffic;
    for (int step = 0; step < 24; ++step)
    {
        m_Thread->Tick();
        if (!Sent().empty())
        {
            stepsWithTraffic.push_back(step);
        }
    }
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}), stepsWithTraffic);
}

TEST_F(TakeOverTest, RefreshReachesEveryPortOfTheCycle)
{
    // 20 ports, so indexes above 7 are there too: each gets its refresh in every second.
    Device d("198.18.0.20", 20);
    m_List.devices = {&d};
    for (auto& p : d.ports)
    {
        p->data.SetSourceValue(1, 1, tsTakeOverData::Control);
    }
    Ticks(24);
    EXPECT_EQ(20u, Sent().size()); // the first change
    for (int second = 0; second < 3; ++second)
    {
        SCOPED_TRACE(second);
        // 200 ticks are eight cycles of 24 and eight steps more, so a port is visited at least
        // eight times, yet it must send just once: unchanged data goes out only when a refresh is
        // due.
        Ticks(200);
        std::vector<int> ports;
        for (auto [port, opcode] : Sent())
        {
            EXPECT_EQ(0x50, opcode);
            ports.push_back(port);
        }
        // The order of the refreshes is left open. After sorting, equality with 0 to 19 shows that
        // no port is missing and none came twice.
        std::sort(ports.begin(), ports.end());
        ASSERT_EQ(20u, ports.size());
        for (int i = 0; i < 20; ++i)
        {
            EXPECT_EQ(i, ports[static_cast<std::size_t>(i)]);
        }
    }
}

TEST_F(TakeOverTest, MergeOrderIsControlPrimarySecondaryTertiary)
{
    tsTakeOverData data;
    data.SetSourceValue(0, 10, tsTakeOverData::Primary);
    data.SetSourceValue(0, 20, tsTakeOverData::Control);
    data.SetSourceValue(1, 30, tsTakeOverData::Primary);
    data.SetSourceValue(1, 40, tsTakeOverData::Secondary);
    data.SetSourceValue(2, 50, tsTakeOverData::Tertiary);
    data.SetSourceValue(3, 60, tsTakeOverData::Secondary);
    // The value -1 withdraws the source from the channel. Nobody else holds channel 3, so it
    // merges to 0 with its mask bit clear.
    data.SetSourceValue(3, -1, tsTakeOverData::Secondary);
    data.SetSourceValue(512, 1, tsTakeOverData::Primary); // out of range: ignored
    tsTakeOverData::Values v;
    tsTakeOverData::Mask m;
    // Merged() only looks: the change flag is still set afterwards. TakeForSending() is the call
    // that clears it.
    data.Merged(v, m);
    EXPECT_EQ(20, v[0]);
    EXPECT_EQ(30, v[1]);
    EXPECT_EQ(50, v[2]);
    EXPECT_EQ(0, v[3]);
    // Channels 0, 1 and 2 are taken over, so bits 0 to 2 are set: 1 + 2 + 4 = 7.
    EXPECT_EQ(0x07, m[0]);
    EXPECT_TRUE(data.HasTakeOver());
    EXPECT_TRUE(data.TakeOverChanged());
    data.TakeForSending(v, m);
    EXPECT_FALSE(data.TakeOverChanged());
    data.ClearAll();
    EXPECT_FALSE(data.HasTakeOver());
    EXPECT_TRUE(data.TakeOverChanged()); // cleared channels must reach the device too
}

TEST_F(TakeOverTest, SkipsWhatMustNotBeStreamed)
{
    Device offline("198.18.0.21", 4);
    offline.online = false;
    Device refusing("198.18.0.22", 4);
    refusing.minPort = 4; // takes only port numbers 4 to 7
    Device inactive("198.18.0.23", 4);
    Device rdm("198.18.0.24", 4);
    // All four devices carry changed data that would normally be sent, so silence can only come
    // from the one condition each of them fails.
    for (Device* d : {&offline, &refusing, &inactive, &rdm})
    {
        for (auto& p : d->ports)
        {
            p->data.SetSourceValue(0, 1, tsTakeOverData::Primary);
        }
    }
    for (auto& p : inactive.ports)
    {
        p->active = false;
        // Viewed as well, to show that an inactive output stays silent even when someone is
        // looking at it.
        p->viewed = true;
    }
    for (auto& p : rdm.ports)
    {
        p->rdmTurn = true;
    }
    m_List.devices = {&offline, &refusing, &inactive, &rdm};
    Ticks(24);
    EXPECT_TRUE(m_Fake->Sent().empty());
}

TEST_F(TakeOverTest, ViewedPortsAskForOutputOnEveryVisit)
{
    Device d("198.18.0.20", 2);
    d.ports[1]->viewed = true;
    m_List.devices = {&d};
    // Two cycles visit port 1 twice and give two equal requests. Port 0 is neither viewed nor
    // taken over and sends nothing.
    Ticks(48);
    const auto sent = Sent();
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ((std::pair<int, int>{1, 0x80}), sent[0]);
    EXPECT_EQ(sent[0], sent[1]);
}

TEST_F(TakeOverTest, SlaveUnitPortsGoOutWithTheirUnitNumbers)
{
    Device sw("198.18.0.30", 10);
    sw.units.resize(2);
    for (auto& unit : sw.units)
    {
        for (int i = 0; i < 8; ++i)
        {
            unit.push_back(std::make_unique<Port>());
            unit.back()->viewed = true;
        }
    }
    m_List.devices = {&sw};
    // A single tick serves one port of each slave unit. The port byte is 16 for the first port of
    // unit 0 and 32 for that of unit 1; the ten ports of the device itself are not viewed and stay
    // silent.
    m_Thread->Tick(); // step 0
    const auto sent = Sent();
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(16, sent[0].first);
    EXPECT_EQ(32, sent[1].first);
}

TEST_F(TakeOverTest, BusyListSkipsTheTickAndPausedThreadSendsNothing)
{
    Device d("198.18.0.20", 1);
    d.ports[0]->viewed = true;
    m_List.devices = {&d};
    {
        std::lock_guard hold(m_List.mutex);
        m_Thread->Tick();
        // The step does not advance when the list could not be visited, so the ports due on it are
        // served by a later tick and not skipped for a cycle.
        EXPECT_EQ(0, m_Thread->Step());
    }
    EXPECT_TRUE(m_Fake->Sent().empty());

    // Paused before Start(), so the worker has no chance to send before the pause takes hold.
    m_Thread->SetPaused(true);
    ASSERT_TRUE(m_Thread->Start());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(m_Fake->Sent().empty());
    m_Thread->SetPaused(false);
    for (int i = 0; i < 1000 && m_Fake->Sent().empty(); ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(m_Fake->Sent().empty());
    // Stopped here because the list still points to d, which ends with this test.
    m_Thread->Stop();
    EXPECT_FALSE(m_Thread->IsRunning());
}

TEST_F(TakeOverTest, SleepsWhileNoDeviceIsOnlineAndWakesWhenOneComes)
{
    Device offline("198.18.0.21", 2);
    offline.online = false;
    offline.ports[0]->viewed = true;
    m_List.devices = {&offline};
    Ticks(3);
    // Each tick that finds no device online adds one to the idle count.
    EXPECT_EQ(3, m_Thread->IdleTicks());
    EXPECT_TRUE(m_Fake->Sent().empty());

    ASSERT_TRUE(m_Thread->Start());
    bool asleep = false;
    for (int i = 0; i < 1000 && !asleep; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        asleep = m_Thread->IsSleeping();
    }
    ASSERT_TRUE(asleep) << "a cycle without a device online ends in a sleep";

    Device d("198.18.0.20", 1);
    d.ports[0]->viewed = true;
    {
        std::lock_guard hold(m_List.mutex);
        // The worker may be walking the list at this moment, so the vector is only replaced under
        // its mutex.
        m_List.devices = {&offline, &d};
    }
    m_Thread->Wake();
    for (int i = 0; i < 1000 && m_Fake->Sent().empty(); ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(m_Fake->Sent().empty());
    EXPECT_FALSE(m_Thread->IsSleeping());
    m_Thread->Stop();
    // Meeting an online device has set the idle count back from at least 3 to 0.
    EXPECT_EQ(0, m_Thread->IdleTicks());
}

// The user-interface thread writes sources while the worker merges and sends; under
// ThreadSanitizer this shows the arrays are only touched under the port's lock.
TEST_F(TakeOverTest, SourcesChangeWhileTheThreadStreams)
{
    Device d("198.18.0.20", 4);
    m_List.devices = {&d};
    ASSERT_TRUE(m_Thread->Start());
    for (int round = 0; round < 2000; ++round)
    {
        for (auto& p : d.ports)
        {
            // The round picks channel, value and source together. Since 512 is a multiple of both
            // 256 and 4, a channel gets the same value from the same source whenever its turn
            // comes.
            p->data.SetSourceValue(round % 512, round % 256, round % 4);
        }
    }
    m_Thread->Stop();
    // A full cycle by hand after the worker has ended makes sure that something was sent, however
    // little time the worker got.
    Ticks(24);
    tsTakeOverData::Values v;
    tsTakeOverData::Mask m;
    d.ports[0]->data.Merged(v, m);
    // Channel 463 is written in rounds 463, 975, 1487 and 1999, each time with 207 from source 3,
    // so no other source competes in the merge.
    EXPECT_EQ(1999 % 256, v[1999 % 512]); // the last control value set there
    EXPECT_GT(m_Socket->SentDatagrams(), 0u);
}
} // namespace
