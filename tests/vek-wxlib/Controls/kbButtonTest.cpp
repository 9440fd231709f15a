#include "Controls/kbButton.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>

#include "support/TestPaths.h"
#include "support/WxTest.h"

using testing_support::PumpEvents;

TEST(ButtonColours, ShiftColourMakesThePressedFace)
{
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
        EXPECT_EQ(kbButton::ShiftColour(c.in).Alpha(), 255);
    }
}

TEST(ButtonIcon, WhiteningInsertsFillBeforeClassAndAfterPath)
{
    EXPECT_EQ(kbButton::WhitenSvgText("<g class=\"a\"><path d=\"M0\"/><g class=\"b\"/>"),
              "<g fill=\"white\" class=\"a\"><path fill=\"white\" d=\"M0\"/>"
              "<g fill=\"white\" class=\"b\"/>");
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
        if (IsSkipped())
        {
            return;
        }
        m_frame = new wxFrame(nullptr, wxID_ANY, "button");
        m_button = new kbButton(m_frame, 6001, "Go", 80, 30);
        m_button->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
            ++m_clicks;
            m_lastId = e.GetId();
            EXPECT_EQ(e.GetEventObject(), m_button);
        });
        m_frame->Show();
        PumpEvents(50);
    }
    void TearDown() override
    {
        if (m_frame != nullptr)
        {
            m_frame->Destroy();
            PumpEvents();
        }
    }
    void Mouse(wxEventType type, int x = 10, int y = 10)
    {
        wxMouseEvent e(type);
        e.SetPosition(wxPoint(x, y));
        e.SetEventObject(m_button);
        m_button->GetEventHandler()->ProcessEvent(e);
    }

    wxFrame* m_frame = nullptr;
    kbButton* m_button = nullptr;
    int m_clicks = 0;
    int m_lastId = 0;
};
} // namespace

TEST_F(Button, PressAndReleaseClicksOnce)
{
    Mouse(wxEVT_LEFT_DOWN);
    EXPECT_TRUE(m_button->IsPressed());
    EXPECT_EQ(m_button->GetDrawState(), 1);
    Mouse(wxEVT_LEFT_UP);
    EXPECT_FALSE(m_button->IsPressed());
    EXPECT_EQ(m_clicks, 1);
    EXPECT_EQ(m_lastId, 6001);
}

TEST_F(Button, DisabledOrHiddenButtonIgnoresThePress)
{
    m_button->Enable(false);
    Mouse(wxEVT_LEFT_DOWN);
    Mouse(wxEVT_LEFT_UP);
    EXPECT_FALSE(m_button->IsPressed());
    EXPECT_EQ(m_button->GetDrawState(), 2);
    m_button->Enable(true);
    m_button->Hide();
    Mouse(wxEVT_LEFT_DOWN);
    Mouse(wxEVT_LEFT_UP);
    EXPECT_FALSE(m_button->IsPressed());
    EXPECT_EQ(m_clicks, 0);
}

TEST_F(Button, LeavingBeforeTheReleaseSendsNothing)
{
    Mouse(wxEVT_ENTER_WINDOW);
    EXPECT_TRUE(m_button->IsHover());
    Mouse(wxEVT_LEFT_DOWN);
    Mouse(wxEVT_LEAVE_WINDOW);
    EXPECT_FALSE(m_button->IsPressed());
    EXPECT_FALSE(m_button->IsHover());
    EXPECT_EQ(m_clicks, 0); // the release happens outside, where the button never sees it
}

TEST_F(Button, DoubleClickCountsAsTwoClicks)
{
    Mouse(wxEVT_LEFT_DOWN);
    Mouse(wxEVT_LEFT_UP);
    Mouse(wxEVT_LEFT_DCLICK);
    Mouse(wxEVT_LEFT_UP);
    EXPECT_EQ(m_clicks, 2);
}

TEST_F(Button, KeysAreConsumed)
{
    bool reached = false;
    m_frame->Bind(wxEVT_CHAR, [&](wxKeyEvent&) { reached = true; });
    for (wxEventType type : {wxEVT_KEY_DOWN, wxEVT_KEY_UP, wxEVT_CHAR})
    {
        wxKeyEvent key(type);
        key.m_keyCode = WXK_RETURN;
        key.SetEventObject(m_button);
        EXPECT_TRUE(m_button->GetEventHandler()->ProcessEvent(key));
    }
    EXPECT_EQ(m_clicks, 0);
    EXPECT_FALSE(reached);
}

TEST_F(Button, FixedWidthStaysWhateverTheWindowSize)
{
    auto* b = new kbButton(m_frame, wxID_ANY, "x", 60, -1);
    EXPECT_EQ(b->GetMinSize(), wxSize(60, 25));
    b->SetSize(100, 40);
    PumpEvents(20);
    EXPECT_EQ(b->GetDrawSize(), wxSize(60, 40));
    b->SetScale(2.0f);
    EXPECT_EQ(b->GetMinSize(), wxSize(60, 50));
    EXPECT_EQ(b->GetDrawSize(), wxSize(60, 40)); // the unset height is kept, never -1
}

TEST_F(Button, SettersFollowTheirMasks)
{
    m_button->SetFaceColours(wxColour(240, 240, 240), kbButton::MaskPressed);
    EXPECT_EQ(m_button->GetFaceColour(1), wxColour(215, 215, 215));
    m_button->SetFaceColours(wxColour(1, 2, 3), kbButton::MaskNormal | kbButton::MaskSelected |
                                                    kbButton::MaskIcon);
    EXPECT_EQ(m_button->GetFaceColour(0), wxColour(1, 2, 3));
    EXPECT_EQ(m_button->GetFaceColour(3), wxColour(1, 2, 3));
    EXPECT_EQ(m_button->GetIconColour(), wxColour(1, 2, 3));
    EXPECT_NE(m_button->GetFaceColour(2), wxColour(1, 2, 3));
    m_button->SetLabels("Off", kbButton::MaskDisabled);
    m_button->SetLabel("On");
    EXPECT_EQ(m_button->GetLabelAt(2), "On");
    m_button->SetBorderColours(*wxRED, kbButton::MaskHover);
    EXPECT_EQ(m_button->GetBorderColour(4), *wxRED);
    const wxColour windowBack = m_button->wxWindow::GetBackgroundColour();
    m_button->SetBackgroundColour(wxColour(70, 70, 70));
    EXPECT_EQ(m_button->GetCornerColour(), wxColour(70, 70, 70));
    EXPECT_EQ(m_button->wxWindow::GetBackgroundColour(), windowBack);
    m_button->m_Selected = true;
    EXPECT_EQ(m_button->GetDrawState(), 3);
}

TEST_F(Button, IconIsWhitenedAndTintedInTheIconColour)
{
    m_button->SetFaceColours(wxColour(255, 0, 0), kbButton::MaskIcon);
    m_button->LoadSvgIcon(testing_support::DataDir("vek-wxlib/Controls") + "/icon-class.svg");
    ASSERT_TRUE(m_button->HasIcon());
    m_button->RenderIcon(16);
    const wxImage icon = m_button->GetIconBitmap().ConvertToImage();
    ASSERT_EQ(icon.GetWidth(), 16);
    EXPECT_EQ(icon.GetRed(8, 8), 255);
    EXPECT_EQ(icon.GetGreen(8, 8), 0);
    EXPECT_EQ(icon.GetBlue(8, 8), 0);
    // A missing file keeps the icon.
    m_button->LoadSvgIcon("/nonexistent/icon.svg");
    EXPECT_TRUE(m_button->HasIcon());
}
