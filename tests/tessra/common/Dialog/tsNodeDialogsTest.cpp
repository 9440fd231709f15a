#include "Dialog/tsNodeDialogs.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include "Dialog/tsNodePasswordDialog.h"
#include "TessraObjects/Nodes/tsVEKNodeAmbryZel.h"
#include "support/WxTest.h"

using namespace testing_support;

namespace
{
class tsNodeDialogsTest : public WxFrameTest
{
};

// Its timer runs only while a window is open, so an idle program is not woken for it.
TEST_F(tsNodeDialogsTest, WatchesOnlyWhileAWindowIsOpen)
{
    tsNodeDialogs dialogs(m_Frame);
    tsVEKNodeAmbryZel node;
    EXPECT_FALSE(dialogs.IsWatching());
    PumpEvents(tsNodeDialogs::WatchMs * 2);

    dialogs.ShowMessage(node, "Note", "Text");
    EXPECT_TRUE(dialogs.IsWatching());
    wxWindow* message = dialogs.FindWindow(node, tsVEKNodeDialogs::Message);
    ASSERT_NE(message, nullptr);
    PumpEvents(100); // on screen, as before a click
    message->Hide(); // as its button closes it
    // The closed window is still handed over by the timer, which then stops.
    EXPECT_TRUE(PumpUntil([&] { return dialogs.GetOpenCount() == 0; }, 2000));
    EXPECT_FALSE(dialogs.IsWatching());

    dialogs.AskPassword(node, "Password", "Enter the password");
    dialogs.ShowMessage(node, "Note", "Text");
    EXPECT_TRUE(dialogs.IsWatching());
    PumpEvents(100);
    dialogs.FindWindow(node, tsVEKNodeDialogs::Message)->Hide();
    EXPECT_TRUE(PumpUntil([&] { return dialogs.GetOpenCount() == 1; }, 2000));
    EXPECT_TRUE(dialogs.IsWatching()) << "the prompt is still open";
    dialogs.Forget(node);
    EXPECT_EQ(dialogs.GetOpenCount(), 0u);
    EXPECT_FALSE(dialogs.IsWatching());
}

// Without a window manager the prompt keeps the size it fitted itself to: its field and both
// buttons must lie inside that, each inside the client area of the window that holds it.
TEST_F(tsNodeDialogsTest, PasswordPromptShowsFieldAndButtonsAtItsNaturalSize)
{
    auto* prompt = new tsNodePasswordDialog(m_Frame, tsVEKNodeDialogs::PasswordPrompt, "Password",
                                            "Wrong Password");
    prompt->Show();
    PumpEvents(100);
    int buttons = 0;
    int fields = 0;
    for (wxWindow* child : prompt->m_Panel->GetChildren())
    {
        const bool button = dynamic_cast<wxButton*>(child) != nullptr;
        const bool field = dynamic_cast<wxTextCtrl*>(child) != nullptr;
        if (!button && !field)
        {
            continue;
        }
        buttons += button ? 1 : 0;
        fields += field ? 1 : 0;
        const wxRect rect = child->GetRect();
        SCOPED_TRACE(button ? static_cast<wxButton*>(child)->GetLabel() : wxString("field"));
        EXPECT_GT(rect.height, 10);
        EXPECT_TRUE(wxRect(prompt->m_Panel->GetClientSize()).Contains(rect))
            << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height << " in "
            << prompt->m_Panel->GetClientSize().x << "x" << prompt->m_Panel->GetClientSize().y;
    }
    EXPECT_EQ(buttons, 2);
    EXPECT_EQ(fields, 1);
    EXPECT_TRUE(wxRect(prompt->GetClientSize()).Contains(prompt->m_Panel->GetRect()));
    prompt->Destroy();
    PumpEvents(20);
}
} // namespace
