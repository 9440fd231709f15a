// A universe in the object lists, the resource tree, the HTML report and its context menu, the
// view it opens, and its plan-view details at three scales (status dot, caption, the detail
// panel with the channel bars of the active sender and the overrides).
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/listbase.h>
#include <wx/menu.h>
#include <wx/treectrl.h>

#include "TessraObjects/Base/tsTreeItemData.h"
#include "Theme/tsScaleFactor.h"
#include "UniverseTestKit.h"
#include "support/TestPaths.h"
#include "tessra/common/TessraObjects/DrawingKit.h"

namespace objects_universe_presentation_test
{
namespace
{
using namespace universetest;

constexpr std::uint32_t A = Ip(10, 0, 0, 1);
constexpr std::uint32_t B = Ip(10, 0, 0, 2);

// Fixture for lists, tree, menu and drawing. A missing GUI is only noted in m_Gui, so that tests
// or parts of tests that need no window still run.
class UniversePresentation : public UniverseTest
{
protected:
    void SetUp() override
    {
        // The toolkit starts its windowing side before anything else, or not at all.
        m_Gui = testing_support::EnsureWxGui(&m_Why);
        UniverseTest::SetUp();
        gSettings.LogEnable = false;
        m_SavedScale = gScaleFactor;
        gScaleFactor = 1.0F;
    }
    void TearDown() override
    {
        gScaleFactor = m_SavedScale;
        // The presentation is static, and its callbacks may capture locals of a test by reference.
        // It is emptied so that no later test can call into a finished one.
        tsUniverse::SetPresentation({});
        UniverseTest::TearDown();
    }
    // Makes a universe with its type already applied. Type and number come first, because
    // ApplyType checks them together.
    static std::unique_ptr<tsUniverse> Make(int type, std::uint32_t number, const char* name)
    {
        auto u = std::make_unique<tsUniverse>();
        u->SetUniverseType(type);
        u->SetUniverseNumber(number);
        u->ApplyType();
        u->SetName(name);
        return u;
    }
    /// A second of packets from each source, every channel at value, then the status step.
    void Receive(tsUniverse& u, std::initializer_list<std::uint32_t> sources, std::uint8_t value)
    {
        // One cache entry serves all sources of a call, as they all send to the same universe.
        tsReceiverCacheEntry entry;
        // 20 rounds of 50 ms make the second. The clock and OnTick advance by the same amount, so
        // packet ages and status time agree.
        for (int t = 0; t < 20; ++t)
        {
            for (std::uint32_t source : sources)
            {
                Deliver(u, entry, source, Filled(512, value), 100);
            }
            clock.Advance(50);
            u.OnTick(50);
        }
    }

