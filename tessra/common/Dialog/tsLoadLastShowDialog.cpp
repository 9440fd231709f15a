/*
 * Shows a yes/no question with a gauge that runs down and answers Yes when it is empty. The gauge
 * value is the countdown itself; no separate counter exists. Timer, buttons and close box all end
 * in Decide, where the first answer stops the timer and later ones are ignored.
 */
#include "Dialog/tsLoadLastShowDialog.h"

#include <wx/bitmap.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "Theme/tsDrawingResources.h"
#include "Theme/tsScaleFactor.h"

tsLoadLastShowDialog::tsLoadLastShowDialog(wxWindow* parent, wxWindowID id, const wxString& path)
    : wxDialog(parent, id, path, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxSTAY_ON_TOP, "dialog"),
      m_Path(path), m_Timer(this, TimerId)
{
    const auto scaled = [](int pixels) { return static_cast<int>(pixels * gScaleFactor); };
    SetBackgroundColour(wxColour(150, 150, 150));
    SetForegroundColour(*wxBLACK);

    auto* outer = new wxBoxSizer(wxHORIZONTAL);
    auto* icon = new wxStaticBitmap(this, wxID_ANY, wxBitmap(GetAppIconXpm()), wxDefaultPosition,
                                    wxSize(32, 32), 0, "staticBitmap");
    outer->Add(icon, 0, wxALL, scaled(15));
    auto* inner = new wxBoxSizer(wxVERTICAL);
    auto* question = new wxStaticText(this, wxID_ANY, _("Load ") + path + "?", wxDefaultPosition,
                                      wxDefaultSize, 0, "staticText");
    question->SetForegroundColour(*wxBLACK);
    inner->Add(question, 0, wxALL, scaled(5));
    m_Gauge =
        new wxGauge(this, GaugeId, CountdownMs, wxDefaultPosition, wxSize(scaled(400), scaled(20)),
                    wxGA_HORIZONTAL, wxDefaultValidator, "gauge");
    // Starts full and loses PeriodMs at each tick: 7000 / 50 makes 140 ticks.
    m_Gauge->SetValue(CountdownMs);
    inner->Add(m_Gauge, 0, wxALL | wxEXPAND, scaled(5));
    inner->Add(CreateStdDialogButtonSizer(wxYES | wxNO), 0, 0, 0);
    outer->Add(inner, 0, wxALL, scaled(5));
    SetSizerAndFit(outer);
    SetMinSize(GetSize());
    SetEscapeId(wxID_NO);
    // 0 marks the question as still open; it is neither wxYES nor wxNO.
    SetReturnCode(0);
    Centre(wxBOTH);

    Bind(wxEVT_TIMER, &tsLoadLastShowDialog::OnTimer, this, TimerId);
    Bind(wxEVT_BUTTON, &tsLoadLastShowDialog::OnYes, this, wxID_YES);
    Bind(wxEVT_BUTTON, &tsLoadLastShowDialog::OnNo, this, wxID_NO);
    Bind(wxEVT_CLOSE_WINDOW, &tsLoadLastShowDialog::OnClose, this);
    // Started last, when the gauge that OnTimer reads exists and the handlers are bound.
    m_Timer.Start(PeriodMs, wxTIMER_CONTINUOUS);
}

tsLoadLastShowDialog::~tsLoadLastShowDialog()
{
    m_Timer.Stop();
}

int tsLoadLastShowDialog::GetRemainingMs() const
{
    return m_Gauge->GetValue();
}

void tsLoadLastShowDialog::Countdown()
{
    // A tick that was already queued when the answer came must not move the gauge or decide again.
    if (m_Decided)
    {
        return;
    }
    // After 139 ticks the gauge stands at 50; the next one computes 0 and takes the offer.
    const int remaining = m_Gauge->GetValue() - PeriodMs;
    if (remaining > 0)
    {
        m_Gauge->SetValue(remaining);
        return;
    }
    // No answer in time: the offer is taken.
    Decide(wxID_YES, wxYES);
}

void tsLoadLastShowDialog::Decide(int modalId, int flag)
{
    if (m_Decided)
    {
        return;
    }
    // Set before the window is hidden or its modal loop ended, so events raised by that cannot
    // decide a second time.
    m_Decided = true;
    m_Timer.Stop();
    // The two ways of running report differently: a modal run returns the button id, a modeless
    // one the wxYES or wxNO flag.
    if (IsModal())
    {
        EndModal(modalId);
        return;
    }
    SetReturnCode(flag);
    Hide();
}

void tsLoadLastShowDialog::OnTimer(wxTimerEvent&)
{
    Countdown();
}

void tsLoadLastShowDialog::OnYes(wxCommandEvent&)
{
    Decide(wxID_YES, wxYES);
}

void tsLoadLastShowDialog::OnNo(wxCommandEvent&)
{
    Decide(wxID_NO, wxNO);
}

void tsLoadLastShowDialog::OnClose(wxCloseEvent&)
{
    // The close box and Escape count as No; the window stays for the keeper to destroy.
    Decide(wxID_NO, wxNO);
    // Decide returns early when an answer was already given; a window that is still visible is
    // hidden here in that case.
    if (IsShown())
    {
        Hide();
    }
}
