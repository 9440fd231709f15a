/*
 * Builds list pages from saved tab descriptions and writes live lists back into them. The fixed
 * filter text steers it all: CreateFromTabInfo looks it up in ListKinds for the prototype class,
 * row images and update flags, and MenuEntriesFor matches it against MenuEntries. FillTabInfo
 * makes the reverse trip, so names, filter and column widths must survive both ways. A chosen menu
 * command goes to one handler that all the lists share.
 */
#include "TabPanel/tsFilterList.h"

#include <cmath>

#include <wx/menu.h>
#include <wx/textctrl.h>

#include "Controls/kbButton.h"
#include "Theme/tsButton.h"
#include "Theme/tsDrawingResources.h"
#include "Theme/tsScaleFactor.h"
#include "List/kbBaseListPropertyGrid.h"
#include "List/kbFilterComboCtrl.h"
#include "List/kbFilterEvents.h"
#include "Object/kbObjectWithProperties.h"
#include "TabPanel/tsTabInfo.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "TessraObjects/Tracking/tsPSNTracker.h"
#include "platform/HookSlot.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsFilterList, kbFilterList);

namespace
{
// FindListKind takes the first row whose text occurs in the filter. No text here occurs inside
// another; a new one that does must stand so that the longer text comes first.
const tsFilterList::ListKind ListKinds[] = {
    {"GenericDescription==Fixture", "tsFixture", tsFilterList::RowImages::None, false, false},
    {"GenericDescription==Network Item", "tsNetworkItem",
     tsFilterList::RowImages::NetworkItemStatus, false, false},
    {"GenericDescription==Universe", "tsUniverse", tsFilterList::RowImages::RdmStatusDots, false,
     true},
    {"GenericDescription==Group", "tsGroup", tsFilterList::RowImages::None, false, false},
    {"GenericDescription==Layout", "tsLayout", tsFilterList::RowImages::None, false, false},
    {"GenericDescription==RDM Device", "tsRdmDevice", tsFilterList::RowImages::RdmStatusDots, true,
     true},
    {"GenericDescription==Scene", "tsScene", tsFilterList::RowImages::None, false, false},
    {"GenericDescription==Draw Object", "kbDrawObject", tsFilterList::RowImages::None, false,
     false},
    {"GenericDescription==VLAN", "tsVLAN", tsFilterList::RowImages::None, false, false},
    {"GenericDescription==PSN Tracker", "tsPSNTracker", tsFilterList::RowImages::TrackerStatus,
     false, true},
    {"GenericDescription==GrandMA Item", "tsMANetworkItem",
     tsFilterList::RowImages::NetworkItemStatus, false, false},
};

// The command is also the menu id's offset: AddContextMenuItems adds it to firstId and
// HandleContextMenuCommand subtracts it again.
struct MenuEntry
{
    const char* filterText;
    const char* label;
    tsFilterList::Command command;
};

// In menu order: a kind's entries appear when the fixed filter contains its text.
const MenuEntry MenuEntries[] = {
    {"GenericDescription==Network Item", "Add Network Item", tsFilterList::AddNetworkItem},
    {"GenericDescription==Fixture", "Add Fixture", tsFilterList::AddFixture},
    {"GenericDescription==Universe", "Add Universe", tsFilterList::AddUniverse},
    {"GenericDescription==VLAN", "Add VLAN", tsFilterList::AddVlan},
    {"GenericDescription==Scene", "Capture Scene", tsFilterList::CaptureScene},
    {"GenericDescription==Layout", "Save Layout", tsFilterList::SaveLayout},
    {"GenericDescription==RDM Device", "Full Discovery", tsFilterList::FullDiscovery},
    {"GenericDescription==RDM Device", "Full Discovery and Flush",
     tsFilterList::FullDiscoveryAndFlush},
    {"GenericDescription==RDM Device", "Full Discovery and Flush enabled ports",
     tsFilterList::FullDiscoveryAndFlushEnabledPorts},
};

// A static inside the function exists from the first call on, so code that runs during static
// initialisation can reach the handler too.
tsFilterList::CommandHandler& Handler()
{
    static tsFilterList::CommandHandler handler;
    return handler;
}
const platform::HookSlot kHandlerSlot("tsFilterList::CommandHandler",
                                      [] { return bool(Handler()); });

// The result is empty for None, and CreateFromTabInfo then sets no images on the list.
std::vector<wxBitmapBundle> MakeRowImages(tsFilterList::RowImages kind)
{
    std::vector<wxBitmapBundle> images;
    switch (kind)
    {
    case tsFilterList::RowImages::NetworkItemStatus:
        tsNetworkItem::FillStatusImageList(images);
        break;
    case tsFilterList::RowImages::RdmStatusDots:
        AddRdmStatusIcons(images);
        break;
    case tsFilterList::RowImages::TrackerStatus:
        tsPSNTracker::AddStatusImages(images);
        break;
    case tsFilterList::RowImages::None:
        break;
    }
    return images;
}
// Column widths are stored unscaled and shown scaled. Both ways round to the nearest pixel:
// truncating made a list a pixel narrower at every save and reopen.
float ColumnScale()
{
    // A scale of zero or less counts as 1, which keeps StoredColumnWidth from dividing by zero.
    return gScaleFactor > 0.0f ? gScaleFactor : 1.0f;
}

int ShownColumnWidth(std::int32_t stored)
{
    return static_cast<int>(std::lround(static_cast<double>(stored) * ColumnScale()));
}

// At scale 1.25 a stored 75 is shown as 94 (93.75 rounded) and comes back as 75 (75.2 rounded);
// with truncation it would be 93 and then 74.
std::int32_t StoredColumnWidth(int shown)
{
    return static_cast<std::int32_t>(std::lround(static_cast<double>(shown) / ColumnScale()));
}
} // namespace

