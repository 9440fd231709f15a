/*
 * Checks what a network item shows to the user: labels and icons in tree and list, the HTML
 * report, sorting, the web page command, and the removal of lost items. The first group calls the
 * item directly and reads the returned texts, image numbers or events; the second needs a GUI and
 * works with real menus, trees and bitmaps. Both swap hooks in tsNetworkItem::Services(), which is
 * shared by all items, so a hook that captures locals of a test must not be called after that
 * test.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/listbase.h>
#include <wx/menu.h>
#include <wx/treectrl.h>

#include "NetworkItemTestSupport.h"
#include "TessraObjects/Base/tsTreeItemData.h"
#include "Theme/tsDrawingResources.h"
#include "Object/kbProperty.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_network_item_presentation_test
{

using namespace network_item_test;

namespace
{
// A device of the maker as far as the presentation asks.
class FakeMakerDevice : public tsNetworkItem
{
public:
    bool IsVEKNode() const override { return true; }
    bool IsDeviceModified() const override { return modified; }
    // Set by the tests to play a device with changes not yet written to it.
    bool modified = false;
};

// Replaces the flags of the ID property so that the ID column shows its value; with the default
// flags the cell stays empty whatever the ID is. The tree label and the HTML report don't depend
// on it.
void ShowId(tsNetworkItem& item, unsigned id)
{
    item.FindProperty("GenericID")->m_Flags = 0x240;
    item.SetId(id);
}

class NetworkItemPresentationTest : public NetworkItemTestBase
{
};

TEST_F(NetworkItemPresentationTest, TreeLabelCarriesTheIdWhenSet)
{
    // An ID of 0 counts as not set and leaves the prefix out. Without an address the bracket holds
    // a dash.
    tsNetworkItem item;
    item.SetName("Stage Left");
    EXPECT_EQ(item.GetTreeLabel(), "Stage Left");
    item.SetId(12);
    EXPECT_EQ(item.GetTreeLabel(), "12 - Stage Left");
    EXPECT_EQ(item.GetNameAndAddress(), "Stage Left (-)");
}

TEST_F(NetworkItemPresentationTest, TreeImageFollowsStatusReachabilityAndProgramming)
{
    struct Case
    {
        int status;
        bool reachable;
        bool maker;
        bool modified;
        int image;
    };
    // The order of the checks shows in the rows for status 3. A modified device of the maker gets
    // image 6 whether reachable or not; otherwise an unreachable item gets 4 and a reachable one
    // 1. The values 6, 7 and -3 have no image and give -1, so an unknown status must not be used
    // as an index.
    const Case cases[] = {
        {0, true, false, false, 0},   {1, true, false, false, 0},  {2, true, false, false, 3},
        {3, true, false, false, 1},   {3, false, false, false, 4}, {3, true, true, false, 1},
        {3, false, true, true, 6},    {3, true, true, true, 6},    {4, true, false, false, 2},
        {5, true, false, false, 4},   {6, true, false, false, -1}, {7, true, false, false, -1},
        {-3, true, false, false, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "status " << c.status << " reachable " << c.reachable
                                        << " maker " << c.maker << " modified " << c.modified);
        FakeMakerDevice device;
        tsNetworkItem plain;
        tsNetworkItem& item = c.maker ? static_cast<tsNetworkItem&>(device) : plain;
        device.modified = c.modified;
        item.SetIpAddress(c.reachable ? Ip(10, 1, 1, 1) : Ip(172, 16, 0, 1));
        item.SetStatus(c.status);
        EXPECT_EQ(item.GetTreeImage(0), c.image);
        EXPECT_EQ(item.GetTreeImage(1), -1);
    }
}

TEST_F(NetworkItemPresentationTest, IdCellIsEmptyWhileHiddenAndDashForZero)
{
    tsNetworkItem item;
    // The ID is 7, yet the cell is empty: the property's flags hide it. Text and image are
    // independent, so the status image is still filled in.
    item.SetId(7);
    EXPECT_EQ(item.GetColumnValue(0), "");
    wxListItem cell;
    item.FillListItem("GenericID", cell);
    EXPECT_EQ(cell.GetText(), "");
    EXPECT_EQ(cell.GetImage(), 0);

    ShowId(item, 0);
    // Once shown, an ID of 0 appears as a dash, which tells "no ID" from the empty cell of a
    // hidden one.
    EXPECT_EQ(item.GetColumnValue(0), "-");
    item.SetStatus(tsNetworkItemStatus::Lost);
    wxListItem zero;
    item.FillListItem("GenericID", zero);
    EXPECT_EQ(zero.GetText(), "-");
    EXPECT_EQ(zero.GetImage(), 3);

    ShowId(item, 42);
    EXPECT_EQ(item.GetColumnValue(0), "42");
    // A new cell for each query, so that text left over from the last one can't make a check pass.
    wxListItem shown;
    item.FillListItem("GenericID", shown);
    EXPECT_EQ(shown.GetText(), "42");

    item.SetItemType("Dimmer Rack");
    wxListItem other;
    item.FillListItem("GenericItem Type", other);
    EXPECT_EQ(other.GetText(), "Dimmer Rack");
}

TEST_F(NetworkItemPresentationTest, ColumnNames)
{
    tsNetworkItem item;
    // These positions aren't the indices of GetColumnValue, which returns the ID for 0 while the
    // ID's name stands at position 1 here.
    const wxArrayString names = item.GetColumnNames();
    ASSERT_EQ(names.size(), 3U);
    EXPECT_EQ(names[0], "GenericDescription");
    EXPECT_EQ(names[1], "GenericID");
    EXPECT_EQ(names[2], "GenericItem_Type");
}

TEST_F(NetworkItemPresentationTest, HtmlReportTexts)
{
    tsNetworkItem item;
    item.SetName("<script>alert('x')</script>");
    // Supplies the address for the report. The name set before stays in place of the sender's "x".
    item.RefreshSender(Ip(10, 0, 0, 5), "x", 0, 0);
    item.SetItemType("Node");
    item.FindProperty("GenericNote")->SetValueFromVariant(wxVariant("FOH & \"stage\""));
    EXPECT_EQ(item.GetHtmlHeader(),
              "<b>Network Items</b>\n<p align=\"center\">\n<table width=\"100%\">\n"
              "<tr><td><b>ID</b></td><td><b>Name</b></td><td><b>IP Address</b></td>"
              "<td><b>Type</b></td><td><b>Note</b></td></tr>\n");
    // The name and the note stay text: no element of theirs reaches the printed page.
    EXPECT_EQ(item.GetHtmlRow(),
              "<tr><td>-</td><td>&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;</td>"
              "<td>10.0.0.5</td><td>Node</td><td>FOH &amp; &quot;stage&quot;</td></tr>\n");
    item.SetId(3);
    // The first 17 characters end right after the ID cell, so this looks at the ID alone. The dash
    // of the row above was its value for 0.
    EXPECT_EQ(item.GetHtmlRow().Left(17), "<tr><td>3</td><td");
    EXPECT_EQ(item.GetHtmlFooter(), "</table></p>\n\n<hr/>\n");
}

TEST_F(NetworkItemPresentationTest, CompareOrdersByIdWithinTheKindOnly)
{
    tsNetworkItem low;
    tsNetworkItem high;
    tsNetworkItem same;
    // 2 and 10 are chosen because they sort differently as numbers and as text, where "10" comes
    // before "2".
    low.SetId(2);
    high.SetId(10);
    same.SetId(10);
    EXPECT_EQ(low.Compare(&high), -1);
    EXPECT_EQ(high.Compare(&low), 1);
    EXPECT_EQ(high.Compare(&same), 0);
    // An object of another kind and a null pointer both compare as equal, so a mixed list keeps no
    // particular order between kinds.
    kbObjectWithProperties other;
    other.SetElementName("Universe");
    EXPECT_EQ(high.Compare(&other), 0);
    EXPECT_EQ(high.Compare(nullptr), 0);
}

TEST_F(NetworkItemPresentationTest, RemoveLostWithNoneLostSendsNothing)
{
    tsNetworkItem* online = AddItem();
    online->SetStatus(tsNetworkItemStatus::Online);
    int notifications = 0;
    wxEvtHandler listener;
    listener.Bind(kbEVT_POOL_CHANGED, [&](wxCommandEvent&) { ++notifications; });
    // The pool outlives the local listener, so the reference has to be taken back before the test
    // ends; otherwise the pool would notify a destroyed handler.
    pool.AddReference(&listener);
    tsNetworkItem::RemoveLostNetworkItems(&pool);
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(pool.GetCount(), 1U);
    pool.RemoveReference(&listener);
}

TEST_F(NetworkItemPresentationTest, RemoveLostTakesOutAndDeletesOnlyLostItems)
{
    std::vector<std::uint32_t> forgotten;
    tsNetworkItem::Services().forgetSenderAddress = [&](std::uint32_t address)
    { forgotten.push_back(address); };
    tsNetworkItem* online = AddItem();
    online->SetStatus(tsNetworkItemStatus::Online);
    tsNetworkItem* lost = AddItem();
    // Gives the lost item a sender address, the one expected later in the list of forgotten
    // addresses.
    lost->RefreshSender(Ip(10, 0, 0, 8), "gone", 0, 0);
    lost->SetStatus(tsNetworkItemStatus::Lost);
    // Selected on purpose: removal has to deselect the item, which the listener counts further
    // down.
    lost->SetSelected(true, false);
    // Lost as well, but with a different description. It must stay in the pool, so the status
    // alone doesn't decide what is removed.
    tsNetworkItem* console = AddItem();
    console->FindProperty("GenericDescription")->SetValueFromVariant(wxVariant("GrandMA Item"));
    console->SetStatus(tsNetworkItemStatus::Lost);

    std::vector<int> codes;
    std::vector<void*> objects;
    int deselected = 0;
    wxEvtHandler listener;
    listener.Bind(kbEVT_POOL_CHANGED,
                  [&](wxCommandEvent& e)
                  {
                      // The event carries the kind of change as its integer and the object
                      // concerned as its client data.
                      codes.push_back(e.GetInt());
                      objects.push_back(e.GetClientData());
                  });
    wxEvtHandler itemListener;
    itemListener.Bind(kbEVT_OBJECT_DESELECTED, [&](wxCommandEvent&) { ++deselected; });
    bool deleted = false;
    itemListener.Bind(kbEVT_OBJECT_DELETED, [&](wxCommandEvent&) { deleted = true; });
    pool.AddReference(&listener);
    lost->AddReference(&itemListener);

    // Through the item's own context-menu command.
    wxCommandEvent command(wxEVT_MENU, tsNetworkItem::RemoveLostCommandId);
    // The item handles a command that removes the item itself. Deleting it at once would pull the
    // object from under its own running method, so the pool lets go of it now and the deletion
    // waits for the event loop.
    lost->OnMenuCommand(command, nullptr);

    EXPECT_EQ(codes, std::vector<int>{kbPOOL_OBJECT_REMOVED});
    EXPECT_EQ(objects, std::vector<void*>{lost});
    EXPECT_EQ(deselected, 1);
    EXPECT_EQ(pool.GetCount(), 2U);
    EXPECT_TRUE(pool.Contains(online));
    EXPECT_TRUE(pool.Contains(console));
    // Deleted once the command has returned, with its universe sender records.
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(forgotten, std::vector<std::uint32_t>{Ip(10, 0, 0, 8)});
    pool.RemoveReference(&listener);
}

TEST_F(NetworkItemPresentationTest, OnlyAnOnlineItemOpensItsWebPage)
{
    std::vector<std::pair<std::string, std::string>> opened;
    tsNetworkItem::Services().openWebView = [&](const wxString& url, const wxString& title)
    { opened.emplace_back(url.utf8_string(), title.utf8_string()); };
    tsNetworkItem item;
    item.SetName("Node 1");
    item.RefreshSender(Ip(10, 0, 0, 5), "x", 0, 0);
    // The list leaves out 3, the online status tested afterwards. The address is known throughout,
    // so it is the status that keeps the page shut.
    for (int status : {0, 1, 2, 4, 5, 6, 7})
    {
        item.SetStatus(status);
        item.OpenView();
    }
    EXPECT_TRUE(opened.empty());
    item.SetStatus(tsNetworkItemStatus::Online);
    item.OpenView();
    ASSERT_EQ(opened.size(), 1U);
    EXPECT_EQ(opened[0].first, "http://10.0.0.5");
    EXPECT_EQ(opened[0].second, "Node 1 (10.0.0.5)");
}

TEST_F(NetworkItemPresentationTest, StatusDotColours)
{
    // No dot is drawn for 0 and 1: the colour returned is invalid, and callers have to ask IsOk
    // before using it.
    EXPECT_FALSE(tsNetworkItem::GetStatusDotColour(0).IsOk());
    EXPECT_FALSE(tsNetworkItem::GetStatusDotColour(1).IsOk());
    EXPECT_EQ(tsNetworkItem::GetStatusDotColour(2), wxColour(177, 0, 0));
    EXPECT_EQ(tsNetworkItem::GetStatusDotColour(3), wxColour(55, 177, 0));
    EXPECT_EQ(tsNetworkItem::GetStatusDotColour(4), wxColour(228, 133, 16));
    // Statuses 5-7 get colours of their own.
    EXPECT_EQ(tsNetworkItem::GetStatusDotColour(5), wxColour(180, 180, 0));
    EXPECT_EQ(tsNetworkItem::GetStatusDotColour(6), wxColour(228, 133, 16));
    EXPECT_EQ(tsNetworkItem::GetStatusDotColour(7), wxColour(0, 0, 180));
}

class NetworkItemWindowTest : public testing_support::WxGuiTest
{
protected:
    void SetUp() override
    {
        WxGuiTest::SetUp();
        // The base may skip the test during its own set-up, and the rest of the preparation is
        // then pointless.
        if (IsSkipped())
        {
            return;
        }
        tsNetworkItem::Services() = tsNetworkItemServices();
        tsNetworkItem::Services().localAdapters =
            [](std::vector<std::uint32_t>& addresses, std::vector<std::uint32_t>& masks)
        {
            addresses = {Ip(10, 0, 0, 1)};
            masks = {Ip(255, 0, 0, 0)};
        };
    }
    void TearDown() override { tsNetworkItem::Services() = tsNetworkItemServices(); }
};

TEST_F(NetworkItemWindowTest, ContextMenuOffersRemoveLost)
{
    tsNetworkItem item;
    wxMenu menu;
    item.AddMenuItems(&menu);
    ASSERT_EQ(menu.GetMenuItemCount(), 1U);
    // The literal pins the menu ID, so a renumbered command is noticed here.
    wxMenuItem* entry = menu.FindItem(6102);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetItemLabelText(), "Remove Lost");
    EXPECT_EQ(entry->GetHelp(), "Remove Lost Network Items");
}

TEST_F(NetworkItemWindowTest, TreeItemIconFollowsTheStatus)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "tree");
    auto* tree = new wxTreeCtrl(frame, wxID_ANY);
    std::vector<wxBitmapBundle> images;
    tsNetworkItem::FillTreeImageList(images, wxSize(16, 16));
    // One image for each of the numbers 0 to 6 that GetTreeImage can return; a shorter list would
    // leave some of them without a picture.
    ASSERT_EQ(images.size(), 7U);
    wxVector<wxBitmapBundle> treeImages;
    for (const auto& image : images)
    {
        treeImages.push_back(image);
    }
    tree->SetImages(treeImages);
    const wxTreeItemId root = tree->AddRoot("root");
    tsNetworkItem item;
    item.SetName("Node");
    // An invalid ID as the last argument makes a new tree entry. The same call with an existing
    // ID, further down, updates that entry in place and returns it, keeping its data object.
    const wxTreeItemId id = item.AddTreeItem(tree, root, wxTreeItemId());
    ASSERT_TRUE(id.IsOk());
    EXPECT_EQ(tree->GetItemText(id), "Node");
    EXPECT_EQ(tree->GetItemImage(id), 0);
    auto* data = dynamic_cast<tsTreeItemData*>(tree->GetItemData(id));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetObject(), &item);
    EXPECT_EQ(data->GetValue(), 0);

    // The address lies in the adapter's network. Without it the online item would count as
    // unreachable and show image 4 instead of 1.
    item.RefreshSender(Ip(10, 0, 0, 9), "Node", 0, 0);
    item.SetStatus(tsNetworkItemStatus::Online);
    item.SetId(4);
    EXPECT_EQ(item.AddTreeItem(tree, root, id), id);
    EXPECT_EQ(tree->GetItemText(id), "4 - Node");
    EXPECT_EQ(tree->GetItemImage(id, wxTreeItemIcon_Normal), 1);
    EXPECT_EQ(tree->GetItemImage(id, wxTreeItemIcon_Selected), 1);
    EXPECT_EQ(tree->GetItemData(id), data);
    // A frame is destroyed with a delay, so the events are pumped to let it go before the test
    // ends.
    frame->Destroy();
    testing_support::PumpEvents();
}

TEST_F(NetworkItemWindowTest, StatusImageListHoldsSevenIcons)
{
    std::vector<wxBitmapBundle> icons;
    tsNetworkItem::FillStatusImageList(icons);
    ASSERT_EQ(icons.size(), 7U);
    for (const auto& icon : icons)
    {
        EXPECT_TRUE(icon.IsOk());
    }
    // The second icon is the green "online" dot.
    const wxImage online = icons[1].GetBitmap(wxSize(16, 16)).ConvertToImage();
    EXPECT_EQ(wxColour(online.GetRed(8, 8), online.GetGreen(8, 8), online.GetBlue(8, 8)),
              GetStatusColour(2));
}
} // namespace

} // namespace objects_network_item_presentation_test
