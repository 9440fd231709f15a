// RDM through another maker's Art-Net device: its table of devices becomes RDM device
// objects, requests leave one at a time as ArtRdm, answers land in the device they name.
#include <algorithm>

#include <gtest/gtest.h>
#include <wx/memconf.h>

#include "NetworkItemTestSupport.h"
#include "Object/kbObjectEvents.h"
#include "Protocol/tsArtNetCodec.h"
#include "Rdm/RdmResponder.h"
#include "Settings/tsGlobals.h"
#include "TessraObjects/Rdm/tsRdmControllerUid.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_network_item_art_rdm_test
{

namespace
{
using namespace network_item_test;
using Bytes = std::vector<std::uint8_t>;

// The handlers are told the sender's address beside the packet and find the item by it. SetUp
// gives the item this same address; tests pass another one when the packet must miss.
constexpr std::uint32_t NodeIp = Ip(10, 0, 0, 7);

// Takes the maker's number first, then the device's: TodUid(0x7A70, 0x01020304) is the UID shown
// as 7A70-01020304.
constexpr auto TodUid = &tsArtTodUid::Make;

// Builds a table as sent for port address 0. Tests in which the port matters call BuildTodData
// with their own address.
Bytes Tod(std::initializer_list<tsArtTodUid> uids)
{
    const std::vector<tsArtTodUid> list(uids);
    return tsArtNetCodec::BuildTodData(0, list);
}

// Wraps a GET acknowledge from source into an ArtRdm of port address 0. That port need not match
// the device's: an answer finds its device by the sender address and the source UID, so this also
// serves devices listed at 2 or 0x105.
Bytes ArtRdmAnswer(const tsRdmUid& source, std::uint16_t pid, const Bytes& data)
{
    Bytes message = rdm_test::GetAck(source, pid, data);
    return tsArtNetCodec::BuildArtRdm(0, message);
}

// Runs one item at NodeIp with the network replaced by the sent list. Packets come in through the
// static handlers, as if received from NodeIp, and what the item sends or the pool announces is
// read back from sent and poolEvents.
class NetworkItemArtRdm : public NetworkItemTestBase
{
protected:
    void SetUp() override
    {
        NetworkItemTestBase::SetUp();
        // Takes the place of the network. The datagram arrives as a view, so its bytes are copied
        // to be read after the call; returning true tells the item that it went out.
        tsNetworkItem::Services().sendArtNet =
            [this](std::span<const std::uint8_t> datagram, const wxString& address)
        {
            sent.push_back({Bytes(datagram.begin(), datagram.end()), address.utf8_string()});
            return true;
        };
        // The listener is joined before the item is added, and tests compare poolEvents without
        // clearing it first, so they also rely on AddItem announcing nothing here.
        listener.Bind(kbEVT_POOL_CHANGED,
                      [this](wxCommandEvent& e) { poolEvents.push_back(e.GetInt()); });
        pool.AddReference(&listener);
        item = AddItem();
        // The number is what incoming packets are matched against, the text is where requests are
        // sent. Both must name the same node for a request and its answer to meet.
        item->SetIpAddress(NodeIp);
        item->SetIpAddressText("10.0.0.7");
    }

    void TearDown() override
    {
        // The listener is a member and dies with the fixture, so the pool has to drop its
        // reference before that.
        pool.RemoveReference(&listener);
        NetworkItemTestBase::TearDown();
    }

    // Gives the listed devices in list order, which the tests index by. It is a snapshot: a later
    // table or removal does not change it, and an entry of another class would come out as null.
    std::vector<tsRdmDevice*> Devices() const
    {
        std::vector<tsRdmDevice*> out;
        for (kbObjectWithProperties* d : item->GetRdmDevices())
        {
            out.push_back(dynamic_cast<tsRdmDevice*>(d));
        }
        return out;
    }

    /// A GET of the device's label queued as the device queues it, and its offer to the item.
    static void QueueLabelGet(tsNetworkItem& owner, tsRdmDevice& device)
    {
        // Two queues are involved: the request waits in the device's engine, and the device itself
        // waits in the item's queue for its turn. Nothing leaves here; SendQueuedArtRdm, OnTick or
        // the answer to an earlier request sends it.
        tsRdmRequest request{};
        ASSERT_TRUE(BuildRdmRequest(request, device.GetUid(), 0, tsRdm::GetCommand, 0x0082, {}));
        device.Engine().QueueRequest(request);
        ASSERT_TRUE(owner.GetRdmDeviceQueue().Push(&device));
    }

    struct Sent
    {
        Bytes datagram;
        std::string address;
    };
    // Holds the datagrams in the order sent. Another send may move the elements, so a reference
    // into it is good only until then.
    std::vector<Sent> sent;
    std::vector<int> poolEvents;
    wxEvtHandler listener;
    tsNetworkItem* item = nullptr;
};

TEST_F(NetworkItemArtRdm, TodRequestGoesToTheItemWithTheNetAndAddressOfOutputPortZero)
{
    item->SetOutputPortAddress(0, 0x123);
    item->SendArtTodRequest();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ("10.0.0.7", sent[0].address);
    EXPECT_EQ(tsArtNetCodec::BuildTodRequest(0x123), sent[0].datagram);
    // The port address is split: the high byte 0x01 of 0x123 is the Net at byte 21, the low byte
    // 0x23 is the first entry of the address list at byte 24.
    EXPECT_EQ(0x01, sent[0].datagram[21]);
    EXPECT_EQ(0x23, sent[0].datagram[24]);
}

TEST_F(NetworkItemArtRdm, ANodeOfSeveralPortsIsAskedForEveryTableAndEachDeviceAtItsPort)
{
    const bool wasEnabled = gRdmEnabled;
    // With RDM on, a change of ports sends a request by itself. The flag is global, so the old
    // value is put back at the end for the tests that follow.
    gRdmEnabled = true;
    item->SetOutputPortAddress(0, 1);
    // Ports 1 and 2 patched, 3 and 4 on 0 (as olad names them), and a bound reply of Net 1.
    item->FollowRdmPorts(0, {1, 2, 0, 0});
    ASSERT_EQ(1u, sent.size()) << "the ports moved while RDM is on: asked at once";
    tsArtTodRequest asked;
    ASSERT_EQ(tsArtNetError::None, tsArtNetCodec::ParseTodRequest(sent[0].datagram, asked));
    // Ports 3 and 4 are both on 0, so 0 is asked for once: {1, 2, 0, 0} becomes {1, 2, 0}.
    EXPECT_EQ((std::vector<std::uint16_t>{1, 2, 0}), asked.portAddresses);
    item->FollowRdmPorts(0, {1, 2, 0, 0});
    EXPECT_EQ(1u, sent.size()) << "the same reply again asks nothing";
    // The first argument moves the port numbers on by fours: with 2, the first entry is port 5,
    // which is why 0x105 is labelled so below. An entry of -1 is a port without an address and is
    // not asked for.
    item->FollowRdmPorts(2, {0x105, -1, -1, -1});
    // One request from before and two new ones. A request carries a single Net, so 1, 2 and 0 (Net
    // 0) cannot share one with 0x105 (Net 1).
    ASSERT_EQ(3u, sent.size()) << "one request per Net";
    ASSERT_EQ(tsArtNetError::None, tsArtNetCodec::ParseTodRequest(sent[2].datagram, asked));
    EXPECT_EQ((std::vector<std::uint16_t>{0x105}), asked.portAddresses);

    // Each table's devices keep its port address and name its port.
    tsNetworkItem::HandleArtTodDataPacket(
        &pool, tsArtNetCodec::BuildTodData(2, std::vector{TodUid(0x7A70, 1), TodUid(0x7A70, 2)}),
        NodeIp);
    tsNetworkItem::HandleArtTodDataPacket(
        &pool, tsArtNetCodec::BuildTodData(1, std::vector{TodUid(0x7A70, 3)}), NodeIp);
    tsNetworkItem::HandleArtTodDataPacket(
        &pool, tsArtNetCodec::BuildTodData(0x105, std::vector{TodUid(0x7A70, 4)}), NodeIp);
    const auto devices = Devices();
    ASSERT_EQ(4u, devices.size());
    // In the order the tables arrived: two devices from port address 2, then one from 1 and one
    // from 0x105.
    const std::pair<int, const char*> expected[] = {
        {2, "Port 2"}, {2, "Port 2"}, {1, "Port 1"}, {0x105, "Port 5"}};
    for (std::size_t i = 0; i < devices.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].first, devices[i]->GetArtNetPortAddress());
        EXPECT_EQ(expected[i].second, devices[i]->GetPortLabel().utf8_string());
    }

    // Their requests go to the port address that listed them.
    sent.clear();
    for (tsRdmDevice* device : devices)
    {
        QueueLabelGet(*item, *device);
        // Sends at once instead of waiting for a tick. It works for each device in turn because
        // the answer at the end of the loop body frees the item; without that the next request
        // would stay queued.
        item->SendQueuedArtRdm(0);
        ASSERT_FALSE(sent.empty());
        const Bytes& datagram = sent.back().datagram;
        // In an ArtRdm the Net is again byte 21, but the low byte is at 23, not 24 as in the table
        // request. For 0x105 this reads (0x01 << 8) | 0x05.
        EXPECT_EQ(device->GetArtNetPortAddress(), (datagram[21] << 8) | datagram[23]);
        tsNetworkItem::HandleArtRdmPacket(&pool, ArtRdmAnswer(device->GetUid(), 0x0082, {}),
                                          NodeIp);
    }
    EXPECT_EQ(devices.size(), sent.size());

    // A device that another port's table lists now moves there.
    tsNetworkItem::HandleArtTodDataPacket(
        &pool, tsArtNetCodec::BuildTodData(1, std::vector{TodUid(0x7A70, 1)}), NodeIp);
    // The pointer was taken before the move, so this also shows that the same object was changed
    // and not replaced by a new one.
    EXPECT_EQ(1, devices[0]->GetArtNetPortAddress());
    EXPECT_EQ("Port 1", devices[0]->GetPortLabel().utf8_string());
    gRdmEnabled = wasEnabled;
}

