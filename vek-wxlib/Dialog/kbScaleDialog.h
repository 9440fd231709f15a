#pragma once
// Scales a set of canvas objects about their common centre, live: a logarithmic slider
// (100 x log10 of the scale, -400 to 400) and a number field stay in step, and each change is
// applied 5 ms later through the caller's apply function with the ratio to the scale applied
// last. OK keeps the result; Cancel applies the ratio back to 1. Shown modally by its caller,
// who destroys it. User-interface thread only.
#include <functional>

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/timer.h>

class wxTextCtrl;
class wxSlider;
class wxCommandEvent;

class kbScaleDialog : public wxDialog
{
public:
    /// Receives the ratio to scale by (the canvas scales its objects and redraws).
    using Apply = std::function<void(double ratio)>;

    /// An empty apply function means nothing is applied (no canvas).
    kbScaleDialog(wxWindow* parent, wxWindowID id, const wxString& caption, const wxString& label,
                  Apply apply, const wxBitmap& icon = wxNullBitmap);
    ~kbScaleDialog() override;

    void ShowScaleText();
    void SetSliderFromScale();
    void StartApplyTimer();
    void ApplyScale();

    double GetScale() const { return m_Scale; }
    double GetLastApplied() const { return m_LastApplied; }
    /// 4 after OK, 16 after Cancel, 0 before either.
    int GetRecordedResult() const { return m_Recorded; }
    wxTextCtrl* GetText() const { return m_Text; }
    wxSlider* GetSlider() const { return m_Slider; }

private:
    void OnButton(wxCommandEvent& event);
    void OnText(wxCommandEvent& event);
    void OnSlider(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);

    wxTextCtrl* m_Text = nullptr;
    wxSlider* m_Slider = nullptr;
    double m_Scale = 1.0;
    Apply m_Apply;
    wxTimer m_Timer;
    double m_LastApplied = 1.0;
    bool m_Updating = false;
    int m_Recorded = 0;
};
