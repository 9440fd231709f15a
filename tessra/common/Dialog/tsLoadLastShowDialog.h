#pragma once
// The start-up offer to load the show that was open when the program last ended: it counts
// down seven seconds and then loads unless the user said No. Shown modeless; once it has its
// answer it hides, keeps the answer in its return code (wxYES 2 or wxNO 8) and never changes
// it. The owner's dialog keeper takes it out and destroys it. User-interface thread only.
#include <wx/dialog.h>

#include "Object/kbBeatTimer.h"

class wxGauge;

class tsLoadLastShowDialog : public wxDialog
{
public:
    static constexpr int TimerId = 6000;
    static constexpr int GaugeId = 6001;
    static constexpr int CountdownMs = 7000;
    static constexpr int PeriodMs = 50;

    tsLoadLastShowDialog(wxWindow* parent, wxWindowID id, const wxString& path);
    ~tsLoadLastShowDialog() override;

    const wxString& GetPath() const { return m_Path; }
    int GetRemainingMs() const;
    /// One step of the countdown (the timer calls it every 50 ms).
    void Countdown();

private:
    void Decide(int modalId, int flag);
    void OnTimer(wxTimerEvent& event);
    void OnYes(wxCommandEvent& event);
    void OnNo(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    wxString m_Path;
    kbBeatTimer m_Timer;
    wxGauge* m_Gauge = nullptr;
    bool m_Decided = false;
};
