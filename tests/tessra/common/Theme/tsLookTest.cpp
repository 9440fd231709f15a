// The look under a real display: styled controls, a message dialog and a wizard in the
// application's colours, kept as screenshots.
#include <functional>
#include <map>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include "Dialog/kbMessageDialog.h"
#include "Theme/tsButton.h"
#include "Theme/tsDrawingResources.h"
#include "Theme/tsSlider.h"
#include "Object/kbStringProperty.h"
#include "Wizard/kbWizard.h"
#include "Wizard/kbWizardPageRadio.h"
#include "Wizard/kbWizardPageSpinCtrl.h"
#include "Wizard/kbWizardPageTextCtrl.h"
#include "support/WxTest.h"

using testing_support::ClickButton;
using testing_support::PumpEvents;
using testing_support::SaveScreenshot;

namespace
{
// Dark background and grey text down a window tree, as the application's dialogs have.
void Darken(wxWindow* window)
{
    SetDarkBackground(window);
    SetTextForeground(window);
    for (wxWindow* child : window->GetChildren())
    {
        if (!child->IsTopLevel())
        {
            Darken(child);
        }
    }
}

class LookWizard : public kbWizard
{
public:
    LookWizard() : kbWizard(nullptr, "Add Object", wxBitmap(GetWizardBitmapXpm())) {}
    kbWizardPage* CreateWizardPage(int pageId, kbWizardPage* previous) override
    {
        switch (pageId)
        {
        case 6000:
            return new kbWizardPageRadio(this, 6001, previous, &m_Kind, "Kind of object",
                                         Choices(), "");
        case 6001:
            return new kbWizardPageSpinCtrl(this, 6002, previous, &m_Count, "Count", 1, 64, "");
        case 6002:
            return new kbWizardPageTextCtrl(this, 6003, previous, "Name", "Truss", &m_Name, "");
        default:
            return nullptr;
        }
    }
    static wxArrayString Choices()
    {
        wxArrayString out;
        out.push_back("Line");
        out.push_back("Rectangle");
        out.push_back("Circle");
        return out;
    }

    std::int32_t m_Kind = 0;
    std::int32_t m_Count = 4;
    kbStringProperty m_Name;
};

// A screenshot of one window, cut from a shot of the whole screen (grabbing a window that is
// not at the screen's origin directly gives an empty picture here). Only the first grab of a
// process is fresh on this display, which is why ctest runs each of these tests on its own.
std::string Shot(const std::string& name, wxWindow* window)
{
    const std::string screen = SaveScreenshot(name, nullptr);
    wxImage image;
    if (screen.empty() || !image.LoadFile(screen, wxBITMAP_TYPE_PNG))
    {
        return {};
    }
    const wxRect area = window->GetScreenRect().Intersect(
        wxRect(0, 0, image.GetWidth(), image.GetHeight()));
    if (area.IsEmpty() || !image.GetSubImage(area).SaveFile(screen, wxBITMAP_TYPE_PNG))
    {
        return {};
    }
    return screen;
}

class Look : public testing_support::WxGuiTest
{
};
} // namespace

