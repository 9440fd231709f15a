#include "TabPanel/tsTabPanel.h"

#include <map>

#include <wx/aui/tabmdi.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>

#include "Dialog/tsDrawingResources.h"
#include "Dialog/tsScaleFactor.h"
#include "List/kbFilterList.h"
#include "TabPanel/tsAuiTabArt.h"
#include "TabPanel/tsFilterList.h"
#include "TabPanel/tsTabPage.h"
#include "TabPanel/tsTabRules.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsTabPanel, tsAuiNotebook);

namespace
{
struct Registry
{
    std::map<wxString, tsTabPanel::PageFactory> factories;
    tsTabPanel::TabWizard wizard;
    kbPool* pool = nullptr;
    kbPropertyGrid* grid = nullptr;
};

Registry& GetRegistry();

Registry MakeRegistry()
{
    Registry registry;
    registry.factories[tsPageKind::FilterList] = [](tsTabPanel& panel, const tsTabInfo& info) {
        return tsFilterList::CreateFromTabInfo(&panel, info, GetRegistry().pool,
                                               GetRegistry().grid);
    };
    return registry;
}

Registry& GetRegistry()
{
    static Registry registry = MakeRegistry();
    return registry;
}

tsFilterList* AsList(wxWindow* window)
{
    return wxDynamicCast(window, tsFilterList);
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
    wxAuiNotebook::AddPage(m_PlusPage, "+", false);
    BindEvents();
    if (firstTab != nullptr)
    {
        CreatePage(*firstTab, -1);
    }
    return true;
}

void tsTabPanel::BindEvents()
{
    Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGING, &tsTabPanel::OnPageChanging, this);
    Bind(wxEVT_AUINOTEBOOK_BG_DCLICK, &tsTabPanel::OnBackgroundDClick, this);
    Bind(wxEVT_SIZE, &tsTabPanel::OnSize, this);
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

bool tsTabPanel::CreatePage(const tsTabInfo& info, int index)
{
    const auto found = GetRegistry().factories.find(info.m_PageKind);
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
        m_ReplacingFlex = true;
        wxWindow* old = GetPage(static_cast<size_t>(plan.m_DeleteAt));
        RemovePage(static_cast<size_t>(plan.m_DeleteAt));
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
    m_FlexIndex = tsTabRules::FlexAfterRemove(m_FlexIndex, index);
    if (m_FlexIndex < 0)
    {
        m_FlexPage = nullptr;
    }
    const int remaining = static_cast<int>(GetPageCount());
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
    for (wxWindow* child : GetChildren())
    {
        if (auto* page = dynamic_cast<tsTabPage*>(child))
        {
            page->DetachDocument();
        }
    }
}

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
        if (GetPageText(static_cast<size_t>(i)) != captions[static_cast<size_t>(i)])
        {
            SetPageText(static_cast<size_t>(i), captions[static_cast<size_t>(i)]);
        }
    }
}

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
        if (count < 2)
        {
            return;
        }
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
                if (wxDynamicCast(child, tsTabPanel) != nullptr)
                {
                    names.push_back(child->GetName());
                }
            }
        }
        if (wxDynamicCast(window, tsTabPanel) != nullptr)
        {
            names.push_back(window->GetName());
        }
    }
    return tsTabRules::FreePanelName(names);
}
