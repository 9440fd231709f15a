/*
 * Runs a notebook of workspace pages whose last tab is a plus page that asks for new tabs. A
 * description goes into CreatePage, the factory registered for its kind makes the window, and
 * AddPage places it by the plan of tsTabRules; FillPageInfo goes the other way, for layouts,
 * copies and drags. The panels share one registry (factories, wizard, prompt, document) and one
 * gTabTransfer, which carries a tab from one panel to another. The document has to be set before
 * list pages are created. m_FlexIndex and m_FlexPage describe the same replaceable tab and must
 * change together.
 */
#include "TabPanel/tsTabPanel.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include <wx/app.h>
#include <wx/aui/framemanager.h>
#include <wx/aui/tabmdi.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/textdlg.h>
#include <wx/utils.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>

#include "Theme/tsDrawingResources.h"
#include "Theme/tsScaleFactor.h"
#include "List/kbFilterEvents.h"
#include "List/kbFilterList.h"
#include "TabPanel/tsAuiTabArt.h"
#include "TabPanel/tsFilterList.h"
#include "TabPanel/tsTabPage.h"
#include "TabPanel/tsTabRules.h"
#include "platform/HookSlot.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsTabPanel, tsAuiNotebook);

// Shared by the panels, so there is one drag or transfer at a time. The source panel fills it and
// the target's page is made from its description.
tsTabTransfer gTabTransfer;

namespace
{
struct Registry
{
    std::map<wxString, tsTabPanel::PageFactory> factories;
    tsTabPanel::TabWizard wizard;
    tsTabPanel::TextPrompt prompt;
    kbPool* pool = nullptr;
    kbPropertyGrid* grid = nullptr;
};

// Declared ahead because the list factory below calls it.
Registry& GetRegistry();

Registry MakeRegistry()
{
    Registry registry;
    // The body runs when a page is made, not here. It therefore sees the pool and grid set later
    // by SetDocument, and does not enter GetRegistry while its static is still being built.
    registry.factories[tsPageKind::FilterList] = [](tsTabPanel& panel, const tsTabInfo& info) {
        return tsFilterList::CreateFromTabInfo(&panel, info, GetRegistry().pool,
                                               GetRegistry().grid);
    };
    return registry;
}

Registry& GetRegistry()
{
    // Built on first use, so code that registers kinds during static initialisation finds it ready
    // whatever the order of the files.
    static Registry registry = MakeRegistry();
    return registry;
}

// The text prompt has a working default (the dialog): it is no slot to fill.
using platform::HookSlot;
// Counts as filled when both pointers are set; a pool without a grid is not enough.
const HookSlot kDocumentSlot("tsTabPanel::Document",
                             []
                             {
                                 const Registry& r = GetRegistry();
                                 return r.pool != nullptr && r.grid != nullptr;
                             });
const HookSlot kWizardSlot("tsTabPanel::TabWizard", [] { return bool(GetRegistry().wizard); });

tsFilterList* AsList(wxWindow* window)
{
    return dynamic_cast<tsFilterList*>(window);
}

// The value goes in as the suggestion and comes back as the answer. When the dialog is cancelled
// it is left as it was and the result is false.
bool AskText(wxWindow* parent, const wxString& title, const wxString& label, wxString& value)
{
    if (GetRegistry().prompt)
    {
        return GetRegistry().prompt(parent, title, label, value);
    }
    wxTextEntryDialog dialog(parent, label, title, value);
    if (dialog.ShowModal() != wxID_OK)
    {
        return false;
    }
    value = dialog.GetValue();
    return true;
}
} // namespace

tsTabPanel::tsTabPanel(wxWindow* parent, wxWindowID id, const wxString& name,
                       const tsTabInfo* firstTab)
{
    Create(parent, id, name, firstTab);
}

bool tsTabPanel::Create(wxWindow* parent, wxWindowID, const wxString& name,
                        const tsTabInfo* firstTab)
{
    if (!tsAuiNotebook::Create(parent, NotebookId))
    {
        return false;
    }
    GetArtProvider()->SetMeasuringFont(GetAppFontForPixels(16));
    SetWindowStyleFlag(GetWindowStyleFlag() | wxAUI_NB_TAB_MOVE | wxNO_BORDER);
    m_PlusPage = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                             wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    SetDarkBackground(m_PlusPage);
    SetTextForeground(m_PlusPage);
    SetName(name);
    // Qualified on purpose: this class's own AddPage takes an index as its third argument, so
    // false would become index 0 and the plus page would go through the tab rules.
    wxAuiNotebook::AddPage(m_PlusPage, "+", false);
    // Bound after the plus page is in, so adding it does not reach OnPageChanging; done before the
    // first tab, which is then treated like a later one.
    BindEvents();
    if (firstTab != nullptr)
    {
        // The result is not passed on: a panel whose first page could not be made still exists,
        // with the plus tab alone. PlaceTransfer tells this case by the page count.
        CreatePage(*firstTab, -1);
    }
    return true;
}

