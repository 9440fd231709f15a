// The RDM device panel and its manufacturer-specific rows: which sections a device's type
// gives, the requests its buttons queue on the selected devices (read back from the device
// queues), the lock state PIN checks, the texts that follow answers, and a device that goes
// while it is shown.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "Object/kbPool.h"
#include "Panes/tsCPButton.h"
#include "Panes/tsControlPanel.h"
#include "Panes/tsControlPanelRdmMakerParameter.h"
#include "Panes/tsControlPanelRdmDevice.h"
#include "Protocol/tsRdmMessage.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Rdm/tsRdmPidLibrary.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "TessraObjects/Rdm/tsRdmLibDevice.h"
#include "support/ScriptedMessageSink.h"
#include "support/WxTest.h"
#include "tessra/common/TessraObjects/Rdm/RdmResponder.h"

namespace panes_control_panel_rdm_device_test
{
using namespace rdm_test;
using Panel = tsControlPanelRdmDevice;
using Row = tsControlPanelManSpecificParameter;

// A queued request cut down to the three fields the tests compare. The defaulted equality lets a
// whole queue be checked as one vector, so the order and the number of requests count as well as
// their content.
struct Sent
{
    std::uint8_t commandClass;
    std::uint16_t pid;
    Bytes data;
    bool operator==(const Sent&) const = default;
};

// GoogleTest finds this through the namespace of Sent and uses it when a comparison fails. The hex
// switch stays on the stream, so the data bytes are hex too: Set(0x1001, {0xFF}) prints as "SET
// 1001 [ ff ]".
std::ostream& operator<<(std::ostream& out, const Sent& s)
{
    out << (s.commandClass == tsRdm::SetCommand ? "SET " : "GET ") << std::hex << s.pid << " [";
    for (std::uint8_t b : s.data)
    {
        // Without the cast a byte would be written as a character instead of a number.
        out << " " << int(b);
    }
    return out << " ]";
}

// Empties the engine's queue by popping until nothing comes back. A second call therefore sees
// only what was queued since the first, and tests also call it just to discard requests.
std::vector<Sent> Take(tsRdmDevice& device)
{
    std::vector<Sent> sent;
    while (std::optional<tsRdmRequest> r = device.Engine().PopNextRequest())
    {
        // The length byte in the message bounds the copy, so whatever follows the parameter data
        // stays out of the comparison.
        sent.push_back({(*r)[tsRdm::OffsetCommandClass], RdmU16(*r, tsRdm::OffsetPid),
                        Bytes(r->begin() + tsRdm::OffsetData,
                              r->begin() + tsRdm::OffsetData + (*r)[tsRdm::OffsetDataLength])});
    }
    return sent;
}

// Builds the expected side of a comparison. Leaving out the data means an empty payload, which is
// what Take gives for a request whose length byte is zero.
Sent Set(std::uint16_t pid, Bytes data = {})
{
    return {tsRdm::SetCommand, pid, std::move(data)};
}

Sent Get(std::uint16_t pid, Bytes data = {})
{
    return {tsRdm::GetCommand, pid, std::move(data)};
}

// Each test starts with an empty pool and a panel that looks for its targets there. Tests fill the
// pool with AddDevice, press buttons with Click and read the result from the device queues with
// Take; no real device or transport takes part.
class ControlPanelRdmDeviceTest : public testing_support::WxFrameTest
{
protected:
    void SetUp() override
    {
        WxFrameTest::SetUp();
        // A skip inside the base only returns from the base's own SetUp, so this one has to stop
        // too before it uses the frame.
        if (IsSkipped())
        {
            return;
        }
        // The list is global and would carry its entries into the next test, where the default
        // model 0x0102 is used again.
        gRdmLibDeviceList.Clear();
        m_SavedProfiles = gSettings.RdmFixtureProfilesLocation;
        // A path without a file keeps profiles stored on the machine out of the tests. The load
        // button test relies on there being none.
        gSettings.RdmFixtureProfilesLocation = "/nonexistent/profiles.xml";
        m_Frame->SetSize(420, 900);
        // With false the panel takes the selected RDM devices as targets; the fixture mode test
        // passes true and gets them through the selected fixtures.
        m_Panel = new Panel(m_Frame, false, &m_Pool);
        m_Frame->Show();
    }
    void TearDown() override
    {
        // Both hooks are static and outlive the test, while the lambdas set by the tests capture
        // locals by reference. Left in place, they would refer to variables that are gone.
        Panel::SetPinPrompt({});
        Row::SetDialogOpener({});
        WxFrameTest::TearDown();
        m_Pool.Clear(false, true);
        gRdmLibDeviceList.Clear();
        gSettings.RdmFixtureProfilesLocation = m_SavedProfiles;
    }
    /// A selected pool device that read its type: DEVICE_INFO with the sensor count, then the
    /// supported parameter list. Its queue is empty afterwards.
    tsRdmDevice& AddDevice(std::uint8_t last, const std::vector<std::uint16_t>& pids,
                           std::uint8_t sensors = 0, std::uint16_t model = 0x0102)
    {
        auto* device = new tsRdmDevice();
        // Devices differ only in the last UID byte, so each device of a test needs its own value.
        const tsRdmUid uid{0x00, 0x70, 0, 0, 0, last};
        device->SetUid(uid);
        DeviceInfo info;
        info.sensors = sensors;
        // Devices that report the same model here share one type record, as the profile test
        // asserts for model 0x0301. A change to the record through one device therefore shows on
        // the others, and a test that wants separate types must pass separate models.
        info.model = model;
        device->Engine().HandleResponse(GetAck(uid, 0x0060, info.Data()));
        Bytes list;
        for (std::uint16_t pid : pids)
        {
            // Parameter ids go high byte first: 0x0405 becomes 0x04, 0x05.
            list.insert(list.end(),
                        {static_cast<std::uint8_t>(pid >> 8), static_cast<std::uint8_t>(pid)});
        }
        device->Engine().HandleResponse(GetAck(uid, 0x0050, list));
        // Drops whatever the engine queued while it took in the two answers, so that a test sees
        // only the requests its own steps cause.
        Take(*device);
        device->SetSelected(true, false);
        m_Pool.Add(device, false);
        return *device;
    }
    // Hands the click straight to the button, from where it travels up to the panel's handler. All
    // of this has run when the call returns, so the queues can be read at once. The ASSERT leaves
    // only this helper, not the calling test.
    void Click(int id)
    {
        wxWindow* button = m_Panel->FindWindow(id);
        ASSERT_NE(button, nullptr) << id;
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(button);
        button->ProcessWindowEvent(click);
    }
    wxString TestLabel() const
    {
        auto* button = dynamic_cast<tsCPButton*>(m_Panel->FindWindow(Panel::TestButtonId));
        // A missing button, or one of another class, gives a text that matches no expected label,
        // so the test fails instead of following a null pointer.
        return button != nullptr ? button->GetLabelAt(0) : wxString("<none>");
    }
    // Runs the update handler by hand rather than waiting for idle time. Tests call it after a
    // click and before they read the label of the test button.
    void UpdateUI()
    {
        wxUpdateUIEvent event(Panel::PollIntervalId);
        m_Panel->GetPollInterval()->ProcessWindowEvent(event);
    }

