#include "Dialog/tsBaseDialog.h"

#include <gtest/gtest.h>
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
    const wxSize empty = dialog->GetSize();

    auto* content = new wxBoxSizer(wxVERTICAL);
    content->Add(new wxStaticText(dialog->m_Panel, wxID_ANY, "x"), 0, wxALL, 5);
    content->Add(new wxPanel(dialog->m_Panel, wxID_ANY, wxDefaultPosition, wxSize(400, 300)));
    dialog->m_Panel->SetSizerAndFit(content);
    dialog->FitDialog();
    EXPECT_EQ(dialog->GetSizer(), mainSizer);
    EXPECT_GE(dialog->GetSize().x, 400);
    EXPECT_GT(dialog->GetSize().y, empty.y);
    EXPECT_EQ(dialog->GetMinSize(), dialog->GetSize());
    dialog->Destroy();
    PumpEvents();
}