TEST_F(NetworkItemArtRdm, ANodeOfOnePortKeepsOutputPortZeroAndEthernet)
{
    const bool wasEnabled = gRdmEnabled;
    gRdmEnabled = false;
    item->SetOutputPortAddress(0, 0x0203);
    // Two replies that leave the node with one port: none named at all, and the one the item
    // already has. In both the request goes to output port 0's address and the label stays
    // Ethernet, without a port number.
    for (const std::array<int, 4>& named :
         {std::array<int, 4>{-1, -1, -1, -1}, std::array<int, 4>{0x0203, -1, -1, -1}})
    {
        item->FollowRdmPorts(1, named);
        EXPECT_TRUE(sent.empty()) << "RDM is off: nothing asked";
        sent.clear();
        item->SendArtTodRequest();
        ASSERT_EQ(1u, sent.size());
        EXPECT_EQ(tsArtNetCodec::BuildTodRequest(0x0203), sent[0].datagram);
        EXPECT_EQ("Ethernet", item->GetRdmPortLabel(0x0203).utf8_string());
        sent.clear();
    }
    // A table of another address than asked still reaches its devices where it came from.
    tsNetworkItem::HandleArtTodDataPacket(
        &pool, tsArtNetCodec::BuildTodData(0x0207, std::vector{TodUid(0x7A70, 1)}), NodeIp);
    ASSERT_EQ(1u, Devices().size());
    tsRdmDevice* root = Devices()[0];
    EXPECT_EQ("Ethernet", root->GetPortLabel().utf8_string());
    EXPECT_EQ(0x0207, root->GetArtNetPortAddress());

    // Its sub-device is reached where it is; when the node names a second port, the next
    // table names that port for both.
    rdm_test::DeviceInfo info;
    // The root learns of its sub-device from its device information (parameter 0x0060). Reporting
    // one there makes the engine's owner create it, and it takes over the root's port address.
    info.subDevices = 1;
    root->Engine().HandleResponse(rdm_test::GetAck(root->GetUid(), 0x0060, info.Data()));
    ASSERT_EQ(1u, root->GetSubDevices().size());
    tsRdmDevice* sub = root->GetSubDevices()[0];
    EXPECT_EQ(0x0207, sub->GetArtNetPortAddress());
    // RDM is off, so the new ports ask for nothing. The labels follow with the next table, and
    // 0x0207 is the second entry, hence Port 2.
    item->FollowRdmPorts(1, {0x0203, 0x0207, -1, -1});
    tsNetworkItem::HandleArtTodDataPacket(
        &pool, tsArtNetCodec::BuildTodData(0x0207, std::vector{TodUid(0x7A70, 1)}), NodeIp);
    EXPECT_EQ("Port 2", root->GetPortLabel().utf8_string());
    EXPECT_EQ("Port 2", sub->GetPortLabel().utf8_string());
    gRdmEnabled = wasEnabled;
}

