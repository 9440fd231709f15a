/*
 * Checks a yes-or-no question that answers itself with Yes when its time runs out. The tests call
 * Countdown by hand instead of waiting, each call taking 50 ms off the 7000 ms, and then read the
 * return code and whether the dialog is still shown. Once an answer is given, neither further
 * countdown calls nor another button may change it.
 */
#include "Dialog/tsLoadLastShowDialog.h"

#include <gtest/gtest.h>
#include <wx/stattext.h>

#include "Dialog/tsLoadingShowDialog.h"
#include "support/WxTest.h"

using namespace testing_support;

namespace
{
class tsLoadLastShowDialogTest : public WxGuiTest
{
protected:
    void TearDown() override
    {
        if (m_Dialog != nullptr)
        {
            m_Dialog->Destroy();
            PumpEvents(20);
        }
    }
    void Make()
    {
        m_Dialog = new tsLoadLastShowDialog(nullptr, 6103, "/shows/gala.tsl");
        m_Dialog->Show();
    }
    // Hands the button event straight to the dialog, so it works even when the dialog is already
    // hidden.
    void Press(int id)
    {
        wxCommandEvent button(wxEVT_BUTTON, id);
        m_Dialog->ProcessWindowEvent(button);
    }
    tsLoadLastShowDialog* m_Dialog = nullptr;
};
} // namespace

TEST_F(tsLoadLastShowDialogTest, AsksForThePathAndStartsFull)
{
    Make();
    EXPECT_EQ(m_Dialog->GetTitle(), "/shows/gala.tsl");
    EXPECT_EQ(m_Dialog->GetReturnCode(), 0);
    EXPECT_EQ(m_Dialog->GetRemainingMs(), 7000);
    auto* question =
        dynamic_cast<wxStaticText*>(m_Dialog->FindWindowByName("staticText", m_Dialog));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->GetLabel(), "Load /shows/gala.tsl?");
    EXPECT_NE(m_Dialog->FindWindow(wxID_YES), nullptr);
    EXPECT_NE(m_Dialog->FindWindow(wxID_NO), nullptr);
    EXPECT_NE(m_Dialog->FindWindow(tsLoadLastShowDialog::GaugeId), nullptr);
}

TEST_F(tsLoadLastShowDialogTest, ExpiresToYesAfterSevenSeconds)
{
    Make();
    // 139 calls take off 139 x 50 = 6950 ms and leave 50; the dialog must still be open, and the
    // 140th call ends it.
    for (int i = 0; i < 139; ++i)
    {
        m_Dialog->Countdown();
    }
    EXPECT_EQ(m_Dialog->GetReturnCode(), 0);
    EXPECT_TRUE(m_Dialog->IsShown());
    EXPECT_EQ(m_Dialog->GetRemainingMs(), 50);
    m_Dialog->Countdown();
    EXPECT_EQ(m_Dialog->GetReturnCode(), wxYES);
    EXPECT_FALSE(m_Dialog->IsShown());
}

TEST_F(tsLoadLastShowDialogTest, AnAnswerIsNeverChangedLater)
{
    struct Case
    {
        const char* name;
        int button; ///< 0: the close box
        int result;
    };
    for (const Case c : {Case{"No in the last second", wxID_NO, wxNO}, Case{"Yes", wxID_YES, wxYES},
                         Case{"close box", 0, wxNO}})
    {
        SCOPED_TRACE(c.name);
        Make();
        // 125 calls leave 7000 - 6250 = 750 ms, so the answer comes just before the time is up.
        for (int i = 0; i < 125; ++i)
        {
            m_Dialog->Countdown();
        }
        if (c.button != 0)
        {
            Press(c.button);
        }
        else
        {
            m_Dialog->Close();
        }
        EXPECT_EQ(m_Dialog->GetReturnCode(), c.result);
        EXPECT_FALSE(m_Dialog->IsShown());
        // 40 more calls amount to 2000 ms, well past the 750 left; a countdown still running would
        // turn No into Yes here.
        for (int i = 0; i < 40; ++i)
        {
            m_Dialog->Countdown();
        }
        Press(c.result == wxYES ? wxID_NO : wxID_YES);
        EXPECT_EQ(m_Dialog->GetReturnCode(), c.result);
        m_Dialog->Destroy();
        // Cleared so that TearDown does not destroy the same dialog a second time.
        m_Dialog = nullptr;
        PumpEvents(20);
    }
}

// The title takes only the file name from the path, and an empty path adds no quotes.
TEST(tsLoadingShowDialog, TitleNamesTheFile)
{
    EXPECT_EQ(tsLoadingShowDialog::ComposeTitle("Loading Show", "/any/folder/a.tsl"),
              "Loading Show 'a.tsl'");
    EXPECT_EQ(tsLoadingShowDialog::ComposeTitle("Loading Show", ""), "Loading Show");
}
