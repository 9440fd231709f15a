/*
 * Drives the two console sockets by passing built datagrams to HandlePacket and checks what turns
 * up in the object pool and in the global gConsoleList. An item first heard by the older listener
 * (ma2) goes straight into the pool, while one heard by the newer listener (ma3) is parked in
 * gConsoleList and moved by a later packet. Both listeners share one pool and one fake clock, so
 * time passes only when a test advances it. One test runs the longer path instead: fake transport,
 * receive thread, queued wx event, window handler, HandlePacket.
 */
#include <memory>

#include <gtest/gtest.h>
#include <wx/app.h>

#include "tessra/common/Protocol/ConsolePackets.h"
#include "Object/kbPool.h"
#include "Protocol/tsConsoleCodec.h"
#include "Socket/tsConsoleWxEvents.h"
#include "Socket/tsMA2DeviceEvent.h"
#include "Socket/tsMA2ReceiveThread.h"
#include "TessraObjects/Consoles/tsMA2Socket.h"
#include "Socket/tsMA3DeviceEvent.h"
#include "TessraObjects/Consoles/tsMA3Socket.h"
#include "TessraObjects/Consoles/tsConsoleItemList.h"
#include "TessraObjects/Consoles/tsMA2NetworkItem.h"
#include "TessraObjects/Consoles/tsMA3NetworkItem.h"
#include "support/FakeClock.h"
#include "support/FakeDatagramSocket.h"
#include "support/WaitUntil.h"
#include "support/WxTest.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_console_listener_test
{

namespace
{
using namespace console_packets;
using testing_support::FakeClock;

constexpr std::uint32_t Desk = Ip(192, 168, 0, 9);

/// The main window as far as the console events go: a handler whose queue can be drained.
class Window : public wxEvtHandler
{
public:
    // The application's list of handlers with pending events is read under its lock; this
    // handler's own queue is not, while the receive thread appends to it.
    void Drain() { wxAppConsole::GetInstance()->ProcessPendingEvents(); }
};

// Both listeners hang on the same pool, so a test can see how a change made through one shows in
// the lists of the other. The clock and the pool are declared before the sockets and therefore
// outlive them.
class ConsoleListenerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing_support::EnsureWxBase();
        // The services are static state shared by the whole process, so they are put back to their
        // defaults both before and after a test; otherwise one test's settings would reach the
        // next.
        tsNetworkItem::Services() = tsNetworkItemServices();
        ma2.SetClock(&clock);
        ma3.SetClock(&clock);
        ma2.AttachPool(&pool);
        ma3.AttachPool(&pool);
    }
    void TearDown() override
    {
        // Detached first, so that the listeners no longer follow the pool while it is emptied
        // below.
        ma2.DetachPool();
        ma3.DetachPool();
        // Held consoles are in the global list and not in the pool, so pool.Clear cannot reach
        // them; left there, they would show up in the next test's gConsoleList.
        DeleteHeldConsoles();
        pool.Clear(false, true);
        tsNetworkItem::Services() = tsNetworkItemServices();
    }
    std::size_t PoolConsoles()
    {
        kbObjectWithPropertiesPool found;
        pool.GetFilteredObjects(&found, tsConsoleListener::ConsoleFilter);
        return found.size();
    }

    FakeClock clock{1'000'000};
    kbPool pool;
    tsMA2Socket ma2;
    tsMA3Socket ma3;
};

