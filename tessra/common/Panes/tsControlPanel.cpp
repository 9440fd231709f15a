/*
 * Swaps one child window into a sizer to match the first selected object of a pool. The pool and
 * its objects send their events here because the panel registers with them through AddReference,
 * and it has to deregister before it goes. Property and selection events set m_RefreshPending;
 * Tick later calls UpdateForSelection, which picks a kind with KindFor, creates the sub-panel on
 * first use and hands it the object. Sub-panels keep pointers to what they show, so removal and
 * deletion events go through ForgetObject or ForgetAllObjects to clear them.
 */
#include "Panes/tsControlPanel.h"

#include <wx/sizer.h>

#include "Theme/tsDrawingResources.h"
#include "Object/kbObjectEvents.h"
#include "Object/kbPool.h"
#include "Panes/tsControlPanelFixture.h"
#include "Panes/tsControlPanelRdmDevice.h"
#include "Panes/tsControlPanelScene.h"
#include "Panes/tsControlPanelUniverse.h"
#include "Panes/tsControlPanelVEKNode.h"
#include "Panes/tsControlPanelVEKSwitchDov.h"
#include "Panes/tsControlPanelStandIn.h"
#include "Settings/tsGlobals.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "TessraObjects/Scenes/tsScene.h"
#include "TessraObjects/Universes/tsUniverse.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsControlPanel, wxPanel);

tsControlPanel::tsControlPanel() = default;

tsControlPanel::tsControlPanel(wxWindow* parent, wxWindowID id, kbPool* pool)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
      m_Pool(pool)
{
    // The handlers are bound before the AddReference calls below, so an event sent as soon as the
    // panel is registered already finds its handler.
    Bind(kbEVT_OBJECT_DELETED, &tsControlPanel::OnObjectDeleted, this);
    Bind(kbEVT_POOL_CHANGED, &tsControlPanel::OnPoolChanged, this);
    // An object added inside a bulk update is not listened to before its end: a batch
    // deleted meanwhile leaves the sub-panels here.
    Bind(kbEVT_POOL_DELETING,
         [this](wxCommandEvent& event)
         {
             for (kbObjectWithProperties* object : kbDeletingObjects(event))
             {
                 // The sub-panels drop their pointers first; after that the panel stops listening
                 // to the object.
                 ForgetObject(object);
                 object->RemoveReference(this);
             }
         });
    Bind(kbEVT_PROPERTY_CHANGED, &tsControlPanel::OnObjectChanged, this);
    Bind(kbEVT_OBJECT_SELECTED, &tsControlPanel::OnObjectChanged, this);
    Bind(kbEVT_OBJECT_DESELECTED, &tsControlPanel::OnObjectChanged, this);
    Bind(tsEVT_RDM_DEVICE_UPDATED, &tsControlPanel::OnRdmDeviceUpdated, this);
    // It listens to every object of the pool for property and selection changes; left
    // unhandled, each object's refresh would climb the whole window chain, where nothing
    // takes it.
    Bind(kbEVT_OBJECT_REFRESH, [](wxCommandEvent&) {});
    if (m_Pool != nullptr)
    {
        m_Pool->AddReference(this);
        for (kbObjectWithProperties* object : m_Pool->GetObjects())
        {
            object->AddReference(this, false);
        }
    }
    SetTextForeground(this);
    SetBackgroundColour(GetControlBackgroundColour());
    m_Placeholder = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    m_Placeholder->SetBackgroundColour(GetControlBackgroundColour());
    // The placeholder starts hidden because nothing has been selected yet; UpdateForSelection
    // shows it for an object whose kind has no controls.
    m_Placeholder->Hide();
    m_Sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(m_Sizer);
    SetWindowStyle(wxBORDER_NONE);
}

tsControlPanel::~tsControlPanel()
{
    // Deregisters from the pool and its objects, which would otherwise go on sending events to a
    // destroyed window. When the pool was destroyed first, m_Pool is already null and nothing is
    // touched.
    DetachPool();
}

// Null after DetachPool or after the pool announced its own deletion, so callers test the result
// before they use it.
kbPool* tsControlPanel::LivePool() const
{
    return m_Pool;
}

