// The firmware check of the running window: the Utilities entry is bound and enabled, and
// without an archive address it says so once and shows no list.
#include <gtest/gtest.h>
#include <wx/menu.h>

#include "MainFrameFixture.h"

using namespace testing_support;

namespace firmware_check_command_test
{
class FirmwareCheckCommandTest : public main_frame_test::MainFrameFixture
{
};

TEST_F(FirmwareCheckCommandTest, WithoutAnAddressItSaysSoAndListsNothing)
{
    BuildFrame().Show();
    PumpEvents(100);
    m_Frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    PumpEvents(50);
    wxMenuBar* bar = m_Frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    const int utilities = bar->FindMenu("Utilities");
    ASSERT_NE(utilities, wxNOT_FOUND);
    EXPECT_EQ(bar->FindMenuItem("Utilities", "Check Firmware"), 6019);
    EXPECT_TRUE(bar->IsEnabled(6019));

    wxCommandEvent event(wxEVT_MENU, 6019);
    event.SetEventObject(m_Frame);
    m_Frame->ProcessWindowEvent(event);
    PumpEvents(100);
    ASSERT_EQ(m_Sink.Shown().size(), 1u);
    EXPECT_EQ(m_Sink.Shown()[0].text, "No download address is set.");
    EXPECT_EQ(wxWindow::FindWindowByName("dialogBox"), nullptr);
}
} // namespace firmware_check_command_test