void tsTabPanel::BindEvents()
{
    Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGING, &tsTabPanel::OnPageChanging, this);
    Bind(wxEVT_AUINOTEBOOK_BG_DCLICK, &tsTabPanel::OnBackgroundDClick, this);
    Bind(wxEVT_SIZE, &tsTabPanel::OnSize, this);
    Bind(wxEVT_AUINOTEBOOK_TAB_RIGHT_UP, &tsTabPanel::OnTabRightUp, this);
    Bind(wxEVT_AUINOTEBOOK_BEGIN_DRAG, &tsTabPanel::OnBeginDrag, this);
    Bind(wxEVT_AUINOTEBOOK_END_DRAG, &tsTabPanel::OnEndDrag, this);
    Bind(wxEVT_MENU, &tsTabPanel::OnMenu, this);
    Bind(kbEVT_FILTER_ENTER, &tsTabPanel::OnFilterEnter, this);
}

void tsTabPanel::SetTextPrompt(TextPrompt prompt)
{
    GetRegistry().prompt = std::move(prompt);
}

void tsTabPanel::SetDocument(kbPool* pool, kbPropertyGrid* grid)
{
    GetRegistry().pool = pool;
    GetRegistry().grid = grid;
}

kbPool* tsTabPanel::GetDocumentPool()
{
    return GetRegistry().pool;
}

kbPropertyGrid* tsTabPanel::GetDocumentGrid()
{
    return GetRegistry().grid;
}

void tsTabPanel::RegisterPageKind(const wxString& kind, PageFactory factory)
{
    // Registering a kind again replaces its factory, the built-in one for lists included.
    GetRegistry().factories[kind] = std::move(factory);
}

bool tsTabPanel::IsPageKindRegistered(const wxString& kind)
{
    return GetRegistry().factories.count(kind) != 0;
}

void tsTabPanel::SetTabWizard(TabWizard wizard)
{
    GetRegistry().wizard = std::move(wizard);
}

bool tsTabPanel::HasTabWizard()
{
    return bool(GetRegistry().wizard);
}

bool tsTabPanel::CreatePage(const tsTabInfo& info, int index)
{
    const auto found = GetRegistry().factories.find(info.m_PageKind);
    // A kind may be registered with an empty function; calling that would throw, so it is treated
    // like an unknown kind. In both cases the notebook is unchanged.
    if (found == GetRegistry().factories.end() || !found->second)
    {
        return false;
    }
    wxWindow* page = found->second(*this, info);
    if (page == nullptr)
    {
        return false;
    }
    AddPage(page, wxString(), index);
    return true;
}

void tsTabPanel::DestroyLater(wxWindow* page)
{
    // The page may be the window whose handler asked for the replacement.
    page->Hide();
    // The page can be destroyed before the call comes, for instance with its panel; the weak
    // reference is null then. Until the call it remains a hidden child, so loops over
    // GetChildren() still meet it.
    wxWeakRef<wxWindow> ref(page);
    CallAfter(
        [ref]
        {
            if (ref)
            {
                ref->Destroy();
            }
        });
}

// Carries out the plan in a fixed order: the old flex page leaves first, then the new page goes
// in, because the insert position and the new flex index count without the old page. The new page
// is selected.
void tsTabPanel::AddPage(wxWindow* page, const wxString& caption, int index)
{
    if (page == nullptr)
    {
        return;
    }
    const tsTabRules::AddPlan plan =
        tsTabRules::PlanAddPage(index, static_cast<int>(GetPageCount()), m_FlexIndex);
    if (plan.m_DeleteAt >= 0)
    {
        // Removing a page can make the notebook select another one, possibly the plus tab. The
        // flag lets OnPageChanging pass such changes through instead of starting the wizard.
        m_ReplacingFlex = true;
        wxWindow* old = GetPage(static_cast<size_t>(plan.m_DeleteAt));
        RemovePage(static_cast<size_t>(plan.m_DeleteAt));
        // The same window may be added again in its own place; it must not be destroyed then.
        if (old != nullptr && old != page)
        {
            DestroyLater(old);
        }
    }
    const wxString text = caption.empty() ? page->GetName() : caption;
    InsertPage(static_cast<size_t>(plan.m_InsertAt), page, text, true);
    m_FlexIndex = plan.m_FlexIndex;
    if (plan.m_IsFlex)
    {
        m_FlexPage = page;
    }
    else if (m_FlexIndex < 0)
    {
        // Without a flex index no page may be remembered as flex, or EndTabDrag would move an
        // ordinary tab about.
        m_FlexPage = nullptr;
    }
    m_ReplacingFlex = false;
    FitTabCaptions();
    page->Layout();
}

