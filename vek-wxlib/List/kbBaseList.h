#pragma once
// A report list control that can drop its whole selection and lets a left-button release travel
// up to every parent window (so a panel under the list sees the end of a click). Its rows are
// ordinary items; no virtual mode. Owned by its parent window; GUI thread only.
#include <wx/listctrl.h>

class kbBaseList : public wxListCtrl
{
public:
    kbBaseList(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = wxLC_REPORT);

    /// Clears the selected state of every selected row.
    virtual void DeselectAll();
    /// Empty here; the event is not passed on.
    virtual void OnItemSelected(wxListEvent& event);
    virtual void OnItemDeselected(wxListEvent& event);

protected:
    /// Skips every mouse event; a left-button release goes on to all parents.
    void OnBaseMouse(wxMouseEvent& event);
};

/// The twenty mouse event types that the lists watch.
const wxEventType* kbListMouseEventTypes(int& count);
