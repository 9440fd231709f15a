/*
 * Builds the controls for one softpatch fill and hands their values out through plain getters. The
 * same spin control holds either a DMX channel or a fixed level: ticking the check box changes its
 * range at once in OnFixedValue, while the label and the controls that only matter for channels
 * follow in OnUpdateUI. The getters read the live controls, so they must be called before the
 * dialog is destroyed.
 */
#include "Dialog/tsSoftpatchChannelDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

tsSoftpatchChannelDialog::tsSoftpatchChannelDialog(wxWindow* parent, int initialChannel,
                                                   const wxString& title)
    : tsBaseDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE,
                   "dialogBox")
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_Fixed = new wxCheckBox(m_Panel, IdFixed, _("Fixed DMX Value"));
    sizer->Add(m_Fixed, 0, wxLEFT | wxRIGHT | wxTOP, 5);

    // Puts a label in front of a spin control that already exists and returns the label, so that
    // it can be renamed or greyed out later. Rows appear in the order of the calls.
    auto labelRow = [&](wxWindowID id, const wxString& label, wxSpinCtrl* spin)
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        auto* text = new wxStaticText(m_Panel, id, label, wxDefaultPosition, wxSize(60, -1));
        row->Add(text, 0, wxLEFT | wxRIGHT | wxALIGN_CENTER_VERTICAL, 5);
        row->Add(spin, 0, wxLEFT | wxRIGHT | wxALIGN_CENTER_VERTICAL, 5);
        sizer->Add(row, 0, wxLEFT | wxRIGHT, 5);
        return text;
    };
    const int start = initialChannel == -1 ? 0 : initialChannel;
    m_Channel = new wxSpinCtrl(m_Panel, IdChannel, wxString::Format("%d", start),
                               wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 1, 512, start);
    m_ChannelLabel = labelRow(IdChannelLabel, _("Channel"), m_Channel);

    const wxString directions[] = {_("Decrement"), _("Same"), _("Increment")};
    m_AutoIncrement = new wxRadioBox(m_Panel, IdAutoIncrement, _("Auto Increment"),
                                     wxDefaultPosition, wxDefaultSize, 3, directions, 1,
                                     wxRA_SPECIFY_COLS);
    sizer->Add(m_AutoIncrement, 0, wxLEFT | wxRIGHT, 5);

    m_Loop = new wxSpinCtrl(m_Panel, IdLoop, "0", wxDefaultPosition, wxDefaultSize,
                            wxSP_ARROW_KEYS, 0, 512, 0);
    m_LoopLabel = labelRow(wxID_ANY, _("Loop"), m_Loop);
    m_Repeat = new wxSpinCtrl(m_Panel, IdRepeat, "1", wxDefaultPosition, wxDefaultSize,
                              wxSP_ARROW_KEYS, 1, 512, 1);
    m_RepeatLabel = labelRow(wxID_ANY, _("Repeat"), m_Repeat);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(m_Panel, wxID_CANCEL, _("Cancel")), 0, wxALL, 5);
    buttons->Add(new wxButton(m_Panel, wxID_OK, _("OK")), 0, wxALL, 5);
    sizer->Add(buttons, 0, wxLEFT | wxRIGHT, 5);

    m_AutoIncrement->SetSelection(2);
    m_Panel->SetSizer(sizer);
    sizer->SetSizeHints(m_Panel);
    FitDialog();
    const wxSize size = GetSize();
    SetSize(size.x, size.y + 35);

    Bind(wxEVT_CHECKBOX, &tsSoftpatchChannelDialog::OnFixedValue, this, IdFixed);
    Bind(wxEVT_UPDATE_UI, &tsSoftpatchChannelDialog::OnUpdateUI, this);
    // The program sends update-UI events only to the windows that ask for them.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_UI_UPDATES);
}

bool tsSoftpatchChannelDialog::IsFixedValue() const
{
    return m_Fixed->GetValue();
}

int tsSoftpatchChannelDialog::GetChannel() const
{
    return m_Channel->GetValue();
}

int tsSoftpatchChannelDialog::GetAutoIncrement() const
{
    return m_AutoIncrement->GetSelection();
}

int tsSoftpatchChannelDialog::GetLoop() const
{
    return m_Loop->GetValue();
}

int tsSoftpatchChannelDialog::GetRepeat() const
{
    return m_Repeat->GetValue();
}

// A button at y 200 with height 30 and a dialog 150 high give y 79: the dialog ends at 229, one
// short of the button's end at 230.
wxPoint tsSoftpatchChannelDialog::PlaceOver(const wxRect& button, const wxSize& dialog)
{
    return {button.x, button.y + button.height - 1 - dialog.y};
}

void tsSoftpatchChannelDialog::OnFixedValue(wxCommandEvent&)
{
    if (m_Fixed->GetValue())
    {
        // The value is brought into the new range before the range is set, so the control never
        // holds a value outside its limits. Channel 400 becomes level 255; on the way back, level
        // 0 becomes channel 1.
        if (m_Channel->GetValue() > 255)
        {
            m_Channel->SetValue(255);
        }
        m_Channel->SetRange(0, 255);
    }
    else
    {
        if (m_Channel->GetValue() < 1)
        {
            m_Channel->SetValue(1);
        }
        m_Channel->SetRange(1, 512);
    }
}

void tsSoftpatchChannelDialog::OnUpdateUI(wxUpdateUIEvent& event)
{
    event.Skip();
    const bool fixed = m_Fixed->GetValue();
    // The enabled state of the radio box records which mode is on show: it is enabled for channels
    // and disabled for a fixed value. The two flags are equal only after the check box has
    // changed, so the controls are touched once per change and not on each update event, which
    // would make them flicker.
    if (fixed == m_AutoIncrement->IsEnabled())
    {
        m_ChannelLabel->SetLabel(fixed ? _("Value") : _("Channel"));
        m_AutoIncrement->Enable(!fixed);
        m_Loop->Enable(!fixed);
        m_LoopLabel->Enable(!fixed);
    }
}