tsFilterList::tsFilterList(wxWindow* parent, wxWindowID id, kbPool* pool, kbPropertyGrid* grid,
                           const wxString& name, const wxString& fixedFilter, long)
    : kbFilterList(parent, id, pool, grid, name, fixedFilter)
{
    ApplyStyle();
    // The list catches the event itself first, so that OnGetTabInfo can attach the description
    // before the parent sees it.
    Bind(kbEVT_FILTER_ENTER, &tsFilterList::OnGetTabInfo, this);
}

void tsFilterList::ApplyStyle()
{
    SetTextForeground(this);
    SetDarkBackground(m_List);
    SetBackgroundColour(*wxBLACK);
    if (m_FilterBox != nullptr)
    {
        if (m_FilterBox->m_Text != nullptr)
        {
            m_FilterBox->m_Text->SetBackgroundColour(wxColour(150, 150, 150));
        }
        m_FilterBox->SetValuePrefix("UID: ", 13);
        for (const int id : {kbFilterComboCtrl::kDropButtonId, kbFilterComboCtrl::kRefreshButtonId})
        {
            // The cast gives null both for a missing window and for one that is not a kbButton, so
            // either is passed over.
            if (auto* button = dynamic_cast<kbButton*>(m_FilterBox->FindWindow(id)))
            {
                StyleButton(button);
            }
        }
    }
    m_List->SetFont(GetAppFontForPixels(12));
}

// The pointer leads into the static table and must not be deleted; null means that the filter
// names no known kind. The comparison is case-sensitive.
const tsFilterList::ListKind* tsFilterList::FindListKind(const wxString& filter)
{
    for (const ListKind& kind : ListKinds)
    {
        if (filter.Contains(kind.m_FilterText))
        {
            return &kind;
        }
    }
    return nullptr;
}

tsFilterList* tsFilterList::CreateFromTabInfo(wxWindow* parent, const tsTabInfo& info, kbPool* pool,
                                              kbPropertyGrid* grid)
{
    const ListKind* kind = FindListKind(info.m_Filter);
    if (kind == nullptr)
    {
        return nullptr;
    }
    // The prototype gives the columns; a kind whose class the program lacks makes no page.
    // RDM devices cannot be made by class name (no file may create one), so their list makes
    // its prototype itself.
    const wxClassInfo* classInfo = wxClassInfo::FindClass(kind->m_PrototypeClass);
    wxObject* made = wxString(kind->m_PrototypeClass) == "tsRdmDevice" ? new tsRdmDevice()
                     : classInfo != nullptr                          ? classInfo->CreateObject()
                                                                     : nullptr;
    auto* prototype = dynamic_cast<kbObjectWithProperties*>(made);
    if (prototype == nullptr)
    {
        // An object of an unsuitable class is freed here; when nothing was made, deleting null
        // does nothing.
        delete made;
        return nullptr;
    }
    // The window is made only after the prototype is certain, so the failures above leave no stray
    // child on the parent.
    auto* list = new tsFilterList(parent, wxID_ANY, pool, grid, info.m_Name, info.m_Filter, 0);
    const std::vector<wxBitmapBundle> images = MakeRowImages(kind->m_Images);
    if (!images.empty())
    {
        wxVector<wxBitmapBundle> bundles;
        for (const wxBitmapBundle& image : images)
        {
            bundles.push_back(image);
        }
        list->m_List->SetSmallImages(bundles);
    }
    list->m_DeferUpdates = kind->m_DeferredUpdates;
    list->m_UpdateOnlyWhenShown = kind->m_ShownOnlyUpdates;

    // Must come before the loop below, which looks the described columns up among the names and
    // labels shown for the prototype.
    list->SetColumnsFromObject(prototype);
    prototype->SetUndoController(nullptr);
    delete prototype;

    // The description names columns by property; the list takes them by label.
    wxArrayString labels;
    wxArrayInt widths;
    for (std::size_t i = 0; i < info.m_ColumnNames.size(); ++i)
    {
        // A property the list does not show is passed on under its own name instead of being
        // dropped, so names and widths stay in step.
        const int known = list->GetShownNames().Index(info.m_ColumnNames[i], true);
        labels.Add(known != wxNOT_FOUND ? list->GetShownLabels()[static_cast<size_t>(known)]
                                        : info.m_ColumnNames[i]);
        // The names decide the number of columns: with four names and three widths, the fourth
        // column gets width 0.
        const std::int32_t width = i < info.m_ColumnWidths.size() ? info.m_ColumnWidths[i] : 0;
        widths.Add(ShownColumnWidth(width));
    }
    list->SetColumns(labels, widths);
    list->RefreshList();
    list->m_List->Sort(0, true);
    return list;
}

