/*
 * Copies the show's match-eligible devices and unlinked fixtures into two private pools and lists
 * whatever the filter boxes let through. Pairing by button, double click or fixture creation ends
 * in MatchPair, which links the two, takes them out of the private pools and rebuilds both lists.
 * Rows, private pools and the remembered identify device hold plain pointers to objects the show
 * owns, so a listener on the show's pool must drop them as objects go. Each list keeps its own
 * sort column and direction, which are applied again after every rebuild.
 */
#include "Dialog/tsRDMManualMatch.h"

#include <climits>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include "Dialog/kbMessageSink.h"
#include "Dialog/tsFixtureWizard.h"
#include "Dialog/tsPickFixtures.h"
#include "FixtureLibrary/kbLibFixture.h"
#include "List/kbFilterComboCtrl.h"
#include "List/kbFilterEvents.h"
#include "Object/kbObjectEvents.h"
#include "Object/kbPoolTypeIndex.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Fixtures/tsFixtureLibrary.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Ports/tsBasePortProperty.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "TessraObjects/Rdm/tsRdmLibDevice.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "Theme/tsDrawingResources.h"

namespace
{
// One list column. The order of the entries in the tables below is the column index used for
// clicks, sorting and row texts.
struct Column
{
    // Does two jobs: translated, it is the title shown and also the label by which CompareRows
    // finds the property to compare. A heading that matches no property label leaves that column
    // without an order.
    const char* heading;
    int width;
    const char* filterProperty;
};
// RefreshDeviceList adds its texts in this same order; change both together.
const Column kDeviceColumns[] = {{"UID", 110, "GenericUID"},
                                 {"Description", 200, "GenericType"},
                                 {"Node", 90, "InfoNode"},
                                 {"Port", 60, "InfoPort"},
                                 {"Address", 60, "InfoAddress"}};
// RefreshFixtureList adds its texts in this same order; change both together.
const Column kFixtureColumns[] = {
    {"ID", 40, "GenericID"}, {"Manufacturer", 140, "GenericManufacturer"}, {"Type", 140, "GenericType"}};

// Travels to CompareRows as an integer holding its address, so it has to outlive the SortItems
// call; SortList keeps it on its stack.
struct SortContext
{
    wxString label;
    bool ascending = true;
};

// Called by the list control with the item data of two rows, which are the object pointers stored
// by AddRow, not row numbers.
int wxCALLBACK CompareRows(wxIntPtr first, wxIntPtr second, wxIntPtr data)
{
    const auto& sort = *reinterpret_cast<const SortContext*>(data);
    auto* a = reinterpret_cast<kbObjectWithProperties*>(first);
    auto* b = reinterpret_cast<kbObjectWithProperties*>(second);
    const kbProperty* pa = a != nullptr ? a->FindPropertyByLabel(sort.label) : nullptr;
    const kbProperty* pb = b != nullptr ? b->FindPropertyByLabel(sort.label) : nullptr;
    // A null object or a property missing on either side counts as equal, so such a pair gets no
    // order instead of a crash.
    if (pa == nullptr || pb == nullptr)
    {
        return 0;
    }
    const int result = pa->CompareValue(pb);
    return sort.ascending ? result : -result;
}

wxString TypeDescription(const tsRdmDevice& device)
{
    const tsRdmLibDevice* type = device.GetTypeRecord();
    return type != nullptr ? type->m_ModelDescription : wxString();
}

// Looks only at the universe with index 0 of the device's port; null when the device has no port.
tsUniverse* UniverseOf(const tsRdmDevice& device)
{
    tsBasePortProperty* port = device.GetPort();
    return port != nullptr ? port->GetUniverse(0) : nullptr;
}

// The default m_Picker. The answer is read from pickedFixtures once the modal dialog has closed,
// whatever its return code was.
wxArrayString PickWithDialog(wxWindow* parent, const wxArrayString& names,
                             const wxArrayString& picks)
{
    tsPickFixtures dialog(parent, "Pick Fixtures", names, picks, false);
    dialog.ShowModal();
    return dialog.pickedFixtures;
}

// Needs at least one text: texts[0] creates the row, and the others fill columns 1 and up.
void AddRow(wxListCtrl* list, kbObjectWithProperties* object, const wxArrayString& texts)
{
    const long row = list->InsertItem(list->GetItemCount(), texts[0]);
    for (std::size_t c = 1; c < texts.size(); ++c)
    {
        list->SetItem(row, static_cast<int>(c), texts[c]);
    }
    list->SetItemTextColour(row, GetTextColour());
    // The row keeps the pointer as kbObjectWithProperties, and SelectedObject and CompareRows cast
    // it back to exactly that type before going further. The list does not own the object.
    list->SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(object));
}
} // namespace

