/*
 * Checks a custom button in two ways. Plain tests call its static colour and SVG text helpers and
 * need no window. The others run on a real button in a shown frame: the fixture builds both, feeds
 * the button hand-made mouse and key events, and counts the clicks that come back through a bound
 * handler. The tests then compare that count, the draw state, the colours and the sizes with fixed
 * values. Pumping the event loop lets showing, painting and deferred destruction happen between
 * steps.
 */
#include "Controls/kbButton.h"

#include <gtest/gtest.h>

#include <memory>
#include <wx/frame.h>
#include <wx/image.h>

#include "support/TestPaths.h"
#include "support/WxTest.h"

using testing_support::PumpEvents;

TEST(ButtonColours, ShiftColourMakesThePressedFace)
{
    // The shift is 25 per channel. Near-white colours go darker, 240 to 215, but one low channel
    // is enough to turn the shift upwards: (240, 100, 240) becomes (255, 125, 255), with 265 held
    // at 255.
    struct Case
    {
        wxColour in, out;
    } cases[] = {
        {wxColour(240, 240, 240), wxColour(215, 215, 215)},
        {wxColour(240, 100, 240), wxColour(255, 125, 255)},
        {wxColour(0, 0, 109), wxColour(25, 25, 134)},
        {wxColour(250, 5, 0), wxColour(255, 30, 25)},
        {wxColour(255, 255, 255), wxColour(230, 230, 230)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.in.Red() << "," << c.in.Green() << "," << c.in.Blue());
        EXPECT_EQ(kbButton::ShiftColour(c.in), c.out);
        // The inputs are opaque, and the shift must neither move the alpha nor drop it.
        EXPECT_EQ(kbButton::ShiftColour(c.in).Alpha(), 255);
    }
}

TEST(ButtonIcon, WhiteningInsertsFillBeforeClassAndAfterPath)
{
    // The fill goes directly after the tag name, so the attributes that were there stay in place
    // behind it. Both g elements change, which shows that the replacement does not stop at the
    // first match.
    EXPECT_EQ(kbButton::WhitenSvgText("<g class=\"a\"><path d=\"M0\"/><g class=\"b\"/>"),
              "<g fill=\"white\" class=\"a\"><path fill=\"white\" d=\"M0\"/>"
              "<g fill=\"white\" class=\"b\"/>");
    // Text with neither a path nor a g with a class comes back unchanged.
    EXPECT_EQ(kbButton::WhitenSvgText("<rect/>"), "<rect/>");
}

namespace
{
class Button : public testing_support::WxGuiTest
{
protected:
    void SetUp() override
    {
        WxGuiTest::SetUp();
        // A skip in the base SetUp only returns from that function, so this one has to test for it
        // and leave too. TearDown still runs afterwards, which is why the pointers start as null
        // and the frame is checked there.
        if (IsSkipped())
        {
            return;
        }
        m_Frame = new wxFrame(nullptr, wxID_ANY, "button");
        m_Button = new kbButton(m_Frame, 6001, "Go", 80, 30);
        // The handler writes to the fixture, so the button has to be gone before the fixture is.
        // TearDown sees to that by destroying the frame, which owns the button.
        m_Button->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
            ++m_Clicks;
            m_LastId = e.GetId();
            EXPECT_EQ(e.GetEventObject(), m_Button);
        });
        m_Frame->Show();
        PumpEvents(50);
    }
    void TearDown() override
    {
        if (m_Frame != nullptr)
        {
            // Destroying a top-level window is deferred to idle time; the pump lets it finish
            // while the members used by the handler still exist.
            m_Frame->Destroy();
            PumpEvents();
        }
    }
    // Hands the event straight to the button and returns when it is handled, so a test can check
    // the result on the next line without pumping. The default point (10, 10) lies inside the 80
    // by 30 button.
    void Mouse(wxEventType type, int x = 10, int y = 10)
    {
        wxMouseEvent e(type);
        e.SetPosition(wxPoint(x, y));
        e.SetEventObject(m_Button);
        m_Button->GetEventHandler()->ProcessEvent(e);
    }

    wxFrame* m_Frame = nullptr;
    kbButton* m_Button = nullptr;
    int m_Clicks = 0;
    int m_LastId = 0;
};
} // namespace

