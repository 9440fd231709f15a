// The tracker as a document object: its properties as lists and the show file name them, its
// status in the tree, the lists and on the plan view, and the drawing at each zoom.
#include "TessraObjects/Tracking/tsPSNTracker.h"

#include <memory>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/listbase.h>

#include "Object/kbProperty.h"
#include "Theme/tsDrawingResources.h"
#include "Theme/tsScaleFactor.h"
#include "support/WxTest.h"
#include "tessra/common/TessraObjects/DrawingKit.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_ts_p_s_n_tracker_test
{

namespace
{
TEST(tsPSNTracker, PropertiesInOrderWithTheirNamesAndFlags)
{
    testing_support::EnsureWxBase();
    tsPSNTracker t(5);
    struct Expected
    {
        // The category name and the property's label run together without a separator: "Generic"
        // and "Tracker ID" give "GenericTracker ID". GetValueString below looks values up by this
        // joined name.
        const char* name;
        std::uint32_t flags;
    };
    // Order counts, because each row is checked against the property at the same index. A property
    // added to the tracker needs its row at the matching place.
    const Expected expected[] = {
        {"Generic", 0},         {"GenericTracker ID", 0x41}, {"GenericName", 0x41},
        {"GenericDescription", 0x01}, {"GenericSystem", 0x41}, {"GenericStatus", 0x03},
        {"Data", 0},            {"DataPosition", 0x41},      {"DataSpeed", 0x41},
        {"DataOrientation", 0x41}, {"DataAcceleration", 0x41}, {"DataTarget", 0x41},
        {"DataTime Stamp", 0x41}, {"DataValidity", 0x41},    {"Plan_view", 0},
        {"Plan_viewColor", 0},  {"Plan_viewPosition", 0},
    };
    const kbPropertyList& properties = t.GetProperties();
    // This check is fatal because the loop indexes the table by the property's position, and a
    // longer property list would read past the table's end.
    ASSERT_EQ(properties.size(), std::size(expected));
    for (std::size_t i = 0; i < properties.size(); ++i)
    {
        SCOPED_TRACE(expected[i].name);
        // Category rows skip the name comparison, so their names in the table serve as trace text.
        // Their flags are still compared.
        if (!properties[i]->IsCategory())
        {
            EXPECT_EQ(properties[i]->GetName(), expected[i].name);
        }
        EXPECT_EQ(properties[i]->m_Flags, expected[i].flags);
    }
    EXPECT_EQ(t.GetElementName(), "PSNTracker");
    EXPECT_EQ(t.GetValueString("GenericDescription"), "PSN Tracker");
    EXPECT_EQ(t.GetValueString("GenericTracker ID"), "5");
    EXPECT_EQ(t.Status(), 2u);
    EXPECT_EQ(t.PlanColour(), (tsPSNTracker::Colour{150, 150, 150}));
    EXPECT_FALSE(t.ClearChangedFlags()) << "a new tracker has changed nothing";
}

TEST(tsPSNTracker, TheClassFactoryMakesTrackerZero)
{
    testing_support::EnsureWxBase();
    const wxClassInfo* info = wxClassInfo::FindClass("tsPSNTracker");
    ASSERT_NE(info, nullptr);
    // CreateObject takes no arguments, hence the default ID and name below. The caller owns the
    // object it returns, so a unique_ptr holds it.
    std::unique_ptr<wxObject> made(info->CreateObject());
    auto* t = dynamic_cast<tsPSNTracker*>(made.get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->TrackerId(), 0u);
    EXPECT_EQ(t->Name(), "New Tracker");
}

TEST(tsPSNTracker, StatusShowsAsTextImageAndDot)
{
    testing_support::EnsureWxBase();
    struct Case
    {
        std::uint32_t status;
        const char* text;
        int image;
        wxColour dot;
    };
    // 4 is the first value past the known statuses and 99 lies far beyond. Both must fall back to
    // empty text, image -1 and a black dot.
    const Case cases[] = {
        {0, "Loaded form File", 0, wxColour(80, 80, 80)},
        {1, "Lost", 3, wxColour(180, 0, 0)},
        {2, "Online", 1, wxColour(0, 180, 0)},
        {3, "Moving", 5, wxColour(0, 0, 180)},
        {4, "", -1, *wxBLACK},
        {99, "", -1, *wxBLACK},
    };
    std::vector<wxBitmapBundle> images;
    tsPSNTracker::AddStatusImages(images);
    // The image indices in the table above reach 5, so a list of seven covers them.
    ASSERT_EQ(images.size(), 7u);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.status);
        tsPSNTracker t(8);
        t.SetName("Alice");
        t.SetStatus(c.status);
        // EXPECT_STREQ tells an empty string from a null pointer, so an unknown status must give
        // "" and not null.
        EXPECT_STREQ(tsPSNTracker::StatusText(c.status), c.text);
        EXPECT_EQ(t.GetTreeImage(0), c.image);
        EXPECT_EQ(t.GetTreeImage(1), -1) << "no selected image";
        EXPECT_EQ(tsPSNTracker::StatusDotColour(c.status), c.dot);
        EXPECT_EQ(t.GetTreeLabel(), "8 - Alice");

        wxListItem id;
        t.FillListItem(tsPSNTracker::IdColumn, id);
        EXPECT_EQ(id.GetText(), "8");
        EXPECT_EQ(id.GetImage(), c.image);
        // The image bit is required for statuses 4 and 99 as well, where the image index is -1.
        EXPECT_TRUE((id.GetMask() & wxLIST_MASK_IMAGE) != 0);
        wxListItem name;
        t.FillListItem("GenericName", name);
        EXPECT_EQ(name.GetText(), "Alice");
        // The status image belongs to the ID column; the name column must not claim one.
        EXPECT_FALSE((name.GetMask() & wxLIST_MASK_IMAGE) != 0);
    }
}

