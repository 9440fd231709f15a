// The fixture page and its fixture view: the fixture clause of the fixed filter, one deferred
// refresh per burst of pool changes, fixtures only in its own pool, the display menu and the
// value texts of the four display modes.
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include "Canvas/tsFixtureCanvas.h"
#include "Object/kbPool.h"
#include "Object/kbSortedPool.h"
#include "Canvas/tsFilterFixtureCanvas.h"
#include "TabPanel/tsTabInfo.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "support/WxTest.h"

namespace
{
TEST(FilterFixtureView, FixedFilterAlwaysHoldsTheFixtureClause)
{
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

class FilterFixturePane : public testing_support::WxGuiTest
{
protected:
    void SetUp() override
    {
        testing_support::WxGuiTest::SetUp();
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
        if (frame != nullptr)
        {
            frame->Destroy();
            testing_support::PumpEvents();
        }
        pool.Clear(false, false);
    }
    tsFixture* AddFixture()
    {
        auto f = std::make_unique<tsFixture>();
        pool.Add(f.get(), true);
        fixtures.push_back(std::move(f));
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

    tsUniverse universe; // not a fixture: never in the page's own pool
    pool.Add(&universe, true);
    for (int i = 0; i < 3; ++i)
    {
        AddFixture();
    }
    EXPECT_TRUE(page->IsRefreshPending());
    EXPECT_EQ(0, page->GetRefreshCount());
    EXPECT_EQ(0U, page->GetFilteredFixtures().size()); // deferred, not at once
    ASSERT_TRUE(testing_support::PumpUntil([&] { return page->GetRefreshCount() > 0; }, 5000));
    testing_support::PumpEvents(700);
    EXPECT_EQ(1, page->GetRefreshCount());
    EXPECT_EQ(3U, page->GetFilteredFixtures().size());
    EXPECT_EQ(3U, page->GetFixturePool()->GetObjects().size());

    // A removed fixture leaves the page's pool at once and its list at the next refresh.
    pool.Remove(fixtures.front().get(), true);
    EXPECT_EQ(2U, page->GetFixturePool()->GetObjects().size());
    ASSERT_TRUE(testing_support::PumpUntil([&] { return page->GetRefreshCount() == 2; }, 5000));
    EXPECT_EQ(2U, page->GetFilteredFixtures().size());

    tsTabInfo info;
    page->GetView()->RunMenuCommand(6001);
    page->FillTabInfo(info);
    EXPECT_EQ(wxString("tsFilterFixtureCanvas"), info.m_PageKind);
    EXPECT_EQ(wxString("Fixtures"), info.m_Name);
    EXPECT_EQ(wxString("GenericDescription==Fixture"), info.m_Filter);
    EXPECT_EQ(tsFixtureCanvas::ModeHex, info.m_ViewOptions);

    page->DetachDocument();
    AddFixture(); // ignored after detaching
    EXPECT_FALSE(page->IsRefreshPending());
    EXPECT_TRUE(page->GetFilteredFixtures().empty());
    pool.Remove(&universe, false);
}

TEST_F(FilterFixturePane, DisplayMenuTicksTheModeAndTheModeTravelsWithTheTab)
{
    kbObjectWithPropertiesPool none;
    auto* view = new tsFixtureCanvas(frame, wxID_ANY, "view", &none);
    EXPECT_EQ(tsFixtureCanvas::ModeRanges, view->GetDisplayMode());
    for (int id = 6000; id <= 6003; ++id)
    {
        SCOPED_TRACE(id);
        view->RunMenuCommand(id);
        EXPECT_EQ(id - 6000, view->GetDisplayMode());
        std::unique_ptr<wxMenu> menu(view->BuildDisplayMenu());
        for (int other = 6000; other <= 6003; ++other)
        {
            EXPECT_EQ(other == id, menu->IsChecked(other));
        }
    }
    view->RunMenuCommand(6010); // other ids change nothing
    EXPECT_EQ(tsFixtureCanvas::ModeRanges, view->GetDisplayMode());

    tsTabInfo info;
    view->RunMenuCommand(6002);
    view->FillTabInfo(info);
    auto* again = new tsFixtureCanvas(frame, wxID_ANY, "again", &none);
    again->ApplyTabInfo(info);
    EXPECT_EQ(tsFixtureCanvas::ModePercent, again->GetDisplayMode());
    view->SetFixtures(nullptr);
    again->SetFixtures(nullptr);
}
} // namespace
