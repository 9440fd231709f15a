// A QR entry whose device is not known yet: the fixture shows the pending UID, and when a
// scripted responder's device is discovered and finishes its refresh, the device is linked
// and its start address and personality are set without a question.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "QzLink/tsQRNoteManager.h"
#include "Show/tsShow.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Fixtures/tsFixtureContext.h"
#include "TessraObjects/Rdm/tsRdmDeviceHooks.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "support/ScriptedMessageSink.h"
#include "tessra/common/TessraObjects/Rdm/RdmResponder.h"
#include "tessra/common/TessraObjects/Rdm/RdmShowContext.h"

namespace qz_match_refresh_test
{
namespace
{
using namespace rdm_test;
// In text form the first two bytes and the last four are split by a dash, giving "1234-00000001",
// the string Entry() puts in its QR entry. The same six bytes open the SET records the tests look
// for.
constexpr tsRdmUid kUid{0x12, 0x34, 0x00, 0x00, 0x00, 0x01};

// The pool, the port and the responder lists come from the base class. This class adds a manager
// wired to the device hook and a packet sender that plays the bus: it records SETs in m_Sets and
// queues the scripted answers in m_Pending. A test therefore drives discovery, refresh and
// matching with Discover() and Run() alone.
class QRMatchRefresh : public Rig
{
protected:
    void SetUp() override
    {
        Rig::SetUp();
        // AddQrMatch returns null and stores nothing while this setting is off, so each test here
        // depends on it.
        gSettings.UseQRRDMAddress = true;
        gSettings.FixtureNoteLogLocation.clear();
        m_Universe.SetUniverseType(0);
        m_Universe.SetUniverseNumber(1);
        m_Context.m_Pool = &m_Pool;
        m_Context.m_Universe = &m_Universe;
        tsFixtureContext::Install(&m_Context);
        m_Show.SetPath("/shows/Show.tsl");
        m_Manager = std::make_unique<tsQRNoteManager>(&m_Pool, &m_Show);
        tsQRNoteManager::Hooks hooks;
        hooks.log = [](const wxString&) {};
        hooks.sendNote = [](const tsQzLink::NoteLine&, std::uint32_t) {};
        hooks.startDiscovery = [] {};
        m_Manager->SetHooks(std::move(hooks));
        // What start-up installs: the end of a device's refresh reaches the manager.
        tsRdmDeviceHooks::Get().deviceFound = [this](tsRdmDevice& device)
        { m_Manager->OnRdmDeviceFound(device); };
        // Every SET the port sends, from the command class to the end of its data.
        m_Port->Rdm().SetPacketSender(
            [this](std::span<const std::uint8_t> packet)
            {
                // The tsRdm offsets count from the message that starts ten bytes into the packet.
                // subspan does not check its argument, so the packet must hold at least ten bytes.
                const std::span<const std::uint8_t> message = packet.subspan(10);
                if (message.size() > tsRdm::OffsetData &&
                    message[tsRdm::OffsetCommandClass] == tsRdm::SetCommand)
                {
                    // The record stops at the last data byte and leaves the checksum out. A start
                    // address SET has data length 2, so its record is 6 destination bytes plus 1 +
                    // 2 + 1 + 2, 12 bytes in all.
                    const std::size_t end = tsRdm::OffsetData + message[tsRdm::OffsetDataLength];
                    // Only the destination and the part from the command class on are kept. What
                    // lies between them, such as the source UID and the transaction number, would
                    // otherwise have to be known by the expected arrays.
                    m_Sets.push_back(Bytes(message.begin() + tsRdm::OffsetDestination,
                                           message.begin() + tsRdm::OffsetDestination + 6));
                    m_Sets.back().insert(m_Sets.back().end(),
                                         message.begin() + tsRdm::OffsetCommandClass,
                                         message.begin() + static_cast<std::ptrdiff_t>(end));
                }
                // Each responder sees the message, and only those that return an answer add to
                // m_Pending. The answer is queued here, not handed back from inside the send.
                for (Responder* r : m_Responders)
                {
                    if (auto answer = r->Answer(message))
                    {
                        m_Pending.push_back(*answer);
                    }
                }
            });
    }
    void TearDown() override
    {
        // The hook captures this fixture and dereferences m_Manager. It has to be gone before the
        // manager is reset, or a device finishing its refresh would call through an empty pointer.
        tsRdmDeviceHooks::Get().deviceFound = nullptr;
        m_Manager.reset();
        // The fixtures leave their universe through the context: both go after them.
        m_Port->Rdm().Clear();
        DeleteDevices();
        tsFixtureContext::Install(nullptr);
        Rig::TearDown();
    }
    // The patch text and the channel count are what the tests expect back as RDM values: address
    // 100 with 16 channels leads to start address 0x64 and to the personality with 16 channels.
    tsFixture* AddFixture(unsigned id, int address, int channels)
    {
        auto* fixture = new tsFixture();
        fixture->SetId(id);
        wxArrayString names;
        names.Add("All");
        fixture->GetPatch().SetParts(fixture, names, {channels}, 0);
        fixture->GetPatch().SetPatchTexts(wxString::Format("s1.%d", address), nullptr);
        m_Pool.Add(fixture, false);
        return fixture;
    }
    // The device starts at address 1 in personality 1, so linking it to a 16-channel fixture at
    // 100 or 200 has to change both. Personality 1 has 4 channels and personality 2 has 16, which
    // makes 2 the one that fits.
    static void Script(Responder& r)
    {
        DeviceInfo info; // 4 channels at address 1, personality 1 of 2
        r.Set(0x0060, info.Data());
        r.Supported({0x0080, 0x0081, 0x0082, 0x00E1});
        r.Set(0x00C0, Ascii("1.0"));
        r.Set(0x0080, Ascii("Spot 300"));
        r.Set(0x0081, Ascii("Acme"));
        r.Set(0x0082, Ascii("Stage left"));
        // The last argument is the personality number asked about, so the same parameter gives a
        // different answer for 1 and for 2.
        r.Set(0x00E1, Join({{1}, U16(4), Ascii("Basic")}), 1);
        r.Set(0x00E1, Join({{2}, U16(16), Ascii("Extended")}), 2);
    }
    static std::unique_ptr<tsQRRdmMatch> Entry(unsigned id)
    {
        auto e = std::make_unique<tsQRRdmMatch>();
        e->fixtureId = id;
        e->uid = "1234-00000001";
        return e;
    }

