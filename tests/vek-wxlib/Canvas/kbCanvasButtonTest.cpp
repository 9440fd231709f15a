/*
 * Checks how a button handler lays its buttons out in a row and tells which one lies under a
 * point. Draw gets a null pointer here and still places the buttons, so no window is needed.
 * Places come from the latest Draw, so a test that hides, shows or rescales a button draws again
 * before it reads new ones.
 */
#include "Canvas/kbCanvasButton.h"

#include <gtest/gtest.h>

#include "Canvas/kbCanvasButtonHandler.h"

namespace
{
kbCanvasButton* Symbol(int size, int kind)
{
    auto* b = new kbCanvasButton(size, wxString(), true);
    b->m_Kind = kind;
    return b;
}
} // namespace

TEST(CanvasButtons, RowOfSymbolButtonsAdvancesSixteenPlusThree)
{
    kbCanvasButtonHandler h;
    h.AddButton(Symbol(16, kbCanvasButton::Minus));
    h.AddButton(Symbol(16, kbCanvasButton::Shapes));
    h.AddButton(Symbol(16, kbCanvasButton::CrossHair));
    h.Draw(5, 5, nullptr);
    EXPECT_EQ(h.GetButtonPosition(0), wxPoint(5, 5));
    EXPECT_EQ(h.GetButtonPosition(1), wxPoint(24, 5));
    EXPECT_EQ(h.GetButtonPosition(2), wxPoint(43, 5));
    // No button has index 7; the answer is then (0, 0), which a button drawn at the origin would
    // give too.
    EXPECT_EQ(h.GetButtonPosition(7), wxPoint(0, 0));

    h.ShowButton(1, false);
    h.Draw(5, 5, nullptr);
    EXPECT_EQ(h.GetButtonPosition(2), wxPoint(24, 5));
    EXPECT_EQ(h.GetButtonAt(30, 10), 2);

    h.SetScale(2.0F);
    h.ShowButton(1, true);
    h.Draw(0, 0, nullptr);
    EXPECT_EQ(h.GetButtonPosition(1), wxPoint(38, 0)); // 32 advance + 6
}

TEST(CanvasButtons, LabelButtonAdvancesByItsWidth)
{
    kbCanvasButtonHandler h;
    // Set before any button is added, so the scale can reach the buttons only through AddButton.
    h.SetScale(2.0F);
    h.AddButton(new kbCanvasButton(60, -1, "Zoom", true));
    h.AddButton(new kbCanvasButton(16, "x", true));
    EXPECT_EQ(h.GetButton(0)->m_Height, 16);
    EXPECT_EQ(h.GetButton(0)->m_Scale, 2.0F);
    h.Draw(0, 0, nullptr);
    // The width of 60 is taken as given and only the gap is scaled: 60 + 2 * 3 = 66.
    EXPECT_EQ(h.GetButtonPosition(1).x, 66);
    h.SetButtonLabel(0, "Fit");
    h.SetButtonLabel(9, "ignored");
    EXPECT_EQ(h.GetButton(0)->m_Label, "Fit");
}

TEST(CanvasButtons, HitTestIncludesEdgesAndTheEarlierButtonWins)
{
    kbCanvasButtonHandler h;
    h.AddButton(new kbCanvasButton(20, "a", true));
    h.AddButton(new kbCanvasButton(20, "b", true));
    h.Draw(10, 10, nullptr);
    // Overlap the second onto the first's place.
    h.GetButton(1)->m_LastX = 20;
    // Button 0 covers 10 to 30 on both axes and button 1 now 20 to 40 across, ends included, so
    // (25, 25) lies in both.
    struct Case
    {
        int x, y, expected;
    } cases[] = {
        {10, 10, 0}, {30, 30, 0},  {25, 25, 0}, {31, 20, 1},
        {40, 30, 1}, {41, 20, -1}, {9, 10, -1}, {20, 31, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(h.GetButtonAt(c.x, c.y), c.expected);
    }
}

TEST(CanvasButtons, HiddenAndNeverDrawnButtonsDoNotAnswer)
{
    kbCanvasButtonHandler h;
    h.AddButton(new kbCanvasButton(16, "a", true));
    EXPECT_EQ(h.GetButtonAt(0, 0), -1); // never drawn: no phantom in the corner
    h.Draw(5, 5, nullptr);
    EXPECT_EQ(h.GetButtonAt(10, 10), 0);
    // Hiding takes effect at once, with no Draw in between.
    h.ShowButton(0, false);
    EXPECT_EQ(h.GetButtonAt(10, 10), -1);
    h.ShowButton(0, true);
    EXPECT_EQ(h.GetButtonAt(10, 10), -1); // shown again, answers once drawn
    h.Draw(5, 5, nullptr);
    EXPECT_EQ(h.GetButtonAt(10, 10), 0);
}