    float m_SavedScale = 1.0F;
    bool m_Gui = false;
    std::string m_Why;
};

TEST_F(UniversePresentation, ListCellsAndReportRowsFollowTheType)
{
    struct Case
    {
        int type;
        std::uint32_t number;
        bool hex;
        const char* idCell;
        const char* row;
    };
    // Decimal Art-Net cells count from one, so 16 shows as 17. In hexadecimal the cell shows the
    // last two digits: 0x10 as "1-0" and 0x123 as "2-3". The report row prints the whole number in
    // hexadecimal under either setting.
    const Case cases[] = {
        {tsUniverseTypes::Sacn, 5, false, "5", "<tr><td>Main</td><td>sACN</td><td>5</td></tr>\n"},
        {tsUniverseTypes::ArtNet, 16, false, "17",
         "<tr><td>Main</td><td>Art-Net</td><td>10</td></tr>\n"},
        {tsUniverseTypes::ArtNet, 16, true, "1-0",
         "<tr><td>Main</td><td>Art-Net</td><td>10</td></tr>\n"},
        {tsUniverseTypes::ArtNet, 0x123, true, "2-3",
         "<tr><td>Main</td><td>Art-Net</td><td>123</td></tr>\n"},
        {tsUniverseTypes::Veldcast, 3, false, "3",
         "<tr><td>Main</td><td>Veldcast</td><td>3</td></tr>\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.row);
        gSettings.ArtNetHex = c.hex;
        auto u = Make(c.type, c.number, "Main");
        wxListItem item;
        u->FillListItem("GenericUniverseID", item);
        EXPECT_EQ(item.GetText(), c.idCell);
        EXPECT_EQ(item.GetImage(), 0) << "status 0";
        // wx uses the image of a list item only if this mask bit is set.
        EXPECT_TRUE((item.GetMask() & wxLIST_MASK_IMAGE) != 0);
        EXPECT_EQ(u->GetHtmlRow(), c.row);
        wxListItem description;
        // An image index no status would give. Finding it unchanged proves that the call leaves
        // the image alone for this column.
        description.SetImage(-7);
        u->FillListItem("GenericDescription", description);
        EXPECT_EQ(description.GetText(), "Universe");
        EXPECT_EQ(description.GetImage(), -7) << "only the ID column has a picture";
    }
    // A name is user text and must be escaped in the report, or its tags would become part of the
    // page.
    auto marked = Make(tsUniverseTypes::Sacn, 2, "<b>A&B</b>");
    EXPECT_EQ(marked->GetHtmlRow(),
              "<tr><td>&lt;b&gt;A&amp;B&lt;/b&gt;</td><td>sACN</td><td>2</td></tr>\n");
    auto u = Make(tsUniverseTypes::Sacn, 1, "Main");
    EXPECT_EQ(u->GetHtmlHeader(), "<b>Universes</b>\n<p align=\"center\">\n<table width=\"100%\">\n"
                                  "<tr><td><b>Name</b></td><td><b>Type</b></td><td><b>ID</b></td>"
                                  "</tr>\n");
    EXPECT_EQ(u->GetHtmlFooter(), "</table></p>\n\n<hr/>\n");

    // The ID cell's picture follows the status.
    Receive(*u, {A}, 1);
    ASSERT_EQ(u->GetStatus(), tsUniverse::StatusNormal);
    wxListItem item;
    u->FillListItem("GenericUniverseID", item);
    // The image index is the status value itself, here StatusNormal.
    EXPECT_EQ(item.GetImage(), 1);
}

TEST_F(UniversePresentation, MenuEntryAndViewOpenTheViewOnTheTabPanel)
{
    auto u = Make(tsUniverseTypes::Sacn, 4, "Stage");
    wxMenu menu;
    u->AddMenuItems(&menu);
    ASSERT_EQ(menu.GetMenuItemCount(), 1u);
    const wxMenuItem* entry = menu.FindItem(tsUniverse::ViewUniverseCommandId);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetItemLabelText(), "View Universe");
    EXPECT_EQ(entry->GetHelp(), "View the values of this univesere)");

    // Records the arguments of each request to open a view, so that they can be compared after the
    // calls.
    struct Opened
    {
        wxWindow* panel;
        tsUniverse* universe;
        std::string title;
        int index;
    };
    std::vector<Opened> opened;
    // Captured by reference in tabPanel. Assigning it later changes what the universe gets,
    // without a new SetPresentation.
    wxWindow* panel = nullptr;
    tsUniverse::Presentation presentation;
    presentation.tabPanel = [&] { return panel; };
    presentation.openUniverseView = [&](wxWindow* p, tsUniverse& universe, const wxString& title,
                                        int index) {
        opened.push_back({p, &universe, title.ToStdString(), index});
    };
    tsUniverse::SetPresentation(presentation);

    // Without a tab panel nothing opens.
    wxCommandEvent command(wxEVT_MENU, tsUniverse::ViewUniverseCommandId);
    // Both ways of opening a view, the menu command and the direct call, must cope with a null
    // panel.
    u->OnMenuCommand(command, nullptr);
    u->OpenView();
    EXPECT_TRUE(opened.empty());

    // Placed here so that the menu and null panel checks above also run without a GUI.
    if (!m_Gui)
    {
        GTEST_SKIP() << m_Why;
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "tab panel");
    panel = frame;
    u->OnMenuCommand(command, nullptr);
    // A command with a foreign ID must be ignored. If it were not, three openings would be
    // recorded instead of two.
    wxCommandEvent other(wxEVT_MENU, 6101);
    u->OnMenuCommand(other, nullptr);
    u->OpenView();
    // Only the pointer of the frame is compared after this. Its contents are no longer used.
    frame->Destroy();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].panel, frame);
    EXPECT_EQ(opened[0].universe, u.get());
    EXPECT_EQ(opened[0].title, "View Stage");
    EXPECT_EQ(opened[0].index, -1) << "the menu adds it at the end";
    EXPECT_EQ(opened[1].index, -2) << "a view opens after the current page";
}