TEST_F(ConsoleListenerTest, OlderFirstPacketCreatesThePooledItemAndLaterOnesFindIt)
{
    // The item reports a session number one above the number given to the packet builder: 2 here
    // becomes 3, and the later 4 becomes 5.
    ma2.HandlePacket(MA2Console(Desk, 2, U"Desk"), Desk);
    ASSERT_EQ(pool.GetCount(), 1u);
    auto* item = dynamic_cast<tsMA2NetworkItem*>(pool.GetObjects()[0]);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(ma2.GetConsoles(), kbObjectWithPropertiesPool{item});
    EXPECT_EQ(item->GetIpAddress(), Desk);
    EXPECT_EQ(item->GetIpAddressText(), "192.168.0.9");
    EXPECT_EQ(item->GetName(), "Desk");
    EXPECT_EQ(item->GetSessionNumber(), 3u);
    EXPECT_EQ(item->GetStatus(), tsNetworkItemStatus::LoadedFromFile);
    EXPECT_TRUE(item->IsSettled());
    EXPECT_EQ(item->GetCreatedAt(), 1'000'000);

    // Both packets come from the address already in the pool, so they update that item and the
    // count stays at 1.
    ma2.HandlePacket(MA2Status(Desk, Ip(10, 0, 0, 9)), Desk);
    ma2.HandlePacket(MA2Console(Desk, 4, U"Desk"), Desk);
    EXPECT_EQ(pool.GetCount(), 1u);
    EXPECT_EQ(item->GetEthercon2Ip(), "10.0.0.9");
    EXPECT_EQ(item->GetSessionNumber(), 5u);

    ma2.HandlePacket(MA2Console(Ip(10, 5, 0, 1), 2, U"Far"), Ip(10, 5, 0, 1));
    EXPECT_EQ(pool.GetCount(), 2u) << "a strange address is made all the same";
}

TEST_F(ConsoleListenerTest, SessionNameGoesToEveryItemOfThatSession)
{
    // a and b are in session 2 and c is in session 3. The name is sent by a alone, yet b must get
    // it too and c must not; the spaces around it are trimmed.
    const std::uint32_t a = Ip(192, 168, 0, 1), b = Ip(192, 168, 0, 2), c = Ip(192, 168, 0, 3);
    ma2.HandlePacket(MA2Console(a, 2, U"A"), a);
    ma2.HandlePacket(MA2Console(b, 2, U"B"), b);
    ma2.HandlePacket(MA2Console(c, 3, U"C"), c);
    ma2.HandlePacket(MA2SessionName(a, 2, U"  Main  "), a);
    EXPECT_EQ(ma2.FindConsole(a)->GetSessionName(), "Main");
    EXPECT_EQ(ma2.FindConsole(b)->GetSessionName(), "Main");
    EXPECT_EQ(ma2.FindConsole(c)->GetSessionName(), "");
}

TEST_F(ConsoleListenerTest, ShortAndUnknownOlderDatagramsMakeNothing)
{
    auto cut = [](std::vector<std::uint8_t> p, std::size_t n)
    {
        p.resize(n);
        return p;
    };
    // The first four rows cut a well-formed packet short at the given size; the last one has an
    // intact header with a type the listener does not handle.
    const std::pair<const char*, std::vector<std::uint8_t>> cases[] = {
        {"no type", cut(MA2Console(Desk, 2, U"D"), 9)},
        {"console packet without its name", cut(MA2Console(Desk, 2, U"D"), 68)},
        {"status without the second address", cut(MA2Status(Desk, 1), 139)},
        {"session name without its text", cut(MA2SessionName(Desk, 1, U"M"), 53)},
        {"unknown type", MA2(0x55, Desk)},
    };
    // The pool is not emptied between rows, so a row that wrongly made an item would fail the
    // later rows as well; the first trace printed names the culprit.
    for (const auto& [name, bytes] : cases)
    {
        SCOPED_TRACE(name);
        ma2.HandlePacket(bytes, Desk);
        EXPECT_EQ(pool.GetCount(), 0u);
    }
}

