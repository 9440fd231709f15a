/*
 * Checks the question dialog for programming a node: its button order and ids, the answer code
 * each way of closing leaves, and its size for a longer message. The dialog is shown modeless, so
 * an answer hides it and is then read from its return code. The Show button is the exception: it
 * runs a callback, counted in m_Shows, and leaves the question open.
 */
#include "Dialog/tsProgramNodeDialog.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include "support/WxTest.h"

using namespace testing_support;

namespace
{
const char* const kMessage = "To (re)program the network node press [Program]\nTo read the "
                             "current configuration press [Read]\nOtherwise press [Dismiss]";

// The dialogs are children of m_Frame and go with it, so there is no TearDown for them here.
class tsProgramNodeDialogTest : public WxFrameTest
{
protected:
    // Enter and Escape travel through the X server: a server of its own when this runs first.
    void SetUp() override
    {
        UseOwnDisplay();
        WxFrameTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it is checked here before a
        // dialog is built on a frame that may not exist.
        if (IsSkipped())
        {
            return;
        }
        m_Dialog = Make(kMessage);
        m_Dialog->Show();
        PumpEvents(50);
    }
    tsProgramNodeDialog* Make(const wxString& message)
    {
        // The callback captures this fixture and counts the presses of Show.
        return new tsProgramNodeDialog(m_Frame, 1, "Inequalities Detected for 'Stage'", message,
                                       [this] { ++m_Shows; });
    }

    tsProgramNodeDialog* m_Dialog = nullptr;
    int m_Shows = 0;
};

TEST_F(tsProgramNodeDialogTest, ButtonsStandInOrderWithTheToolkitsIds)
{
    EXPECT_TRUE(m_Dialog->HasFlag(wxSTAY_ON_TOP));
    EXPECT_EQ(m_Dialog->GetReturnCode(), tsProgramNodeDialog::AnswerDismiss) << "before any answer";
    const struct
    {
        int id;
        const char* label;
    } buttons[] = {{wxID_YESTOALL, "Program All"}, {wxID_YES, "Program"}, {wxID_NO, "Read"},
                   {wxID_HELP, "Show"},           {wxID_CANCEL, "Dismiss"}};
    // Starts below any valid position, so a first button at x = 0 still passes.
    int left = -1;
    for (const auto& b : buttons)
    {
        SCOPED_TRACE(b.label);
        auto* button = dynamic_cast<wxButton*>(m_Dialog->FindWindow(b.id));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetLabel(), b.label);
        EXPECT_GT(button->GetPosition().x, left) << "left to right";
        left = button->GetPosition().x;
    }
    // Enter relies on this: the default button is the one that programs a single node.
    EXPECT_EQ(m_Dialog->GetDefaultItem(), m_Dialog->FindWindow(wxID_YES));
}

TEST_F(tsProgramNodeDialogTest, EachAnswerButtonHidesWithItsCode)
{
    // The codes are written as numbers, so a changed Answer constant fails here.
    const struct
    {
        int id;
        int code;
    } cases[] = {{wxID_YES, 2}, {wxID_NO, 8}, {wxID_YESTOALL, 240}, {wxID_CANCEL, 16}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        // Clears the previous answer, so the code read below must come from this click. The same
        // dialog is shown again for each case.
        m_Dialog->SetReturnCode(0);
        m_Dialog->Show();
        ClickButton(m_Dialog, c.id);
        EXPECT_FALSE(m_Dialog->IsShown());
        EXPECT_EQ(m_Dialog->GetReturnCode(), c.code);
    }
}

TEST_F(tsProgramNodeDialogTest, ShowKeepsTheQuestionOpenAndUnanswered)
{
    ClickButton(m_Dialog, wxID_HELP);
    ClickButton(m_Dialog, wxID_HELP);
    EXPECT_EQ(m_Shows, 2);
    EXPECT_TRUE(m_Dialog->IsShown());
    EXPECT_EQ(m_Dialog->GetReturnCode(), tsProgramNodeDialog::AnswerDismiss);
}

TEST_F(tsProgramNodeDialogTest, EnterProgramsAndEscapeDismisses)
{
    auto* program = dynamic_cast<wxButton*>(m_Dialog->FindWindow(wxID_YES));
    ASSERT_NE(program, nullptr);
    m_Dialog->Raise();
    // Simulated keys go to whichever window has the keyboard focus, so the dialog is raised, the
    // button focused and events pumped before a key is sent.
    program->SetFocus();
    PumpEvents(50);
    wxUIActionSimulator sim;
    sim.Char(WXK_RETURN);
    ASSERT_TRUE(PumpUntil([this] { return !m_Dialog->IsShown(); }, 2000));
    EXPECT_EQ(m_Dialog->GetReturnCode(), tsProgramNodeDialog::AnswerProgram);

    // Without the reset, the code left by Enter would still be there, and the check after Escape
    // would depend on it.
    m_Dialog->SetReturnCode(0);
    m_Dialog->Show();
    m_Dialog->Raise();
    PumpEvents(50);
    sim.Char(WXK_ESCAPE);
    ASSERT_TRUE(PumpUntil([this] { return !m_Dialog->IsShown(); }, 2000));
    EXPECT_EQ(m_Dialog->GetReturnCode(), tsProgramNodeDialog::AnswerDismiss);
}

TEST_F(tsProgramNodeDialogTest, CloseBoxDismisses)
{
    // Dismiss is also the code before any answer, so it is cleared first to show that closing sets
    // it.
    m_Dialog->SetReturnCode(0);
    m_Dialog->Close();
    EXPECT_FALSE(m_Dialog->IsShown());
    EXPECT_EQ(m_Dialog->GetReturnCode(), tsProgramNodeDialog::AnswerDismiss);
}

TEST_F(tsProgramNodeDialogTest, FirmwareSentenceGrowsTheDialog)
{
    tsProgramNodeDialog* longer =
        Make(wxString(kMessage) +
             "\nCause could be a difference in firmware. Please update if necessary");
    // The added sentence starts on a new line, so the height must grow; the width need only not
    // shrink. The longer dialog is never shown, so its size must already be set on construction.
    EXPECT_GT(longer->GetSize().GetHeight(), m_Dialog->GetSize().GetHeight());
    EXPECT_GE(longer->GetSize().GetWidth(), m_Dialog->GetSize().GetWidth());
    longer->Destroy();
}
} // namespace
