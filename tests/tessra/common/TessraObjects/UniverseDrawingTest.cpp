// A universe's symbol on the plan view: its fill, colour tag, selection frame, override frame,
// status dot and short caption.
#include <memory>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>

#include "Theme/tsScaleFactor.h"
#include "UniverseTestKit.h"
#include "tessra/common/TessraObjects/DrawingKit.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_universe_drawing_test
{

namespace
{
using namespace universetest;

// Fixture for drawing into an in-memory bitmap. It pins the global gScaleFactor to 1 for each
// test, so the fixed pixel coordinates in the expectations stay valid.
class UniverseDrawing : public UniverseTest
{
protected:
    void SetUp() override
    {
        // Drawing needs a running wx toolkit. Without one the test is skipped with the reason, and
        // a skip in SetUp also keeps the test body from running.
        std::string why;
        if (!testing_support::EnsureWxGui(&why))
        {
            GTEST_SKIP() << why;
        }
        UniverseTest::SetUp();
        m_SavedScale = gScaleFactor;
        gScaleFactor = 1.0F;
    }
    void TearDown() override
    {
        gScaleFactor = m_SavedScale;
        UniverseTest::TearDown();
    }

    // Draws onto a black 60 x 60 bitmap in object units (one unit per pixel).
    template <class Draw> static wxImage Render(Draw draw)
    {
        return drawing_kit::Render(60, 60, draw);
    }
    static wxColour At(const wxImage& image, int x, int y) { return drawing_kit::At(image, x, y); }

    // TearDown runs even after a skipped SetUp. In that case this starting value is what it writes
    // back to gScaleFactor.
    float m_SavedScale = 1.0F;
};

TEST_F(UniverseDrawing, SymbolIsFilledInThePlanColourAndTaggedWithTheUniverseColour)
{
    tsUniverse u;
    auto* tag = dynamic_cast<kbColorProperty*>(u.FindProperty("GenericUniverse Color"));
    ASSERT_NE(tag, nullptr);
    // A colour far from the plan colour (80,73,177), so that a tag painted in the wrong colour
    // cannot pass.
    tag->SetValue(wxColour(10, 200, 30));
    const wxImage plain = Render([&](wxGraphicsContext* gc) { u.DrawObject(gc, 1.0F); });
    EXPECT_EQ(At(plain, 25, 30), wxColour(80, 73, 177)) << "fill";
    EXPECT_EQ(At(plain, 36, 6), wxColour(10, 200, 30)) << "colour tag";
    // The unselected frame has the same colour as the fill. Only the grey (200,200,200) after
    // SetSelected makes this pixel differ.
    EXPECT_EQ(At(plain, 0, 30), wxColour(80, 73, 177)) << "frame of an unselected symbol";
    EXPECT_EQ(At(plain, 55, 55), wxColour(0, 0, 0)) << "nothing outside the symbol";

    u.SetSelected(true, false);
    const wxImage selected = Render([&](wxGraphicsContext* gc) { u.DrawObject(gc, 1.0F); });
    EXPECT_EQ(At(selected, 0, 30), wxColour(200, 200, 200));
    EXPECT_EQ(At(selected, 25, 30), wxColour(80, 73, 177));
}

TEST_F(UniverseDrawing, AnOverrideFramesTheSymbolInRedAtEveryScaleAndStatusZeroHasNoDot)
{
    tsUniverse u;
    // The zoom values cover close, normal and distant drawing, because the choice of details
    // depends on them.
    for (float zoom : {0.01F, 1.0F, 4.0F})
    {
        SCOPED_TRACE(zoom);
        const wxImage idle =
            Render([&](wxGraphicsContext* gc) { u.DrawObjectDetails(gc, zoom, true); });
        EXPECT_EQ(At(idle, 22, 22), wxColour(0, 0, 0)) << "no status dot without a status";
        // DrawObjectDetails is called without DrawObject, so no fill lies underneath and the
        // bitmap stays black where the details paint nothing.
        EXPECT_EQ(At(idle, 0, 30), wxColour(0, 0, 0));
    }
    // No packet or tick is involved, so the red frame has to come from the override alone.
    u.SetChannelOverride(7, 255);
    for (float zoom : {0.01F, 1.0F, 4.0F})
    {
        SCOPED_TRACE(zoom);
        const wxImage held =
            Render([&](wxGraphicsContext* gc) { u.DrawObjectDetails(gc, zoom, true); });
        EXPECT_EQ(At(held, 0, 30), wxColour(255, 0, 0));
        EXPECT_EQ(At(held, 25, 30), wxColour(0, 0, 0)) << "the frame is not filled";
    }
}

TEST_F(UniverseDrawing, ShortCaptionNamesTheTypeAndTheNumber)
{
    struct Case
    {
        int type;
        unsigned id;
        bool hex;
        const char* caption;
    };
    // Art-Net 16 reads "10" in hexadecimal, and 16 + 1 = "17" in decimal, where counting starts at
    // one. The other types get no offset, and the unknown type 7 has no letter.
    const Case cases[] = {{tsUniverseTypes::Sacn, 5, false, "S 5"},
                          {tsUniverseTypes::Veldcast, 3, true, "N 3"},
                          {tsUniverseTypes::ArtNet, 16, true, "A 10"},
                          {tsUniverseTypes::ArtNet, 16, false, "A 17"},
                          {7, 4, false, "4"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.caption);
        // Set before the universe is made, so construction and caption both see the setting of
        // this case.
        gSettings.ArtNetHex = c.hex;
        tsUniverse u;
        u.SetUniverseType(c.type);
        u.SetUniverseNumber(c.id);
        EXPECT_EQ(u.GetShortCaption(), c.caption);
    }
}
} // namespace

} // namespace objects_universe_drawing_test