    kbPool m_Pool;
    // The parent frame owns the panel. A test that destroys it early must set this to null.
    Panel* m_Panel = nullptr;
    wxString m_SavedProfiles;
};

TEST_F(ControlPanelRdmDeviceTest, SectionsFollowTheParametersTheTypeOffers)
{
    // These three headings come first in every case; the sections that depend on the type are
    // appended behind them.
    const wxArrayString fixed{
        3,
        std::array<wxString, 3>{"Profile Settings", "Identify", "Test RDM Communication"}.data()};
    EXPECT_EQ(m_Panel->GetSectionHeadings(), fixed) << "without a device";
    struct Case
    {
        std::vector<std::uint16_t> pids;
        std::uint8_t sensors;
        std::vector<const char*> extra;
    };
    // The expected headings stand in the panel's own order, not in that of the parameter list: the
    // last case names 0x0120 first, yet "DMX Personality" comes last. One parameter of a pair is
    // enough, as 0x0405 alone gives "Device", and "Sensors" depends on the sensor count instead of
    // a parameter.
    const std::vector<Case> cases = {
        {{}, 0, {}},
        {{0x0030}, 0, {"Status Message"}},
        {{}, 2, {"Sensors"}},
        {{0x0405}, 0, {"Device"}},
        {{0x1001, 0x0090}, 0, {"Reset", "Factory Defaults"}},
        {{0x0641, 0x0402, 0x0120}, 0, {"Lock State", "Lamp", "DMX Personality"}},
        {{0x0120, 0x0401, 0x0400, 0x0030, 0x1001, 0x0641, 0x0090},
         1,
         {"Status Message", "Sensors", "Device", "Reset", "Factory Defaults", "Lock State", "Lamp",
          "DMX Personality"}},
    };
    // The model goes up with each case, so that no case meets the type record of the one before
    // it.
    std::uint16_t model = 0x0200;
    std::uint8_t last = 1;
    for (const Case& c : cases)
    {
        tsRdmDevice& device = AddDevice(last++, c.pids, c.sensors, model++);
        m_Panel->SetRdmDevice(&device);
        wxArrayString expected = fixed;
        for (const char* heading : c.extra)
        {
            expected.Add(heading);
        }
        // The counter has already moved on here, so the message counts from 1: the case with
        // 0x0030 alone is case 2.
        EXPECT_EQ(m_Panel->GetSectionHeadings(), expected) << "case " << int(last - 1);
        EXPECT_EQ(m_Panel->GetTitle(), device.GetUidText());
        // The text must exist exactly when 0x0030 is listed. The same panel is reused, so case 3
        // also checks that the pointer from case 2 is cleared.
        EXPECT_EQ(m_Panel->GetStatusText() != nullptr,
                  std::find(c.pids.begin(), c.pids.end(), 0x0030) != c.pids.end());
    }
    // The last device shows every section.
    m_Frame->Layout();
    // Painting is forced and events are pumped so the picture shows the finished layout. Nothing
    // is asserted about the picture.
    m_Frame->Refresh();
    m_Frame->Update();
    testing_support::PumpEvents(300);
    testing_support::SaveScreenshot("rdm_device_panel", m_Frame);
}

TEST_F(ControlPanelRdmDeviceTest, IdentifyReachesEveryTargetAndRepeatOnlyTheShownDevice)
{
    tsRdmDevice& shown = AddDevice(1, {});
    tsRdmDevice& other = AddDevice(2, {});
    tsRdmDevice& unselected = AddDevice(3, {});
    // It stays in the pool, which shows that being selected, not just being present, makes a
    // device a target.
    unselected.SetSelected(false, false);
    m_Panel->SetRdmDevice(&shown);

    Click(Panel::IdentifyOnId);
    Click(Panel::IdentifyOnTimedId);
    for (tsRdmDevice* device : {&shown, &other})
    {
        // Both buttons queue the same request at first, hence two equal entries for each device.
        EXPECT_EQ(Take(*device), (std::vector<Sent>{Set(0x1000, {1}), Set(0x1000, {1})}));
    }
    EXPECT_TRUE(Take(unselected).empty());

    // Repeat blinks the shown device on its ticks; the other stays dark.
    Click(Panel::IdentifyRepeatId);
    // Identify-on requests only: each blink also ends itself on the same long tick.
    auto identifies = [](tsRdmDevice& device)
    {
        int count = 0;
        // Taking the whole queue means each count covers only the time since the previous look.
        for (const Sent& s : Take(device))
        {
            count += s.pid == 0x1000 && s.data == Bytes{1} ? 1 : 0;
        }
        return count;
    };
    for (tsRdmDevice* device : {&shown, &other})
    {
        device->OnTick(2100);
    }
    // One long tick gives one blink on the shown device. The count also empties both queues, so
    // the checks after the off button see that click alone.
    EXPECT_EQ(identifies(shown), 1);
    EXPECT_EQ(identifies(other), 0);

    // Off goes to all targets, including the one that never repeated.
    Click(Panel::IdentifyOffId);
    EXPECT_EQ(Take(other), (std::vector<Sent>{Set(0x1000, {0})}));
    EXPECT_EQ(Take(shown), (std::vector<Sent>{Set(0x1000, {0})}));
    // The same tick that caused a blink before must now cause none.
    shown.OnTick(2100);
    EXPECT_EQ(identifies(shown), 0) << "off stops the repeat";
}

TEST_F(ControlPanelRdmDeviceTest, ButtonsQueueTheirRequestsOnTheTargets)
{
    // The type has to offer these parameters, or the sections with the buttons would not be built
    // and Click would fail to find them.
    const std::vector<std::uint16_t> pids = {0x0030, 0x1001, 0x0090, 0x0400,
                                             0x0405, 0x0401, 0x0402};
    tsRdmDevice& shown = AddDevice(1, pids, 3);
    tsRdmDevice& other = AddDevice(2, pids, 3);
    m_Panel->SetRdmDevice(&shown);
    struct Case
    {
        int id;
        std::vector<Sent> sent;
    };
    // Each list is exact in order and number. With three sensors, the sensor refresh asks for
    // indices 0, 1 and 2 in turn, and the lamp refresh asks for 0x0402 before 0x0401.
    const std::vector<Case> cases = {
        {Panel::WarmResetId, {Set(0x1001, {0x01})}},
        {Panel::ColdResetId, {Set(0x1001, {0xFF})}},
        {Panel::RefreshSensorsId, {Get(0x0201, {0}), Get(0x0201, {1}), Get(0x0201, {2})}},
        {Panel::GetStatusId, {Get(0x0030, {0x02})}},
        {Panel::RefreshLampId, {Get(0x0402), Get(0x0401)}},
        {Panel::RefreshDeviceId, {Get(0x0400), Get(0x0405)}},
        {Panel::FactoryDefaultsId, {Set(0x0090)}},
    };
    for (const Case& c : cases)
    {
        Click(c.id);
        EXPECT_EQ(Take(other), c.sent) << c.id;
        // The shown device also starts to read itself again, so its queue may hold more than the
        // click's request. Only its refresh stage is checked, while the other target must have
        // received just the one request.
        if (c.id == Panel::FactoryDefaultsId)
        {
            EXPECT_EQ(shown.Engine().GetRefreshStage(), 1) << "the shown device reads itself again";
            Take(shown);
            continue;
        }
        EXPECT_EQ(Take(shown), c.sent) << c.id;
    }
}

TEST_F(ControlPanelRdmDeviceTest, LockStateSendsAValidPinWithTheChosenState)
{
    tsRdmDevice& device = AddDevice(1, {0x0641});
    // The names go into the type record before the device is shown, because the choice is filled
    // from them; two names give two entries.
    device.GetTypeRecord()->m_LockStateNames =
        wxArrayString(2, std::array<wxString, 2>{"Unlocked", "Locked"}.data());
    m_Panel->SetRdmDevice(&device);
    ASSERT_NE(m_Panel->GetLockStateChoice(), nullptr);
    EXPECT_EQ(m_Panel->GetLockStateChoice()->GetCount(), 2u);
    // The sink catches message boxes, so a rejected PIN cannot hold up the test with a modal box.
    testing_support::ScriptedMessageSink sink;
    wxString answer;
    // The hook replaces the PIN dialog: it fills in the text and returns true for a confirmed
    // entry. It reads the answer by reference, so a step only changes the string before it clicks.
    Panel::SetPinPrompt(
        [&answer](wxWindow*, wxString& pin)
        {
            pin = answer;
            return true;
        });

    // The largest PIN that fits 16 bits. The payload is the PIN in two bytes followed by the
    // state; with no entry chosen the state is -1, which is 0xFF as a byte.
    answer = "65535";
    m_Panel->GetLockStateChoice()->SetSelection(wxNOT_FOUND);
    Click(Panel::SetLockStateId);
    EXPECT_EQ(Take(device), (std::vector<Sent>{Set(0x0641, {0xFF, 0xFF, 0xFF})}));
    m_Panel->GetLockStateChoice()->SetSelection(1);
    Click(Panel::SetLockStateId);
    EXPECT_EQ(Take(device), (std::vector<Sent>{Set(0x0641, {0xFF, 0xFF, 0x01})}));
    // 258 is 1 * 256 + 2, so the bytes 0x01, 0x02 prove that the high byte goes first, which 65535
    // could not show.
    answer = "258";
    Click(Panel::SetLockStateId);
    EXPECT_EQ(Take(device), (std::vector<Sent>{Set(0x0641, {0x01, 0x02, 0x01})}));
    EXPECT_TRUE(sink.Shown().empty());

    // One past the 16-bit range, a negative number, trailing letters, letters only and no text at
    // all. Each must queue nothing and show one message, which makes the five counted below.
    for (const char* bad : {"65536", "-1", "12a", "abc", ""})
    {
        answer = bad;
        Click(Panel::SetLockStateId);
        EXPECT_TRUE(Take(device).empty()) << bad;
    }
    ASSERT_EQ(sink.Shown().size(), 5u);
    EXPECT_EQ(sink.Shown().back().text, "Invalid PIN Code");
    EXPECT_EQ(sink.Shown().back().caption, "Message");

    // False stands for a cancelled dialog, after which nothing may be queued.
    Panel::SetPinPrompt([](wxWindow*, wxString&) { return false; });
    Click(Panel::SetLockStateId);
    EXPECT_TRUE(Take(device).empty()) << "cancelled";
}

TEST_F(ControlPanelRdmDeviceTest, TestButtonStartsAndStopsAndItsLabelFollowsTheDevice)
{
    tsRdmDevice& shown = AddDevice(1, {});
    tsRdmDevice& other = AddDevice(2, {});
    m_Panel->SetRdmDevice(&shown);
    EXPECT_EQ(TestLabel(), "Start Test");
    m_Panel->GetPollInterval()->SetValue(250);
    EXPECT_EQ(m_Panel->GetPollInterval()->GetMin(), 50);
    EXPECT_EQ(m_Panel->GetPollInterval()->GetMax(), 10000);

    // This test runs before the click and with another interval, so a restart by the panel would
    // show as 250 instead of 1000.
    other.Engine().StartConnectionTest(1000);
    Click(Panel::TestButtonId);
    EXPECT_TRUE(shown.Engine().IsConnectionTestRunning());
    // The interval is the value the spin control held when the button was pressed.
    EXPECT_EQ(shown.Engine().GetTestCounters().interval, 250);
    EXPECT_EQ(other.Engine().GetTestCounters().interval, 1000) << "a running test is left alone";
    UpdateUI();
    EXPECT_EQ(TestLabel(), "Stop Test");

    // The second click stops both tests, including the one that was started outside the panel.
    Click(Panel::TestButtonId);
    EXPECT_FALSE(shown.Engine().IsConnectionTestRunning());
    EXPECT_FALSE(other.Engine().IsConnectionTestRunning());
    UpdateUI();
    EXPECT_EQ(TestLabel(), "Start Test");
}

TEST_F(ControlPanelRdmDeviceTest, TextsFollowAnswersOfTheShownDeviceOnly)
{
    // 0x0405 is offered but never answered, so the power cycle line must keep its dash throughout.
    tsRdmDevice& shown = AddDevice(1, {0x0400, 0x0405, 0x0030}, 0);
    tsRdmDevice& other = AddDevice(2, {0x0400}, 0);
    m_Panel->SetRdmDevice(&shown);
    ASSERT_NE(m_Panel->GetUsageText(), nullptr);
    EXPECT_EQ(m_Panel->GetUsageText()->GetLabel(),
              "Device Hours: -         \nDevice Power Cycles: -         ");
    EXPECT_EQ(m_Panel->GetStatusText()->GetLabel(), "-");

    // The hours are four bytes, high byte first: 0, 0, 1, 0 is 256.
    const Bytes hours = GetAck(shown.GetUid(), 0x0400, {0, 0, 0x01, 0x00});
    // The device holds the 256 hours from here on, yet the label keeps its dash until the panel is
    // told of an update of the shown device.
    shown.Engine().HandleResponse(hours);
    m_Panel->OnRdmDeviceUpdated(&other, &hours);
    EXPECT_EQ(m_Panel->GetUsageText()->GetLabel(),
              "Device Hours: -         \nDevice Power Cycles: -         ")
        << "another device's update";
    m_Panel->OnRdmDeviceUpdated(&shown, &hours);
    EXPECT_EQ(m_Panel->GetUsageText()->GetLabel(),
              "Device Hours: 256\nDevice Power Cycles: -         ");

    // Ten bytes are less than an RDM header, and the null update has no bytes at all. Both must
    // leave the texts as they are.
    const Bytes shortAnswer(10, 0);
    m_Panel->OnRdmDeviceUpdated(&shown, &shortAnswer);
    m_Panel->OnRdmDeviceUpdated(&shown, nullptr);
    EXPECT_EQ(m_Panel->GetUsageText()->GetLabel(),
              "Device Hours: 256\nDevice Power Cycles: -         ");
}

TEST_F(ControlPanelRdmDeviceTest, LoadIsEnabledOnlyWithAStoredProfile)
{
    tsRdmDevice& device = AddDevice(1, {});
    m_Panel->SetRdmDevice(&device);
    wxWindow* load = m_Panel->FindWindow(Panel::LoadProfileId);
    ASSERT_NE(load, nullptr);
    // The path set in SetUp leads to no file, so no profile can match this type.
    EXPECT_FALSE(load->IsEnabled()) << "no profile file";
}

TEST_F(ControlPanelRdmDeviceTest, FixtureModeTargetsTheMatchedDevicesOfSelectedFixtures)
{
    tsRdmDevice& a = AddDevice(1, {});
    tsRdmDevice& b = AddDevice(2, {});
    // With no device selected, targets can only be found through the fixtures.
    a.SetSelected(false, false);
    b.SetSelected(false, false);
    // Three selected fixtures, the first and the last matched.
    std::vector<kbObjectWithProperties*> fixtures;
    // The middle fixture stays unmatched and must be passed over without leaving a null entry
    // among the targets.
    for (int i = 0; i < 3; ++i)
    {
        auto* fixture = new tsFixture;
        fixture->SetSelected(true, false);
        m_Pool.Add(fixture, false);
        fixtures.push_back(fixture);
    }
    static_cast<tsFixture*>(fixtures[0])->SetMatchedRdmDevice(&a);
    static_cast<tsFixture*>(fixtures[2])->SetMatchedRdmDevice(&b);
    // A second panel on the same pool, in fixture mode. Comparing it with m_Panel shows that the
    // mode alone decides where targets come from.
    auto* embedded = new Panel(m_Frame, true, &m_Pool);
    embedded->SetRdmDevice(&a);
    EXPECT_EQ(embedded->CollectTargets(), (std::vector<tsRdmDevice*>{&a, &b}));
    EXPECT_TRUE(m_Panel->CollectTargets().empty()) << "no RDM device is selected";
    // The devices go before the pool's fixtures: no link may outlive them.
    static_cast<tsFixture*>(fixtures[0])->SetMatchedRdmDevice(nullptr);
    static_cast<tsFixture*>(fixtures[2])->SetMatchedRdmDevice(nullptr);
}

TEST_F(ControlPanelRdmDeviceTest, RowsAreTitledAndTakeAnswersOnlyWhileTheirDialogIsOpen)
{
    tsRdmLibManSpecificParameter fan;
    fan.pid = 0x8001;
    fan.name = "FAN_MODE";
    tsRdmLibManSpecificParameter unnamed;
    unnamed.pid = 0x8001;
    tsRdmManuafacturerSpecificPid named{};
    named.pid = 0x8001;
    named.libraryDescription = &fan;
    named.description = "Fan mode";
    tsRdmManuafacturerSpecificPid bare{};
    bare.pid = 0x8001;
    bare.libraryDescription = &unnamed;
    tsRdmManuafacturerSpecificPid unknown{};
    unknown.pid = 0x80AB;

    // Underscores in the name become spaces and the id is added in hex. An empty name or a missing
    // library entry leaves the id alone, and a missing record gives a dash.
    EXPECT_EQ(Row(nullptr, nullptr, &named).GetTitle(),
              "Manufacturer Specific PID: FAN MODE (8001)");
    EXPECT_EQ(Row(nullptr, nullptr, &bare).GetTitle(), "Manufacturer Specific PID: 8001");
    EXPECT_EQ(Row(nullptr, nullptr, &unknown).GetTitle(), "Manufacturer Specific PID: 80AB");
    EXPECT_EQ(Row(nullptr, nullptr, nullptr).GetTitle(), "Manufacturer Specific PID: -");
    EXPECT_EQ(Row().GetTitle(), "Manufacturer Specific PID: -");
    // A row without a device and a record builds no controls and says so with null.
    EXPECT_EQ(Row().CreateControls(m_Frame), nullptr);

    // Two rows of one parameter through the panel: the answer goes to the first only.
    tsRdmDevice& device = AddDevice(1, {});
    // The panel makes its rows from the type record, so the records must be set before the device
    // is shown.
    device.GetTypeRecord()->m_ManufacturerSpecificPids = {named, bare};
    m_Panel->SetRdmDevice(&device);
    ASSERT_EQ(m_Panel->GetRows().GetCount(), 2u);
    Row* first = m_Panel->GetRows()[0];
    Row* second = m_Panel->GetRows()[1];
    EXPECT_NE(first->GetDescriptionText(), nullptr) << "three lines with a description";
    EXPECT_EQ(second->GetDescriptionText(), nullptr) << "two lines without";
    const Bytes answer = GetAck(device.GetUid(), 0x8001, {2});
    EXPECT_FALSE(first->OnResponse(answer)) << "closed dialog";

    std::vector<std::pair<bool, bool>> seen;
    // The opener runs inside the click handler in place of the modal dialog, so the row counts as
    // open for exactly as long as this lambda runs.
    Row::SetDialogOpener(
        [&](wxWindow*, tsRdmDevice& shown, tsRdmManuafacturerSpecificPid& record)
        {
            EXPECT_EQ(&shown, &device);
            EXPECT_EQ(record.pid, 0x8001);
            m_Panel->OnRdmDeviceUpdated(&device, &answer);
            seen.emplace_back(first->OnResponse(answer), second->OnResponse(answer));
            return 1;
        });
    wxCommandEvent click(wxEVT_BUTTON, Row::GetSetId);
    first->GetButton()->ProcessWindowEvent(click);
    second->GetButton()->ProcessWindowEvent(click);
    // Both rows have id 0x8001, so only the open dialog tells them apart: the first click gives
    // true and false, the second false and true.
    EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{true, false}, {false, true}}));
    // The open mark must be gone once the opener returns, or the row would go on taking answers.
    EXPECT_FALSE(first->IsDialogOpen());
    EXPECT_FALSE(second->IsDialogOpen());
}