// The pools are filled before the controls exist, because each filter box is given the address of
// a pool's object list. The first refresh comes last, when the filters, lists and handlers are all
// in place.
tsRDMManualMatch::tsRDMManualMatch(wxWindow* parent, const wxString& title, kbPool* showPool)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      m_DevicePool(INT_MAX), m_FixturePool(INT_MAX), m_Picker(PickWithDialog)
{
    m_ShowPool = showPool;
    m_DevicePool.SetMemberList();
    m_FixturePool.SetMemberList();
    if (m_ShowPool != nullptr)
    {
        for (tsRdmDevice* device : kbPoolObjectsOf<tsRdmDevice>(m_ShowPool))
        {
            if (device->IsMatchEligible())
            {
                m_DevicePool.Add(device, false);
            }
        }
        kbObjectWithPropertiesPool fixtures;
        m_ShowPool->GetFilteredObjects(&fixtures, "GenericDescription==Fixture");
        for (kbObjectWithProperties* object : fixtures)
        {
            auto* fixture = dynamic_cast<tsFixture*>(object);
            // The text filter only preselects; the cast confirms the type, and a fixture already
            // linked to a device is not offered again.
            if (fixture != nullptr && fixture->GetMatchedRdmDevice() == nullptr)
            {
                m_FixturePool.Add(fixture, false);
            }
        }
        // The handlers sit on a separate listener object but run on this dialog, so the destructor
        // has to take the listener off the pool.
        m_ShowPoolListener.Bind(kbEVT_POOL_CHANGED, &tsRDMManualMatch::OnShowPoolChanged, this);
        m_ShowPoolListener.Bind(kbEVT_POOL_DELETING, [this](wxCommandEvent& event)
                                { ForgetShowObjects(kbDeletingObjects(event)); });
        m_ShowPool->AddReference(&m_ShowPoolListener);
    }

    auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTAB_TRAVERSAL | wxNO_BORDER);
    panel->SetBackgroundColour(GetBackgroundColour());
    panel->SetForegroundColour(GetTextColour());

    // Builds one half of the dialog, a filter box above its list. The new controls are written
    // through the two reference parameters, so the calls below set the member pointers as a side
    // effect.
    auto makeColumn = [&](int filterId, const kbPool& pool, const Column* columns,
                          std::size_t count, kbFilterComboCtrl*& filter, wxListCtrl*& list)
    {
        filter = new kbFilterComboCtrl(panel, filterId, &pool.GetObjects(), wxString(), true, true);
        list = new wxListCtrl(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxLC_REPORT | wxLC_SINGLE_SEL);
        for (std::size_t i = 0; i < count; ++i)
        {
            list->AppendColumn(wxGetTranslation(columns[i].heading), wxLIST_FORMAT_LEFT,
                               columns[i].width);
            filter->AddColumn(wxGetTranslation(columns[i].heading), columns[i].filterProperty);
        }
        filter->SetBackgroundColour(GetControlBackgroundColour());
        filter->SetForegroundColour(GetTextColour());
        list->SetBackgroundColour(GetControlBackgroundColour());
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(filter, 0, wxEXPAND);
        sizer->Add(list, 1, wxEXPAND);
        return sizer;
    };
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    columns->Add(makeColumn(DeviceFilterId, m_DevicePool, kDeviceColumns, std::size(kDeviceColumns),
                            m_DeviceFilter, m_DeviceList),
                 1, wxEXPAND);
    columns->Add(makeColumn(FixtureFilterId, m_FixturePool, kFixtureColumns,
                            std::size(kFixtureColumns), m_FixtureFilter, m_FixtureList),
                 1, wxEXPAND);

    m_Identify = new wxCheckBox(panel, IdentifyId, _("Identify On"));
    auto* create = new wxButton(panel, CreateFixturesId, _("Create Fixtures"));
    auto* match = new wxButton(panel, MatchId, _("Match"));
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(m_Identify, 0, wxALL | wxALIGN_CENTER_VERTICAL, 10);
    bottom->AddStretchSpacer();
    bottom->Add(create, 0, wxALL, 10);
    bottom->Add(match, 0, wxALL, 10);

    auto* main = new wxBoxSizer(wxVERTICAL);
    main->Add(columns, 1, wxEXPAND);
    main->Add(bottom, 0, wxEXPAND);
    panel->SetSizer(main);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(panel, 1, wxEXPAND);
    SetSizer(outer);

    // Both lists share these two handlers. OnColumnClick tells the lists apart by the event's
    // source, while OnActivated needs no distinction because it takes the selection of both.
    for (wxListCtrl* list : {m_DeviceList, m_FixtureList})
    {
        list->Bind(wxEVT_LIST_COL_CLICK, &tsRDMManualMatch::OnColumnClick, this);
        list->Bind(wxEVT_LIST_ITEM_ACTIVATED, &tsRDMManualMatch::OnActivated, this);
    }
    // Only the device list reports selection changes, since only a device can be made to identify
    // itself.
    m_DeviceList->Bind(wxEVT_LIST_ITEM_SELECTED, &tsRDMManualMatch::OnDeviceSelected, this);
    m_DeviceList->Bind(wxEVT_LIST_ITEM_DESELECTED, &tsRDMManualMatch::OnDeviceDeselected, this);
    // Bound once on the dialog for both filter boxes; OnRefreshList separates them by control id.
    Bind(kbEVT_FILTER_CHANGED, &tsRDMManualMatch::OnRefreshList, this);
    Bind(wxEVT_BUTTON, &tsRDMManualMatch::OnMatch, this, MatchId);
    Bind(wxEVT_BUTTON, &tsRDMManualMatch::OnCreateFixtures, this, CreateFixturesId);
    Bind(wxEVT_CHECKBOX, &tsRDMManualMatch::OnIdentifyToggled, this, IdentifyId);

    RefreshDeviceList();
    RefreshFixtureList();
    Layout();
    SetSize(1000, 500);
    Centre();
}

