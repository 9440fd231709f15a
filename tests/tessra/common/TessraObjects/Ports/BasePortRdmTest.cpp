// The RDM state of a node port: discovery, responses, the request queue and the turn.
#include "TessraObjects/Ports/tsBasePortProperty.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "BasePortShow.h"
#include "TessraObjects/Ports/tsOutputPortProperty.h"
#include "Object/kbObjectEvents.h"
#include "Settings/tsGlobals.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "TessraObjects/Rdm/tsRdmPacketFiFo.h"
#include "TessraObjects/Nodes/tsVEKNode.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_base_port_rdm_test
{

namespace
{
using Uid = tsRdmDevice::Uid;

// One discovered device as it travels in a discovery reply: six UID bytes, then the count and the
// extra byte, eight bytes in all.
struct Entry
{
    Uid uid;
    std::uint8_t count;
    std::uint8_t extra;
};

// Builds a ten-byte header with the port in byte 8 and the number of entries in byte 9, then
// appends eight bytes per entry. Two entries give 10 + 2 * 8 = 26 bytes. The number is cut to one
// byte, so a list must stay below 256 entries to be described correctly.
std::vector<std::uint8_t> DiscoveryReply(int port, const std::vector<Entry>& entries)
{
    std::vector<std::uint8_t> reply(10, 0);
    reply[7] = 0xB1;
    reply[8] = static_cast<std::uint8_t>(port);
    reply[9] = static_cast<std::uint8_t>(entries.size());
    for (const Entry& e : entries)
    {
        reply.insert(reply.end(), e.uid.begin(), e.uid.end());
        reply.push_back(e.count);
        reply.push_back(e.extra);
    }
    return reply;
}

/// An RDM response from the UID for the sub-device (message from byte 10).
std::vector<std::uint8_t> Response(const Uid& uid, int subDevice, std::uint8_t tag = 0)
{
    // Ten header bytes and a 26-byte message. The sub-device is stored high byte first in message
    // bytes 17 and 18, which are bytes 27 and 28 of the whole reply; the test of a cut reply
    // depends on that position.
    std::vector<std::uint8_t> reply(10 + 26, 0);
    std::uint8_t* message = reply.data() + 10;
    message[0] = 0xCC;
    message[2] = 24;
    std::copy(uid.begin(), uid.end(), message + 8);
    message[17] = static_cast<std::uint8_t>(subDevice >> 8);
    message[18] = static_cast<std::uint8_t>(subDevice & 0xFF);
    // A free marker, by which a test can recognise this reply in what a device kept.
    message[20] = tag;
    return reply;
}

// Fills the whole packet first and then sets the few bytes that matter. Byte 20 keeps the fill
// value, so a test can tell from a sent packet whose request it carries.
tsRdmDevice::Request MakeRequest(std::uint8_t length, int subDevice = 0, std::uint8_t fill = 0x5A)
{
    tsRdmDevice::Request request{};
    request.fill(fill);
    request[0] = 0xCC;
    request[1] = length;
    request[17] = static_cast<std::uint8_t>(subDevice >> 8);
    request[18] = static_cast<std::uint8_t>(subDevice & 0xFF);
    return request;
}

// The first two bytes show up as the manufacturer ID and the last four as the device ID, so A
// splits into 0x1234 and 0x56789ABC.
constexpr Uid UidA{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
constexpr Uid UidB{0x7F, 0xF0, 0x00, 0x00, 0x00, 0x01};
constexpr Uid UidC{0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFE};

// Sets up a node in the pool, an output port on that node, a sender that records packets instead
// of sending them, and a listener that records devices announced as pending. Tests feed replies in
// through the port and move time with Tick, so nothing waits for a real clock.
class BasePortRdm : public port_show::PortShow
{
protected:
    void SetUp() override
    {
        PortShow::SetUp();
        // These flags are globals shared with other tests, so they are saved before being forced
        // off, and TearDown restores them.
        m_SavedEnabled = gRdmEnabled;
        m_SavedDiscovered = gRdmDevicesDiscovered;
        m_SavedSent = gRdmRequestSent;
        gRdmEnabled = false;
        gRdmDevicesDiscovered = false;
        gRdmRequestSent = false;
        gSettings.RdmMode2 = 1;
        m_Node = std::make_unique<tsVEKNode>();
        m_Node->SetName("Node A");
        // The node is the show's: the devices its port finds join the pool that holds it.
        m_Pool.Add(m_Node.get(), false);
        m_Port = std::make_unique<tsOutputPortProperty>();
        m_Port->Init(m_Node.get(), "Output 1", "Port1", 2, 0, true, 0);
        // The sender gets only a view of the packet, so the bytes are copied to stay readable
        // after the call.
        m_Port->Rdm().SetPacketSender([this](std::span<const std::uint8_t> packet)
                                   { m_Sent.emplace_back(packet.begin(), packet.end()); });
        m_Pool.AddReference(&m_Listener);
        m_Listener.Bind(kbEVT_POOL_CHANGED,
                        [this](wxCommandEvent& event)
                        {
                            // The pool reports other changes through the same event type; only for
                            // a pending object is the client data taken as a device.
                            if (event.GetInt() == kbPOOL_OBJECT_PENDING)
                            {
                                m_Pending.push_back(
                                    static_cast<tsRdmDevice*>(event.GetClientData()));
                            }
                        });
    }
    void TearDown() override
    {
        // The listener goes first, so that the removals below no longer reach it. The port follows
        // while its node still exists.
        m_Pool.RemoveReference(&m_Listener);
        m_Port.reset();
        // Devices the port let go of still name the node: they go before it.
        m_Pool.Remove(m_Node.get(), false);
        m_Pool.Clear(false, true);
        m_Node.reset();
        gRdmEnabled = m_SavedEnabled;
        gRdmDevicesDiscovered = m_SavedDiscovered;
        gRdmRequestSent = m_SavedSent;
        PortShow::TearDown();
    }

    // Uses at(), so a wrong index throws and fails the test instead of reading beyond the list.
    tsRdmDevice* Device(std::size_t i) const { return m_Port->Rdm().Devices().at(i); }

    /// Forgets and deletes every device; the node stays the pool's.
    void DeleteDevices()
    {
        m_Port->Rdm().Clear();
        // The node is taken out before the pool is cleared, because clearing deletes what the pool
        // holds while m_Node owns the node. It is put back so that devices found later have a pool
        // to join.
        m_Pool.Remove(m_Node.get(), false);
        m_Pool.Clear(false, true);
        m_Pool.Add(m_Node.get(), false);
    }

    /// One device per UID, found on port 0 with count 1.
    void Discover(const std::vector<Uid>& uids)
    {
        std::vector<Entry> entries;
        for (const Uid& uid : uids)
        {
            entries.push_back({uid, 1, 0});
        }
        m_Port->Rdm().HandleDiscoveryReply(DiscoveryReply(0, entries));
    }

    /// Lets the discovery hold-off run out.
    void EndHoldOff()
    {
        // The hold-off counts down only when both the global switch and the port's own active flag
        // are on, so both are set before the tick. They stay on for the rest of the test.
        gRdmEnabled = true;
        m_Port->Rdm().SetActive(true);
        m_Port->Rdm().Tick(tsBasePortProperty::RdmHoldOffMs);
        ASSERT_EQ(0, m_Port->Rdm().Turn().GetHoldOff());
    }

    /// The port's turn timer past its wait, as the main timer gets it there.
    void PassTurnWait() { m_Port->Rdm().Tick(tsBasePortProperty::RdmTurnWaitMs); }

    // Hides the member of the same name that PortShow provides; the tests here use this node.
    std::unique_ptr<tsVEKNode> m_Node;
    std::unique_ptr<tsOutputPortProperty> m_Port;
    std::vector<std::vector<std::uint8_t>> m_Sent;
    // Pointers only, in the order of the events; the devices belong to the pool.
    std::vector<tsRdmDevice*> m_Pending;
    wxEvtHandler m_Listener;
    bool m_SavedEnabled = false;
    bool m_SavedDiscovered = false;
    bool m_SavedSent = false;
};
} // namespace

TEST_F(BasePortRdm, DiscoveryCreatesNewDevicesAndRefreshesKnownOnes)
{
    // The count sets how long a device may stay unseen, at 5000 ms per count: 3 gives the 15000
    // expected below.
    m_Port->Rdm().HandleDiscoveryReply(DiscoveryReply(1, {{UidA, 3, 0x42}}));
    ASSERT_EQ(1u, m_Port->Rdm().Devices().size());
    tsRdmDevice* a = Device(0);
    EXPECT_EQ("1234-56789ABC", a->GetUidText());
    EXPECT_EQ(0x123456789ABCull, a->GetUidNumber());
    EXPECT_EQ("Port 2", a->GetPortLabel()) << "the node's label of device port 1";
    EXPECT_EQ(1, a->GetPortNumber());
    EXPECT_EQ("Node A", a->GetNodeName());
    EXPECT_EQ(15000, a->Engine().GetLostCountdown());
    EXPECT_EQ(3, a->Engine().GetDiscoveryCount());
    EXPECT_EQ(0x42, a->Engine().GetDiscoveryExtra());
    EXPECT_EQ(m_Node.get(), a->GetNode());
    EXPECT_EQ(m_Port.get(), a->GetPort());
    EXPECT_TRUE(m_Pool.Contains(a));
    EXPECT_EQ(std::vector<kbObjectWithProperties*>{a}, m_Node->GetRdmDevices());
    EXPECT_EQ(std::vector<tsRdmDevice*>{a}, m_Pending) << "pool change event 6009";
    EXPECT_EQ(std::vector<std::uint32_t>{0x1234}, m_Port->Rdm().ManufacturerIds());
    EXPECT_EQ(std::vector<std::uint32_t>{0x56789ABC}, m_Port->Rdm().DeviceIds());
    // Finding a device starts the hold-off, which delays the port's first request.
    EXPECT_EQ(1000, m_Port->Rdm().Turn().GetHoldOff());
    EXPECT_TRUE(gRdmDevicesDiscovered);

    // Known A again (count 2) and a new B: A refreshed, one device created.
    m_Pending.clear();
    // The new count replaces the countdown rather than adding to it: A ends at 2 * 5000 = 10000,
    // not 25000. A also keeps its place at index 0, and only B raises a pending event.
    m_Port->Rdm().HandleDiscoveryReply(DiscoveryReply(1, {{UidA, 2, 0}, {UidB, 1, 0}}));
    ASSERT_EQ(2u, m_Port->Rdm().Devices().size());
    EXPECT_EQ(a, Device(0));
    EXPECT_EQ(10000, a->Engine().GetLostCountdown());
    EXPECT_TRUE(a->Engine().IsFoundAgain()) << "not answering yet";
    EXPECT_TRUE(a->Engine().NeedsRefresh());
    EXPECT_EQ("7FF0-00000001", Device(1)->GetUidText());
    EXPECT_EQ(1, m_Port->Rdm().Find(UidB));
    EXPECT_EQ(0, m_Port->Rdm().Find(UidA));
    EXPECT_EQ(-1, m_Port->Rdm().Find(UidC));
    EXPECT_EQ(1u, m_Pending.size());
}

TEST_F(BasePortRdm, AnsweringDeviceIsRefreshedWithoutFlags)
{
    Discover({UidA});
    // One accepted response makes the device count as answering. That is the difference from the
    // test above, where the same rediscovery raises both flags.
    m_Port->Rdm().HandleResponse(Response(UidA, 0));
    ASSERT_TRUE(Device(0)->Engine().IsAnswering());
    m_Port->Rdm().HandleDiscoveryReply(DiscoveryReply(0, {{UidA, 4, 0}}));
    EXPECT_EQ(20000, Device(0)->Engine().GetLostCountdown());
    EXPECT_FALSE(Device(0)->Engine().IsFoundAgain());
    EXPECT_FALSE(Device(0)->Engine().NeedsRefresh());
}

TEST_F(BasePortRdm, EntriesThatNameNoDeviceAreSkipped)
{
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> reply;
    };
    const Uid zero{};
    const Case cases[] = {
        {"all-zero UID", DiscoveryReply(0, {{zero, 5, 0}})},
        {"count 0", DiscoveryReply(0, {{UidA, 0, 0}})},
        {"no entries", DiscoveryReply(0, {})},
        {"shorter than the header", {0, 0, 0, 0, 0, 0, 0, 0xB1, 0}},
        {"empty", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // No case may leave anything behind, so all of them run on the same port without a reset
        // in between.
        m_Port->Rdm().HandleDiscoveryReply(c.reply);
        EXPECT_TRUE(m_Port->Rdm().Devices().empty());
        EXPECT_EQ(0, m_Port->Rdm().Turn().GetHoldOff());
        EXPECT_FALSE(gRdmDevicesDiscovered);
        EXPECT_EQ(m_Pool.GetObjects(), kbObjectWithPropertiesPool{m_Node.get()}) << "no device";
    }
}

TEST_F(BasePortRdm, EntryCountBeyondTheReplyIsBounded)
{
    // Behind the reply's end lies a well-formed entry for C: reading past the end would find it.
    struct Case
    {
        const char* what;
        std::uint8_t count;
        std::size_t cut; ///< bytes of the second entry that the reply holds
        std::size_t devices;
    };
    const Case cases[] = {
        {"count 255, one entry and a half", 255, 4, 1},
        {"count 2, one entry and seven bytes", 2, 7, 1},
        {"count 2, both entries", 2, 8, 2},
        {"count 1 of two entries", 1, 8, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Without this, devices of the case before would be refreshed and still be counted.
        DeleteDevices();
        std::vector<std::uint8_t> buffer = DiscoveryReply(0, {{UidA, 1, 0}, {UidC, 1, 0}});
        buffer[9] = c.count;
        // The header and the first entry take 10 + 8 = 18 bytes, and `cut` adds part of the
        // second. With 7 the view ends one byte short of a full entry, with 8 it holds both. The
        // buffer itself keeps its full length in each case.
        const std::span<const std::uint8_t> reply(buffer.data(), 18 + c.cut);
        m_Port->Rdm().HandleDiscoveryReply(reply);
        EXPECT_EQ(c.devices, m_Port->Rdm().Devices().size());
        // Find returns a position in the device list, so C is at 1 when both entries were read and
        // -1 when it was not accepted.
        EXPECT_EQ(c.devices == 2 ? 1 : -1, m_Port->Rdm().Find(UidC));
    }
}

TEST_F(BasePortRdm, LostDevicesLeaveTheListAndTheirIdsWithThem)
{
    // Counts 1, 2 and 1 give A and C 5000 ms and B 10000 ms, so the single tick of 5000 below
    // loses A and C and leaves B with half its time.
    m_Port->Rdm().HandleDiscoveryReply(DiscoveryReply(0, {{UidA, 1, 0}, {UidB, 2, 0}, {UidC, 1, 0}}));
    ASSERT_EQ(3u, m_Port->Rdm().Devices().size());
    tsRdmDevice* a = Device(0);
    tsRdmDevice* b = Device(1);
    ASSERT_TRUE(m_Port->Rdm().QueueDevice(a));
    // Ticking only marks a device as lost. The list stays whole until RemoveLost, which is why
    // indexing it in this loop is sound.
    for (int i = 0; i < 3; ++i)
    {
        Device(static_cast<std::size_t>(i))->OnTick(5000);
    }
    EXPECT_TRUE(a->Engine().IsLost());
    EXPECT_FALSE(b->Engine().IsLost());
    m_Port->Rdm().RemoveLost();
    ASSERT_EQ(std::vector<tsRdmDevice*>{b}, m_Port->Rdm().Devices());
    EXPECT_EQ(std::vector<std::uint32_t>{0x7FF0}, m_Port->Rdm().ManufacturerIds());
    EXPECT_EQ(std::vector<std::uint32_t>{1}, m_Port->Rdm().DeviceIds());
    // B moves from position 1 to 0 when A goes, so an index taken before the removal is no longer
    // valid.
    EXPECT_EQ(0, m_Port->Rdm().Find(UidB));
    EXPECT_EQ(-1, m_Port->Rdm().Find(UidA));
    // Answers follow the moved entries: B's lands, the unlisted A's is dropped.
    m_Port->Rdm().HandleResponse(Response(UidA, 0));
    m_Port->Rdm().HandleResponse(Response(UidB, 0));
    EXPECT_EQ(0u, a->Engine().GetResponseCount());
    EXPECT_EQ(1u, b->Engine().GetResponseCount());
    EXPECT_FALSE(m_Port->Rdm().Queue().Contains(a));
    EXPECT_TRUE(m_Pool.Contains(a)) << "the pool keeps the device";

    // A refresh with count 0 makes a known device lost at once.
    m_Port->Rdm().HandleDiscoveryReply(DiscoveryReply(0, {{UidB, 0, 0}}));
    m_Port->Rdm().RemoveLost();
    EXPECT_TRUE(m_Port->Rdm().Devices().empty());
}

TEST_F(BasePortRdm, DeletedDeviceLeavesPortNodeAndTurn)
{
    Discover({UidA, UidB});
    tsRdmDevice* a = Device(0);
    a->Engine().QueueRequest(MakeRequest(24));
    ASSERT_TRUE(m_Port->Rdm().QueueDevice(a));
    // Without the end of the hold-off, RunTurn would send nothing and no device would become
    // current.
    EndHoldOff();
    m_Port->Rdm().RunTurn();
    ASSERT_EQ(a, m_Port->Rdm().Turn().Current());
    // Removes the device in the middle of its own turn. From here on `a` serves no more; the
    // checks below go through the port and the node, both of which must have dropped it.
    m_Pool.Remove(a, true, true, true);
    EXPECT_EQ(nullptr, m_Port->Rdm().Turn().Current());
    EXPECT_EQ(tsPortRdmTurn::Idle, m_Port->Rdm().Turn().GetState());
    EXPECT_EQ(1u, m_Port->Rdm().Devices().size());
    EXPECT_EQ(-1, m_Port->Rdm().Find(UidA));
    EXPECT_EQ(0, m_Port->Rdm().Find(UidB));
    EXPECT_EQ(1u, m_Node->GetRdmDevices().size());

    // A port that goes first leaves its devices without a dangling owner.
    tsRdmDevice* b = Device(0);
    // B is still in the pool when its port is destroyed, so it can be asked afterwards whether
    // both back pointers were cleared.
    m_Port.reset();
    EXPECT_EQ(nullptr, b->GetPort());
    EXPECT_EQ(nullptr, b->GetNode());
}

TEST_F(BasePortRdm, ClearForgetsDevicesQueueAndTurn)
{
    Discover({UidA, UidB});
    tsRdmDevice* a = Device(0);
    a->Engine().QueueRequest(MakeRequest(24));
    ASSERT_TRUE(m_Port->Rdm().QueueDevice(a));
    ASSERT_TRUE(m_Port->Rdm().QueueDevice(Device(1)));
    EndHoldOff();
    m_Port->Rdm().RunTurn();
    ASSERT_EQ(a, m_Port->Rdm().Turn().Current());
    // Clears at the most awkward moment: A is waiting for its answer as the current device and B
    // is still in the queue.
    m_Port->Rdm().Clear();
    EXPECT_TRUE(m_Port->Rdm().Devices().empty());
    EXPECT_TRUE(m_Port->Rdm().ManufacturerIds().empty());
    EXPECT_TRUE(m_Port->Rdm().DeviceIds().empty());
    EXPECT_EQ(0u, m_Port->Rdm().Queue().GetCount());
    EXPECT_EQ(nullptr, m_Port->Rdm().Turn().Current());
    EXPECT_EQ(tsPortRdmTurn::Idle, m_Port->Rdm().Turn().GetState());
    // Clear forgets devices without deleting them; A still lives in the pool and can be read here.
    EXPECT_EQ(nullptr, a->GetPort());
    // Found again, the device is new to the port.
    Discover({UidA});
    EXPECT_EQ(1u, m_Port->Rdm().Devices().size());
}

TEST_F(BasePortRdm, QueueRefusesWhenFullOrLocked)
{
    Discover({UidA});
    tsRdmDevice* a = Device(0);
    EXPECT_TRUE(m_Port->Rdm().QueueDevice(a));
    // Queuing a device that is already queued counts as success but adds no second entry, so the
    // count stays 1.
    EXPECT_TRUE(m_Port->Rdm().QueueDevice(a)) << "queued once";
    EXPECT_EQ(1u, m_Port->Rdm().Queue().GetCount());
    EXPECT_FALSE(m_Port->Rdm().QueueDevice(nullptr));

    // Another thread holds the lock: the wait ends and the device is not queued.
    m_Port->Rdm().Queue().Clear();
    std::mutex m;
    std::condition_variable cv;
    bool held = false;
    bool release = false;
    std::thread holder(
        [&]
        {
            // The turn lock is taken before `held` is set, so once the main thread sees the flag
            // the lock is surely taken.
            const std::lock_guard<std::timed_mutex> lock(m_Port->Rdm().Turn().Lock());
            std::unique_lock<std::mutex> l(m);
            held = true;
            cv.notify_all();
            // Waiting gives up only `m`; the turn lock stays with this thread until `release` is
            // set.
            cv.wait(l, [&] { return release; });
        });
    {
        std::unique_lock<std::mutex> l(m);
        cv.wait(l, [&] { return held; });
    }
    // Must come back with false after a limited wait. An unlimited wait would hang here, since the
    // holder lets go only after this call.
    EXPECT_FALSE(m_Port->Rdm().QueueDevice(a));
    {
        // The flag is changed under the mutex the holder waits with, so the notification cannot
        // fall between its check and its sleep.
        const std::lock_guard<std::mutex> l(m);
        release = true;
    }
    cv.notify_all();
    // Joined before the mutex, the condition variable and the flags go out of scope, as the thread
    // uses them by reference.
    holder.join();
    EXPECT_EQ(0u, m_Port->Rdm().Queue().GetCount());

    // A full queue.
    std::vector<wxObject> others(tsRdmPacketFiFo::Capacity);
    for (wxObject& o : others)
    {
        ASSERT_TRUE(m_Port->Rdm().Queue().Push(&o));
    }
    EXPECT_FALSE(m_Port->Rdm().QueueDevice(a));
    // The queue still points at the local objects, so it is emptied before they are destroyed.
    m_Port->Rdm().Queue().Clear();
}

TEST_F(BasePortRdm, TurnSendsResendsTwiceThenStrikesAndMovesOn)
{
    Discover({UidA, UidB});
    tsRdmDevice* a = Device(0);
    tsRdmDevice* b = Device(1);
    // Differs from the port 0 of the discovery, so byte 8 of the sent packet shows that the
    // device's own number is used.
    a->SetPortNumber(3);
    // The fill bytes 0x11 and 0x22 mark the requests of A and B, so each sent packet can be traced
    // back to its device.
    a->Engine().QueueRequest(MakeRequest(24, 0, 0x11));
    b->Engine().QueueRequest(MakeRequest(24, 0, 0x22));
    a->OnTick(50); // devices queue themselves while a request waits
    b->OnTick(50);
    ASSERT_EQ(2u, m_Port->Rdm().Queue().GetCount());

    m_Port->Rdm().RunTurn();
    EXPECT_TRUE(m_Sent.empty()) << "the discovery hold-off of 1000 ms";
    gRdmEnabled = true;
    m_Port->Rdm().SetActive(true);
    // One millisecond short of the 1000 ms hold-off; the tick of 1 further down completes it and
    // the first request goes out.
    m_Port->Rdm().Tick(999);
    m_Port->Rdm().RunTurn();
    EXPECT_TRUE(m_Sent.empty());
    m_Port->Rdm().Tick(1);
    m_Port->Rdm().RunTurn();
    ASSERT_EQ(1u, m_Sent.size());
    EXPECT_EQ(a, m_Port->Rdm().Turn().Current());
    EXPECT_EQ(tsPortRdmTurn::Waiting, m_Port->Rdm().Turn().GetState());
    EXPECT_EQ(3, m_Sent[0][8]) << "the device's port number";
    EXPECT_EQ(1, m_Sent[0][9]) << "the turn counts the sequence up before sending";
    // The request follows a ten-byte header, so its byte 20, which holds the fill value, is byte
    // 30 of the packet.
    EXPECT_EQ(0x11, m_Sent[0][10 + 20]);
    EXPECT_TRUE(gRdmRequestSent);

    m_Port->Rdm().Tick(150);
    m_Port->Rdm().RunTurn();
    EXPECT_EQ(1u, m_Sent.size()) << "still waiting";
    for (int resend = 1; resend <= 2; ++resend)
    {
        SCOPED_TRACE(resend);
        // The turn reacts only when RunTurn is called after the wait has passed; the tick alone
        // sends nothing.
        PassTurnWait();
        m_Port->Rdm().RunTurn();
        ASSERT_EQ(1u + static_cast<std::size_t>(resend), m_Sent.size());
        EXPECT_EQ(0x11, m_Sent.back()[10 + 20]) << "the kept request again";
        EXPECT_EQ(resend, m_Port->Rdm().Turn().GetRetryCount());
    }
    // Three sends without an answer: a strike, and B's turn at once.
    PassTurnWait();
    // One call does two things: it records the strike against A and sends B's request. That makes
    // three packets for A and one for B, four in all.
    m_Port->Rdm().RunTurn();
    EXPECT_EQ(1, m_Port->Rdm().Queue().GetStrikes(a));
    ASSERT_EQ(4u, m_Sent.size());
    EXPECT_EQ(0x22, m_Sent.back()[10 + 20]);
    EXPECT_EQ(b, m_Port->Rdm().Turn().Current());
    EXPECT_EQ(0, m_Port->Rdm().Turn().GetRetryCount());

    // B answers: idle, and nothing else waits.
    m_Port->Rdm().HandleResponse(Response(UidB, 0, 0x77));
    EXPECT_EQ(tsPortRdmTurn::Idle, m_Port->Rdm().Turn().GetState());
    EXPECT_EQ(1u, b->Engine().GetResponseCount());
    // Guards the index on the next line, since a shorter response would be read past its end.
    ASSERT_LT(20u, b->Engine().GetLastResponse().size());
    EXPECT_EQ(0x77, b->Engine().GetLastResponse()[20]);
    m_Port->Rdm().RunTurn();
    EXPECT_EQ(4u, m_Sent.size());
}

TEST_F(BasePortRdm, ResponsesReachTheMatchingDeviceOnly)
{
    Discover({UidA, UidB});
    tsRdmDevice* a = Device(0);
    tsRdmDevice* b = Device(1);
    // B now accepts only replies from sub-device 5, so a reply from its root, sub-device 0, finds
    // no receiver.
    b->Engine().SetExpectedSubDevice(5);
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> reply;
        tsRdmDevice* receiver;
    };
    std::vector<std::uint8_t> cut = Response(UidA, 0);
    // Keeps bytes 0 to 27, which cuts off byte 28, the low half of the sub-device number. The UID
    // is still complete, so only the length can be the reason to drop the reply.
    cut.resize(28);
    const Case cases[] = {
        {"root device A", Response(UidA, 0), a},
        {"sub-device 5 of B", Response(UidB, 5), b},
        {"B's root is not expected", Response(UidB, 0), nullptr},
        {"unknown UID", Response(UidC, 0), nullptr},
        {"too short for the sub-device", cut, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Adds up the responses of both devices, so a reply that ought to be dropped is noticed
        // whichever of the two took it.
        const std::size_t before = a->Engine().GetResponseCount() + b->Engine().GetResponseCount();
        m_Port->Rdm().HandleResponse(c.reply);
        EXPECT_EQ(before + (c.receiver != nullptr ? 1 : 0),
                  a->Engine().GetResponseCount() + b->Engine().GetResponseCount());
        if (c.receiver != nullptr)
        {
            // The device keeps the message without the ten header bytes: 36 - 10 = 26.
            EXPECT_EQ(c.reply.size() - 10, c.receiver->Engine().GetLastResponse().size());
        }
    }
}

TEST_F(BasePortRdm, HoldOffCountsDownOnlyWithDiscoveryOnAndRdmActive)
{
    struct Case
    {
        bool discovery;
        bool active;
        int holdOff;
    };
    const Case cases[] = {
        {false, false, 1000}, {true, false, 1000}, {false, true, 1000}, {true, true, 700}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.discovery << c.active);
        // Finding A anew starts each case again at a full 1000 ms; otherwise the cases would share
        // one countdown.
        DeleteDevices();
        Discover({UidA});
        gRdmEnabled = c.discovery;
        m_Port->Rdm().SetActive(c.active);
        // Only the last case has both conditions met and drops to 1000 - 300 = 700.
        m_Port->Rdm().Tick(300);
        EXPECT_EQ(c.holdOff, m_Port->Rdm().Turn().GetHoldOff());
    }
    gRdmEnabled = true;
    // Goes on from the 700 ms the last case left, with the port still active. The tick is far
    // longer than that, so the value has to stop at 0.
    m_Port->Rdm().Tick(5000);
    EXPECT_EQ(0, m_Port->Rdm().Turn().GetHoldOff()) << "not below 0";
}

} // namespace objects_base_port_rdm_test
