/*
 * Checks both directions of tsVeknetSocket over a fake transport. Incoming datagrams are passed to
 * HandleDatagram(), or injected and fetched with ReadPackets(), and must end in a chat hook, an
 * answer, the router or the drop counter. Outgoing polls and lists are read back from the fake,
 * one datagram per broadcast address. The hooks return the fixture's or the test's own records at
 * the time of the call, so a test changes what is sent by changing those records.
 */
#include "Socket/tsVeknetSocket.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "Socket/tsVeknetRouter.h"
#include "support/ByteAssert.h"
#include "support/FakeDatagramSocket.h"

namespace
{
using testing_support::FakeDatagramSocket;
using testing_support::Hex;

constexpr std::uint32_t Peer = 0xC612000Au; // 198.18.0.10
constexpr std::uint32_t Own = 0xC6120001u;

// Keeps the length of a packet but not its span, so that a recorded entry does not depend on the
// receive buffer after the call.
struct RecordingRouter : tsVeknetRouter
{
    void RoutePacket(std::span<const std::uint8_t> packet, std::uint16_t opcode,
                     std::uint32_t sender) override
    {
        routed.push_back({opcode, sender, packet.size()});
    }
    struct Entry
    {
        std::uint16_t opcode;
        std::uint32_t sender;
        std::size_t size;
    };
    std::vector<Entry> routed;
};

class VeknetSocketTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto f = std::make_unique<FakeDatagramSocket>();
        // The fixture keeps a plain pointer to reach the fake after its ownership has moved into
        // the socket.
        m_Fake = f.get();
        m_Socket = std::make_unique<tsVeknetSocket>(std::move(f), [this](int) { ++m_Notified; });
        ASSERT_TRUE(m_Socket->Open());
        tsVeknetSocket::Hooks hooks;
        hooks.broadcastAddresses = [] {
            return std::vector<std::string>{"2.255.255.255", "198.18.255.255"};
        };
        // Returns a copy of the records as they are at the call, so universes added later in a
        // test are picked up without setting the hooks again.
        hooks.universes = [this] { return m_Universes; };
        hooks.userName = [] { return std::string("tech"); };
        hooks.chatMessage = [this](const tsVeknetChatMessage& m, std::uint32_t s)
        {
            m_Chats.push_back(m.text);
            m_ChatSender = s;
        };
        hooks.chatCall = [this](std::uint32_t) { ++m_Calls; };
        m_Socket->SetHooks(hooks);
        m_Socket->SetRouter(&m_Router);
        m_Socket->SetOwnAddresses({Own});
    }

    // Builds a valid header followed by zeros. The size must leave room for the header that
    // WriteHeader() puts at the front.
    std::vector<std::uint8_t> Packet(std::uint16_t opcode, std::size_t size = 64)
    {
        std::vector<std::uint8_t> p(size, 0);
        tsVeknetCodec::WriteHeader(p, opcode);
        return p;
    }

    FakeDatagramSocket* m_Fake = nullptr;
    std::unique_ptr<tsVeknetSocket> m_Socket;
    RecordingRouter m_Router;
    std::vector<tsVeknetListRecord> m_Universes;
    std::vector<std::string> m_Chats;
    std::uint32_t m_ChatSender = 0;
    int m_Calls = 0;
    // Atomic because the notification can come from another thread while a test polls the count.
    std::atomic<int> m_Notified{0};
};