TEST_F(ControlPanelRdmDeviceTest, ContainerDropsTheDeviceWhenItLeavesThePool)
{
    // The fixture's own panel goes first, leaving the container's panel as the one under test.
    m_Panel->Destroy();
    m_Panel = nullptr;
    tsRdmDevice& device = AddDevice(1, {0x0030});
    auto* container = new tsControlPanel(m_Frame, wxID_ANY, &m_Pool);
    container->SetSize(400, 800);
    container->Show();
    // Called directly, so the test need not tick until a refresh is due.
    container->UpdateForSelection();
    auto* panel = dynamic_cast<Panel*>(container->GetCurrent());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel, container->GetSubPanel(tsControlPanel::Kind::RdmDevice));
    EXPECT_EQ(panel->GetRdmDevice(), &device);

    // The device's update event reaches the shown panel through the container.
    device.Engine().SetStatusMessage(0x04, 0x8001, 0, 0);
    // The answer in the event is empty, so the text checked below must come from the status stored
    // in the engine.
    tsRdmUpdatedEvent update(&device, GetAck(device.GetUid(), 0x0030, {}));
    container->ProcessWindowEvent(update);
    ASSERT_NE(panel->GetStatusText(), nullptr);
    EXPECT_EQ(panel->GetStatusText()->GetLabel(), "Error: Unknow");

    // The container hears of the removal and must clear the panel's device before anything else
    // reaches the panel. The device reference is not used after this line.
    m_Pool.Remove(&device, true, true, true);
    EXPECT_EQ(panel->GetRdmDevice(), nullptr);
    EXPECT_TRUE(panel->GetTitle().empty());
    EXPECT_EQ(panel->GetStatusText(), nullptr);
    // Events can still arrive after the device has gone. There is nothing to compare; the handlers
    // only have to run without a device.
    wxUpdateUIEvent event(Panel::TestButtonId);
    panel->ProcessWindowEvent(event);
    wxCommandEvent click(wxEVT_BUTTON, Panel::IdentifyRepeatId);
    panel->ProcessWindowEvent(click);
    // Unhooks the container, so that emptying the pool in TearDown no longer reaches it.
    container->DetachPool();
}
} // namespace panes_control_panel_rdm_device_test

