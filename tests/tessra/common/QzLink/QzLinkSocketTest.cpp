// The companion socket over a recording transport: who gets answers, what they hold, the
// settings that gate each kind, and what becomes of received notes and acknowledgements.
#include <chrono>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Object/kbPool.h"
#include "Object/kbStringProperty.h"
#include "QzLink/tsQRNoteManager.h"
#include "Show/tsShow.h"
#include "QzLink/tsQzLinkSocket.h"
#include "Settings/tsGlobals.h"
#include "Settings/tsSettings.h"
#include "Socket/tsLocalNetwork.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "support/FakeClock.h"
#include "support/FakeDatagramSocket.h"
#include "support/WxTest.h"

namespace qz_socket_test
{
namespace
{
namespace qz = tsQzLink;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kOwn = 0xC6120001;  // 198.18.0.1, this computer
constexpr std::uint32_t kPeer = 0xC6120002; // 198.18.0.2
constexpr std::uint32_t kApp = 0xC6120003;  // 198.18.0.3
constexpr std::uint32_t kFar = 0x0A000005;  // 10.0.0.5, not on a local subnet

// Builds a zero-filled datagram with the common header: six magic bytes, a zero, the value 1 in
// byte 7 and the opcode in bytes 8 and 9, high byte first. The size must be at least 10.
Bytes Datagram(std::uint16_t opcode, std::size_t size)
{
    Bytes b(size, 0);
    const char magic[] = "qzLink";
    std::copy(magic, magic + 6, b.begin());
    b[7] = 1;
    b[8] = static_cast<std::uint8_t>(opcode >> 8);
    b[9] = static_cast<std::uint8_t>(opcode);
    return b;
}

// The entry count goes into byte 10, and the entries of 8 bytes each start at byte 20, so the
// second one is at 28. The full size of 532 leaves room for (532 - 20) / 8 = 64 entries, and the
// copy does not check for more.
Bytes UidList(std::initializer_list<Bytes> entries)
{
    Bytes list = Datagram(qz::OpUidList, qz::UidListSize);
    list[10] = static_cast<std::uint8_t>(entries.size());
    std::size_t at = 20;
    for (const Bytes& e : entries)
    {
        std::copy(e.begin(), e.end(), list.begin() + static_cast<std::ptrdiff_t>(at));
        at += 8;
    }
    return list;
}

// Takes the same 8 bytes as a UID list entry. The first six are the UID with its bytes reversed,
// so 01 00 00 00 34 12 is "1234-00000001". The last two are the fixture ID with the low byte
// first, so 0C 00 is 12.
Bytes Note(const std::string& text, const Bytes& uidAndFixture)
{
    qz::NoteRecord record;
    std::copy_n(uidAndFixture.begin(), 6, record.uid.begin());
    record.fixtureId = static_cast<std::uint16_t>(uidAndFixture[6] | (uidAndFixture[7] << 8));
    record.stamp = "1765000000000";
    record.note = text;
    record.show = "Their show";
    record.user = "peer";
    const auto bytes = qz::BuildNoteRecord(record);
    return Bytes(bytes.begin(), bytes.end());
}

// Reads a fixed-width text field up to its first zero or its full width. The bytes must reach to
// the end of the field unless a zero comes earlier.
std::string Text(const Bytes& bytes, std::size_t offset, std::size_t size)
{
    std::string s;
    for (std::size_t i = offset; i < offset + size && bytes[i] != 0; ++i)
    {
        s.push_back(static_cast<char>(bytes[i]));
    }
    return s;
}

// Connects a real socket object and a real manager in both directions: the socket hands received
// notes, lists and acknowledgements to the manager, and the manager's sendNote hook goes back out
// through the socket. Only the transport and the clock are fakes, so a test feeds a datagram in
// and reads what was sent.
class QzLinkSocket : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing_support::EnsureWxBase();
        m_SavedSettings = gSettings;
        m_SavedServices = tsNetworkItem::Services();
        gSettings.UseQRRDMAddress = true;
        gSettings.UseQRRDMNotes = true;
        gSettings.FixtureNoteLogLocation.clear();
        tsNetworkItem::Services().localAdapters =
            [](std::vector<std::uint32_t>& a, std::vector<std::uint32_t>& m)
        {
            a = {kOwn};
            m = {0xFFFFFF00};
        };
        // With two addresses published, each match report goes out twice, once per address.
        gBroadcastAddresses.Publish({"198.18.0.255", "198.18.1.255"});
        // The letter ü takes two bytes in UTF-8, C3 BC, so the show name in the answers also
        // proves the encoding.
        m_Show.SetPath(wxString::FromUTF8("/shows/Bühne 1.tsl"));
        m_Manager = std::make_unique<tsQRNoteManager>(&m_Pool, &m_Show);
        tsQRNoteManager::Hooks hooks;
        hooks.log = [this](const wxString& text) { m_Log.push_back(text); };
        // The hook looks m_Socket up when it is called, so it can be set before the socket exists,
        // as long as no note is sent before then.
        hooks.sendNote = [this](const qz::NoteLine& line, std::uint32_t address)
        { m_Socket->SendNote(line, address); };
        hooks.localAddresses = [] { return std::vector<std::uint32_t>{kOwn}; };
        hooks.startDiscovery = [] {};
        m_Manager->SetHooks(std::move(hooks));
        auto transport = std::make_unique<testing_support::FakeDatagramSocket>();
        // The socket takes ownership below. This plain pointer is kept to read what was sent and
        // is valid only as long as the socket lives.
        m_Transport = transport.get();
        m_Socket = std::make_unique<tsQzLinkSocket>(nullptr, tsQzLinkSocket::DefaultId, *m_Manager,
                                                    std::move(transport), m_Clock);
        ASSERT_TRUE(m_Socket->Open());
    }
    void TearDown() override
    {
        // The socket holds a reference to the manager, so it must be destroyed first.
        m_Socket.reset();
        m_Manager.reset();
        m_Pool.Clear(false, true);
        gBroadcastAddresses.Publish({});
        tsNetworkItem::Services() = m_SavedServices;
        gSettings = m_SavedSettings;
    }
    // Passes the datagram straight to the handler, so neither the transport nor its receive queue
    // takes part.
    void Receive(const Bytes& datagram, std::uint32_t from)
    {
        m_Socket->HandleDatagram(datagram, from);
    }
    // Empties the record as it reads it, so each call returns only what was sent since the last
    // one.
    std::vector<testing_support::SentDatagram> Sent()
    {
        auto sent = m_Transport->Sent();
        m_Transport->ClearSent();
        return sent;
    }
    tsFixture* AddFixture(unsigned id)
    {
        auto* fixture = new tsFixture();
        fixture->SetId(id);
        fixture->SetTypeNames("Maker", "Spot", "16ch");
        m_Pool.Add(fixture, false);
        return fixture;
    }

