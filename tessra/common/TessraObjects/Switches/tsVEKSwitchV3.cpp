/*
 * Sets up the gigabit switch with its network ports, its control VLAN and the nodes of its slave
 * units, and routes port lookups, queued edits and menu commands to the right one of them. Units
 * sit in numbered slots that may have gaps, and m_SlaveUnitCount is one past the highest occupied
 * slot, so a walk up to it has to skip null nodes. The node table and that count are changed under
 * m_UnitsMutex, because the take-over thread reads them. A detached unit leaves the table and the
 * port lists first; its node is then retired and deleted later, when no walk can still hold one of
 * its ports.
 */
#include "TessraObjects/Switches/tsVEKSwitchV3.h"

#include <algorithm>
#include <memory>

#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/menu.h>

#include "Object/kbObjectEvents.h"
#include "TessraObjects/Base/tsSingleTypeList.h"
#include "TessraObjects/Base/tsUpdatePropList.h"
#include "TessraObjects/NetworkItems/tsNetworkItemStatus.h"
#include "TessraObjects/Nodes/tsVEKNodeAmbryZel.h"
#include "TessraObjects/Nodes/tsVEKNodeMenu.h"
#include "TessraObjects/Ports/tsBidirectionalPortProperty.h"
#include "TessraObjects/Switches/tsSlaveUnitPorts.h"
#include "TessraObjects/Switches/tsVEKSwitchZelModels.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsVEKSwitchV3, tsVEKNodeV3);

namespace
{
/// The switch streams the ports of its slave units instead of its own.
class tsVEKSwitchV3UnitTakeOver final : public tsVEKNodeTakeOver
{
public:
    explicit tsVEKSwitchV3UnitTakeOver(tsVEKSwitchV3& device)
        : tsVEKNodeTakeOver(device), m_Switch(device)
    {
    }
    // The count and each port are fetched by separate calls that lock on their own, so a unit may
    // go between them; the port of an emptied slot then comes back as null.
    std::size_t TakeOverSlaveUnitCount() const override
    {
        return m_Switch.TakeOverSlaveUnitCount();
    }
    tsTakeOverPort* TakeOverSlaveUnitPort(std::size_t unit, std::size_t index) override
    {
        return m_Switch.TakeOverSlaveUnitPort(unit, index);
    }

private:
    tsVEKSwitchV3& m_Switch;
};
} // namespace

tsVEKSwitchV3Walk::tsVEKSwitchV3Walk(tsVEKSwitchV3& owner)
    : tsVEKNodeSessionLink(owner), m_Switch(owner)
{
}

// The port number is ignored: the answer comes from the port being programmed, and is false while
// there is none.
bool tsVEKSwitchV3Walk::PortUsesSoftpatch(int) const
{
    return m_Switch.m_PortBeingProgrammed != nullptr &&
           m_Switch.m_PortBeingProgrammed->UsesSoftpatch();
}

int tsVEKSwitchV3Walk::BuildSoftpatchProgram(int port, int block, std::span<std::uint8_t> packet)
{
    return m_Switch.BuildSoftpatchPacket(m_Switch.m_PortBeingProgrammed, port, block, packet);
}

tsVEKSwitchV3::tsVEKSwitchV3()
{
    // m_Walk is a member, so it is already built when this body runs and the session can be
    // pointed at it.
    m_Session.UseSettings(m_Walk);
    m_NodeGeneration.SetValue(3);
    m_ControlCategory.Init(this, _("Control"));
    AddProperty(&m_ControlCategory);
    m_ControlVlan.Init(this, _("Control VLAN"), wxString(), kbPROP_DISABLED, 1);
    AddProperty(&m_ControlVlan);
    m_UpdateQueue.AddGlobalPrefix("Port");
    m_UpdateQueue.AddGlobalPrefix("Control");
    m_Model.SetFamily(tsVEKNodeFamily::SwitchV3);
    m_TakeOver = std::make_unique<tsVEKSwitchV3UnitTakeOver>(*this);
}

