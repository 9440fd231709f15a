/*
 * Choosing a row takes two steps: pointer motion moves the list's selection, and a button press
 * turns the selected row into m_Value, from which GetStringValue takes its text. Create makes the
 * list window and binds both mouse handlers.
 */
#include "List/wxListViewComboPopup.h"

void wxListViewComboPopup::Init()
{
    m_Value = -1;
}

bool wxListViewComboPopup::Create(wxWindow* parent)
{
    const bool made =
        wxListView::Create(parent, 1, wxPoint(0, 0), wxDefaultSize,
                           wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_NO_HEADER | wxBORDER_NONE,
                           wxDefaultValidator, "listCtrl");
    Bind(wxEVT_MOTION, &wxListViewComboPopup::TrackRowUnderMouse, this);
    Bind(wxEVT_LEFT_DOWN, &wxListViewComboPopup::ChooseRow, this);
    return made;
}

void wxListViewComboPopup::SetStringValue(const wxString& text)
{
    const long row = wxListView::FindItem(-1, text);
    if (row != wxNOT_FOUND)
    {
        Select(row);
    }
}

wxString wxListViewComboPopup::GetStringValue() const
{
    return m_Value >= 0 ? GetItemText(m_Value) : wxString();
}

void wxListViewComboPopup::TrackRowUnderMouse(wxMouseEvent& event)
{
    const int y = event.GetPosition().y;
    for (long row = 0; row < GetItemCount(); ++row)
    {
        wxRect rect;
        GetItemRect(row, rect);
        // Both ends count, hence the - 1: a row with top 20 and height 10 takes y 20 to 29,
        // leaving 30 to the next.
        if (y >= rect.GetTop() && y <= rect.GetTop() + rect.GetHeight() - 1)
        {
            Select(row, false);
            Select(row, true);
        }
    }
}

void wxListViewComboPopup::ChooseRow(wxMouseEvent&)
{
    if (GetItemCount() == 0)
    {
        Close();
        return;
    }
    m_Value = static_cast<int>(GetFirstSelected());
    // GetFirstSelected gives -1 when no row is selected. m_Value is already set here, so a handler
    // of the event reads the new text from GetStringValue.
    if (m_Value >= 0 && m_PopupOwner != nullptr)
    {
        wxCommandEvent chosen(wxEVT_COMBOBOX, wxID_ANY);
        chosen.SetString(GetItemText(m_Value));
        m_PopupOwner->ProcessEvent(chosen);
    }
    Close();
}

void wxListViewComboPopup::Close()
{
    if (GetComboCtrl() != nullptr)
    {
        Dismiss();
    }
}