TEST_F(UniversePresentation, TreeItemShowsTheNameAndTheStatusPicture)
{
    if (!m_Gui)
    {
        GTEST_SKIP() << m_Why;
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "tree");
    auto* tree = new wxTreeCtrl(frame, wxID_ANY);
    const wxTreeItemId root = tree->AddRoot("Universes");
    auto u = Make(tsUniverseTypes::Sacn, 9, "Front");
    // An item ID that is not valid asks for a new tree item, while a valid one, as in the second
    // call below, is updated in place.
    const wxTreeItemId item = u->AddTreeItem(tree, root, wxTreeItemId());
    ASSERT_TRUE(item.IsOk());
    EXPECT_EQ(tree->GetItemParent(item), root);
    EXPECT_EQ(tree->GetItemText(item), "Front");
    EXPECT_EQ(tree->GetItemImage(item, wxTreeItemIcon_Normal), 0);
    // The item data leads from a tree item back to its universe, which is how a selection can be
    // resolved.
    auto* data = dynamic_cast<tsTreeItemData*>(tree->GetItemData(item));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetObject(), u.get());
    EXPECT_EQ(data->GetValue(), 0);

    // Neither the new name nor the new status reaches the tree by itself. The AddTreeItem call
    // after these steps has to write both.
    u->SetName("Back");
    Receive(*u, {A}, 1);
    EXPECT_EQ(u->AddTreeItem(tree, root, item), item);
    EXPECT_EQ(tree->GetChildrenCount(root), 1u) << "the item is reused";
    EXPECT_EQ(tree->GetItemText(item), "Back");
    EXPECT_EQ(tree->GetItemImage(item, wxTreeItemIcon_Normal), 1);
    // The tree keeps a separate picture for the selected state, so both have to follow the status.
    EXPECT_EQ(tree->GetItemImage(item, wxTreeItemIcon_Selected), 1);
    frame->Destroy();
}