    kbPool m_Pool;
    tsSettings m_SavedSettings;
    tsNetworkItemServices m_SavedServices;
    testing_support::FakeClock m_Clock;
    testing_support::FakeDatagramSocket* m_Transport = nullptr;
    // The open show the manager names: only its path is read.
    tsShow m_Show;
    std::unique_ptr<tsQRNoteManager> m_Manager;
    std::unique_ptr<tsQzLinkSocket> m_Socket;
    std::vector<wxString> m_Log;
};
} // namespace

TEST_F(QzLinkSocket, PollFromAnotherHostOfTheSubnetGetsTheShowName)
{
    Receive(Datagram(qz::OpPoll, 10), kPeer);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].to, (platform::Endpoint{kPeer, 8224}));
    // The answer is 48 bytes of header followed by a 64-byte field for the show name.
    ASSERT_EQ(sent[0].data.size(), 112u);
    EXPECT_EQ((Bytes{sent[0].data[8], sent[0].data[9]}), (Bytes{0x00, 0x02}));
    EXPECT_EQ(Text(sent[0].data, 48, 64), "B\xC3\xBChne 1") << "UTF-8";
    for (std::size_t i = 10; i < 48; ++i)
    {
        EXPECT_EQ(sent[0].data[i], 0) << i;
    }
}

