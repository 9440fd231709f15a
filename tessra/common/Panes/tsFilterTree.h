#pragma once
// The resource pane: a filter box over the resource tree. It listens to the pool, rebuilds
// the tree from the objects that pass the filter after every change (once at the end of a
// bulk change), and deselects everything when the filter text changes.
// User-interface thread only.
#include <wx/panel.h>

class kbFilterComboCtrl;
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
    void Refresh();

    tsResourceTree* GetTree() const { return m_Tree; }
    kbFilterComboCtrl* GetFilterBox() const { return m_FilterBox; }

private:
    void OnPoolChanged(wxCommandEvent& event);
    void OnFilterChanged(wxCommandEvent& event);
    void OnPoolDeleted(wxCommandEvent& event);

    kbFilterComboCtrl* m_FilterBox = nullptr;
    tsResourceTree* m_Tree = nullptr;
    kbPool* m_Pool = nullptr;
    bool m_Updating = false;
    bool m_PoolIsGlobal = false;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsFilterTree);
};
