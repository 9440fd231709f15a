// What a fixture shows of itself: its menu and the commands behind it (duplicate, replace,
// the local library), the report rows, the value texts of the fixture view and its detail
// rows, and the colour preview and matrix cells of the plan view.
#include <memory>

#include <gtest/gtest.h>
#include <wx/menu.h>

#include "FixtureLibrary/kbLibFixture.h"
#include "FixtureLibrary/kbLibParameter.h"
#include "Object/kbPool.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Fixtures/tsFixtureLibrary.h"
#include "TessraObjects/Fixtures/tsFixtureParameter.h"
#include "tessra/common/TessraObjects/DrawingKit.h"
#include "tessra/common/TessraObjects/FixtureFakes.h"

namespace objects_fixture_presentation_test
{
namespace
{
using fixture_fakes::FakeContext;
using fixture_fakes::FakeUniverse;

// The drawing library (tests/data/FixtureViews) as the program's library.
class PresentationTest : public testing_support::WxGuiTest
{
protected:
    // The base class is set up first and torn down last, so the library and the fixtures live
    // within its lifetime.
    void SetUp() override
    {
        testing_support::WxGuiTest::SetUp();
        m_Library.SetLibraryPath(testing_support::DataDir("FixtureViews") + "/fixture.txt");
        m_Library.SetCustomLibraryPath(wxString());
        // The global pointer refers to a member of this test object, which is why TearDown has to
        // reset it.
        gFixtureLibrary = &m_Library;
        // Patch texts name universes; the fake reads them back in their letter form.
        m_Context.m_Names.push_back({{0, 1}, "s1"});
    }
    void TearDown() override
    {
        // A replace callback may hold references to locals of a test body that has already
        // returned, so it is dropped before anything else.
        tsFixture::SetPresentation({});
        // The fixtures point to types in the library, so they go while the library is still in
        // place.
        m_Context.m_Pool.Clear(false, true);
        gFixtureLibrary = nullptr;
        testing_support::WxGuiTest::TearDown();
    }
    kbLibFixture* Type(const wxString& name, const wxString& mode = wxString())
    {
        return m_Library.FindFixture("Shop", name, mode);
    }
    // An empty patch text leaves the fixture unpatched. The fixture is handed to the pool, so
    // callers keep a plain reference and do not delete it.
    tsFixture& Make(const wxString& type, const wxString& patch = "s1.1",
                    const wxString& mode = wxString())
    {
        auto* f = new tsFixture;
        f->SetLibraryFixture(Type(type, mode));
        if (!patch.empty())
        {
            EXPECT_TRUE(f->GetPatch().SetPatchTexts(patch, nullptr));
        }
        f->UpdatePatch();
        m_Context.m_Pool.Add(f);
        return *f;
    }
    // Calls the handler directly with the event a chosen menu item would send; there is no parent
    // window.
    static void Run(tsFixture& fixture, int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        fixture.OnMenuCommand(command, nullptr);
    }