tsRDMManualMatch::~tsRDMManualMatch()
{
    // First step of the teardown: from here on no pool event can call into a dialog that is being
    // destroyed.
    if (m_ShowPool != nullptr)
    {
        m_ShowPool->RemoveReference(&m_ShowPoolListener);
    }
    // Switches identify off for a device that is still selected, without asking the check box, so
    // closing the dialog does not leave it identifying.
    if (auto* device = dynamic_cast<tsRdmDevice*>(SelectedObject(m_DeviceList)))
    {
        device->Engine().SetIdentify(0, IdentifyOffMs);
    }
    // The filter boxes look at the pools' lists: they go first.
    m_DeviceFilter->SetObjectList(nullptr);
    m_FixtureFilter->SetObjectList(nullptr);
}

// Compares both private pools with the show's pool after a bulk change, when no single removed
// object is named. The objects are handled here as pointers only and not read, because one the
// show has dropped may no longer exist.
bool tsRDMManualMatch::PruneGoneObjects()
{
    if (m_ShowPool == nullptr)
    {
        return false;
    }
    bool gone = false;
    for (kbPool* pool : {&m_DevicePool, &m_FixturePool})
    {
        // Deliberately a copy: Remove changes the pool's own list while this loop runs.
        const kbObjectWithPropertiesPool objects = pool->GetObjects();
        for (kbObjectWithProperties* object : objects)
        {
            if (!m_ShowPool->Contains(object))
            {
                pool->Remove(object, false);
                // Otherwise the next deselect would send a command through a pointer to an object
                // that is gone.
                if (object == m_IdentifiedDevice)
                {
                    m_IdentifiedDevice = nullptr;
                }
                gone = true;
            }
        }
    }
    return gone;
}

