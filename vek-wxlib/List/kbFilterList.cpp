/*
 * Keeps a list control in step with a pool of objects, seen through a filter box. A row carries
 * its object's address as item data, and m_ShownObjects holds the same addresses so that an
 * event's sender can be checked before it is used. The panel registers with the pool and with the
 * objects that have rows; their events add, update or drop rows at once, or park the object until
 * a timer tick or until the panel is shown. Long rebuilds run in timed slices that filter, sort
 * and then make rows. A row is given up by unregistering from its object first, as long as that
 * object is still whole.
 */
#include "List/kbFilterList.h"

#include "Object/kbPoolFilter.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include <wx/accel.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/time.h>

#include "List/kbBaseListPropertyGrid.h"
#include "List/kbFilterComboCtrl.h"
#include "List/kbFilterEvents.h"
#include "Object/kbObjectEvents.h"
#include "Object/kbObjectWithProperties.h"
#include "Object/kbPool.h"
#include "Object/kbProperty.h"
#include "PropertyGridBaseClasses/kbPrintPoolTable.h"

// Lets wxWidgets create the panel by class name, which goes through the default constructor below.
wxIMPLEMENT_DYNAMIC_CLASS(kbFilterList, wxPanel);

namespace
{
// Compares addresses and reads nothing through them, so the pointer may name an object that has
// gone. The search is linear.
bool Contains(const kbObjectWithPropertiesPool& list, const kbObjectWithProperties* object)
{
    return std::find(list.begin(), list.end(), object) != list.end();
}

// Takes out every copy of the address; one that is not in the list changes nothing.
void Erase(kbObjectWithPropertiesPool& list, const kbObjectWithProperties* object)
{
    list.erase(std::remove(list.begin(), list.end(), object), list.end());
}
} // namespace

// Sets up the two timers only: no window, child control or event binding exists after this
// constructor.
kbFilterList::kbFilterList() : m_UpdateTimer(this, kUpdateTimerId), m_FillTimer(this, kFillTimerId) {}

// Builds the controls, binds the handlers, joins the pool and only then fills the list and starts
// the timer. There are no columns yet, and AddObjectRow makes no row without one, so rows appear
// with a refresh after the columns are set.
kbFilterList::kbFilterList(wxWindow* parent, wxWindowID id, kbPool* pool, void* listArg,
                           const wxString& name, const wxString& fixedFilter)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE,
              "panel"),
      m_UpdateTimer(this, kUpdateTimerId),
      m_Font(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT)), m_SmallImages(16, 16, true, 0),
      m_FillTimer(this, kFillTimerId)
{
    m_FilterBox =
        new kbFilterComboCtrl(this, kFilterBoxId, pool != nullptr ? &pool->GetObjects() : nullptr,
                              fixedFilter, true, true);
    m_List = new kbBaseListPropertyGrid(this, kListId, listArg, wxDefaultPosition, wxDefaultSize,
                                        wxLC_REPORT | wxLC_SORT_ASCENDING | wxBORDER_NONE);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_FilterBox, 0, wxEXPAND | wxALL, 2);
    sizer->Add(m_List, 1, wxEXPAND | wxALL, 2);
    SetSizer(sizer);
    sizer->SetSizeHints(this);
    m_ObjectPool = pool;
    SetName(name);
    // Bound before the panel registers with the pool, so that no notice arrives without a handler.
    BindEvents();
    // SetImageList leaves ownership with the panel, which is why the destructor has to take the
    // list off the control again.
    m_List->SetImageList(&m_SmallImages, wxIMAGE_LIST_SMALL);
    if (m_ObjectPool != nullptr)
    {
        m_ObjectPool->AddReference(this);
    }
    RefreshList();
    wxAcceleratorEntry keys[2];
    keys[0].Set(wxACCEL_CTRL, WXK_UP, kMoveUpId);
    keys[1].Set(wxACCEL_CTRL, WXK_DOWN, kMoveDownId);
    // Ctrl+Up and Ctrl+Down arrive as menu commands with these ids, so OnMenu handles them along
    // with the menus.
    SetAcceleratorTable(wxAcceleratorTable(2, keys));
    m_UpdateTimer.Start(kUpdateIntervalMs);
}

kbFilterList::~kbFilterList()
{
    // Both timers stop first, so that no tick works on rows while they are being taken apart.
    m_UpdateTimer.Stop();
    StopFill();
    // Every object with a row is alive (deleted ones dropped their row as they went).
    for (kbObjectWithProperties* object : m_ShownObjects)
    {
        object->RemoveReference(this);
    }
    if (m_List != nullptr)
    {
        // The list's rows go after this; none may call an object on the way.
        for (long row = 0; row < m_List->GetItemCount(); ++row)
        {
            m_List->SetItemPtrData(row, 0);
        }
        // The image list is a member and goes before the list window does.
        m_List->SetImageList(nullptr, wxIMAGE_LIST_SMALL);
    }
    if (m_ObjectPool != nullptr)
    {
        // Reaches the pool's objects without a row too. Those with a row were already released
        // above, so RemoveReference must accept a panel that is no longer registered.
        for (kbObjectWithProperties* object : m_ObjectPool->GetObjects())
        {
            object->RemoveReference(this);
        }
        if (!m_ObjectPool->RemoveReference(this))
        {
            DebugPrint("Remove Ref m_ObjectPool failed\n");
        }
    }
}