TEST_F(VeknetSocketTest, DatagramsThatMustNotBeHandledAreDropped)
{
    struct Case
    {
        const char* name;
        std::uint32_t sender;
        bool blocked;
        std::vector<std::uint8_t> bytes;
    };
    const auto chat = tsVeknetCodec::BuildChatMessage("hello", 1, "x");
    // Each entry has one reason to be dropped. The bad magic differs only in its fourth byte, 17
    // for 16; the bad version has 00 00 for 00 01; the short one ends after seven bytes, in the
    // middle of the opcode; the short chat is a valid message cut to 100 bytes.
    const Case cases[] = {
        {"own address", Own, false, Packet(0x21)},
        {"own chat", Own, false, chat},
        {"local host", 0x7F000001u, false, Packet(0x21)},
        {"sender 0", 0, false, Packet(0x21)},
        {"blocked", Peer, true, Packet(0x21)},
        {"blocked chat", Peer, true, chat},
        {"bad magic", Peer, false, Hex("00 36 93 17 00 01 00 21 00 00")},
        {"bad version", Peer, false, Hex("00 36 93 16 00 00 00 11 00 00")},
        {"short", Peer, false, Hex("00 36 93 16 00 01 00")},
        {"short chat", Peer, false, std::vector<std::uint8_t>(chat.begin(), chat.begin() + 100)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set for each case, also to false, so that a blocked case does not decide the outcome of
        // the next one.
        m_Socket->SetBlocked(c.blocked);
        m_Socket->HandleDatagram(c.bytes, c.sender);
    }
    EXPECT_TRUE(m_Router.routed.empty());
    EXPECT_TRUE(m_Chats.empty());
    // One drop per case, ten in all: a datagram must not be dropped silently, nor counted twice.
    EXPECT_EQ(std::size(cases), m_Socket->DroppedDatagrams());
}

TEST_F(VeknetSocketTest, ChatAndListRequestsAreAnsweredDevicePacketsRouted)
{
    m_Socket->HandleDatagram(tsVeknetCodec::BuildChatMessage("hello", 1, "x"), Peer);
    m_Socket->HandleDatagram(tsVeknetCodec::BuildChatCall(), Peer);
    // Filled before the request comes in, because the answer is built from what the hook returns
    // at that moment. With no universes nothing would be sent.
    m_Universes = {{"One", 1, 2, 3, 1}};
    m_Socket->HandleDatagram(Packet(tsVeknetCodec::OpUniverseListRequest, 8), Peer);
    m_Socket->HandleDatagram(Packet(0x8021, 100), Peer);
    ASSERT_EQ(1u, m_Chats.size());
    EXPECT_EQ("hello", m_Chats[0]);
    EXPECT_EQ(Peer, m_ChatSender);
    EXPECT_EQ(1, m_Calls);
    // Only the device packet gets to the router. The chat message, the chat call and the list
    // request are dealt with by the socket itself.
    ASSERT_EQ(1u, m_Router.routed.size());
    EXPECT_EQ(0x8021, m_Router.routed[0].opcode);
    EXPECT_EQ(100u, m_Router.routed[0].size);
    // The request got the universe list on both broadcast addresses.
    const auto sent = m_Fake->Sent();
    // One universe fits into one packet, and two broadcast addresses make two datagrams of it.
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(tsVeknetCodec::ListSize, sent[0].data.size());
    EXPECT_EQ(0x44, sent[0].data[7]);
    EXPECT_EQ(6517, sent[0].to.port);
}

TEST_F(VeknetSocketTest, FailedSendsAreReportedAndNotCountedAsSent)
{
    m_Fake->FailSendsTo(0x02FFFFFFu);
    // One failed address makes the whole result false, although the poll counts as one poll and
    // the other datagram as sent.
    EXPECT_FALSE(m_Socket->SendPoll());
    EXPECT_EQ(1, m_Socket->Polls());
    EXPECT_EQ(1u, m_Socket->SentDatagrams());
    EXPECT_EQ(1u, m_Socket->FailedSends());
    const auto sent = m_Fake->Sent();
    ASSERT_EQ(1u, sent.size()); // the second address still got it
    EXPECT_EQ(0xC612FFFFu, sent[0].to.address);
    EXPECT_BYTES_EQ(Hex("00 36 93 16 00 01 00 10 00 00"), sent[0].data);
}

TEST_F(VeknetSocketTest, UniverseListsGoOutInFortiesAndNothingWithoutUniverses)
{
    tsVeknetSocket::Hooks hooks;
    // A single broadcast address, so the number of datagrams equals the number of list packets.
    hooks.broadcastAddresses = [] { return std::vector<std::string>{"10.255.255.255"}; };
    hooks.universes = [this] { return m_Universes; };
    m_Socket->SetHooks(hooks);
    // Having nothing to send is a success. The same goes for the VLAN list, for which no hook is
    // set here.
    EXPECT_TRUE(m_Socket->SendUniverseList());
    EXPECT_TRUE(m_Socket->SendVlanList());
    EXPECT_TRUE(m_Fake->Sent().empty());
    // One universe more than a packet holds: 41 records split into 40 and 1, and byte 8 of each
    // packet carries its record count.
    for (int i = 0; i < 41; ++i)
    {
        m_Universes.push_back({"U", 0, 0, 0, static_cast<std::uint16_t>(i)});
    }
    EXPECT_TRUE(m_Socket->SendUniverseList());
    const auto sent = m_Fake->Sent();
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(40, sent[0].data[8]);
    EXPECT_EQ(1, sent[1].data[8]);
    EXPECT_EQ(2, m_Socket->UniverseLists());
}

// The lists are sent again every few seconds; after any change of their records what goes out
// is what a list built anew from those records would be, to every broadcast address.
TEST_F(VeknetSocketTest, ListsSentAgainMatchTheirRecordsAfterEveryChange)
{
    std::vector<tsVeknetListRecord> vlans{{"Lights", 9, 8, 7, 100}};
    tsVeknetSocket::Hooks hooks;
    hooks.broadcastAddresses = [] {
        return std::vector<std::string>{"2.255.255.255", "198.18.255.255"};
    };
    hooks.universes = [this] { return m_Universes; };
    // Captured by reference, so a later step that renames the VLAN shows in the next list.
    hooks.vlans = [&vlans] { return vlans; };
    m_Socket->SetHooks(hooks);
    // 45 records need two packets, 40 and 5, so the steps below can change a record in either
    // packet.
    for (int i = 0; i < 45; ++i)
    {
        m_Universes.push_back({"U" + std::to_string(i), 1, 2, 3, static_cast<std::uint16_t>(i)});
    }
    const auto sentAsBuilt = [&](const char* step)
    {
        SCOPED_TRACE(step);
        m_Fake->ClearSent();
        EXPECT_TRUE(m_Socket->SendUniverseList());
        EXPECT_TRUE(m_Socket->SendVlanList());
        std::vector<std::vector<std::uint8_t>> expected;
        for (const auto& p :
             tsVeknetCodec::BuildListPackets(tsVeknetCodec::OpUniverseList, m_Universes))
        {
            // Inserted twice because a packet goes to both broadcast addresses before the next
            // packet follows. 45 universes and one VLAN make three packets and six datagrams.
            expected.insert(expected.end(), 2, p);
        }
        for (const auto& p : tsVeknetCodec::BuildListPackets(tsVeknetCodec::OpVlanList, vlans))
        {
            expected.insert(expected.end(), 2, p);
        }
        const auto sent = m_Fake->Sent();
        // A mismatch leaves only this lambda, so the loop below does not index past the expected
        // packets and the later steps still run.
        ASSERT_EQ(expected.size(), sent.size());
        for (std::size_t i = 0; i < sent.size(); ++i)
        {
            // Even positions are the first broadcast address and odd ones the second.
            EXPECT_EQ(i % 2 == 0 ? 0x02FFFFFFu : 0xC612FFFFu, sent[i].to.address) << i;
            EXPECT_BYTES_EQ(expected[i], sent[i].data);
        }
    };
    struct Step
    {
        const char* name;
        std::function<void()> change;
    };
    // The steps build on each other, so their order matters. Adding one and removing one brings
    // the count back to 45, which makes index 44 the last record when it is recoloured. Cutting
    // the list to 40 removes the second packet, and clearing it leaves only the VLAN list to go
    // out.
    const std::vector<Step> steps{
        {"first", [] {}},
        {"unchanged", [] {}},
        {"added",
         [&] {
             m_Universes.push_back({"New", 4, 5, 6, 900});
         }},
        {"removed", [&] { m_Universes.erase(m_Universes.begin() + 3); }},
        {"renamed", [&] { m_Universes[10].name = "Stage left"; }},
        {"renamed past the field", [&] { m_Universes[10].name = "Stage left, upper balcony"; }},
        {"renumbered", [&] { m_Universes[20].code = 4000; }},
        {"type changed", [&] { m_Universes[20].code = 0x8000 | 20; }},
        {"recoloured", [&] { m_Universes[44].blue = 200; }},
        {"reordered", [&] { std::swap(m_Universes[0], m_Universes[1]); }},
        {"VLAN renamed", [&] { vlans[0].name = "Sound"; }},
        {"down to forty", [&] { m_Universes.resize(40); }},
        {"all removed", [&] { m_Universes.clear(); }},
        {"one again",
         [&] {
             m_Universes.push_back({"U0", 1, 2, 3, 0});
         }},
    };
    for (const Step& step : steps)
    {
        step.change();
        sentAsBuilt(step.name);
    }
}

TEST_F(VeknetSocketTest, QueuedDatagramsReachTheRouterThroughReadPackets)
{
    m_Fake->Inject({Peer, 6517}, Packet(0x11, 64));
    m_Fake->Inject({Peer, 6517}, Packet(0x02, 10));
    // Gives the notification about two seconds to arrive, so a slow machine does not fail the
    // test.
    for (int i = 0; i < 1000 && m_Notified == 0; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_GT(m_Notified.load(), 0);
    // Both may not be queued yet at the first notification.
    for (int i = 0; i < 1000 && m_Router.routed.size() < 2; ++i)
    {
        m_Socket->ReadPackets();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(2u, m_Router.routed.size());
    // The router sees the datagrams in the order in which they were injected.
    EXPECT_EQ(0x11, m_Router.routed[0].opcode);
    EXPECT_EQ(0x02, m_Router.routed[1].opcode);
}
} // namespace