TEST_F(Button, PressAndReleaseClicksOnce)
{
    Mouse(wxEVT_LEFT_DOWN);
    EXPECT_TRUE(m_Button->IsPressed());
    // Draw states share their numbers with the per-state colours and labels: 0 normal, 1 pressed,
    // 2 disabled, 3 selected, 4 hover.
    EXPECT_EQ(m_Button->GetDrawState(), 1);
    Mouse(wxEVT_LEFT_UP);
    EXPECT_FALSE(m_Button->IsPressed());
    EXPECT_EQ(m_Clicks, 1);
    EXPECT_EQ(m_LastId, 6001);
}

TEST_F(Button, DisabledOrHiddenButtonIgnoresThePress)
{
    m_Button->Enable(false);
    Mouse(wxEVT_LEFT_DOWN);
    Mouse(wxEVT_LEFT_UP);
    EXPECT_FALSE(m_Button->IsPressed());
    EXPECT_EQ(m_Button->GetDrawState(), 2);
    // Enabled again before hiding, so that the second press is refused for being hidden and not
    // for being disabled.
    m_Button->Enable(true);
    m_Button->Hide();
    Mouse(wxEVT_LEFT_DOWN);
    Mouse(wxEVT_LEFT_UP);
    EXPECT_FALSE(m_Button->IsPressed());
    EXPECT_EQ(m_Clicks, 0);
}

// The toolbar's update-UI handlers enable every tool after each idle: only a change of the
// state may paint, else the frame repaints all the time.
TEST_F(Button, EnablingToTheSameStatePaintsNothing)
{
    // Paints still due from showing the frame must be over before the counter is bound, or they
    // would be counted.
    PumpEvents(50);
    // the handler stays bound while the fixture pumps its last events, after this body ended
    auto paints = std::make_shared<int>(0);
    m_Button->Bind(wxEVT_PAINT,
                   [paints](wxPaintEvent& e)
                   {
                       ++*paints;
                       // Skipping passes the event on to the button's own paint handling, so
                       // counting does not replace the drawing.
                       e.Skip();
                   });
    for (int i = 0; i < 5; ++i)
    {
        // The return value tells whether the state changed; the button is already enabled, so all
        // five calls return false.
        EXPECT_FALSE(m_Button->Enable(true));
    }
    PumpEvents(50);
    EXPECT_EQ(0, *paints);
    // Nothing is pumped between this call and the count below, so the paint has to happen inside
    // Enable itself.
    EXPECT_TRUE(m_Button->Enable(false));
    EXPECT_GE(*paints, 1) << "a real change is drawn at once";
    EXPECT_EQ(m_Button->GetDrawState(), 2);
}

TEST_F(Button, LeavingBeforeTheReleaseSendsNothing)
{
    Mouse(wxEVT_ENTER_WINDOW);
    EXPECT_TRUE(m_Button->IsHover());
    Mouse(wxEVT_LEFT_DOWN);
    Mouse(wxEVT_LEAVE_WINDOW);
    EXPECT_FALSE(m_Button->IsPressed());
    EXPECT_FALSE(m_Button->IsHover());
    EXPECT_EQ(m_Clicks, 0); // the release happens outside, where the button never sees it
}

TEST_F(Button, DoubleClickCountsAsTwoClicks)
{
    Mouse(wxEVT_LEFT_DOWN);
    Mouse(wxEVT_LEFT_UP);
    // The toolkit reports the second press of a quick pair as a double click in place of a left
    // down. The button must treat it as a press, or fast clicking would lose every other click.
    Mouse(wxEVT_LEFT_DCLICK);
    Mouse(wxEVT_LEFT_UP);
    EXPECT_EQ(m_Clicks, 2);
}

TEST_F(Button, KeysAreConsumed)
{
    bool reached = false;
    m_Frame->Bind(wxEVT_CHAR, [&](wxKeyEvent&) { reached = true; });
    for (wxEventType type : {wxEVT_KEY_DOWN, wxEVT_KEY_UP, wxEVT_CHAR})
    {
        wxKeyEvent key(type);
        key.m_keyCode = WXK_RETURN;
        key.SetEventObject(m_Button);
        // ProcessEvent returns true only if a handler took the event and did not skip it. Return
        // is the key used because it would press an ordinary button, while here the click count
        // must stay 0.
        EXPECT_TRUE(m_Button->GetEventHandler()->ProcessEvent(key));
    }
    EXPECT_EQ(m_Clicks, 0);
    EXPECT_FALSE(reached);
}