TEST_F(ConsoleListenerTest, NewerConsoleIsHeldBackUntilHeardAgainAfterFiveSeconds)
{
    MA3Fields f;
    ma3.HandlePacket(MA3(f), f.address);
    ASSERT_EQ(gConsoleList.size(), 1u);
    auto* item = dynamic_cast<tsMA3NetworkItem*>(gConsoleList[0]);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(pool.GetCount(), 0u);
    EXPECT_EQ(item->GetName(), "Desk A");
    EXPECT_EQ(item->GetCreatedAt(), 1'000'000);
    EXPECT_EQ(item->GetStatus(), tsNetworkItemStatus::Online) << "the packet is applied again";

    // The wait is counted from the item's creation at 1,000,000 and must be exceeded. At an age of
    // 5000 nothing moves, at 5001 the item goes to the pool. The packet handled at 5000 does not
    // restart the wait, or the one a millisecond later could not promote.
    clock.Advance(5000);
    ma3.HandlePacket(MA3(f), f.address);
    EXPECT_EQ(pool.GetCount(), 0u) << "exactly 5000 ms is not more";
    clock.Advance(1);
    // The new name travels in the promoting packet itself, which shows that this packet moves the
    // item without applying its fields. The same datagram sent once more then does rename it.
    f.console = U"Desk B";
    ma3.HandlePacket(MA3(f), f.address);
    EXPECT_EQ(pool.GetCount(), 1u);
    EXPECT_TRUE(gConsoleList.empty());
    EXPECT_TRUE(item->IsSettled());
    EXPECT_EQ(ma3.GetNewerConsoles(), kbObjectWithPropertiesPool{item});
    EXPECT_EQ(item->GetName(), "Desk A") << "the promoting packet stops there";

    ma3.HandlePacket(MA3(f), f.address);
    EXPECT_EQ(item->GetName(), "Desk B");
    EXPECT_EQ(pool.GetCount(), 1u);
}

TEST_F(ConsoleListenerTest, SettledHeldConsoleStaysOutOfThePool)
{
    MA3Fields f;
    ma3.HandlePacket(MA3(f), f.address);
    ASSERT_EQ(gConsoleList.size(), 1u);
    // Promotion is for unsettled items. With the flag set by hand, even an age of 6000 ms, well
    // past the limit, leaves the item in the held list.
    static_cast<tsMANetworkItem*>(gConsoleList[0])->SetSettled(true);
    clock.Advance(6000);
    ma3.HandlePacket(MA3(f), f.address);
    EXPECT_EQ(pool.GetCount(), 0u);
    EXPECT_EQ(gConsoleList.size(), 1u);
}

TEST_F(ConsoleListenerTest, OlderListenerClaimsAHeldConsoleOfItsMode)
{
    auto* held = new tsMA2NetworkItem();
    held->SetIpAddress(Desk);
    ASSERT_TRUE(AddConsoleToList(held));
    // The held item has the sender's address and is marked settled, but it is not the one that
    // enters the pool: the listener makes a second item for that.
    ma2.HandlePacket(MA2Console(Desk, 2, U"Desk"), Desk);
    EXPECT_TRUE(held->IsSettled());
    EXPECT_EQ(pool.GetCount(), 1u);
    EXPECT_NE(pool.GetObjects()[0], held);
}

TEST_F(ConsoleListenerTest, ShortAndOtherNewerDatagramsMakeNothing)
{
    MA3Fields f;
    auto other = MA3(f);
    // Byte 2 belongs to the mark that tells packet kinds apart, so this datagram has full length
    // but is of another kind. The next one has the right kind and is too short.
    other[2] = 0x09;
    ma3.HandlePacket(other, f.address);
    ma3.HandlePacket(MA3(f, 229), f.address);
    EXPECT_TRUE(gConsoleList.empty());
}