TEST_F(NetworkItemArtRdm, NewUidsBecomeDevicesInOneBracketAndAKnownOneIsRefreshed)
{
    tsNetworkItem::HandleArtTodDataPacket(
        &pool, Tod({TodUid(0x7A70, 0x01020304), TodUid(0x7A70, 0x0A), TodUid(0x7A70, 0x01020304)}),
        NodeIp);
    const auto devices = Devices();
    ASSERT_EQ(2u, devices.size()); // the repeated UID is not made twice
    // One pair of notifications for the whole table: two devices were made, yet there are two
    // events and not four.
    EXPECT_EQ((std::vector<int>{6006, 6007}), poolEvents);
    EXPECT_TRUE(pool.Contains(devices[0]));
    EXPECT_EQ("7A70-01020304", devices[0]->GetUidText().utf8_string());
    EXPECT_EQ("Ethernet", devices[0]->GetPortLabel().utf8_string());
    EXPECT_EQ("Networked Devices", devices[0]->GetNodeName().utf8_string());
    EXPECT_EQ(item, devices[0]->GetNode());
    EXPECT_EQ(nullptr, devices[0]->GetPort());
    EXPECT_TRUE(devices[0]->IsViaArtNet());
    EXPECT_EQ("10.0.0.7", devices[0]->GetIpAddressText().utf8_string());
    EXPECT_TRUE(devices[0]->IsIpAddressShown());
    // The result is an index into the device list, here the second entry. The next check differs
    // in the maker's number alone and finds nothing, so the whole UID is compared.
    EXPECT_EQ(1, item->FindRdmUid(TodUid(0x7A70, 0x0A).bytes));
    EXPECT_EQ(-1, item->FindRdmUid(TodUid(0x7A71, 0x0A).bytes));

    // A second table refreshes the same objects and sends no notification.
    devices[1]->Engine().SetLostCountdown(5);
    poolEvents.clear();
    tsNetworkItem::HandleArtTodDataPacket(
        &pool, Tod({TodUid(0x7A70, 0x0A), TodUid(0x7A70, 0x01020304)}), NodeIp);
    EXPECT_EQ(devices, Devices());
    EXPECT_EQ(tsNetworkItem::TodLostTimerMs, devices[1]->Engine().GetLostCountdown());
    EXPECT_TRUE(poolEvents.empty());
    // The two devices and the item itself: the second table added nothing to the pool.
    EXPECT_EQ(2u + 1u, pool.GetCount());
}

