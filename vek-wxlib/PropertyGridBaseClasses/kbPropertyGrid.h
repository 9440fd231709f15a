#pragma once
// The property grid that shows and edits the properties of a set of document objects. With one
// object it shows that object's cells; with several the cells they have in common, a value that
// differs between them shown as "<..>". An edit goes to every shown object that has the cell's
// property, as one undo step, and each changed object then posts kbEVT_PROPERTY_CHANGED with
// this grid as originator. The grid never owns its objects: it listens to each shown one and
// leaves them when they are removed or the grid goes away. A 100 ms timer rebuilds the cells at
// most once per tick. User-interface thread only.
#include <wx/propgrid/propgrid.h>
#include <wx/timer.h>

#include "Object/kbBeatTimer.h"
#include "Object/kbObjectWithPropertiesPool.h"
#include "Object/kbPropertyGridLink.h"

class kbObjectWithProperties;
class kbProperty;
class kbUndoController;

class kbPropertyGrid : public wxPropertyGrid, public kbPropertyGridLink
{
public:
    static constexpr int kRefreshTimerId = 6000;
    static constexpr int kRefreshIntervalMs = 100;

    /// For two-step creation: fields only, no timer running, no styles set.
    kbPropertyGrid();
    kbPropertyGrid(wxWindow* parent, wxWindowID id = wxID_ANY,
                   const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                   long style = wxPG_SPLITTER_AUTO_CENTER,
                   const wxString& name = wxASCII_STR(wxPropertyGridNameStr));
    ~kbPropertyGrid() override;
    kbPropertyGrid(const kbPropertyGrid&) = delete;
    kbPropertyGrid& operator=(const kbPropertyGrid&) = delete;

    /// Shows object as well (once); the cells follow at the next refresh.
    void AddObject(kbObjectWithProperties* object) override;
    /// With unregister the grid leaves object's listeners even when it is not shown. True when
    /// the object was shown.
    bool RemoveObject(kbObjectWithProperties* object, bool unregister) override;
    /// Empties the cells and the object list and leaves the objects; schedules no rebuild.
    void ClearObjects();
    void GetShownObjects(kbObjectWithPropertiesPool& list) const;
    const kbObjectWithPropertiesPool& GetShownObjects() const { return m_Objects; }
    bool IsShowing(const kbObjectWithProperties* object) const;

    /// The refresh of the timer: a pending rebuild, else the values that changed elsewhere.
    void UpdateView();
    void ShowObject(kbObjectWithProperties* object);
    void ShowCommonProperties();
    void RefreshValues();
    /// Merges one more object into the cells shown (cells it lacks go away).
    void RefreshObjectValues(kbObjectWithProperties* object);

    /// Applies the value now in cell to every shown object that has its property: what a
    /// value-changed event of the grid does.
    void ApplyEdit(wxPGProperty* cell);

    bool IsRebuildPending() const { return m_RebuildPending; }
    /// How many times the cells were rebuilt from the objects (for views and tests).
    int GetRebuildCount() const { return m_RebuildCount; }

    kbUndoController* m_UndoController = nullptr; ///< not owned; set by the owner
    bool m_UpdateOnlyWhenShown = false;

protected:
    virtual void OnPGChanged(wxPropertyGridEvent& event);
    virtual void OnPGRightClick(wxPropertyGridEvent& event);
    virtual void OnPGItemExpanded(wxPropertyGridEvent& event);
    virtual void OnPGItemCollapsed(wxPropertyGridEvent& event);
    virtual void OnObjectDeleted(wxCommandEvent& event);
    virtual void OnObjectPropertyChanged(wxCommandEvent& event);
    virtual void OnRefreshTimer(wxTimerEvent& event);

private:
    void BindEvents();
    void ApplyCellFlags(wxPGProperty* cell, const kbProperty* property);
    /// Asks the change question of the first shown property that wants one; false on Cancel.
    bool ConfirmEdit(wxPGProperty* cell, const wxString& name);
    void SetExpandedFor(wxPropertyGridEvent& event, bool expanded);
    void CollapseHeadings(kbObjectWithProperties* object);
    /// Hides the grid while its cells are rebuilt, unless the owner has hidden it.
    void BeginRebuild();
    void EndRebuild();

    kbObjectWithPropertiesPool m_Objects;
    bool m_RebuildPending = true;
    bool m_UpdatesSuspended = false;
    wxPoint m_EditViewStart{0, 0};
    wxPGProperty* m_LastEditedCell = nullptr; ///< compared only, never dereferenced unless found
    kbBeatTimer m_RefreshTimer;
    wxString m_SavedViewState;
    bool m_HiddenForRebuild = false;
    int m_RebuildCount = 0;
};
