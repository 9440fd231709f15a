// Every box and dialog the program can open fits the screen, at the program's default size
// and with the longest texts its callers pass: the main window (which keeps dialogs on the
// screen for the program) is up, each dialog is shown as the program shows it and measured.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/timer.h>
#include <wx/display.h>
#include <wx/progdlg.h>
#include <wx/richmsgdlg.h>
#include <wx/textdlg.h>

#include "Canvas/tsTabPanelWizard.h"
#include "Devices/tsSoftpatchTables.h"
#include "Dialog/kbMessageDialog.h"
#include "Dialog/kbScaleDialog.h"
#include "Dialog/kbTextWithOptionsDialog.h"
#include "Dialog/tsAutoGroupWizard.h"
#include "Dialog/tsFirmwareCheckDialog.h"
#include "Dialog/tsFixtureWizard.h"
#include "Dialog/tsLoadLastShowDialog.h"
#include "Dialog/tsLoadingShowDialog.h"
#include "Dialog/tsMultiStringDialog.h"
#include "Dialog/tsNetworkItemWizard.h"
#include "Dialog/tsNodePasswordDialog.h"
#include "Dialog/tsPickFixtures.h"
#include "Dialog/tsProgramNodeDialog.h"
#include "Dialog/tsRDMManualMatch.h"
#include "Dialog/tsRDMMatchWizard.h"
#include "Dialog/tsSceneWizard.h"
#include "Dialog/tsSoftpatchChannelDialog.h"
#include "Dialog/tsSoftpatchDialog.h"
#include "Dialog/tsSoftpatchSelectDialog.h"
#include "Dialog/tsStringDialog.h"
#include "Dialog/tsSwitchPortArtNetFilterDialog.h"
#include "Dialog/tsToolWizard.h"
#include "Dialog/tsUniverseWizard.h"
#include "Dialog/tsVLANWizard.h"
#include "Dialog/tssACNDetection.h"
#include "ImportFile/tsImportCSV.h"
#include "ImportFile/tsImportFileWizard.h"
#include "ImportFile/tsImportXML.h"
#include "ImportFile/tsPickUniverses.h"
#include "MainFrameFixture.h"
#include "Object/kbPool.h"
#include "Settings/tsGlobals.h"
#include "TessraMain/tsSettingsDialog.h"
#include "TessraObjects/Scenes/tsScene.h"
#include "TessraObjects/Scenes/tsToolObject.h"
#include "TessraObjects/Switches/tsSwitchPortFilter.h"
#include "Update/kbIpSettingsDialog.h"
#include "Wizard/kbArrangeObjectsWizard.h"
#include "Wizard/kbDrawObjectWizard.h"
#include "Wizard/kbWizard.h"
#include "OpenShow.h"

using namespace testing_support;

