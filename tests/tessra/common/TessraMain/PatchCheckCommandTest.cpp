// The report commands of the running window: both are bound and enabled, and a sound patch is
// answered without waiting, through the window's keeper of modeless dialogs.
#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>

#include "MainFrameFixture.h"
#include "Object/kbPool.h"
#include "Settings/tsGlobals.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "OpenShow.h"

using namespace testing_support;

namespace patch_check_command_test
{
// Returns the first shown top-level window whose title matches exactly, or null. The null result
// matters too: the test uses it to show that no error dialog came up.
wxTopLevelWindow* ShownWindowTitled(const wxString& title)
{
    for (wxWindow* window : wxTopLevelWindows)
    {
        auto* top = dynamic_cast<wxTopLevelWindow*>(window);
        if (top != nullptr && top->IsShown() && top->GetTitle() == title)
        {
            return top;
        }
    }
    return nullptr;
}

// Searches the window and its descendants depth first. A wxStaticText counts when its whole label
// equals the text, so a longer label containing it does not match.
bool HoldsText(wxWindow* window, const wxString& text)
{
    if (auto* label = dynamic_cast<wxStaticText*>(window); label && label->GetLabel() == text)
    {
        return true;
    }
    for (wxWindow* child : window->GetChildren())
    {
        if (HoldsText(child, text))
        {
            return true;
        }
    }
    return false;
}

class PatchCheckCommandTest : public main_frame_test::MainFrameFixture
{
};

TEST_F(PatchCheckCommandTest, SoundPatchIsAnsweredWithoutWaiting)
{
    BuildFrame().Show();
    PumpEvents(100);
    // Menu items get their enabled state from update events, so a pass is forced before IsEnabled
    // is asked.
    m_Frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    PumpEvents(50);
    wxMenuBar* bar = m_Frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsEnabled(6018)) << "Check Patch";
    EXPECT_TRUE(bar->IsEnabled(6043)) << "Export to csv File";

    // A fixture without parts leaves the patch sound.
    auto* fixture = new tsFixture();
    wxArrayString none;
    fixture->GetPatch().SetParts(fixture, none, {}, 0);
    OpenPool()->Add(fixture);
    // Carries the same id as the enabled check above. ProcessWindowEvent runs the handler before
    // it returns, and the pump afterwards lets the answer's window appear.
    wxCommandEvent event(wxEVT_MENU, 6018);
    event.SetEventObject(m_Frame);
    m_Frame->ProcessWindowEvent(event);
    PumpEvents(100);
    wxTopLevelWindow* answer = ShownWindowTitled("Check Patch Result");
    ASSERT_NE(answer, nullptr);
    EXPECT_TRUE(HoldsText(answer, "Patch is ok!"));
    // A sound patch must give the one answer and not the error window beside it.
    EXPECT_EQ(ShownWindowTitled("Patch Errors"), nullptr);
}
} // namespace patch_check_command_test