TEST_F(ConsoleListenerTest, ListsFollowThePool)
{
    auto* newer = new tsMA3NetworkItem();
    newer->SetIpAddress(Ip(192, 168, 1, 1));
    auto* older = new tsMA2NetworkItem();
    older->SetIpAddress(Ip(192, 168, 1, 2));
    pool.Add(newer, true);
    pool.Add(older, true);
    EXPECT_EQ(ma3.GetNewerConsoles(), kbObjectWithPropertiesPool{newer});
    // A single add of an older item reaches ma2's list but not the older list of ma3. That list is
    // filled when a batch ends, which is why it jumps from empty to 2 below.
    EXPECT_TRUE(ma3.GetOlderConsoles().empty());
    EXPECT_EQ(ma2.GetConsoles(), kbObjectWithPropertiesPool{older});

    // A batch: changes wait for its end, then the lists are filled from the pool by mode.
    pool.BeginUpdate();
    auto* late = new tsMA2NetworkItem();
    pool.Add(late, true);
    EXPECT_EQ(ma2.GetConsoles().size(), 1u);
    pool.EndUpdate();
    EXPECT_EQ(ma2.GetConsoles().size(), 2u);
    EXPECT_EQ(ma3.GetOlderConsoles().size(), 2u);
    EXPECT_EQ(ma3.GetNewerConsoles(), kbObjectWithPropertiesPool{newer});

    // An older item found by the newer listener swallows its packets.
    ma3.HandlePacket(MA3(MA3Fields{.address = Ip(192, 168, 1, 2)}), Ip(192, 168, 1, 2));
    // The packet's address belongs to the older item in the pool, so no newer item is made for it,
    // and the older one keeps its default name.
    EXPECT_TRUE(gConsoleList.empty());
    EXPECT_EQ(older->GetName(), "New Network Item");

    // Unlike a single add, a single removal shows in the lists of both listeners.
    pool.Remove(older, true, true, true);
    EXPECT_EQ(ma2.GetConsoles(), kbObjectWithPropertiesPool{late});
    EXPECT_EQ(ma3.GetOlderConsoles(), kbObjectWithPropertiesPool{late});
    pool.Clear(true, true);
    EXPECT_TRUE(ma2.GetConsoles().empty());
    EXPECT_TRUE(ma3.GetNewerConsoles().empty());
    EXPECT_TRUE(ma3.GetOlderConsoles().empty());
}

// The receive thread's accepted datagram reaches the listener through the queued event.
TEST_F(ConsoleListenerTest, ReceivedDatagramCreatesTheItemThroughTheQueuedEvent)
{
    Window window;
    window.Bind(tsEVT_MA2_DEVICE, [this](tsMA2DeviceEvent& e)
                { ma2.HandlePacket(e.GetPacket(), e.GetSender()); });
    window.Bind(tsEVT_MA3_DEVICE, [this](tsMA3DeviceEvent& e)
                { ma3.HandlePacket(e.GetPacket(), e.GetConsoleAddress()); });
    // Packets given to this object become events queued on the window; the handlers bound above
    // run when the window is drained, on the thread that drains it.
    tsConsoleWxEvents events(window);

    auto transport = std::make_unique<testing_support::FakeDatagramSocket>();
    // The socket takes ownership of the transport, so this plain pointer is kept for injecting and
    // is valid only while the socket lives.
    auto* fake = transport.get();
    tsMA2Socket socket(std::move(transport), tsMA2Socket::Id);
    ASSERT_TRUE(socket.Open({}));
    tsMA2ReceiveThread thread(socket, events);
    // Padded well past the 1032 bytes an event keeps, so the item must still be made from a packet
    // that was cut.
    auto long1500 = MA2Console(Desk, 2, U"Desk");
    long1500.resize(1500, 0xEE);
    fake->Inject({Desk, tsConsoleCodec::MA2Port}, long1500);
    ASSERT_TRUE(thread.Start(50));
    // Drained again and again because the datagram arrives on the other thread at an unknown
    // moment. The pool itself is changed inside Drain, on this thread, so reading its count needs
    // no lock.
    EXPECT_TRUE(testing_support::WaitUntil(
        [&]
        {
            window.Drain();
            return pool.GetCount() == 1;
        },
        3000));
    thread.Stop();

    // Skips the receive thread and tests only the queue. As with any first packet of a newer
    // console, the item lands in gConsoleList.
    events.MA3Packet(MA3(), MA3Fields{}.address);
    window.Drain();
    EXPECT_EQ(gConsoleList.size(), 1u);

    // The events themselves limit the data they carry, 1032 bytes for one kind and 1040 for the
    // other, and a clone must carry the same shortened data, since wx clones events that are
    // posted by reference.
    tsMA2DeviceEvent cut(std::vector<std::uint8_t>(1500, 1), 1);
    EXPECT_EQ(cut.GetPacket().size(), 1032u);
    tsMA3DeviceEvent cut3(std::vector<std::uint8_t>(1500, 1), 1);
    EXPECT_EQ(cut3.GetPacket().size(), 1040u);
    std::unique_ptr<wxEvent> copy(cut.Clone());
    EXPECT_EQ(static_cast<tsMA2DeviceEvent*>(copy.get())->GetPacket().size(), 1032u);
}
} // namespace

} // namespace objects_console_listener_test