// Replaces the handler for all lists at once, those already open included. An empty function
// removes it.
void tsFilterList::SetCommandHandler(CommandHandler handler)
{
    Handler() = std::move(handler);
}

wxString tsFilterList::GetFixedFilterText() const
{
    return m_FilterBox != nullptr ? m_FilterBox->m_FixedFilter : wxString();
}

void tsFilterList::FillTabInfo(tsTabInfo& info)
{
    const wxClassInfo* classInfo = GetClassInfo();
    // GetClassInfo is virtual, so a derived list records its own class name here.
    info.m_PageKind = classInfo != nullptr ? wxString(classInfo->GetClassName()) : wxString();
    info.m_Name = GetName();
    info.m_Filter = GetFixedFilterText();
    info.m_ColumnNames = GetShownNames();
    info.m_ColumnWidths.clear();
    wxArrayInt widths;
    GetColumnWidths(widths);
    for (const int width : widths)
    {
        // Stored without the scale, so that a description saved at one scale opens with matching
        // proportions at another.
        info.m_ColumnWidths.push_back(StoredColumnWidth(width));
    }
    // Both lists stay as long as each other even if the list and its labels disagree.
    info.m_ColumnWidths.resize(info.m_ColumnNames.size(), 0);
}

void tsFilterList::DetachDocument()
{
    DetachPool();
    SetPool(nullptr);
}

// An RDM device filter gives three entries and a group filter none. A filter that contains the
// texts of two kinds gets the entries of both, in table order.
std::vector<std::pair<wxString, int>> tsFilterList::MenuEntriesFor(const wxString& fixedFilter)
{
    std::vector<std::pair<wxString, int>> entries;
    for (const MenuEntry& entry : MenuEntries)
    {
        if (fixedFilter.Contains(entry.filterText))
        {
            // Translated at each call, since the table holds the untranslated labels and is built
            // before a language need be set.
            entries.emplace_back(wxGetTranslation(entry.label), entry.command);
        }
    }
    return entries;
}

void tsFilterList::AddContextMenuItems(wxMenu* menu, int firstId)
{
    for (const auto& [label, offset] : MenuEntriesFor(GetFixedFilterText()))
    {
        menu->Append(firstId + offset, label, wxString());
    }
}

bool tsFilterList::HandleContextMenuCommand(int id, int firstId)
{
    const int offset = id - firstId;
    // The test relies on these two being the lowest and highest values of Command; a command added
    // outside them would be refused here and its menu entry would do nothing.
    if (offset < AddNetworkItem || offset > FullDiscoveryAndFlushEnabledPorts)
    {
        return false;
    }
    if (Handler())
    {
        Handler()(static_cast<Command>(offset));
    }
    // An id in the range counts as handled even when no handler is set.
    return true;
}

// Answers a request for the tab's description by attaching a new one and passing the event to the
// parent. The event is not skipped, so the parent gets it only through this call. Ownership moves
// with the client data: a receiver that takes the description must clear the pointer, or it is
// deleted on return.
void tsFilterList::OnGetTabInfo(wxCommandEvent& event)
{
    auto* info = new tsTabInfo();
    FillTabInfo(*info);
    event.SetClientData(info);
    if (GetParent() != nullptr)
    {
        GetParent()->GetEventHandler()->ProcessEvent(event);
    }
    // A handler that keeps the description clears the client data; otherwise it is ours.
    if (event.GetClientData() == info)
    {
        // Cleared before the delete so that the event's sender is not left with a dangling
        // pointer.
        event.SetClientData(nullptr);
        delete info;
    }
}