tsVEKSwitchV3::tsVEKSwitchV3(const tsZelSwitchModel& model) : tsVEKSwitchV3()
{
    // The delegated constructor has set up the session and the control properties by now. Labels
    // and kinds must describe the same ports in the same order: perRow 8 with uplinks asks for 2 *
    // 8 + 2 = 18 kinds.
    UseModel(model);
    InitNetworkPorts(tsZelSwitchModels::PortLabels(model.perRow, model.uplinks),
                     tsZelSwitchModels::PortKinds(2 * model.perRow, model.uplinks ? 2 : 0, model.igmp));
}

tsVEKSwitchV3::~tsVEKSwitchV3()
{
    // Units go first: detaching only puts a node on the retired list, so the delete has to follow,
    // as no later tick would free it.
    RemoveSlaveUnits();
    // Out of the network-item list by now: no walk reaches these nodes any more.
    DeleteRetiredUnits(true);
    // The VLANs must not keep this switch among their members.
    for (tsSwitchPimPortProperty& port : m_SwitchPorts)
    {
        port.DropVlan(nullptr);
    }
}

void tsVEKSwitchV3::InitNetworkPorts(const wxArrayString& labels, const std::vector<int>& kinds)
{
    // The port list takes its length from m_NetworkPortCount and points at these ports, so it is
    // rebuilt after they are set.
    InitPorts(m_SwitchPorts, labels, kinds, "Port");
    RebuildSlavePortList();
}

tsSwitchPimPortProperty* tsVEKSwitchV3::GetSwitchPortProperty(int index) const
{
    return NetworkPortAt(m_SwitchPorts, index);
}

// The front picture decides for both sides: without one the rear offset is 0 too, whatever rearX
// the model has.
int tsVEKSwitchV3::GetPortRowOffset(bool front) const
{
    if (m_ZelModel == nullptr || m_ZelModel->frontPicture == nullptr)
    {
        return 0;
    }
    return front ? 187 : m_ZelModel->rearX;
}

// Gives the stored link code that the plan view turns into a dot colour, not a speed in Mbps. An
// index outside the array gives 0, the same as a port that has had no report yet.
int tsVEKSwitchV3::GetPortLinkSpeed(int index) const
{
    return index >= 0 && index < MaxNetworkPorts ? m_LinkStates[static_cast<std::size_t>(index)]
                                                 : 0;
}

// ---- VLANs ---------------------------------------------------------------------------------

void tsVEKSwitchV3::RemoveVlan(tsVLAN* vlan)
{
    // Null stops here because the destructor uses DropVlan(nullptr) to take its ports out of their
    // VLANs; passed on, it would reach every network port.
    if (vlan == nullptr)
    {
        return;
    }
    for (int i = 0; i < m_NetworkPortCount; ++i)
    {
        m_SwitchPorts[static_cast<std::size_t>(i)].DropVlan(vlan);
    }
}

void tsVEKSwitchV3::SetVlanList(const kbObjectWithPropertiesPool* vlans)
{
    for (int i = 0; i < m_NetworkPortCount; ++i)
    {
        auto& port = m_SwitchPorts[static_cast<std::size_t>(i)];
        if (port.HasVlans())
        {
            port.AttachVlan(vlans);
        }
    }
}

void tsVEKSwitchV3::LinkVlanToPorts(tsVLAN* vlan)
{
    for (int i = 0; i < m_NetworkPortCount; ++i)
    {
        auto& port = m_SwitchPorts[static_cast<std::size_t>(i)];
        // The match is by VLAN number, not by object: a port set to VLAN 20 is linked to the given
        // object if that one's number is 20.
        if (vlan != nullptr && port.HasVlans() && port.GetVlanId() == vlan->GetVlanId())
        {
            port.LinkVlan(vlan);
        }
    }
}

// ---- slave units ---------------------------------------------------------------------------

bool tsVEKSwitchV3::AddSlaveUnit(tsVEKNode* node, const wxString& name)
{
    // The new unit goes behind the highest occupied slot and does not fill gaps: with units in
    // slots 0 and 2 the count is 3, and slot 3 is taken.
    return PlaceSlaveUnit(m_SlaveUnitCount, node, name);
}

