#include "Dialog/tsNodeDialogs.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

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
} // namespace
