#pragma once
// A panel that shows the objects of a pool that pass a filter: a filter box above a list with
// one row per object and one column per chosen property. It listens to the pool and to exactly
// the objects that have a row, and keeps the rows current as objects are added, changed,
// selected or removed (at once, or collected for a 500 ms timer). A context menu offers a
// count line, "Print", "Remove" and the object's own entries; a column menu chooses the
// columns; Ctrl+Up/Down move the selected object through its group hook (GroupHook gets a
// bool*, true for up). Neither the pool nor the objects are owned. GUI thread only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_set>

#include <wx/arrstr.h>
#include <wx/font.h>
#include <wx/imaglist.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include "List/kbSliceTimer.h"
#include "Object/kbBeatTimer.h"
#include "Object/kbObjectWithPropertiesPool.h"
#include "Object/kbStepSort.h"

class kbBaseListPropertyGrid;
class kbFilterComboCtrl;
class kbObjectWithProperties;
class kbPool;
class wxListEvent;
class wxMenu;

class kbFilterList : public wxPanel
{
public:
    static constexpr int kListId = 6000;
    static constexpr int kFilterBoxId = 6001;
    static constexpr int kUpdateTimerId = 6003;
    static constexpr int kMoveUpId = 6004;
    static constexpr int kMoveDownId = 6005;
    static constexpr int kCountLineId = 6006;
    static constexpr int kPrintId = 6007;
    static constexpr int kRemoveId = 6009;
    static constexpr int kFirstColumnId = 6200;
    static constexpr int kMaxColumnEntries = 200;
    static constexpr int kFirstSubclassId = 6400;
    static constexpr int kUpdateIntervalMs = 500;
    static constexpr int kFillTimerId = 6008;
    /// A rebuild of more rows than this makes them in slices of FillSliceMs, one per turn of
    /// the event loop, so that the window answers while a show of 100,000 fixtures is listed.
    /// A row costs a text measure per cell (some 0.1 ms): more at once held the window and
    /// the web remote at each end of a show's load or clear.
    static constexpr std::size_t kRowsAtOnce = 200;
    static constexpr int kFillSliceMs = 40;

    /// For two-step creation by the toolkit and subclasses: fields only, no windows, no pool.
    kbFilterList();
    kbFilterList(wxWindow* parent, wxWindowID id, kbPool* pool, void* listArg = nullptr,
                 const wxString& name = "kbFilterList", const wxString& fixedFilter = wxString());
    ~kbFilterList() override;
    kbFilterList(const kbFilterList&) = delete;
    kbFilterList& operator=(const kbFilterList&) = delete;

    void SetColumnsFromObject(kbObjectWithProperties* object);
    /// Only with as many widths as labels, and at least one.
    void SetColumns(const wxArrayString& labels, const wxArrayInt& widths);
    void GetColumnWidths(wxArrayInt& widths) const;
    /// width -1: fitted to the label; an empty name means the label.
    void AddColumn(const wxString& label, int width, const wxString& name = wxString(),
                   int format = 0);
    void RemoveColumn(int index);
    void SetFilter(const wxString& text);
    void SetPool(kbPool* pool);
    /// Forgets the pool (leaving its listeners) and the shown objects; rows stay.
    void DetachPool();
    void SelectAll();
    /// Makes the rows of objects added while hidden, then refreshes every row.
    void RefreshRows();
    void RefreshList();
    /// RefreshList, but a pool of more than kRowsAtOnce objects is filtered slice by slice
    /// too, with the rows (what a bulk change's end asks).
    void RefreshListInSlices();
    void UpdateRow(long row);
    /// Removes the selected rows' objects from the pool and deletes them.
    void RemoveSelected();
    void MoveSelected(bool up);
    bool IsObjectInFilter(kbObjectWithProperties* object,
                          const kbObjectWithPropertiesPool* list = nullptr);

    /// The context menu as it would pop up now (the menu's object is remembered).
    std::unique_ptr<wxMenu> BuildContextMenu();
    std::unique_ptr<wxMenu> BuildColumnMenu() const;
    /// What choosing a menu entry does.
    void RunMenuCommand(int id);

    const kbObjectWithPropertiesPool& GetShownObjects() const { return m_ShownObjects; }
    const kbObjectWithPropertiesPool& GetPendingObjects() const { return m_PendingObjects; }
    const kbObjectWithPropertiesPool& GetHiddenAdditions() const { return m_HiddenAdditions; }
    /// Refreshed objects whose rows were off screen, written when scrolled to.
    const std::unordered_set<const wxObject*>& GetStaleRows() const { return m_StaleRows; }
    const wxArrayString& GetShownLabels() const { return m_ShownLabels; }
    const wxArrayString& GetShownNames() const { return m_ShownNames; }
    const wxArrayString& GetKnownLabels() const { return m_KnownLabels; }
    /// How many times every row was rebuilt (for views and tests).
    int GetRebuildCount() const { return m_RebuildCount; }
    /// The rows' 16 x 16 images (empty unless a user fills it), by the index a cell names.
    wxImageList& GetSmallImages() { return m_SmallImages; }
    /// The row of object, -1 without one.
    long FindRow(const kbObjectWithProperties* object) const;
    bool IsUpdating() const { return m_Updating; }
    /// True while a rebuild still has rows to make.
    bool IsFilling() const { return m_FillNext < m_FillQueue.size() || m_FillSorting; }

