/*
 * Checks the mapping between value and thumb position of a custom slider, and how mouse input
 * changes the value. The fixture keeps a shown frame; each test puts a slider of known size in it,
 * sends events straight to it and reads the value back. Sliders built by Make also count their
 * slider events, since a press, a drag and a release differ in when they send one.
 */
#include "Controls/kbSlider.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "support/WxTest.h"

using testing_support::PumpEvents;

namespace
{
class Slider : public testing_support::WxGuiTest
{
protected:
    void SetUp() override
    {
        WxGuiTest::SetUp();
        if (IsSkipped())
        {
            return;
        }
        m_Frame = new wxFrame(nullptr, wxID_ANY, "slider", wxDefaultPosition, wxSize(400, 200));
        m_Frame->Show();
        PumpEvents(30);
    }
    void TearDown() override
    {
        if (m_Frame != nullptr)
        {
            m_Frame->Destroy();
            PumpEvents();
        }
    }
    // The frame owns the slider, so tests never delete it. A height of -1 is passed on to the
    // slider as unset, but the window still gets 22 pixels.
    kbSlider* Make(int width, int height, int value = 0, int minimum = 0, int maximum = 255)
    {
        auto* s = new kbSlider(m_Frame, 6010, value, minimum, maximum, width, height);
        s->Bind(wxEVT_SLIDER, [this](wxCommandEvent& e) {
            ++m_Events;
            EXPECT_EQ(e.GetId(), 6010);
        });
        s->SetSize(width, height == -1 ? 22 : height);
        PumpEvents(10);
        return s;
    }
    void Mouse(kbSlider* s, wxEventType type, int x, int y, bool leftDown = true)
    {
        wxMouseEvent e(type);
        e.SetPosition(wxPoint(x, y));
        // The event carries the state of the left button as a real one would: held during a press
        // or drag, up on the release, for which the tests pass false.
        e.SetLeftDown(leftDown);
        e.SetEventObject(s);
        s->GetEventHandler()->ProcessEvent(e);
    }

    wxFrame* m_Frame = nullptr;
    int m_Events = 0;
};
} // namespace

TEST_F(Slider, ThumbPositionFollowsTheValue)
{
    kbSlider* s = Make(224, 22);
    ASSERT_EQ(s->GetTrackLength(), 222);
    struct Case
    {
        // The thumb centre stays 10 pixels from both ends of the 222 pixel track, which leaves 202
        // for the range. Value 128 gives 10 + 128 / 255 * 202 = 111.4, so 111.
        int value, position;
    } cases[] = {{0, 10}, {128, 111}, {255, 212}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        s->SetValue(c.value);
        EXPECT_EQ(s->GetThumbPosition(), c.position);
    }
}

TEST_F(Slider, SetValueDoesNotClampOrSendEvents)
{
    kbSlider* s = Make(224, 22);
    s->SetValue(400);
    EXPECT_EQ(s->m_Value, 400);
    // 400 of 255 puts the thumb at about 326, past the track's 222: range checks are up to the
    // caller.
    EXPECT_GT(s->GetThumbPosition(), s->GetTrackLength());
    EXPECT_EQ(m_Events, 0);
}

TEST_F(Slider, PressOnTheThumbSendsOneEventOnRelease)
{
    // Value 128 puts the thumb at 111, exactly where the press lands. Taking hold of it must not
    // recompute the value, since the same point read as a track click gives 127.
    kbSlider* s = Make(224, 22, 128);
    Mouse(s, wxEVT_LEFT_DOWN, 111, 10);
    EXPECT_TRUE(s->IsDragging());
    EXPECT_EQ(m_Events, 0);
    Mouse(s, wxEVT_LEFT_UP, 111, 10, false);
    EXPECT_EQ(m_Events, 1);
    EXPECT_EQ(s->m_Value, 128);
    EXPECT_FALSE(s->IsDragging());
}

