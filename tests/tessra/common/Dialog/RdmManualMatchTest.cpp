// The manual match dialog on a window: its lists, sorting, the pair it matches, the fixtures
// it creates from the library, and devices that discovery removes while it is open.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/listctrl.h>

#include "Dialog/tsRDMManualMatch.h"
#include "Dialog/tsRDMMatchWizard.h"
#include "Protocol/tsRdmMessage.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Ports/tsOutputPortProperty.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "TessraObjects/Rdm/tsRdmLibDevice.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "support/ScriptedMessageSink.h"
#include "support/WxTest.h"
#include "tessra/common/TessraObjects/FixtureFakes.h"

namespace dialog_rdm_manual_match_test
{
using namespace testing_support;

namespace
{
// A port that answers with one universe for any index, so devices on it have a universe without a
// configured port. The universe is not owned and must outlive the port's use.
class UniversePort final : public tsOutputPortProperty
{
public:
    tsUniverse* GetUniverse(int) const override { return m_Universe; }
    tsUniverse* m_Universe = nullptr;
};

// The 19 data bytes of a DEVICE_INFO answer. Model and address go high byte first: model 0x0102
// becomes 0x01, 0x02 and address 17 becomes 0, 17. The rest is the same for all devices, so two
// devices of one model differ in address alone.
std::vector<std::uint8_t> DeviceInfo(std::uint16_t model, std::uint16_t address)
{
    return {0x01, 0x00, static_cast<std::uint8_t>(model >> 8), static_cast<std::uint8_t>(model),
            0x01, 0x01, 0, 1, 0, 0, 0, 4, 1, 1,
            static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address), 0, 0, 0};
}

// Builds an acknowledged GET response from uid, as the engine would receive it. Fields that are
// not set stay zero, and the buffer ends with the data, with no checksum behind it. Both length
// fields are one byte wide, so data has to be short: DeviceInfo's 19 bytes give 19 in one and
// MinimumLength + 19 in the other.
std::vector<std::uint8_t> Answer(const tsRdmUid& uid, std::uint16_t pid,
                                 const std::vector<std::uint8_t>& data)
{
    std::vector<std::uint8_t> m(tsRdm::OffsetData + data.size(), 0);
    m[0] = tsRdm::SubStartCode;
    m[tsRdm::OffsetLength] = static_cast<std::uint8_t>(tsRdm::MinimumLength + data.size());
    std::copy(uid.begin(), uid.end(), m.begin() + tsRdm::OffsetSource);
    m[tsRdm::OffsetResponseType] = tsRdm::Ack;
    m[tsRdm::OffsetCommandClass] = tsRdm::GetCommandResponse;
    m[tsRdm::OffsetPid] = static_cast<std::uint8_t>(pid >> 8);
    m[tsRdm::OffsetPid + 1] = static_cast<std::uint8_t>(pid);
    m[tsRdm::OffsetDataLength] = static_cast<std::uint8_t>(data.size());
    std::copy(data.begin(), data.end(), m.begin() + tsRdm::OffsetData);
    return m;
}

// Tests fill the pool in m_Context with devices and fixtures, then call Open, and read the result
// from the dialog's lists and from the objects themselves. Message boxes go to m_Sink, where a
// test can count them and script an answer.
class RdmManualMatch : public WxFrameTest
{
protected:
    void SetUp() override
    {
        WxFrameTest::SetUp();
        // Without a window the test body does not run, so there is nothing to prepare.
        if (IsSkipped())
        {
            return;
        }
        m_Universe.SetUniverseType(0);
        m_Universe.SetUniverseNumber(1);
        // Links the devices to universe 1 of type 0: AddDevice hands them m_Port, and the port
        // answers with this universe.
        m_Port.m_Universe = &m_Universe;
    }
    void TearDown() override
    {
        // The dialog goes first, while the devices and fixtures it lists still exist; then the
        // pool, and the shared list of device types after the devices that use it. The services
        // are static and are put back to their defaults for the next test.
        m_Dialog.reset();
        m_Context.m_Pool.Clear(false, true);
        gRdmLibDeviceList.Clear();
        tsNetworkItem::Services() = tsNetworkItemServices();
        WxFrameTest::TearDown();
    }