namespace panes_control_panel_rdm_device_test
{
TEST_F(ControlPanelRdmDeviceTest, LoadAsksOnceForMixedTypesAndTakesReadyTargets)
{
    tsRdmDevice& first = AddDevice(1, {}, 0, 0x0301);
    tsRdmDevice& other = AddDevice(2, {}, 0, 0x0302);
    tsRdmDevice& busy = AddDevice(3, {}, 0, 0x0301);
    tsRdmDevice& third = AddDevice(4, {}, 0, 0x0303);
    tsRdmDevice& same = AddDevice(5, {}, 0, 0x0301);
    // This device has the same type as the first but is put back into reading, so it must be left
    // out whichever answer is given.
    busy.Engine().RequestRefresh();
    // Stages 1 and 2 count as still reading the type; stage 0 and those above 2 count as ready.
    auto ready = [](tsRdmDevice* d)
    { return d->Engine().GetRefreshStage() == 0 || d->Engine().GetRefreshStage() > 2; };
    m_Panel->SetRdmDevice(&first);
    std::vector<tsRdmDevice*> readyOfFirstType;
    std::vector<tsRdmDevice*> readyOfAll;
    // The devices are visited in the order they joined the pool, so the comparisons below check
    // the order of the result as well.
    for (tsRdmDevice* d : {&first, &other, &busy, &third, &same})
    {
        if (ready(d))
        {
            readyOfAll.push_back(d);
            if (d->GetTypeRecord() == first.GetTypeRecord())
            {
                readyOfFirstType.push_back(d);
            }
        }
    }
    ASSERT_FALSE(ready(&busy)) << "a target still reading its type is never taken";
    ASSERT_EQ(readyOfFirstType, (std::vector<tsRdmDevice*>{&first, &same}));
    ASSERT_EQ(readyOfAll, (std::vector<tsRdmDevice*>{&first, &other, &third, &same}));

    testing_support::ScriptedMessageSink sink;
    // No keeps the load to ready devices of the shown device's type: the first and the fifth.
    sink.Answer(wxNO);
    EXPECT_EQ(m_Panel->ChooseProfileTargets(), readyOfFirstType);
    ASSERT_EQ(sink.Shown().size(), 1u) << "asked once";
    EXPECT_EQ(sink.Shown()[0].caption, "Warning");
    EXPECT_EQ(sink.Shown()[0].text, "Various Fixture Types / Software versions are selected.\n"
                                    "Do you want to load the fixture profiles for all fixtures");
    // Yes adds the ready devices of other types, but still not the one that is reading.
    sink.Answer(wxYES);
    EXPECT_EQ(m_Panel->ChooseProfileTargets(), readyOfAll);
    EXPECT_EQ(sink.Shown().size(), 2u);

    // Without a typed target there is no reference and nothing to load.
    for (tsRdmDevice* d : {&first, &other, &busy, &third, &same})
    {
        d->SetSelected(false, false);
    }
    // It has a UID but never received the device information, so it has no type.
    auto* untyped = new tsRdmDevice();
    untyped->SetUid(tsRdmUid{0x00, 0x70, 0, 0, 0, 9});
    untyped->SetSelected(true, false);
    m_Pool.Add(untyped, false);
    // No value is a different result from an empty list, and the unchanged message count shows
    // that no question was asked.
    EXPECT_EQ(m_Panel->ChooseProfileTargets(), std::nullopt);
    EXPECT_EQ(sink.Shown().size(), 2u);
}
} // namespace panes_control_panel_rdm_device_test

