/*
 * Puts a question dialog on the screen without running it modally and answers it by button, by key
 * and by its close box. An answer shows in two ways that the tests read together: the dialog is
 * hidden and its return code is set. The button that only shows the differences runs a callback
 * instead, which the fixture counts in m_Shows.
 */
#include "Dialog/tsInequalitiesDialog.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include "support/WxTest.h"

using namespace testing_support;

namespace
{
class tsInequalitiesDialogTest : public WxFrameTest
{
protected:
    // Enter and Escape travel through the X server: a server of its own when this runs first.
    void SetUp() override
    {
        // Has to come before the base class's SetUp, which prepares the frame on the display in
        // use.
        UseOwnDisplay();
        WxFrameTest::SetUp();
        if (IsSkipped())
        {
            return;
        }
        wxArrayString differences;
        differences.Add("GenericName");
        m_Dialog = new tsInequalitiesDialog(m_Frame, 1, "Inequalities Detected for 'Stage'",
                                            "To (re)program the network node press [Program]",
                                            differences, [this] { ++m_Shows; });
        m_Dialog->Show();
        PumpEvents(50);
    }

    tsInequalitiesDialog* m_Dialog = nullptr;
    int m_Shows = 0;
};

TEST_F(tsInequalitiesDialogTest, EachAnswerButtonHidesWithItsCode)
{
    // The codes are written as numbers, so renumbering an answer makes this test fail.
    const struct
    {
        int id;
        int code;
    } cases[] = {{wxID_YES, 2}, {wxID_NO, 8}, {wxID_YESTOALL, 240}, {wxID_CANCEL, 16}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        // Cleared in each round, so that a code left by the previous button cannot pass for this
        // one's.
        m_Dialog->SetReturnCode(0);
        m_Dialog->Show();
        ClickButton(m_Dialog, c.id);
        EXPECT_FALSE(m_Dialog->IsShown());
        EXPECT_EQ(m_Dialog->GetReturnCode(), c.code);
    }
}

TEST_F(tsInequalitiesDialogTest, ShowKeepsTheQuestionOpenAndUnanswered)
{
    ClickButton(m_Dialog, wxID_HELP);
    ClickButton(m_Dialog, wxID_HELP);
    EXPECT_EQ(m_Shows, 2);
    EXPECT_TRUE(m_Dialog->IsShown());
    // The code was not reset beforehand: an unanswered dialog already reports a dismissal.
    EXPECT_EQ(m_Dialog->GetReturnCode(), tsInequalitiesDialog::AnswerDismiss);
}

TEST_F(tsInequalitiesDialogTest, EnterProgramsAndEscapeDismisses)
{
    auto* program = dynamic_cast<wxButton*>(m_Dialog->FindWindow(wxID_YES));
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(m_Dialog->GetDefaultItem(), program);
    EXPECT_EQ(m_Dialog->GetEscapeId(), wxID_CANCEL);

    m_Dialog->Raise();
    program->SetFocus();
    // Gives the raise and the focus change time to take effect before the key is sent.
    PumpEvents(50);
    wxUIActionSimulator sim;
    sim.Char(WXK_RETURN);
    // The key comes back through the X server some time later, so the test waits for the dialog to
    // hide, up to a limit.
    ASSERT_TRUE(PumpUntil([this] { return !m_Dialog->IsShown(); }, 2000));
    EXPECT_EQ(m_Dialog->GetReturnCode(), tsInequalitiesDialog::AnswerProgram);

    m_Dialog->SetReturnCode(0);
    m_Dialog->Show();
    m_Dialog->Raise();
    PumpEvents(50);
    sim.Char(WXK_ESCAPE);
    ASSERT_TRUE(PumpUntil([this] { return !m_Dialog->IsShown(); }, 2000));
    EXPECT_EQ(m_Dialog->GetReturnCode(), tsInequalitiesDialog::AnswerDismiss);
}

TEST_F(tsInequalitiesDialogTest, CloseBoxDismisses)
{
    // With the code at 0 first, the dismissal seen below must come from the close box.
    m_Dialog->SetReturnCode(0);
    m_Dialog->Close();
    EXPECT_FALSE(m_Dialog->IsShown());
    EXPECT_EQ(m_Dialog->GetReturnCode(), tsInequalitiesDialog::AnswerDismiss);
}
} // namespace
