#pragma once
// The workspace's tabbed panel: a notebook of views, each made from a tab description. Its
// last tab is the plus tab "+", which runs the tab wizard instead of being shown; one tab may
// be the flex tab just before it, whose page the objects' view operations replace. Captions
// are the page names, shortened with ".." to fit. The main window's own panel is named "0";
// others float in frames of their own. Pages are owned by the panel; replaced pages are
// destroyed deferred. User-interface thread only.
#include <functional>
#include <memory>
#include <vector>

#include <wx/string.h>
#include <wx/weakref.h>

#include "TabPanel/tsAuiNotebook.h"
#include "TabPanel/tsTabInfo.h"

class kbPool;
class kbPropertyGrid;
class wxAuiManager;
class wxMenu;
class wxWindowList;

class tsTabPanel : public tsAuiNotebook
{
public:
    static constexpr int NotebookId = 6000;
    static constexpr int CloseTabId = 6001;
    static constexpr int ChangeFilterId = 6002;
    static constexpr int ChangeNameId = 6003;
    static constexpr int PinFlexTabId = 6004;
    static constexpr int CreateCopyId = 6005;
    static constexpr int MoveToOtherPanelId = 6006;

    /// Makes the page of one kind as a child of the panel, or nullptr for no page.
    using PageFactory = std::function<wxWindow*(tsTabPanel& panel, const tsTabInfo& info)>;
    /// Runs the tab wizard over parent; the page it made (child of the panel) or nullptr.
    using TabWizard = std::function<wxWindow*(tsTabPanel& panel, wxWindow* parent)>;
    /// Asks for one text (title, label; value holds the initial text and the answer);
    /// false on Cancel. The default shows a text entry dialog over parent.
    using TextPrompt = std::function<bool(wxWindow* parent, const wxString& title,
                                          const wxString& label, wxString& value)>;

    /// For run-time creation by class name; Create makes the window.
    tsTabPanel() = default;
    /// The id argument is not used: every tab panel has the notebook id 6000.
    tsTabPanel(wxWindow* parent, wxWindowID id, const wxString& name,
               const tsTabInfo* firstTab = nullptr);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& name,
                const tsTabInfo* firstTab = nullptr);

    /// The pool and grid that object list pages are given (the main window's global ones).
    static void SetDocument(kbPool* pool, kbPropertyGrid* grid);
    static kbPool* GetDocumentPool();
    static kbPropertyGrid* GetDocumentGrid();
    /// Views register the page kinds they make; a kind without a factory makes no page.
    static void RegisterPageKind(const wxString& kind, PageFactory factory);
    static bool IsPageKindRegistered(const wxString& kind);
    static void SetTabWizard(TabWizard wizard);
    static bool HasTabWizard();
    /// An empty prompt restores the dialog.
    static void SetTextPrompt(TextPrompt prompt);

    /// Creates the description's page and adds it at index; false when no page was made.
    bool CreatePage(const tsTabInfo& info, int index);
    /// index -1: a new tab; -2: into the flex tab; else a notebook position. Selects the page.
    using wxAuiNotebook::AddPage;
    void AddPage(wxWindow* page, const wxString& caption, int index);
    void AddPageWithWizard();
    /// Takes the page out of the notebook without destroying it (it stays a hidden child).
    void RemoveTabPage(int index);
    void SetFlexTab(int index);
    int GetFlexTab() const { return m_FlexIndex; }
    wxWindow* GetFlexPage() const { return m_FlexPage; }
    wxWindow* GetPlusPage() const { return m_PlusPage; }
    wxWindow* GetCurrentPage() const;
    void FillPageInfo(int index, tsTabInfo& info);
    /// One description per page before the plus tab; nothing when there is no other tab.
    void SavePageInfos(tsTabInfoList& list);
    bool HasListPageWithFilter(const wxString& filter) const;
    void DetachPages();
    void FitTabCaptions();

    /// The context menu of the selected tab (whichever tab was clicked).
    std::unique_ptr<wxMenu> BuildTabMenu() const;
    /// Carries out a tab menu command on the selected tab; other ids do nothing.
    void RunTabCommand(int id);
    /// Fills the pending transfer's description from the page at index (-1: selected).
    void StoreTabTransfer(int index);
    void StartTabDrag(int index, bool copy, const wxPoint& pointer);
    /// The end of a tab drag: newIndex is the dragged tab's place in the strip now.
    void EndTabDrag(int newIndex, const wxPoint& pointer, bool ctrlDown);
    /// Recreates the dragged tab under the pointer or in a new floating panel; a move takes
    /// it out of its source only once it was recreated.
    void FinishTabDrag(bool copy, const wxPoint& pointer);
    /// Whether one of the panel's tabs lies under the screen position.
    bool HasTabAt(const wxPoint& screen) const;
    /// A new tab from a filter box's Shift+Enter: the description of the event's page,
    /// narrowed by the typed text, under a name the user confirms.
    void NewTabFromFilter(const wxString& typed, const tsTabInfo& description);

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsTabPanel);

private:
    void BindEvents();
    void OnPageChanging(wxAuiNotebookEvent& event);
    void OnBackgroundDClick(wxAuiNotebookEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnTabRightUp(wxAuiNotebookEvent& event);
    void OnMenu(wxCommandEvent& event);
    void OnBeginDrag(wxAuiNotebookEvent& event);
    void OnEndDrag(wxAuiNotebookEvent& event);
    void OnFilterEnter(wxCommandEvent& event);
    /// Puts the transfer's page into another panel (or a new floating one); false when
    /// its kind made no page.
    bool PlaceTransfer(const wxPoint& pointer);
    void TakeOutSelected();
    void DestroyLater(wxWindow* page);
    /// Runs the tab wizard over parent and adds the page it made as a new tab.
    void RunTabWizard(wxWindow* parent);

    wxWindow* m_PlusPage = nullptr;
    int m_FlexIndex = -1;
    wxWindow* m_FlexPage = nullptr;
    bool m_ReplacingFlex = false;
    wxPoint m_DragStart{0, 0};
};

/// The pending tab transfer: one per process, for a drag or a copy/move command.
struct tsTabTransfer
{
    tsTabInfo m_Description;
    bool m_Dragging = false;
    int m_SourceIndex = -1;
    wxWeakRef<tsTabPanel> m_SourcePanel;
    /// The dragged page itself, so a drag end finds it wherever the strip put it.
    wxWeakRef<wxWindow> m_SourcePage;
};
extern tsTabTransfer gTabTransfer;

/// The main window (the managed window of the docking manager) of a window inside it.
wxWindow* FindMainWindowOf(wxWindow* window);
/// The tab panel, docked or floating, one of whose tabs lies under the screen position.
tsTabPanel* FindTabPanelAtPointer(wxWindow* mainWindow, const wxPoint& screen);
/// The main window's tab panels in its child order; a floating frame of the docking manager
/// (a child named "frame") stands for the panels among its own children. Panels marked for
/// deletion by a layout being applied are left out.
std::vector<tsTabPanel*> FindTabPanels(wxWindow* mainWindow);
/// Creates the page in the first of the docking manager's tab panels, docked or floating;
/// false (and nothing happens) when there is no panel or the page's kind made no page.
bool OpenPageInFirstTabPanel(wxAuiManager& docking, const tsTabInfo& description);
/// Whether a tab panel, docked or floating, holds the list of discovered RDM devices.
bool HasRdmDeviceListPage(wxAuiManager& docking);

/// The name for a new tab panel: the smallest number not used by a tab panel of the list,
/// looking also into the docking manager's floating frames (windows named "frame").
wxString GetFreeTabPanelName(const wxWindowList& windows);