namespace
{
// Repeats the word with single spaces between the copies, so that a label has places to wrap:
// Long("Shows", 3) is "Shows Shows Shows". Zero times gives an empty string.
wxString Long(const wxString& word, int times)
{
    wxString out;
    for (int i = 0; i < times; ++i)
    {
        out << (i > 0 ? " " : "") << word;
    }
    return out;
}

// The widest texts callers pass: a sentence of the library offer and a deep path.
const wxString kSentence = Long("Could not find a Fixture Library, should I download it?", 6);
// The middle folder is a single name of 179 characters: 30 words of 5 letters and 29 spaces.
const wxString kPath = "/home/user/" + Long("Shows", 30) + "/stage.tsl";

// A row holds a recipe and not a dialog. The dialog is made only when its turn comes, so an
// earlier one cannot affect its size or place.
struct DialogCase
{
    const char* name;
    // Returns a new dialog through a bare pointer. The caller passes it to Shown, which destroys
    // it.
    std::function<wxDialog*(wxWindow* parent)> make;
};

// Shown is the one place that knows how each kind of dialog has to be run to be measured. The
// table below only knows how to make them.
class DialogScreenFit : public main_frame_test::MainFrameFixture
{
protected:
    // Shows the dialog, reads its rectangle in screen coordinates and destroys it, so the pointer
    // must not be used after the call. The rectangle starts empty and stays so if the dialog was
    // never seen on screen, which the test checks.
    wxRect Shown(wxDialog* dialog)
    {
        wxRect rect;
        if (auto* rich = dynamic_cast<wxRichMessageDialog*>(dialog))
        {
            // Its controls are made when it runs: read it while it runs.
            wxTimer timer;
            // ShowModal does not return until the dialog ends, so the measuring has to come from
            // an event inside it. The captured rect and timer are locals, which is fine because
            // this function waits in ShowModal meanwhile.
            timer.Bind(wxEVT_TIMER,
                       [&rect, rich](wxTimerEvent&)
                       {
                           // A tick may come before the box is up. It is then ignored, and the
                           // repeating timer tries again 100 ms later. EndModal may be called only
                           // on a dialog that is running modally.
                           if (rich->IsShown() && rich->IsModal())
                           {
                               rect = rich->GetRect();
                               rich->EndModal(wxID_CANCEL);
                           }
                       });
            timer.Start(100);
            rich->ShowModal();
            timer.Stop();
        }
        else if (auto* wizard = dynamic_cast<kbWizard*>(dialog))
        {
            // A wizard runs modally, as the program runs it.
            wxTheApp->CallAfter(
                [&rect, wizard]
                {
                    // Queued before Run, this is called by the event loop that Run starts, when
                    // the wizard is already up. Without the EndModal, Run would wait for a user
                    // and the test would hang.
                    rect = wizard->GetRect();
                    wizard->EndModal(wxID_CANCEL);
                });
            wizard->Run();
        }
        else
        {
            dialog->Show();
            // Sizing and moving that follow from showing the dialog happen in events, among them
            // the main window's work of keeping dialogs on the screen. They must be handled before
            // the rectangle is read.
            PumpEvents(30);
            rect = dialog->GetRect();
        }
        // wxWidgets defers the deletion of a top-level window, so events are pumped once more to
        // let it go before the next dialog is made.
        dialog->Destroy();
        PumpEvents(10);
        return rect;
    }
};

// Builds the list of recipes without making a single dialog. Some recipes keep the pool pointer,
// so the pool must outlive the list. To cover a new dialog, add a row that passes the longest text
// its callers use.
std::vector<DialogCase> EveryDialog(kbPool* pool)
{
    // These two are static because the recipes run after this function has returned and hand out
    // their addresses. It also lets the lambdas use them without a capture.
    static tsSoftpatchTables tables;
    static tsFilterUniverseList filter;
    return {
        {"message box", [](wxWindow* p)
         { return new kbMessageDialog(p, wxID_ANY, "Hmmm..", kSentence, wxYES_NO); }},
        {"message box, path", [](wxWindow* p)
         { return new kbMessageDialog(p, wxID_ANY, "Message", "No library at " + kPath, wxOK); }},
        {"rich message box",
         [](wxWindow* p) { return new wxRichMessageDialog(p, kSentence, "Warning!", wxYES_NO); }},
        {"text entry", [](wxWindow* p) { return new wxTextEntryDialog(p, kSentence, "Rename"); }},
        {"progress", [](wxWindow* p)
         { return new wxProgressDialog("Update Fixture Library", kSentence, 1000, p, 0); }},
        {"loading show", [](wxWindow* p) { return new tsLoadingShowDialog(p, kPath, "Open"); }},
        {"load last show",
         [](wxWindow* p) { return new tsLoadLastShowDialog(p, wxID_ANY, kPath); }},
        {"string", [](wxWindow* p)
         { return new tsStringDialog(p, wxID_ANY, "Name", kSentence, kPath, false); }},
        {"multi string",
         [](wxWindow* p)
         {
             // The long sentence goes in as a field label here, since labels set the width of this
             // dialog as much as its title or message can.
             wxArrayString labels;
             labels.Add(kSentence);
             labels.Add("Password");
             return new tsMultiStringDialog(p, wxID_ANY, "Set Password", labels, true);
         }},
        {"node password",
         [](wxWindow* p) { return new tsNodePasswordDialog(p, wxID_ANY, "Password", kSentence); }},
        {"program node", [](wxWindow* p)
         { return new tsProgramNodeDialog(p, wxID_ANY, "Program Node", kSentence); }},
        {"text with options",
         [](wxWindow* p)
         {
             wxArrayString choices;
             choices.Add(kSentence);
             return new kbTextWithOptionsDialog(p, wxID_ANY, "Name", kSentence, choices, "Choice",
                                                kPath);
         }},
        {"scale", [](wxWindow* p)
         { return new kbScaleDialog(p, wxID_ANY, "Scale", kSentence, [](double) {}); }},
        {"ip settings", [](wxWindow* p)
         { return new kbIpSettingsDialog(p, wxID_ANY, 0xC6120001u, 0xFFFFFF00u, 0, kSentence); }},
        {"pick fixtures",
         [](wxWindow* p)
         {
             // One list with one overlong entry serves for both list arguments.
             wxArrayString unknown;
             unknown.Add(kSentence);
             return new tsPickFixtures(p, "Pick Fixtures", unknown, unknown, true);
         }},
        {"pick universes",
         [](wxWindow* p)
         {
             wxArrayString unknown;
             unknown.Add(kSentence);
             return new tsPickUniverses(p, "Pick Universes", unknown, unknown, nullptr);
         }},
        {"softpatch channel",
         [](wxWindow* p) { return new tsSoftpatchChannelDialog(p, 1, kSentence); }},
        {"softpatch select", [](wxWindow* p) { return new tsSoftpatchSelectDialog(p, kSentence); }},
        {"softpatch editor", [](wxWindow* p)
         { return (new tsSoftpatchDialog())->CreateLayoutGeneration1(p, "Softpatch", &tables); }},
        {"art-net filter", [](wxWindow* p)
         { return new tsSwitchPortArtNetFilterDialog(p, filter, "Art-Net Filter", nullptr); }},
        {"firmware check", [](wxWindow* p) { return new tsFirmwareCheckDialog(p, {}); }},
        {"rdm manual match",
         [pool](wxWindow* p) { return new tsRDMManualMatch(p, "Match", pool); }},
        {"sacn detection", [](wxWindow* p) { return new tssACNDetection(p, {}, nullptr); }},
        {"import csv", [](wxWindow* p) { return new tsImportCSV(p, wxString(), wxString()); }},
        {"import xml", [](wxWindow* p) { return new tsImportXML(p, wxString(), wxString()); }},
        {"settings", [](wxWindow* p) { return new tsSettingsDialog(p, "Preferences", nullptr); }},
        {"fixture wizard",
         [pool](wxWindow* p) { return new tsFixtureWizard(p, false, nullptr, pool); }},
        {"universe wizard", [pool](wxWindow* p) { return new tsUniverseWizard(p, pool); }},
        {"network item wizard",
         [pool](wxWindow* p) { return new tsNetworkItemWizard(p, false, pool); }},
        {"vlan wizard", [pool](wxWindow* p) { return new tsVLANWizard(p, pool); }},
        {"auto group wizard", [](wxWindow* p) { return new tsAutoGroupWizard(p); }},
        {"rdm match wizard", [](wxWindow* p) { return new tsRDMMatchWizard(p); }},
        {"tab panel wizard", [pool](wxWindow* p) { return new tsTabPanelWizard(p, pool); }},
        {"import file wizard", [](wxWindow* p) { return new tsImportFileWizard(p, nullptr); }},
        {"scene wizard",
         [](wxWindow* p)
         {
             // Static, since the wizard gets the scene's address and goes on using it after this
             // lambda has returned. It is made on the first call, when the frame is already up.
             static tsScene scene("Scene");
             return new tsSceneWizard(p, &scene);
         }},
        {"tool wizard",
         [](wxWindow* p)
         {
             // Static for the same reason as the scene above: a local tool would be gone before
             // the wizard is shown.
             static tsToolObject tool;
             return new tsToolWizard(p, &tool);
         }},
        {"draw object wizard", [](wxWindow* p) { return new kbDrawObjectWizard(p, 0, 0); }},
        {"arrange objects wizard",
         [](wxWindow* p) { return new kbArrangeObjectsWizard(p, wxNullBitmap); }},
    };
}
} // namespace

