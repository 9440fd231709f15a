/*
 * Builds a message box from style bits and turns each button press into one result code. The
 * constructor lays out picture, text and buttons, picks the default button and fits the window to
 * the screen, all while the dialog is hidden. Afterwards each button handler passes its code to
 * Answer, which serves modal and modeless use alike. The default picture is process-wide state
 * that the constructor does not read; a caller has to pass it in.
 */
#include "Dialog/kbMessageDialog.h"

#include <algorithm>

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Dialog/kbFocusOnShow.h"
#include "Dialog/kbScreenFit.h"
#include "platform/HookSlot.h"

namespace
{
const char* const* gDefaultPicture = nullptr;
const platform::HookSlot kPictureSlot("kbMessageDialog::DefaultPicture",
                                      [] { return gDefaultPicture != nullptr; });
} // namespace

// Button events travel up from the panel to the dialog, so this table catches them although the
// buttons are the panel's children.
wxBEGIN_EVENT_TABLE(kbMessageDialog, wxDialog)
    EVT_BUTTON(wxID_YES, kbMessageDialog::OnYes)
    EVT_BUTTON(wxID_NO, kbMessageDialog::OnNo)
    EVT_BUTTON(wxID_CANCEL, kbMessageDialog::OnCancel)
    EVT_BUTTON(wxID_OK, kbMessageDialog::OnOk)
    EVT_BUTTON(wxID_APPLY, kbMessageDialog::OnApply)
    EVT_BUTTON(wxID_CLOSE, kbMessageDialog::OnClose)
    EVT_BUTTON(wxID_HELP, kbMessageDialog::OnHelp)
wxEND_EVENT_TABLE()

