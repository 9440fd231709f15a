/*
 * Builds a panel of five labelled spin controls with Cancel and OK below, and hands their numbers
 * out through getters. Nothing is stored apart from the controls: each getter reads its control at
 * the time of the call, so the values must be fetched while the dialog still exists.
 */
#include "Dialog/tsSoftpatchSelectDialog.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(tsSoftpatchSelectDialog, tsBaseDialog);

tsSoftpatchSelectDialog::tsSoftpatchSelectDialog(wxWindow* parent, const wxString& title)
    : tsBaseDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE,
                   "dialogBox")
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // Makes one labelled row, adds it to the sizer and returns the spin control, so the order of
    // the calls below is the order on screen.
    auto field = [&](wxWindowID id, const wxString& label, int low, int high, int initial)
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxStaticText(m_Panel, wxID_ANY, label, wxDefaultPosition, wxSize(60, -1)), 0,
                 wxALL | wxALIGN_CENTER_VERTICAL, 5);
        auto* spin = new wxSpinCtrl(m_Panel, id, wxString::Format("%d", initial),
                                    wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, low, high,
                                    initial);
        row->Add(spin, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
        sizer->Add(row, 0, wxEXPAND, 0);
        return spin;
    };
    m_Channels = field(IdChannels, _("Channels:"), 1, 512, 1);
    m_Skip = field(IdSkip, _("Skip:"), 0, 512, 0);
    m_Repeat = field(IdRepeat, _("Repeat:"), 1, 512, 1);
    m_Begin = field(IdBegin, _("Begin:"), 1, 512, 1);
    m_End = field(IdEnd, _("End:"), 1, 512, 512);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(m_Panel, wxID_CANCEL, _("Cancel")), 1, wxALL, 5);
    buttons->Add(new wxButton(m_Panel, wxID_OK, _("OK")), 1, wxALL, 5);
    sizer->Add(buttons, 0, wxEXPAND, 0);

    m_Panel->SetSizer(sizer);
    sizer->SetSizeHints(m_Panel);
    FitDialog();
    // Read after FitDialog, so the extra 20 pixels of height come on top of the fitted size.
    const wxSize size = GetSize();
    SetSize(size.x, size.y + 20);
}

// Needs the two-argument constructor: after the default one the control pointers are null. The
// same holds for the other getters.
int tsSoftpatchSelectDialog::GetChannels() const
{
    return m_Channels->GetValue();
}

int tsSoftpatchSelectDialog::GetSkip() const
{
    return m_Skip->GetValue();
}

int tsSoftpatchSelectDialog::GetRepeat() const
{
    return m_Repeat->GetValue();
}

int tsSoftpatchSelectDialog::GetBegin() const
{
    return m_Begin->GetValue();
}

int tsSoftpatchSelectDialog::GetEnd() const
{
    return m_End->GetValue();
}
