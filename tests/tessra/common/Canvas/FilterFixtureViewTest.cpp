// The fixture page and its fixture view: the fixture clause of the fixed filter, one deferred
// refresh per burst of pool changes, fixtures only in its own pool, the display menu and the
// value texts of the four display modes.
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/graphics.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include "Canvas/tsFixtureCanvas.h"
#include "Object/kbPool.h"
#include "Object/kbSortedPool.h"
#include "Canvas/tsFilterFixtureCanvas.h"
#include "FixtureLibrary/kbLibFixture.h"
#include "TabPanel/tsTabInfo.h"
#include "TessraObjects/Fixtures/tsFixtureLibrary.h"
#include "support/TestPaths.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "support/WxTest.h"

namespace
{
TEST(FilterFixtureView, FixedFilterAlwaysHoldsTheFixtureClause)
{
    // The clause is appended after a comma only when the given filter lacks it. The last case has
    // it in front already and must come back unchanged, neither doubled nor reordered.
    const struct
    {
        const char* given;
        const char* fixed;
    } cases[] = {
        {"", "GenericDescription==Fixture"},
        {"GenericManufacturer==Acme", "GenericManufacturer==Acme,GenericDescription==Fixture"},
        {"GenericDescription==Fixture,GenericMode==8ch",
         "GenericDescription==Fixture,GenericMode==8ch"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(c.fixed, tsFilterFixtureCanvas::WithFixtureClause(c.given));
    }
}

TEST(FilterFixtureView, ValueTextsByDisplayMode)
{
    // Worked values: 200 is 12 * 16 + 8, so C8; 128 * 100 / 255 is 50.2, shown as 50%. Mode 9 is
    // none of the four and gives an empty text.
    const struct
    {
        int value;
        int mode;
        const char* text;
    } cases[] = {
        {200, tsFixtureCanvas::ModeDecimal, "200"},
        {200, tsFixtureCanvas::ModeHex, "C8"},
        {255, tsFixtureCanvas::ModePercent, "100%"},
        {128, tsFixtureCanvas::ModePercent, "50%"},
        {7, tsFixtureCanvas::ModeRanges, "7"}, // no ranges: the number
        {7, 9, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.value << " mode " << c.mode);
        EXPECT_EQ(c.text, tsFixtureCanvas::ValueText(c.value, c.mode, nullptr));
    }
}

// The vector owns the fixtures while the pool is handed raw pointers to them. Members are
// destroyed in reverse order, so the fixtures go before the pool, and TearDown has to empty the
// pool first.
class FilterFixturePane : public testing_support::WxGuiTest
{
protected:
    void SetUp() override
    {
        testing_support::WxGuiTest::SetUp();
        // The skip in the base SetUp only returns from that function, so it has to be checked
        // again here before a window is made.
        if (IsSkipped())
        {
            return;
        }
        frame = new wxFrame(nullptr, wxID_ANY, "fixture view");
        frame->SetClientSize(800, 500);
        frame->Show();
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp, where no frame was made.
        if (frame != nullptr)
        {
            frame->Destroy();
            // Destroy on a top-level window is deferred; pumping lets the frame and its pages go
            // while the pool they were given still exists.
            testing_support::PumpEvents();
        }
        pool.Clear(false, false);
    }
    tsFixture* AddFixture()
    {
        auto f = std::make_unique<tsFixture>();
        pool.Add(f.get(), true);
        fixtures.push_back(std::move(f));
        // The pointer stays valid as the vector grows, because only the unique_ptr moves and not
        // the fixture.
        return fixtures.back().get();
    }

    kbPool pool;
    std::vector<std::unique_ptr<tsFixture>> fixtures;
    wxFrame* frame = nullptr;
};

TEST_F(FilterFixturePane, ABurstOfFixturesRefreshesTheListOnceAfterTheDelay)
{
    auto* page = new tsFilterFixtureCanvas(frame, wxID_ANY, &pool, "Fixtures", "");
    page->SetSize(frame->GetClientSize());
    EXPECT_EQ(0U, page->GetFilteredFixtures().size());

    // This local dies at the end of the test body, before TearDown clears the pool, so the test
    // takes it out of the pool itself on its last line.
    tsUniverse universe; // not a fixture: never in the page's own pool
    pool.Add(&universe, true);
    for (int i = 0; i < 3; ++i)
    {
        AddFixture();
    }
    // Three additions leave one refresh pending and none done. No events have run yet, so the list
    // still has its old size.
    EXPECT_TRUE(page->IsRefreshPending());
    EXPECT_EQ(0, page->GetRefreshCount());
    EXPECT_EQ(0U, page->GetFilteredFixtures().size()); // deferred, not at once
    ASSERT_TRUE(testing_support::PumpUntil([&] { return page->GetRefreshCount() > 0; }, 5000));
    // The wait above ends at the first refresh. Pumping 700 ms more gives a wrongly queued second
    // one time to run, which the exact count of 1 would then catch.
    testing_support::PumpEvents(700);
    EXPECT_EQ(1, page->GetRefreshCount());
    EXPECT_EQ(3U, page->GetFilteredFixtures().size());
    // The pool was given four objects, three fixtures and the universe; the page's own pool keeps
    // the three.
    EXPECT_EQ(3U, page->GetFixturePool()->GetObjects().size());

    // A removed fixture leaves the page's pool at once and its list at the next refresh.
    pool.Remove(fixtures.front().get(), true);
    EXPECT_EQ(2U, page->GetFixturePool()->GetObjects().size());
    // The count runs on from the burst, so the removal's refresh is the second.
    ASSERT_TRUE(testing_support::PumpUntil([&] { return page->GetRefreshCount() == 2; }, 5000));
    EXPECT_EQ(2U, page->GetFilteredFixtures().size());

    tsTabInfo info;
    // The command goes to the view inside the page, yet the page's tab info must carry the mode it
    // sets. The filter reported is the completed one, although the page was made with an empty
    // one.
    page->GetView()->RunMenuCommand(6001);
    page->FillTabInfo(info);
    EXPECT_EQ(wxString("tsFilterFixtureCanvas"), info.m_PageKind);
    EXPECT_EQ(wxString("Fixtures"), info.m_Name);
    EXPECT_EQ(wxString("GenericDescription==Fixture"), info.m_Filter);
    EXPECT_EQ(tsFixtureCanvas::ModeHex, info.m_ViewOptions);

    // Detaching empties the list and cuts the page off from the pool, so the next fixture starts
    // no refresh.
    page->DetachDocument();
    AddFixture(); // ignored after detaching
    EXPECT_FALSE(page->IsRefreshPending());
    EXPECT_TRUE(page->GetFilteredFixtures().empty());
    pool.Remove(&universe, false);
}

TEST_F(FilterFixturePane, DisplayMenuTicksTheModeAndTheModeTravelsWithTheTab)
{
    // An empty list is enough here, since the display mode does not depend on fixtures.
    kbObjectWithPropertiesPool none;
    auto* view = new tsFixtureCanvas(frame, wxID_ANY, "view", &none);
    EXPECT_EQ(tsFixtureCanvas::ModeRanges, view->GetDisplayMode());
    for (int id = 6000; id <= 6003; ++id)
    {
        SCOPED_TRACE(id);
        view->RunMenuCommand(id);
        // Command ids map to modes by their offset from 6000: 6001 gives mode 1, which is ModeHex.
        EXPECT_EQ(id - 6000, view->GetDisplayMode());
        // The menu is built anew after each command and belongs to the caller. The inner loop
        // checks all four entries, so a tick left on the former mode fails as well as a missing
        // one.
        std::unique_ptr<wxMenu> menu(view->BuildDisplayMenu());
        for (int other = 6000; other <= 6003; ++other)
        {
            EXPECT_EQ(other == id, menu->IsChecked(other));
        }
    }
    view->RunMenuCommand(6010); // other ids change nothing
    // The loop ended on 6003, so ModeRanges is what an ignored command must leave in place.
    EXPECT_EQ(tsFixtureCanvas::ModeRanges, view->GetDisplayMode());

    tsTabInfo info;
    view->RunMenuCommand(6002);
    view->FillTabInfo(info);
    // A new view starts in ModeRanges, so ModePercent below can only come from the tab info.
    auto* again = new tsFixtureCanvas(frame, wxID_ANY, "again", &none);
    again->ApplyTabInfo(info);
    EXPECT_EQ(tsFixtureCanvas::ModePercent, again->GetDisplayMode());
    // The views live until TearDown destroys the frame, but their list is a local of this body;
    // they must let go of it first.
    view->SetFixtures(nullptr);
    again->SetFixtures(nullptr);
}
TEST(FixtureViewGeometry, ColumnsRowsAndScrollAreaByScale)
{
    // Each scale is tried one pixel short of the first column and row, exactly on them, and at a
    // larger size. The numbers fit 50 s plus 100 s a column and 30 s plus 17 s a row: at scale 1,
    // (850 - 50) / 100 is 8 columns and (500 - 30) / 17 is 27 full rows.
    const struct
    {
        double s;
        int width;
        int height;
        int columns;
        int rows;
    } fits[] = {
        {1, 149, 46, 0, 0}, {1, 150, 47, 1, 1}, {1, 850, 500, 8, 27},
        {2, 299, 93, 0, 0}, {2, 300, 94, 1, 1}, {2, 850, 500, 3, 12},
    };
    for (const auto& c : fits)
    {
        SCOPED_TRACE(::testing::Message() << "s " << c.s << " " << c.width << "x" << c.height);
        EXPECT_EQ(tsFixtureCanvas::VisibleColumns(c.width, c.s), c.columns);
        EXPECT_EQ(tsFixtureCanvas::VisibleRows(c.height, c.s), c.rows);
    }
    // Example for the second case: 17 * 3 + 30 is 81, four times 34 adds 136 and two gaps of 17
    // add 34, which makes 251. The width follows the parameters alone: 50 + 5 * 100 is 550.
    const struct
    {
        double s;
        int groups;
        int parameters;
        int fixtures;
        wxSize size;
    } areas[] = {
        // (17 n + 30) s + 34 (g + 1) s, and 17 (g - 1) s more past one group.
        {1, 1, 4, 3, {450, 149}},
        {1, 3, 5, 3, {550, 251}},
        {2, 1, 4, 3, {900, 298}},
        {2, 3, 5, 3, {1100, 502}},
    };
    for (const auto& c : areas)
    {
        SCOPED_TRACE(::testing::Message() << "s " << c.s << " groups " << c.groups);
        EXPECT_EQ(tsFixtureCanvas::VirtualSizeFor(c.groups, c.parameters, c.fixtures, c.s), c.size);
    }
}

TEST_F(FilterFixturePane, ModesABAGiveThreeHeadersAndTheIconClickRule)
{
    tsFixtureLibrary library;
    library.SetLibraryPath(testing_support::DataDir("FixtureViews") + "/fixture.txt");
    library.SetCustomLibraryPath(wxString());
    kbObjectWithPropertiesPool list;
    // The first and third fixtures share a mode but are not neighbours. Groups are runs in list
    // order, so this gives three headers, where grouping by mode would give two.
    for (const char* mode : {"Standard", "Extended", "Standard"})
    {
        tsFixture* fixture = AddFixture();
        fixture->SetLibraryFixture(library.FindFixture("Shop", "Gobo Spot", mode));
        // The list only borrows the fixture; the vector in the test class still owns it.
        list.push_back(fixture);
    }
    auto* view = new tsFixtureCanvas(frame, wxID_ANY, "view", &list);
    view->SetSize(800, 400);
    int most = 0;
    EXPECT_EQ(tsFixtureCanvas::CountGroups(list, &most), 3);
    EXPECT_EQ(most, 3);
    wxBitmap bitmap(800, 400, 24);
    {
        // The inner scope ends the graphics context first and then the memory DC, so the drawing
        // is finished and the bitmap released before it is converted to an image below.
        wxMemoryDC dc(bitmap);
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
        view->Render(gc.get(), wxSize(800, 400));
    }
    EXPECT_EQ(view->GetHeadersDrawn(), 3);
    const wxImage picture = bitmap.ConvertToImage();
    // Three groups of three fixtures are 251 pixels high at scale 1, so row 350 lies below them
    // and shows bare background.
    EXPECT_EQ(wxColour(picture.GetRed(700, 350), picture.GetGreen(700, 350),
                       picture.GetBlue(700, 350)),
              *wxBLACK)
        << "the view paints its background black";
    // The picture is kept beside the program tests' ones.
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
    {
        wxImage::AddHandler(new wxPNGHandler);
    }
    wxFileName::Mkdir(testing_support::ArtifactDir(), 0755, wxPATH_MKDIR_FULL);
    EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(
        testing_support::ArtifactDir() + "/fixture-view-modes-aba.png", wxBITMAP_TYPE_PNG));

    // Press outside the icon, release inside: a click on the icon. Press inside, leave the
    // window, come back and release: no click.
    view->SetMenusForTest(true);
    // Events go straight to the view's handler without moving the real pointer. They are handled
    // before send returns, so the count can be checked on the next line.
    const auto send = [&](wxEventType type, int x, int y)
    {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, y));
        event.SetEventObject(view);
        view->GetEventHandler()->ProcessEvent(event);
    };
    send(wxEVT_ENTER_WINDOW, 100, 100);
    send(wxEVT_LEFT_DOWN, 100, 100);
    send(wxEVT_LEFT_UP, 10, 10);
    EXPECT_EQ(view->GetMenusShown(), 1);
    // The count adds up over the whole test: staying at 1 here and after the next pair means that
    // neither opened another menu.
    send(wxEVT_LEFT_DOWN, 10, 10);
    send(wxEVT_LEAVE_WINDOW, -5, -5);
    send(wxEVT_ENTER_WINDOW, 10, 10);
    send(wxEVT_LEFT_UP, 10, 10);
    EXPECT_EQ(view->GetMenusShown(), 1);
    send(wxEVT_LEFT_DOWN, 10, 10);
    send(wxEVT_LEFT_UP, 30, 30); // outside the icon
    EXPECT_EQ(view->GetMenusShown(), 1);
    // The list is a local and dies before TearDown destroys the view that points to it.
    view->SetFixtures(nullptr);
}
} // namespace