void tsTabPanel::AddPageWithWizard()
{
    RunTabWizard(this);
}

// The wizard builds the page itself and gets both the panel that will hold it and the window to
// show dialogs over. Null means that no tab is wanted.
void tsTabPanel::RunTabWizard(wxWindow* parent)
{
    const TabWizard& wizard = GetRegistry().wizard;
    if (!wizard)
    {
        return;
    }
    wxWindow* page = wizard(*this, parent);
    if (page != nullptr)
    {
        AddPage(page, wxString(), -1);
    }
}

// Takes the page out of the notebook without destroying it: it stays a hidden child of the panel,
// so DetachPages and HasListPageWithFilter still reach it.
void tsTabPanel::RemoveTabPage(int index)
{
    const int count = static_cast<int>(GetPageCount());
    // The plus tab stays: it is the panel's way to new tabs.
    if (index < 0 || index >= count || GetPage(static_cast<size_t>(index)) == m_PlusPage)
    {
        return;
    }
    wxWindow* page = GetPage(static_cast<size_t>(index));
    m_ReplacingFlex = true;
    RemovePage(static_cast<size_t>(index));
    page->Hide();
    // Tabs behind the removed one move up by one, so the flex index has to follow; a negative
    // result means there is no flex tab any more.
    m_FlexIndex = tsTabRules::FlexAfterRemove(m_FlexIndex, index);
    if (m_FlexIndex < 0)
    {
        m_FlexPage = nullptr;
    }
    const int remaining = static_cast<int>(GetPageCount());
    // Keeps the plus tab from being left selected. With tabs A, B, C and plus, removing C leaves 3
    // pages; if index 2 (plus) is now selected, index 1 (B) is selected instead. With the plus tab
    // alone there is nothing else to select.
    if (remaining >= 2 && GetSelection() == remaining - 1)
    {
        SetSelection(static_cast<size_t>(remaining - 2));
    }
    m_ReplacingFlex = false;
    FitTabCaptions();
}

void tsTabPanel::SetFlexTab(int index)
{
    m_FlexIndex = tsTabRules::ClampFlexTab(index, static_cast<int>(GetPageCount()));
    m_FlexPage = m_FlexIndex >= 0 ? GetPage(static_cast<size_t>(m_FlexIndex)) : nullptr;
}

wxWindow* tsTabPanel::GetCurrentPage() const
{
    const int selection = GetSelection();
    return selection < 0 ? nullptr : GetPage(static_cast<size_t>(selection));
}

// The kind is the page's run-time class name, which must equal the name its factory is registered
// under for CreatePage to rebuild the page. Kind and name are set before FillTabInfo, which adds
// the rest; a page that is no tsTabPage yields those two alone. An index out of range leaves info
// untouched.
void tsTabPanel::FillPageInfo(int index, tsTabInfo& info)
{
    if (index < 0 || index >= static_cast<int>(GetPageCount()))
    {
        return;
    }
    wxWindow* page = GetPage(static_cast<size_t>(index));
    const wxClassInfo* classInfo = page->GetClassInfo();
    info.m_PageKind = classInfo != nullptr ? wxString(classInfo->GetClassName()) : wxString();
    info.m_Name = page->GetName();
    if (auto* tabPage = dynamic_cast<tsTabPage*>(page))
    {
        tabPage->FillTabInfo(info);
    }
}

void tsTabPanel::SavePageInfos(tsTabInfoList& list)
{
    const int count = static_cast<int>(GetPageCount());
    if (count < 2)
    {
        return;
    }
    // Stops before the last tab, the plus page, which belongs to no layout. Entries are appended
    // in tab order, so one list can collect several panels.
    for (int i = 0; i < count - 1; ++i)
    {
        tsTabInfo info;
        FillPageInfo(i, info);
        list.push_back(std::move(info));
    }
}

bool tsTabPanel::HasListPageWithFilter(const wxString& filter) const
{
    // Every child counts, pages taken out of the notebook included.
    for (wxWindow* child : GetChildren())
    {
        if (tsFilterList* list = AsList(child); list != nullptr)
        {
            if (list->GetFixedFilterText() == filter)
            {
                return true;
            }
        }
    }
    return false;
}