TEST_F(NetworkItemArtRdm, TablesThatChangeNothingAreDropped)
{
    struct Case
    {
        const char* name;
        Bytes packet;
        std::uint32_t sender;
    };
    Bytes shortHeader = Tod({TodUid(1, 1)});
    // The header of an ArtTodData is 28 bytes, so this is one byte short, and the count of UIDs,
    // its last byte, is missing.
    shortHeader.resize(27);
    // No case may list a device or notify the pool. They share one item, so a device made by an
    // earlier case would show in the later ones too.
    const Case cases[] = {
        {"count 0", Tod({}), NodeIp},
        {"from an address without an item", Tod({TodUid(1, 1)}), Ip(10, 0, 0, 99)},
        {"shorter than its header", shortHeader, NodeIp},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tsNetworkItem::HandleArtTodDataPacket(&pool, c.packet, c.sender);
        EXPECT_TRUE(item->GetRdmDevices().empty());
        EXPECT_TRUE(poolEvents.empty());
    }
}

TEST_F(NetworkItemArtRdm, LostDevicesLeaveTheListAndComeBackAsNewObjects)
{
    tsNetworkItem::HandleArtTodDataPacket(&pool, Tod({TodUid(1, 1), TodUid(1, 2), TodUid(1, 3)}),
                                          NodeIp);
    auto before = Devices();
    // A countdown of 0 marks a device as lost. The first and third are taken so that the one
    // between them has to move up in the list.
    before[0]->Engine().SetLostCountdown(0);
    before[2]->Engine().SetLostCountdown(0);
    item->RemoveLostRdmDevices();
    ASSERT_EQ(1u, item->GetRdmDevices().size());
    // The survivor moves from index 1 to 0, and its UID entry has to move with it, or answers
    // would be handed to the wrong device.
    EXPECT_EQ(before[1], item->GetRdmDevices()[0]);
    EXPECT_EQ(0, item->FindRdmUid(TodUid(1, 2).bytes)); // UID entries moved with the list
    EXPECT_EQ(-1, item->FindRdmUid(TodUid(1, 3).bytes));
    EXPECT_TRUE(pool.Contains(before[0])); // the pool keeps them

    tsNetworkItem::HandleArtTodDataPacket(&pool, Tod({TodUid(1, 1), TodUid(1, 3)}), NodeIp);
    const auto after = Devices();
    ASSERT_EQ(3u, after.size());
    // The list is now device 2, then 1 and 3 made anew. Comparing pointers proves something here
    // because the pool still holds the old object, so its address cannot have been used again.
    EXPECT_NE(before[0], after[1]);
    EXPECT_EQ(1, item->FindRdmUid(TodUid(1, 1).bytes));

    // A device deleted while listed takes its UID entry with it.
    pool.Remove(after[1], false, true, true);
    EXPECT_EQ(-1, item->FindRdmUid(TodUid(1, 1).bytes));
    // Device 3 was at index 2 and has moved up to 1, the index the deleted device had.
    EXPECT_EQ(1, item->FindRdmUid(TodUid(1, 3).bytes));
    // Answers follow the moved entries: the deleted device's is dropped, the next one's lands.
    const std::size_t answered = after[2]->Engine().GetResponseCount();
    tsNetworkItem::HandleArtRdmPacket(&pool, ArtRdmAnswer(TodUid(1, 1).bytes, 0x0082, {}), NodeIp);
    tsNetworkItem::HandleArtRdmPacket(&pool, ArtRdmAnswer(TodUid(1, 3).bytes, 0x0082, {}), NodeIp);
    // One more, not two. Had the UID entry of the deleted device stayed at index 1, its answer
    // would have landed in this device, which now has that index.
    EXPECT_EQ(answered + 1, after[2]->Engine().GetResponseCount());
}