// Takes the objects out of both private pools without working out which one held them, then
// rebuilds the lists so that no row keeps a pointer to them.
void tsRDMManualMatch::ForgetShowObjects(const kbObjectWithPropertiesPool& objects)
{
    bool listed = false;
    for (kbObjectWithProperties* object : objects)
    {
        // Has to be asked before the two Remove calls, after which the answer would be no.
        listed = listed || m_DevicePool.Contains(object) || m_FixturePool.Contains(object);
        m_DevicePool.Remove(object, false);
        m_FixturePool.Remove(object, false);
        if (object == m_IdentifiedDevice)
        {
            m_IdentifiedDevice = nullptr;
        }
    }
    // A rebuild loses the current selection, so it is spared when none of the objects was in
    // either private pool.
    if (listed)
    {
        RefreshDeviceList();
        RefreshFixtureList();
    }
}

// Handles a single removal through the object the event carries, and the end of a bulk update or a
// clear by comparing whole pools.
void tsRDMManualMatch::OnShowPoolChanged(wxCommandEvent& event)
{
    // Lets further handlers of the same event run as well.
    event.Skip();
    const int what = event.GetInt();
    if (what == kbPOOL_OBJECT_REMOVED)
    {
        // Sent before the object is deleted: it leaves the lists while it still exists.
        ForgetShowObjects({static_cast<kbObjectWithProperties*>(event.GetClientData())});
        return;
    }
    if (what == kbPOOL_END_UPDATE || what == kbPOOL_CLEARED)
    {
        if (PruneGoneObjects())
        {
            RefreshDeviceList();
            RefreshFixtureList();
        }
    }
}

// Returns the object behind the first selected row, or null when nothing is selected. Callers
// narrow it with dynamic_cast, which passes null through.
kbObjectWithProperties* tsRDMManualMatch::SelectedObject(wxListCtrl* list) const
{
    if (list == nullptr)
    {
        return nullptr;
    }
    const long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    return row >= 0 ? reinterpret_cast<kbObjectWithProperties*>(list->GetItemData(row)) : nullptr;
}

// Rebuilds the list from scratch, so the selection is lost; MatchPair selects a row again
// afterwards.
void tsRDMManualMatch::RefreshDeviceList()
{
    m_DeviceList->DeleteAllItems();
    kbObjectWithPropertiesPool objects;
    m_DeviceFilter->GetFilteredObjects(objects);
    for (kbObjectWithProperties* object : objects)
    {
        auto* device = dynamic_cast<tsRdmDevice*>(object);
        // The filter's answer is checked again: a device must still be in the private pool and
        // must not carry a fixture id, so one matched in the meantime stays out.
        if (device == nullptr || !m_DevicePool.Contains(device) || device->GetFixtureId() != 0)
        {
            continue;
        }
        wxArrayString texts;
        texts.Add(device->GetUidText());
        texts.Add(TypeDescription(*device));
        texts.Add(device->GetValueString("InfoNode"));
        texts.Add(device->GetValueString("InfoPort"));
        texts.Add(device->GetValueString("InfoAddress"));
        AddRow(m_DeviceList, device, texts);
    }
    // Rows were appended in the filter's order; this restores the order the user last chose.
    SortList(0, m_DeviceSortColumn, m_DeviceAscending);
}

// Works like RefreshDeviceList, except that a fixture counts as taken when it points to a matched
// device.
void tsRDMManualMatch::RefreshFixtureList()
{
    m_FixtureList->DeleteAllItems();
    kbObjectWithPropertiesPool objects;
    m_FixtureFilter->GetFilteredObjects(objects);
    for (kbObjectWithProperties* object : objects)
    {
        auto* fixture = dynamic_cast<tsFixture*>(object);
        if (fixture == nullptr || !m_FixturePool.Contains(fixture) ||
            fixture->GetMatchedRdmDevice() != nullptr)
        {
            continue;
        }
        wxArrayString texts;
        texts.Add(wxString::Format("%u", fixture->GetId()));
        texts.Add(fixture->GetManufacturer());
        texts.Add(fixture->GetType());
        AddRow(m_FixtureList, fixture, texts);
    }
    SortList(1, m_FixtureSortColumn, m_FixtureAscending);
}