// Enters the node into its slot, relists all units in slot order and rebuilds the port lists. A
// null node gives false; a slot that is out of range or occupied leaves the table unchanged and
// the node goes to RefuseUnit.
bool tsVEKSwitchV3::PlaceSlaveUnit(int slot, tsVEKNode* node, const wxString& name)
{
    if (node == nullptr)
    {
        return false;
    }
    if (slot < 0 || slot >= MaxSlaveUnits || m_UnitNodes[static_cast<std::size_t>(slot)] != nullptr)
    {
        return RefuseUnit(node);
    }
    const std::size_t s = static_cast<std::size_t>(slot);
    const wxString unitName = name.empty() ? SlaveUnitName(slot) : name;
    // A unit is reached through its switch: it sends as the switch does.
    node->Session().SetSender(m_Session.Sender());
    {
        // Only the table and the count need the lock; the names, headings and properties below
        // belong to the user-interface thread alone.
        std::lock_guard lock(m_UnitsMutex);
        m_UnitNodes[s] = node;
        // Placing a unit in slot 4 of an empty switch makes the count 5, with slots 0 to 3 still
        // null.
        m_SlaveUnitCount = std::max(m_SlaveUnitCount, slot + 1);
    }
    // Units are listed in slot order, whatever order they come in.
    for (int u = 0; u < MaxSlaveUnits; ++u)
    {
        RemoveProperty(&m_UnitCategories[static_cast<std::size_t>(u)]);
        RemoveProperty(&m_Slaves[static_cast<std::size_t>(u)]);
    }
    m_UnitNames[s] = unitName;
    m_UnitCategories[s].Init(this, unitName);
    for (int u = 0; u < MaxSlaveUnits; ++u)
    {
        const std::size_t k = static_cast<std::size_t>(u);
        if (m_UnitNodes[k] == nullptr)
        {
            continue;
        }
        // The heading names its properties by the unit's name, not by a status suffix.
        const wxString shown = m_UnitCategories[k].GetLabel();
        m_UnitCategories[k].SetLabel(m_UnitNames[k]);
        AddProperty(&m_UnitCategories[k]);
        m_UnitCategories[k].SetLabel(shown);
        // Only the new unit's property is set up afresh; the others are just listed again and keep
        // their state.
        if (u == slot)
        {
            InitSlaveProperty(slot, node, unitName);
        }
        AddProperty(&m_Slaves[k]);
    }
    // The menu commands are numbered by this count, so it has to agree with the node's own ports.
    m_PortsPerUnit[s] = node->Ports().Count();
    if (auto* unit = dynamic_cast<tsVEKNodeV3*>(node))
    {
        unit->SetMasterUnit(this);
    }
    RebuildSlavePortList();
    return true;
}

void tsVEKSwitchV3::DeleteUnitNode(tsVEKNode* node)
{
    // The take-over thread may still hold one of the node's ports from its current walk: the
    // node goes once the walk is over (a tick that gets the network-item list's lock).
    m_RetiredUnits.push_back(node);
    // The deletion waits for a tick, so ticks have to be asked for even when the switch has
    // nothing else to do.
    WantTicks();
}

// With walkOver set the nodes are deleted without a lock; the caller vouches that no walk can
// reach them.
void tsVEKSwitchV3::DeleteRetiredUnits(bool walkOver)
{
    if (m_RetiredUnits.empty())
    {
        return;
    }
    tsSingleTypeList* walked = Services().networkItems;
    const bool locked = !walkOver && walked != nullptr;
    // A busy list is not waited for: the nodes stay on the retired list and a later call tries
    // again.
    if (locked && !walked->TryLock())
    {
        return;
    }
    for (tsVEKNode* node : m_RetiredUnits)
    {
        delete node;
    }
    m_RetiredUnits.clear();
    if (locked)
    {
        walked->Unlock();
    }
}