    // Collects the messages the commands raise, so that tests can count them and read their texts.
    testing_support::ScriptedMessageSink m_Sink;
    tsFixtureLibrary m_Library;
    FakeContext m_Context;
    // Bound from m_Context, so it has to be declared after it: members are initialised in the
    // order of their declaration.
    FakeUniverse& m_Universe = m_Context.Universe(0, 1);
};

TEST_F(PresentationTest, MenuOnlyWhileSelectedInItsOrder)
{
    tsFixture& fixture = Make("Dimmer");
    wxMenu idle;
    fixture.AddMenuItems(&idle);
    EXPECT_EQ(idle.GetMenuItemCount(), 0u);

    fixture.SetSelected(true, false);
    wxMenu menu;
    fixture.AddMenuItems(&menu);
    // The order is checked by position, and the numbers do not ascend: 6106 comes second.
    const int ids[] = {6100, 6106, 6101, 6102, 6103};
    ASSERT_EQ(menu.GetMenuItemCount(), std::size(ids));
    for (size_t i = 0; i < std::size(ids); ++i)
    {
        EXPECT_EQ(menu.FindItemByPosition(i)->GetId(), ids[i]) << i;
    }
    EXPECT_EQ(menu.FindItemByPosition(2)->GetItemLabelText(), "Duplicate Fixture");
    EXPECT_EQ(menu.FindItemByPosition(4)->GetHelp(),
              "Replace fixture(s) included in the .tsl file with the fixture from the local "
              "Fixture Library");
}

TEST_F(PresentationTest, ReportRowsEscapeTheirTexts)
{
    tsFixture& fixture = Make("Dimmer", "");
    fixture.SetId(7);
    // Holds the characters that HTML needs escaped, to show which outputs escape them.
    fixture.SetFixtureName("<b>&\"");
    EXPECT_EQ(fixture.GetHtmlHeader(),
              "<b>Fixtures</b>\n<p align=\"center\">\n<table width=\"100%\">\n"
              "<tr><td><b>ID</b></td><td><b>Name</b></td><td><b>Manufacturer<b></td>"
              "<td><b>Type<b></td><td><b>Mode<b></td><td><b>Patch<b></td>"
              "<td><b>Location<b></td><td><b>Note</b></td></tr>\n");
    const wxString row = fixture.GetHtmlRow();
    EXPECT_TRUE(row.StartsWith("<tr><td>7</td><td>&lt;b&gt;&amp;&quot;</td><td>Shop</td><td>"
                               "Dimmer</td><td>"))
        << row;
    // An empty note closes the row at once.
    EXPECT_TRUE(row.EndsWith("</td><td></td></tr>\n")) << row;
    EXPECT_EQ(fixture.GetHtmlFooter(), "</table></p>\n\n<hr/>\n");
    // The tree shows plain text, so the same name appears there unescaped.
    EXPECT_EQ(fixture.GetTreeLabel(), "#7 - <b>&\"");
}

TEST_F(PresentationTest, DuplicateTakesTheNextIdOffsetAndNoPatch)
{
    tsFixture& fixture = Make("Wash", "s1.10");
    fixture.SetId(7);
    fixture.SetFixtureName("Front wash");
    fixture.SetPosition(100, 40, false);
    fixture.SetSelected(true, false);
    // The copy is appended to the pool. It takes ID 7 + 1 and moves by 25 on both axes, so it does
    // not cover the original. It stays unpatched, or both fixtures would claim the same channels.
    Run(fixture, tsFixture::IdDuplicate);

    ASSERT_EQ(m_Context.m_Pool.GetCount(), 2u);
    auto* copy = dynamic_cast<tsFixture*>(m_Context.m_Pool.GetObjects().back());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetId(), 8u);
    EXPECT_EQ(copy->GetFixtureName(), "Front wash");
    EXPECT_DOUBLE_EQ(copy->GetX(), 125.0);
    EXPECT_DOUBLE_EQ(copy->GetY(), 65.0);
    EXPECT_EQ(copy->GetLibraryFixture(), fixture.GetLibraryFixture());
    EXPECT_EQ(copy->GetPatch().GetPartAddress(0), -1);
    EXPECT_GE(fixture.GetPatch().GetPartAddress(0), 0);
}

TEST_F(PresentationTest, ReplaceKeepsEveryPatchAndWarnsWhenTheTypeGrew)
{
    // Two fixtures of one type at different addresses show that a replacement keeps each one's own
    // patch instead of copying one to both.
    tsFixture& first = Make("Dimmer", "s1.1");
    tsFixture& second = Make("Dimmer", "s1.20");
    const wxString firstPatch = first.GetPatch().GetValueText();
    const wxString secondPatch = second.GetPatch().GetValueText();
    const int secondAddress = second.GetPatch().GetPartAddress(0);
    first.SetSelected(true, false);
    second.SetSelected(true, false);

    wxString title;
    tsFixture::Presentation presentation;
    // Takes the place of the wizard dialog: it notes the title and returns an unpatched Wash as
    // the pattern for the replacement.
    presentation.replaceWizard = [&](wxWindow*, const wxString& t)
    {
        title = t;
        auto replacement = std::make_unique<tsFixture>();
        replacement->SetLibraryFixture(Type("Wash"));
        replacement->SetFixtureName("Wash");
        return replacement;
    };
    tsFixture::SetPresentation(presentation);
    // The command is sent to the first fixture but works on the selection, so the second is
    // replaced too.
    Run(first, tsFixture::IdReplace);

    EXPECT_EQ(title, "Replace Shop Dimmer ");
    for (tsFixture* fixture : {&first, &second})
    {
        EXPECT_EQ(fixture->GetLibraryFixture(), Type("Wash"));
        EXPECT_EQ(fixture->GetType(), "Wash");
        EXPECT_EQ(fixture->GetFixtureName(), "Wash");
        // A Dimmer grows to the five parameters of a Wash (I R G B W), so more channels are taken
        // from the same start address. That is what the warning is for, and it comes once for both
        // fixtures.
        EXPECT_EQ(fixture->GetParameters().size(), 5u);
    }
    EXPECT_EQ(first.GetPatch().GetValueText(), firstPatch);
    EXPECT_EQ(second.GetPatch().GetValueText(), secondPatch);
    EXPECT_EQ(second.GetPatch().GetPartAddress(0), secondAddress);
    EXPECT_NE(first.GetPatch().GetPartAddress(0), secondAddress);
    ASSERT_EQ(m_Sink.Shown().size(), 1u);
    EXPECT_EQ(m_Sink.Shown()[0].caption, "Warning");

    // Cancelled: nothing changes, nothing is asked.
    presentation.replaceWizard = [](wxWindow*, const wxString&) { return nullptr; };
    tsFixture::SetPresentation(presentation);
    Run(first, tsFixture::IdReplace);
    EXPECT_EQ(first.GetType(), "Wash");
    EXPECT_EQ(m_Sink.Shown().size(), 1u);
}

TEST_F(PresentationTest, LocalLibraryRebindsFoundTypesAndNamesTheMissingOnes)
{
    tsFixture& known = Make("Wash", "s1.1");
    tsFixture& twin = Make("Wash", "s1.20");
    // Types stored with the show that the local library lacks: named once each.
    auto gone = std::make_shared<kbLibFixture>();
    gone->SetManufacturer("Old");
    gone->SetName("Lamp");
    gone->SetMode("8ch");
    m_Library.AddFixture(gone);
    tsFixture& lost = Make("Dimmer", "s1.40");
    lost.SetLibraryFixture(gone.get());
    tsFixture& lostToo = Make("Dimmer", "s1.41");
    lostToo.SetLibraryFixture(gone.get());
    for (tsFixture* f : {&known, &twin, &lost, &lostToo})
    {
        f->SetSelected(true, false);
    }
    const wxString patch = twin.GetPatch().GetValueText();
    // The command is sent to one fixture and handles the four selected ones.
    Run(known, tsFixture::IdUseLocalLibrary);

    EXPECT_EQ(twin.GetLibraryFixture(), Type("Wash"));
    EXPECT_EQ(twin.GetPatch().GetValueText(), patch);
    EXPECT_EQ(twin.GetParameters().size(), 5u);
    EXPECT_EQ(lost.GetLibraryFixture(), gone.get()) << "a missing type stays as stored";
    ASSERT_EQ(m_Sink.Shown().size(), 1u);
    // One line break means an opening line and a single entry, although two fixtures use the
    // missing type.
    EXPECT_EQ(m_Sink.Shown()[0].text.Freq('\n'), 1) << m_Sink.Shown()[0].text;
    EXPECT_TRUE(m_Sink.Shown()[0].text.EndsWith("Old Lamp 8ch")) << m_Sink.Shown()[0].text;
}

TEST_F(PresentationTest, ValueTextsByDisplayMode)
{
    const kbLibParameter* gobo = Type("Gobo Spot", "Standard")->GetParameterAt(1);
    ASSERT_NE(gobo, nullptr);
    // Mode 0 gives the plain number, 1 hexadecimal, 2 percent (128 * 100 / 255 = 50.2, shown as
    // 50%) and 3 the name the parameter has for the value. Without a parameter mode 3 falls back
    // to the number, while mode 4 gives an empty text here.
    const struct
    {
        int value;
        int mode;
        const kbLibParameter* parameter;
        const char* text;
    } cases[] = {
        {128, 2, nullptr, "50%"}, {255, 1, nullptr, "FF"},  {10, 0, nullptr, "10"},
        {150, 3, gobo, "Stars"},  {150, 3, nullptr, "150"}, {150, 4, gobo, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.value << " mode " << c.mode);
        EXPECT_EQ(tsFixture::ValueText(c.value, c.mode, c.parameter), c.text);
    }
}

// Two cases are kept apart: a patched fixture whose universe has no data yet, and a fixture with
// no patch at all. The cell and the detail row use different texts for them.
TEST_F(PresentationTest, UnfedUniverseShowsNotAvailableAndDashes)
{
    tsFixture& fixture = Make("Gobo Spot", "s1.5", "Standard");
    auto* unpatched = new tsFixture;
    unpatched->SetLibraryFixture(Type("Dimmer"));
    m_Context.m_Pool.Add(unpatched);

    EXPECT_EQ(fixture.GetCellText(0, 0), "N/A");
    EXPECT_EQ(fixture.GetDetailValueText(0), "-");
    EXPECT_EQ(unpatched->GetCellText(0, 0), "Unpatched");
    EXPECT_EQ(unpatched->GetDetailValueText(0), "");

    // The fixture starts at address 5, so its parameter 1 listens to address 6.
    m_Universe.Receive(6, 150);
    EXPECT_EQ(fixture.GetCellText(1, 3), "Stars");
    EXPECT_EQ(fixture.GetDetailValueText(1), "150");
    // The override index counts from 0, so 5 is the same channel as address 6.
    m_Universe.SetChannelOverride(5, 30);
    int override = -1;
    bool overridden = false;
    // The cell keeps showing the received 150 and hands the override back separately, whereas the
    // detail row shows the override itself and sets a flag.
    EXPECT_EQ(fixture.GetCellText(1, 0, &override), "150");
    EXPECT_EQ(override, 30);
    EXPECT_EQ(fixture.GetDetailValueText(1, &overridden), "30");
    EXPECT_TRUE(overridden);
}

TEST_F(PresentationTest, PreviewColourOfEachColourSystem)
{
    tsFixture& mixer = Make("Mixer", "s1.1");   // I C M Y at 1-4
    tsFixture& wash = Make("Wash", "s1.11");    // I R G B W at 11-15
    tsFixture& dimmer = Make("Dimmer", "s1.21"); // I at 21
    wxColour colour;
    EXPECT_FALSE(mixer.GetPreviewColour(colour)) << "no data: nothing drawn";

    // Pairs of address and value. For the Mixer the colours are complements of C, M and Y: 255 -
    // 0, 255 - 255 and 255 - 55 give (255, 0, 200) at full intensity.
    const int values[][2] = {{1, 255}, {2, 0},    {3, 255},  {4, 55},   {11, 128}, {12, 200},
                             {13, 100}, {14, 0},  {15, 255}, {21, 77}};
    for (const auto& v : values)
    {
        m_Universe.Receive(v[0], v[1]);
    }
    // RGB at I = 128 halved, plus W = 255 * 128 / 510 = 64; grey is the dimmer's value.
    const struct
    {
        tsFixture* fixture;
        wxColour colour;
    } cases[] = {
        {&mixer, wxColour(255, 0, 200)},
        {&wash, wxColour(200 * 128 / 255 / 2 + 64, 100 * 128 / 255 / 2 + 64, 64)},
        {&dimmer, wxColour(77, 77, 77)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fixture->GetType().ToStdString());
        ASSERT_TRUE(c.fixture->GetPreviewColour(colour));
        EXPECT_EQ(colour, c.colour);
        // The plan view fills a circle centred at (22, 22) with it.
        const wxImage picture = drawing_kit::Render(
            60, 60, [&](wxGraphicsContext* gc) { c.fixture->DrawObjectDetails(gc, 1.0F, false); });
        EXPECT_EQ(drawing_kit::At(picture, 22, 22), c.colour);
        // A point outside the circle keeps the background, so the colour has not filled the whole
        // picture.
        EXPECT_EQ(drawing_kit::At(picture, 45, 45), *wxBLACK);
    }
}

// The plan view repaints a fixture when its stamp moves: for what its preview shows, not for
// every channel of its universe.
TEST_F(PresentationTest, LiveStampFollowsThePreview)
{
    tsFixture& wash = Make("Wash", "s1.11"); // I R G B W at 11-15
    tsFixture& cube = Make("Cube", "s1.21");
    const float zoom = 1.0F;
    const std::uint64_t unfed = wash.GetLiveStamp(zoom, false);
    // Address 100 belongs to neither fixture, but the first data make the whole universe readable:
    // the Wash goes from no preview to a black one, and its stamp has to move.
    m_Universe.Receive(100, 99); // data arrive: a black preview is drawn now
    const std::uint64_t dark = wash.GetLiveStamp(zoom, false);
    EXPECT_NE(unfed, dark);
    m_Universe.Receive(100, 98); // a channel no fixture uses
    EXPECT_EQ(dark, wash.GetLiveStamp(zoom, false));
    for (const auto& v : {std::pair{11, 128}, {12, 200}, {13, 100}, {14, 0}, {15, 255}})
    {
        m_Universe.Receive(v.first, v.second);
    }
    const std::uint64_t lit = wash.GetLiveStamp(zoom, false);
    EXPECT_NE(dark, lit);
    m_Universe.Receive(12, 200); // the same value again
    EXPECT_EQ(lit, wash.GetLiveStamp(zoom, false));
    // Green becomes 101 * 128 / 255 = 50 in integers, the same as for 100, so the drawn colour and
    // the stamp stay as they were.
    m_Universe.Receive(13, 101); // too little to change the colour drawn
    EXPECT_EQ(lit, wash.GetLiveStamp(zoom, false));
    // 200 * 128 / 255 = 100 lifts green from 89 to 114, which is visible and must move the stamp.
    m_Universe.Receive(13, 200);
    EXPECT_NE(lit, wash.GetLiveStamp(zoom, false));
    // The close details and the matrix cells show too much to stamp.
    EXPECT_EQ(kbCanvasObjectWithProperties::AlwaysLive, wash.GetLiveStamp(0.01F, false));
    EXPECT_EQ(kbCanvasObjectWithProperties::AlwaysLive, cube.GetLiveStamp(zoom, true));
    // The same fixture has an ordinary stamp as soon as its matrix cells are not drawn.
    EXPECT_NE(kbCanvasObjectWithProperties::AlwaysLive, cube.GetLiveStamp(zoom, false));
}

TEST_F(PresentationTest, MatrixCellsFillTheirSquares)
{
    tsFixture& cube = Make("Cube", "s1.1");
    ASSERT_TRUE(cube.GetLibraryFixture()->HasMatrix());
    ASSERT_EQ(cube.GetLibraryFixture()->GetCells().size(), 9u);
    // Address 1 is the intensity. At full it leaves the cell colours undimmed, so they can be
    // compared with the raw values.
    m_Universe.Receive(1, 255);
    // Cell k gets red 20 k + 20, green 0, blue 200.
    for (int k = 0; k < 9; ++k)
    {
        // The cells take three addresses each from 2 on, so cell 8 ends at 4 + 24 = 28. Red
        // differs from cell to cell, which shows up a cell drawn in the wrong square.
        m_Universe.Receive(2 + 3 * k, 20 * k + 20);
        m_Universe.Receive(3 + 3 * k, 0);
        m_Universe.Receive(4 + 3 * k, 200);
    }
    const wxImage picture = drawing_kit::Render(
        60, 60, [&](wxGraphicsContext* gc) { cube.DrawObjectDetails(gc, 1.0F, true); });
    // Side (81 - 3) * 50 / 3 = 1300 hundredths; cell (cx, cy) is centred at 40 cx + 2.5.
    int found = 0;
    // Position and channel are both looked up from the cell's red parameter, so the check does not
    // depend on the order in which the library lists its cells.
    for (const auto& cell : cube.GetLibraryFixture()->GetCells())
    {
        const kbLibParameter* red = cell[0].get();
        const int cx = static_cast<int>(red->GetCellX() * 40 + 2.5);
        const int cy = static_cast<int>(red->GetCellY() * 40 + 2.5);
        // The bound channel counts from 0 and GetChannelValue from 1, hence the + 1.
        const int value = m_Universe.GetChannelValue(cube.FindParameterByLibParameter(red)->GetBoundChannel() + 1);
        // The picture is 60 pixels wide and high: a cell coordinate of 1 is centred at 42, while 2
        // gives 82 and lies outside.
        if (cx < 60 && cy < 60)
        {
            EXPECT_EQ(drawing_kit::At(picture, cx, cy), wxColour(value, 0, 200)) << cx << "," << cy;
            ++found;
        }
    }
    // Without this the test would pass even if no cell fell inside the picture and nothing had
    // been compared.
    EXPECT_GE(found, 1);
}
} // namespace
} // namespace objects_fixture_presentation_test