void tsTabPanel::DetachPages()
{
    // Goes over the children, not the tabs: a page taken out earlier is hidden but may still refer
    // to the document.
    for (wxWindow* child : GetChildren())
    {
        if (auto* page = dynamic_cast<tsTabPage*>(child))
        {
            page->DetachDocument();
        }
    }
}

// Captions are worked out from the window names of the pages, not from the present tab texts, so a
// shortened caption can grow back when there is room. The plus tab is left out.
void tsTabPanel::FitTabCaptions()
{
    const int count = static_cast<int>(GetPageCount());
    if (count < 2)
    {
        return;
    }
    std::vector<wxString> names;
    for (int i = 0; i < count - 1; ++i)
    {
        names.push_back(GetPage(static_cast<size_t>(i))->GetName());
    }
    // Measured as a static text shows the name; made hidden so nothing flickers.
    auto* measure = new wxStaticText();
    measure->Hide();
    measure->Create(this, wxID_ANY, "Name");
    // The measuring function uses the temporary text control, so it is valid during this call and
    // not after the Destroy below.
    const std::vector<wxString> captions =
        tsTabRules::FitCaptions(names, GetClientSize().x, gScaleFactor,
                                [measure](const wxString& name)
                                {
                                    measure->SetLabel(name);
                                    return measure->GetBestSize().x;
                                });
    measure->Destroy();
    for (int i = 0; i < count - 1; ++i)
    {
        // This runs on each size event; setting just the texts that differ saves needless work on
        // the tab strip.
        if (GetPageText(static_cast<size_t>(i)) != captions[static_cast<size_t>(i)])
        {
            SetPageText(static_cast<size_t>(i), captions[static_cast<size_t>(i)]);
        }
    }
}

// Sorts page changes into three cases: changes caused by the panel's own rebuilding pass through,
// a change to the plus tab is vetoed and turned into a wizard run, and other changes go ahead
// after a list has been brought up to date.
void tsTabPanel::OnPageChanging(wxAuiNotebookEvent& event)
{
    if (m_ReplacingFlex)
    {
        event.Skip();
        return;
    }
    const int count = static_cast<int>(GetPageCount());
    const int target = event.GetSelection();
    if (target >= 0 && target == count - 1)
    {
        // The plus tab is never shown by a click: it asks for a new tab instead.
        event.Veto();
        // With the plus tab alone, the change is refused without starting the wizard.
        if (count < 2)
        {
            return;
        }
        // The strip captures the mouse on a click. If it kept it, the wizard's window would not
        // get its mouse input.
        if (wxAuiTabCtrl* strip = GetActiveTabCtrl(); strip != nullptr && strip->HasCapture())
        {
            strip->ReleaseMouse();
        }
        // After the click's handling, so the wizard does not run inside the strip's handler.
        CallAfter([this] { RunTabWizard(wxGetTopLevelParent(this)); });
        return;
    }
    event.Skip();
    if (target >= 0 && target < count)
    {
        // A list that updates only while shown catches up with what happened while hidden.
        if (tsFilterList* list = AsList(GetPage(static_cast<size_t>(target)));
            list != nullptr && list->m_UpdateOnlyWhenShown)
        {
            list->RefreshRows();
        }
    }
}

void tsTabPanel::OnBackgroundDClick(wxAuiNotebookEvent& event)
{
    if (tsFilterList* list = AsList(GetCurrentPage()); list != nullptr)
    {
        list->SelectAll();
    }
    event.Skip();
}

void tsTabPanel::OnSize(wxSizeEvent& event)
{
    event.Skip();
    FitTabCaptions();
}

std::unique_ptr<wxMenu> tsTabPanel::BuildTabMenu() const
{
    auto menu = std::make_unique<wxMenu>();
    // The plus tab counts as a page, so more than 2 means at least two real tabs. Closing or
    // moving the last real tab is not offered.
    const bool severalTabs = GetPageCount() > 2;
    const wxWindow* page = GetCurrentPage();
    if (severalTabs)
    {
        menu->Append(CloseTabId, _("Close active tab"));
    }
    const wxClassInfo* info = page != nullptr ? page->GetClassInfo() : nullptr;
    // Goes by the class name: tsFilterList and tsFilterCanvas match, tsUniverseCanvas does not.
    // RunTabCommand checks again whether the page can really take a filter.
    if (info != nullptr && wxString(info->GetClassName()).Contains("Filter"))
    {
        menu->Append(ChangeFilterId, _("Change filter"));
    }
    menu->Append(ChangeNameId, _("Change name"));
    menu->Append(CreateCopyId, _("Create copy"));
    if (severalTabs)
    {
        menu->Append(MoveToOtherPanelId, _("Move to other panel"));
    }
    if (page != nullptr && page == m_FlexPage && m_FlexIndex >= 0)
    {
        menu->Append(PinFlexTabId, _("Pin Flex Tab"));
    }
    return menu;
}