TEST_F(Button, FixedWidthStaysWhateverTheWindowSize)
{
    // A height of -1 means unset. The minimum height is then 25 times the scale, so 50 at scale 2,
    // while the given width of 60 is not scaled.
    auto* b = new kbButton(m_Frame, wxID_ANY, "x", 60, -1);
    EXPECT_EQ(b->GetMinSize(), wxSize(60, 25));
    b->SetSize(100, 40);
    PumpEvents(20);
    // The drawn width keeps to the fixed 60 although the window is 100 wide; the drawn height,
    // being unset, follows the window's 40.
    EXPECT_EQ(b->GetDrawSize(), wxSize(60, 40));
    b->SetScale(2.0f);
    EXPECT_EQ(b->GetMinSize(), wxSize(60, 50));
    EXPECT_EQ(b->GetDrawSize(), wxSize(60, 40)); // the unset height is kept, never -1
}

TEST_F(Button, SettersFollowTheirMasks)
{
    // The pressed mask stores the shifted colour, 240 to 215, and not the one passed in. The masks
    // set below store the colour as given.
    m_Button->SetFaceColours(wxColour(240, 240, 240), kbButton::MaskPressed);
    EXPECT_EQ(m_Button->GetFaceColour(1), wxColour(215, 215, 215));
    m_Button->SetFaceColours(wxColour(1, 2, 3), kbButton::MaskNormal | kbButton::MaskSelected |
                                                    kbButton::MaskIcon);
    EXPECT_EQ(m_Button->GetFaceColour(0), wxColour(1, 2, 3));
    EXPECT_EQ(m_Button->GetFaceColour(3), wxColour(1, 2, 3));
    EXPECT_EQ(m_Button->GetIconColour(), wxColour(1, 2, 3));
    // Disabled was not in the mask, so its face must not have changed.
    EXPECT_NE(m_Button->GetFaceColour(2), wxColour(1, 2, 3));
    m_Button->SetLabels("Off", kbButton::MaskDisabled);
    // SetLabel also overwrites the disabled label that was set on its own just before, so a label
    // for one state has to be set after it.
    m_Button->SetLabel("On");
    EXPECT_EQ(m_Button->GetLabelAt(2), "On");
    m_Button->SetBorderColours(*wxRED, kbButton::MaskHover);
    EXPECT_EQ(m_Button->GetBorderColour(4), *wxRED);
    // The qualified call reads the colour kept by the base window. SetBackgroundColour on the
    // button changes only the corner colour and must leave that one alone.
    const wxColour windowBack = m_Button->wxWindow::GetBackgroundColour();
    m_Button->SetBackgroundColour(wxColour(70, 70, 70));
    EXPECT_EQ(m_Button->GetCornerColour(), wxColour(70, 70, 70));
    EXPECT_EQ(m_Button->wxWindow::GetBackgroundColour(), windowBack);
    m_Button->m_Selected = true;
    EXPECT_EQ(m_Button->GetDrawState(), 3);
}

TEST_F(Button, IconIsWhitenedAndTintedInTheIconColour)
{
    m_Button->SetFaceColours(wxColour(255, 0, 0), kbButton::MaskIcon);
    m_Button->LoadSvgIcon(testing_support::DataDir("vek-wxlib/Controls") + "/icon-class.svg");
    ASSERT_TRUE(m_Button->HasIcon());
    m_Button->RenderIcon(16);
    const wxImage icon = m_Button->GetIconBitmap().ConvertToImage();
    ASSERT_EQ(icon.GetWidth(), 16);
    // The pixel (8, 8) is the middle of the 16 by 16 icon. It must be pure red, with nothing left
    // of the colour in the SVG file.
    EXPECT_EQ(icon.GetRed(8, 8), 255);
    EXPECT_EQ(icon.GetGreen(8, 8), 0);
    EXPECT_EQ(icon.GetBlue(8, 8), 0);
    // A missing file keeps the icon.
    m_Button->LoadSvgIcon("/nonexistent/icon.svg");
    EXPECT_TRUE(m_Button->HasIcon());
}