TEST_F(NetworkItemArtRdm, AnEntrySharingTheRemovedOnesUidTakesItsPlace)
{
    // A sub-device is listed after its root under the root's UID.
    tsNetworkItem::HandleArtTodDataPacket(&pool, Tod({TodUid(0x7A70, 1), TodUid(0x7A70, 2)}),
                                          NodeIp);
    tsRdmDevice* root = Devices()[0];
    // Set up by hand instead of through device information: a second object with the root's UID,
    // put at the end of the list behind the device numbered 2.
    auto* sub = new tsRdmDevice();
    sub->SetUid(root->GetUid());
    ASSERT_TRUE(pool.Add(sub, false));
    item->AddRdmDevice(sub);
    // Two entries now carry this UID, at 0 and 2, and the search gives the first, the root.
    ASSERT_EQ(0, item->FindRdmUid(root->GetUid()));

    root->Engine().SetLostCountdown(0);
    item->RemoveLostRdmDevices();
    ASSERT_EQ(2u, item->GetRdmDevices().size());
    // With the root gone the list is device 2 and then the sub-device, so the shared UID is found
    // at 1 and the next answer goes there. The root can still be read below because the pool keeps
    // it.
    EXPECT_EQ(1, item->FindRdmUid(sub->GetUid()));
    tsNetworkItem::HandleArtRdmPacket(&pool, ArtRdmAnswer(sub->GetUid(), 0x0082, {}), NodeIp);
    EXPECT_EQ(1u, sub->Engine().GetResponseCount());
    EXPECT_EQ(0u, root->Engine().GetResponseCount());
}

TEST_F(NetworkItemArtRdm, DevicesMadeFromTablesAreBoundedPerItem)
{
    std::uint32_t next = 0;
    // Six tables of 200 make 1200 UIDs. The counter runs on across the packets, so none repeats
    // and the list must reach its limit.
    for (int packet = 0; packet < 6; ++packet)
    {
        std::vector<tsArtTodUid> uids;
        for (int i = 0; i < 200; ++i)
        {
            uids.push_back(TodUid(0x0101, next++));
        }
        tsNetworkItem::HandleArtTodDataPacket(&pool, tsArtNetCodec::BuildTodData(0, uids), NodeIp);
    }
    EXPECT_EQ(tsNetworkItem::MaxArtNetRdmDevices, item->GetRdmDevices().size());
    // The limit is reported as a single alert, not once for each device left out.
    ASSERT_EQ(1u, log.size());
    EXPECT_TRUE(log[0].alert);
    // Known ones are still refreshed once the list is full.
    Devices()[0]->Engine().SetLostCountdown(1);
    // UID 0 was the first one listed, so this table names a known device and must pass even though
    // the list is full.
    tsNetworkItem::HandleArtTodDataPacket(&pool, Tod({TodUid(0x0101, 0)}), NodeIp);
    EXPECT_EQ(tsNetworkItem::TodLostTimerMs, Devices()[0]->Engine().GetLostCountdown());
}