// A poll is answered if either setting is on, a UID list needs QR addressing and a note needs QR
// notes. Senders that are this computer or lie outside the subnet get nothing. A UID list must
// arrive in full length: one byte too few is refused, and so is a 10-byte one that would otherwise
// draw a 532-byte echo.
TEST_F(QzLinkSocket, WhoIsAnsweredAndUnderWhichSettings)
{
    struct Case
    {
        const char* what;
        Bytes datagram;
        std::uint32_t from;
        bool qrAddress;
        bool qrNotes;
        std::size_t answers;
    };
    Bytes wrongMagic = Datagram(qz::OpPoll, 10);
    wrongMagic[1] = 'Z';
    const Bytes list = UidList({{0x01, 0, 0, 0, 0x34, 0x12, 0x0C, 0x00}});
    const Bytes note = Note("x", {0x01, 0, 0, 0, 0x34, 0x12, 0x0C, 0x00});
    const std::vector<Case> cases = {
        {"poll from 127.0.0.1", Datagram(qz::OpPoll, 10), 0x7F000001, true, true, 0},
        {"poll from our own address", Datagram(qz::OpPoll, 10), kOwn, true, true, 0},
        {"poll from off the subnet", Datagram(qz::OpPoll, 10), kFar, true, true, 0},
        {"poll with a wrong magic", wrongMagic, kPeer, true, true, 0},
        {"poll, notes only", Datagram(qz::OpPoll, 10), kPeer, false, true, 1},
        {"poll, both off", Datagram(qz::OpPoll, 10), kPeer, false, false, 0},
        {"UID list", list, kPeer, true, false, 1},
        {"UID list without QR addressing", list, kPeer, false, true, 0},
        {"10-byte spoofed UID list", Datagram(qz::OpUidList, 10), kPeer, true, true, 0},
        {"short UID list", Bytes(list.begin(), list.end() - 1), kPeer, true, true, 0},
        {"UID list from our own address", list, kOwn, true, true, 0},
        {"note", note, kPeer, false, true, 1},
        {"note without QR notes", note, kPeer, true, false, 0},
        {"note from 127.0.0.1", note, 0x7F000001, true, true, 0},
    };
    for (const Case& c : cases)
    {
        gSettings.UseQRRDMAddress = c.qrAddress;
        gSettings.UseQRRDMNotes = c.qrNotes;
        m_Clock.Advance(1000); // a fresh answer budget
        Receive(c.datagram, c.from);
        const auto sent = Sent();
        std::size_t answers = 0;
        for (const auto& s : sent)
        {
            // Only datagrams back to the sender count. Match reports go to the broadcast addresses
            // and would otherwise blur the result.
            answers += s.to.address == c.from ? 1 : 0;
        }
        EXPECT_EQ(answers, c.answers) << c.what;
    }
}

TEST_F(QzLinkSocket, UidListIsEchoedAndItsMatchReportedToEveryBroadcastAddress)
{
    tsFixture* fixture = AddFixture(12);
    auto* info = dynamic_cast<kbStringProperty*>(fixture->FindPropertyByLabel("Info"));
    ASSERT_NE(info, nullptr);
    info->SetValue("Stage left");
    // The first entry names fixture 12 (0C 00) and the second fixture 99 (63 00). Only 12 exists,
    // so only the first entry leads to a report and to a waiting QR entry.
    const Bytes list = UidList({{0x01, 0x00, 0x00, 0x00, 0x34, 0x12, 0x0C, 0x00},
                                {0x02, 0x00, 0x00, 0x00, 0x34, 0x12, 0x63, 0x00}});
    Receive(list, kPeer);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 3u) << "the echo and one report per broadcast address";
    EXPECT_EQ(sent[0].to, (platform::Endpoint{kPeer, 8224}));
    // The echo is the request unchanged except for byte 8, which becomes 0x80 to mark it as a
    // reply.
    Bytes echo = list;
    echo[8] = 0x80;
    EXPECT_EQ(sent[0].data, echo);
    for (std::size_t i = 1; i < 3; ++i)
    {
        // The 288 bytes end with two text fields: 256 bytes from 16 for the fixture and 16 bytes
        // from 272 for the result.
        EXPECT_EQ(sent[i].data.size(), 288u);
        EXPECT_EQ(sent[i].to.port, 8224);
        EXPECT_EQ(Text(sent[i].data, 16, 256), "12: Maker Spot 16ch - Stage left");
        EXPECT_EQ(Text(sent[i].data, 272, 16), "Found Match");
        EXPECT_EQ(sent[i].data[10], 1);
    }
    EXPECT_EQ(sent[1].to.address, 0xC61200FFu);
    EXPECT_EQ(sent[2].to.address, 0xC61201FFu);
    EXPECT_EQ(fixture->GetRdmUidText(), "Pending 1234-00000001");
    EXPECT_EQ(m_Manager->GetWaitingList().size(), 1u) << "fixture 99 does not exist";

    // An empty list is still echoed in full.
    Receive(UidList({}), kPeer);
    const auto empty = Sent();
    // With no entries there is nothing to match, so the echo goes out alone.
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].data.size(), 532u);
}