kbMessageDialog::kbMessageDialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                                 const wxString& message, long style,
                                 const char* const* picture)
    : wxDialog(parent, id, caption, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxSTAY_ON_TOP, "dialog")
{
    // Cancel stands until a button answers, so the owner of a modeless dialog hidden in some other
    // way reads 16.
    SetReturnCode(ResultCancel);
    m_Panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                          wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    m_TopSizer = new wxBoxSizer(wxHORIZONTAL);
    m_TopSizer->Add(m_Panel, 1, wxEXPAND);

    auto* panelSizer = new wxBoxSizer(wxHORIZONTAL);
    if (picture != nullptr)
    {
        auto* bitmap = new wxStaticBitmap(m_Panel, wxID_ANY, wxBitmap(picture),
                                          wxDefaultPosition, wxDefaultSize, 0, "staticBitmap");
        panelSizer->Add(bitmap, 0, wxALL, 20);
    }
    auto* column = new wxBoxSizer(wxVERTICAL);
    // A long message is wrapped to what the screen holds; one still taller than the screen
    // goes into a scrolled text that keeps all of it readable.
    auto* text = new wxStaticText(m_Panel, wxID_ANY, message, wxDefaultPosition, wxDefaultSize,
                                  0, "staticText");
    const int textWidth = kbScreenTextWidth(parent);
    text->Wrap(textWidth);
    const int maxHeight = std::max(100, kbScreenArea(parent).GetHeight() - 220);
    const wxSize wrapped = text->GetBestSize();
    // A word longer than the line (a path, an address) is not broken by the wrap.
    if (wrapped.GetHeight() > maxHeight || wrapped.GetWidth() > textWidth)
    {
        // Estimates the height from the unbroken width, with two lines to spare: a 2000 pixel word
        // of height 20 at text width 760 gives 2000 / 760 + 2 = 4 lines, so 80 pixels, capped at
        // maxHeight.
        const int lines = wrapped.GetWidth() / textWidth + 2;
        const int height = std::min(maxHeight, wrapped.GetHeight() * lines);
        // The label is in no sizer yet, so it can go at once; left alive it would remain on the
        // panel beside the scrolled text.
        text->Destroy();
        auto* scrolled = new wxTextCtrl(
            m_Panel, wxID_ANY, message, wxDefaultPosition, wxSize(textWidth, height),
            wxTE_MULTILINE | wxTE_READONLY | wxTE_BESTWRAP, wxDefaultValidator, "staticText");
        column->Add(scrolled, 0, wxEXPAND | wxALL, 20);
    }
    else
    {
        column->Add(text, 0, wxEXPAND | wxALL, 20);
    }
    column->AddStretchSpacer(1);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer(1);
    struct Entry
    {
        long bit;
        const char* label;
        wxWindowID id;
    };
    // The order here is both the left-to-right order of the buttons and the index into made: 0 No,
    // 1 Cancel, 2 Yes, 3 Ok. The choice of the default button below relies on it, so change both
    // together. wxYES_NO, for example, fills made[0] and made[2].
    const Entry entries[] = {{wxNO, "No", wxID_NO},
                             {wxCANCEL, "Cancel", wxID_CANCEL},
                             {wxYES, "Yes", wxID_YES},
                             {wxOK, "Ok", wxID_OK}};
    wxButton* made[4] = {nullptr, nullptr, nullptr, nullptr};
    for (int i = 0; i < 4; ++i)
    {
        if ((style & entries[i].bit) != 0)
        {
            made[i] = new wxButton(m_Panel, entries[i].id, wxGetTranslation(entries[i].label),
                                   wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                   "button");
            buttons->Add(made[i], 0, wxALL, 3);
        }
    }
    column->Add(buttons, 0, wxEXPAND | wxRIGHT | wxBOTTOM, 10);
    panelSizer->Add(column, 1, wxEXPAND);
    m_Panel->SetSizer(panelSizer);
    SetSizer(m_TopSizer);

    // wxNO_DEFAULT wins over wxCANCEL_DEFAULT, and without either Yes is taken. The pointer is
    // null when the style did not ask for that button: a plain wxOK box has no made[2], so no
    // default is set and the toolkit places the focus.
    wxButton* defaultButton = nullptr;
    if ((style & wxNO_DEFAULT) != 0)
    {
        defaultButton = made[0];
    }
    else if ((style & wxCANCEL_DEFAULT) != 0)
    {
        defaultButton = made[1];
    }
    else
    {
        defaultButton = made[2];
    }
    if (defaultButton != nullptr)
    {
        defaultButton->SetDefault();
        kbFocusOnShow(this, defaultButton);
    }

    Fit();
    const wxSize fitted = GetSize();
    if (fitted.GetWidth() < 400)
    {
        SetSize(400, fitted.GetHeight());
    }
    // Centring follows the widening to 400 because it depends on the final size; the screen fit
    // comes last because both steps can push an edge off the screen.
    CentreOnParent(wxBOTH);
    kbFitToScreen(this);
}

kbMessageDialog::~kbMessageDialog() = default;

void kbMessageDialog::SetDefaultPicture(const char* const* picture)
{
    // Only the pointer is kept, so the XPM data must stay valid for as long as it is set.
    gDefaultPicture = picture;
}

const char* const* kbMessageDialog::GetDefaultPicture()
{
    return gDefaultPicture;
}

// The button handlers do not skip their events, so wxDialog's own button handling does not also
// run and end the dialog with a wxID_ code in place of this result.
void kbMessageDialog::Answer(int result)
{
    // EndModal ends a modal run with the result; a modeless dialog is only hidden, and its
    // owner reads the result later.
    if (IsModal())
    {
        EndModal(result);
    }
    else
    {
        SetReturnCode(result);
        Hide();
    }
}

void kbMessageDialog::OnYes(wxCommandEvent&)
{
    Answer(ResultYes);
}

void kbMessageDialog::OnNo(wxCommandEvent&)
{
    Answer(ResultNo);
}

void kbMessageDialog::OnCancel(wxCommandEvent&)
{
    Answer(ResultCancel);
}

void kbMessageDialog::OnOk(wxCommandEvent&)
{
    Answer(ResultOk);
}

void kbMessageDialog::OnApply(wxCommandEvent&)
{
    Answer(ResultApply);
}

void kbMessageDialog::OnClose(wxCommandEvent&)
{
    Answer(ResultClose);
}

void kbMessageDialog::OnHelp(wxCommandEvent&)
{
    Answer(ResultHelp);
}
