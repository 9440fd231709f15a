#pragma once
// A report list whose rows stand for objects with properties (the row's item data points at
// the object, not owned) and whose columns for properties, named by label. Row selection is
// mirrored into the objects' selection (with notification), a heading click sorts by that
// column, Ctrl+A selects every row's object and activating a row opens the object's view. The
// owner fills rows and columns and removes the rows of objects before they go away. GUI
// thread only.
#include <wx/arrstr.h>

#include "List/kbBaseList.h"

class kbObjectWithProperties;

class kbBaseListPropertyGrid : public kbBaseList
{
public:
    kbBaseListPropertyGrid(wxWindow* parent, wxWindowID id, void* unused = nullptr,
                           const wxPoint& position = wxDefaultPosition,
                           const wxSize& size = wxDefaultSize, long style = wxLC_REPORT);

    bool DeleteColumn(int column) override;
    void DeselectAll() override;
    void OnItemSelected(wxListEvent& event) override;
    void OnItemDeselected(wxListEvent& event) override;

    virtual void OnPropertyChangedEvent(wxCommandEvent& event);
    /// column -1 means the column sorted last; selected objects stay selected where they move.
    virtual void Sort(int column, bool ascending);
    virtual long InsertColumn(long column, const wxString& label, int format = wxLIST_FORMAT_LEFT,
                              int width = wxLIST_AUTOSIZE);
    /// With deselect, a selected object of the row is deselected (notify) first.
    virtual bool DeleteItem(long row, bool deselect);
    virtual void OnItemActivated(wxListEvent& event);
    virtual void OnColumnClick(wxListEvent& event);
    virtual void OnMouseEvent(wxMouseEvent& event);
    virtual void OnKeyDown(wxKeyEvent& event);
    virtual void OnObjectSelected(kbObjectWithProperties* object);
    virtual void OnObjectDeselected(kbObjectWithProperties* object);

    /// The object of a row, null for a row without one.
    kbObjectWithProperties* GetRowObject(long row) const;
    /// The row of an object, -1 when it has none.
    long FindObjectRow(const kbObjectWithProperties* object) const;
    /// Shows the row's object's own selection state: the row's selection events then change
    /// no object (a series selected as a whole stays selected while its rows appear).
    void MirrorRowSelection(long row, bool selected);

    /// The row at which an object keeps the rows in the order of the last Sort (a binary
    /// search over rows that are in that order); -1 before any Sort.
    long SortedRowFor(kbObjectWithProperties* object) const;

    /// Order of two objects by the property labelled key (missing on either side: equal).
    static int CompareItems(kbObjectWithProperties* a, kbObjectWithProperties* b,
                            const wxString& key, bool ascending);

    bool m_SortAscending = true;
    int m_SortColumn = 0;
    bool m_Sorted = false; ///< the last Sort's key and direction below
    wxString m_LastSortKey;
    bool m_LastSortAscending = true;
    wxArrayString m_ColumnLabels;
    bool m_CtrlDown = false;
    bool m_ShiftDown = false;
    bool m_Mirroring = false;

    using wxListCtrl::DeleteItem;
    using wxListCtrl::InsertColumn;
};
