// Matching RDM devices with patched fixtures: the link on both sides, what is sent to bring
// address and personality in line, the automatic pairing, and how a match is forgotten,
// remembered and taken up again.
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <wx/menu.h>

#include "Object/kbPool.h"
#include "Protocol/tsRdmMessage.h"
#include "RdmResponder.h"
#include "RdmShowContext.h"
#include "Settings/tsGlobals.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Fixtures/tsFixtureContext.h"
#include "TessraObjects/Fixtures/tsFixtureRdmWatch.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Ports/tsOutputPortProperty.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "TessraObjects/Rdm/tsRdmLibDevice.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "support/ScriptedMessageSink.h"
#include "support/WxTest.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_rdm_matching_test
{

namespace
{
using rdm_test::Bytes;

// A port whose primary universe the test chooses.
class UniversePort final : public tsOutputPortProperty
{
public:
    // The index is ignored, so a caller gets the same universe whichever slot of the port it asks
    // for, and null as long as m_Universe has not been set.
    tsUniverse* GetUniverse(int) const override { return m_Universe; }
    wxString GetUniverseShortText() const override { return "s1"; }
    tsUniverse* m_Universe = nullptr;
};

// One queue entry in comparable form. A real request carries its PID and parameter data; a delay
// entry has no PID, so it appears under 0xFFFF with its milliseconds as two bytes, high byte
// first.
struct SentSet
{
    std::uint16_t pid;
    Bytes data;
};

// Devices and fixtures go into m_Pool as raw pointers and are dropped from there in TearDown,
// while the universe, port and show context are members that the pool's objects refer to. Two
// globals that the tests change, SaveRDMMatch and gRdmDevicesDiscovered, are saved and restored so
// that no test sees the values of another.
class RdmMatching : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing_support::EnsureWxBase();
        m_SavedSaveMatch = gSettings.SaveRDMMatch.Get();
        m_SavedDiscovered = gRdmDevicesDiscovered;
        // Type 0 and number 1 are what the patch texts "s1.<address>" of AddFixture resolve to.
        // With other values here the fixtures would not land in m_Universe, where the matching
        // looks for them.
        m_Universe.SetUniverseType(0);
        m_Universe.SetUniverseNumber(1);
        m_Context.m_Pool = &m_Pool;
        m_Context.m_Universe = &m_Universe;
        tsFixtureContext::Install(&m_Context);
        // The port names the same universe in which the fixtures are patched. This is how a device
        // on the port and a fixture at "s1.17" come to share one address space.
        m_Port.m_Universe = &m_Universe;
    }
    void TearDown() override
    {
        // The pool is emptied first, while the fixture context is still installed and the type
        // records still exist, so the objects leave in the surroundings they were made in. Only
        // then are the shared lists and services put back.
        m_Pool.Clear(false, true);
        gRdmLibDeviceList.Clear();
        tsFixtureContext::Install(nullptr);
        tsNetworkItem::Services() = tsNetworkItemServices();
        gSettings.SaveRDMMatch.Set(m_SavedSaveMatch);
        gRdmDevicesDiscovered = m_SavedDiscovered;
    }

    /// A device of the pool that answered DEVICE_INFO: model, category, footprint, address.
    tsRdmDevice* AddDevice(std::uint8_t serial, std::uint16_t address, std::uint16_t footprint = 4,
                           std::uint16_t category = 0x0101, bool withPort = true)
    {
        auto* device = new tsRdmDevice();
        // Manufacturer 0x1234 with the serial as last byte: serial 1 reads as "1234-00000001" in
        // text and as 0x123400000001 in number form. Tests that add several devices pass different
        // serials to keep the UIDs apart.
        const tsRdmUid uid{0x12, 0x34, 0, 0, 0, serial};
        device->SetUid(uid);
        if (withPort)
        {
            // Without this call the device belongs to no port and therefore to no universe, which
            // the automatic pairing treats as a device to leave out.
            device->SetOwners(nullptr, &m_Port);
        }
        rdm_test::DeviceInfo info;
        info.category = category;
        info.model = category; // the type record holds the category: one type per category
        info.footprint = footprint;
        info.address = address;
        info.personalities = 1;
        // The values arrive the way they do from the wire, as a GET acknowledgement for
        // DEVICE_INFO (0x0060), so the engine fills address, footprint and type record itself. The
        // queue is cleared right after, so that Sets later shows just what the step under test has
        // queued.
        device->Engine().HandleResponse(rdm_test::GetAck(uid, 0x0060, info.Data()));
        device->Engine().ClearRequests();
        m_Pool.Add(device, false);
        return device;
    }

    /// A fixture of the pool of that many channels, patched at "s1.<address>" (0: unpatched).
    tsFixture* AddFixture(unsigned id, int address, int channels = 4)
    {
        auto* fixture = new tsFixture();
        fixture->SetId(id);
        wxArrayString names;
        names.Add("All");
        // One part called "All" holds the whole channel count. The matching compares this count
        // with the footprint of the device, and the address of part 0 with its start address.
        fixture->GetPatch().SetParts(fixture, names, {channels}, 0);
        if (address > 0)
        {
            // Skipped for address 0, which leaves the part without a patch: GetPartAddress(0) then
            // stays below 1, and the fixture is not found in m_Universe.
            fixture->GetPatch().SetPatchTexts(wxString::Format("s1.%d", address), nullptr);
        }
        m_Pool.Add(fixture, false);
        return fixture;
    }

    // Reads the queue without taking anything from it. GET requests are not filtered out, so an
    // empty result means that nothing at all is waiting, not merely that no SET is.
    static std::vector<SentSet> Sets(const tsRdmDevice& device)
    {
        std::vector<SentSet> sets;
        for (const tsRdmRequest& r : device.Engine().GetQueuedRequests())
        {
            // Delay entries must be picked out before the offsets below are used, since they are
            // waiting times and not RDM packets. A delay of 2000 ms becomes the bytes 0x07 and
            // 0xD0.
            if (IsRdmDelayEntry(r))
            {
                sets.push_back({0xFFFF, {static_cast<std::uint8_t>(GetRdmDelay(r) >> 8),
                                         static_cast<std::uint8_t>(GetRdmDelay(r))}});
                continue;
            }
            // RDM sends the high byte first, so the bytes 0x00 and 0xF0 give PID 0x00F0.
            const auto pid = static_cast<std::uint16_t>((r[tsRdm::OffsetPid] << 8) |
                                                        r[tsRdm::OffsetPid + 1]);
            // The length byte of the packet sets the end of the copy, so anything stored behind
            // the parameter data stays out of the comparison.
            sets.push_back({pid, Bytes(r.begin() + tsRdm::OffsetData,
                                       r.begin() + tsRdm::OffsetData + r[tsRdm::OffsetDataLength])});
        }
        return sets;
    }

    // Gives the device a personality list as if its descriptions had been read. The number in
    // parentheses in a label is what the matching takes as the footprint of that mode.
    static void SetModes(tsRdmDevice& device, std::initializer_list<const char*> labels)
    {
        wxPGChoices choices;
        // RDM numbers personalities from 1, so the value of a choice is the byte that goes out:
        // the second label has value 2.
        int value = 1;
        for (const char* label : labels)
        {
            choices.Add(label, value++);
        }
        device.GetModeProperty().GetChoices() = choices;
        // The count is kept in step with the list because the matching refuses to pick a mode when
        // the two differ. A test that wants a mismatch overwrites the count afterwards.
        device.m_PersonalityCount = static_cast<std::uint8_t>(labels.size());
    }

    kbPool m_Pool;
    tsUniverse m_Universe;
    rdm_test::ShowContext m_Context;
    UniversePort m_Port;
    testing_support::ScriptedMessageSink m_Sink;
    bool m_SavedSaveMatch = false;
    bool m_SavedDiscovered = false;
};
} // namespace