// The objects are let go first, while the pool can still list them, then the pool itself. A second
// call finds m_Pool null and does nothing, so the owner may call it early and the destructor
// again.
void tsControlPanel::DetachPool()
{
    if (kbPool* pool = LivePool())
    {
        for (kbObjectWithProperties* object : pool->GetObjects())
        {
            object->RemoveReference(this);
        }
        pool->RemoveReference(this);
    }
    m_Pool = nullptr;
}

void tsControlPanel::OnObjectDeleted(wxCommandEvent& event)
{
    // When the pool itself is going, the pointer is just dropped: walking its objects or calling
    // RemoveReference would use a pool that is being destroyed.
    if (m_Pool != nullptr && event.GetEventObject() == m_Pool)
    {
        m_Pool = nullptr;
        return;
    }
    // An object of the pool is being destroyed: no sub-panel may keep it. Its derived parts
    // are gone already, so it is only compared by address, never cast down.
    ForgetObject(event.GetEventObject());
}

// Passes the address on to the sub-panels created so far. A dynamic_cast of an empty slot gives
// null, so kinds not yet shown are skipped. Sub-panels that are hidden are told as well, since
// they keep their last object while another kind is on show.
void tsControlPanel::ForgetObject(const wxObject* object)
{
    if (object == nullptr)
    {
        return;
    }
    if (auto* panel = GetFixturePanel())
    {
        panel->ForgetObject(object);
    }
    if (auto* panel = dynamic_cast<tsControlPanelUniverse*>(GetSubPanel(Kind::Universe)))
    {
        panel->ForgetObject(object);
    }
    if (auto* panel = dynamic_cast<tsControlPanelScene*>(GetSubPanel(Kind::Scene)))
    {
        panel->ForgetObject(object);
    }
    // The switch panel is reached through its base class tsControlPanelVEKNode, so one loop serves
    // both slots.
    for (Kind kind : {Kind::Node, Kind::Switch})
    {
        if (auto* panel = dynamic_cast<tsControlPanelVEKNode*>(GetSubPanel(kind)))
        {
            panel->ForgetObject(object);
        }
    }
    if (auto* panel = dynamic_cast<tsControlPanelRdmDevice*>(GetSubPanel(Kind::RdmDevice)))
    {
        panel->ForgetObject(object);
    }
}

// Used when the pool was cleared as a whole and the event names no single object. Where a
// sub-panel offers no call to forget everything, it is asked to forget the object it currently
// shows; if it shows none, ForgetObject gets null.
void tsControlPanel::ForgetAllObjects()
{
    if (auto* panel = GetFixturePanel())
    {
        panel->ForgetAllObjects();
    }
    if (auto* panel = dynamic_cast<tsControlPanelUniverse*>(GetSubPanel(Kind::Universe)))
    {
        panel->SetUniverse(nullptr);
    }
    if (auto* panel = dynamic_cast<tsControlPanelScene*>(GetSubPanel(Kind::Scene)))
    {
        panel->ForgetObject(panel->GetScene());
    }
    for (Kind kind : {Kind::Node, Kind::Switch})
    {
        if (auto* panel = dynamic_cast<tsControlPanelVEKNode*>(GetSubPanel(kind)))
        {
            panel->ForgetObject(panel->GetNode());
        }
    }
    if (auto* panel = dynamic_cast<tsControlPanelRdmDevice*>(GetSubPanel(Kind::RdmDevice)))
    {
        panel->ForgetObject(panel->GetRdmDevice());
    }
}

tsControlPanelFixture* tsControlPanel::GetFixturePanel() const
{
    // The static_cast holds because this slot is filled by MakeSubPanel(Kind::Fixture) alone. It
    // gives null while the slot is empty.
    return static_cast<tsControlPanelFixture*>(
        m_SubPanels[static_cast<std::size_t>(Kind::Fixture)]);
}

void tsControlPanel::ForgetLibrary()
{
    if (auto* panel = GetFixturePanel())
    {
        panel->ForgetLibrary();
    }
}

wxWindow* tsControlPanel::GetSubPanel(Kind kind) const
{
    // Placeholder has the value 6, one past the last index of the six-element array, so it must be
    // answered before the array is indexed.
    if (kind == Kind::Placeholder)
    {
        return m_Placeholder;
    }
    return m_SubPanels[static_cast<std::size_t>(kind)];
}

