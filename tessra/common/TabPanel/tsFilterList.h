#pragma once
// The workspace page that lists the objects of one kind from the pool: the class library's
// filter list in the dark style, with context-menu entries chosen by the kinds its fixed filter
// names, and a tab description of itself (for layouts, and for Shift+Enter in its filter box,
// which hands a new description to the parent as the event's client data). Neither the pool
// nor the objects are owned. User-interface thread only.
#include <functional>

#include "List/kbFilterList.h"
#include "TabPanel/tsTabPage.h"

class kbPropertyGrid;
class tsTabInfo;

class tsFilterList : public kbFilterList, public tsTabPage
{
public:
    /// Offsets of the page's own menu entries from the first id (6400).
    enum Command
    {
        AddNetworkItem = 0,
        AddUniverse = 1,
        AddFixture = 2,
        AddVlan = 3,
        SaveLayout = 4,
        CaptureScene = 5,
        FullDiscovery = 6,
        FullDiscoveryAndFlush = 7,
        FullDiscoveryAndFlushEnabledPorts = 8,
    };
    enum class RowImages
    {
        None,
        NetworkItemStatus,
        RdmStatusDots,
        TrackerStatus,
    };
    /// How a list is set up for the kind of object its filter names.
    struct ListKind
    {
        const char* m_FilterText;
        /// Run-time class of the column prototype.
        const char* m_PrototypeClass;
        RowImages m_Images;
        bool m_DeferredUpdates;
        bool m_ShownOnlyUpdates;
    };
    /// Carries out one of the commands (the main window's add commands, RDM discovery).
    using CommandHandler = std::function<void(Command command)>;

    /// For run-time class information only; makes no window.
    tsFilterList() = default;
    tsFilterList(wxWindow* parent, wxWindowID id, kbPool* pool, kbPropertyGrid* grid,
                 const wxString& name, const wxString& fixedFilter, long style = 0);

    /// A page made by the object list rules of the tab panel: columns from a prototype of the
    /// kind the filter names, the description's columns and widths (times gScaleFactor), filled
    /// and sorted. Null when the filter names no kind or the kind's class is not in the program.
    static tsFilterList* CreateFromTabInfo(wxWindow* parent, const tsTabInfo& info, kbPool* pool,
                                           kbPropertyGrid* grid);
    /// The first kind (in the table's order) whose text the filter contains; null for none.
    static const ListKind* FindListKind(const wxString& filter);
    static void SetCommandHandler(CommandHandler handler);

    void FillTabInfo(tsTabInfo& info) override;
    void DetachDocument() override;
    wxString GetFixedFilterText() const;

    /// The labels of the page's own menu entries with their offsets, in menu order.
    static std::vector<std::pair<wxString, int>> MenuEntriesFor(const wxString& fixedFilter);

protected:
    void AddContextMenuItems(wxMenu* menu, int firstId) override;
    bool HandleContextMenuCommand(int id, int firstId) override;

private:
    void ApplyStyle();
    void OnGetTabInfo(wxCommandEvent& event);

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsFilterList);
};