TEST_F(Slider, ClickOnTheTrackJumpsThere)
{
    kbSlider* s = Make(224, 22, 0);
    Mouse(s, wxEVT_LEFT_DOWN, 111, 10);
    // The thumb is at 10, so this press hits the bare track: the jump sends one event and the
    // release a second.
    EXPECT_EQ(m_Events, 1);
    EXPECT_EQ(s->m_Value, 127); // trunc((111 - 10) / 202 * 255)
    Mouse(s, wxEVT_LEFT_UP, 111, 10, false);
    EXPECT_EQ(m_Events, 2);
}

TEST_F(Slider, DragFollowsTheMouseAndClampsAtTheEnds)
{
    kbSlider* s = Make(224, 22, 0);
    Mouse(s, wxEVT_LEFT_DOWN, 10, 10);
    struct Case
    {
        // Points beyond the thumb's travel, 10 to 212, stick to 0 or 255. The last case comes back
        // from 500 to show that the drag survives an overshoot: (60 - 10) / 202 * 255 = 63.1, so
        // 63.
        int x, value;
    } cases[] = {{-50, 0}, {3, 0}, {212, 255}, {500, 255}, {60, 63}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        Mouse(s, wxEVT_MOTION, c.x, 10);
        EXPECT_EQ(s->m_Value, c.value);
    }
    Mouse(s, wxEVT_LEFT_UP, 60, 10, false);
    EXPECT_FALSE(s->IsDragging());
}

TEST_F(Slider, PressFarFromTheTrackIsIgnored)
{
    // The taller window leaves room beside the track, so that y = 30 is inside the window but
    // misses it.
    kbSlider* s = Make(224, 40, 0);
    Mouse(s, wxEVT_LEFT_DOWN, 150, 30);
    EXPECT_EQ(m_Events, 0);
    EXPECT_EQ(s->m_Value, 0);
    EXPECT_FALSE(s->IsDragging());
}

TEST_F(Slider, VerticalValueGrowsDownwards)
{
    auto* s = new kbSlider(m_Frame, wxID_ANY, 0, 0, 100, -1, 122, true);
    s->SetSize(22, 122);
    PumpEvents(10);
    EXPECT_EQ(s->GetTrackLength(), 120);
    EXPECT_EQ(s->GetDrawWidth(), 22);
    wxMouseEvent e(wxEVT_LEFT_DOWN);
    // The track is 120 long, so the thumb's travel ends at 120 - 10 = 110, and a press there gives
    // the maximum of 100.
    e.SetPosition(wxPoint(10, 110));
    s->GetEventHandler()->ProcessEvent(e);
    EXPECT_EQ(s->m_Value, 100);
}

TEST_F(Slider, ZeroRangeDoesNotDivideByZero)
{
    // With minimum and maximum both 5 there is no range to divide by. The thumb rests at the
    // start, and a press leaves the value at 0 and does not pull it up to 5.
    kbSlider* s = Make(224, 22, 0, 5, 5);
    EXPECT_EQ(s->GetThumbPosition(), 10);
    Mouse(s, wxEVT_LEFT_DOWN, 150, 10);
    EXPECT_EQ(s->m_Value, 0);
}

TEST_F(Slider, KeysAndRightClicksDoNothing)
{
    // Starts at 7 so that a reset to 0 would be noticed as well as a step.
    kbSlider* s = Make(224, 22, 7);
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = WXK_RIGHT;
    EXPECT_TRUE(s->GetEventHandler()->ProcessEvent(key));
    Mouse(s, wxEVT_RIGHT_DOWN, 150, 10);
    EXPECT_EQ(s->m_Value, 7);
    EXPECT_EQ(m_Events, 0);
}

TEST_F(Slider, ScaleSetsTheCrossSize)
{
    kbSlider* s = Make(224, -1);
    s->SetScale(2.0f);
    EXPECT_EQ(s->GetDrawWidth(), 224);
    EXPECT_GE(s->GetDrawHeight(), 22);
    // The thumb's end margin grows with the scale, 10 * 2 = 20, while the given width of 224 does
    // not.
    EXPECT_EQ(s->GetThumbPosition(), 20);
}