TEST_F(RdmMatching, AgreeingPairLinksBothSidesAndSendsNothingUnlessForced)
{
    tsRdmDevice* device = AddDevice(1, 17, 4);
    tsFixture* fixture = AddFixture(7, 17, 4);

    // Address 17 and four channels agree on both sides, so the call has just the link to make. The
    // UID is then held by the fixture in two forms, text and number, and the device takes over the
    // fixture's ID.
    EXPECT_TRUE(device->CheckFixtureMatch(fixture, true, true, false));
    EXPECT_EQ(device->GetMatchedFixture(), fixture);
    EXPECT_EQ(fixture->GetMatchedRdmDevice(), device);
    EXPECT_EQ(fixture->GetRdmUidText(), "1234-00000001");
    EXPECT_TRUE(fixture->IsRdmUidShown());
    EXPECT_EQ(fixture->GetRdmUid(), 0x123400000001ull);
    EXPECT_EQ(device->GetFixtureId(), 7u);
    EXPECT_TRUE(device->m_MatchChecked);
    EXPECT_TRUE(Sets(*device).empty());
    EXPECT_TRUE(m_Sink.Shown().empty()) << "nothing differs, nothing is asked";

    // Forced: the same address goes out again; the footprint already fits the mode.
    EXPECT_TRUE(device->CheckFixtureMatch(fixture, false, false, true));
    const std::vector<SentSet> sets = Sets(*device);
    ASSERT_EQ(sets.size(), 1u);
    // 0x00F0 is DMX_START_ADDRESS, and address 17 goes out as 0x00 0x11. The single entry also
    // shows that force repeats the address but not a personality that already fits.
    EXPECT_EQ(sets[0].pid, 0x00F0);
    EXPECT_EQ(sets[0].data, (Bytes{0x00, 0x11}));
}

