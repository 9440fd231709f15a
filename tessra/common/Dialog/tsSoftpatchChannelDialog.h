#pragma once
// The small borderless dialog the softpatch editor pops up under its Primary, Secondary and
// Tertiary buttons: a start channel or fixed level, direction, loop and repeat. It changes
// nothing itself; the editor reads it after OK. User-interface thread only.
#include "Dialog/tsBaseDialog.h"

class wxCheckBox;
class wxCommandEvent;
class wxRadioBox;
class wxSpinCtrl;
class wxStaticText;
class wxUpdateUIEvent;

class tsSoftpatchChannelDialog : public tsBaseDialog
{
public:
    enum Id
    {
        IdFixed = 6000,
        IdChannelLabel = 6001,
        IdChannel = 6002,
        IdAutoIncrement = 6003,
        IdLoop = 6004,
        IdRepeat = 6005,
    };
    /// initialChannel: the first selected row's channel, 0 with none selected.
    tsSoftpatchChannelDialog(wxWindow* parent, int initialChannel, const wxString& title);

    bool IsFixedValue() const;
    int GetChannel() const;
    /// 0 Decrement, 1 Same, 2 Increment.
    int GetAutoIncrement() const;
    int GetLoop() const;
    int GetRepeat() const;

    /// Where a dialog of that size goes so that it covers a button given in screen
    /// coordinates: left edges aligned, its bottom one pixel above the button's.
    static wxPoint PlaceOver(const wxRect& button, const wxSize& dialog);

    void OnFixedValue(wxCommandEvent& event);
    void OnUpdateUI(wxUpdateUIEvent& event);

    wxSpinCtrl* m_Channel = nullptr;
    wxSpinCtrl* m_Loop = nullptr;
    wxSpinCtrl* m_Repeat = nullptr;
    wxCheckBox* m_Fixed = nullptr;
    wxRadioBox* m_AutoIncrement = nullptr;
    wxStaticText* m_ChannelLabel = nullptr;
    wxStaticText* m_LoopLabel = nullptr;
    wxStaticText* m_RepeatLabel = nullptr;
};