namespace panes_control_panel_rdm_device_test
{
TEST_F(ControlPanelRdmDeviceTest, ARebuildWaitsUntilTheOpenRowDialogCloses)
{
    tsRdmManuafacturerSpecificPid record{};
    record.pid = 0x8002;
    tsRdmDevice& device = AddDevice(1, {}, 0, 0x0401);
    // Its own model gives this device a type without manufacturer parameters. With a shared type
    // it would have one row as well, and the rebuild could not be seen.
    tsRdmDevice& next = AddDevice(2, {}, 0, 0x0402);
    device.GetTypeRecord()->m_ManufacturerSpecificPids = {record};
    m_Panel->SetRdmDevice(&device);
    ASSERT_EQ(m_Panel->GetRows().GetCount(), 1u);
    Row* row = m_Panel->GetRows()[0];

    // While the dialog is up another device is shown (a selection made by a discovery).
    std::size_t rowsWhileOpen = 0;
    // The device changes while the click handler of the row's button is still running. Rebuilding
    // at that moment would destroy the row and the button underneath their own handler.
    Row::SetDialogOpener(
        [&](wxWindow*, tsRdmDevice&, tsRdmManuafacturerSpecificPid&)
        {
            m_Panel->SetRdmDevice(&next);
            rowsWhileOpen = m_Panel->GetRows().GetCount();
            EXPECT_EQ(m_Panel->GetRows()[0], row);
            EXPECT_TRUE(row->IsDialogOpen());
            return 0;
        });
    wxCommandEvent click(wxEVT_BUTTON, Row::GetSetId);
    row->GetButton()->ProcessWindowEvent(click);
    EXPECT_EQ(rowsWhileOpen, 1u) << "the open row and its button stay";
    // Lets the event loop run, so that a postponed rebuild can take place before the rows are
    // counted.
    testing_support::PumpEvents(50);
    EXPECT_EQ(m_Panel->GetRdmDevice(), &next);
    EXPECT_EQ(m_Panel->GetRows().GetCount(), 0u) << "rebuilt for the next device afterwards";
    EXPECT_EQ(m_Panel->GetTitle(), next.GetUidText());
}
} // namespace panes_control_panel_rdm_device_test