// Connects the pool's and the objects' notices, the filter box, the two timers and the list's own
// events to their handlers. The two timers share one event type and are told apart by id.
void kbFilterList::BindEvents()
{
    Bind(wxEVT_CONTEXT_MENU, &kbFilterList::OnContextMenu, this);
    Bind(kbEVT_PROPERTY_CHANGED, &kbFilterList::OnObjectPropertyChanged, this);
    Bind(kbEVT_OBJECT_REFRESH, &kbFilterList::OnObjectRefresh, this);
    Bind(kbEVT_OBJECT_SELECTED, &kbFilterList::OnObjectSelect, this);
    Bind(kbEVT_OBJECT_DESELECTED, &kbFilterList::OnObjectDeselect, this);
    Bind(kbEVT_OBJECT_DELETED, &kbFilterList::OnObjectDeleted, this);
    Bind(kbEVT_FILTER_CHANGED, &kbFilterList::OnFilterChanged, this);
    Bind(kbEVT_POOL_CHANGED, &kbFilterList::OnPoolChanged, this);
    Bind(kbEVT_POOL_DELETING, &kbFilterList::OnPoolDeleting, this);
    // However the list comes to be shown (a tab, a layout), it shows what was added meanwhile.
    Bind(wxEVT_SHOW,
         [this](wxShowEvent& e)
         {
             e.Skip();
             if (e.IsShown())
             {
                 AddHiddenAdditions();
             }
         });
    Bind(wxEVT_TIMER, &kbFilterList::OnUpdateTimer, this, kUpdateTimerId);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { FillSlice(); }, kFillTimerId);
    Bind(wxEVT_LIST_KEY_DOWN, [](wxListEvent& e) { e.Skip(); });
    // Bound without an id, so popup entries, accelerators and subclass commands all come through
    // OnMenu, which sorts them by id range.
    Bind(wxEVT_MENU, &kbFilterList::OnMenu, this);
    Bind(
        wxEVT_LIST_COL_RIGHT_CLICK, [this](wxListEvent& e) { ShowColumnMenu(e); }, kListId);
    Bind(wxEVT_LIST_ITEM_SELECTED, &kbFilterList::OnListItemSelected, this, kListId);
}

bool kbFilterList::IsObjectShown(const kbObjectWithProperties* object) const
{
    return Contains(m_ShownObjects, object);
}

// Returns -1 when there is no list control or the object has no row; callers test for row >= 0.
long kbFilterList::FindRow(const kbObjectWithProperties* object) const
{
    return m_List != nullptr ? m_List->FindObjectRow(object) : -1;
}

// Turns an event's sender into a usable object pointer, or null when it is neither shown nor in
// the pool. The pool is searched as well because a change can bring in an object that the filter
// has kept out so far.
kbObjectWithProperties* kbFilterList::KnownObject(const wxObject* sender) const
{
    // Compared by address only: a queued event may name an object that has gone since.
    for (kbObjectWithProperties* object : m_ShownObjects)
    {
        if (static_cast<const wxObject*>(object) == sender)
        {
            return object;
        }
    }
    if (m_ObjectPool != nullptr)
    {
        for (kbObjectWithProperties* object : m_ObjectPool->GetObjects())
        {
            if (static_cast<const wxObject*>(object) == sender)
            {
                return object;
            }
        }
    }
    return nullptr;
}

// Removes only the bookkeeping entry. The row and the registration with the object are the
// caller's to undo.
void kbFilterList::Forget(kbObjectWithProperties* object)
{
    Erase(m_ShownObjects, object);
}

// Replaces the columns with one for each flagged property of the object; null leaves the columns
// as they are. Labels and names are appended in pairs, because an index found in m_KnownLabels is
// used in m_KnownNames. Cells are not filled here, so a refresh has to follow.
void kbFilterList::SetColumnsFromObject(kbObjectWithProperties* object)
{
    if (object == nullptr)
    {
        return;
    }
    // Each call deletes one column, even one that the label arrays do not know, so the loop ends.
    while (m_List->GetColumnCount() > 0)
    {
        RemoveColumn(0);
    }
    kbPropertyList flagged;
    for (kbProperty* property : object->GetFlaggedProperties(flagged))
    {
        m_KnownLabels.Add(property->GetLabel());
        m_KnownNames.Add(property->GetName());
        AddColumn(property->GetLabel(), -1, property->GetName(), wxLIST_FORMAT_LEFT);
    }
}

// Restores a set of columns with their widths. Arrays of different length, or empty ones, are
// refused before anything is removed, so a bad pair leaves the present columns standing.
void kbFilterList::SetColumns(const wxArrayString& labels, const wxArrayInt& widths)
{
    if (labels.size() != widths.size() || labels.empty())
    {
        return;
    }
    while (m_List->GetColumnCount() > 0)
    {
        RemoveColumn(0);
    }
    for (size_t i = 0; i < labels.size(); ++i)
    {
        // The comparison is case-sensitive. A label that is not known gets an empty name, and
        // AddColumn then uses the label itself as the name.
        const int known = m_KnownLabels.Index(labels[i], true);
        const wxString name =
            known != wxNOT_FOUND ? m_KnownNames[static_cast<size_t>(known)] : wxString();
        AddColumn(labels[i], widths[i], name, wxLIST_FORMAT_LEFT);
    }
}

// Appends to the array without clearing it, so pass an empty one to get just this list's widths.
void kbFilterList::GetColumnWidths(wxArrayInt& widths) const
{
    for (int i = 0; i < m_List->GetColumnCount(); ++i)
    {
        widths.Add(m_List->GetColumnWidth(i));
    }
}

// Keeps m_ShownLabels, m_ShownNames and the control's columns index for index: column i is filled
// with the value named by m_ShownNames[i]. New columns therefore go to the end of all three.
void kbFilterList::AddColumn(const wxString& label, int width, const wxString& name, int format)
{
    const wxString effective = name.empty() ? label : name;
    m_ShownLabels.Add(label);
    m_ShownNames.Add(effective);
    if (width == -1)
    {
        // A width of -1 asks for one that fits the label: a label 50 pixels wide gives a column of
        // 120.
        width = GetTextExtent(label).x + 70;
    }
    m_List->InsertColumn(m_List->GetColumnCount(), label, format, width);
    // The same name goes to the filter box on removal, so its two lists stay in step.
    m_FilterBox->AddColumn(label, effective);
}

void kbFilterList::RemoveColumn(int index)
{
    // A column that the control has but the arrays lack is deleted from the control alone. A
    // negative index, or one past the last column, does nothing.
    if (index < 0 || static_cast<size_t>(index) >= m_ShownLabels.size())
    {
        if (index >= 0 && index < m_List->GetColumnCount())
        {
            m_List->DeleteColumn(index);
        }
        return;
    }
    const auto i = static_cast<size_t>(index);
    // Must come before the two RemoveAt calls, since the label and name to take out of the filter
    // box are read from those arrays.
    m_FilterBox->RemoveColumn(m_ShownLabels[i], m_ShownNames[i]);
    m_ShownLabels.RemoveAt(i);
    m_ShownNames.RemoveAt(i);
    m_List->DeleteColumn(index);
}

