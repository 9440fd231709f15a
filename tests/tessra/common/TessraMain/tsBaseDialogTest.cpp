/*
 * Checks that a dialog's size follows the content of its grey panel, and that idle processing
 * passes its controls by while it is hidden. Both tests create the dialog without a parent, put
 * controls on its panel and call FitDialog. Each ends with Destroy and then PumpEvents, since
 * wxWidgets deletes a top-level window later, from event processing.
 */
#include "Dialog/tsBaseDialog.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "support/WxTest.h"

using namespace testing_support;

using tsBaseDialogTest = WxGuiTest;

TEST_F(tsBaseDialogTest, PanelIsGreyAndFitGrowsWithContentKeepingTheMainSizer)
{
    auto* dialog = new tsBaseDialog(nullptr, wxID_ANY, "Base");
    EXPECT_EQ(dialog->m_Panel->GetBackgroundColour(), wxColour(150, 150, 150));
    EXPECT_EQ(dialog->m_Panel->GetForegroundColour(), wxColour(0, 0, 0));
    dialog->FitDialog();
    wxSizer* mainSizer = dialog->GetSizer();
    EXPECT_EQ(mainSizer, dialog->m_MainSizer);
    // The size fitted without content is the baseline that the height must exceed once the 300
    // pixel high panel is in.
    const wxSize empty = dialog->GetSize();

    auto* content = new wxBoxSizer(wxVERTICAL);
    content->Add(new wxStaticText(dialog->m_Panel, wxID_ANY, "x"), 0, wxALL, 5);
    content->Add(new wxPanel(dialog->m_Panel, wxID_ANY, wxDefaultPosition, wxSize(400, 300)));
    dialog->m_Panel->SetSizerAndFit(content);
    dialog->FitDialog();
    // The content's sizer belongs to the panel, so a second fit must leave the dialog's own sizer
    // in place.
    EXPECT_EQ(dialog->GetSizer(), mainSizer);
    EXPECT_GE(dialog->GetSize().x, 400);
    EXPECT_GT(dialog->GetSize().y, empty.y);
    EXPECT_EQ(dialog->GetMinSize(), dialog->GetSize());
    dialog->Destroy();
    PumpEvents();
}

TEST_F(tsBaseDialogTest, AHiddenDialogTakesNoIdleTimeAndAShownOneDoes)
{
    auto* dialog = new tsBaseDialog(nullptr, wxID_ANY, "Kept");
    auto* control = new wxPanel(dialog->m_Panel, wxID_ANY);
    int idles = 0;
    int updates = 0;
    control->Bind(wxEVT_IDLE, [&](wxIdleEvent& e) { ++idles; e.Skip(); });
    control->Bind(wxEVT_UPDATE_UI, [&](wxUpdateUIEvent& e) { ++updates; e.Skip(); });
    dialog->FitDialog();
    for (int i = 0; i < 3; ++i)
    {
        // Calling this directly gives an idle pass without running the event loop.
        wxTheApp->ProcessIdle();
    }
    EXPECT_EQ(0, idles) << "hidden, nothing inside it is walked";
    EXPECT_EQ(0, updates);
    dialog->Show();
    wxTheApp->ProcessIdle();
    EXPECT_GT(idles, 0);
    EXPECT_GT(updates, 0) << "shown, its controls are brought up to date";
    dialog->Destroy();
    PumpEvents();
}