TEST_F(RdmMatching, AddressAndModeAreAskedSeparatelyAndSentBigEndian)
{
    // Both values differ from the fixture: address 1 against 300, and a footprint of 16 against 24
    // channels. That is why two questions are expected below.
    tsRdmDevice* device = AddDevice(1, 1, 16);
    SetModes(*device, {"Basic (16)", "Extended (24)", "Full (24)"});
    tsFixture* fixture = AddFixture(3, 300, 24);

    // No answer has been scripted for these two questions, and the sink's reply without a script
    // lets both changes through. The third argument is what makes the call ask.
    EXPECT_TRUE(device->CheckFixtureMatch(fixture, false, true, false));
    ASSERT_EQ(m_Sink.Shown().size(), 2u);
    EXPECT_EQ(m_Sink.Shown()[0].caption, "Warning");
    EXPECT_TRUE(m_Sink.Shown()[0].text.StartsWith("The DMX address of this RDM device"));
    EXPECT_TRUE(m_Sink.Shown()[1].text.StartsWith("The Mode of this RDM device"));
    const std::vector<SentSet> sets = Sets(*device);
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_EQ(sets[0].pid, 0x00F0);
    // 300 is 0x012C, hence 0x01 followed by 0x2C. The device object shows the new address at once,
    // although no response has come in.
    EXPECT_EQ(sets[0].data, (Bytes{0x01, 0x2C}));
    EXPECT_EQ(device->GetAddress(), 300u);
    EXPECT_EQ(sets[1].pid, 0x00E0);
    // "Extended (24)" and "Full (24)" both fit, and the search stops at the earlier one, whose
    // value is 2. PID 0x00E0 is DMX_PERSONALITY.
    EXPECT_EQ(sets[1].data, Bytes{2}) << "the first personality of 24 channels";
    EXPECT_EQ(sets[2].pid, 0xFFFF);
    // The delay stands behind the personality request, which holds back whatever is queued later
    // until the device has had time to switch modes.
    EXPECT_EQ(sets[2].data, (Bytes{0x07, 0xD0})) << "2000 ms for the switch";

    // Declining the address still asks about the mode; the link stays.
    device->Engine().ClearRequests();
    tsFixture* other = AddFixture(4, 100, 24);
    m_Sink.Answer(wxNO);
    m_Sink.Answer(wxNO);
    EXPECT_TRUE(device->CheckFixtureMatch(other, false, true, false));
    // The sink keeps counting from the first call, so four means two new questions. The mode is
    // asked about again because the device has not confirmed a new footprint and still counts as
    // having 16 channels.
    EXPECT_EQ(m_Sink.Shown().size(), 4u);
    EXPECT_TRUE(Sets(*device).empty());
    EXPECT_EQ(device->GetAddress(), 300u);
    // Answering No refuses the changes, not the pairing: the call still returns true and both
    // sides are linked.
    EXPECT_EQ(other->GetMatchedRdmDevice(), device);
    EXPECT_EQ(fixture->GetMatchedRdmDevice(), nullptr) << "the earlier fixture was let go";
}