// Sets the fixed part of the filter and rebuilds the whole list. With many matches the rows may
// still be arriving after this returns.
void kbFilterList::SetFilter(const wxString& text)
{
    m_FilterBox->m_FixedFilter = text;
    RefreshList();
}

// Moves the registration and the filter box to another pool; null leaves the panel without one.
// The old pool must still be alive. Rows are neither cleared nor made here, so a RefreshList
// should follow.
void kbFilterList::SetPool(kbPool* pool)
{
    if (m_ObjectPool != nullptr)
    {
        m_ObjectPool->RemoveReference(this);
    }
    if (pool != nullptr)
    {
        pool->AddReference(this);
    }
    m_ObjectPool = pool;
    m_FilterBox->SetObjectList(pool != nullptr ? &pool->GetObjects() : nullptr);
}

void kbFilterList::DetachPool()
{
    // The pool is alive while it is known (its deletion clears m_ObjectPool): leave it, and the
    // objects, so that nothing sends to this panel once it is gone.
    if (m_ObjectPool != nullptr)
    {
        m_ObjectPool->RemoveReference(this);
    }
    m_ObjectPool = nullptr;
    StopFill();
    m_FilterBox->SetObjectList(nullptr);
    for (kbObjectWithProperties* object : m_ShownObjects)
    {
        object->RemoveReference(this);
    }
    // The rows stay on screen but lose their addresses: the panel no longer hears when these
    // objects are deleted.
    for (long row = 0; row < m_List->GetItemCount(); ++row)
    {
        m_List->SetItemPtrData(row, 0);
    }
    m_ShownObjects.clear();
    m_PendingObjects.clear();
}

// Selects the objects rather than the rows; OnObjectSelect marks a row when its object's event
// arrives.
void kbFilterList::SelectAll()
{
    for (long row = 0; row < m_List->GetItemCount(); ++row)
    {
        if (kbObjectWithProperties* object = m_List->GetRowObject(row))
        {
            object->SetSelected(true, true, false);
        }
    }
}

void kbFilterList::UpdateRow(long row)
{
    kbObjectWithProperties* object = m_List->GetRowObject(row);
    if (object == nullptr)
    {
        return;
    }
    // As the row was made: the object fills each cell, its image too (a status dot must
    // follow the status, not stay as it was when the row appeared).
    for (size_t i = 0; i < m_ShownNames.size(); ++i)
    {
        wxListItem cell;
        cell.SetId(row);
        cell.SetColumn(static_cast<int>(i));
        object->FillListItem(m_ShownNames[i], cell);
        m_List->SetItem(cell);
    }
}

// Makes the rows that OnPoolChanged put off while the panel was hidden. Runs when the panel is
// shown and before RefreshRows.
void kbFilterList::AddHiddenAdditions()
{
    if (m_HiddenAdditions.empty())
    {
        return;
    }
    kbObjectWithPropertiesPool added;
    // Emptying the member before the work means that an object put off during the loop waits for
    // the next round instead of changing the list being walked.
    added.swap(m_HiddenAdditions);
    // Only objects still in the pool: a removal without a notice leaves no address behind.
    std::unordered_set<const kbObjectWithProperties*> pooled;
    if (m_ObjectPool != nullptr)
    {
        pooled.insert(m_ObjectPool->GetObjects().begin(), m_ObjectPool->GetObjects().end());
    }
    // Each into its sorted place, as when it came while shown.
    Freeze();
    // One object without a sorted place is enough to need a sort, but a single sort after the loop
    // serves them all.
    bool unsorted = false;
    for (kbObjectWithProperties* object : added)
    {
        // The filter is asked again although the object passed on arrival, since its properties or
        // the filter may have changed while it waited.
        if (pooled.count(object) != 0 && !IsObjectShown(object) && IsObjectInFilter(object))
        {
            const long at = m_List->SortedRowFor(object);
            AddObjectRow(object, at);
            unsorted = unsorted || at < 0;
        }
    }
    if (unsorted)
    {
        SortRows();
    }
    Thaw();
}

// Fills the cells of the present rows again. A row stays, and keeps its position, even if its
// object would no longer pass the filter.
void kbFilterList::RefreshRows()
{
    AddHiddenAdditions();
    for (long row = 0; row < m_List->GetItemCount(); ++row)
    {
        UpdateRow(row);
    }
}

// With a list of matches at hand this is a plain lookup. Without one the filter is run on this
// object alone, and null does not match.
bool kbFilterList::IsObjectInFilter(kbObjectWithProperties* object,
                                    const kbObjectWithPropertiesPool* list)
{
    if (list != nullptr)
    {
        return Contains(*list, object);
    }
    // One object against the filter, not the whole pool through it: objects arrive by the
    // thousand when the network adds them.
    return object != nullptr &&
           m_FilterBox->GetPoolFilter().Matches(object, m_FilterBox->GetFilterText());
}

// Makes the object's row and registers the panel with it. The first column's value goes in with
// the insert, the others cell by cell afterwards. Whether the object already has a row is not
// checked; that is up to the caller.
void kbFilterList::AddObjectRow(kbObjectWithProperties* object, long at)
{
    if (object == nullptr || m_ShownNames.empty())
    {
        return;
    }
    wxListItem item;
    // A position outside the list means the end: with 10 rows, 3 inserts before the fourth row,
    // while -1, 10 and 11 all append.
    item.SetId(at >= 0 && at <= m_List->GetItemCount() ? at : m_List->GetItemCount());
    object->FillListItem(m_ShownNames[0], item);
    item.SetTextColour(GetForegroundColour());
    item.SetFont(m_Font);
    const long row = m_List->InsertItem(item);
    if (row < 0)
    {
        return;
    }
    // Comes after the insert has succeeded, so a failed insert leaves no registration without a
    // row behind it.
    object->AddReference(this);
    for (size_t i = 1; i < m_ShownNames.size(); ++i)
    {
        wxListItem cell;
        cell.SetId(row);
        cell.SetColumn(static_cast<int>(i));
        object->FillListItem(m_ShownNames[i], cell);
        m_List->SetItem(cell);
    }
    m_List->SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(object));
    if (object->IsSelected())
    {
        m_List->MirrorRowSelection(row, true);
    }
    m_ShownObjects.push_back(object);
}

// StartFillSort has to use the same key and direction as this sort, because rows made in its order
// are marked as sorted without passing through here.
void kbFilterList::SortRows()
{
    m_List->Sort(-1, true);
}