void tsTabPanel::OnTabRightUp(wxAuiNotebookEvent&)
{
    std::unique_ptr<wxMenu> menu = BuildTabMenu();
    // PopupMenu returns after the menu has closed, so the menu may be owned by this function.
    PopupMenu(menu.get());
}

void tsTabPanel::OnMenu(wxCommandEvent& event)
{
    // Commands a page passed up end here: they are not the main window's.
    RunTabCommand(event.GetId());
}

void tsTabPanel::TakeOutSelected()
{
    const int s = GetSelection();
    if (s < 0 || GetPage(static_cast<size_t>(s)) == m_PlusPage)
    {
        return;
    }
    // Selects the left neighbour before the removal, so the notebook need not choose one itself:
    // taking out tab 2 shows tab 1. For tab 0 the selection stays, and RemoveTabPage corrects it
    // if it ends on the plus tab.
    SetSelection(static_cast<size_t>(s > 0 ? s - 1 : 0));
    RemoveTabPage(s);
    FitTabCaptions();
}

// Works on the selected page, as BuildTabMenu does, and ignores commands while that is the plus
// page. Conditions of the menu are tested again here because an id can also arrive from a page's
// own menu.
void tsTabPanel::RunTabCommand(int id)
{
    const int s = GetSelection();
    wxWindow* page = GetCurrentPage();
    if (page == nullptr || page == m_PlusPage)
    {
        return;
    }
    switch (id)
    {
    case CloseTabId:
        if (GetPageCount() > 2)
        {
            TakeOutSelected();
        }
        break;
    case ChangeFilterId:
    {
        auto* list = dynamic_cast<kbFilterList*>(page);
        auto* view = dynamic_cast<tsTabPage*>(page);
        if (list == nullptr && (view == nullptr || !view->HasPageFilter()))
        {
            break;
        }
        tsTabInfo info;
        FillPageInfo(s, info);
        auto* ours = dynamic_cast<tsFilterList*>(page);
        // The suggested text is the fixed filter for the program's own lists; other pages supply
        // it through their description.
        wxString filter = ours != nullptr ? ours->GetFixedFilterText() : info.m_Filter;
        if (AskText(this, _("Change the default filter"), _("Filter"), filter))
        {
            if (list != nullptr)
            {
                list->SetFilter(filter);
            }
            else
            {
                view->SetPageFilter(filter);
            }
        }
        break;
    }
    case ChangeNameId:
    {
        wxString name = page->GetName();
        if (AskText(this, _("Change the name"), _("Name"), name))
        {
            // The page's name comes first: FitTabCaptions reads it from there and may shorten the
            // text set on the tab.
            page->SetName(name);
            SetPageText(static_cast<size_t>(s), name);
            FitTabCaptions();
        }
        break;
    }
    case PinFlexTabId:
        // The page stays where it is and merely stops being the flex tab.
        m_FlexIndex = -1;
        m_FlexPage = nullptr;
        break;
    case CreateCopyId:
    case MoveToOtherPanelId:
    {
        StoreTabTransfer(-1);
        const bool move = id == MoveToOtherPanelId;
        if (move && GetPageCount() <= 2)
        {
            break;
        }
        // Placed at once in the first other panel, or a new floating one. A moved page
        // leaves only once its copy exists, and then stays a hidden child of this panel.
        wxWindow* main = FindMainWindowOf(this);
        tsTabPanel* target = nullptr;
        for (wxWindow* child : main != nullptr ? main->GetChildren() : wxWindowList())
        {
            std::vector<wxWindow*> candidates{child};
            // Floating panels sit one level deeper, inside the docking manager's frame, so that
            // frame's children are the candidates.
            if (child->GetName() == "frame")
            {
                candidates.assign(child->GetChildren().begin(), child->GetChildren().end());
            }
            for (wxWindow* candidate : candidates)
            {
                auto* panel = dynamic_cast<tsTabPanel*>(candidate);
                if (target == nullptr && panel != nullptr && panel != this &&
                    panel->GetName() != "~delete~")
                {
                    target = panel;
                }
            }
        }
        bool placed = false;
        if (target != nullptr)
        {
            placed = target->CreatePage(gTabTransfer.m_Description, -1);
        }
        else
        {
            // A point far off the screen lies over no panel, so PlaceTransfer finds no target and
            // makes a new floating one.
            placed = PlaceTransfer(wxPoint(-100000, -100000));
        }
        if (placed && move)
        {
            TakeOutSelected();
        }
        break;
    }
    default:
        break;
    }
}

