// The maker's socket and device discovery against peers on another host of a lab network:
// a scripted switch peer (switch reports in, universe lists out) and OLA's Art-Net node.
#include <fstream>

#include <gtest/gtest.h>

#include "LabStation.h"
#include "NodeEngineTestSupport.h"
#include "Socket/tsArtNetReceiveThread.h"
#include "Socket/tsArtNetSocket.h"
#include "Socket/tsVeknetSocket.h"
#include "TessraObjects/NetworkItems/tsNetworkItemLookup.h"
#include "TessraObjects/Nodes/tsVEKNodeDispatcher.h"
#include "support/Lab.h"
#include "support/OlaPeer.h"
#include "support/TestPaths.h"
#include "support/WaitUntil.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_node_engine_lab_test
{

using namespace node_engine_test;
using testing_support::Lab;

namespace
{
using testing_support::WaitUntil;

// Sends one report of every kind, each from UDP 6517 of an address of its own (as switches
// have), then records the size and count byte of the first two list packets it hears.
constexpr const char* SwitchPeer = R"(
import socket, struct, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
s.bind(('', 6517))
kinds = [('SwitchDov', 0x0001, 8), ('SwitchPim', 0x1234, 8), ('SwitchTamo', 0x0002, 8),
         ('SwitchZelV2', 0x0003, 10), ('SwitchZelV2', 0x0004, 18), ('SwitchZelV2', 0x0005, 0),
         ('SwitchZel', 0x0006, 8), ('SwitchZel', 0x0007, 10), ('SwitchZel', 0x0008, 18)]
for i, (tag, ident, ports) in enumerate(kinds):
    out = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    out.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    out.bind(('198.18.0.%d' % (101 + i), 6517))
    p = bytearray(64)
    p[0:8] = bytes([0x00, 0x36, 0x93, 0x16, 0x00, 0x01, 0x00, 0x11])
    name = ('Peer ' + tag).encode()[:17]
    p[8:8 + len(name)] = name
    p[26:26 + len(tag)] = tag.encode()
    p[41:43] = struct.pack('<H', ident)
    p[43] = ports
    out.sendto(bytes(p), (sys.argv[1], 6517))
s.settimeout(20)
seen = []
while len(seen) < 2:
    d, a = s.recvfrom(2048)
    if len(d) >= 9 and d[6:8] == bytes([0x00, 0x44]):
        seen.append('%d:%d' % (len(d), d[8]))
open(sys.argv[2], 'w').write(','.join(seen))
)";

using NodeEngineLab = lab_station::LabFixture<NodeEngineTestBase>;

// Runs both directions of the device protocol over real UDP. Reports from the peer go through the
// socket and the dispatcher into the pool, then one list call goes back out and the peer's script
// writes down what it heard. The dispatcher has to be attached and set as router before the peer
// starts, because the script sends each report only once.
TEST_F(NodeEngineLab, ScriptedSwitchPeerIsDiscoveredAndHearsTheUniverseList)
{
    tsVeknetSocket socket;
    ASSERT_TRUE(m_Lab.RunInHost(2, [&] { ASSERT_TRUE(socket.Open()); }));
    tsVeknetSocket::Hooks hooks;
    // The list is sent to this subnet's broadcast address. The peer listens on every address of
    // its host, so it hears the broadcast without being named.
    hooks.broadcastAddresses = [] { return std::vector<std::string>{"198.18.0.255"}; };
    socket.SetHooks(hooks);
    tsVEKNodeDispatcher dispatcher;
    dispatcher.Attach(&pool);
    socket.SetRouter(&dispatcher);

    const std::string script = m_Dir.Path() + "/peer.py";
    const std::string result = m_Dir.Path() + "/lists.txt";
    std::ofstream(script) << SwitchPeer;
    for (int i = 0; i < 9; ++i)
    {
        ASSERT_EQ(
            0, m_Lab.Exec(1, "ip addr add 198.18.0." + std::to_string(101 + i) + "/24 dev eth0"));
    }
    // The script takes the address its reports go to and the file its result is written to, in
    // that order.
    m_Lab.Spawn(1, "/usr/bin/python3 " + script + " " + Lab::AddressText(2) + " " + result);

    // Nothing reads the socket in the background here: each round of the wait drains it and counts
    // again.
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            socket.ReadPackets();
            return pool.GetCount() >= 9;
        },
        10000))
        << pool.GetCount() << " items";
    // The order is that of the script's kinds, as row i is compared with pool item i and address
    // 101 + i. The ID's hex digits are read as decimal ones, so 0x1234 becomes 1234, while
    // SwitchDov gets 0 whatever it sends. For the two Zel tags the port count chooses the class:
    // 10 gives an Aster and 18 a Bryn.
    const std::pair<const char*, unsigned> expected[] = {
        {"tsVEKSwitchDov", 0},        {"tsVEKSwitchPim", 1234},    {"tsVEKSwitchTamo", 2},
        {"tsVEKSwitchAsterZelV2", 3}, {"tsVEKSwitchBrynZelV2", 4}, {"tsVEKSwitchBrynZelV2", 5},
        {"tsVEKSwitchZelCove", 6},    {"tsVEKSwitchAsterZel", 7},  {"tsVEKSwitchBrynZel", 8},
    };
    ASSERT_EQ(std::size(expected), pool.GetCount());
    for (std::size_t i = 0; i < std::size(expected); ++i)
    {
        SCOPED_TRACE(expected[i].first);
        auto* sw = dynamic_cast<tsVEKNode*>(pool.GetObjects()[i]);
        ASSERT_NE(sw, nullptr);
        EXPECT_EQ(expected[i].first, sw->GetModelClassName());
        EXPECT_EQ(expected[i].second, sw->GetId());
        // One report only creates the item; no second report and no timer tick has followed that
        // could bring it online.
        EXPECT_EQ(tsNetworkItemStatus::Offline, sw->GetStatus());
        const std::uint32_t peer = Lab::Address(101 + static_cast<int>(i));
        EXPECT_EQ(peer, sw->GetIpAddress());
        ASSERT_NE(sw->GetFirstSender(), nullptr);
        EXPECT_EQ(peer, sw->GetFirstSender()->address);
        EXPECT_TRUE(sw->GetName().StartsWith("Peer Switch"));
    }

    std::vector<tsVeknetListRecord> universes;
    // One record more than a list packet holds, so the list has to be split.
    for (int i = 1; i <= 41; ++i)
    {
        universes.push_back({"U" + std::to_string(i), 1, 2, 3, static_cast<std::uint16_t>(i)});
    }
    EXPECT_TRUE(socket.SendUniverseRecords(universes));
    // The script writes its file only after the second list packet, so any text in it means that
    // both have arrived.
    ASSERT_TRUE(WaitUntil([&] { return !testing_support::ReadFileText(result).empty(); }, 10000));
    // Forty records go in the first packet and the one left over in the second. Both are 972 bytes
    // long, so the count byte alone tells how many records are filled.
    EXPECT_EQ("972:40,972:1", testing_support::ReadFileText(result));
    // The pool belongs to the fixture and outlives this local dispatcher, so the tie is cut before
    // the dispatcher goes.
    dispatcher.Detach();
}