void tsRDMManualMatch::OnRefreshList(wxCommandEvent& event)
{
    if (event.GetId() == DeviceFilterId)
    {
        RefreshDeviceList();
    }
    else if (event.GetId() == FixtureFilterId)
    {
        RefreshFixtureList();
    }
}

// Sorts one list and keeps its selection. Row numbers change during the sort, so the selected rows
// are remembered by their object pointers and looked up again afterwards.
void tsRDMManualMatch::SortList(int which, int column, bool ascending)
{
    wxListCtrl* list = which == 0 ? m_DeviceList : m_FixtureList;
    std::vector<wxUIntPtr> selected;
    // The search starts after the row passed in, so -1 begins at the top, and a result of -1 ends
    // the loop.
    for (long row = -1; (row = list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) >= 0;)
    {
        selected.push_back(list->GetItemData(row));
    }
    SortContext sort;
    sort.ascending = ascending;
    const Column* columns = which == 0 ? kDeviceColumns : kFixtureColumns;
    const int count = which == 0 ? static_cast<int>(std::size(kDeviceColumns))
                                 : static_cast<int>(std::size(kFixtureColumns));
    // Keeps a column number outside the table from reading past the array; the label then stays
    // unset.
    if (column >= 0 && column < count)
    {
        sort.label = wxGetTranslation(columns[column].heading);
    }
    list->SortItems(CompareRows, reinterpret_cast<wxIntPtr>(&sort));
    for (long row = 0; row < list->GetItemCount(); ++row)
    {
        if (std::find(selected.begin(), selected.end(), list->GetItemData(row)) != selected.end())
        {
            list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        }
    }
}

// The direction flips on every click, whichever column is hit. Starting from ascending, a click on
// column 2 sorts it descending, and a following click on column 1 sorts that one ascending. The
// references write to the members, so later rebuilds use the same order.
void tsRDMManualMatch::ClickColumn(int which, int column)
{
    bool& ascending = which == 0 ? m_DeviceAscending : m_FixtureAscending;
    int& sortColumn = which == 0 ? m_DeviceSortColumn : m_FixtureSortColumn;
    ascending = !ascending;
    sortColumn = column;
    SortList(which, sortColumn, ascending);
}

void tsRDMManualMatch::OnColumnClick(wxListEvent& event)
{
    ClickColumn(event.GetEventObject() == m_DeviceList ? 0 : 1, event.GetColumn());
}

void tsRDMManualMatch::OnDeviceSelected(wxListEvent& event)
{
    auto* device = reinterpret_cast<tsRdmDevice*>(event.GetData());
    // Remembered even while the box is unticked, because the user may tick it before the row is
    // deselected.
    m_IdentifiedDevice = device;
    if (device != nullptr && m_Identify->IsChecked())
    {
        device->Engine().SetIdentify(1, IdentifyOnMs);
    }
}

// Works on the remembered device and not on the event's row. The pointer is cleared when a device
// leaves the show or is matched, and a deselect arriving after that does nothing.
void tsRDMManualMatch::OnDeviceDeselected(wxListEvent&)
{
    if (m_IdentifiedDevice == nullptr)
    {
        return;
    }
    if (m_Identify->IsChecked())
    {
        m_IdentifiedDevice->Engine().SetIdentify(0, IdentifyOffMs);
    }
    m_IdentifiedDevice = nullptr;
}

// Applies the new state at once to the selected device; without a selection the tick only takes
// effect at the next OnDeviceSelected.
void tsRDMManualMatch::OnIdentifyToggled(wxCommandEvent&)
{
    if (auto* device = dynamic_cast<tsRdmDevice*>(SelectedObject(m_DeviceList)))
    {
        if (m_Identify->IsChecked())
        {
            device->Engine().SetIdentify(1, IdentifyOnMs);
        }
        else
        {
            device->Engine().SetIdentify(0, IdentifyOffMs);
        }
    }
}

// Sets both selection and focus, so the keyboard continues from the same row; an empty list is
// left alone.
void tsRDMManualMatch::SelectFirstRow(wxListCtrl* list)
{
    if (list->GetItemCount() > 0)
    {
        list->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                           wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    }
}