// The fake clock stands still during the loop, so all 100 polls fall into one budget and the
// surplus gets no answer. Once 1000 ms have passed, a new poll is answered again.
TEST_F(QzLinkSocket, AnswersAreRateLimited)
{
    for (int i = 0; i < 100; ++i)
    {
        Receive(Datagram(qz::OpPoll, 10), kPeer);
    }
    EXPECT_EQ(Sent().size(), static_cast<std::size_t>(tsQzLinkSocket::AnswersPerSecond));
    m_Clock.Advance(1000);
    Receive(Datagram(qz::OpPoll, 10), kPeer);
    EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(QzLinkSocket, ReceivedNoteIsAcknowledgedAppliedAndLoggedOrForwarded)
{
    tsFixture* fixture = AddFixture(12);
    const Bytes note = Note("Gobo 3 stuck, see \"wheel\"", {0x01, 0, 0, 0, 0x34, 0x12, 0x0C, 0x00});
    Receive(note, kPeer);
    auto sent = Sent();
    // Only the acknowledgement is sent, since no application is known to forward the note to.
    ASSERT_EQ(sent.size(), 1u);
    Bytes ack = note;
    ack[8] = 0x80;
    EXPECT_EQ(sent[0].data, ack);
    EXPECT_EQ(sent[0].to, (platform::Endpoint{kPeer, 8224}));
    EXPECT_EQ(fixture->GetNote(), "Gobo 3 stuck, see \"wheel\"") << "fixture ID 12, little-endian";
    ASSERT_EQ(m_Manager->GetLogQueue().size(), 1u) << "no application: the log takes it";
    const qz::NoteLine& line = m_Manager->GetLogQueue()[0];
    EXPECT_EQ(line.uid, "1234-00000001");
    EXPECT_EQ(line.fixtureId, "12");
    // The record said "Their show". The line takes this computer's show name instead but keeps the
    // sender's user name.
    EXPECT_EQ(line.show, "B\xC3\xBChne 1") << "our show name";
    EXPECT_EQ(line.user, "peer");

    // With an application announced, the record goes to it on 8225 instead.
    Receive(Datagram(qz::OpAnnounce, 10), kApp);
    ASSERT_EQ(m_Manager->GetAppAddress(), kApp);
    Receive(note, kPeer);
    sent = Sent();
    // The sender still gets its acknowledgement first, and the forwarded record follows. The log
    // queue stays at 1, so a forwarded note is not queued for the log as well.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].to, (platform::Endpoint{kApp, 8225}));
    EXPECT_EQ(Text(sent[1].data, 289, 64), "B\xC3\xBChne 1");
    EXPECT_EQ(m_Manager->GetLogQueue().size(), 1u);
}

// An announcement is taken up only with QR notes on and from a sender on the local subnet. The
// last call meets both conditions and shows that the first two failed for those reasons alone.
TEST_F(QzLinkSocket, AnnouncementsNeedQrNotesAndALocalSubnet)
{
    gSettings.UseQRRDMNotes = false;
    Receive(Datagram(qz::OpAnnounce, 10), kApp);
    EXPECT_EQ(m_Manager->GetAppAddress(), 0u);
    gSettings.UseQRRDMNotes = true;
    Receive(Datagram(qz::OpAnnounce, 10), kFar);
    EXPECT_EQ(m_Manager->GetAppAddress(), 0u);
    Receive(Datagram(qz::OpAnnounce, 10), kApp);
    EXPECT_EQ(m_Manager->GetAppAddress(), kApp);
}

TEST_F(QzLinkSocket, OnlyTheAnnouncedApplicationAcknowledgesNotesMadeHere)
{
    // The folder must be set, or a note made here would be dropped before it is sent. It does not
    // exist, so nothing can be written to it.
    gSettings.FixtureNoteLogLocation = "/nonexistent-notes-folder";
    Receive(Datagram(qz::OpAnnounce, 10), kApp);
    tsFixture* fixture = AddFixture(12);
    fixture->SetNote("Lens dirty");
    fixture->SetRdmUidText("1234-00000001*", true);
    m_Manager->OnFixtureNoteChanged(*fixture);
    auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].to, (platform::Endpoint{kApp, 8225}));
    EXPECT_EQ(sent[0].data[385], 1) << "the pending sign travels as bit 0";
    ASSERT_EQ(m_Manager->GetPendingNotes().size(), 1u);

    // An acknowledgement repeats the record it answers, including the flag in byte 385. The
    // manager keeps the UID with its "*", so the sign has to be restored from that flag or the
    // texts would not match.
    Bytes ack = sent[0].data;
    ack[8] = 0x80;
    // The same bytes are first sent from a host that is not the announced application. Stamp and
    // UID match, so the sender's address alone makes the difference.
    Receive(ack, kPeer);
    EXPECT_EQ(m_Manager->GetPendingNotes().size(), 1u) << "another host's acknowledgement";
    Receive(ack, kApp);
    EXPECT_TRUE(m_Manager->GetPendingNotes().empty()) << "the \"*\" comes back with the flag";
}

