#pragma once
// The resource pane: a filter box over the resource tree. It listens to the pool: added
// objects are collected and inserted at their sorted places a moment later, in one batch
// (a flood of new universes must not rebuild the tree per object); any other change rebuilds
// the tree from the objects that pass the filter (once at the end of a bulk change). It
// deselects everything when the filter text changes.
// User-interface thread only.
#include <cstddef>
#include <limits>
#include <vector>

#include <wx/panel.h>
#include <wx/timer.h>

class kbFilterComboCtrl;
class kbObjectWithProperties;
class kbPool;
class tsResourceTree;

class tsFilterTree : public wxPanel
{
public:
    static constexpr int FilterBoxId = 6000;
    static constexpr int TreeId = 6001;

    tsFilterTree();
    tsFilterTree(wxWindow* parent, wxWindowID id, kbPool* pool, const wxString& name,
                 const wxString& fixedFilter = wxString());
    ~tsFilterTree() override;

    /// Listens to another pool (null: pool events are ignored); no rebuild.
    void SetPool(kbPool* pool);
    kbPool* GetPool() const { return m_Pool; }
    /// Rebuilds the tree from the objects that pass the filter.
    void RefreshTree();
    /// RefreshTree, but for a pool of more than SlicedFrom objects the tree is rebuilt in
    /// slices (tsResourceTree::StartRebuild), the filter applied slice by slice.
    void RefreshTreeInSlices();
    static constexpr std::size_t SlicedFrom = 2000;
    /// Inserts the objects added since the last batch, at most the given number (the batch
    /// timer takes SliceObjects at a time; the rest follow SliceDelayMs later).
    void FlushAdded(std::size_t most = std::numeric_limits<std::size_t>::max());
    std::size_t PendingCount() const { return m_Added.size(); }

    /// How long added objects wait for others to join their batch.
    static constexpr int BatchDelayMs = 100;
    /// A sorted insert measures its text: a batch of thousands from the network is inserted
    /// in slices, so the web remote and the window get their turn between them. The pause is
    /// long enough for the main loop to go idle (posted events, the web remote's answers run
    /// only then) even while the universe requests' 1 ms slices come one after another.
    static constexpr std::size_t SliceObjects = 32;
    static constexpr int SliceDelayMs = 25;

    tsResourceTree* GetTree() const { return m_Tree; }
    kbFilterComboCtrl* GetFilterBox() const { return m_FilterBox; }

private:
    void OnPoolChanged(wxCommandEvent& event);
    void OnFilterChanged(wxCommandEvent& event);
    void OnPoolDeleted(wxCommandEvent& event);

    kbFilterComboCtrl* m_FilterBox = nullptr;
    tsResourceTree* m_Tree = nullptr;
    void OnBatchTimer(wxTimerEvent& event);

    kbPool* m_Pool = nullptr;
    std::vector<kbObjectWithProperties*> m_Added; ///< compared by address only until flushed
    wxTimer m_BatchTimer;
    bool m_Updating = false;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsFilterTree);
};