TEST_F(UniversePresentation, DetailsAtThreeScalesWithTwoSendersAndAnOverride)
{
    if (!m_Gui)
    {
        GTEST_SKIP() << m_Why;
    }
    auto u = Make(tsUniverseTypes::Sacn, 1, "Stage");
    auto* tag = dynamic_cast<kbColorProperty*>(u->FindProperty("GenericUniverse Color"));
    ASSERT_NE(tag, nullptr);
    tag->SetValue(wxColour(0, 0, 200));
    Receive(*u, {A, B}, 255);
    ASSERT_EQ(u->GetSenderCount(), 2u);
    // One sender is expected by default and two are present, so the status may lie above normal.
    // The dot colour is therefore chosen from the actual status further down.
    ASSERT_GE(u->GetStatus(), tsUniverse::StatusNormal);
    u->SetChannelOverride(1, 128); // channel 2

    // Sixteen pixels per unit, so the 1/64 bars of the panel are wide enough to look at.
    constexpr int k = 16;
    // Draws the symbol first and the details over it. The scale argument selects how much detail
    // appears. The enlargement comes from gc->Scale alone, so the coordinates stay the same at
    // every scale.
    const auto draw = [&](float scale, const char* file)
    {
        const wxImage image = drawing_kit::Render(60 * k, 60 * k,
                                                  [&](wxGraphicsContext* gc)
                                                  {
                                                      gc->Scale(k, k);
                                                      u->DrawObject(gc, scale);
                                                      u->DrawObjectDetails(gc, scale, true);
                                                  });
        image.SaveFile(testing_support::ArtifactDir() + "/" + file, wxBITMAP_TYPE_PNG);
        return image;
    };
    // Takes object units and converts them to pixels, for example 0.1 to pixel 1 and 20 to pixel
    // 320.
    const auto at = [](const wxImage& image, double x, double y)
    { return drawing_kit::At(image, static_cast<int>(x * k), static_cast<int>(y * k)); };
    const wxColour orange(228, 133, 16);
    const wxColour green(55, 177, 0);
    const wxColour dot = u->GetStatus() == tsUniverse::StatusNormal ? green : orange;

    const wxImage far = draw(4.9F, "universe-details-4.9.png");
    EXPECT_EQ(at(far, 22, 22), dot) << "status dot";
    EXPECT_EQ(at(far, 0.1, 20), wxColour(255, 0, 0)) << "override frame";

    const wxImage middle = draw(0.2F, "universe-details-0.2.png");
    EXPECT_EQ(at(middle, 22, 22), dot);
    EXPECT_EQ(at(middle, 0.1, 20), wxColour(255, 0, 0));

    // At this scale the panel with name tag and channel bars takes the place of the dot.
    const wxImage close = draw(0.01F, "universe-details-0.01.png");
    EXPECT_EQ(at(close, 0.1, 20), wxColour(255, 0, 0)) << "the frame at every scale";
    EXPECT_NE(at(close, 22, 22), dot) << "the panel replaces the dot";
    EXPECT_EQ(at(close, 24, 4), wxColour(0, 0, 200)) << "name tag in the universe colour";
    // Row 1: bars from x = 160/64 in steps of 20/64, 15/64 wide, on the base line 1080/64.
    const double base = 1080.0 / 64;
    // The middle of a bar in object units. Channel 1 gives 167/64 = 2.61 and channel 2 gives
    // 187/64 = 2.92.
    const auto barX = [](int channel) { return (160.0 + 20.0 * (channel - 1) + 7.0) / 64; };
    EXPECT_EQ(at(close, barX(1), base - 1), wxColour(255, 255, 255)) << "channel 1's data";
    EXPECT_EQ(at(close, barX(2), base - 1), wxColour(255, 0, 0)) << "channel 2's override";
    // The value 255 makes a bar 3.98 units high, so a point 3.5 above the base line is inside it.
    // The override of 128 makes 2 units, so the same height shows the panel background.
    EXPECT_EQ(at(close, barX(1), base - 3.5), wxColour(255, 255, 255)) << "255 / 64 high";
    EXPECT_EQ(at(close, barX(2), base - 3.5), wxColour(150, 150, 150)) << "128 / 64 high";
    // The first bar ends at 175/64 and the second starts at 180/64, so 177.5/64 is the middle of
    // the gap.
    EXPECT_EQ(at(close, 177.5 / 64, base - 1), wxColour(150, 150, 150)) << "between bars";

    // Its senders gone before the next status step: the panel stays, without bars.
    u->RemoveSender(A);
    u->RemoveSender(B);
    ASSERT_GE(u->GetStatus(), tsUniverse::StatusNormal);
    EXPECT_EQ(u->GetSenderText(), "-");
    const wxImage empty = draw(0.01F, "universe-details-0.01-no-senders.png");
    EXPECT_EQ(at(empty, barX(1), base - 1), wxColour(150, 150, 150));
    EXPECT_EQ(at(empty, 24, 4), wxColour(0, 0, 200));
}

TEST_F(UniversePresentation, ALostUniverseShowsItsRedDotAndNoPanelCloseUp)
{
    if (!m_Gui)
    {
        GTEST_SKIP() << m_Why;
    }
    auto u = Make(tsUniverseTypes::Sacn, 1, "Stage");
    Receive(*u, {A}, 255);
    // Steps time without packets until the universe is lost. The limit of 20 rounds ends the loop
    // if that never happens, and the assertion after it then fails.
    for (int s = 0; s < 20 && u->GetStatus() != tsUniverse::StatusLost; ++s)
    {
        clock.Advance(1000);
        Second(*u);
    }
    ASSERT_EQ(u->GetStatus(), tsUniverse::StatusLost);
    // Only the details are drawn, so points they leave alone stay black. The scale is the one at
    // which a universe with data shows its panel, so the lost status must be what suppresses it.
    const wxImage image = drawing_kit::Render(
        60, 60, [&](wxGraphicsContext* gc) { u->DrawObjectDetails(gc, 0.01F, true); });
    EXPECT_EQ(drawing_kit::At(image, 22, 22), wxColour(177, 0, 0)) << "the red dot";
    EXPECT_EQ(drawing_kit::At(image, 24, 4), wxColour(0, 0, 0)) << "no name tag";
    EXPECT_EQ(drawing_kit::At(image, 4, 13), wxColour(0, 0, 0)) << "no channel panel";
}
} // namespace
} // namespace objects_universe_presentation_test