TEST_F(DialogScreenFit, EveryDialogFitsTheScreenAtTheProgramsSize)
{
    // The client area leaves out task bars and docks, so a dialog that reaches under one of them
    // counts as off the screen.
    const wxRect screen = wxDisplay(0u).GetClientArea();
    tsMainFrame& frame = BuildFrame();
    // The main window fills the same area the dialogs are measured against, and it is shown first
    // because it is their parent.
    frame.SetSize(screen);
    frame.Show();
    PumpEvents(50);
    // The temporary list lives until the loop ends, so the reference to each row stays valid.
    for (const DialogCase& c : EveryDialog(OpenPool()))
    {
        SCOPED_TRACE(c.name);
        wxDialog* dialog = c.make(&frame);
        // A null dialog ends the whole test, as there is nothing to measure. The checks below only
        // record a failure, so one run reports each dialog that does not fit.
        ASSERT_NE(dialog, nullptr);
        const wxRect rect = Shown(dialog);
        EXPECT_FALSE(rect.IsEmpty());
        // The whole rectangle must lie inside, not just its corner. On a 1920 wide screen a dialog
        // 500 wide at x 1500 ends at 1999 and fails.
        EXPECT_TRUE(screen.Contains(rect))
            << c.name << " at " << rect.x << "," << rect.y << " " << rect.width << "x"
            << rect.height << " on " << screen.width << "x" << screen.height;
    }
}