    kbFilterComboCtrl* m_FilterBox = nullptr;
    kbBaseListPropertyGrid* m_List = nullptr;
    kbPool* m_ObjectPool = nullptr;
    bool m_DeferUpdates = false;
    bool m_UpdateOnlyWhenShown = false;

protected:
    /// At row at, or at the end (-1).
    virtual void AddObjectRow(kbObjectWithProperties* object, long at = -1);
    void AddHiddenAdditions();
    virtual void AddContextMenuItems(wxMenu* menu, int firstId);
    virtual bool HandleContextMenuCommand(int id, int firstId);
    virtual void ShowColumnMenu(wxListEvent& event);
    virtual wxString GetPrintSubtitle();
    virtual wxString GetPrintTitle();

    void OnContextMenu(wxContextMenuEvent& event);
    void OnObjectPropertyChanged(wxCommandEvent& event);
    void OnObjectRefresh(wxCommandEvent& event);
    void OnObjectSelect(wxCommandEvent& event);
    void OnObjectDeselect(wxCommandEvent& event);
    void OnObjectDeleted(wxCommandEvent& event);
    void OnFilterChanged(wxCommandEvent& event);
    void OnPoolChanged(wxCommandEvent& event);
    /// A batch is about to be deleted (kbEVT_POOL_DELETING): its rows and pointers go now.
    void OnPoolDeleting(wxCommandEvent& event);
    void OnUpdateTimer(wxTimerEvent& event);
    void OnMenu(wxCommandEvent& event);
    void OnListItemSelected(wxListEvent& event);

private:
    void BindEvents();
    /// The shown or pool object an event names, null when it is neither (it may be gone).
    kbObjectWithProperties* KnownObject(const wxObject* sender) const;
    bool IsObjectShown(const kbObjectWithProperties* object) const;
    void Forget(kbObjectWithProperties* object);
    /// Leaves the object's listeners and drops its row; deselects it first when asked.
    void DropRow(long row, bool deselect, bool leave);
    void ClearRows();
    /// Drops every row; the objects are alive (deleted ones left at their deletion).
    void DeleteAllRows();
    /// Updates, adds or drops the row of object against the matching list.
    void CheckObject(kbObjectWithProperties* object, const kbObjectWithPropertiesPool& matching);
    void ApplyPendingObjects();
    /// Updates the row of a refreshed object now when it is on screen, else when a later
    /// update tick finds it there (UpdateStaleRows).
    void RefreshRowOf(const wxObject* sender);
    void UpdateStaleRows();
    void SortRows();
    /// Makes the next slice of a rebuild's rows; the last slice sorts them.
    void FillSlice();
    void StopFill();
    void StartFillSort();

    kbBeatTimer m_UpdateTimer;
    bool m_Updating = false;
    bool m_ApplyPending = false;
    bool m_UpdatePending = false;
    wxFont m_Font;
    kbObjectWithPropertiesPool m_ShownObjects;
    wxArrayString m_KnownLabels;
    wxArrayString m_KnownNames;
    wxArrayString m_ShownLabels;
    wxArrayString m_ShownNames;
    wxImageList m_SmallImages;
    kbObjectWithPropertiesPool m_PendingObjects;
    // Refreshed objects whose rows were off screen: compared by address only, never called.
    std::unordered_set<const wxObject*> m_StaleRows;
    // Objects added while a list that updates only when shown was hidden: their rows are made
    // when it is shown again (RefreshRows).
    kbObjectWithPropertiesPool m_HiddenAdditions;
    kbObjectWithProperties* m_MenuObject = nullptr;
    int m_RebuildCount = 0;
    // A rebuild's rows still to make, from m_FillNext on; pool objects at the rebuild, checked
    // against the pool again whenever its version has moved since (m_FillVersion).
    kbObjectWithPropertiesPool m_FillQueue;
    std::size_t m_FillNext = 0;
    std::uint64_t m_FillVersion = 0;
    // A fill of a bulk change's end: while m_FillFilters the queue is the pool's objects,
    // filtered by m_FillFilter into m_FillPassed; then the passed ones are sorted as SortRows
    // would (m_FillSort) and made in that order, so that no sort of the rows is left.
    bool m_FillFilters = false;
    wxString m_FillFilter;
    kbObjectWithPropertiesPool m_FillPassed;
    bool m_FillSorting = false;
    bool m_FillPresorted = false;
    long m_FillMade = 0;
    wxString m_FillSortKey;
    kbStepSort m_FillSort;
    kbSliceTimer m_FillTimer;

    wxDECLARE_DYNAMIC_CLASS(kbFilterList);
};