// Takes the unit out of the table, the properties and the port lists, in that order, and only then
// retires its node, since all of them refer to it. The slot must lie within the table.
void tsVEKSwitchV3::DetachUnit(int slot)
{
    const std::size_t s = static_cast<std::size_t>(slot);
    tsVEKNode* node = nullptr;
    {
        std::lock_guard lock(m_UnitsMutex);
        node = m_UnitNodes[s];
        m_UnitNodes[s] = nullptr;
        // The count is found again from the top: with units in slots 0, 1 and 4, detaching slot 4
        // brings it from 5 to 2, while detaching slot 1 leaves it at 5.
        m_SlaveUnitCount = 0;
        for (int u = MaxSlaveUnits - 1; u >= 0; --u)
        {
            if (m_UnitNodes[static_cast<std::size_t>(u)] != nullptr)
            {
                m_SlaveUnitCount = u + 1;
                break;
            }
        }
    }
    m_PortsPerUnit[s] = 0;
    RemoveProperty(&m_UnitCategories[s]);
    RemoveProperty(&m_Slaves[s]);
    m_Slaves[s].Init(tsSlaveDescription{});
    RebuildSlavePortList();
    if (node != nullptr)
    {
        DeleteUnitNode(node);
    }
}

void tsVEKSwitchV3::RemoveLastSlaveUnit()
{
    if (m_SlaveUnitCount > 0)
    {
        DetachUnit(m_SlaveUnitCount - 1);
    }
}

// Reads without the lock, which is enough on the user-interface thread, the only one that changes
// the table.
tsVEKNode* tsVEKSwitchV3::GetSlaveUnit(int slot) const
{
    return slot >= 0 && slot < MaxSlaveUnits ? m_UnitNodes[static_cast<std::size_t>(slot)]
                                             : nullptr;
}

int tsVEKSwitchV3::GetPortsPerUnit(int slot) const
{
    return slot >= 0 && slot < MaxSlaveUnits ? m_PortsPerUnit[static_cast<std::size_t>(slot)] : 0;
}

tsBasePortProperty* tsVEKSwitchV3::GetSlaveUnitPort(int slot, int port) const
{
    // The lock covers the lookup, not the use of the returned port. That pointer stays good during
    // a walk because removed nodes are retired rather than deleted at once.
    std::lock_guard lock(m_UnitsMutex);
    if (slot < 0 || slot >= m_SlaveUnitCount)
    {
        return nullptr;
    }
    const tsVEKNode* node = m_UnitNodes[static_cast<std::size_t>(slot)];
    return node != nullptr ? node->Ports().At(port) : nullptr;
}

std::size_t tsVEKSwitchV3::TakeOverSlaveUnitCount() const
{
    std::lock_guard lock(m_UnitsMutex);
    return static_cast<std::size_t>(m_SlaveUnitCount);
}

tsTakeOverPort* tsVEKSwitchV3::TakeOverSlaveUnitPort(std::size_t unit, std::size_t index)
{
    // A port has four bits in the unit-coded index, hence 0 to 15. The check comes before the
    // casts to int, so a large value cannot wrap into range.
    if (unit >= MaxSlaveUnits || index > 15)
    {
        return nullptr;
    }
    // GetSlaveUnitPort takes m_UnitsMutex itself; locking it here as well would deadlock, as
    // std::mutex is not recursive.
    tsBasePortProperty* port = GetSlaveUnitPort(static_cast<int>(unit), static_cast<int>(index));
    return port != nullptr ? &port->TakeOverPort() : nullptr;
}

void tsVEKSwitchV3::RebuildSlavePortList()
{
    // The node's own port array holds exactly the network ports (set once, when the model
    // sets its ports).
    std::vector<tsBasePortProperty*> ports;
    for (int i = 0; i < m_NetworkPortCount; ++i)
    {
        ports.push_back(&m_SwitchPorts[static_cast<std::size_t>(i)]);
    }
    RebuildPortLists(std::move(ports));
}

// ---- port index scheme ---------------------------------------------------------------------

tsBasePortProperty* tsVEKSwitchV3::GetPortProperty(int index) const
{
    // The index is unit-coded: 0x23 carries unit 2 and port 3. Network ports are not reached this
    // way, only through GetSwitchPortProperty.
    if (!IsPortIndexValid(index))
    {
        return nullptr;
    }
    return GetSlaveUnitPort(tsSlaveUnitPorts::UnitOf(index), tsSlaveUnitPorts::PortOf(index));
}