// Removes one row and its bookkeeping. With leave set the panel unregisters from the object; with
// deselect set the object is deselected too, as when it no longer passes the filter.
void kbFilterList::DropRow(long row, bool deselect, bool leave)
{
    kbObjectWithProperties* object = m_List->GetRowObject(row);
    if (object != nullptr)
    {
        // Leaving comes before the deselection, so that the object does not report the change back
        // to a panel that is dropping its row.
        if (leave)
        {
            object->RemoveReference(this);
        }
        if (deselect)
        {
            object->SetSelected(false, true, false);
        }
        Forget(object);
    }
    m_List->DeleteItem(row, false);
}

// Empties the list before a rebuild and ends a fill under way. Unlike DeleteAllRows it deselects
// first, while the rows still have their objects. The registrations are found through the rows, so
// they are released before DeleteAllItems.
void kbFilterList::ClearRows()
{
    StopFill();
    m_List->DeselectAll();
    m_ShownObjects.clear();
    m_StaleRows.clear();
    for (long row = 0; row < m_List->GetItemCount(); ++row)
    {
        if (kbObjectWithProperties* object = m_List->GetRowObject(row))
        {
            object->RemoveReference(this);
        }
    }
    m_List->DeleteAllItems();
}

// Lets go of every row's object and then empties the control. Additions put off while hidden are
// dropped as well: the pool has been cleared, or a full rebuild follows.
void kbFilterList::DeleteAllRows()
{
    StopFill();
    m_HiddenAdditions.clear();
    for (long row = m_List->GetItemCount() - 1; row >= 0; --row)
    {
        if (kbObjectWithProperties* object = m_List->GetRowObject(row))
        {
            object->RemoveReference(this);
            Forget(object);
        }
    }
    // In one go: row by row, each deletion measured the rest again (seconds for a show's
    // thousands of fixtures). The rows go without a word to their objects: the selection
    // stays as it is.
    m_List->DeleteAllItems();
}

// Rebuilds all rows from the filter's result. A result of up to kRowsAtOnce objects is made and
// sorted before this returns; a longer one is made in slices if there is a pool.
void kbFilterList::RefreshList()
{
    if (m_List == nullptr)
    {
        return;
    }
    ++m_RebuildCount;
    // Nothing is lost by this: objects still in the pool are found again by the filter run below.
    m_HiddenAdditions.clear();
    // Has to precede the filling of m_FillQueue, because it calls StopFill, which empties the
    // queue.
    ClearRows();
    kbObjectWithPropertiesPool matching;
    m_FilterBox->GetFilteredObjects(matching);
    if (matching.size() > kRowsAtOnce && m_ObjectPool != nullptr)
    {
        // The queue is already filtered and no step sort is started, so FillSlice goes straight to
        // making rows and sorts them at the end. The first slice runs at once, to put some rows on
        // screen.
        m_FillQueue = std::move(matching);
        m_FillNext = 0;
        m_FillVersion = m_ObjectPool->GetVersion();
        FillSlice();
        return;
    }
    Freeze();
    for (kbObjectWithProperties* object : matching)
    {
        AddObjectRow(object);
    }
    SortRows();
    Thaw();
    if (m_List->GetItemCount() > 0)
    {
        m_List->EnsureVisible(0);
    }
}

// Rebuilds like RefreshList, but spreads the filtering and sorting over slices too. Small pools,
// and filters that select their matches, take the direct way.
void kbFilterList::RefreshListInSlices()
{
    // A filter that selects what it finds selects it in one go.
    if (m_List == nullptr || m_ObjectPool == nullptr || m_FilterBox == nullptr ||
        m_ObjectPool->GetCount() <= kRowsAtOnce || m_FilterBox->SelectsMatches())
    {
        RefreshList();
        return;
    }
    ++m_RebuildCount;
    m_HiddenAdditions.clear();
    ClearRows();
    // A copy, so the pool may change between slices without shifting the positions m_FillNext
    // counts. The version kept below tells FillSlice that it did change.
    m_FillQueue = m_ObjectPool->GetObjects();
    m_FillFilter = m_FilterBox->GetFilterText();
    m_FillFilters = true;
    m_FillNext = 0;
    m_FillMade = 0;
    m_FillVersion = m_ObjectPool->GetVersion();
    // The first slice too waits for the loop: the bulk change's other listeners come first.
    m_FillTimer.StartAfterIdle();
}

// Puts the fill back into its idle state, and may be called when none is running. The sorter is
// replaced as well, since it works on m_FillQueue through a pointer and that queue has just been
// emptied.
void kbFilterList::StopFill()
{
    m_FillTimer.Stop();
    m_FillQueue.clear();
    m_FillNext = 0;
    m_FillFilters = false;
    m_FillPassed.clear();
    m_FillSorting = false;
    m_FillPresorted = false;
    m_FillMade = 0;
    m_FillSort = kbStepSort();
}