tsControlPanel::Kind tsControlPanel::KindFor(const kbObjectWithProperties& object,
                                             std::size_t selectedCount)
{
    // The first four kinds need the exact class name, so a class derived from one of them would
    // fall through to the placeholder. Nodes are tested with IsKindOf, which lets derived node
    // classes share the node panel.
    const wxString name = object.GetClassInfo()->GetClassName();
    if (name == "tsFixture")
    {
        return Kind::Fixture;
    }
    if (name == "tsUniverse")
    {
        return Kind::Universe;
    }
    if (name == "tsRdmDevice")
    {
        return Kind::RdmDevice;
    }
    if (name == "tsScene")
    {
        return Kind::Scene;
    }
    if (object.IsKindOf(wxCLASSINFO(tsVEKNode)))
    {
        // The switch panel serves a single switch. With one tsVEKSwitchDov selected the result is
        // Switch; with that switch first among three selected objects it is Node.
        return name == "tsVEKSwitchDov" && selectedCount == 1 ? Kind::Switch : Kind::Node;
    }
    return Kind::Placeholder;
}

// The new window is a child of this panel, so wxWidgets destroys it with the panel and the slot in
// m_SubPanels is a plain pointer without ownership.
wxWindow* tsControlPanel::MakeSubPanel(Kind kind)
{
    switch (kind)
    {
    case Kind::Fixture:
        return new tsControlPanelFixture(this, LivePool());
    case Kind::Universe:
        return new tsControlPanelUniverse(this, nullptr);
    case Kind::Node:
        return new tsControlPanelVEKNode(this, LivePool());
    case Kind::Switch:
        return new tsControlPanelVEKSwitchDov(this, LivePool());
    case Kind::Scene:
        return new tsControlPanelScene(this);
    case Kind::RdmDevice:
        return new tsControlPanelRdmDevice(this, false, LivePool());
    default:
        break;
    }
    static const char* const names[KindCount] = {"Fixture", "Universe", "Node",
                                                 "Switch",  "RDM Device", "Scene"};
    const auto index = static_cast<std::size_t>(kind);
    return new tsControlPanelStandIn(
        this, index < std::size(names) ? wxGetTranslation(names[index]) : wxString());
}

void tsControlPanel::UpdateForSelection()
{
    kbPool* pool = LivePool();
    if (!IsShown() || pool == nullptr)
    {
        return;
    }
    kbObjectWithProperties* object = pool->GetFirstSelected(wxString());
    if (object == nullptr)
    {
        // m_Current is hidden but stays set, so a later selection of the same kind finds the same
        // window and shows it again.
        if (m_Current != nullptr)
        {
            m_Current->Hide();
        }
        return;
    }
    kbObjectWithPropertiesPool selected;
    pool->GetSelectedObjects(&selected, wxString());
    const Kind kind = KindFor(*object, selected.size());
    wxWindow* chosen = m_Placeholder;
    if (kind != Kind::Placeholder)
    {
        // A reference to the array element, so the panel created below is stored in m_SubPanels
        // and reused the next time this kind is selected.
        wxWindow*& slot = m_SubPanels[static_cast<std::size_t>(kind)];
        if (slot == nullptr)
        {
            slot = MakeSubPanel(kind);
        }
        chosen = slot;
    }
    if (m_Current != nullptr && (m_Current != chosen || chosen == m_Placeholder))
    {
        m_Current->Hide();
    }
    // The sub-panel gets its object while it is still hidden when the kind has changed, so it does
    // not appear with the values of the object it showed before.
    if (kind == Kind::Fixture)
    {
        GetFixturePanel()->SetFixture(dynamic_cast<tsFixture*>(object));
    }
    else if (kind == Kind::Universe)
    {
        static_cast<tsControlPanelUniverse*>(chosen)->SetUniverse(dynamic_cast<tsUniverse*>(object));
    }
    else if (kind == Kind::Scene)
    {
        static_cast<tsControlPanelScene*>(chosen)->SetScene(dynamic_cast<tsScene*>(object));
    }
    else if (kind == Kind::RdmDevice)
    {
        static_cast<tsControlPanelRdmDevice*>(chosen)->SetRdmDevice(
            dynamic_cast<tsRdmDevice*>(object));
    }
    else if (kind == Kind::Node || kind == Kind::Switch)
    {
        static_cast<tsControlPanelVEKNode*>(chosen)->SetNode(dynamic_cast<tsVEKNode*>(object));
    }
    if (auto* standIn = dynamic_cast<tsControlPanelStandIn*>(chosen))
    {
        standIn->SetObject(object);
    }
    m_Current = chosen;
    m_Current->Show();
    // The argument false takes the old window out of the sizer without destroying it; with true
    // the kept sub-panels would be deleted while m_SubPanels still points at them.
    m_Sizer->Clear(false);
    m_Sizer->Add(m_Current, 1, wxEXPAND, 0);
    SetAutoLayout(true);
    Layout();
}