TEST_F(QzLinkSocket, NothingIsReadWhileNetworkInputIsSuspended)
{
    gNetworkInputSuspended = true;
    Receive(Datagram(qz::OpPoll, 10), kPeer);
    // The flag is global, so it is put back right after the call and does not reach other tests.
    gNetworkInputSuspended = false;
    EXPECT_TRUE(Sent().empty());
}
} // namespace qz_socket_test

namespace qz_socket_test
{
// A flood on the companion port is handled a bounded number of datagrams per turn of the
// loop: the handler leaves the rest queued and asks for the next turn itself.
TEST_F(QzLinkSocket, AFloodIsHandledAFewHundredDatagramsPerTurn)
{
    auto transport = std::make_unique<testing_support::FakeDatagramSocket>();
    testing_support::FakeDatagramSocket* fake = transport.get();
    // Destroying the old socket also destroys its transport, so m_Transport has to be pointed at
    // the new one before it is used again.
    m_Socket.reset();
    m_Transport = fake;
    m_Socket = std::make_unique<tsQzLinkSocket>(nullptr, tsQzLinkSocket::DefaultId, *m_Manager,
                                                std::move(transport), m_Clock);
    ASSERT_TRUE(m_Socket->Open());
    // Two full turns and ten more, so that the third turn shows a partly filled batch and the
    // fourth an empty queue.
    const std::size_t flood = tsQzLinkSocket::DatagramsPerTurn * 2 + 10;
    for (std::size_t i = 0; i < flood; ++i)
    {
        fake->Inject({kPeer, 40000}, Datagram(qz::OpPoll, 10));
    }
    // The watcher takes them off the socket into its queue.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::size_t turns[] = {tsQzLinkSocket::DatagramsPerTurn,
                                 tsQzLinkSocket::DatagramsPerTurn, 10, 0};
    for (std::size_t expected : turns)
    {
        // HandleReceive returns how many datagrams it took in this turn: the limit twice, then the
        // remaining 10, then 0.
        EXPECT_EQ(expected, m_Socket->HandleReceive(tsQzLinkSocket::DefaultId));
    }
    // However many came, the answers stay within their rate.
    EXPECT_EQ(Sent().size(), static_cast<std::size_t>(tsQzLinkSocket::AnswersPerSecond));
    m_Socket.reset();
}
} // namespace qz_socket_test