// A negative index stands for the selected tab.
void tsTabPanel::StoreTabTransfer(int index)
{
    FillPageInfo(index < 0 ? GetSelection() : index, gTabTransfer.m_Description);
}

void tsTabPanel::StartTabDrag(int index, bool, const wxPoint& pointer)
{
    m_DragStart = pointer;
    gTabTransfer.m_Dragging = true;
    gTabTransfer.m_SourceIndex = index;
    gTabTransfer.m_SourcePanel = this;
    // The window is remembered besides the index, because the strip may reorder the tabs while
    // dragging.
    gTabTransfer.m_SourcePage = index >= 0 && index < static_cast<int>(GetPageCount())
                                    ? GetPage(static_cast<size_t>(index))
                                    : nullptr;
    StoreTabTransfer(index);
}

void tsTabPanel::OnBeginDrag(wxAuiNotebookEvent& event)
{
    event.Skip();
    const int index = event.GetSelection();
    // The flex tab starts no transfer; if it was moved, EndTabDrag puts it back.
    if (gTabTransfer.m_Dragging || (m_FlexIndex >= 0 && index == m_FlexIndex))
    {
        return;
    }
    StartTabDrag(index, false, wxGetMousePosition());
}

void tsTabPanel::OnEndDrag(wxAuiNotebookEvent& event)
{
    event.Skip();
    // Pointer and key are read now, at the drop; by the time the deferred call runs they may have
    // changed.
    const wxPoint pointer = wxGetMousePosition();
    const bool ctrl = wxGetKeyState(WXK_CONTROL);
    // After the strip's own handling: a move may take down the panel that sent the event.
    wxWeakRef<tsTabPanel> self(this);
    // Queued on the application and not on the panel: a panel's pending calls vanish with it, and
    // the dragging flag would then stay set and block later drags.
    wxTheApp->CallAfter(
        [self, pointer, ctrl]
        {
            if (!self)
            {
                gTabTransfer.m_Dragging = false;
                return;
            }
            wxWindow* page = gTabTransfer.m_SourcePage.get();
            // Looked up now, after the strip has settled the new order.
            const int index = page != nullptr ? self->GetPageIndex(page) : wxNOT_FOUND;
            self->EndTabDrag(index, pointer, ctrl);
        });
}

// Decides what a finished drag meant, in this order: a tab dropped behind the plus tab is put back
// in front of it, a flex tab out of its place is restored, and a drag far enough up or down
// becomes a transfer. A sideways move needs nothing more. The dragging flag is cleared on each
// path.
void tsTabPanel::EndTabDrag(int newIndex, const wxPoint& pointer, bool ctrlDown)
{
    const int n = static_cast<int>(GetPageCount());
    if (newIndex >= 0 && newIndex == n - 1)
    {
        // Behind the plus tab: back in front of it.
        wxWindow* page = GetPage(static_cast<size_t>(newIndex));
        m_ReplacingFlex = true;
        RemovePage(static_cast<size_t>(newIndex));
        // For A, plus, B the index is 2; without B two pages remain, and inserting at 1 gives A,
        // B, plus.
        InsertPage(static_cast<size_t>(newIndex - 1), page, page->GetName(), true);
        m_ReplacingFlex = false;
        FitTabCaptions();
        gTabTransfer.m_Dragging = false;
        return;
    }
    // The flex tab belongs directly before the plus tab, at n - 2. With flex, A, plus and a flex
    // index of 1, taking it out and inserting at min(1, 1) gives A, flex, plus.
    if (m_FlexPage != nullptr && GetPageIndex(m_FlexPage) != n - 2)
    {
        m_ReplacingFlex = true;
        SetSelection(0);
        const int at = GetPageIndex(m_FlexPage);
        wxWindow* flex = m_FlexPage;
        RemovePage(static_cast<size_t>(at));
        InsertPage(static_cast<size_t>(std::min(m_FlexIndex, n - 2)), flex, flex->GetName(),
                   true);
        m_ReplacingFlex = false;
        gTabTransfer.m_Dragging = false;
        FitTabCaptions();
        return;
    }
    // The height tells leaving the strip from reordering within it: at a scale of 1.5 the pointer
    // must be more than 45 pixels above or below its start.
    if (gTabTransfer.m_Dragging && std::abs(pointer.y - m_DragStart.y) > 30 * gScaleFactor)
    {
        FinishTabDrag(ctrlDown, pointer);
    }
    gTabTransfer.m_Dragging = false;
}