// Common end of every pairing, with CreateFixtures calling it once per new fixture. If either side
// is null it shows a message and changes nothing.
void tsRDMManualMatch::MatchPair(tsFixture* fixture, tsRdmDevice* device)
{
    if (fixture == nullptr || device == nullptr)
    {
        kbShowMessage(_("Please make sure you have selected a RDM Device and a Fixture"), "Message",
                      wxOK | wxCENTRE);
        return;
    }
    // This call makes the link; everything after it brings the dialog into line.
    device->CheckFixtureMatch(fixture, true, true, false);
    if (m_Identify->IsChecked())
    {
        device->Engine().SetIdentify(0, IdentifyOffMs);
    }
    // Keeps a later deselect from sending identify off to this device a second time.
    if (m_IdentifiedDevice == device)
    {
        m_IdentifiedDevice = nullptr;
    }
    // Both must leave the private pools before the refreshes, which list only pool members.
    m_DevicePool.Remove(device, false);
    m_FixturePool.Remove(fixture, false);
    RefreshDeviceList();
    RefreshFixtureList();
    // Prepares the next pair, so that repeated clicks on Match work down both lists.
    SelectFirstRow(m_DeviceList);
    SelectFirstRow(m_FixtureList);
}

// A list without a selection yields null here, which MatchPair answers with its message.
void tsRDMManualMatch::MatchSelected()
{
    MatchPair(dynamic_cast<tsFixture*>(SelectedObject(m_FixtureList)),
              dynamic_cast<tsRdmDevice*>(SelectedObject(m_DeviceList)));
}

void tsRDMManualMatch::OnMatch(wxCommandEvent&)
{
    MatchSelected();
}

void tsRDMManualMatch::OnActivated(wxListEvent&)
{
    MatchSelected();
}

// Scans from the front and inserts before the first entry that sorts after the device. With equal
// descriptions and a list holding universe.address 1.1, 1.20 and 2.5, a device at 1.10 passes 1.1,
// stops at 1.20 and lands at index 1.
void tsRDMManualMatch::InsertDeviceSorted(tsRdmDevice* device, std::vector<tsRdmDevice*>& list)
{
    tsUniverse* universe = UniverseOf(*device);
    // This also protects the comparison below, which uses the universe of listed devices without a
    // null check: whatever was inserted here has one.
    if (universe == nullptr)
    {
        return;
    }
    const wxString description = TypeDescription(*device);
    const int number = universe->GetUniverseNumber();
    const unsigned address = device->GetAddress();
    auto before = [&](tsRdmDevice* other)
    {
        // -1: other sorts before the device, 0 the same keys, 1 after.
        const int text = TypeDescription(*other).CmpNoCase(description);
        if (text != 0)
        {
            return text < 0 ? -1 : 1;
        }
        const int otherNumber = UniverseOf(*other)->GetUniverseNumber();
        if (otherNumber != number)
        {
            return otherNumber < number ? -1 : 1;
        }
        if (other->GetAddress() != address)
        {
            return other->GetAddress() < address ? -1 : 1;
        }
        return 0;
    };
    auto at = list.begin();
    for (; at != list.end(); ++at)
    {
        const int order = before(*at);
        if (order == 0)
        {
            return;
        }
        if (order > 0)
        {
            break;
        }
    }
    // If the loop ran to the end, this appends.
    list.insert(at, device);
}

