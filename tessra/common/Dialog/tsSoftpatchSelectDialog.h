#pragma once
// Asks for a regular pattern of softpatch rows: blocks of channels, a gap, a repeat count and
// the first and last channel. The editor reads the five values after OK. UI thread only.
#include "Dialog/tsBaseDialog.h"

class wxSpinCtrl;

class tsSoftpatchSelectDialog : public tsBaseDialog
{
public:
    enum Id
    {
        IdChannels = 6000,
        IdSkip = 6001,
        IdRepeat = 6002,
        IdBegin = 6003,
        IdEnd = 6004,
    };
    tsSoftpatchSelectDialog() = default;
    tsSoftpatchSelectDialog(wxWindow* parent, const wxString& title);

    int GetChannels() const;
    int GetSkip() const;
    int GetRepeat() const;
    int GetBegin() const;
    int GetEnd() const;

    wxSpinCtrl* m_Channels = nullptr;
    wxSpinCtrl* m_Skip = nullptr;
    wxSpinCtrl* m_Repeat = nullptr;
    wxSpinCtrl* m_Begin = nullptr;
    wxSpinCtrl* m_End = nullptr;

private:
    wxDECLARE_DYNAMIC_CLASS(tsSoftpatchSelectDialog);
};
