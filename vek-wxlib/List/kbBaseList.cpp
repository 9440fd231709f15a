/*
 * A list control that hooks its own selection and mouse events when constructed. A single handler
 * serves all the mouse types in a shared table and lets each event continue to normal processing.
 */
#include "List/kbBaseList.h"

kbBaseList::kbBaseList(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                       long style)
    : wxListCtrl(parent, id, position, size, style, wxDefaultValidator, "listCtrl")
{
    Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) { OnItemSelected(e); });
    Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent& e) { OnItemDeselected(e); });
    int count = 0;
    const wxEventType* types = kbListMouseEventTypes(count);
    for (int i = 0; i < count; ++i)
    {
        Bind(wxEventTypeTag<wxMouseEvent>(types[i]), &kbBaseList::OnBaseMouse, this);
    }
}

const wxEventType* kbListMouseEventTypes(int& count)
{
    // Static because the caller receives a pointer into the table. The count follows from its
    // size, so a new type needs only an entry here.
    static const wxEventType types[] = {
        wxEVT_LEFT_DOWN,    wxEVT_LEFT_UP,       wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN,
        wxEVT_MIDDLE_UP,    wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN,  wxEVT_RIGHT_UP,
        wxEVT_RIGHT_DCLICK, wxEVT_AUX1_DOWN,     wxEVT_AUX1_UP,     wxEVT_AUX1_DCLICK,
        wxEVT_AUX2_DOWN,    wxEVT_AUX2_UP,       wxEVT_AUX2_DCLICK, wxEVT_MOTION,
        wxEVT_LEAVE_WINDOW, wxEVT_ENTER_WINDOW,  wxEVT_MOUSEWHEEL,  wxEVT_MAGNIFY,
    };
    count = static_cast<int>(sizeof(types) / sizeof(types[0]));
    return types;
}

void kbBaseList::DeselectAll()
{
    long row = -1;
    // Each search starts after the row just cleared, and -1 begins at the top. The mask limits the
    // change to selection, leaving focus alone.
    while ((row = GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) != -1)
    {
        SetItemState(row, 0, wxLIST_STATE_SELECTED);
    }
}

void kbBaseList::OnItemSelected(wxListEvent&) {}

void kbBaseList::OnItemDeselected(wxListEvent&) {}

void kbBaseList::OnBaseMouse(wxMouseEvent& event)
{
    event.Skip();
    if (event.GetEventType() == wxEVT_LEFT_UP)
    {
        // Mouse events do not normally travel to parent windows; this lets a left release do so,
        // which also depends on the Skip above.
        event.ResumePropagation(wxEVENT_PROPAGATE_MAX);
    }
}