    tsUniverse m_Universe;
    rdm_test::ShowContext m_Context;
    // The open show the manager names: only its path is read.
    tsShow m_Show;
    std::unique_ptr<tsQRNoteManager> m_Manager;
    std::vector<Bytes> m_Sets;
    testing_support::ScriptedMessageSink m_Sink;
};
} // namespace

TEST_F(QRMatchRefresh, PendingEntryIsMatchedWhenTheDeviceFinishesItsRefresh)
{
    tsFixture* twelve = AddFixture(12, 100, 16);
    // The fixture is returned even though no device has this UID yet. The entry goes to the
    // waiting list and the fixture only shows the pending text.
    EXPECT_EQ(m_Manager->AddQrMatch(Entry(12)), twelve);
    EXPECT_EQ(twelve->GetRdmUidText(), "Pending 1234-00000001");

    Responder responder(kUid);
    Script(responder);
    tsRdmDevice* device = Discover(responder);
    ASSERT_NE(device, nullptr);
    Run(3000);
    EXPECT_EQ(device->GetMatchedFixture(), twelve);
    EXPECT_EQ(twelve->GetMatchedRdmDevice(), device);
    EXPECT_EQ(twelve->GetRdmUidText(), "1234-00000001");
    EXPECT_TRUE(m_Manager->GetWaitingList().empty());

    // The personality needs the device's mode names: the pass's retry takes it up.
    m_Manager->OnTimer(tsQRNoteManager::PassMs);
    // The entry was linked during the first run, but its personality may still be open, so this
    // second round and the run after it let the remaining SET go out.
    m_Manager->MatchRdmDevices();
    Run(3000);
    // Read as destination UID, 0x30 for SET, parameter 0x00F0, data length 2 and the value 0x0064,
    // which is 100.
    const Bytes address = {0x12, 0x34, 0x00, 0x00, 0x00, 0x01, 0x30, 0x00, 0xF0, 0x02, 0x00, 0x64};
    const Bytes personality = {0x12, 0x34, 0x00, 0x00, 0x00, 0x01, 0x30, 0x00, 0xE0, 0x01, 0x02};
    EXPECT_NE(std::find(m_Sets.begin(), m_Sets.end(), address), m_Sets.end())
        << "SET DMX_START_ADDRESS 100";
    EXPECT_NE(std::find(m_Sets.begin(), m_Sets.end(), personality), m_Sets.end())
        << "SET DMX_PERSONALITY 2 (16 channels)";
    EXPECT_TRUE(m_Manager->GetRetryList().empty());
    EXPECT_TRUE(m_Sink.Shown().empty()) << "nothing is asked";
}

// Two entries carry the same UID for different fixtures. The later one wins, so the device must
// end up on fixture 13 at address 200 (0xC8) and fixture 12 must stay without a device.
TEST_F(QRMatchRefresh, SecondEntryRepointsTheWaitingOne)
{
    tsFixture* twelve = AddFixture(12, 100, 16);
    tsFixture* thirteen = AddFixture(13, 200, 16);
    m_Manager->AddQrMatch(Entry(12));
    m_Manager->AddQrMatch(Entry(13));
    ASSERT_EQ(m_Manager->GetWaitingList().size(), 1u);

    Responder responder(kUid);
    Script(responder);
    tsRdmDevice* device = Discover(responder);
    ASSERT_NE(device, nullptr);
    Run(3000);
    EXPECT_EQ(device->GetMatchedFixture(), thirteen);
    EXPECT_EQ(twelve->GetMatchedRdmDevice(), nullptr);
    const Bytes address = {0x12, 0x34, 0x00, 0x00, 0x00, 0x01, 0x30, 0x00, 0xF0, 0x02, 0x00, 0xC8};
    EXPECT_NE(std::find(m_Sets.begin(), m_Sets.end(), address), m_Sets.end())
        << "SET DMX_START_ADDRESS 200";
}

// The order is reversed here: the device has finished its refresh before the QR entry arrives, so
// AddQrMatch links it on the spot.
TEST_F(QRMatchRefresh, KnownDeviceIsMatchedAtOnce)
{
    Responder responder(kUid);
    Script(responder);
    tsRdmDevice* device = Discover(responder);
    ASSERT_NE(device, nullptr);
    Run(3000);
    tsFixture* twelve = AddFixture(12, 100, 16);
    EXPECT_EQ(m_Manager->AddQrMatch(Entry(12)), twelve);
    EXPECT_EQ(device->GetMatchedFixture(), twelve);
    EXPECT_TRUE(m_Manager->GetWaitingList().empty());
    EXPECT_TRUE(m_Manager->GetRetryList().empty()) << "the 16-channel mode is known by now";
    // The link exists already, but the SETs are only looked for after the port has had time to
    // send them.
    Run(3000);
    const Bytes personality = {0x12, 0x34, 0x00, 0x00, 0x00, 0x01, 0x30, 0x00, 0xE0, 0x01, 0x02};
    EXPECT_NE(std::find(m_Sets.begin(), m_Sets.end(), personality), m_Sets.end());
}
} // namespace qz_match_refresh_test
