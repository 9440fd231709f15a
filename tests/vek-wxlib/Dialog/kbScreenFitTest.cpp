// Boxes and dialogs stay on the screen: a message wider or taller than the screen is wrapped
// or scrolled, whatever its parent's place, and the filter fits every other dialog when shown.
#include "Dialog/kbScreenFit.h"

#include <string>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Dialog/kbMessageDialog.h"
#include "Dialog/kbMessageSink.h"
#include "support/WxTest.h"

using testing_support::ClickButton;
using testing_support::PumpEvents;

namespace
{
using ScreenFit = testing_support::WxGuiTest;

// The separator goes in front of the second and later copies only, so ("x", 3, "-") gives "x-x-x"
// and a count of zero gives an empty string.
wxString Repeat(const wxString& text, int times, const wxString& between)
{
    wxString out;
    for (int i = 0; i < times; ++i)
    {
        out << (i > 0 ? between : wxString()) << text;
    }
    return out;
}

// The texts of the program's widest and tallest boxes, and worse.
struct TextCase
{
    const char* name;
    wxString text;
};

std::vector<TextCase> LongTexts()
{
    // Each entry strains the fit in its own way: the path holds 240 letters with no blank to wrap
    // at, the single word 600, and the 120 lines make a box too tall rather than too wide. The
    // short text guards the ordinary box.
    return {
        {"no library offer",
         "Could not find a Fixture Library. Should I download the latest library and configure "
         "the path? You need an active internet connection for this."},
        {"a long path in a sentence",
         "You need to have a Fixture Library to add Fixtures.\n\nNo library was found at /home/" +
             Repeat("folder", 40, "") +
             "/fixture.txt.\nTo get one, use Utilities > Update "
             "Fixture Library."},
        {"one long word", Repeat("x", 600, "")},
        {"many lines", Repeat("Imported the following fixture: a type with a name", 120, "\n")},
        {"short", "Sure?"},
    };
}

// The rectangle of the box the real sink shows, read while it runs.
wxRect ShownBoxRect(const wxString& text, wxString* shownText)
{
    wxRect rect;
    // Queued before the box opens, because kbShowMessage blocks until the box closes; the box's
    // own event loop runs the lambda. The captured references stay valid for that reason. If no
    // modal box is found, rect stays empty and the caller's assertion reports it.
    wxTheApp->CallAfter(
        [&]
        {
            for (wxWindow* w : wxTopLevelWindows)
            {
                if (auto* d = dynamic_cast<kbMessageDialog*>(w); d != nullptr && d->IsModal())
                {
                    rect = d->GetRect();
                    // The text may sit in a text control or in a static text under the same window
                    // name, so both kinds are tried.
                    if (auto* t = dynamic_cast<wxTextCtrl*>(d->FindWindow("staticText")))
                    {
                        *shownText = t->GetValue();
                    }
                    else if (auto* s = dynamic_cast<wxStaticText*>(d->FindWindow("staticText")))
                    {
                        *shownText = s->GetLabel();
                    }
                    // Ends the modal loop; without the click kbShowMessage would never return and
                    // the test would hang.
                    ClickButton(d, wxID_OK);
                }
            }
        });
    kbShowMessage(text, "Message", wxOK);
    return rect;
}

// Words as shown, whatever the wrap made of the blanks and line ends between them.
wxString Words(wxString text)
{
    text.Replace("\n", " ");
    // Replace returns the number of replacements, so the loop runs until no double blank is left:
    // four blanks become two, then one.
    while (text.Replace("  ", " ") > 0)
    {
    }
    return text.Trim(true).Trim(false);
}
} // namespace

TEST_F(ScreenFit, EveryBoxOfTheRealSinkFitsTheScreenWithAllOfItsText)
{
    const wxRect screen = wxDisplay(0u).GetClientArea();
    auto* parent = new wxFrame(nullptr, wxID_ANY, "parent");
    // The right-hand place is counted from GetRight, which is the last pixel inside the screen: on
    // a screen 1280 wide it is 1279, so the frame starts at 979.
    struct Place
    {
        const char* name;
        wxRect rect;
    } places[] = {
        {"parent across the screen", screen},
        {"parent at the left edge", wxRect(screen.GetLeft(), screen.GetTop(), 300, 200)},
        {"parent at the right edge",
         wxRect(screen.GetRight() - 300, screen.GetBottom() - 200, 300, 200)},
    };
    for (const Place& place : places)
    {
        parent->SetSize(place.rect);
        parent->Show();
        // kbShowMessage is given no parent, so the frame is made known as the application's top
        // window.
        wxTheApp->SetTopWindow(parent);
        PumpEvents(20);
        for (const TextCase& c : LongTexts())
        {
            SCOPED_TRACE(std::string(place.name) + ", " + c.name);
            wxString shown;
            const wxRect box = ShownBoxRect(c.text, &shown);
            ASSERT_FALSE(box.IsEmpty()) << "no box was shown";
            EXPECT_TRUE(screen.Contains(box))
                << "box at " << box.x << "," << box.y << " " << box.width << "x" << box.height
                << " on " << screen.width << "x" << screen.height;
            EXPECT_EQ(Words(shown), Words(c.text));
        }
    }
    // Cleared before the frame goes, so that the application keeps no pointer to it; Destroy is
    // deferred, and the events pumped afterwards carry it out.
    wxTheApp->SetTopWindow(nullptr);
    parent->Destroy();
    PumpEvents();
}

TEST_F(ScreenFit, DialogsShownWhileTheFilterIsInstalledAreFitted)
{
    const wxRect screen = wxDisplay(0u).GetClientArea();
    const auto make = []
    {
        auto* dialog = new wxDialog(nullptr, wxID_ANY, "Wide");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        // Thirty sentences of 30 characters with 29 blanks between them make one unwrapped line of
        // 929 characters.
        sizer->Add(
            new wxStaticText(dialog, wxID_ANY, Repeat("a sentence that goes on and on", 30, " ")),
            0, wxALL, 10);
        dialog->SetSizerAndFit(sizer);
        // Puts the left edge off the screen as well, so both the place and the width need
        // correcting.
        dialog->Move(-200, 50);
        return dialog;
    };
    {
        wxDialog* unfitted = make();
        unfitted->Show();
        PumpEvents(20);
        // The counter-check: without the filter the same dialog must stick out, or the fitted case
        // below would prove nothing.
        EXPECT_FALSE(screen.Contains(unfitted->GetRect())) << "the case shows nothing";
        unfitted->Destroy();
    }
    EXPECT_FALSE(kbScreenFit::IsInstalled());
    {
        // The filter is installed for the life of this object, so the dialog has to be made and
        // shown inside the block.
        const kbScreenFit fit;
        EXPECT_TRUE(kbScreenFit::IsInstalled());
        wxDialog* fitted = make();
        fitted->Show();
        PumpEvents(20);
        const wxRect rect = fitted->GetRect();
        EXPECT_TRUE(screen.Contains(rect))
            << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height;
        fitted->Destroy();
    }
    EXPECT_FALSE(kbScreenFit::IsInstalled());
    PumpEvents();
}
