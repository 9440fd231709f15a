/*
 * Checks a dialog that scales objects while its user types a factor or moves a slider, and a
 * second dialog with a text and a choice. The scale dialog knows nothing of the objects: it calls
 * back with a ratio relative to what it applied last, after a short delay that merges quick
 * changes. The fixture's callback records each ratio and applies it to three positions, so the
 * tests can check both the calls and their summed effect.
 */
#include "Dialog/kbScaleDialog.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include "Dialog/kbTextWithOptionsDialog.h"
#include "support/WxTest.h"

using testing_support::PumpUntil;

namespace
{
// Positions along one axis scaled about their centre, as the canvas does with its objects.
class ScaleDialogTest : public testing_support::WxFrameTest
{
protected:
    void SetUp() override
    {
        WxFrameTest::SetUp();
        if (IsSkipped())
        {
            return;
        }
        m_Dialog = new kbScaleDialog(m_Frame, wxID_ANY, "Scale", "Set scale",
                                     [this](double ratio)
                                     {
                                         m_Ratios.push_back(ratio);
                                         for (double& p : m_Positions)
                                         {
                                             // Scales about the centre 50: with ratio 2, 100
                                             // becomes (100 - 50) * 2 + 50 = 150 and 0 becomes
                                             // -50. The effects pile up, so one wrong ratio spoils
                                             // all later positions.
                                             p = (p - 50) * ratio + 50;
                                         }
                                     });
    }
    void TearDown() override
    {
        if (m_Dialog != nullptr)
        {
            // Goes before the base TearDown, because the dialog is a child of the fixture's frame.
            m_Dialog->Destroy();
        }
        WxFrameTest::TearDown();
    }
    void Type(const wxString& text)
    {
        m_Dialog->GetText()->SetValue(text); // sends the text event
    }
    void Slide(int value)
    {
        // Setting a slider's value from code sends no event, so the one a user's drag would cause
        // is built and sent by hand.
        m_Dialog->GetSlider()->SetValue(value);
        wxCommandEvent e(wxEVT_SLIDER, m_Dialog->GetSlider()->GetId());
        e.SetInt(value);
        e.SetEventObject(m_Dialog->GetSlider());
        m_Dialog->GetSlider()->GetEventHandler()->ProcessEvent(e);
    }
    bool Applied(size_t n)
    {
        // Waits for the delayed callback, at most 2 seconds. It is content with more than n calls,
        // so a test that needs an exact number has to check the size itself.
        return PumpUntil([&] { return m_Ratios.size() >= n; }, 2000);
    }
    void Press(int id)
    {
        wxCommandEvent e(wxEVT_BUTTON, id);
        e.SetEventObject(m_Dialog->FindWindow(id));
        // Sent to the dialog itself with the button's id, so the answer is handled before Press
        // returns.
        m_Dialog->GetEventHandler()->ProcessEvent(e);
    }

    kbScaleDialog* m_Dialog = nullptr;
    std::vector<double> m_Ratios;
    std::vector<double> m_Positions{0, 50, 100};
};
} // namespace

TEST_F(ScaleDialogTest, StartsAtOne)
{
    EXPECT_EQ(m_Dialog->GetText()->GetValue(), "1.0000");
    EXPECT_EQ(m_Dialog->GetSlider()->GetValue(), 0);
    // The slider is logarithmic, with scale = 10^(value / 100): 0 is 1, 100 is 10 and -400 is
    // 0.0001, the smallest scale that four decimals can show.
    EXPECT_EQ(m_Dialog->GetSlider()->GetMin(), -400);
    EXPECT_EQ(m_Dialog->GetSlider()->GetMax(), 400);
    EXPECT_EQ(m_Dialog->GetName(), "dialog");
}

