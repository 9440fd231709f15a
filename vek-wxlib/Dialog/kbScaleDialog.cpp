/*
 * Keeps a slider and a number field showing one scale and passes changes on as ratios. Whichever
 * control the user moves sets m_Scale, updates the other control with m_Updating set so that the
 * update is not taken for input, and starts a one-shot timer. The timer's tick calls ApplyScale,
 * which compares m_Scale with m_LastApplied.
 */
#include "Dialog/kbScaleDialog.h"

#include <algorithm>
#include <cmath>

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

kbScaleDialog::kbScaleDialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                             const wxString& label, Apply apply, const wxBitmap& icon)
    : wxDialog(parent, id, caption, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
               "dialog"),
      m_Apply(std::move(apply)), m_Timer(this, wxID_ANY)
{
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(new wxStaticBitmap(this, wxID_ANY, icon.IsOk() ? icon : wxBitmap(32, 32),
                                wxDefaultPosition, wxDefaultSize, 0, "staticBitmap"),
             0, wxALL, 15);
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(
        new wxStaticText(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0, "staticText"),
        0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    m_Text = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(300, -1), 0,
                            wxDefaultValidator, "text");
    row->Add(m_Text, 0, wxALL, 5);
    column->Add(row, 0, wxALL, 5);
    m_Slider = new wxSlider(this, wxID_ANY, 1, -400, 400, wxDefaultPosition, wxDefaultSize,
                            wxSL_HORIZONTAL, wxDefaultValidator, "slider");
    column->Add(m_Slider, 0, wxEXPAND | wxALL, 10);
    column->Add(CreateSeparatedButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 5);
    top->Add(column, 1, wxALL, 5);
    SetSizerAndFit(top);
    top->SetSizeHints(this);
    Centre(wxBOTH);

    // The handlers are bound only further down, so filling the controls applies nothing. Scale 1
    // shows as 1.0000 with the slider at 0.
    m_Updating = true;
    ShowScaleText();
    SetSliderFromScale();
    m_Updating = false;
    m_Text->SelectAll();

    Bind(wxEVT_BUTTON, &kbScaleDialog::OnButton, this);
    m_Text->Bind(wxEVT_TEXT, &kbScaleDialog::OnText, this);
    m_Slider->Bind(wxEVT_SLIDER, &kbScaleDialog::OnSlider, this);
    Bind(wxEVT_TIMER, &kbScaleDialog::OnTimer, this, m_Timer.GetId());
}

kbScaleDialog::~kbScaleDialog()
{
    m_Timer.Stop();
}

void kbScaleDialog::ShowScaleText()
{
    // ChangeValue sends no text event, so the rounded text is not read back: slider 50 shows
    // 3.1623 while m_Scale keeps 3.16227...
    m_Text->ChangeValue(wxString::FromCDouble(m_Scale, 4));
}

void kbScaleDialog::SetSliderFromScale()
{
    // Zero, negative and huge scales would give -inf, NaN or overflow: keep the slider in range.
    const double position = m_Scale > 0 ? std::trunc(std::log10(m_Scale) * 100) : -400.0;
    if (std::isnan(position))
    {
        return;
    }
    // Scale 2 gives 30 (30.1 truncated) and 0.5 gives -30; zero or less goes to the left end.
    m_Slider->SetValue(static_cast<int>(std::clamp(position, -400.0, 400.0)));
}

void kbScaleDialog::StartApplyTimer()
{
    // Starting again restarts a pending timer, so a quick run of changes ends in one apply.
    m_Timer.StartOnce(5);
}

void kbScaleDialog::ApplyScale()
{
    if (!m_Apply)
    {
        return;
    }
    // The target already carries m_LastApplied, so going from scale 2 to 3 applies 1.5. A refused
    // ratio leaves m_LastApplied alone, which keeps the divisor above zero.
    const double ratio = m_Scale / m_LastApplied;
    if (std::isnan(ratio) || std::isinf(ratio) || ratio < 0.00001)
    {
        return;
    }
    m_Apply(ratio);
    m_LastApplied = m_Scale;
}

void kbScaleDialog::OnButton(wxCommandEvent& event)
{
    if (event.GetId() == wxID_OK)
    {
        m_Recorded = 4;
    }
    else if (event.GetId() == wxID_CANCEL)
    {
        m_Recorded = 16;
        // Stop the pending change first, then undo: after an applied scale of 4 this applies 0.25.
        m_Timer.Stop();
        m_Scale = 1.0;
        ApplyScale();
    }
    // Skipping lets wxDialog's own handler end the dialog.
    event.Skip();
}

void kbScaleDialog::OnText(wxCommandEvent&)
{
    if (m_Updating)
    {
        return;
    }
    double value = 0;
    // Half-typed input such as an empty field or a lone minus fails here and keeps the last scale.
    if (!m_Text->GetValue().Trim(true).Trim(false).ToCDouble(&value))
    {
        return;
    }
    m_Scale = value;
    m_Updating = true;
    SetSliderFromScale();
    m_Updating = false;
    StartApplyTimer();
}

void kbScaleDialog::OnSlider(wxCommandEvent&)
{
    if (m_Updating)
    {
        return;
    }
    m_Scale = std::pow(10.0, m_Slider->GetValue() / 100.0);
    m_Updating = true;
    ShowScaleText();
    m_Updating = false;
    StartApplyTimer();
}

void kbScaleDialog::OnTimer(wxTimerEvent&)
{
    ApplyScale();
}