    // The device learns its type from a DEVICE_INFO answer, as in a real discovery. Devices with
    // the same modelId share a type record, so model and later changes to that record hold for all
    // of them. The UID is 1234 followed by the serial, so serial 1 reads "1234-00000001".
    tsRdmDevice* AddDevice(std::uint8_t serial, std::uint16_t address,
                           const wxString& model = "Par 64", std::uint16_t modelId = 0x0102)
    {
        auto* device = new tsRdmDevice();
        const tsRdmUid uid{0x12, 0x34, 0, 0, 0, serial};
        device->SetUid(uid);
        device->SetOwners(nullptr, &m_Port);
        const auto info = Answer(uid, 0x0060, DeviceInfo(modelId, address));
        // Has to come before the model description is set: the type record is used without a null
        // check, and this answer is what gives the device one.
        device->Engine().HandleResponse(info);
        device->GetTypeRecord()->m_ModelDescription = model;
        // Drops what the answer made the device ask for, so that a test finds only its own
        // requests in the queue.
        device->Engine().ClearRequests();
        m_Context.m_Pool.Add(device, false);
        return device;
    }

    // Adds a fixture with an id and a library type, but without a patch or a match, which is what
    // the fixture list of the dialog shows.
    tsFixture* AddFixture(unsigned id)
    {
        auto* fixture = new tsFixture();
        fixture->SetLibraryFixture(m_Library.Find("Dimmer"));
        fixture->SetId(id);
        fixture->SetTypeNames("Test", "Dimmer", wxString());
        m_Context.m_Pool.Add(fixture, false);
        return fixture;
    }

    // Called after the devices and fixtures are added, as the tests expect full lists right away.
    // The test owns the dialog; it is not modal, so its methods can be called in turn.
    tsRDMManualMatch& Open()
    {
        m_Dialog = std::make_unique<tsRDMManualMatch>(
            m_Frame, "Manual match discovered RDM Devices", &m_Context.m_Pool);
        return *m_Dialog;
    }

    // Texts in display order, so a test can check sorting and not just the content.
    static std::vector<wxString> Column(wxListCtrl* list, int column)
    {
        std::vector<wxString> texts;
        for (long row = 0; row < list->GetItemCount(); ++row)
        {
            texts.push_back(list->GetItemText(row, column));
        }
        return texts;
    }

    fixture_fakes::TestLibrary m_Library;
    fixture_fakes::FakeContext m_Context;
    tsUniverse m_Universe;
    UniversePort m_Port;
    ScriptedMessageSink m_Sink;
    // Declared last, so that it would also be destroyed before the pool, the port and the sink.
    std::unique_ptr<tsRDMManualMatch> m_Dialog;
};
} // namespace

TEST_F(RdmManualMatch, ListsShowUnmatchedObjectsAndSortByTheClickedColumn)
{
    AddDevice(1, 17);
    AddDevice(2, 1);
    tsRdmDevice* matched = AddDevice(3, 33);
    AddFixture(5);
    tsFixture* taken = AddFixture(6);
    // Links the pair before the dialog opens; neither side may then appear in its list.
    matched->CheckFixtureMatch(taken, false, false, false);
    // A model id of its own gives this device its own type record. With the default id, the
    // category set below would turn the two Par 64 devices into power devices too.
    tsRdmDevice* power = AddDevice(4, 49, "Dimmer rack", 0x0200);
    power->GetTypeRecord()->m_ProductCategory = 0x0600;

    tsRDMManualMatch& dialog = Open();
    std::vector<wxString> uids = Column(dialog.GetDeviceList(), 0);
    // The order before the first click is not part of the test, so the texts are sorted before
    // they are compared.
    std::sort(uids.begin(), uids.end());
    EXPECT_EQ(uids, (std::vector<wxString>{"1234-00000001", "1234-00000002"}))
        << "matched and power devices are not listed";
    EXPECT_EQ(Column(dialog.GetDeviceList(), 1), (std::vector<wxString>{"Par 64", "Par 64"}));
    EXPECT_EQ(Column(dialog.GetFixtureList(), 0), std::vector<wxString>{"5"});

    // Every click turns the direction: the first one sorts descending.
    dialog.ClickColumn(0, 4);
    EXPECT_EQ(Column(dialog.GetDeviceList(), 4), (std::vector<wxString>{"17", "1"}));
    dialog.ClickColumn(0, 4);
    EXPECT_EQ(Column(dialog.GetDeviceList(), 4), (std::vector<wxString>{"1", "17"}));
    // "Description" compares the Generic Description, the same for every device: no reorder.
    dialog.ClickColumn(0, 1);
    EXPECT_EQ(Column(dialog.GetDeviceList(), 4), (std::vector<wxString>{"1", "17"}));

    // Match without a fixture selected: the message and nothing else.
    dialog.GetDeviceList()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    dialog.MatchSelected();
    ASSERT_EQ(m_Sink.Shown().size(), 1u);
    EXPECT_EQ(m_Sink.Shown()[0].text, "Please make sure you have selected a RDM Device and a Fixture");
    EXPECT_EQ(m_Sink.Shown()[0].caption, "Message");
    // The refused match must leave both devices in the list.
    EXPECT_EQ(dialog.GetDeviceList()->GetItemCount(), 2);
}

