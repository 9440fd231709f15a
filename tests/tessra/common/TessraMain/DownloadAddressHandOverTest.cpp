// A download started while Preferences is still open takes the address just typed on its
// Paths page, as closing the window would; an address a download would refuse is told and
// nothing is fetched.
#include <string>

#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include "MainFrameFixture.h"
#include "Settings/tsGlobals.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Fixtures/tsFixtureLibrary.h"

using namespace testing_support;

namespace download_address_hand_over_test
{
// Drives the real menu commands with Preferences open and reads the outcome from the settings, the
// library's endpoints and the scripted message sink.
class DownloadAddressHandOver : public main_frame_test::MainFrameFixture
{
protected:
    // Looks for the control only inside the Preferences window, so a control of the same name
    // elsewhere cannot be taken. Gives null when the window is not open or the control is no text
    // field.
    wxTextCtrl* Field(const char* name)
    {
        wxWindow* prefs = wxWindow::FindWindowByLabel("Preferences");
        return prefs != nullptr ? dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowByName(name, prefs))
                                : nullptr;
    }
};

TEST_F(DownloadAddressHandOver, TheCommandsTakeTheAddressTypedInOpenPreferences)
{
    BuildFrame().Show();
    PumpEvents(100);
    // The addresses point to this machine, so an accepted one leads to no outside server. The last
    // row is refused for its plain http.
    const struct
    {
        const char* what;
        int command;
        const char* field;
        wxString typed;
        bool refused;
    } cases[] = {
        {"update fixture library", 6021, "FixtureLibraryUrl", "https://127.0.0.1:1/lib.zip", false},
        {"check firmware", 6019, "FirmwareArchiveUrl", "https://127.0.0.1:1/fw.zip", false},
        {"update fixture library, plain http", 6021, "FixtureLibraryUrl",
         "http://127.0.0.1:1/other.zip", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Command(wxID_PREFERENCES);
        PumpEvents(50);
        wxTextCtrl* field = Field(c.field);
        ASSERT_NE(field, nullptr);
        // This is the address that must still be in force after a refusal. In the last row it is
        // the one the first row handed over.
        const wxString before = field->GetValue();
        field->SetValue(c.typed);
        // The sink keeps the messages of earlier rows, so this count is the index of the first new
        // one.
        const size_t shown = m_Sink.Shown().size();
        m_Sink.Answer(wxOK);
        Command(c.command);
        PumpEvents(50);
        if (c.refused)
        {
            ASSERT_GT(m_Sink.Shown().size(), shown);
            const kbMessageRequest& told = m_Sink.Shown()[shown];
            EXPECT_EQ(told.caption, "Download Address");
            // Exactly one new message: anything after the refusal would mean the download went on.
            EXPECT_EQ(m_Sink.Shown().size(), shown + 1) << "a refused address went on";
            EXPECT_EQ(gSettings.FixtureLibraryUrl, before);
            EXPECT_EQ(wxString::FromUTF8(gFixtureLibrary->GetEndpoints().archive), before);
            // Puts the accepted text back, so that the refused address does not linger in the open
            // window.
            field->SetValue(before);
        }
        else if (c.command == 6021)
        {
            EXPECT_EQ(gSettings.FixtureLibraryUrl, c.typed);
            EXPECT_EQ(wxString::FromUTF8(gFixtureLibrary->GetEndpoints().archive), c.typed);
        }
        else
        {
            ASSERT_GT(m_Sink.Shown().size(), shown);
            const kbMessageRequest& told = m_Sink.Shown()[shown];
            EXPECT_EQ(gSettings.FirmwareArchiveUrl, c.typed);
            // Here the message must name the typed address, which shows that the command itself
            // used it and not only the settings.
            EXPECT_NE(told.text.Find(c.typed), wxNOT_FOUND) << told.text;
        }
    }
}
} // namespace download_address_hand_over_test