TEST_F(RdmMatching, ModeFailsQuietlyWithoutItsChoicesOrAFit)
{
    // The addresses agree at 1, so no address request can blur the result. What is left to settle
    // is the footprint, 16 against 24 channels.
    tsRdmDevice* device = AddDevice(1, 1, 16);
    tsFixture* fixture = AddFixture(3, 1, 24);
    struct Case
    {
        const char* what;
        std::initializer_list<const char*> labels;
        int personalityCount; ///< -1: as many as labels
    };
    // In the second row a label without a number is passed over, and 32 channels are not accepted
    // in place of 24: the footprint must be equal, not merely large enough.
    const Case cases[] = {
        {"count is not the number of choices", {"Basic (16)"}, 4},
        {"no footprint fits", {"Basic (16)", "Odd (no number)", "Big (32)"}, -1},
        {"no personalities", {}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetModes(*device, c.labels);
        // Comes after SetModes, which sets the count from the labels. The first row then claims 4
        // personalities with a single choice, while the second keeps its 3.
        if (c.personalityCount >= 0)
        {
            device->m_PersonalityCount = static_cast<std::uint8_t>(c.personalityCount);
        }
        EXPECT_FALSE(device->CheckFixtureMatch(fixture, false, false, false));
        EXPECT_TRUE(Sets(*device).empty());
        // The link is made before the mode is looked for, so a false result does not mean that the
        // two are unpaired. Callers have to read the link itself.
        EXPECT_EQ(fixture->GetMatchedRdmDevice(), device) << "the link stays all the same";
    }
}

TEST_F(RdmMatching, UnpatchedFirstPartChangesAndSendsNoAddress)
{
    tsRdmDevice* device = AddDevice(1, 42, 4);
    tsFixture* fixture = AddFixture(3, 0, 4);
    ASSERT_LT(fixture->GetPatch().GetPartAddress(0), 1);
    // Force is set, the case most likely to send an address. A fixture without a patch has none to
    // offer, so the device keeps 42 instead of being sent a value below 1.
    EXPECT_TRUE(device->CheckFixtureMatch(fixture, false, false, true));
    EXPECT_EQ(device->GetAddress(), 42u);
    // Looks for the address PID alone, so the test does not depend on what else a forced match may
    // queue.
    for (const SentSet& s : Sets(*device))
    {
        EXPECT_NE(s.pid, 0x00F0);
    }
}

TEST_F(RdmMatching, UnmatchKeepsTheStoredUidOnlyWithSaveRdmMatch)
{
    struct Case
    {
        bool saveMatch;
        bool clearStored;
        bool kept;
    };
    // The stored UID outlives the unmatch just when SaveRDMMatch is on and the caller did not ask
    // for it to be cleared. Either condition failing is enough to lose it.
    const Case cases[] = {{true, false, true}, {true, true, false}, {false, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "SaveRDMMatch " << c.saveMatch << ", clear "
                                        << c.clearStored);
        gSettings.SaveRDMMatch.Set(c.saveMatch);
        tsRdmDevice* device = AddDevice(1, 1);
        tsFixture* fixture = AddFixture(3, 1);
        device->CheckFixtureMatch(fixture, false, false, false);
        device->UnmatchFixture(c.clearStored);
        // Both pointers and the ID shown by the device are reset in each case. Only the fixture's
        // text, number and visibility flag depend on the setting, and these three change together.
        EXPECT_EQ(device->GetMatchedFixture(), nullptr);
        EXPECT_EQ(fixture->GetMatchedRdmDevice(), nullptr);
        EXPECT_EQ(device->GetFixtureId(), 0u);
        EXPECT_EQ(fixture->GetRdmUidText().empty(), !c.kept);
        EXPECT_EQ(fixture->IsRdmUidShown(), c.kept);
        EXPECT_EQ(fixture->GetRdmUid() != 0, c.kept);
        // The next case builds a device with the same UID and a fixture with the same ID, so the
        // objects of this one have to leave the pool first.
        m_Pool.Clear(false, true);
    }
}

TEST_F(RdmMatching, EitherSideGoingAwayLeavesNoDanglingPartner)
{
    gSettings.SaveRDMMatch.Set(true);
    tsRdmDevice* device = AddDevice(1, 1);
    tsFixture* fixture = AddFixture(3, 1);
    device->CheckFixtureMatch(fixture, false, false, false);
    // Leaving the pool has to undo the partner's pointer as well, or the fixture would go on
    // pointing at a device that is no longer there.
    m_Pool.Remove(device, false, true, true);
    EXPECT_EQ(fixture->GetMatchedRdmDevice(), nullptr);
    EXPECT_EQ(fixture->GetRdmUidText(), "1234-00000001") << "remembered for the periodic check";

    tsRdmDevice* second = AddDevice(2, 1);
    // The fixture still remembers the UID of the first device. An explicit match overrides that,
    // so the second device can take it.
    second->CheckFixtureMatch(fixture, false, false, false);
    m_Pool.Remove(fixture, false, true, true);
    EXPECT_EQ(second->GetMatchedFixture(), nullptr);
    EXPECT_EQ(second->GetFixtureId(), 0u);
}

TEST_F(RdmMatching, FixtureIdChangeLinksTheFirstFixtureAfterReleasingBothPartners)
{
    // Saving is switched on to show that a change of ID on the device clears the old fixture even
    // so, unlike a plain unmatch.
    gSettings.SaveRDMMatch.Set(true);
    tsRdmDevice* device = AddDevice(1, 1);
    tsRdmDevice* other = AddDevice(2, 5);
    tsFixture* old = AddFixture(3, 1);
    tsFixture* first = AddFixture(9, 5);
    // Same ID as the fixture before it and added later, so the order of the pool decides which of
    // the two is linked.
    tsFixture* twin = AddFixture(9, 5);
    device->CheckFixtureMatch(old, false, false, false);
    other->CheckFixtureMatch(first, false, false, false);

    // Setting the value only stores it; the relinking runs from OnPropertyChanged under the same
    // name. The two calls have to come in this order, because the handler reads the new ID from
    // the property.
    device->FindProperty("InfoFixture ID")->SetValueFromVariant(wxVariant(9L));
    device->OnPropertyChanged("InfoFixture ID");
    EXPECT_EQ(device->GetMatchedFixture(), first);
    EXPECT_EQ(first->GetMatchedRdmDevice(), device);
    EXPECT_EQ(old->GetMatchedRdmDevice(), nullptr) << "the old fixture was released";
    EXPECT_TRUE(old->GetRdmUidText().empty()) << "and keeps no UID, whatever SaveRDMMatch says";
    EXPECT_FALSE(old->IsRdmUidShown());
    EXPECT_EQ(other->GetMatchedFixture(), nullptr) << "the fixture's old device was released";
    EXPECT_EQ(other->GetFixtureId(), 0u);
    EXPECT_EQ(twin->GetMatchedRdmDevice(), nullptr) << "one device, one fixture";

    // An ID that no fixture has still releases the current partner. The field then falls back to 0
    // and does not keep showing 55.
    device->FindProperty("InfoFixture ID")->SetValueFromVariant(wxVariant(55L));
    device->OnPropertyChanged("InfoFixture ID");
    EXPECT_EQ(device->GetMatchedFixture(), nullptr);
    EXPECT_EQ(device->GetFixtureId(), 0u) << "no fixture has that ID";
    EXPECT_EQ(first->GetMatchedRdmDevice(), nullptr);
}

TEST_F(RdmMatching, AutoMatchTakesTheFirstFreeFixtureAtTheDeviceAddress)
{
    // Stands at the right address and comes first, but holds the UID of another device. A
    // remembered UID counts as taken even though no device is linked to it.
    tsFixture* taken = AddFixture(1, 17);
    taken->SetRdmUidText("AAAA-00000001*", true); // remembered for another device
    tsFixture* wanted = AddFixture(2, 17);
    tsFixture* twin = AddFixture(3, 17);
    tsRdmDevice* device = AddDevice(1, 17);
    // Fixture 4 waits at the same address 33, so the power category of this device is the one
    // thing that keeps the two from being paired.
    tsRdmDevice* power = AddDevice(2, 33, 4, 0x0600);
    AddFixture(4, 33);
    auto* unrecorded = new tsRdmDevice();
    // Has a UID and a port but has never answered DEVICE_INFO, so it has no type record and no
    // address to pair by.
    unrecorded->SetUid({0x12, 0x34, 0, 0, 0, 9});
    unrecorded->SetOwners(nullptr, &m_Port);
    m_Pool.Add(unrecorded, false);
    tsRdmDevice* portless = AddDevice(3, 49, 4, 0x0101, false);

    // Guards the setup: had a patch text not resolved, a fixture would be missing from the
    // universe and the checks below could pass for the wrong reason.
    ASSERT_EQ(m_Universe.GetFixtures().size(), 4u);
    // True means that no device eligible for pairing was left over. Skipped devices do not turn it
    // to false.
    EXPECT_TRUE(RdmMatchFixtures(&m_Pool, false))
        << "power, unrecorded and portless devices are not counted as unmatched";
    EXPECT_EQ(device->GetMatchedFixture(), wanted);
    EXPECT_EQ(wanted->GetRdmUidText(), "1234-00000001");
    EXPECT_EQ(device->GetFixtureId(), 2u);
    EXPECT_EQ(taken->GetMatchedRdmDevice(), nullptr);
    EXPECT_EQ(twin->GetMatchedRdmDevice(), nullptr);
    EXPECT_EQ(power->GetMatchedFixture(), nullptr);
    EXPECT_EQ(unrecorded->GetMatchedFixture(), nullptr);
    EXPECT_EQ(portless->GetMatchedFixture(), nullptr);
    EXPECT_TRUE(Sets(*device).empty()) << "the automatic rule sends nothing";

    // A second run leaves the matched device with its fixture; a device without a free
    // fixture at its address counts as unmatched.
    AddDevice(4, 100);
    // The device added at address 100 finds no fixture there, which alone makes the result false.
    // The fixture IDs and links of the first run are not reshuffled, although a twin is still free
    // at 17.
    EXPECT_FALSE(RdmMatchFixtures(&m_Pool, false));
    EXPECT_EQ(device->GetMatchedFixture(), wanted);
    EXPECT_EQ(wanted->GetMatchedRdmDevice(), device);
    EXPECT_EQ(twin->GetMatchedRdmDevice(), nullptr);
}

TEST_F(RdmMatching, RemovedMatchesStayRemovedThroughThePeriodicCheck)
{
    gSettings.SaveRDMMatch.Set(true);
    gRdmDevicesDiscovered = true;
    tsRdmDevice* device = AddDevice(1, 17);
    tsFixture* fixture = AddFixture(2, 17);
    tsFixture* remembered = AddFixture(3, 50);
    // Text and number are separate values on the fixture, so both are set to build a remembered
    // match. The trailing star marks a UID whose device is not linked at present.
    remembered->SetRdmUidText("1234-00000001*", true);
    remembered->SetRdmUid(0x123400000001ull);
    device->CheckFixtureMatch(fixture, false, false, false);

    // Remove all matches, on a pool where the device is not at any free fixture's address.
    device->SetAddress(200);
    // With the second argument true the pass removes matches. That covers fixtures with a live
    // partner and those that merely remember a UID; otherwise the periodic check could link them
    // again.
    RdmMatchFixtures(&m_Pool, true);
    EXPECT_EQ(device->GetMatchedFixture(), nullptr);
    for (tsFixture* f : {fixture, remembered})
    {
        EXPECT_TRUE(f->GetRdmUidText().empty());
        EXPECT_FALSE(f->IsRdmUidShown());
        EXPECT_EQ(f->GetRdmUid(), 0u);
    }
    kbObjectWithPropertiesPool devices;
    devices.push_back(device);
    for (tsFixture* f : {fixture, remembered})
    {
        // The device is in the list, online, and discovery counts as done, so everything a fixture
        // needs to be taken up again is there except its UID.
        f->UpdateRdmMatchState(devices);
        EXPECT_EQ(f->GetMatchedRdmDevice(), nullptr) << "nothing comes back";
    }
}

TEST_F(RdmMatching, PeriodicCheckMarksALostMatchAndTakesItUpWhenTheDeviceAnswers)
{
    gSettings.SaveRDMMatch.Set(true);
    gRdmDevicesDiscovered = true;
    tsRdmDevice* device = AddDevice(1, 17);
    tsFixture* fixture = AddFixture(2, 17);
    device->CheckFixtureMatch(fixture, false, false, false);
    kbObjectWithPropertiesPool devices;
    devices.push_back(device);

    device->FindProperty("GenericStatus")->SetValueFromVariant(wxVariant(2L)); // Lost
    // The fixture notices the lost state of its partner, releases both sides and adds the star.
    // The UID itself stays, since it is the key for finding the device later.
    fixture->UpdateRdmMatchState(devices);
    EXPECT_EQ(fixture->GetRdmUidText(), "1234-00000001*");
    EXPECT_EQ(fixture->GetMatchedRdmDevice(), nullptr);
    EXPECT_EQ(device->GetMatchedFixture(), nullptr);

    // Not back yet: the mark stays and nothing links.
    fixture->UpdateRdmMatchState(devices);
    EXPECT_EQ(fixture->GetRdmUidText(), "1234-00000001*");
    EXPECT_EQ(fixture->GetMatchedRdmDevice(), nullptr);

    device->FindProperty("GenericStatus")->SetValueFromVariant(wxVariant(1L)); // Online
    // The device is found by its UID in the list passed in. The link comes back on both sides and
    // the star goes, without a new call from the test to match them.
    fixture->UpdateRdmMatchState(devices);
    EXPECT_EQ(fixture->GetMatchedRdmDevice(), device);
    EXPECT_EQ(fixture->GetRdmUidText(), "1234-00000001");

    // Without discovered devices a mark waits.
    gRdmDevicesDiscovered = false;
    tsFixture* loaded = AddFixture(5, 80);
    loaded->SetRdmUidText("1234-00000002*", true);
    loaded->SetRdmUid(0x123400000002ull);
    tsRdmDevice* second = AddDevice(2, 80);
    devices.push_back(second);
    // UID and address would both fit the second device; gRdmDevicesDiscovered being false is what
    // stops the link.
    loaded->UpdateRdmMatchState(devices);
    EXPECT_EQ(loaded->GetMatchedRdmDevice(), nullptr);
}

TEST_F(RdmMatching, FixtureMenuSelectsAndRemovesTheMatchedDevice)
{
    std::string why;
    if (!testing_support::EnsureWxGui(&why))
    {
        GTEST_SKIP() << why;
    }
    gSettings.SaveRDMMatch.Set(true);
    tsRdmDevice* device = AddDevice(1, 17);
    tsFixture* fixture = AddFixture(2, 17);
    // Remembers a UID whose device is not in the pool. It takes part in the removal below to show
    // that this does not need a linked device.
    tsFixture* marked = AddFixture(3, 40);
    marked->SetRdmUidText("1234-00000009*", true);
    marked->SetRdmUid(0x123400000009ull);
    wxMenu before;
    fixture->SetSelected(true);
    fixture->AddMenuItems(&before);
    // FindItem returns null for an ID that is not in the menu: the two RDM entries are left out,
    // not greyed, while the fixture has no match.
    EXPECT_EQ(before.FindItem(tsFixture::IdSelectRdmDevice), nullptr);
    EXPECT_EQ(before.FindItem(tsFixture::IdRemoveRdmDevice), nullptr);

    device->CheckFixtureMatch(fixture, false, false, false);
    wxMenu menu;
    fixture->AddMenuItems(&menu);
    ASSERT_NE(menu.FindItem(tsFixture::IdSelectRdmDevice), nullptr);
    ASSERT_NE(menu.FindItem(tsFixture::IdRemoveRdmDevice), nullptr);
    EXPECT_EQ(menu.FindItem(tsFixture::IdSelectRdmDevice)->GetItemLabelText(),
              "Select matched RDM Device");

    wxCommandEvent select(wxEVT_MENU, tsFixture::IdSelectRdmDevice);
    // The selection moves from the fixture to its device, so the commands that follow act on the
    // device.
    fixture->OnMenuCommand(select, nullptr);
    EXPECT_FALSE(fixture->IsSelected());
    EXPECT_TRUE(device->IsSelected());

    // The command before has cleared the selection, so it is set again. The removal works on the
    // selected fixtures, which is how "marked" is cleared by an event that is sent to "fixture".
    fixture->SetSelected(true);
    marked->SetSelected(true);
    wxCommandEvent remove(wxEVT_MENU, tsFixture::IdRemoveRdmDevice);
    fixture->OnMenuCommand(remove, nullptr);
    EXPECT_EQ(device->GetMatchedFixture(), nullptr);
    for (tsFixture* f : {fixture, marked})
    {
        EXPECT_TRUE(f->GetRdmUidText().empty()) << "cleared whatever SaveRDMMatch says";
        EXPECT_EQ(f->GetRdmUid(), 0u);
        EXPECT_FALSE(f->IsRdmUidShown());
    }
}

// The main window's pass over the fixtures with a UID, from indexes: it does what the walk of
// every fixture and device did (a lost match marked, taken up when its device answers, a
// remembered one linked to a device that comes later, a match made meanwhile followed), and
// what it looks at does not grow with fixtures that hold no UID.
TEST_F(RdmMatching, ThePeriodicPassFollowsThePoolFromIndexes)
{
    gSettings.SaveRDMMatch.Set(true);
    gRdmDevicesDiscovered = true;
    tsRdmDevice* first = AddDevice(1, 17);
    tsFixture* matched = AddFixture(2, 17);
    first->CheckFixtureMatch(matched, false, false, false);
    tsFixture* remembered = AddFixture(3, 50);
    remembered->SetRdmUidText("1234-00000002*", true);
    remembered->SetRdmUid(0x123400000002ull);
    tsFixture* later = AddFixture(4, 90);
    // Fifty unpatched fixtures without a UID, present from the first pass on. They must not show
    // up in the number of objects looked at.
    for (unsigned id = 10; id < 60; ++id)
    {
        AddFixture(id, 0);
    }
    tsFixtureRdmWatch watch;
    watch.SetPool(&m_Pool);
    watch.Run();
    // The first pass has to read the whole pool to build its indexes. Its scan count is kept as
    // the baseline for telling later whether a full reading was repeated.
    const std::size_t looked = watch.LastLooked();
    const std::uint64_t scans = watch.FixtureScans();
    EXPECT_LE(looked, 4u) << "two fixtures, the one device of their UIDs and the unchecked one";

    // A thousand more fixtures without a UID. The bound drops from 4 to 3 all the same, and no
    // further full scan is counted.
    for (unsigned id = 100; id < 1100; ++id)
    {
        AddFixture(id, 0);
    }
    watch.Run();
    EXPECT_LE(watch.LastLooked(), 3u);
    EXPECT_EQ(watch.FixtureScans(), scans) << "fixtures appended are read alone";

    // Each row is a step, then what the pair must look like after the next pass. The steps build
    // on each other: in the second row the first device is still lost, so its fixture keeps the
    // star.
    const struct
    {
        const char* what;
        std::function<void()> step;
        tsRdmDevice* matchedDevice;
        const char* matchedText;
        tsRdmDevice* rememberedDevice;
    } steps[] = {
        {"the matched device lost",
         [&] { first->FindProperty("GenericStatus")->SetValueFromVariant(wxVariant(2L)); }, nullptr,
         "1234-00000001*", nullptr},
        {"the remembered fixture's device comes", [&] { AddDevice(2, 50); }, nullptr,
         "1234-00000001*", nullptr},
        {"the lost device answers again",
         [&] { first->FindProperty("GenericStatus")->SetValueFromVariant(wxVariant(1L)); }, first,
         "1234-00000001", nullptr},
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.what);
        s.step();
        watch.Run();
        EXPECT_EQ(matched->GetMatchedRdmDevice(), s.matchedDevice);
        EXPECT_EQ(matched->GetRdmUidText(), s.matchedText);
    }
    // The device of this fixture is created inside the second step, so no pointer to it exists
    // when the table is written. It is recognised by its UID number instead.
    ASSERT_NE(remembered->GetMatchedRdmDevice(), nullptr);
    EXPECT_EQ(remembered->GetMatchedRdmDevice()->GetUidNumber(), 0x123400000002ull);
    EXPECT_TRUE(remembered->GetMatchedRdmDevice()->m_MatchChecked);

    // A match made between passes (the fixture had no UID): the next passes follow it.
    tsRdmDevice* third = AddDevice(3, 90);
    // This pass sees the third device while "later" still has no UID, so the match that follows is
    // made without the watch taking part.
    watch.Run();
    third->CheckFixtureMatch(later, false, false, false);
    watch.Run();
    // A fixture that gains its UID after it was read calls for a new scan; without one, the loss
    // of the third device below would go unnoticed.
    EXPECT_GT(watch.FixtureScans(), scans);
    third->FindProperty("GenericStatus")->SetValueFromVariant(wxVariant(2L));
    watch.Run();
    EXPECT_EQ(later->GetMatchedRdmDevice(), nullptr);
    EXPECT_EQ(later->GetRdmUidText(), "1234-00000003*");

    // Objects that left the pool and went are not looked at again.
    m_Pool.Remove(later, false, true, true);
    m_Pool.Remove(third, false, true, true);
    watch.Run();
    EXPECT_LE(watch.LastLooked(), 5u);
    EXPECT_EQ(matched->GetMatchedRdmDevice(), first);
}

} // namespace objects_rdm_matching_test