TEST_F(NetworkItemArtRdm, AnAnswerLandsInTheDeviceWhoseUidItCarriesOnly)
{
    tsNetworkItem::HandleArtTodDataPacket(&pool, Tod({TodUid(0x7A70, 1), TodUid(0x7A70, 2)}),
                                          NodeIp);
    const auto devices = Devices();
    const tsRdmUid second = devices[1]->GetUid();
    const tsRdmUid stranger{0x7A, 0x70, 0, 0, 0, 3};
    Bytes tooShort = ArtRdmAnswer(second, 0x0082, {});
    // The RDM message begins at byte 24 of an ArtRdm; what remains after it is one byte less than
    // an RDM header.
    tooShort.resize(24 + tsRdm::HeaderBytes - 1);

    struct Case
    {
        const char* name;
        Bytes packet;
        std::uint32_t sender;
        std::size_t firstCount;
        std::size_t secondCount;
    };
    // The counts add up over the cases, since the devices are the same throughout: the first case
    // brings the second device to 1, and the 1 in the others means that nothing more arrived.
    const Case cases[] = {
        {"the second device's UID", ArtRdmAnswer(second, 0x0082, rdm_test::Ascii("Left")), NodeIp,
         0, 1},
        {"a UID the item does not list", ArtRdmAnswer(stranger, 0x0082, {}), NodeIp, 0, 1},
        {"from another address", ArtRdmAnswer(second, 0x0082, {}), Ip(10, 0, 0, 8), 0, 1},
        {"shorter than an RDM header", tooShort, NodeIp, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tsNetworkItem::HandleArtRdmPacket(&pool, c.packet, c.sender);
        EXPECT_EQ(c.firstCount, devices[0]->Engine().GetResponseCount());
        EXPECT_EQ(c.secondCount, devices[1]->Engine().GetResponseCount());
    }
    // With a single device an answer naming another UID is still not taken.
    pool.Remove(devices[1], false, true, true);
    // Guards against a shortcut for lists of one: the sole device must not be given an answer just
    // because there is no other to choose from.
    tsNetworkItem::HandleArtRdmPacket(&pool, ArtRdmAnswer(stranger, 0x0082, {}), NodeIp);
    EXPECT_EQ(0u, devices[0]->Engine().GetResponseCount());
}

TEST_F(NetworkItemArtRdm, OneRequestIsInFlightUntilItsAnswerOrTheTimeOut)
{
    item->SetOutputPortAddress(0, 0x0203);
    tsNetworkItem::HandleArtTodDataPacket(
        &pool,
        tsArtNetCodec::BuildTodData(0x0203, std::vector{TodUid(0x7A70, 1), TodUid(0x7A70, 2)}),
        NodeIp);
    const auto devices = Devices();
    QueueLabelGet(*item, *devices[0]);
    QueueLabelGet(*item, *devices[1]);

    // Both devices have a request waiting, but one call sends one datagram, that of the device
    // queued first.
    item->SendQueuedArtRdm(50);
    ASSERT_EQ(1u, sent.size());
    // This refers into sent, so the checks on it and on the message inside it come before anything
    // else is sent.
    const Bytes& first = sent[0].datagram;
    EXPECT_EQ("10.0.0.7", sent[0].address);
    // The opcode is stored low byte first, so byte 9 is the high byte of 0x8300, the ArtRdm
    // opcode. The port address 0x0203 follows as Net 0x02 and low byte 0x03.
    EXPECT_EQ(0x83, first[9]);
    EXPECT_EQ(0x02, first[21]);
    EXPECT_EQ(0x03, first[23]);
    std::span<const std::uint8_t> message;
    ASSERT_EQ(tsArtNetError::None, tsArtNetCodec::ParseArtRdm(first, message));
    const tsRdmUid firstUid = devices[0]->GetUid();
    EXPECT_TRUE(std::equal(firstUid.begin(), firstUid.end(),
                           message.begin() + tsRdm::OffsetDestination));
    // The frame is whole: its last two bytes are the checksum of START code and message.
    const std::size_t length = message[tsRdm::OffsetLength];
    // The length field counts the START code but not the checksum, while the message has the
    // checksum but not the START code: length - 1 + 2. A GET without data has length 24 and gives
    // 25 bytes.
    ASSERT_EQ(length + 1, message.size());
    Bytes frame{tsRdm::StartCode};
    frame.insert(frame.end(), message.begin(), message.end() - 2);
    // The START code is put back for the sum, which covers it. Within the message it is absent, so
    // the checksum begins at length - 1: index 23 for a length of 24.
    EXPECT_EQ(RdmChecksum(frame), RdmU16(message, length - 1));
    EXPECT_EQ(devices[0], item->GetArtRdmInFlight());

    // Ticks without an answer send nothing more until the time-out.
    item->OnTick(tsRdmDevice::AnswerTimeoutMs - 100);
    EXPECT_EQ(1u, sent.size());

    // The answer frees the item at once for the next request.
    tsNetworkItem::HandleArtRdmPacket(&pool, ArtRdmAnswer(firstUid, 0x0082, rdm_test::Ascii("A")),
                                      NodeIp);
    EXPECT_EQ(1u, devices[0]->Engine().GetResponseCount());
    // No tick was needed: handling the answer sent the second device's request from the same call.
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(devices[1], item->GetArtRdmInFlight());

    // A lost answer: after the time-out the next queued request goes.
    QueueLabelGet(*item, *devices[0]);
    // The wait counts from the second request, sent while the answer was handled. One millisecond
    // short of the time-out nothing moves; the next millisecond makes it full and the third
    // request leaves.
    item->OnTick(tsRdmDevice::AnswerTimeoutMs - 1);
    EXPECT_EQ(2u, sent.size());
    item->OnTick(1);
    EXPECT_EQ(3u, sent.size());
    EXPECT_EQ(devices[0], item->GetArtRdmInFlight());
}

TEST_F(NetworkItemArtRdm, ADeviceDeletedWhileWaitingFreesTheItem)
{
    tsNetworkItem::HandleArtTodDataPacket(&pool, Tod({TodUid(0x7A70, 1), TodUid(0x7A70, 2)}),
                                          NodeIp);
    const auto devices = Devices();
    QueueLabelGet(*item, *devices[0]);
    QueueLabelGet(*item, *devices[1]);
    item->SendQueuedArtRdm(0);
    ASSERT_EQ(devices[0], item->GetArtRdmInFlight());
    pool.Remove(devices[0], false, true, true);
    // The item must forget the device when the pool deletes it, or it would keep a dangling
    // pointer and wait for an answer that has nowhere to go. The next request then leaves on a
    // tick.
    EXPECT_EQ(nullptr, item->GetArtRdmInFlight());
    item->OnTick(50);
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(devices[1], item->GetArtRdmInFlight());
}
TEST_F(NetworkItemArtRdm, WhileRdmIsOnTheTableIsAskedForAgainBeforeItsDevicesAreLost)
{
    const bool wasEnabled = gRdmEnabled;
    gRdmEnabled = true;
    item->SetOutputPortAddress(0, 1);
    // Counts the table requests for port address 1 by comparing whole datagrams, so other traffic
    // in sent does not disturb it.
    const auto todRequests = [this]
    {
        return std::count_if(sent.begin(), sent.end(), [](const Sent& s)
                             { return s.datagram == tsArtNetCodec::BuildTodRequest(1); });
    };
    // Without devices nothing is asked: discovery asks, the item only keeps its table current.
    for (int t = 0; t < 20000; t += 50)
    {
        item->OnTick(50);
    }
    EXPECT_EQ(0, todRequests());

    tsNetworkItem::HandleArtTodDataPacket(&pool, Tod({TodUid(0x7A70, 1)}), NodeIp);
    tsRdmDevice* device = Devices().at(0);
    // 90 s as the program runs them: the node answers every poll and every table request.
    std::ptrdiff_t answered = 0;
    for (int t = 0; t < 90000; t += 50)
    {
        // Once a second the node is heard, as by a poll reply. Without this the item would take
        // the node as gone and stop asking, as the later part of the test shows.
        if (t % 1000 == 0)
        {
            item->RefreshSender(NodeIp, "node", 0, 0);
        }
        item->OnTick(50);
        device->OnTick(50);
        // Answers the requests that came since the last step, one table for each; the counter
        // lives outside the loop so that none is answered twice.
        for (; answered < todRequests(); ++answered)
        {
            tsNetworkItem::HandleArtTodDataPacket(&pool, Tod({TodUid(0x7A70, 1)}), NodeIp);
        }
        ASSERT_NE(tsRdmDevice::Lost, device->Engine().GetState()) << "at " << t << " ms";
    }
    // Over 90 s there is one request per full refresh interval, so an answered table is not asked
    // for again early.
    EXPECT_EQ(90000 / tsNetworkItem::TodRefreshMs, todRequests());
    EXPECT_EQ(device->Engine().GetState(), device->GetStatusValue())
        << "the status says what the dot does";

    // A node no longer heard is not asked; nor is any node with RDM off.
    auto before = todRequests();
    for (int t = 0; t < 30000; t += 50)
    {
        item->OnTick(50);
    }
    EXPECT_EQ(before, todRequests()) << "its last reply aged out before the next request";
    before = todRequests();
    // This time the node keeps being heard, which leaves the switched-off RDM as the sole reason
    // for the silence.
    gRdmEnabled = false;
    for (int t = 0; t < 30000; t += 50)
    {
        if (t % 1000 == 0)
        {
            item->RefreshSender(NodeIp, "node", 0, 0);
        }
        item->OnTick(50);
    }
    EXPECT_EQ(before, todRequests());
    gRdmEnabled = wasEnabled;
}

TEST_F(NetworkItemArtRdm, RdmDiscoveryAsksEveryOtherMakersItemForItsTable)
{
    const bool wasEnabled = gRdmEnabled;
    item->SetOutputPortAddress(0, 2);
    gRdmEnabled = false;
    StartRdmDiscovery(&pool, true, false, false);
    EXPECT_TRUE(sent.empty()) << "RDM is off";
    gRdmEnabled = true;
    for (bool full : {true, false})
    {
        sent.clear();
        // The result is the number of items asked. Full or not makes no difference to another
        // maker's node: the same table request goes out.
        EXPECT_EQ(1, StartRdmDiscovery(&pool, full, false, false));
        ASSERT_EQ(1u, sent.size());
        EXPECT_EQ(tsArtNetCodec::BuildTodRequest(2), sent[0].datagram);
        EXPECT_EQ("10.0.0.7", sent[0].address);
    }
    // Started by the user, the request goes at once and the log says so.
    log.clear();
    sent.clear();
    StartRdmDiscoveryForUser(&pool, true, false, false);
    EXPECT_EQ(1u, sent.size());
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ("RDM Discovery started on 1 network item(s)", log[0].text);
    EXPECT_FALSE(log[0].alert);
    gRdmEnabled = wasEnabled;
}

TEST_F(NetworkItemArtRdm, ArtRdmCarriesTheStationsUidAsItsSource)
{
    const tsRdmUid before = tsRdmControllerUid::Get();
    EXPECT_NE((tsRdmUid{}), before) << "never zero, even before the settings are read";
    const tsRdmUid station{0x7F, 0xF0, 0x12, 0x34, 0x56, 0x78};
    // The controller's UID is shared by the whole program, so the former one is set again at the
    // end of the test.
    tsRdmControllerUid::Set(station);
    tsNetworkItem::HandleArtTodDataPacket(&pool, Tod({TodUid(0x7A70, 1)}), NodeIp);
    tsRdmDevice* device = Devices().at(0);
    std::vector<std::uint8_t> transactions;
    // Two rounds, so that the transaction numbers can be compared. The answer at the end of each
    // lets the next request out; otherwise sent.back() would still be the first one.
    for (int i = 0; i < 2; ++i)
    {
        QueueLabelGet(*item, *device);
        item->SendQueuedArtRdm(0);
        std::span<const std::uint8_t> message;
        ASSERT_EQ(tsArtNetError::None, tsArtNetCodec::ParseArtRdm(sent.back().datagram, message));
        EXPECT_TRUE(std::equal(station.begin(), station.end(),
                               message.begin() + tsRdm::OffsetSource));
        EXPECT_EQ(1, message[tsRdm::OffsetPortId]);
        transactions.push_back(message[tsRdm::OffsetTransaction]);
        const std::size_t length = message[tsRdm::OffsetLength];
        Bytes frame{tsRdm::StartCode};
        frame.insert(frame.end(), message.begin(), message.end() - 2);
        // The source UID is among the bytes summed, so the sum has to be made after the station's
        // UID is written into the message.
        EXPECT_EQ(RdmChecksum(frame), RdmU16(message, length - 1)) << "summed with the source";
        tsNetworkItem::HandleArtRdmPacket(&pool, ArtRdmAnswer(device->GetUid(), 0x0082, {}),
                                          NodeIp);
    }
    EXPECT_EQ(transactions[0] + 1, transactions[1]);
    tsRdmControllerUid::Set(before);
}

TEST(RdmControllerUid, ItIsKeptInTheSettingsAndNeverZeroOrABroadcast)
{
    using namespace tsRdmControllerUid;
    // Make adds one to the number and starts again before the broadcast: 0 gives 1 and 0xFFFFFFFD
    // gives FFFFFFFE, while 0xFFFFFFFE would give FFFFFFFF and so wraps to 1, and 0xFFFFFFFF to 2.
    EXPECT_EQ("7FF0:00000001", Format(Make(0)));
    EXPECT_EQ("7FF0:FFFFFFFE", Format(Make(0xFFFFFFFD)));
    EXPECT_EQ("7FF0:00000001", Format(Make(0xFFFFFFFE))) << "the broadcast is never made";
    EXPECT_EQ("7FF0:00000002", Format(Make(0xFFFFFFFF)));
    // Accepted are four hex digits, a colon and eight hex digits, in either case. Refused are a
    // zero or all-ones maker or device part, a missing colon, a digit too few and a letter beyond
    // F.
    const std::pair<const char*, bool> texts[] = {
        {"7FF0:00000001", true}, {"7ff0:0a0b0c0d", true}, {"0000:00000001", false},
        {"7FF0:00000000", false}, {"7FF0:FFFFFFFF", false}, {"FFFF:00000001", false},
        {"7FF000000001", false},  {"7FF0:0000001", false},  {"", false},
        {"7FF0:0000000G", false},
    };
    for (const auto& [text, valid] : texts)
    {
        SCOPED_TRACE(text);
        EXPECT_EQ(valid, Parse(text).has_value());
    }

    testing_support::EnsureWxBase();
    const tsRdmUid before = Get();
    wxMemoryConfig config;
    // The settings are empty, so Install has to write a UID there, and the one in use must be the
    // one written.
    Install(config);
    const wxString kept = config.Read(ConfigKey, wxString());
    ASSERT_TRUE(Parse(kept).has_value()) << kept;
    EXPECT_EQ(kept, Format(Get()));
    // Puts a different UID in use without touching the settings, so that getting the kept one back
    // proves the second Install read it from there.
    Set(Make(7));
    Install(config);
    EXPECT_EQ(kept, Format(Get())) << "the same in the next run";
    config.Write(ConfigKey, "nonsense");
    Install(config);
    // Text that does not parse is replaced in the settings themselves, so the next run finds a
    // valid UID.
    EXPECT_TRUE(Parse(config.Read(ConfigKey, wxString())).has_value()) << "made anew";
    Set(before);
}
} // namespace

} // namespace objects_network_item_art_rdm_test