// Carries a rebuild on until kFillSliceMs is used up. The flags choose the stage: filter the queue
// into m_FillPassed, sort what passed, then make one row for each object. A stage hands over by
// changing the flags, so one slice can run through more than one of them.
void kbFilterList::FillSlice()
{
    if (!IsFilling() || m_List == nullptr || m_ObjectPool == nullptr)
    {
        StopFill();
        return;
    }
    if (m_ObjectPool->GetVersion() != m_FillVersion)
    {
        // Objects may have left the pool (and gone) since: only those still in it, and not
        // shown by an addition meanwhile, are made.
        const std::unordered_set<const kbObjectWithProperties*> pooled(
            m_ObjectPool->GetObjects().begin(), m_ObjectPool->GetObjects().end());
        const std::unordered_set<const kbObjectWithProperties*> shown(m_ShownObjects.begin(),
                                                                      m_ShownObjects.end());
        const auto keep = [&](kbObjectWithPropertiesPool& list, std::size_t from)
        {
            kbObjectWithPropertiesPool still;
            for (std::size_t i = from; i < list.size(); ++i)
            {
                if (pooled.count(list[i]) != 0 && shown.count(list[i]) == 0)
                {
                    still.push_back(list[i]);
                }
            }
            list = std::move(still);
        };
        // Only the part not yet handled is kept, so the position goes back to 0. With 1000 queued,
        // 300 done and 2 of the rest gone, 698 remain. What has passed the filter still waits for
        // its row, so that list is checked from its start.
        keep(m_FillQueue, m_FillNext);
        keep(m_FillPassed, 0);
        m_FillNext = 0;
        m_FillVersion = m_ObjectPool->GetVersion();
        if (m_FillSorting)
        {
            // The sort's runs lost objects: it starts again.
            StartFillSort();
        }
    }
    const wxLongLong start = wxGetLocalTimeMillis();
    Freeze();
    while (IsFilling())
    {
        if (m_FillFilters)
        {
            // The pool's objects, filtered a block at a time; then sorted, then made.
            const std::size_t to = std::min(m_FillNext + 256, m_FillQueue.size());
            // Blocks end at multiples of 256 or at the end of the queue: 600 objects go through as
            // 0-255, 256-511 and 512-599.
            m_FilterBox->GetPoolFilter().FilterRange(m_FillPassed, m_FillFilter,
                                                     m_FillQueue.data() + m_FillNext,
                                                     m_FillQueue.data() + to);
            m_FillNext = to;
            if (m_FillNext >= m_FillQueue.size())
            {
                m_FillFilters = false;
                m_FillQueue = std::move(m_FillPassed);
                // A moved-from list need not be empty, so a new one is assigned.
                m_FillPassed = kbObjectWithPropertiesPool();
                m_FillNext = 0;
                StartFillSort();
            }
        }
        else if (m_FillSorting)
        {
            m_FillSort.Step();
            m_FillSorting = !m_FillSort.Done();
        }
        else
        {
            // A row of a long list can take milliseconds: the clock is read after each.
            AddObjectRow(m_FillQueue[m_FillNext++]);
            ++m_FillMade;
        }
        // Read after the work, not before it, so each slice gets at least one step done, however
        // slow that step is.
        if (wxGetLocalTimeMillis() - start >= kFillSliceMs)
        {
            break;
        }
    }
    if (IsFilling())
    {
        m_FillTimer.StartAfterIdle();
    }
    else
    {
        // Has to be read before StopFill resets both members. If 5000 rows were made but the list
        // holds 5001, one came in from elsewhere during the fill and the rows are sorted after
        // all.
        const bool presorted = m_FillPresorted && m_FillMade == m_List->GetItemCount();
        StopFill();
        if (presorted)
        {
            // Every row is the fill's, made in the order a sort gives: no sort of the rows.
            m_List->m_Sorted = true;
            m_List->m_LastSortKey = m_FillSortKey;
            m_List->m_LastSortAscending = true;
        }
        else
        {
            SortRows();
        }
        if (m_List->GetItemCount() > 0)
        {
            m_List->EnsureVisible(0);
        }
    }
    Thaw();
}

void kbFilterList::StartFillSort()
{
    // The key and direction SortRows takes.
    const int column = m_List->m_SortColumn;
    // Without a valid sort column the key is an empty string.
    m_FillSortKey = column >= 0 && static_cast<std::size_t>(column) < m_List->m_ColumnLabels.size()
                        ? m_List->m_ColumnLabels[static_cast<std::size_t>(column)]
                        : wxString();
    // The sorter keeps a pointer to m_FillQueue, so any change to the queue has to start it again,
    // as FillSlice does. The key is copied into the comparison.
    m_FillSort = kbStepSort(
        &m_FillQueue, [key = m_FillSortKey](kbObjectWithProperties* a, kbObjectWithProperties* b)
        { return kbBaseListPropertyGrid::CompareItems(a, b, key, true) < 0; });
    m_FillSorting = !m_FillSort.Done();
    m_FillPresorted = true;
}

// Changes only the rows that differ: those that still match stay, the others go, and new matches
// are added. RefreshList would make every row again.
void kbFilterList::OnFilterChanged(wxCommandEvent&)
{
    if (IsFilling())
    {
        // A rebuild under way starts over with the new filter.
        RefreshList();
        return;
    }
    // Frozen rather than hidden: hiding would change the shown state the switches read.
    Freeze();
    kbObjectWithPropertiesPool matching;
    m_FilterBox->GetFilteredObjects(matching);
    std::vector<long> drop;
    for (long row = 0; row < m_List->GetItemCount(); ++row)
    {
        kbObjectWithProperties* object = m_List->GetRowObject(row);
        if (object == nullptr)
        {
            continue;
        }
        if (Contains(matching, object))
        {
            // Taking out the objects that have a row leaves in matching just those that still need
            // one.
            Erase(matching, object);
        }
        else
        {
            drop.push_back(row);
            object->RemoveReference(this);
        }
    }
    // From the last row to the first, so the row numbers still to come stay valid. For rows 2 and
    // 5, deleting 2 first would turn 5 into 4.
    for (auto it = drop.rbegin(); it != drop.rend(); ++it)
    {
        Forget(m_List->GetRowObject(*it));
        m_List->DeleteItem(*it, true);
    }
    for (kbObjectWithProperties* object : matching)
    {
        if (!IsObjectShown(object))
        {
            AddObjectRow(object);
        }
    }
    if (m_List->GetItemCount() > 0)
    {
        SortRows();
        m_List->EnsureVisible(0);
    }
    Thaw();
}

// Brings one object's row into line with the given matches. A match is updated, or gets a row if
// it has none; an object that no longer matches loses its row and is deselected; one with neither
// match nor row is left alone.
void kbFilterList::CheckObject(kbObjectWithProperties* object,
                               const kbObjectWithPropertiesPool& matching)
{
    const long row = FindRow(object);
    const bool matches = Contains(matching, object);
    if (matches && row >= 0)
    {
        UpdateRow(row);
    }
    else if (matches)
    {
        AddObjectRow(object);
    }
    else if (row >= 0)
    {
        DropRow(row, true, true);
    }
}

