// Flashwick's boxes and dialogs fit the screen: each shown while the screen fit the updater
// holds from its start is in place, with the longest texts its callers pass.
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/frame.h>

#include "Dialog/kbMessageDialog.h"
#include "Dialog/kbScreenFit.h"
#include "NetworkUpdate/kbFileChooser.h"
#include "NetworkUpdate/kbMacAndSerialDialog.h"
#include "NetworkUpdate/kbNICSelectionDialog.h"
#include "Update/kbIpSettingsDialog.h"
#include "support/ScriptedMessageSink.h"
#include "support/WxTest.h"

using testing_support::PumpEvents;

namespace flashwick_dialog_screen_fit_test
{
using FlashwickDialogScreenFit = testing_support::WxGuiTest;

TEST_F(FlashwickDialogScreenFit, EveryDialogFitsTheScreen)
{
    const kbScreenFit fit; // as the updater's application holds it
    testing_support::ScriptedMessageSink sink;
    // No MAC address file is chosen: the dialog asks for one, then tells that it has none.
    const kbFileChooserFunction previous =
        kbSetFileChooser([](wxWindow*, const kbFileRequest&) { return wxString(); });
    const wxRect screen = wxDisplay(0u).GetClientArea();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Flashwick");
    frame->SetSize(screen);
    frame->Show();
    PumpEvents(50);
    wxString sentence;
    for (int i = 0; i < 8; ++i)
    {
        sentence << "The device did not answer the block transfer, it is retried. ";
    }
    const struct
    {
        const char* what;
        std::function<wxDialog*(wxWindow*)> make;
    } cases[] = {
        {"message box", [&](wxWindow* p)
         { return new kbMessageDialog(p, wxID_ANY, "Warning!", sentence, wxOK | wxCANCEL); }},
        {"adapter choice",
         [](wxWindow* p) { return new kbNICSelectionDialog(p, "Network Adapter"); }},
        {"mac and serial", [](wxWindow* p)
         { return new kbMacAndSerialDialog(p, wxID_ANY, 7, "Set MAC Address and Serial"); }},
        {"ip settings", [&](wxWindow* p)
         { return new kbIpSettingsDialog(p, wxID_ANY, 0xC6120001u, 0xFFFFFF00u, 0, sentence); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        wxDialog* dialog = c.make(frame);
        dialog->Show();
        PumpEvents(30);
        const wxRect rect = dialog->GetRect();
        EXPECT_FALSE(rect.IsEmpty());
        EXPECT_TRUE(screen.Contains(rect))
            << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height;
        dialog->Destroy();
        PumpEvents(10);
    }
    kbSetFileChooser(previous);
    frame->Destroy();
    PumpEvents(20);
}
} // namespace flashwick_dialog_screen_fit_test