TEST_F(ScaleDialogTest, SliderAndTextStayInStep)
{
    Slide(100);
    EXPECT_EQ(m_Dialog->GetText()->GetValue(), "10.0000");
    Slide(-400);
    EXPECT_EQ(m_Dialog->GetText()->GetValue(), "0.0001");
    Type("2");
    // log10(2) * 100 = 30.1, so 30. The text keeps the exact 2, and the ratio below comes from it
    // and not from the rounded slider, which would give 1.995.
    EXPECT_EQ(m_Dialog->GetSlider()->GetValue(), 30);
    ASSERT_TRUE(Applied(1));
    EXPECT_EQ(m_Ratios.size(), 1U); // the burst is applied once
    EXPECT_DOUBLE_EQ(m_Ratios.back(), 2);
    EXPECT_EQ(m_Positions, (std::vector<double>{-50, 50, 150}));
}

TEST_F(ScaleDialogTest, BadNumbersChangeNothing)
{
    // Text that is not a number leaves the slider where it was.
    Type("abc");
    EXPECT_EQ(m_Dialog->GetSlider()->GetValue(), 0);
    Type("0");
    EXPECT_EQ(m_Dialog->GetSlider()->GetValue(), -400); // no -inf into the slider
    Type("-3");
    // Gives a delayed apply the chance to run before the list is checked for being empty.
    testing_support::PumpEvents(60);
    EXPECT_TRUE(m_Ratios.empty());
    EXPECT_EQ(m_Positions, (std::vector<double>{0, 50, 100}));
}

TEST_F(ScaleDialogTest, RatiosFollowTheLastAppliedScaleAndCancelReturns)
{
    Type("2");
    ASSERT_TRUE(Applied(1));
    Type("4");
    ASSERT_TRUE(Applied(2));
    // From 2 to 4 the callback gets 4 / 2 = 2 and not 4, because the positions already carry the
    // first scale.
    EXPECT_DOUBLE_EQ(m_Ratios[1], 2);
    Type("3");
    ASSERT_TRUE(Applied(3));
    Press(wxID_CANCEL);
    EXPECT_EQ(m_Dialog->GetRecordedResult(), 16);
    // Cancel undoes the last applied scale of 3 with one more call of 1 / 3. No wait is needed, so
    // the callback has to run while the press is handled. In all, 2 * 2 * 0.75 / 3 = 1.
    EXPECT_NEAR(m_Ratios.back(), 1.0 / 3, 1e-12);
    for (size_t i = 0; i < m_Positions.size(); ++i)
    {
        // The start positions are 50 * i. They are compared with a tolerance because 1 / 3 is not
        // exact in binary.
        EXPECT_NEAR(m_Positions[i], 50.0 * static_cast<double>(i), 1e-9);
    }
}

TEST_F(ScaleDialogTest, OkKeepsTheScaledPositions)
{
    Type("2");
    ASSERT_TRUE(Applied(1));
    Press(wxID_OK);
    EXPECT_EQ(m_Dialog->GetRecordedResult(), 4);
    // The same positions as before the press: OK records its result and must not apply the scale a
    // second time.
    EXPECT_EQ(m_Positions, (std::vector<double>{-50, 50, 150}));
}

TEST_F(ScaleDialogTest, SliderThereAndBackWithinTheDelayAppliesNothingVisible)
{
    Slide(100);
    Slide(0);
    ASSERT_TRUE(Applied(1));
    testing_support::PumpEvents(30);
    // Both moves fall into one delay, so only the final scale counts: a single call with 1 / 1,
    // which moves nothing.
    EXPECT_EQ(m_Ratios, std::vector<double>{1.0});
}

TEST_F(ScaleDialogTest, TextWithOptionsDialogRecordsItsButton)
{
    wxArrayString keys;
    keys.Add("F1");
    keys.Add("F2");
    kbTextWithOptionsDialog d(m_Frame, wxID_ANY, "Save Layout", "Name", keys, "Shortcut",
                              "Layout 1");
    EXPECT_EQ(d.GetText()->GetValue(), "Layout 1");
    EXPECT_EQ(d.GetChoice()->GetCount(), 2U);
    // No shortcut is preselected, so code reading the choice must be ready for wxNOT_FOUND.
    EXPECT_EQ(d.GetChoice()->GetSelection(), wxNOT_FOUND);
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    d.GetEventHandler()->ProcessEvent(ok);
    // Uses the same result number for OK as the scale dialog, 4, which is wxOK and not wxID_OK.
    EXPECT_EQ(d.GetRecordedResult(), 4);
}
