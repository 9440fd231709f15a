/*
 * Keeps a row's selected state, its object's own selection and the labels used for sorting in
 * step. Row events become SetSelected calls that use the Ctrl and Shift state cached by the last
 * mouse event; MirrorRowSelection goes the other way, behind a flag that silences those handlers.
 * Sort orders the rows through CompareItems and remembers key and direction, which SortedRowFor
 * needs to place a further object.
 */
#include "List/kbBaseListPropertyGrid.h"

#include <algorithm>
#include <vector>

#include "Object/kbObjectEvents.h"
#include "Object/kbObjectWithProperties.h"
#include "Object/kbProperty.h"

namespace
{
// Reaches CompareRows as an address cast to an integer, so it must live until SortItems returns;
// Sort holds it as a local for that long.
struct SortKey
{
    wxString key;
    bool ascending;
};

int wxCALLBACK CompareRows(wxIntPtr a, wxIntPtr b, wxIntPtr data)
{
    const auto* sort = reinterpret_cast<const SortKey*>(data);
    return kbBaseListPropertyGrid::CompareItems(reinterpret_cast<kbObjectWithProperties*>(a),
                                                reinterpret_cast<kbObjectWithProperties*>(b),
                                                sort->key, sort->ascending);
}
} // namespace

kbBaseListPropertyGrid::kbBaseListPropertyGrid(wxWindow* parent, wxWindowID id, void*,
                                               const wxPoint& position, const wxSize& size,
                                               long style)
    : kbBaseList(parent, id, position, size, style)
{
    Bind(kbEVT_PROPERTY_CHANGED, [this](wxCommandEvent& e) { OnPropertyChangedEvent(e); });
    Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& e) { OnItemActivated(e); });
    Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) { OnColumnClick(e); });
    Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) { OnKeyDown(e); });
    int count = 0;
    const wxEventType* types = kbListMouseEventTypes(count);
    for (int i = 0; i < count; ++i)
    {
        Bind(wxEventTypeTag<wxMouseEvent>(types[i]), [this](wxMouseEvent& e) { OnMouseEvent(e); });
    }
}

kbObjectWithProperties* kbBaseListPropertyGrid::GetRowObject(long row) const
{
    if (row < 0 || row >= GetItemCount())
    {
        return nullptr;
    }
    return reinterpret_cast<kbObjectWithProperties*>(GetItemData(row));
}

long kbBaseListPropertyGrid::FindObjectRow(const kbObjectWithProperties* object) const
{
    // Rows without an object hold null data, so a search for null would otherwise match the first
    // of them.
    if (object == nullptr)
    {
        return -1;
    }
    for (long row = 0; row < GetItemCount(); ++row)
    {
        if (GetRowObject(row) == object)
        {
            return row;
        }
    }
    return -1;
}

void kbBaseListPropertyGrid::DeselectAll()
{
    long row = -1;
    // Starting at -1 makes the search begin at row 0; passing the row just handled moves on from
    // there, even though that row has lost its state.
    while ((row = GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) != -1)
    {
        SetItemState(row, 0, wxLIST_STATE_SELECTED);
        if (kbObjectWithProperties* object = GetRowObject(row))
        {
            object->SetSelected(false, true, false);
        }
    }
}