// The event's int says what happened and its client data names the object, where there is one.
// Between the begin and end of a bulk update, additions, changes and clears are not acted on,
// because the end rebuilds the list; the waiting lists still drop a removed object.
void kbFilterList::OnPoolChanged(wxCommandEvent& event)
{
    auto* object = static_cast<kbObjectWithProperties*>(event.GetClientData());
    switch (event.GetInt())
    {
    case kbPOOL_OBJECT_ADDED:
        if (!m_Updating && object != nullptr && !m_ShownNames.empty() && !IsObjectShown(object) &&
            IsObjectInFilter(object))
        {
            // The qualified call asks wxPanel itself, whatever a derived class does with IsShown.
            if (m_UpdateOnlyWhenShown && !wxPanel::IsShown())
            {
                // A row costs a text measure per cell: a hidden list of thousands of
                // universes made by the network would hold the window for seconds.
                if (!Contains(m_HiddenAdditions, object))
                {
                    m_HiddenAdditions.push_back(object);
                }
                break;
            }
            // Into its sorted place, so each new object costs a binary search, not a sort.
            const long at = m_List->SortedRowFor(object);
            AddObjectRow(object, at);
            if (at < 0)
            {
                SortRows();
            }
        }
        break;
    case kbPOOL_OBJECT_REMOVED:
        // Done during a bulk update too, since these lists hold bare addresses and the object may
        // be deleted after this notice.
        Erase(m_PendingObjects, object);
        Erase(m_HiddenAdditions, object);
        if (!m_Updating)
        {
            const long row = FindRow(object);
            if (row >= 0)
            {
                // Still alive here; the panel stops listening before it may be deleted.
                DropRow(row, false, true);
            }
        }
        break;
    case kbPOOL_OBJECT_CHANGED:
        if (!m_Updating && !m_ApplyPending && object != nullptr)
        {
            kbObjectWithPropertiesPool matching;
            m_FilterBox->GetFilteredObjects(matching);
            CheckObject(object, matching);
        }
        break;
    case kbPOOL_CLEARED:
        if (!m_Updating)
        {
            DeleteAllRows();
        }
        break;
    case kbPOOL_BEGIN_UPDATE:
        m_Updating = true;
        break;
    case kbPOOL_END_UPDATE:
        m_Updating = false;
        // Clearing the rows here first leaves none for the DeselectAll in ClearRows, so the
        // objects keep their selection through the update.
        DeleteAllRows();
        RefreshListInSlices();
        break;
    case kbPOOL_APPLY_PENDING:
        m_ApplyPending = true;
        break;
    case kbPOOL_OBJECT_PENDING:
        // The object waits for the next tick of the update timer, which checks all the pending
        // ones with a single run of the filter.
        m_ApplyPending = true;
        if (object != nullptr)
        {
            m_PendingObjects.push_back(object);
        }
        break;
    default:
        // A kind of change not listed above is answered with a full rebuild.
        RefreshList();
        break;
    }
}

// Removes each trace of a batch of objects about to be deleted: the waiting lists, the menu's
// object and the rows. The objects must still be alive when this runs, because those with a row
// are called to unregister.
void kbFilterList::OnPoolDeleting(wxCommandEvent& event)
{
    // Inside a bulk update too: the batch is freed before the update's end, and a row or a
    // pending object left until then names freed memory.
    const kbObjectWithPropertiesPool& leaving = kbDeletingObjects(event);
    const std::unordered_set<const kbObjectWithProperties*> gone(leaving.begin(), leaving.end());
    const auto isGone = [&gone](const kbObjectWithProperties* object)
    { return gone.count(object) != 0; };
    std::erase_if(m_PendingObjects, isGone);
    std::erase_if(m_HiddenAdditions, isGone);
    // This set holds wxObject pointers, so each is cast to the type the other set uses before it
    // is looked up.
    std::erase_if(m_StaleRows, [&gone](const wxObject* object)
                  { return gone.count(static_cast<const kbObjectWithProperties*>(object)) != 0; });
    if (m_MenuObject != nullptr && isGone(m_MenuObject))
    {
        m_MenuObject = nullptr;
    }
    if (m_List == nullptr || std::none_of(m_ShownObjects.begin(), m_ShownObjects.end(), isGone))
    {
        return;
    }
    std::vector<long> rows;
    for (long row = 0; row < m_List->GetItemCount(); ++row)
    {
        if (kbObjectWithProperties* object = m_List->GetRowObject(row); isGone(object))
        {
            // Only the registration ends in this loop. The rows are deleted afterwards, from the
            // last up, so that the numbers collected here stay right.
            object->RemoveReference(this);
            rows.push_back(row);
        }
    }
    std::erase_if(m_ShownObjects, isGone);
    if (m_ShownObjects.empty() && static_cast<long>(rows.size()) == m_List->GetItemCount())
    {
        // In one go, as a clear: row by row measures the rest again at each.
        m_List->DeleteAllItems();
        return;
    }
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    {
        // Zeroed first, so that deleting the row cannot lead back to the object.
        m_List->SetItemPtrData(*it, 0);
        m_List->DeleteItem(*it, false);
    }
}

// Takes one of three ways: with m_DeferUpdates the object is queued for the timer, a hidden panel
// that updates only when shown ignores the change, and otherwise the row is checked at once.
// Deferring is tested first, so it also collects changes while the panel is hidden.
void kbFilterList::OnObjectPropertyChanged(wxCommandEvent& event)
{
    kbObjectWithProperties* object = KnownObject(event.GetEventObject());
    if (object == nullptr)
    {
        return;
    }
    if (m_DeferUpdates)
    {
        m_UpdatePending = true;
        // An object that changes 50 times between two ticks is queued, and later checked, once.
        if (!Contains(m_PendingObjects, object))
        {
            m_PendingObjects.push_back(object);
        }
        return;
    }
    if (m_UpdateOnlyWhenShown && !wxPanel::IsShown())
    {
        return;
    }
    kbObjectWithPropertiesPool matching;
    m_FilterBox->GetFilteredObjects(matching);
    CheckObject(object, matching);
}

// Runs on every tick of the update timer: stale rows now in view are redrawn first, then the
// pending objects are applied if a notice asked for it.
void kbFilterList::OnUpdateTimer(wxTimerEvent&)
{
    if (!m_StaleRows.empty())
    {
        UpdateStaleRows();
    }
    if (m_ApplyPending || (m_UpdatePending && m_DeferUpdates))
    {
        // Both flags are cleared before the work, so a change reported during it sets them again
        // for the next tick.
        m_ApplyPending = false;
        m_UpdatePending = false;
        ApplyPendingObjects();
    }
}