// Makes a page from the stored description, in another panel when the pointer is over one of its
// tabs, otherwise in a new floating panel. The source tab is not touched; callers remove it after
// a true result.
bool tsTabPanel::PlaceTransfer(const wxPoint& pointer)
{
    wxWindow* main = FindMainWindowOf(this);
    if (main == nullptr)
    {
        return false;
    }
    tsTabPanel* target = FindTabPanelAtPointer(main, pointer);
    if (target != nullptr && target != this)
    {
        return target->CreatePage(gTabTransfer.m_Description, -1);
    }
    wxAuiManager* docking = wxAuiManager::GetManager(main);
    if (docking == nullptr)
    {
        return false;
    }
    // Copied before the new panel exists, so its provisional name does not count when a free name
    // is sought.
    const wxWindowList windows = main->GetChildren();
    auto* panel = new tsTabPanel(main, wxID_ANY, "1000", &gTabTransfer.m_Description);
    // Just the plus tab means the page could not be made, and no empty pane is left behind.
    if (panel->GetPageCount() < 2)
    {
        panel->Destroy();
        return false;
    }
    wxString name = GetFreeTabPanelName(windows);
    // The docking manager may hold other panes under that name, and pane names must be unique: if
    // 3 is taken, 4 is tried next.
    while (docking->GetPane(name).IsOk())
    {
        long number = 0;
        name.ToLong(&number);
        name = wxString::Format("%ld", number + 1);
    }
    panel->SetName(name);
    // As the main window adds its floating panes.
    wxAuiPaneInfo info;
    info.Name(name)
        .MinSize(static_cast<int>(150 * gScaleFactor), static_cast<int>(50 * gScaleFactor))
        .FloatingSize(static_cast<int>(500 * gScaleFactor), static_cast<int>(300 * gScaleFactor))
        .FloatingPosition(main->GetPosition() + wxPoint(200, 200))
        .DestroyOnClose(true)
        .Float();
    panel->Show();
    docking->AddPane(panel, info);
    // The new pane appears with this call; AddPane alone does not lay it out.
    docking->Update();
    return true;
}

void tsTabPanel::FinishTabDrag(bool copy, const wxPoint& pointer)
{
    if (!gTabTransfer.m_Dragging)
    {
        return;
    }
    // Cleared first, so a second call for the same drag does nothing.
    gTabTransfer.m_Dragging = false;
    tsTabPanel* source = gTabTransfer.m_SourcePanel.get();
    wxAuiManager* docking = nullptr;
    bool closeSource = false;
    // Two pages are one real tab and the plus tab. Moving that tab away would leave an empty
    // panel, so the whole panel is closed instead, provided its pane can be closed.
    if (!copy && source != nullptr && source->GetPageCount() <= 2)
    {
        docking = wxAuiManager::GetManager(FindMainWindowOf(source));
        // The main panel "0" has no close button: its last tab stays.
        if (docking == nullptr || !docking->GetPane(source).IsOk() ||
            !docking->GetPane(source).HasCloseButton())
        {
            return;
        }
        closeSource = true;
    }
    // Recreated first, so a kind that makes no page never costs the tab.
    if (!PlaceTransfer(pointer) || copy || source == nullptr)
    {
        return;
    }
    if (closeSource)
    {
        // The manager must let go of the panel before it is destroyed, or it would keep a pointer
        // to a dead window.
        docking->DetachPane(source);
        source->Hide();
        docking->Update();
        // Destroyed later, because EndTabDrag of this same panel may still be running further up
        // the stack.
        wxTheApp->ScheduleForDestruction(source);
        return;
    }
    wxWindow* page = gTabTransfer.m_SourcePage.get();
    const int index = page != nullptr ? source->GetPageIndex(page) : wxNOT_FOUND;
    if (index != wxNOT_FOUND)
    {
        // ChangeSelection sends no page events, so OnPageChanging does not run for this step.
        source->ChangeSelection(0);
        source->RemoveTabPage(index);
        source->FitTabCaptions();
    }
}

bool tsTabPanel::HasTabAt(const wxPoint& screen) const
{
    const wxPoint local = ScreenToClient(screen);
    const wxSize size = GetSize();
    if (local.x < 0 || local.y < 0 || local.x >= size.x || local.y >= size.y)
    {
        return false;
    }
    // A point within the panel but off its tabs is no hit.
    return HitTest(local) != wxNOT_FOUND;
}

