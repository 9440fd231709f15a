// How an RDM device shows itself in trees, lists, the report and the control panel's
// summaries, and what its context menu's commands do to the pool.
#include <functional>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/menu.h>

#include "Object/kbObjectEvents.h"
#include "Object/kbPool.h"
#include "PropertyGridBaseClasses/kbPropertyGrid.h"
#include "RdmResponder.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "TessraObjects/Rdm/tsRdmLibDevice.h"
#include "support/WxTest.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_rdm_device_views_test
{

namespace
{
class RdmDeviceViews : public ::testing::Test
{
protected:
    void SetUp() override { testing_support::EnsureWxBase(); }
    void TearDown() override
    {
        // The highlight switch is static, so left on it would make selections in later tests queue
        // identify requests.
        tsFixture::SetHighlightOn(false);
        // Devices refer to records in the type list, so they leave the pool before that list is
        // emptied.
        m_Pool.Clear(false, true);
        gRdmLibDeviceList.Clear();
        tsNetworkItem::Services() = tsNetworkItemServices();
    }

    // The serial becomes the last UID byte, so 1 reads 1234-00000001. Without info the device has
    // no type record and is of no known type. The pool holds the returned pointer, and no test
    // deletes it.
    tsRdmDevice* AddDevice(std::uint8_t serial, bool withInfo = true, std::uint16_t address = 1)
    {
        auto* device = new tsRdmDevice();
        const tsRdmUid uid{0x12, 0x34, 0, 0, 0, serial};
        device->SetUid(uid);
        if (withInfo)
        {
            rdm_test::DeviceInfo info;
            info.address = address;
            device->Engine().HandleResponse(rdm_test::GetAck(uid, 0x0060, info.Data()));
        }
        // Handling an answer can queue follow-up requests; clearing them lets a test start from an
        // empty queue.
        device->Engine().ClearRequests();
        m_Pool.Add(device, false);
        return device;
    }

    static void Tick(tsRdmDevice& device) { device.OnTick(1000); }

    kbPool m_Pool;
};
} // namespace

TEST_F(RdmDeviceViews, StateGivesTheStatusIcon)
{
    tsRdmDevice* online = AddDevice(1);
    Tick(*online);
    tsRdmDevice* error = AddDevice(2);
    error->Engine().SetStatusMessage(0x04, 0x0001, 0, 0);
    Tick(*error);
    tsRdmDevice* lost = AddDevice(3);
    lost->Engine().SetLostCountdown(0);
    Tick(*lost);
    tsRdmDevice* bad = AddDevice(4);
    // No tick follows here: the engine reports this state at once, whereas the devices above are
    // ticked before they are compared.
    bad->Engine().SetBadCommunication();
    struct Case
    {
        tsRdmDevice* device;
        int state;
        int icon;
    };
    const Case cases[] = {{online, tsRdmDevice::Online, 1},
                          {error, tsRdmDevice::Error, 2},
                          {lost, tsRdmDevice::Lost, 3},
                          {bad, tsRdmDevice::BadCommunication, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.state);
        // The state is settled first, so that a failing icon check points at the icon choice and
        // not at the set-up.
        ASSERT_EQ(c.device->Engine().GetState(), c.state);
        EXPECT_EQ(c.device->GetTreeImage(0), c.icon);
        EXPECT_EQ(c.device->GetTreeImage(1), 0) << "any other flag: icon 0";
    }
    std::vector<wxBitmapBundle> icons;
    AddRdmStatusIcons(icons);
    // Icons are picked by index, and the highest one expected above is 3, so the list needs
    // entries 0 to 3.
    EXPECT_EQ(icons.size(), 4u);
}

TEST_F(RdmDeviceViews, DotStatusCellAndPropertiesFollowOneStateThroughLossAndReturn)
{
    std::string why;
    if (!testing_support::EnsureWxGui(&why))
    {
        GTEST_SKIP() << why;
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "RDM", wxDefaultPosition, wxSize(480, 900));
    auto* grid = new kbPropertyGrid(frame);
    frame->Show();
    tsRdmDevice* device = AddDevice(1);
    // Set before the listener and the grid are attached. The first step then only ticks, and that
    // tick alone has to send the notifications.
    device->Engine().SetBadCommunication(); // from the port's turn, any thread
    tsRdmDevice* fresh = AddDevice(2, false);
    int refreshes = 0;
    int changes = 0;
    wxEvtHandler listener;
    listener.Bind(kbEVT_OBJECT_REFRESH, [&](wxCommandEvent&) { ++refreshes; });
    listener.Bind(kbEVT_PROPERTY_CHANGED, [&](wxCommandEvent&) { ++changes; });
    device->AddReference(&listener);
    grid->AddObject(device);
    grid->UpdateView();

    // Returns the status text and the dot as one pair, read from two different columns. The dot is
    // taken from column 0 because the icon is shown only there.
    const auto shown = [&](tsRdmDevice& d)
    {
        wxListItem cell;
        d.FillListItem("GenericStatus", cell);
        wxListItem first;
        first.SetColumn(0);
        d.FillListItem("GenericUID", first);
        return std::make_pair(cell.GetText().utf8_string(), first.GetImage());
    };
    // The view is updated before reading, so that the cell reflects the step just made. A missing
    // cell gives a word that matches no status, and the check fails without touching a null
    // pointer.
    const auto gridStatus = [&]
    {
        grid->UpdateView();
        wxPGProperty* cell = grid->GetProperty("GenericStatus");
        return cell != nullptr ? cell->GetValueAsString().utf8_string() : std::string("none");
    };
    EXPECT_EQ(std::make_pair(std::string("Online"), 1), shown(*fresh))
        << "a device not heard yet: its dot and its text say the same";

    struct Step
    {
        const char* what;
        std::function<void()> act;
        const char* status;
        int dot;
    };
    // Each step starts from the state the one before it left, so the order is part of the test:
    // Bad Communication, Lost, Online, then Lost again. The repeated loss shows that a return does
    // not use up the notification.
    const Step steps[] = {
        {"black-listed, at its next tick", [&] { device->OnTick(50); }, "Bad Communication", 3},
        {"its lost time run out",
         [&]
         {
             // A countdown of 0 means the time is up, but the change to Lost and its events come
             // with the tick.
             device->Engine().SetLostCountdown(0);
             Tick(*device);
         },
         "Lost", 3},
        {"heard again",
         [&]
         {
             // An answer without any data is enough to count as heard; it brings the device back
             // from Lost.
             device->Engine().HandleResponse(rdm_test::GetAck(device->GetUid(), 0x0082, {}));
             Tick(*device);
         },
         "Online", 1},
        {"lost once more",
         [&]
         {
             device->Engine().SetLostCountdown(0);
             Tick(*device);
         },
         "Lost", 3},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        // The counters run on through all steps, so each step is judged by its own increase. One
        // event or several will do.
        const int refreshesBefore = refreshes;
        const int changesBefore = changes;
        step.act();
        EXPECT_EQ(std::make_pair(std::string(step.status), step.dot), shown(*device));
        EXPECT_EQ(step.status, gridStatus()) << "the Properties say what the row does";
        EXPECT_GT(refreshes, refreshesBefore) << "trees and lists are told";
        EXPECT_GT(changes, changesBefore) << "the grid and the control panel are told";
    }
    // The listener lives on this stack frame while the device stays in the pool until TearDown, so
    // it must be detached before the test ends.
    device->RemoveReference(&listener);
    grid->Clear();
    // Destroying a frame only schedules its deletion; pumping the events afterwards lets it happen
    // inside this test, and the grid goes with it as a child window.
    frame->Destroy();
    testing_support::PumpEvents();
}

TEST_F(RdmDeviceViews, ListCellsShowNotApplicableAddressAndTheIconOnlyInTheFirstColumn)
{
    tsRdmDevice* device = AddDevice(1, true, 0);
    Tick(*device);
    wxListItem address;
    device->FillListItem("InfoAddress", address);
    EXPECT_EQ(address.GetText(), "N/A");
    // The surrounding cell tags are part of the search, so that a cell holding just 0 is found and
    // not a digit of the UID.
    EXPECT_NE(device->GetHtmlRow().Find("</td><td>0</td><td>"), wxNOT_FOUND)
        << "the report shows the number: " << device->GetHtmlRow();

    wxListItem first;
    first.SetColumn(0);
    device->FillListItem("GenericUID", first);
    EXPECT_EQ(first.GetText(), "1234-00000001");
    EXPECT_EQ(first.GetImage(), 1);
    EXPECT_TRUE(first.GetMask() & wxLIST_MASK_IMAGE);
    wxListItem later;
    later.SetColumn(2);
    device->FillListItem("GenericUID", later);
    // The same column name gave icon 1 at position 0 and gives 0 at position 2: the position
    // decides, not the name.
    EXPECT_EQ(later.GetImage(), 0);

    wxListItem unknown;
    device->FillListItem("NoSuchColumn", unknown);
    // An unknown column name is not an error; the cell just stays without text.
    EXPECT_TRUE(unknown.GetText().empty());
}

TEST_F(RdmDeviceViews, ReportRowEscapesWhatTheResponderReports)
{
    tsRdmDevice* device = AddDevice(1, true, 17);
    // The label holds the three characters HTML needs escaped: the angle brackets and the
    // ampersand.
    device->FindProperty("GenericLabel")->SetValueFromVariant(wxVariant("<b>Spot & Wash</b>"));
    const wxString row = device->GetHtmlRow();
    EXPECT_TRUE(row.StartsWith("<tr><td>1234-00000001</td><td>")) << row;
    EXPECT_TRUE(row.EndsWith("</td></tr>\n"));
    EXPECT_NE(row.Find("&lt;b&gt;Spot &amp; Wash&lt;/b&gt;"), wxNOT_FOUND) << row;
    EXPECT_EQ(row.Find("<b>Spot"), wxNOT_FOUND);
    // The closing line break must be the only one, so that one device stays one line of the
    // report.
    EXPECT_EQ(row.Freq('\n'), 1u);
    EXPECT_TRUE(device->GetHtmlHeader().StartsWith("<b>RDM Devices</b>\n<p lign=\"center\">\n"));
    EXPECT_EQ(device->GetHtmlFooter(), "</table></p>\n\n<hr/>\n");
}

TEST_F(RdmDeviceViews, MenuHasItsFiveEntriesInOrder)
{
    std::string why;
    if (!testing_support::EnsureWxGui(&why))
    {
        GTEST_SKIP() << why;
    }
    tsRdmDevice* device = AddDevice(1);
    wxMenu menu;
    device->AddMenuItems(&menu);
    const int ids[] = {6104, 6101, 6105, 6106, 6107};
    const char* labels[] = {"Additional Discovery", "Refresh Properties", "Remove Lost",
                            "Get All Status Messages", "Export QR Code(s)"};
    // The loop below uses each item it finds by position, so a shorter menu has to stop the test
    // here.
    ASSERT_EQ(menu.GetMenuItemCount(), 5u);
    for (std::size_t i = 0; i < 5; ++i)
    {
        const wxMenuItem* item = menu.FindItemByPosition(i);
        EXPECT_EQ(item->GetId(), ids[i]);
        // This getter returns the label without mnemonics and shortcuts, so those may change
        // without breaking the comparison.
        EXPECT_EQ(item->GetItemLabelText(), labels[i]);
    }
    EXPECT_EQ(menu.FindItem(6104)->GetHelp(), "Do an Additional Discovery Routine");
}

TEST_F(RdmDeviceViews, RefreshResetsOnlyTheFirstOnlineDevicesTypeRecord)
{
    // Two devices of one type and one of another; none selected: all are refreshed.
    tsRdmDevice* first = AddDevice(1);
    tsRdmDevice* second = AddDevice(2);
    tsRdmDevice* offline = AddDevice(3, false);
    for (tsRdmDevice* d : {first, second})
    {
        Tick(*d);
        // A mark set by hand: the refresh must bring it back to 0, which shows that the record was
        // reset.
        d->GetTypeRecord()->m_SupportedRead = 1;
        // Pops the queued requests until the refresh is back at stage 0 or the queue is empty, so
        // that requests left from the first refresh do not get in the way of the next.
        while (d->Engine().GetRefreshStage() != 0 && d->Engine().PopNextRequest())
        {
        }
    }
    tsRdmLibDevice* type = first->GetTypeRecord();
    ASSERT_EQ(type, second->GetTypeRecord());
    // The shared record is filled by the first device. This is what makes the reset visible below,
    // where the filling device becomes null.
    ASSERT_EQ(type->m_FillingDevice, first);
    tsRdmDevice::RefreshDevices(&m_Pool);
    EXPECT_EQ(type->m_SupportedRead, 0);
    EXPECT_EQ(type->m_FillingDevice, nullptr);
    EXPECT_FALSE(first->Engine().FillsTypeRecord());
    EXPECT_EQ(first->Engine().GetRefreshStage(), 1);
    // The second device starts over at stage 1 too, although the record they share was already
    // reset for the first.
    EXPECT_EQ(second->Engine().GetRefreshStage(), 1);
    // A device that never answered is left out of the refresh, so its request state stays 0.
    EXPECT_EQ(offline->Engine().GetRequestState(), 0);

    // With a selection only the selected device is refreshed.
    type->m_SupportedRead = 1;
    // Marked again and with only the second device selected, the record can now be reset only
    // through that device, though the first comes earlier in the pool.
    second->SetSelected(true);
    tsRdmDevice* other = AddDevice(4);
    other->Engine().RequestRefresh();
    tsRdmDevice::RefreshDevices(&m_Pool);
    EXPECT_EQ(type->m_SupportedRead, 0) << "the selected one is the first Online one";
}

TEST_F(RdmDeviceViews, RemoveLostTakesCountdownsAtOrBelowZero)
{
    tsRdmDevice* gone = AddDevice(1);
    // The three countdowns sit around the limit: -20 and 0 are removed, 1 is the smallest that
    // stays.
    gone->Engine().SetLostCountdown(-20);
    tsRdmDevice* zero = AddDevice(2);
    zero->Engine().SetLostCountdown(0);
    tsRdmDevice* alive = AddDevice(3);
    alive->Engine().SetLostCountdown(1);
    RemoveAllLostRdmDevices(&m_Pool);
    ASSERT_EQ(m_Pool.GetObjects().size(), 1u);
    EXPECT_EQ(m_Pool.GetObjects()[0], alive);
}

TEST_F(RdmDeviceViews, ClearingDiscoveryEmptiesThePoolOfDevicesAndTheirTypes)
{
    AddDevice(1);
    AddDevice(2);
    auto* fixture = new tsFixture();
    m_Pool.Add(fixture, false);
    // Both devices answered with the same DEVICE_INFO, so they share a single type record.
    ASSERT_EQ(gRdmLibDeviceList.GetCount(), 1u);
    // The pool has no network item yet. The devices are removed all the same, the fixture is kept,
    // and the type records survive.
    StartRdmDiscovery(&m_Pool, true, true, false);
    ASSERT_EQ(m_Pool.GetObjects().size(), 1u);
    EXPECT_EQ(m_Pool.GetObjects()[0], fixture);
    EXPECT_EQ(gRdmLibDeviceList.GetCount(), 1u) << "no network item: the records stay";

    m_Pool.Add(new tsNetworkItem(), false);
    AddDevice(3);
    // With a network item in the pool the same call also empties the type list.
    StartRdmDiscovery(&m_Pool, true, true, false);
    EXPECT_EQ(gRdmLibDeviceList.GetCount(), 0u);
}

TEST_F(RdmDeviceViews, SelectionIdentifiesOnlyWhileHighlighting)
{
    tsRdmDevice* device = AddDevice(1);
    Tick(*device);
    // The tick may have queued refresh requests; they go, so that the counts below see only what
    // selecting adds.
    device->Engine().ClearRequests();
    device->SetSelected(true);
    device->SetSelected(false);
    EXPECT_EQ(device->Engine().GetQueuedCount(), 0u);

    tsFixture::SetHighlightOn(true);
    device->SetSelected(true);
    device->SetSelected(false);
    const std::vector<tsRdmRequest> sent = device->Engine().GetQueuedRequests();
    // One request for selecting and one for deselecting; the indexing below depends on both being
    // there.
    ASSERT_EQ(sent.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
    {
        // The parameter is put together high byte first: 0x10 shifted by 8, or 0x00, gives 0x1000.
        EXPECT_EQ((sent[i][tsRdm::OffsetPid] << 8) | sent[i][tsRdm::OffsetPid + 1], 0x1000);
        // Queue order follows the clicks: the first request carries 1 to switch identify on, the
        // second 0 to switch it off.
        EXPECT_EQ(sent[i][tsRdm::OffsetData], i == 0 ? 1 : 0);
    }
}

TEST_F(RdmDeviceViews, SummariesOfTheControlPanel)
{
    tsRdmDevice* bare = AddDevice(1, false);
    EXPECT_EQ(bare->GetUsageText(), "-");
    EXPECT_EQ(bare->GetLampText(), "-");
    EXPECT_EQ(bare->GetSlotText(), "-");
    EXPECT_EQ(bare->GetStatusMessageText(), "-");

    tsRdmDevice* device = AddDevice(2);
    // Replaces the supported list in the record itself: 0x0400 brings the device hours, 0x0401 the
    // lamp hours and 0x0402 the lamp strikes.
    device->GetTypeRecord()->m_SupportedParameters = {0x0400, 0x0401, 0x0402};
    EXPECT_EQ(device->GetUsageText(), "Device Hours: -         \n");
    device->m_LampHours = 12;
    // A read and an unread counter side by side: 12 is printed, the strikes keep their padded
    // dash, and the line break only separates the two.
    EXPECT_EQ(device->GetLampText(), "Lamp Hours: 12\nLamp Strikes: -         ");

    device->Engine().SetStatusMessage(0x04, 0x8001, 0, 0);
    EXPECT_EQ(device->GetStatusMessageText(), "Error: Unknow");
    device->Engine().SetStatusMessage(0x01, 0x0001, 0, 0);
    EXPECT_TRUE(device->GetStatusMessageText().StartsWith("-"));
    const char description[] = "Lamp hot";
    // The array has 9 bytes with its terminator; sizeof minus 1 copies the 8 letters alone.
    std::copy(description, description + sizeof description - 1, device->m_StatusDescription.begin());
    device->Engine().SetStatusMessage(0x03, 0x0001, 0, 0);
    // A description from the device takes precedence over the standard text of ID 0x0001.
    EXPECT_EQ(device->GetStatusMessageText(), "Warning: Lamp hot");
}

} // namespace objects_rdm_device_views_test