void tsControlPanel::Tick(int elapsedMs)
{
    // Time also adds up while nothing is pending, so a change after a quiet spell is shown on the
    // next tick. Under steady changes and ticks of 40 ms, the refreshes come on every third tick,
    // at 120 ms.
    m_ElapsedMs += elapsedMs;
    // The fixture panel's address test runs whether or not the panel is shown.
    if (auto* panel = GetFixturePanel())
    {
        panel->Tick(elapsedMs);
    }
    if (m_RefreshPending && m_ElapsedMs >= RefreshIntervalMs)
    {
        UpdateForSelection();
        m_ElapsedMs = 0;
        // Cleared after the update, so changes that the update itself causes and reports meanwhile
        // do not ask for another one.
        m_RefreshPending = false;
    }
}

// The event's integer tells what happened and its client data carries the object, which may be
// null. Between BEGIN_UPDATE and END_UPDATE single additions and removals do not change the
// registrations; the end of the update renews them for the whole pool in one go.
void tsControlPanel::OnPoolChanged(wxCommandEvent& event)
{
    auto* object = static_cast<kbObjectWithProperties*>(event.GetClientData());
    switch (event.GetInt())
    {
    case kbPOOL_OBJECT_ADDED:
    case kbPOOL_OBJECT_PENDING:
        if (!m_PoolUpdating && object != nullptr)
        {
            object->AddReference(this, false);
        }
        break;
    case kbPOOL_OBJECT_REMOVED:
        // Runs during a bulk update too: registrations can wait for its end, but a sub-panel must
        // not keep an object that has left the pool.
        ForgetObject(object);
        if (!m_PoolUpdating && object != nullptr)
        {
            object->RemoveReference(this);
        }
        break;
    case kbPOOL_CLEARED:
        ForgetAllObjects();
        break;
    case kbPOOL_BEGIN_UPDATE:
        m_PoolUpdating = true;
        break;
    case kbPOOL_END_UPDATE:
        m_PoolUpdating = false;
        if (kbPool* pool = LivePool())
        {
            for (kbObjectWithProperties* each : pool->GetObjects())
            {
                // The pool now mixes objects registered before the update with new ones. Removing
                // first brings both to the same state before the registration is made again.
                each->RemoveReference(this);
                each->AddReference(this, false);
            }
        }
        // Objects selected during the update told nobody: show the selection as it stands.
        m_RefreshPending = true;
        break;
    default:
        break;
    }
}

void tsControlPanel::OnObjectChanged(wxCommandEvent&)
{
    // Only a mark is set, so a burst of property changes between two ticks costs one update of the
    // sub-panel.
    m_RefreshPending = true;
}

void tsControlPanel::OnRdmDeviceUpdated(wxCommandEvent& event)
{
    const auto* updated = dynamic_cast<const tsRdmUpdatedEvent*>(&event);
    // Null when the event is of another type or its message is empty. Otherwise it points into the
    // event, so it is valid only while this handler runs.
    const std::vector<std::uint8_t>* response =
        updated != nullptr && !updated->GetMessage().empty() ? &updated->GetMessage() : nullptr;
    auto* device = static_cast<tsRdmDevice*>(event.GetClientData());
    // Only the sub-panel on show gets the update. The fixture panel comes first because it has an
    // RDM panel of its own and decides itself whether the device concerns it.
    if (auto* fixturePanel = GetFixturePanel();
        fixturePanel != nullptr && m_Current == fixturePanel)
    {
        fixturePanel->OnRdmDeviceUpdated(device, response);
        return;
    }
    auto* panel = dynamic_cast<tsControlPanelRdmDevice*>(m_Current);
    if (panel == nullptr || m_Current != GetSubPanel(Kind::RdmDevice))
    {
        return;
    }
    panel->OnRdmDeviceUpdated(device, response);
}
