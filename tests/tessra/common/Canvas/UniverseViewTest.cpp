// The universe view: grid geometry, value texts, zoom limits, the Source menu, mode and
// format labels, activity across a source change and the offline notice.
#include <memory>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/menu.h>

#include "Canvas/kbCanvasButton.h"
#include "Canvas/tsUniverseCanvas.h"
#include "Canvas/tsUniverseViewGeometry.h"
#include "Object/kbPool.h"
#include "TabPanel/tsTabInfo.h"
#include "Settings/tsGlobals.h"
#include "tessra/common/TessraObjects/UniverseTestKit.h"

namespace
{
using Geo = tsUniverseViewGeometry;
using universetest::Filled;
using universetest::Ip;

constexpr std::uint32_t A = Ip(10, 0, 0, 1);
constexpr std::uint32_t B = Ip(10, 0, 0, 2);

TEST(UniverseViewGeometry, ThirtyColumnsAndNineRowsAtThousandBySixHundred)
{
    // A cell is 33 px wide at scale 1, so 1000 / 33 = 30.3 gives 30 whole columns; a cut-off
    // column is not counted.
    EXPECT_EQ(30, Geo::Columns(1000, 1.0));
    EXPECT_EQ(9, Geo::ChannelRows(600, 1.0));
    int row = 0;
    int column = 0;
    // Channels count from 1 and cells from 0: channel 271 has index 270, and 270 / 30 = 9 with no
    // remainder. That is the first cell of row 9, one below the nine rows 0 to 8 that fit.
    Geo::CellOfChannel(271, 0, 30, row, column);
    EXPECT_EQ(9, row); // the tenth row
    EXPECT_EQ(0, column);
    EXPECT_FALSE(Geo::IsChannelVisible(271, 0, 30, 9));
    EXPECT_TRUE(Geo::IsChannelVisible(270, 0, 30, 9));
    // The second argument is the number of channels scrolled past, not rows: with 30 skipped,
    // channel 271 moves up from row 9 to row 8 and comes into view.
    EXPECT_TRUE(Geo::IsChannelVisible(271, 30, 30, 9)); // one row scrolled
    // Scaled cells: 33 * 2 = 66 px.
    EXPECT_EQ(15, Geo::Columns(1000, 2.0));
    EXPECT_EQ(4, Geo::ChannelRows(600, 2.0));
    // Sizes without room and a zero scale give no cells, never a division by zero.
    EXPECT_EQ(0, Geo::Columns(20, 1.0));
    EXPECT_EQ(0, Geo::Columns(1000, 0.0));
    EXPECT_EQ(0, Geo::ChannelRows(600, 0.0));
    EXPECT_EQ(0, Geo::ChannelRows(10, 1.0));
}

TEST(UniverseViewGeometry, ValueTextsByFormat)
{
    struct Case
    {
        int value;
        int format;
        bool force;
        const char* text;
    };
    // Format 0 is decimal, 1 is hex without padding and 2 is percent. Percent drops the fraction:
    // 128 * 100 / 255 = 50.2 becomes 50, and 1 becomes "0". Only the value 0 gives an empty text,
    // unless force is set, so a very low level still differs from none at all.
    const Case cases[] = {
        {128, 0, false, "128"}, {128, 1, false, "80"}, {128, 2, false, "50"},
        {255, 2, false, "100"}, {255, 1, false, "FF"}, {10, 1, false, "A"},
        {0, 0, false, ""},      {0, 2, false, ""},     {0, 0, true, "0"},
        {1, 2, false, "0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.value << " format " << c.format);
        EXPECT_EQ(c.text, Geo::ValueText(c.value, c.format, c.force));
    }
    EXPECT_EQ(0, Geo::BarHeight(0));
    // The bar is 50 px at full level: 128 * 50 / 255 = 25.1, cut to 25.
    EXPECT_EQ(25, Geo::BarHeight(128));
    EXPECT_EQ(50, Geo::BarHeight(255));
}

TEST(UniverseViewGeometry, ZoomLimitsAndHistoryWindowRange)
{
    // The window is in milliseconds and the log time in seconds, so a log time of 60 caps the
    // window at 60000.
    EXPECT_EQ(60000, Geo::ZoomOut(60000, 60)); // the whole log time stays
    EXPECT_EQ(60000, Geo::ZoomOut(40000, 60));
    // Zooming in halves the window but stops at one second: 1500 would become 750 and is raised to
    // 1000, while 4000 gives a plain 2000.
    EXPECT_EQ(1000, Geo::ZoomIn(1500));
    EXPECT_EQ(1000, Geo::ZoomIn(1000));
    EXPECT_EQ(2000, Geo::ZoomIn(4000));
    // A log time of 0 and stored windows outside the log time: never z = 0.
    EXPECT_EQ(1, Geo::ClampHistoryWindow(0, 0));
    EXPECT_EQ(1, Geo::ClampHistoryWindow(-5, 60));
    EXPECT_EQ(60000, Geo::ClampHistoryWindow(900000, 60));
    // The zoom is the log time divided by the window, at least 1: 60 s over 60000 ms is 1, and an
    // empty log also counts as 1 so that later divisions by the zoom hold.
    EXPECT_EQ(1, Geo::HistoryZoom(0, 1));
    EXPECT_EQ(1, Geo::HistoryZoom(60, 60000));
    EXPECT_EQ(30, Geo::HistoryTick(1)); // the whole log time: a 30 s tick
    EXPECT_EQ(1, Geo::HistoryTick(60));
    EXPECT_EQ(30, Geo::HistoryTick(0)); // a zero zoom counts as 1
}

class UniverseView : public universetest::UniverseTest
{
protected:
    // The scale is fixed at 1 because the tests compare pixel positions and button widths, which
    // would otherwise depend on the display. On a skip the frame stays null, and TearDown still
    // runs.
    void SetUp() override
    {
        universetest::UniverseTest::SetUp();
        std::string why;
        if (!testing_support::EnsureWxGui(&why))
        {
            GTEST_SKIP() << why;
        }
        tsUniverseCanvas::SetScaleOverride(1.0F);
        frame = new wxFrame(nullptr, wxID_ANY, "universe view");
        frame->SetClientSize(1000, 600);
    }

    // The order matters. Destroy only queues the frame for deletion, so events are pumped to
    // delete it and its views while their universes still exist. The pool then drops its plain
    // pointers before the universes they point to are freed. The scale override is static and
    // would carry over into later tests if it were not reset.
    void TearDown() override
    {
        if (frame != nullptr)
        {
            frame->Destroy();
            testing_support::PumpEvents();
        }
        pool.Clear(false, false);
        universes.clear();
        tsUniverseCanvas::SetScaleOverride(0.0F);
        universetest::UniverseTest::TearDown();
    }

    // Creates a universe owned by the universes list and registers a plain pointer to it in the
    // pool. The returned pointer holds until that list is cleared; growing the list moves only the
    // owning pointers, not the universes. Type and number are set before ApplyType is called.
    tsUniverse* AddUniverse(int type, std::uint32_t number, const wxString& name,
                            std::uint32_t logTime = 60)
    {
        auto u = std::make_unique<tsUniverse>(true, logTime);
        u->SetUniverseType(type);
        u->SetUniverseNumber(number);
        u->ApplyType();
        u->SetName(name);
        pool.Add(u.get(), false);
        universes.push_back(std::move(u));
        return universes.back().get();
    }

    // The frame owns the view as its child window and deletes it, so tests must not. The fixed
    // size matches the 1000 x 600 bitmaps that the tests render into.
    tsUniverseCanvas* MakeView(tsUniverse* universe)
    {
        auto* view =
            new tsUniverseCanvas(frame, wxID_ANY, "View " + universe->GetName(), universe, &pool);
        view->SetMenusForTest(true);
        view->SetSize(0, 0, 1000, 600);
        return view;
    }

    struct Item
    {
        wxString label;
        bool checked;
        bool enabled;
    };
    // Copies what the tests compare and then deletes the menu, since the caller of BuildMenu owns
    // the result. The menu must not be null, which is what BuildMenu returns for the Source button
    // once the universe is gone.
    static std::vector<Item> Items(wxMenu* menu)
    {
        std::vector<Item> items;
        for (wxMenuItem* item : menu->GetMenuItems())
        {
            items.push_back({item->GetItemLabelText(), item->IsChecked(), item->IsEnabled()});
        }
        delete menu;
        return items;
    }

    kbPool pool;
    // Owns the universes, while the pool only refers to them; a test that frees one early has to
    // remove it from the pool first.
    std::vector<std::unique_ptr<tsUniverse>> universes;
    wxFrame* frame = nullptr;

private:
};

TEST_F(UniverseView, ButtonsAtStartAndModeAndFormatLabels)
{
    tsUniverse* u = AddUniverse(tsUniverseTypes::Sacn, 1, "Stage");
    tsUniverseCanvas* view = MakeView(u);
    kbCanvasButtonHandler& b = view->GetButtons();
    ASSERT_EQ(8, b.GetCount());
    const char* labels[] = {"Mode: Channel", "View: Dec",     "Source: Stage", "", "",
                            "Pause",         "Show Activity", "Reset"};
    // The two zoom buttons and Pause belong to History mode, and Reset appears only with activity
    // shown. Show Activity is still visible here although nothing has been received, because it is
    // Render that hides it for an offline universe.
    const bool shown[] = {true, true, true, false, false, false, true, false};
    const int widths[] = {100, 80, 200, 16, 16, 45, 95, 40};
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(labels[i], b.GetButton(i)->m_Label);
        EXPECT_EQ(shown[i], b.GetButton(i)->m_Visible);
        EXPECT_EQ(widths[i], b.GetButton(i)->m_Width);
    }
    EXPECT_EQ(kbCanvasButton::Minus, b.GetButton(3)->m_Kind);
    EXPECT_EQ(kbCanvasButton::Plus, b.GetButton(4)->m_Kind);

    view->RunMenuCommand(6005); // View Hex in Channel mode
    EXPECT_EQ("View: Hex", b.GetButton(1)->m_Label);
    view->RunMenuCommand(6002);
    EXPECT_EQ("Mode: Fixture", b.GetButton(0)->m_Label);
    // Each mode remembers its own format, so the hex chosen in Channel mode does not carry over.
    // GetFormat takes the mode: 0 is Channel and 1 is Fixture.
    EXPECT_EQ("View: Dec", b.GetButton(1)->m_Label); // Fixture keeps its own format
    EXPECT_EQ(1, view->GetFormat(0));
    EXPECT_EQ(0, view->GetFormat(1));
    view->RunMenuCommand(6003);
    EXPECT_EQ("Mode: History", b.GetButton(0)->m_Label);
    EXPECT_TRUE(b.GetButton(3)->m_Visible);
    EXPECT_TRUE(b.GetButton(5)->m_Visible);
    EXPECT_FALSE(b.GetButton(6)->m_Visible);

    const auto mode = Items(view->BuildMenu(0));
    ASSERT_EQ(3u, mode.size());
    EXPECT_EQ("History", mode[2].label);
    EXPECT_TRUE(mode[2].checked);
    const auto format = Items(view->BuildMenu(1));
    ASSERT_EQ(3u, format.size());
    EXPECT_EQ("View Decimal", format[0].label);
    EXPECT_EQ("View Hex", format[1].label);
    EXPECT_EQ("View Percentage", format[2].label);

    tsTabInfo info;
    view->FillTabInfo(info);
    EXPECT_EQ("tsUniverseCanvas", info.m_PageKind);
    // Two bits per setting, from the lowest: Channel format 1 (hex), Fixture format 0 (decimal),
    // mode 2 (History). Together that is 1 + 0 + 32 = 33.
    EXPECT_EQ(1 | (0 << 2) | (2 << 4), info.m_ViewOptions);
    // The stored zoom is the history window in milliseconds, not a factor; a new view starts with
    // the whole log time, 60 * 1000 = 60000.
    EXPECT_FLOAT_EQ(static_cast<float>(view->GetLogTime() * 1000), info.m_Zoom);
    EXPECT_EQ(1, info.m_UniverseNumber);
}

TEST_F(UniverseView, ZoomButtonsStayWithinOneSecondAndTheLogTime)
{
    tsUniverse* u = AddUniverse(tsUniverseTypes::Sacn, 1, "Stage", 60);
    tsUniverseCanvas* view = MakeView(u);
    view->SetMode(tsUniverseCanvas::ModeHistory);
    // The view follows the universe's own log time.
    EXPECT_EQ(60, view->GetLogTime());
    const int whole = static_cast<int>(view->GetLogTime() * 1000);
    // Makes sure that the stored window of 1500 used below lies inside the range, so that it is
    // taken over unchanged.
    ASSERT_GT(whole, 2000);
    EXPECT_EQ(whole, view->GetHistoryWindow());
    view->OnButtonClick(tsUniverseCanvas::ButtonZoomOut);
    EXPECT_EQ(whole, view->GetHistoryWindow());

    tsTabInfo info;
    info.m_Zoom = 1500.0F;
    // Only the mode bits are set, giving 32: History mode with both formats decimal.
    info.m_ViewOptions = 2 << 4;
    view->ApplyTabInfo(info);
    EXPECT_EQ(1500, view->GetHistoryWindow());
    view->OnButtonClick(tsUniverseCanvas::ButtonZoomIn);
    EXPECT_EQ(1000, view->GetHistoryWindow());
    view->OnButtonClick(tsUniverseCanvas::ButtonZoomIn);
    EXPECT_EQ(1000, view->GetHistoryWindow());

    // Stored windows outside the range are brought back before History mode divides by them.
    for (float zoom : {0.0F, -3.0F, 1e9F})
    {
        // Zero and the negative value must come back as at least 1, and 1e9 as no more than the
        // log time. Rendering then exercises the divisions by the window with the corrected value.
        SCOPED_TRACE(zoom);
        info.m_Zoom = zoom;
        view->ApplyTabInfo(info);
        EXPECT_GE(view->GetHistoryWindow(), 1);
        EXPECT_LE(view->GetHistoryWindow(), whole);
        wxBitmap bitmap(1000, 600, 24);
        wxMemoryDC dc(bitmap);
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
        view->Render(gc.get(), wxSize(1000, 600));
    }
}

TEST_F(UniverseView, SourceMenuListsUniversesAndEverySenderOfASharedOne)
{
    tsUniverse* shared = AddUniverse(tsUniverseTypes::Sacn, 1, "Stage");
    tsUniverse* silent = AddUniverse(tsUniverseTypes::Sacn, 2, "Spare");
    tsReceiverCacheEntry entry;
    // The last argument is the sACN priority. Sender A sends 10 on all channels and B sends 20, so
    // a shown value tells which sender it came from.
    Deliver(*shared, entry, A, Filled(512, 10), 100);
    Deliver(*shared, entry, B, Filled(512, 20), 120);

    tsUniverseCanvas* view = MakeView(shared);
    ASSERT_TRUE(view->GetChosenSender());
    EXPECT_EQ(B, *view->GetChosenSender()); // the active one: the highest priority

    auto items = Items(view->BuildMenu(tsUniverseCanvas::ButtonSource));
    // A universe with senders gets one entry per sender and no entry of its own; a silent one
    // still gets a single entry, so it can be chosen before anything arrives. Here that is 2 + 1 =
    // 3.
    ASSERT_EQ(3u, items.size());
    // Newest record first, as the universe lists them.
    EXPECT_EQ("1-120: Stage, 10.0.0.2, Priority 120", items[0].label);
    EXPECT_EQ("1-100: Stage, 10.0.0.1, Priority 100", items[1].label);
    EXPECT_EQ("2: Spare", items[2].label);
    EXPECT_TRUE(items[0].checked);
    EXPECT_FALSE(items[1].checked);
    EXPECT_FALSE(items[2].checked);

    // Source commands go by position in the menu just built: 6009 is the second entry, here sender
    // A, and 6010 the third.
    view->RunMenuCommand(6009);
    EXPECT_EQ(A, *view->GetChosenSender());
    EXPECT_EQ("Source: Stage, 100", view->GetButtons().GetButton(2)->m_Label);
    items = Items(view->BuildMenu(tsUniverseCanvas::ButtonSource));
    EXPECT_FALSE(items[0].checked);
    EXPECT_TRUE(items[1].checked);
    Second(*shared);
    view->UpdateFromUniverse();
    EXPECT_EQ(10, view->GetShownValue(1)); // the chosen sender, not the active one

    view->RunMenuCommand(6010);
    EXPECT_EQ(silent, view->GetUniverse());
    // A chosen sender belongs to its universe: moving to one without senders leaves no choice
    // behind.
    EXPECT_FALSE(view->GetChosenSender());
    EXPECT_EQ("Source: Spare", view->GetButtons().GetButton(2)->m_Label);
    items = Items(view->BuildMenu(tsUniverseCanvas::ButtonSource));
    EXPECT_TRUE(items[2].checked);
    // -1 means that there is no value, which keeps it apart from a received level of 0.
    EXPECT_EQ(-1, view->GetShownValue(1)); // no sender: no value
}

TEST_F(UniverseView, ArtNetSenderEntryLabelsTheSourceWithItsAddress)
{
    tsUniverse* u = AddUniverse(tsUniverseTypes::ArtNet, 0, "Floor");
    tsReceiverCacheEntry entry;
    Deliver(*u, entry, A, Filled(512, 10));
    Deliver(*u, entry, B, Filled(512, 20));
    tsUniverseCanvas* view = MakeView(u);
    const auto items = Items(view->BuildMenu(tsUniverseCanvas::ButtonSource));
    ASSERT_EQ(2u, items.size());
    // Only the end of the label is compared, so the way the universe number is written stays open.
    // B delivered last and is therefore listed first, which makes 6009 below sender A.
    EXPECT_TRUE(items[0].label.EndsWith(": Floor, 10.0.0.2")) << items[0].label;
    view->RunMenuCommand(6009);
    EXPECT_EQ("Source: Floor, 10.0.0.1", view->GetButtons().GetButton(2)->m_Label);
}

TEST_F(UniverseView, ActivityFollowsTheSourceAndResetClearsIt)
{
    tsUniverse* first = AddUniverse(tsUniverseTypes::ArtNet, 1, "One");
    tsUniverse* second = AddUniverse(tsUniverseTypes::ArtNet, 2, "Two");
    tsReceiverCacheEntry e1;
    tsReceiverCacheEntry e2;
    Deliver(*first, e1, A, Filled(512, 0));
    Deliver(*second, e2, A, Filled(512, 0));
    Second(*first);
    Second(*second);
    tsUniverseCanvas* view = MakeView(first);
    view->OnButtonClick(tsUniverseCanvas::ButtonActivity);
    EXPECT_TRUE(view->IsActivityShown());
    EXPECT_EQ("Hide Activity", view->GetButtons().GetButton(6)->m_Label);
    EXPECT_TRUE(view->GetButtons().GetButton(7)->m_Visible);

    Deliver(*first, e1, A, Filled(512, 50));
    // GetActivity counts channels from 0, while GetShownValue counts from 1. The change from 0 to
    // 50 sets the activity to 20; the change to 90 further down gives the same 20, so the mark
    // does not grow with the size of the step.
    EXPECT_EQ(20, first->GetActivity(0));
    view->OnButtonClick(tsUniverseCanvas::ButtonReset);
    EXPECT_EQ(0, first->GetActivity(0));

    // The menu itself is not needed and is deleted at once; building it lists the sources, of
    // which 6009 takes the second. Each universe has one sender and so one entry, which makes the
    // second entry the other universe.
    delete view->BuildMenu(tsUniverseCanvas::ButtonSource);
    view->RunMenuCommand(6009);
    ASSERT_EQ(second, view->GetUniverse());
    EXPECT_TRUE(view->IsActivityShown());
    // Both universes get a changed value, so the zero on the old one can only come from tracking
    // being off there and not from a lack of traffic.
    Deliver(*first, e1, A, Filled(512, 90));
    Deliver(*second, e2, A, Filled(512, 90));
    EXPECT_EQ(0, first->GetActivity(0));   // tracking went off on the old universe
    EXPECT_EQ(20, second->GetActivity(0)); // and on on the new one
}

// Looks for a clearly red pixel in the rectangle, with x1 and y1 excluded. The thresholds leave
// room for smoothed text edges. The rectangle must lie inside the image.
bool HasRedPixel(const wxImage& image, int x0, int y0, int x1, int y1)
{
    for (int y = y0; y < y1; ++y)
    {
        for (int x = x0; x < x1; ++x)
        {
            if (image.GetRed(x, y) > 200 && image.GetGreen(x, y) < 60 && image.GetBlue(x, y) < 60)
            {
                return true;
            }
        }
    }
    return false;
}

TEST_F(UniverseView, OfflineUniverseShowsTheNoticeAndHidesActivity)
{
    tsUniverse* u = AddUniverse(tsUniverseTypes::ArtNet, 1, "One");
    tsUniverseCanvas* view = MakeView(u);
    auto render = [&]()
    {
        wxBitmap bitmap(1000, 600, 24);
        {
            // The graphics context is destroyed first and then the DC, both at the end of this
            // block, so all drawing has reached the bitmap and it is no longer selected when it is
            // converted.
            wxMemoryDC dc(bitmap);
            std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
            view->Render(gc.get(), wxSize(1000, 600));
        }
        return bitmap.ConvertToImage();
    };
    wxImage image = render();
    EXPECT_TRUE(view->WasOfflineShown());
    EXPECT_FALSE(view->GetButtons().GetButton(6)->m_Visible);
    // The first three buttons take 100 + 80 + 200 = 380 px, so the strip from x = 395 in the 20 px
    // button row lies to their right, where the notice is drawn.
    EXPECT_TRUE(HasRedPixel(image, 395, 0, 600, 20));
    EXPECT_EQ(wxString("Universe is offline!"), tsUniverseCanvas::OfflineText);

    tsReceiverCacheEntry entry;
    Deliver(*u, entry, A, Filled(512, 128));
    Second(*u);
    ASSERT_GE(u->GetStatus(), 2);
    // The return value says whether a repaint is needed: the new frame makes the first call true,
    // and the second finds the same state.
    EXPECT_TRUE(view->UpdateFromUniverse());
    EXPECT_FALSE(view->UpdateFromUniverse()); // nothing changed since
    EXPECT_EQ(128, view->GetShownValue(1));
    image = render();
    EXPECT_FALSE(view->WasOfflineShown());
    // The button returns only after the universe is live and Render has run again, so it is
    // checked after the second render.
    EXPECT_TRUE(view->GetButtons().GetButton(6)->m_Visible);
    EXPECT_FALSE(HasRedPixel(image, 395, 0, 600, 20));

    view->SetMode(tsUniverseCanvas::ModeHistory);
    EXPECT_TRUE(view->UpdateFromUniverse()); // History repaints on every tick
}

// History rows each trace their own channel over the same frames: a ramp draws changing
// (red to yellow) segments, a steady channel only green ones, and a view with logging off
// draws no trace at all.
TEST_F(UniverseView, HistoryRowsTraceTheirOwnChannels)
{
    tsUniverse* u = AddUniverse(tsUniverseTypes::ArtNet, 1, "One");
    tsReceiverCacheEntry entry;
    for (int i = 0; i < 40; ++i)
    {
        std::vector<std::uint8_t> values(512, 0);
        // The last step is 39 * 6 = 234, so the ramp fits in a byte and rises without wrapping.
        // The clock moves on after each frame to spread the frames along the time axis.
        values[0] = static_cast<std::uint8_t>(i * 6); // channel 1 ramps
        values[1] = 200;                              // channel 2 holds
        Deliver(*u, entry, A, values, -1, static_cast<std::uint8_t>(i));
        clock.Advance(250);
    }
    // The view is made after all frames have arrived, so its traces must come from what the
    // universe has logged and not from what the view saw itself.
    tsUniverseCanvas* view = MakeView(u);
    view->SetMode(tsUniverseCanvas::ModeHistory);
    auto render = [&]()
    {
        wxBitmap bitmap(1000, 600, 24);
        {
            wxMemoryDC dc(bitmap);
            std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
            view->Render(gc.get(), wxSize(1000, 600));
        }
        return bitmap.ConvertToImage();
    };
    // Pixels of a trace colour inside one row's plot (rows are 110 px high from y = 20).
    auto count = [](const wxImage& image, int row, bool changing)
    {
        int n = 0;
        // Skips the 20 px button row and the top 20 px of the row itself: row 0 is searched from y
        // = 40 to 118 and row 1 from 150 to 228, so the two never overlap.
        const int top = 20 + 110 * row + 20;
        for (int y = top; y < top + 79; ++y)
        {
            for (int x = 40; x < 960; ++x)
            {
                const int r = image.GetRed(x, y);
                const int g = image.GetGreen(x, y);
                const int b = image.GetBlue(x, y);
                const bool green = r < 60 && g > 200 && b < 60;
                // Accepts red through to almost yellow. Low blue rules out white and grey, and the
                // limit on green leaves out pure yellow; the steady green fails on its low red.
                const bool warm = r > 200 && b < 60 && g < 250;
                n += (changing ? warm : green) ? 1 : 0;
            }
        }
        return n;
    };
    const wxImage image = render();
    EXPECT_GT(count(image, 0, true), 0);  // channel 1 changes
    EXPECT_EQ(0, count(image, 1, true));  // channel 2 never does
    EXPECT_GT(count(image, 1, false), 0); // and draws its steady line

    // Logging goes off with the view already open and the frames already delivered, so the empty
    // plots show that an open view follows the setting.
    u->FindProperty("Universe_LoggingEnable Logging")->SetValueFromVariant(false);
    const wxImage off = render();
    EXPECT_EQ(0, count(off, 0, true));
    EXPECT_EQ(0, count(off, 1, false));
}

TEST_F(UniverseView, DeletedUniverseIsForgotten)
{
    tsUniverse* u = AddUniverse(tsUniverseTypes::ArtNet, 1, "One");
    tsUniverseCanvas* view = MakeView(u);
    // The pool holds a plain pointer, so the universe leaves it before being deleted; TearDown
    // then finds both containers empty.
    pool.Remove(u, false);
    universes.clear(); // deletes the universe, which tells its listeners
    EXPECT_EQ(nullptr, view->GetUniverse());
    EXPECT_FALSE(view->UpdateFromUniverse());
    EXPECT_EQ(nullptr, view->BuildMenu(tsUniverseCanvas::ButtonSource));
    wxBitmap bitmap(1000, 600, 24);
    wxMemoryDC dc(bitmap);
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    view->Render(gc.get(), wxSize(1000, 600));
    // A view without a universe is not the same as an offline universe: it renders without the
    // notice.
    EXPECT_FALSE(view->WasOfflineShown());
}
} // namespace