void tsTabPanel::OnFilterEnter(wxCommandEvent& event)
{
    // The sender hands over a tsTabInfo made with new, which is freed here. Clearing the event's
    // pointer keeps later code from using it after that.
    std::unique_ptr<tsTabInfo> description(static_cast<tsTabInfo*>(event.GetClientData()));
    event.SetClientData(nullptr);
    if (description)
    {
        NewTabFromFilter(event.GetString(), *description);
    }
}

// Typing "dim" in a list named "Fixtures" suggests the name "dim Fixtures" and appends ",dim" to
// the list's filter. The other settings, such as columns, are taken over; cancelling the prompt
// makes no tab.
void tsTabPanel::NewTabFromFilter(const wxString& typed, const tsTabInfo& description)
{
    wxString name = typed + " " + description.m_Name;
    if (!AskText(this, _("New Tab Name"), _("Name"), name))
    {
        return;
    }
    tsTabInfo info = description;
    info.m_Name = name;
    info.m_Filter = description.m_Filter + "," + typed;
    CreatePage(info, -1);
}

wxWindow* FindMainWindowOf(wxWindow* window)
{
    wxWindow* top = window != nullptr ? wxGetTopLevelParent(window) : nullptr;
    // A floating frame of the docking manager is a child of the main window.
    if (top != nullptr && top->GetName() == "frame" && top->GetParent() != nullptr)
    {
        top = wxGetTopLevelParent(top->GetParent());
    }
    return top;
}

// Looks at direct children and at those of floating frames, no deeper. Where panels overlap, the
// first in child order wins.
tsTabPanel* FindTabPanelAtPointer(wxWindow* mainWindow, const wxPoint& screen)
{
    if (mainWindow == nullptr)
    {
        return nullptr;
    }
    for (wxWindow* child : mainWindow->GetChildren())
    {
        if (child->GetName() == "frame")
        {
            for (wxWindow* inner : child->GetChildren())
            {
                auto* panel = dynamic_cast<tsTabPanel*>(inner);
                if (panel != nullptr && panel->HasTabAt(screen))
                {
                    return panel;
                }
            }
        }
        else if (auto* panel = dynamic_cast<tsTabPanel*>(child);
                 panel != nullptr && panel->HasTabAt(screen))
        {
            return panel;
        }
    }
    return nullptr;
}

std::vector<tsTabPanel*> FindTabPanels(wxWindow* mainWindow)
{
    std::vector<tsTabPanel*> panels;
    if (mainWindow == nullptr)
    {
        return panels;
    }
    const auto take = [&panels](wxWindow* window)
    {
        auto* panel = dynamic_cast<tsTabPanel*>(window);
        // A panel named "~delete~" is passed over, so new pages are not put into it.
        if (panel != nullptr && panel->GetName() != "~delete~")
        {
            panels.push_back(panel);
        }
    };
    for (wxWindow* child : mainWindow->GetChildren())
    {
        if (child->GetName() == "frame")
        {
            for (wxWindow* inner : child->GetChildren())
            {
                take(inner);
            }
        }
        else
        {
            take(child);
        }
    }
    return panels;
}

bool OpenPageInFirstTabPanel(wxAuiManager& docking, const tsTabInfo& description)
{
    const std::vector<tsTabPanel*> panels = FindTabPanels(docking.GetManagedWindow());
    // Just the first panel is tried; false means there is none or it could not make the page.
    return !panels.empty() && panels.front()->CreatePage(description, -1);
}

bool HasRdmDeviceListPage(wxAuiManager& docking)
{
    const std::vector<tsTabPanel*> panels = FindTabPanels(docking.GetManagedWindow());
    // The filter text has to match exactly; a list with further conditions in its filter does not
    // count.
    return std::any_of(panels.begin(), panels.end(), [](const tsTabPanel* panel)
                       { return panel->HasListPageWithFilter("GenericDescription==RDM Device"); });
}

// Takes the window list instead of the main window, so PlaceTransfer can pass the list from before
// its new panel. Unlike FindTabPanels it also counts panels named "~delete~".
wxString GetFreeTabPanelName(const wxWindowList& windows)
{
    std::vector<wxString> names;
    for (const wxWindow* window : windows)
    {
        if (window == nullptr)
        {
            continue;
        }
        if (window->GetName() == "frame")
        {
            for (const wxWindow* child : window->GetChildren())
            {
                if (dynamic_cast<const tsTabPanel*>(child) != nullptr)
                {
                    names.push_back(child->GetName());
                }
            }
        }
        if (dynamic_cast<const tsTabPanel*>(window) != nullptr)
        {
            names.push_back(window->GetName());
        }
    }
    return tsTabRules::FreePanelName(names);
}