// Asks once per device type, then creates fixtures in the order built by InsertDeviceSorted. The
// vectors keys, names and picks run in parallel: index i stands for the same type in all three.
void tsRDMManualMatch::CreateFixtures()
{
    // Types by manufacturer and model: two makers may use one model number.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> keys;
    wxArrayString names;
    const kbObjectWithPropertiesPool devices = m_DevicePool.GetObjects();
    // Devices without a type record all get the key 0, 0 and therefore share one question.
    auto keyOf = [](const tsRdmDevice& device)
    {
        const tsRdmLibDevice* type = device.GetTypeRecord();
        return std::make_pair(type != nullptr ? type->m_ManufacturerId : std::uint16_t{0},
                              type != nullptr ? type->m_DeviceModelId : std::uint16_t{0});
    };
    for (kbObjectWithProperties* object : devices)
    {
        auto* device = dynamic_cast<tsRdmDevice*>(object);
        if (device == nullptr)
        {
            continue;
        }
        const auto key = keyOf(*device);
        // The first device of a type supplies the name shown; keys and names grow together to keep
        // their indexes equal.
        if (std::find(keys.begin(), keys.end(), key) == keys.end())
        {
            keys.push_back(key);
            names.Add(TypeDescription(*device));
        }
    }
    wxArrayString picks;
    // One empty pick per type, which means nothing chosen yet.
    picks.Add(wxString(), names.size());
    picks = m_Picker(this, names, picks);
    // A device that has its fixture already keeps it: a second one would break the link.
    std::vector<tsRdmDevice*> ordered;
    for (kbObjectWithProperties* object : devices)
    {
        auto* device = dynamic_cast<tsRdmDevice*>(object);
        if (device != nullptr && device->GetMatchedFixture() == nullptr)
        {
            InsertDeviceSorted(device, ordered);
        }
    }
    kbPool* pool = m_ShowPool;
    if (pool == nullptr)
    {
        return;
    }
    // The loop leaves an unusable device with continue and not with return, so that EndUpdate
    // below still closes this update.
    pool->BeginUpdate();
    const kbLibFixture* previous = nullptr;
    long long nextId = 0;
    for (tsRdmDevice* device : ordered)
    {
        const auto found = std::find(keys.begin(), keys.end(), keyOf(*device));
        const auto index = static_cast<std::size_t>(found - keys.begin());
        // Skips a type that was left without a pick, and guards against a picker that returns
        // fewer entries than it was given names.
        if (found == keys.end() || index >= picks.size() || picks[index].empty())
        {
            continue;
        }
        const wxString pick = picks[index];
        // The first and last question marks cut the pick into three parts. "Maker?Spot?Wide" gives
        // first 5 and last 10, hence manufacturer "Maker", name Mid(6, 4) = "Spot" and mode
        // "Wide".
        const int first = pick.Find('?');
        const int last = pick.Find('?', true);
        if (first == wxNOT_FOUND)
        {
            continue;
        }
        const wxString manufacturer = pick.Left(static_cast<std::size_t>(first));
        const wxString name =
            pick.Mid(static_cast<std::size_t>(first) + 1, static_cast<std::size_t>(last - first - 1));
        wxString mode = pick.Mid(static_cast<std::size_t>(last) + 1);
        mode.Trim(true).Trim(false);
        kbLibFixture* library =
            gFixtureLibrary != nullptr ? gFixtureLibrary->FindFixture(manufacturer, name, mode)
                                       : nullptr;
        if (library == nullptr)
        {
            continue;
        }
        // Neighbours with the same library fixture are numbered on from the last id, and a change
        // of fixture asks for a fresh start. If that start is 101, three equal devices get 101,
        // 102 and 103.
        if (library == previous)
        {
            ++nextId;
        }
        else
        {
            previous = library;
            nextId = tsFixtureWizard::GetNextFixtureId(pool);
        }
        auto fixture = std::make_unique<tsFixture>();
        fixture->SetLibraryFixture(library);
        fixture->ApplyLibraryColour(library);
        fixture->SetTypeNames(library->GetManufacturer(), library->GetName(), library->GetMode());
        fixture->SetFixtureName(library->GetName());
        fixture->SetId(static_cast<unsigned>(nextId));
        tsUniverse* universe = UniverseOf(*device);
        // Joins universe and address with a dot: shortcut text "2" and address 25 give "2.25".
        const wxString patch =
            universe != nullptr ? universe->GetShortcutText() + "." +
                                      wxString::Format("%u", device->GetAddress())
                                : wxString();
        fixture->GetPatch().SetPatchTexts(patch, nullptr);
        fixture->UpdatePatch();
        // Until the pool accepts the fixture, the unique_ptr owns it and deletes it on this
        // continue. After success, release hands ownership over so that it is not deleted twice.
        if (!pool->Add(fixture.get(), true))
        {
            continue;
        }
        tsFixture* added = fixture.release();
        MatchPair(added, device);
    }
    pool->EndUpdate();
}

void tsRDMManualMatch::OnCreateFixtures(wxCommandEvent&)
{
    CreateFixtures();
}
