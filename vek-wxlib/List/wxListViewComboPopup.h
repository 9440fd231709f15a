#pragma once
// The filter box's drop-down history: a one-column list view inside a combo popup. The row
// under the pointer is highlighted; a click sends wxEVT_COMBOBOX with the row's text to the
// popup owner (processed at once) and closes the list. Owned by its combo control; GUI thread.
#include <wx/combo.h>
#include <wx/listctrl.h>

class wxListViewComboPopup : public wxListView, public wxComboPopup
{
public:
    void Init() override;
    bool Create(wxWindow* parent) override;
    wxWindow* GetControl() override { return this; }
    void SetStringValue(const wxString& text) override;
    wxString GetStringValue() const override;

    /// Highlights the row under the pointer's y.
    void TrackRowUnderMouse(wxMouseEvent& event);
    /// Chooses the selected row (none: just closes).
    void ChooseRow(wxMouseEvent& event);

    /// Closes the drop-down (nothing when the list is not in a combo control).
    void Close();

    int m_Value = -1;
    wxEvtHandler* m_PopupOwner = nullptr; ///< not owned
};
