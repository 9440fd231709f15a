/*
 * Runs the two receive threads on a fake datagram socket and records which datagrams they pass on.
 * The older thread is tested for its checks of source port and sender address, the newer one for
 * taking the console's address out of the packet. Both tests inject datagrams, wait in Drain until
 * the thread has counted them, and then read the recorder under its lock. The codec's length
 * checks are also called directly, without a thread.
 */
#include <chrono>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "Protocol/tsConsoleCodec.h"
#include "Socket/tsConsoleEvents.h"
#include "Socket/tsMA2ReceiveThread.h"
#include "TessraObjects/Consoles/tsMA2Socket.h"
#include "Socket/tsMA3ReceiveThread.h"
#include "TessraObjects/Consoles/tsMA3Socket.h"
#include "support/FakeDatagramSocket.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_ts_console_receive_test
{

namespace
{
using testing_support::FakeDatagramSocket;
constexpr std::uint32_t Console = 0xC0A80A05; // 192.168.10.5

// Filled on the receive thread and read on the test's thread, so a test must hold the mutex while
// it looks at the vectors.
class Recorder final : public tsConsoleEvents
{
public:
    void MA2Packet(std::vector<std::uint8_t> p, std::uint32_t from) override
    {
        std::lock_guard lock(mutex);
        ma2.emplace_back(std::move(p), from);
    }
    void MA3Packet(std::vector<std::uint8_t> p, std::uint32_t console) override
    {
        std::lock_guard lock(mutex);
        ma3.emplace_back(std::move(p), console);
    }
    std::mutex mutex;
    std::vector<std::pair<std::vector<std::uint8_t>, std::uint32_t>> ma2, ma3;
};

// Builds a datagram that starts with the address, highest byte first: 0xC0A80A05 becomes C0 A8 0A
// 05. The size must be at least 4.
std::vector<std::uint8_t> Ma2(std::uint32_t address, std::size_t size)
{
    std::vector<std::uint8_t> p(size, 0x11);
    p[0] = static_cast<std::uint8_t>(address >> 24);
    p[1] = static_cast<std::uint8_t>(address >> 16);
    p[2] = static_cast<std::uint8_t>(address >> 8);
    p[3] = static_cast<std::uint8_t>(address);
    return p;
}

// Waits until the thread has counted n datagrams since its start, not since the last call, which
// is why callers pass 4 and then 5. It gives up after 500 naps of 2 ms, about a second, without
// failing; the checks that follow must notice.
template <typename T> void Drain(T& t, std::uint64_t n)
{
    for (int i = 0; i < 500 && t.Received() < n; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    t.SetPaused(t.IsPaused());
}

TEST(tsMA2ReceiveThread, FiltersPortAndAddressAndCutsTheCopy)
{
    auto f = std::make_unique<FakeDatagramSocket>();
    FakeDatagramSocket* fake = f.get();
    tsMA2Socket socket(std::move(f), tsMA2Socket::Id);
    ASSERT_TRUE(socket.Open({}));
    Recorder events;
    tsMA2ReceiveThread t(socket, events);
    ASSERT_TRUE(t.Start(50));
    fake->Inject({Console, 29999}, Ma2(Console, 100));     // other source port
    fake->Inject({Console, 29998}, Ma2(Console + 1, 100)); // names another console
    fake->Inject({Console, 29998}, {0xC0, 0xA8});           // short
    fake->Inject({Console, 29998}, Ma2(Console, 1500));
    Drain(t, 4);
    // The next datagram would be accepted by its port and address, so its absence from the
    // recorder is due to the pause alone. Of five injected, just the 1500-byte one is left, cut to
    // 1032.
    t.SetPaused(true);
    fake->Inject({Console, 29998}, Ma2(Console, 20));
    Drain(t, 5);
    std::lock_guard lock(events.mutex);
    ASSERT_EQ(1u, events.ma2.size());
    EXPECT_EQ(1032u, events.ma2[0].first.size());
    EXPECT_EQ(Console, events.ma2[0].second);
}

TEST(tsMA3ReceiveThread, TakesTheConsoleAddressFromThePacket)
{
    auto f = std::make_unique<FakeDatagramSocket>();
    FakeDatagramSocket* fake = f.get();
    tsMA3Socket socket(std::move(f), tsMA3Socket::Id);
    ASSERT_TRUE(socket.Open({}));
    Recorder events;
    tsMA3ReceiveThread t(socket, events);
    ASSERT_TRUE(t.Start(50));
    std::vector<std::uint8_t> p(1500, 0);
    p[2] = 0x08;
    p[3] = 0x81;
    p[8] = 10;
    p[9] = 0;
    p[10] = 0;
    p[11] = 7;
    fake->Inject({0x0A000063, 30020}, p);
    auto other = p;
    other[2] = 0x09;
    fake->Inject({0x0A000063, 30020}, other);
    // Eleven bytes end just before the last byte of the address.
    fake->Inject({0x0A000063, 30020}, std::vector<std::uint8_t>(p.begin(), p.begin() + 11));
    Drain(t, 3);
    std::lock_guard lock(events.mutex);
    ASSERT_EQ(1u, events.ma3.size());
    EXPECT_EQ(1040u, events.ma3[0].first.size());
    EXPECT_EQ(0x0A000007u, events.ma3[0].second);
}

TEST(tsConsoleCodec, ShortDatagramsAreRejectedBeforeAnyField)
{
    std::uint32_t a = 0;
    // Twelve is the first length that holds the address in bytes 8 to 11, so all shorter ones must
    // fail. The older check needs the 4 address bytes at the front, so it is asked only up to
    // length 3.
    for (std::size_t n = 0; n < 12; ++n)
    {
        SCOPED_TRACE(n);
        std::vector<std::uint8_t> d(n, 0);
        if (n < 4)
        {
            EXPECT_EQ(tsConsoleError::TooShort, tsConsoleCodec::CheckMA2(d, 0));
        }
        EXPECT_EQ(tsConsoleError::TooShort, tsConsoleCodec::ParseMA3(d, a));
    }
}
} // namespace

} // namespace objects_ts_console_receive_test