void kbBaseListPropertyGrid::MirrorRowSelection(long row, bool selected)
{
    // The flag must cover the whole SetItemState call, since the selection events it causes reach
    // OnItemSelected or OnItemDeselected during that call.
    m_Mirroring = true;
    SetItemState(row, selected ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
    m_Mirroring = false;
}

void kbBaseListPropertyGrid::OnItemSelected(wxListEvent& event)
{
    if (m_Mirroring)
    {
        return;
    }
    if (kbObjectWithProperties* object = GetRowObject(event.GetIndex()))
    {
        // The last argument comes from the keys cached in OnMouseEvent, not from this list event.
        // OnObjectSelected runs after the object was told.
        object->SetSelected(true, true, m_CtrlDown || m_ShiftDown);
        OnObjectSelected(object);
    }
    event.Skip();
}

void kbBaseListPropertyGrid::OnItemDeselected(wxListEvent& event)
{
    if (m_Mirroring)
    {
        return;
    }
    if (kbObjectWithProperties* object = GetRowObject(event.GetIndex()))
    {
        object->SetSelected(false, true, m_CtrlDown);
        OnObjectDeselected(object);
    }
    event.Skip();
}

// An override that wants the event to travel on to parent windows has to skip it.
void kbBaseListPropertyGrid::OnPropertyChangedEvent(wxCommandEvent&) {}

void kbBaseListPropertyGrid::OnObjectSelected(kbObjectWithProperties*) {}

void kbBaseListPropertyGrid::OnObjectDeselected(kbObjectWithProperties*) {}

int kbBaseListPropertyGrid::CompareItems(kbObjectWithProperties* a, kbObjectWithProperties* b,
                                         const wxString& key, bool ascending)
{
    if (a == nullptr || b == nullptr)
    {
        return 0;
    }
    const kbProperty* pa = a->FindPropertyByLabel(key);
    const kbProperty* pb = b->FindPropertyByLabel(key);
    if (pa == nullptr || pb == nullptr)
    {
        return 0;
    }
    // A result of -1 stays -1 when ascending and becomes 1 when descending. The 0 returned above
    // for a pair without values is the same in both directions.
    const int r = pa->CompareValue(pb);
    return ascending ? r : -r;
}

void kbBaseListPropertyGrid::Sort(int column, bool ascending)
{
    if (column == -1)
    {
        column = m_SortColumn;
    }
    // Row numbers change in the sort, so the selection is remembered by object and looked up again
    // afterwards.
    std::vector<kbObjectWithProperties*> selected;
    long row = -1;
    while ((row = GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) != -1)
    {
        if (kbObjectWithProperties* object = GetRowObject(row))
        {
            selected.push_back(object);
        }
    }
    SortKey key{column >= 0 && static_cast<size_t>(column) < m_ColumnLabels.size()
                    ? m_ColumnLabels[static_cast<size_t>(column)]
                    : wxString(),
                ascending};
    SortItems(CompareRows, reinterpret_cast<wxIntPtr>(&key));
    m_Sorted = true;
    // The label is kept, not the column number, so SortedRowFor still compares the same property
    // after columns were inserted or deleted.
    m_LastSortKey = key.key;
    m_LastSortAscending = ascending;
    for (row = 0; row < GetItemCount(); ++row)
    {
        kbObjectWithProperties* object = GetRowObject(row);
        if (object != nullptr &&
            std::find(selected.begin(), selected.end(), object) != selected.end() &&
            GetItemState(row, wxLIST_STATE_SELECTED) == 0)
        {
            SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        }
    }
}

long kbBaseListPropertyGrid::SortedRowFor(kbObjectWithProperties* object) const
{
    if (!m_Sorted)
    {
        return -1;
    }
    // Finds the place after rows that compare equal. With ascending values 1, 3, 3, 5 and a new 3,
    // mid 2 moves low to 3, then mid 3 moves high to 3, so the result is 3. GetItemCount() means
    // append.
    long low = 0;
    long high = GetItemCount();
    while (low < high)
    {
        const long mid = low + (high - low) / 2;
        kbObjectWithProperties* other = GetRowObject(mid);
        if (other != nullptr &&
            CompareItems(object, other, m_LastSortKey, m_LastSortAscending) < 0)
        {
            high = mid;
        }
        else
        {
            low = mid + 1;
        }
    }
    return low;
}

long kbBaseListPropertyGrid::InsertColumn(long column, const wxString& label, int format, int width)
{
    const long result = wxListCtrl::InsertColumn(column, label, format, width);
    // The labels run parallel to the columns, as Sort turns a column number into a label. An index
    // equal to the size is allowed and appends.
    if (column >= 0 && static_cast<size_t>(column) <= m_ColumnLabels.size())
    {
        m_ColumnLabels.Insert(label, static_cast<size_t>(column));
    }
    return result;
}

bool kbBaseListPropertyGrid::DeleteColumn(int column)
{
    const bool result = wxListCtrl::DeleteColumn(column);
    if (column >= 0 && static_cast<size_t>(column) < m_ColumnLabels.size())
    {
        m_ColumnLabels.RemoveAt(static_cast<size_t>(column));
    }
    return result;
}

bool kbBaseListPropertyGrid::DeleteItem(long row, bool deselect)
{
    // Fetched before the row goes, because its number then belongs to the next row. The
    // one-argument DeleteItem of wxListCtrl leaves the object's selection alone.
    kbObjectWithProperties* object = GetRowObject(row);
    if (deselect && object != nullptr && object->IsSelected())
    {
        object->SetSelected(false, true, false);
    }
    return wxListCtrl::DeleteItem(row);
}

void kbBaseListPropertyGrid::OnItemActivated(wxListEvent& event)
{
    if (kbObjectWithProperties* object = GetRowObject(event.GetIndex()))
    {
        object->OpenView();
    }
}

void kbBaseListPropertyGrid::OnColumnClick(wxListEvent& event)
{
    // One direction serves all columns and flips with each click. It starts true, so the first
    // click sorts descending.
    m_SortAscending = !m_SortAscending;
    Sort(event.GetColumn(), m_SortAscending);
    m_SortColumn = event.GetColumn();
}

void kbBaseListPropertyGrid::OnMouseEvent(wxMouseEvent& event)
{
    event.Skip();
    m_CtrlDown = event.ControlDown();
    m_ShiftDown = event.ShiftDown();
}

void kbBaseListPropertyGrid::OnKeyDown(wxKeyEvent& event)
{
    if ((event.GetKeyCode() == 'A' || event.GetKeyCode() == 'a') && event.ControlDown())
    {
        for (long row = 0; row < GetItemCount(); ++row)
        {
            if (kbObjectWithProperties* object = GetRowObject(row))
            {
                // Acts on the objects; no row state is set here.
                object->SetSelected(true, true, false);
            }
        }
    }
    event.Skip();
}