testing_support::OlaPeer OlaNode()
{
    testing_support::OlaPeer ola;
    ola.shortName = "Lab Node";
    return ola;
}

// The item is followed through a whole life: found by address, then Online, then Lost once the
// process behind it stops answering.
TEST_F(NodeEngineLab, OlaArtNetNodeAppearsWithItsNameAndGoesLostWhenItStops)
{
    if (!Lab::HasProgram("olad"))
    {
        GTEST_SKIP() << "OLA is not installed";
    }
    tsArtNetSocket art;
    ASSERT_TRUE(m_Lab.RunInHost(2, [&] { ASSERT_TRUE(art.Open()); }));
    lab_station::NoUniverses universes;
    // The link between the two halves: the receive thread and the station loop are both given this
    // queue. It is declared before them, so it is destroyed after them.
    lab_station::QueuedPollReplies replies;
    tsArtNetReceiveThread thread(art, universes, replies);
    ASSERT_TRUE(thread.Start());
    const testing_support::OlaPeer ola = OlaNode();
    const pid_t olad = m_Lab.Spawn(1, ola.Script(m_Dir.Path()));
    lab_station::StationLoop station(art, replies, pool);
    // Waiting for the daemon first keeps its start-up time out of the 20 seconds allowed for
    // discovery.
    ASSERT_TRUE(ola.AwaitServing(m_Lab, 1)) << testing_support::OlaPeer::Logs(m_Dir.Path());

    tsNetworkItem* item = nullptr;
    station.RunUntil(
        [&]
        {
            // The result is kept in the outer variable, so it is still null after a timeout and
            // the assertion below stops the test before the pointer is used.
            item = tsNetworkItemLookup::FindByAddress(&pool, Lab::Address(1), 0, 0);
            return item != nullptr;
        },
        20);
    ASSERT_NE(item, nullptr) << testing_support::ReadFileText(m_Dir.Path() + "/olad.log");
    EXPECT_EQ("Lab Node", item->GetName());
    EXPECT_EQ("198.18.0.1", item->GetIpAddressText());
    EXPECT_FALSE(item->IsVEKNode());
    station.RunUntil([&] { return item->GetStatus() == tsNetworkItemStatus::Online; }, 3);
    EXPECT_EQ(tsNetworkItemStatus::Online, item->GetStatus());
    // Several replies may have come in by now; they must all have ended in the same item.
    EXPECT_EQ(1u, pool.GetCount());

    Lab::Stop(olad);
    station.RunUntil([&] { return item->GetStatus() == tsNetworkItemStatus::Lost; }, 10);
    EXPECT_EQ(tsNetworkItemStatus::Lost, item->GetStatus());
    ASSERT_FALSE(log.empty());
    EXPECT_EQ("Lost", log.back().text);
    // The thread works on the socket and the queue above, so it is stopped while both still exist.
    thread.Stop();
}
} // namespace

} // namespace objects_node_engine_lab_test