void kbFilterList::ApplyPendingObjects()
{
    // Works on a copy and empties the member at once, so objects queued while rows are being
    // changed are kept for the next round.
    const kbObjectWithPropertiesPool pending = m_PendingObjects;
    m_PendingObjects.clear();
    if (pending.empty())
    {
        return;
    }
    kbObjectWithPropertiesPool matching;
    // One run of the filter serves the whole batch: 200 pending objects cost one pass over the
    // pool, not 200.
    m_FilterBox->GetFilteredObjects(matching);
    for (kbObjectWithProperties* object : pending)
    {
        // Only objects that are certainly alive: shown ones, or ones still in the pool.
        if (KnownObject(object) != nullptr)
        {
            CheckObject(object, matching);
        }
    }
}

void kbFilterList::OnObjectSelect(wxCommandEvent& event)
{
    const long row = FindRow(KnownObject(event.GetEventObject()));
    // A row already selected is left alone, so a selection that began in the list is not echoed
    // back into it.
    if (row >= 0 && m_List->GetItemState(row, wxLIST_STATE_SELECTED) == 0)
    {
        m_List->MirrorRowSelection(row, true);
    }
}

void kbFilterList::OnObjectDeselect(wxCommandEvent& event)
{
    const long row = FindRow(KnownObject(event.GetEventObject()));
    if (row >= 0 && m_List->GetItemState(row, wxLIST_STATE_SELECTED) != 0)
    {
        m_List->MirrorRowSelection(row, false);
    }
}

void kbFilterList::OnObjectRefresh(wxCommandEvent& event)
{
    if (m_UpdateOnlyWhenShown && !wxPanel::IsShown())
    {
        return;
    }
    // The sender is passed on as a bare address; looking it up in the pool for each refresh would
    // bring back the cost that RefreshRowOf avoids.
    RefreshRowOf(event.GetEventObject());
}

namespace
{
/// The rows on screen, one partly shown at the end included; all rows while the list has
/// no height yet.
std::pair<long, long> ShownRows(const kbBaseListPropertyGrid& list)
{
    const long count = list.GetItemCount();
    const long page = list.GetCountPerPage();
    if (page <= 0)
    {
        return {0, count};
    }
    const long top = std::max(0L, list.GetTopItem());
    // The end is exclusive. With the top row at 40, 20 rows to a page and 100 in all, the range is
    // 40 to 61, so row 60, perhaps cut off at the bottom, is included.
    return {top, std::min(count, top + page + 1)};
}
} // namespace

// Updates the sender's row if it is in view, and otherwise notes the sender for UpdateStaleRows.
// The sender is only compared, never called.
void kbFilterList::RefreshRowOf(const wxObject* sender)
{
    if (m_List == nullptr || sender == nullptr)
    {
        return;
    }
    // Thousands of objects refresh every second: searching all rows for each made a shown
    // list cost the square of its length. Rows off screen wait until they are scrolled to.
    const auto [first, end] = ShownRows(*m_List);
    for (long row = first; row < end; ++row)
    {
        if (static_cast<const wxObject*>(m_List->GetRowObject(row)) == sender)
        {
            UpdateRow(row);
            return;
        }
    }
    // A set, so repeated refreshes leave one entry. A sender may get in without having a row,
    // which is why deletions have to take it out again.
    m_StaleRows.insert(sender);
}

// Redraws the rows in view whose objects refreshed while out of view. IsShownOnScreen also counts
// hidden parents, so a list on a tab behind another keeps its entries until it can be seen.
void kbFilterList::UpdateStaleRows()
{
    if (m_List == nullptr || !IsShownOnScreen())
    {
        return;
    }
    const auto [first, end] = ShownRows(*m_List);
    for (long row = first; row < end && !m_StaleRows.empty(); ++row)
    {
        // The erase both tests and clears the entry, so a stale row is filled once and not again
        // at the next tick.
        if (m_StaleRows.erase(static_cast<const wxObject*>(m_List->GetRowObject(row))) != 0)
        {
            UpdateRow(row);
        }
    }
}

// Handles the deletion of the pool itself or of an object with a row. The sender is already being
// destroyed, so it is compared by address and RemoveReference is not called on it.
void kbFilterList::OnObjectDeleted(wxCommandEvent& event)
{
    const wxObject* sender = event.GetEventObject();
    // Comes before the searches below, since the set can also hold a sender that has no row.
    m_StaleRows.erase(sender);
    if (m_ObjectPool != nullptr && static_cast<const wxObject*>(m_ObjectPool) == sender)
    {
        m_ObjectPool = nullptr;
        m_FilterBox->SetObjectList(nullptr);
        return;
    }
    for (kbObjectWithProperties* object : m_ShownObjects)
    {
        if (static_cast<const wxObject*>(object) != sender)
        {
            continue;
        }
        // The object is in its base destructor: its row goes without calling it.
        const long row = FindRow(object);
        Forget(object);
        Erase(m_PendingObjects, object);
        if (row >= 0)
        {
            m_List->SetItemPtrData(row, 0);
            m_List->DeleteItem(row, false);
        }
        // The loop has to end here: Forget has just erased from the list it walks, so its
        // iterators no longer hold.
        return;
    }
}

// Keeps the selection to one kind of object. Selecting a row deselects pool objects with a
// different element name, and those that have no row in this list. Selecting a "Group" leaves the
// others as they are.
void kbFilterList::OnListItemSelected(wxListEvent& event)
{
    event.Skip();
    kbObjectWithProperties* selected = m_List->GetRowObject(event.GetIndex());
    if (selected == nullptr || selected->GetElementName() == "Group" || m_ObjectPool == nullptr)
    {
        return;
    }
    // A copy, because deselecting an object can set off handlers that change the pool while the
    // loop runs.
    const kbObjectWithPropertiesPool objects = m_ObjectPool->GetObjects();
    for (kbObjectWithProperties* other : objects)
    {
        if (other != selected && other->IsSelected() &&
            (other->GetElementName() != selected->GetElementName() || !IsObjectShown(other)))
        {
            other->SetSelected(false, true, false);
        }
    }
}