int tsVEKSwitchV3::FlatPortCount(int slot) const
{
    return m_Slaves[static_cast<std::size_t>(slot)].GetPortCount();
}

int tsVEKSwitchV3::GetUniverseRole(int number, int type) const
{
    for (const tsBasePortProperty* port : m_SlavePortList)
    {
        // The first port in list order with a role other than 0 decides; 0 means that no port has
        // one.
        if (const int role = port->GetUniverseRole(number, type); role != 0)
        {
            return role;
        }
    }
    return 0;
}

// ---- update list ---------------------------------------------------------------------------

void tsVEKSwitchV3::AddPropertyToUpdateList(const wxString& key, const wxString& lookupName)
{
    // Edits of a unit's ports are tried first; a key taken there must not be queued a second time
    // as the switch's own.
    if (QueueUnitEdit(key, lookupName))
    {
        return;
    }
    if (FindProperty(key) == nullptr)
    {
        // A port's verify names the port by its label and a setting: the port is written.
        for (int i = 0; i < m_NetworkPortCount; ++i)
        {
            const auto& port = m_SwitchPorts[static_cast<std::size_t>(i)];
            // The added space keeps a label such as Port 1 from matching a key that begins with
            // Port 10.
            if (key.StartsWith(port.GetLabel() + " "))
            {
                tsVEKNodeV3::AddPropertyToUpdateList(port.GetName(), lookupName);
                return;
            }
        }
    }
    tsVEKNodeV3::AddPropertyToUpdateList(key, lookupName);
}

void tsVEKSwitchV3::AddAllPropertiesToUpdateList()
{
    QueueOwnProperties();
    for (int u = 0; u < m_SlaveUnitCount; ++u)
    {
        const tsSlaveNodeProperty& unit = m_Slaves[static_cast<std::size_t>(u)];
        if (unit.GetSlaveNode() == nullptr)
        {
            continue;
        }
        for (int p = 0; p < unit.GetPortCount(); ++p)
        {
            // Ports count from 1 in the key, so p = 0 gives Port 1, joined to the unit's label
            // without a separator.
            gUpdatePropList.Entries().push_back(
                {this, unit.GetLabel() + wxString::Format("Port %d", p + 1), wxString()});
        }
    }
}

// ---- menus ---------------------------------------------------------------------------------

void tsVEKSwitchV3::AddMenuItems(wxMenu* menu)
{
    AppendRemoveUnitItem(menu);
    tsVEKNodeV3::AddMenuItems(menu);
    AppendViewOutputItems(menu);
}

void tsVEKSwitchV3::OnMenuCommand(wxCommandEvent& event, void* arg)
{
    if (event.GetId() == RemoveLastSlaveUnitCommandId)
    {
        RemoveLastSlaveUnit();
        NotifyChanged();
        return;
    }
    // Every command from this number up is taken as a view entry, and one that matches no port is
    // dropped rather than passed to the node.
    if (event.GetId() >= FirstViewOutputCommandId)
    {
        // The entries run as AppendViewOutputMenu made them: a heading per unit, then its
        // ports; each opens the view of that port of the unit's node.
        int id = FirstViewOutputCommandId;
        for (int u = 0; u < m_SlaveUnitCount; ++u)
        {
            tsVEKNode* node = m_UnitNodes[static_cast<std::size_t>(u)];
            if (node == nullptr)
            {
                continue;
            }
            // A heading uses up one number and an empty slot none. With units of 4 and 8 ports and
            // a first number F, the ports are F + 1 to F + 4 and F + 6 to F + 13, the second
            // heading being F + 5.
            const int first = id + 1;
            id = first + m_PortsPerUnit[static_cast<std::size_t>(u)];
            if (event.GetId() >= first && event.GetId() < id)
            {
                tsVEKNodeMenu(*node).ViewPort(event.GetId() - first, static_cast<wxWindow*>(arg));
                return;
            }
        }
        return;
    }
    tsVEKNodeV3::OnMenuCommand(event, arg);
}
