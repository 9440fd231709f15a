#pragma once
// The plan-view page of a workspace tab: a filter box above a plan view that shows the canvas
// objects of the pool that pass the filter (the fixed filter the page was made with, joined
// with the typed text). Follows the pool's changes, once per bulk update; Shift+Enter in the
// filter box hands the parent (the tab panel) a new tab description as the event's client
// data. Neither the pool nor its objects are owned. User-interface thread only.
#include <wx/arrstr.h>
#include <wx/panel.h>

#include "Canvas/tsPoolRefreshGate.h"
#include "TabPanel/tsTabPage.h"

class kbFilterComboCtrl;
class kbPool;
class tsCanvas;
class tsTabInfo;
class wxCommandEvent;

class tsFilterCanvas : public wxPanel, public tsTabPage
{
public:
    static constexpr int ViewId = 6000;
    static constexpr int FilterBoxId = 6001;

    /// For run-time class information only; makes no window.
    tsFilterCanvas();
    tsFilterCanvas(wxWindow* parent, wxWindowID id, kbPool* pool, const wxString& name,
                   const wxString& fixedFilter);
    ~tsFilterCanvas() override;

    /// Registers the "tsFilterCanvas" page kind with the tab panels: a page over the tab
    /// panels' document pool, with the description's filter and view settings applied.
    static void RegisterPageKind();
    /// Adds the list columns of every object type of the pool not yet in seenTypes to the
    /// filter box, and notes those types.
    static void AddColumnsOfNewTypes(kbPool& pool, wxArrayString& seenTypes,
                                     kbFilterComboCtrl& box);

    /// Replaces the fixed filter and shows its result.
    void SetFilter(const wxString& fixedFilter);
    void FillTabInfo(tsTabInfo& info) override;
    bool HasPageFilter() const override { return true; }
    void SetPageFilter(const wxString& filter) override { SetFilter(filter); }
    /// Forgets the pool and empties the view; later pool events are ignored.
    void DetachDocument() override;

    tsCanvas* GetView() const { return m_View; }
    kbFilterComboCtrl* GetFilterBox() const { return m_FilterBox; }
    kbPool* GetPool() const { return m_Pool; }
    /// What the user typed into the filter box (without a shown completion).
    wxString GetTypedFilter() const;
    /// Object types (element names) whose list properties became filter columns.
    const wxArrayString& GetSeenTypes() const { return m_SeenTypes; }
    /// Refreshes done for pool changes (for tests: one per bulk update).
    long GetPoolRefreshCount() const { return m_Gate.GetRefreshCount(); }

private:
    void OnFilterChanged(wxCommandEvent& event);
    void OnGetTabInfo(wxCommandEvent& event);
    void OnPoolChanged(wxCommandEvent& event);
    void OnPoolDeleted(wxCommandEvent& event);
    void RefreshFromPool();
    void ShowFilterResult();
    void UpdateFilterColumns();

    tsCanvas* m_View = nullptr;
    kbFilterComboCtrl* m_FilterBox = nullptr;
    kbPool* m_Pool = nullptr;
    tsPoolRefreshGate m_Gate{[this] { RefreshFromPool(); }};
    wxArrayString m_SeenTypes;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsFilterCanvas);
};