// Puts together the count line, the subclass's entries, Print, Remove if something is selected,
// and the entries of one object, which is remembered in m_MenuObject.
std::unique_ptr<wxMenu> kbFilterList::BuildContextMenu()
{
    auto menu = std::make_unique<wxMenu>();
    const int rows = m_List->GetItemCount();
    const int selected = m_List->GetSelectedItemCount();
    menu->Append(kCountLineId,
                 wxString::Format(wxGetTranslation("%d Items, %d Selected"), rows, selected));
    menu->Enable(kCountLineId, false);
    AddContextMenuItems(menu.get(), kFirstSubclassId);
    menu->Append(kPrintId, wxGetTranslation("Print"));
    const long first = m_List->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (first >= 0)
    {
        menu->Append(kRemoveId, wxGetTranslation("Remove"));
        m_MenuObject = m_List->GetRowObject(first);
    }
    else
    {
        // With nothing selected the first row's object supplies the entries. OnMenu makes the same
        // choice when it passes a command on.
        m_MenuObject = m_List->GetRowObject(0);
    }
    if (m_MenuObject != nullptr)
    {
        m_MenuObject->AddMenuItems(menu.get());
    }
    return menu;
}

// Offers each known column with a check mark if it is shown. An entry's id is kFirstColumnId plus
// its index in m_KnownLabels, which OnMenu turns back into the index.
std::unique_ptr<wxMenu> kbFilterList::BuildColumnMenu() const
{
    auto menu = std::make_unique<wxMenu>();
    // Ids above the column range belong to the subclass's entries: no more columns offered.
    const size_t count = std::min(m_KnownLabels.size(), static_cast<size_t>(kMaxColumnEntries));
    for (size_t i = 0; i < count; ++i)
    {
        const int id = kFirstColumnId + static_cast<int>(i);
        menu->AppendCheckItem(id, m_KnownLabels[i]);
        menu->Check(id, m_ShownLabels.Index(m_KnownLabels[i], true) != wxNOT_FOUND);
    }
    return menu;
}

void kbFilterList::OnContextMenu(wxContextMenuEvent&)
{
    std::unique_ptr<wxMenu> menu = BuildContextMenu();
    // PopupMenu returns when the menu has closed, so the menu can be freed at the end of this
    // method.
    PopupMenu(menu.get());
}

void kbFilterList::ShowColumnMenu(wxListEvent&)
{
    std::unique_ptr<wxMenu> menu = BuildColumnMenu();
    PopupMenu(menu.get());
}

// Calls OnMenu directly with a made-up event, so a command started from code takes the same path
// as one chosen from a menu.
void kbFilterList::RunMenuCommand(int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(this);
    OnMenu(event);
}

// Sorts commands by id: from kFirstSubclassId up they go to the subclass, below kFirstColumnId
// they are the panel's or an object's own, and those between switch a column on or off.
void kbFilterList::OnMenu(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id >= kFirstSubclassId)
    {
        HandleContextMenuCommand(id, kFirstSubclassId);
        return;
    }
    if (id == kMoveUpId || id == kMoveDownId)
    {
        MoveSelected(id == kMoveUpId);
    }
    if (id < kFirstColumnId)
    {
        if (id == kPrintId)
        {
            kbObjectWithPropertiesPool objects;
            // Collected in row order, so the printed table has the list's filter and sorting.
            for (long row = 0; row < m_List->GetItemCount(); ++row)
            {
                if (kbObjectWithProperties* object = m_List->GetRowObject(row))
                {
                    objects.push_back(object);
                }
            }
            PrintPoolTable(this, GetPrintSubtitle(), GetPrintTitle(), objects, true, true, nullptr);
        }
        else if (id == kRemoveId)
        {
            RemoveSelected();
        }
        else if (id != 6008 && id != 6010)
        {
            // Commands the panel does not know go to the object of the first selected row, or of
            // row 0 when nothing is selected.
            const long first = m_List->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
            if (kbObjectWithProperties* object = m_List->GetRowObject(first >= 0 ? first : 0))
            {
                object->OnMenuCommand(event, this);
            }
        }
        return;
    }
    // Cannot go below zero, as smaller ids have returned above. The id kFirstColumnId + 3 gives
    // index 3; one past the known labels is ignored.
    const auto index = static_cast<size_t>(id - kFirstColumnId);
    if (index >= m_KnownLabels.size())
    {
        return;
    }
    const wxString label = m_KnownLabels[index];
    const int shown = m_ShownLabels.Index(label, true);
    if (shown != wxNOT_FOUND)
    {
        RemoveColumn(shown);
    }
    else
    {
        AddColumn(label, -1, m_KnownNames[index], wxLIST_FORMAT_LEFT);
    }
    // A new column has no cells filled yet, so all rows are made again.
    RefreshList();
}

// Removes the selected objects from the pool, not just from the list; their rows go when the pool
// reports each removal. The objects are collected first because the row numbers change on the way.
void kbFilterList::RemoveSelected()
{
    std::vector<kbObjectWithProperties*> objects;
    long row = -1;
    while ((row = m_List->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) != -1)
    {
        objects.push_back(m_List->GetRowObject(row));
    }
    m_List->DeselectAll();
    if (m_ObjectPool == nullptr)
    {
        return;
    }
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
    {
        // The pool is tested again on each pass, since a handler run by the removal can clear
        // m_ObjectPool.
        if (*it != nullptr && m_ObjectPool != nullptr)
        {
            m_ObjectPool->Remove(*it, true, true, true);
        }
    }
}

void kbFilterList::MoveSelected(bool up)
{
    const long first = m_List->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    // With nothing selected first is -1, and the method relies on GetRowObject giving null for
    // that.
    kbObjectWithProperties* object = m_List->GetRowObject(first);
    if (object == nullptr)
    {
        return;
    }
    bool flag = up;
    object->GroupHook(&flag);
    // The rebuild shows the new order but drops the selection, so the object's row is found and
    // selected again below.
    RefreshList();
    const long row = FindRow(object);
    if (row >= 0)
    {
        m_List->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        // Scrolls one row further so that the neighbour below is visible too: for row 4 of 10 that
        // is row 5, for the last row it is the row itself.
        m_List->EnsureVisible(row + 1 < m_List->GetItemCount() ? row + 1 : row);
    }
}

// Adds nothing by default. Entries numbered from the given id upwards come back through OnMenu to
// HandleContextMenuCommand.
void kbFilterList::AddContextMenuItems(wxMenu*, int) {}

// Receives the commands from kFirstSubclassId up; OnMenu does not use the result.
bool kbFilterList::HandleContextMenuCommand(int, int)
{
    return false;
}

// This text and the title below go to PrintPoolTable, and both are empty by default.
wxString kbFilterList::GetPrintSubtitle()
{
    return wxString();
}

wxString kbFilterList::GetPrintTitle()
{
    return wxString();
}