TEST_F(Look, StyledButtonSliderAndStatusImages)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Look", wxDefaultPosition, wxSize(420, 200));
    auto* panel = new wxPanel(frame);
    SetDarkBackground(panel);
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* normal = new tsButton(panel, 6001, "Start", 80, 26);
    auto* selected = new tsButton(panel, 6002, "Selected", 80, 26);
    auto* disabled = new tsButton(panel, 6003, "Disabled", 80, 26);
    selected->SetFaceColours(GetHighlightColour(), kbButton::MaskSelected);
    selected->m_Selected = true;
    disabled->Enable(false);
    for (kbButton* b : {static_cast<kbButton*>(normal), static_cast<kbButton*>(selected),
                        static_cast<kbButton*>(disabled)})
    {
        buttons->Add(b, 0, wxALL, 8);
    }
    column->Add(buttons);
    auto* slider = new tsSlider(panel, 6010, 128, 0, 255, 224, -1);
    column->Add(slider, 0, wxALL, 8);
    auto* dots = new wxBoxSizer(wxHORIZONTAL);
    for (int type = 0; type <= 6; ++type)
    {
        const wxImage* image = gDrawingResources.GetStatusImage(type);
        ASSERT_NE(image, nullptr);
        dots->Add(new wxStaticBitmap(panel, wxID_ANY, wxBitmap(*image)), 0, wxALL, 4);
    }
    column->Add(dots);
    panel->SetSizer(column);
    frame->Show();
    PumpEvents(200);

    EXPECT_EQ(normal->GetFaceColour(0), wxColour(0, 0, 109));
    EXPECT_EQ(normal->GetFaceColour(1), wxColour(25, 25, 134));
    EXPECT_EQ(normal->GetBorderColour(1), wxColour(255, 255, 255));
    EXPECT_EQ(normal->GetTextColourAt(2), wxColour(112, 112, 112));
    EXPECT_EQ(normal->GetCornerColour(), wxColour(70, 70, 70));
    EXPECT_EQ(normal->GetButtonFont().GetPointSize(), 8);
    EXPECT_EQ(slider->GetBackgroundColour(), wxColour(25, 25, 25));
    EXPECT_EQ(slider->GetThumbFillColour(), wxColour(0, 0, 109));

    // The face of the normal button is the application's blue. Tests share one display, so
    // another test's window may cover the frame for a moment: raise it and look again.
    const wxPoint at = normal->GetScreenPosition() - frame->GetScreenPosition() + wxPoint(6, 8);
    int blue = -1;
    for (int attempt = 0; attempt < 5 && blue != 109; ++attempt)
    {
        frame->Raise();
        PumpEvents(100);
        const std::string shot = SaveScreenshot("look-controls", frame);
        ASSERT_FALSE(shot.empty());
        wxImage image(shot, wxBITMAP_TYPE_PNG);
        ASSERT_TRUE(image.IsOk());
        blue = image.GetBlue(at.x, at.y);
    }
    EXPECT_EQ(blue, 109);
    frame->Destroy();
    PumpEvents();
}

TEST_F(Look, MessageDialogWithPicture)
{
    auto* dialog = new kbMessageDialog(nullptr, 6102, "Warning!",
                                       "Switch highlighting on for every fixture?",
                                       wxYES_NO | wxCANCEL, GetMessageBitmapXpm());
    Darken(dialog);
    dialog->Show();
    dialog->Raise();
    PumpEvents(500);
    EXPECT_FALSE(Shot("look-message-dialog", dialog).empty());
    ClickButton(dialog, wxID_YES);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(dialog->GetReturnCode(), 2);
    dialog->Destroy();
    PumpEvents();
}

// Each run keeps a picture of one page (a process gets one fresh screen grab here).
class LookWizardPage : public Look, public testing::WithParamInterface<int>
{
};

TEST_P(LookWizardPage, ThreePageWizard)
{
    const int shotPage = GetParam();
    auto* wizard = new LookWizard();
    Darken(wizard);
    int step = 0;
    kbWizardPage* page = nullptr;
    // A timer in the wizard's own loop, so each page has been painted before its screenshot.
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        ++step;
        if (step == shotPage)
        {
            EXPECT_FALSE(Shot("look-wizard-page-" + std::to_string(step), wizard).empty());
        }
        if (step == 1)
        {
            auto* radio = static_cast<kbWizardPageRadio*>(page)->GetRadioBox();
            radio->SetSelection(2);
            wxCommandEvent pick(wxEVT_RADIOBOX, radio->GetId());
            pick.SetEventObject(radio);
            radio->GetEventHandler()->ProcessEvent(pick);
        }
        page->PressNext();
    });
    wizard->Bind(wxEVT_WIZARD_PAGE_SHOWN, [&](wxWizardEvent& e) {
        e.Skip();
        page = static_cast<kbWizardPage*>(e.GetPage());
        Darken(page);
        timer.StartOnce(300);
    });
    ASSERT_TRUE(wizard->Run());
    EXPECT_EQ(step, 3);
    EXPECT_EQ(wizard->GetReturnCode(), wxID_OK);
    EXPECT_EQ(wizard->m_Kind, 2);
    EXPECT_EQ(wizard->m_Count, 4);
    EXPECT_EQ(wizard->m_Name.GetValue(), "");
    wizard->Destroy();
    PumpEvents();
}

INSTANTIATE_TEST_SUITE_P(Pages, LookWizardPage, testing::Values(1, 2, 3));