TEST_F(RdmManualMatch, MatchingAPairLinksItAndSelectsTheNextRows)
{
    tsRdmDevice* first = AddDevice(1, 1);
    tsRdmDevice* second = AddDevice(2, 17);
    tsFixture* fixture = AddFixture(5);
    AddFixture(6);
    tsRDMManualMatch& dialog = Open();
    // With this box ticked the selected device identifies itself, so moving the selection has to
    // switch one device off and the next one on.
    dialog.GetIdentifyBox()->SetValue(true);
    // Rows carry the address of their object as item data. Searching by it finds the right row
    // whatever the sort order.
    const long firstRow =
        dialog.GetDeviceList()->FindItem(-1, reinterpret_cast<wxUIntPtr>(first));
    ASSERT_GE(firstRow, 0);
    dialog.GetDeviceList()->SetItemState(firstRow, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    const long fixtureRow =
        dialog.GetFixtureList()->FindItem(-1, reinterpret_cast<wxUIntPtr>(fixture));
    dialog.GetFixtureList()->SetItemState(fixtureRow, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // Selecting a row may already have queued identify requests. Clearing both queues leaves just
    // those that the match causes.
    first->Engine().ClearRequests();
    second->Engine().ClearRequests();
    dialog.MatchSelected();
    EXPECT_EQ(first->GetMatchedFixture(), fixture);
    EXPECT_EQ(fixture->GetRdmUidText(), "1234-00000001");
    EXPECT_EQ(dialog.GetDeviceList()->GetItemCount(), 1);
    EXPECT_EQ(dialog.GetFixtureList()->GetItemCount(), 1);
    // The remaining device moved up to row 0 and is selected, so the user can go on with the next
    // pair.
    EXPECT_EQ(dialog.GetDeviceList()->GetItemState(0, wxLIST_STATE_SELECTED), wxLIST_STATE_SELECTED);
    // The matched device was told to stop identifying, the next one to start.
    const auto identifyOf = [](const tsRdmDevice& d)
    {
        std::vector<int> values;
        for (const tsRdmRequest& r : d.Engine().GetQueuedRequests())
        {
            // The PID is put together from two bytes, 0x10 and 0x00 giving 0x1000; the first data
            // byte is then 1 for on or 0 for off. Values are kept in queue order, so back() is the
            // state the device ends in.
            if (((r[tsRdm::OffsetPid] << 8) | r[tsRdm::OffsetPid + 1]) == 0x1000)
            {
                values.push_back(r[tsRdm::OffsetData]);
            }
        }
        return values;
    };
    EXPECT_EQ(identifyOf(*first).back(), 0);
    EXPECT_EQ(identifyOf(*second), std::vector<int>{1});
}

TEST_F(RdmManualMatch, CreateFixturesMakesLinkedFixturesFromTheNextFreeId)
{
    tsRdmDevice* a = AddDevice(1, 33);
    tsRdmDevice* b = AddDevice(2, 1);
    tsRdmDevice* c = AddDevice(3, 17);
    AddDevice(4, 17); // same model, universe and address as c: no second fixture
    // With id 23 taken, the new fixtures start at 31 and not at 24.
    AddFixture(23);
    tsRDMManualMatch& dialog = Open();
    wxArrayString asked;
    // Stands in for the selection window, which would wait for a user. It captures asked by
    // reference, so it must not be called once the test has ended.
    dialog.SetPicker(
        [&](wxWindow*, const wxArrayString& names, const wxArrayString& picks)
        {
            asked = names;
            EXPECT_EQ(picks.size(), names.size());
            wxArrayString chosen;
            // The three type names joined with question marks; "Test", "Dimmer" and an empty last
            // name are also what AddFixture uses.
            chosen.Add("Test?Dimmer?");
            return chosen;
        });
    dialog.Show();
    dialog.CreateFixtures();
    // Four devices of one model lead to a single question.
    EXPECT_EQ(wxJoin(asked, '|'), "Par 64") << "one type";
    struct Expected
    {
        tsRdmDevice* device;
        unsigned id;
        int address;
    };
    // Ids follow the address and not the order of adding: address 1 gets 31, 17 gets 32 and 33
    // gets 33.
    for (const Expected& e : {Expected{b, 31, 1}, Expected{c, 32, 17}, Expected{a, 33, 33}})
    {
        SCOPED_TRACE(e.id);
        tsFixture* fixture = e.device->GetMatchedFixture();
        ASSERT_NE(fixture, nullptr);
        EXPECT_EQ(fixture->GetId(), e.id);
        EXPECT_EQ(fixture->GetPatch().GetPartAddress(0), e.address);
        EXPECT_EQ(fixture->GetPatch().GetPartUniverse(0), &m_Context.Universe(0, 1));
        // The link has to hold from both sides, device to fixture and fixture to device.
        EXPECT_EQ(fixture->GetMatchedRdmDevice(), e.device);
        EXPECT_EQ(fixture->GetType(), "Dimmer");
    }
    EXPECT_EQ(dialog.GetDeviceList()->GetItemCount(), 1) << "the twin stays unmatched";
    PumpEvents(100);
    EXPECT_FALSE(SaveScreenshot("rdm_manual_match_created", &dialog).empty());
}

TEST_F(RdmManualMatch, DevicesThatLeaveTheShowLeaveTheDialog)
{
    tsRdmDevice* lost = AddDevice(1, 1);
    AddDevice(2, 17);
    AddDevice(3, 33);
    AddFixture(5);
    tsRDMManualMatch& dialog = Open();
    ASSERT_EQ(dialog.GetDeviceList()->GetItemCount(), 3);
    // A selected row makes the dialog hold on to an object while the devices are taken away.
    dialog.GetDeviceList()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);

    // A countdown of zero marks this device as lost. The other two keep theirs, so the removal may
    // take just one.
    lost->Engine().SetLostCountdown(0);
    RemoveAllLostRdmDevices(&m_Context.m_Pool);
    EXPECT_EQ(dialog.GetDeviceList()->GetItemCount(), 2);
    // The dialog has a device pool of its own, which must follow the show as the visible list
    // does.
    EXPECT_EQ(dialog.GetDevicePool().GetObjects().size(), 2u);

    // A discovery that clears removes without telling each removal; the update's end does.
    StartRdmDiscovery(&m_Context.m_Pool, true, true, false);
    EXPECT_EQ(dialog.GetDeviceList()->GetItemCount(), 0);
    EXPECT_TRUE(dialog.GetDevicePool().GetObjects().empty());
    // The selection went with the devices, so this ends in the usual message and not in a match
    // with a deleted one. Sorting the empty list must work too.
    dialog.MatchSelected();
    EXPECT_EQ(m_Sink.Shown().size(), 1u);
    dialog.ClickColumn(0, 0);
    m_Dialog.reset(); // closing touches no deleted device
}

TEST_F(RdmManualMatch, MatchWizardRemovesMatchesAndOffersTheManualMatchForTheRest)
{
    tsRdmDevice* matched = AddDevice(1, 1);
    AddDevice(2, 17); // no fixture at 17
    tsFixture* fixture = AddFixture(5);
    // Universe 1, address 1: the place of the first device. Matching goes by address, so this pair
    // can be found again and the device at 17 cannot.
    fixture->GetPatch().SetPatchTexts("s1.1", nullptr);
    fixture->UpdatePatch();
    // The match looks for fixtures in the universe of the device's port, so being in the pool is
    // not enough.
    m_Universe.AddFixture(fixture, false);
    matched->CheckFixtureMatch(fixture, false, false, false);

    tsRDMMatchWizard wizard(m_Frame);
    EXPECT_EQ(wizard.GetTitle(), "Match RDM Devices");
    EXPECT_EQ(wizard.CreateWizardPage(6001, nullptr), nullptr) << "one page only";
    wizard.m_Choices = tsRDMMatchWizard::RemoveAllMatches;
    // The answer has to be set before matching starts. No keeps the manual match dialog from
    // opening.
    m_Sink.Answer(wxNO);
    RdmMatchFixtures(wizard, m_Context.m_Pool);
    ASSERT_EQ(m_Sink.Shown().size(), 1u);
    EXPECT_EQ(m_Sink.Shown()[0].text,
              "Some devices could not be matched. Do you want to do a manual match?");
    EXPECT_EQ(matched->GetMatchedFixture(), fixture) << "cleared, then matched again by address";
    EXPECT_EQ(fixture->GetRdmUidText(), "1234-00000001");
    // The universe outlives the pool's content, which TearDown clears; taking the fixture out
    // first leaves no pointer to it behind.
    m_Universe.RemoveFixture(fixture, false);
}

} // namespace dialog_rdm_manual_match_test