TEST(tsPSNTracker, ANameWiderThanHalfTheBoxIsCut)
{
    // The limit is W / 2 - 2, here 50 / 2 - 2 = 23, and a text width of 20 stays under it.
    EXPECT_EQ(tsPSNTracker::FitName("Alice", 20.0, 50.0), "Alice");
    EXPECT_EQ(tsPSNTracker::FitName("Alice", 23.0, 50.0), "Alice"); // exactly W / 2 - 2
    // trunc(20 / 40 * 10 - 1) + 1 = 5 characters.
    EXPECT_EQ(tsPSNTracker::FitName("Christabel", 40.0, 50.0), "Chris..");
    // The box is so narrow that no character is kept, yet the two dots remain to show that a name
    // was cut.
    EXPECT_EQ(tsPSNTracker::FitName("Christabel", 400.0, 6.0), "..");
    // A width of 0 is within the limit, so an empty name comes back without dots.
    EXPECT_EQ(tsPSNTracker::FitName("", 0.0, 50.0), "");
}

class PSNTrackerDrawingTest : public testing_support::WxGuiTest
{
protected:
    void SetUp() override
    {
        WxGuiTest::SetUp();
        // gScaleFactor is a global that outlives the test, so its value is kept for TearDown to
        // put back. At 1 the pixel positions checked below equal object units.
        m_SavedScale = gScaleFactor;
        gScaleFactor = 1.0F;
    }
    void TearDown() override { gScaleFactor = m_SavedScale; }

    // Draws onto a black 100 x 100 bitmap in object units (one unit per pixel).
    template <class Draw> wxImage Render(Draw draw)
    {
        return drawing_kit::Render(100, 100, draw);
    }
    static wxColour At(const wxImage& image, int x, int y) { return drawing_kit::At(image, x, y); }

    float m_SavedScale = 1.0F;
};

TEST_F(PSNTrackerDrawingTest, BoxInItsColourAndTheDotInTheStatusColourUntilZoomFive)
{
    tsPSNTracker t(3);
    // This differs from the default grey of 150, so a box drawn without regard to the set colour
    // would fail.
    t.SetPlanColour({10, 200, 30});
    const wxImage box = Render([&](wxGraphicsContext* gc) { t.DrawObject(gc, 1.0F); });
    EXPECT_EQ(At(box, 30, 30), wxColour(10, 200, 30));
    EXPECT_EQ(At(box, 60, 60), wxColour(0, 0, 0)) << "the inner box is 45 by 45";

    for (const std::uint32_t status : {0u, 1u, 2u, 3u})
    {
        SCOPED_TRACE(status);
        t.SetStatus(status);
        const wxImage dot = Render([&](wxGraphicsContext* gc) { t.DrawObjectDetails(gc, 1.0F, true); });
        // 22 is about the middle of the 45 unit box, which is where the dot is drawn.
        EXPECT_EQ(At(dot, 22, 22), tsPSNTracker::StatusDotColour(status));
        // The zoom number grows as the view moves away. 5.0 tests the limit itself: the dot is
        // already gone there, not just beyond it.
        const wxImage far = Render([&](wxGraphicsContext* gc) { t.DrawObjectDetails(gc, 5.0F, true); });
        EXPECT_EQ(At(far, 22, 22), wxColour(0, 0, 0)) << "no dot at zoom 5";
    }
}

TEST_F(PSNTrackerDrawingTest, ZoomedInTheDetailPanelReplacesTheDot)
{
    tsPSNTracker t(3);
    t.SetName("Alice");
    // Moving would give a blue dot, a colour that cannot be mistaken for the grey panel.
    t.SetStatus(3);
    const wxImage panel = Render([&](wxGraphicsContext* gc) { t.DrawObjectDetails(gc, 0.05F, true); });
    // The grey panel at (2, 11) of 41 by 32, and no blue dot over it.
    EXPECT_EQ(At(panel, 5, 40), wxColour(150, 150, 150));
    // (22, 22) lies inside the panel, which spans 2 to 43 across and 11 to 43 down. The check
    // rules out the dot's blue and leaves open what else is drawn there.
    EXPECT_NE(At(panel, 22, 22), wxColour(0, 0, 180));
}
} // namespace

} // namespace objects_ts_p_s_n_tracker_test
