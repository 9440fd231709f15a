#pragma once
// The tree of the resource pane: every shown object of the pool under one of ten fixed
// categories. Its selection follows the objects' selection both ways without opening a
// collapsed category; each category keeps its expansion across rebuilds. It offers the
// categories' add entries and the objects' own entries, opens list pages and object views,
// removes objects and is a drag source. User-interface thread only.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include <wx/timer.h>
#include <wx/treectrl.h>

#include "List/kbSliceTimer.h"
#include "Object/kbObjectWithPropertiesPool.h"
#include "Object/kbStepSort.h"
#include "platform/HookSlot.h"

class kbObjectWithProperties;
class kbPool;
class tsTabPanel;
class wxMenu;

/// The objects of the drag that the tree started; empty outside a drag.
extern kbObjectWithPropertiesPool gDraggedObjects;

class tsResourceTree : public wxTreeCtrl
{
public:
    static constexpr int CategoryCount = 10;
    static constexpr int PrintId = 1;
    static constexpr int RemoveId = 3;
    static constexpr int FirstCategoryCommandId = 203;
    static constexpr int LastCategoryCommandId = 210;

    /// Category names in tree order.
    static const wxString& CategoryName(int index);
    /// The element name's category, or -1 for objects the tree does not show.
    static int CategoryOf(const wxString& elementName);
    /// The list-page filter of a category ("GenericDescription==...").
    static wxString CategoryFilter(int index);

    /// What the tree asks of the program; each may stay empty.
    struct Hooks
    {
        /// A category's add command (id 203 to 210 less 203), at a screen position.
        std::function<void(int command, const wxPoint& screen)> categoryCommand;
        /// The workspace tab panel, or null.
        std::function<tsTabPanel*()> tabPanel;
        /// Starts the drag of the text "DRAGGING"; the default runs a drop source.
        std::function<void()> runDrag;
    };

    tsResourceTree();
    tsResourceTree(wxWindow* parent, wxWindowID id, kbPool* pool);
    ~tsResourceTree() override;

    void SetHooks(Hooks hooks) { m_Hooks = std::move(hooks); }
    void SetPool(kbPool* pool);
    kbPool* GetPool() const { return m_Pool; }

    void Rebuild(const kbObjectWithPropertiesPool& objects);
    /// Keeps the objects of a list that pass (appends them to the second list, in order).
    using SliceFilter = std::function<void(const kbObjectWithPropertiesPool&, std::size_t from,
                                           std::size_t to, kbObjectWithPropertiesPool& passed)>;
    /// Rebuild(the candidates that pass) in slices of at most about SliceMs each, one per
    /// turn of the event loop (a timer), so that the window answers while a show of 100,000
    /// fixtures is listed; the tree ends as that Rebuild leaves it. Objects that leave the
    /// pool meanwhile are left out. A Rebuild, another StartRebuild or ForgetObjects cancels
    /// it; while it runs, InsertObjects adds nothing.
    void StartRebuild(kbObjectWithPropertiesPool candidates, SliceFilter filter = {});
    bool IsRebuilding() const { return m_Fill.active; }
    /// The next slice of a running StartRebuild (the timer calls it); false once it is done.
    bool RebuildSlice();
    static constexpr int SliceMs = 40;
    /// Adds objects at their sorted places in their categories, each in O(log n) compares;
    /// objects shown already are skipped. False (nothing added) when the tree has forgotten
    /// its objects since the last Rebuild: then only a Rebuild shows them.
    bool InsertObjects(const kbObjectWithPropertiesPool& objects);

    /// The item that shows the object, or an invalid one.
    wxTreeItemId FindObjectItem(const kbObjectWithProperties* object) const;
    /// The object an item shows, or null (root and categories).
    kbObjectWithProperties* GetItemObject(const wxTreeItemId& item) const;
    wxTreeItemId GetCategoryItem(int index) const;
    /// Stops listening to every object shown and forgets their items.
    void ForgetObjects();

    /// The context menu for an item (invalid: the first selected); null without a selection.
    std::unique_ptr<wxMenu> BuildContextMenu(const wxTreeItemId& item);
    /// Carries out a context menu command on the last menu's item.
    void RunMenuCommand(wxCommandEvent& event);
    /// Activation of an item (double click or Enter).
    void ActivateItem(const wxTreeItemId& item);
    /// The drag of the selected objects (fills gDraggedObjects around the drag).
    void DragSelection();

    int OnCompareItems(const wxTreeItemId& first, const wxTreeItemId& second) override;

private:
    void OnBeginDrag(wxTreeEvent& event);
    void OnSelectionChanging(wxTreeEvent& event);
    void OnSelectionChanged(wxTreeEvent& event);
    void OnItemActivated(wxTreeEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnMenu(wxCommandEvent& event);
    void OnObjectRelabel(wxCommandEvent& event);
    void OnObjectSelected(wxCommandEvent& event);
    void OnObjectDeselected(wxCommandEvent& event);
    void OnObjectDeleted(wxCommandEvent& event);
    /// Listens to a shown object and finds it by its item and by its base address.
    void Listen(kbObjectWithProperties* object, const wxTreeItemId& item, int category);
    void SyncObjectToItem(wxCommandEvent& event, bool select);
    bool IsObjectItem(const wxTreeItemId& item) const;
    wxTreeItemId AppendObject(kbObjectWithProperties* object, int category);
    wxTreeItemId InsertSorted(kbObjectWithProperties* object, int category);
    /// Empties the tree to its categories, remembering their expansion.
    void ResetItems();
    void RestoreExpansion();
    void StopRebuild();
    /// Drops the candidates still to come that left the pool since the last look; true when
    /// one of the lists being sorted lost an object (its sort starts again).
    bool DropGoneCandidates();

    /// The state of a running StartRebuild: filtering, sorting each category, appending.
    struct Fill
    {
        bool active = false;
        kbObjectWithPropertiesPool candidates;
        std::size_t nextCandidate = 0;
        SliceFilter filter;
        std::vector<kbObjectWithProperties*> pending[CategoryCount];
        int category = 0;
        bool sorting = true;
        kbStepSort sort;
        std::size_t next = 0;
        std::uint64_t version = 0;
    };

    kbPool* m_Pool = nullptr;
    wxTreeItemId m_Root;
    wxTreeItemId m_Categories[CategoryCount];
    unsigned m_Expansion = 0;
    bool m_Busy = false;
    bool m_Syncing = false;
    wxTreeItemId m_ContextItem;
    std::unordered_map<const kbObjectWithProperties*, wxTreeItemId> m_Items;
    /// What a deleted object's notice finds it by (its base address, all that is left of it)
    /// and the category it was shown in: a delete is told once per object, so no walk.
    struct Listened
    {
        const kbObjectWithProperties* object = nullptr;
        int category = -1;
    };
    std::unordered_map<const wxObject*, Listened> m_Senders;
    /// Each category's objects in the order of its children, for sorted inserts. Deques:
    /// objects go in about their order, and the front goes without moving the rest.
    std::deque<kbObjectWithProperties*> m_Order[CategoryCount];
    bool m_OrderValid = false;
    Hooks m_Hooks;
    Fill m_Fill;
    kbSliceTimer m_FillTimer;
    bool m_FillTimerBound = false;
    // runDrag has a working default (a drop source).
    platform::HookSlot m_CategorySlot{"tsResourceTree::Hooks.categoryCommand",
                                      [this] { return bool(m_Hooks.categoryCommand); }};
    platform::HookSlot m_TabPanelSlot{"tsResourceTree::Hooks.tabPanel",
                                      [this] { return bool(m_Hooks.tabPanel); }};

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsResourceTree);
};
