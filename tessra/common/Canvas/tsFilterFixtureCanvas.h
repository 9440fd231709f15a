#pragma once
// The fixture page of a workspace tab: a filter box above a fixture view that shows the
// fixtures of the pool passing the filter. Keeps its own sorted pool of the pool's fixtures
// up to date with each change and refilters the list it hands the view once, 500 ms after
// the first change of a burst. Shift+Enter in the filter box hands the parent (the tab panel)
// a new tab description. The pool is not owned. User-interface thread only.
#include <memory>

#include <wx/arrstr.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include "Object/kbObjectWithPropertiesPool.h"
#include "TabPanel/tsTabPage.h"

class kbFilterComboCtrl;
class kbPool;
class kbSortedPool;
class tsFixtureCanvas;
class tsTabInfo;
class wxCommandEvent;

class tsFilterFixtureCanvas : public wxPanel, public tsTabPage
{
public:
    static constexpr int ViewId = 6000;
    static constexpr int FilterBoxId = 6001;
    static constexpr int TimerId = 6002;
    static constexpr int RefreshDelayMs = 500;

    /// For run-time class information only; makes no window.
    tsFilterFixtureCanvas();
    tsFilterFixtureCanvas(wxWindow* parent, wxWindowID id, kbPool* pool, const wxString& name,
                          const wxString& fixedFilter);
    ~tsFilterFixtureCanvas() override;

    /// Registers the "tsFilterFixtureCanvas" page kind over the tab panels' document pool.
    static void RegisterPageKind();
    /// The fixed filter with the fixture clause added when it is missing.
    static wxString WithFixtureClause(const wxString& filter);

    void SetFilter(const wxString& fixedFilter);
    void FillTabInfo(tsTabInfo& info) override;
    bool HasPageFilter() const override { return true; }
    void SetPageFilter(const wxString& filter) override { SetFilter(filter); }
    /// Forgets the pool, the fixture pool and the list; later pool events are ignored.
    void DetachDocument() override;

    tsFixtureCanvas* GetView() const { return m_View; }
    kbFilterComboCtrl* GetFilterBox() const { return m_FilterBox; }
    const kbObjectWithPropertiesPool& GetFilteredFixtures() const { return m_Filtered; }
    const kbSortedPool* GetFixturePool() const { return m_FixturePool.get(); }
    const wxArrayString& GetSeenTypes() const { return m_SeenTypes; }
    bool IsRefreshPending() const { return m_Timer.IsRunning(); }
    /// Refreshes of the filtered list done by the timer (for tests).
    long GetRefreshCount() const { return m_Refreshes; }

private:
    void RebuildFixturePool();
    void StartRefreshTimer();
    void UpdateFilterColumns();
    void OnRefreshTimer(wxTimerEvent& event);
    void OnFilterChanged(wxCommandEvent& event);
    void OnGetTabInfo(wxCommandEvent& event);
    void OnPoolChanged(wxCommandEvent& event);
    void OnPoolDeleted(wxCommandEvent& event);
    void OnPoolDeleting(wxCommandEvent& event);

    tsFixtureCanvas* m_View = nullptr;
    kbFilterComboCtrl* m_FilterBox = nullptr;
    kbPool* m_Pool = nullptr;
    std::unique_ptr<kbSortedPool> m_FixturePool;
    kbObjectWithPropertiesPool m_Filtered;
    bool m_Frozen = false;
    wxTimer m_Timer;
    wxArrayString m_SeenTypes;
    long m_Refreshes = 0;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsFilterFixtureCanvas);
};
