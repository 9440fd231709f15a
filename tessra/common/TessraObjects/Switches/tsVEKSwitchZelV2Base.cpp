// The V2 gigabit switch object: its properties in TLV order, slave units, the unit-coded port
// index, the update list, menus, the show file's units and the drawing.
#include "TessraObjects/Switches/tsVEKSwitchZelV2Base.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/pen.h>

#include "Object/kbObjectEvents.h"
#include "TessraObjects/Base/tsUpdatePropList.h"
#include "TessraObjects/NetworkItems/tsNetworkItemStatus.h"
#include "TessraObjects/NetworkItems/tsNetworkItemTexts.h"
#include "TessraObjects/Nodes/tsClickRegion.h"
#include "TessraObjects/Nodes/tsVEKNodePortDrawing.h"
#include "TessraObjects/Ports/tsBidirectionalPortProperty.h"
#include "TessraObjects/Switches/tsSlaveUnitPorts.h"
#include "TessraObjects/Switches/tsVEKSwitchZelModels.h"
#include "Theme/tsDrawingResources.h"

// Keeps the switch's property list, network ports, slave units and the links between them in step.
// Construction adds the properties first and the ports after them, through InitNetworkPorts;
// CreatePortProperties runs again whenever a unit is added or removed here, to rebuild the port
// lists and the slave-port choices. AddSlaveUnit fills the slots from 0 upwards and
// RemoveLastSlaveUnit empties them from the top, with m_SlaveUnitCount as the end. The two
// slave-port choices are the source from which UpdateSlaveLinks derives the links, on an edit and
// after loading.
wxIMPLEMENT_DYNAMIC_CLASS(tsVEKSwitchZelV2Base, tsVEKNodeV3);

namespace
{
wxPGChoices ZelV2NoSlavePort()
{
    wxPGChoices choices;
    choices.Add("None", 0);
    return choices;
}
} // namespace

tsVEKSwitchZelV2Base::tsVEKSwitchZelV2Base()
{
    // The order below fixes the TLV ids the device speaks.
    m_SerialNumber.Init(this, "Serial Number", wxString(), 0, 0);
    InsertPropertyInCategory(&m_SerialNumber, m_NodeInfoCategory.GetName());

    m_NetworkCategory.Init(this, _("Network"));
    AddProperty(&m_NetworkCategory);
    m_IpDynamicMode.Init(this, _("IP Dynamic Mode"), wxString(), 0, false);
    AddProperty(&m_IpDynamicMode);
    // Taken out of the place the base class gave it and added again, so that it comes between the
    // dynamic mode and the subnet mask.
    RemoveProperty(&m_IpAddressProperty);
    m_IpAddressProperty.SetValue(wxString());
    AddProperty(&m_IpAddressProperty);
    m_SubnetMask.Init(this, _("Subnet Mask"), wxString(), 0, wxString());
    AddProperty(&m_SubnetMask);
    m_Gateway.Init(this, _("Gateway"), wxString(), 0, wxString());
    AddProperty(&m_Gateway);

    m_SettingsCategory.Init(this, _("Settings"));
    AddProperty(&m_SettingsCategory);
    m_UdpControlPort.Init(this, _("UDP Control Port"), wxString(), 0, 0);
    AddProperty(&m_UdpControlPort);
    m_ControlVlan.Init(this, _("Control VLAN"), wxString(), 0, 1);
    AddProperty(&m_ControlVlan);
    // Both slave-port properties tell their owner of a change, which OnPropertyChanged needs to
    // move the links. Their real choices come with CreatePortProperties, once the ports exist.
    m_PrimarySlavePort.Init(this, "Primary Slave Port", wxString(), kbPROP_TELL_OWNER,
                            ZelV2NoSlavePort(), 0);
    AddProperty(&m_PrimarySlavePort);
    m_BackupSlavePort.Init(this, "Backup Slave Port", wxString(), kbPROP_TELL_OWNER,
                           ZelV2NoSlavePort(), 0);
    AddProperty(&m_BackupSlavePort);
    m_PortMirror.Init(this, _("Port Mirror"), _("Port Mirror"), 0);
    AddProperty(&m_PortMirror);

    m_NetworkPortsCategory.Init(this, _("Network Ports"));
    AddProperty(&m_NetworkPortsCategory);

    m_DescriptionProperty.m_Flags |= kbPROP_NO_TLV;
    m_NoteProperty.m_Flags |= kbPROP_NO_TLV;
    m_IpAddressProperty.m_Flags |= kbPROP_NO_TLV;
    m_Model.SetFamily(tsVEKNodeFamily::SwitchZelV2);
}

// Delegates first, because the ports go into the network category that the default constructor
// sets up.
tsVEKSwitchZelV2Base::tsVEKSwitchZelV2Base(const tsZelSwitchModel& model) : tsVEKSwitchZelV2Base()
{
    UseModel(model);
    std::vector<int> kinds(static_cast<std::size_t>(tsZelSwitchModels::PortCount(model)), 0);
    if (model.uplinks)
    {
        // The uplinks are the last two ports: 4 per row gives 10 ports, so indices 8 and 9 become
        // high-speed and the rest keep kind 0.
        kinds[kinds.size() - 2] = tsSwitchZelV2PortProperty::KindHighSpeed;
        kinds[kinds.size() - 1] = tsSwitchZelV2PortProperty::KindHighSpeed;
    }
    InitNetworkPorts(tsZelSwitchModels::PortLabels(model.perRow, model.uplinks), kinds);
}

tsVEKSwitchZelV2Base::~tsVEKSwitchZelV2Base()
{
    RemoveAllSlaveUnits();
    for (tsSwitchZelV2PortProperty& port : m_SwitchPorts)
    {
        port.DropVlan(nullptr);
    }
}

void tsVEKSwitchZelV2Base::InitNetworkPorts(const wxArrayString& labels, const std::vector<int>& kinds)
{
    InitPorts(m_SwitchPorts, labels, kinds, m_NetworkPortsCategory.GetName());
    // Comes after InitPorts, as it builds its lists and choices from the first m_NetworkPortCount
    // ports.
    CreatePortProperties(wxString());
    m_PortMirror.SetSwitch(this);
}

tsSwitchZelV2PortProperty* tsVEKSwitchZelV2Base::GetSwitchPortProperty(int index) const
{
    return NetworkPortAt(m_SwitchPorts, index);
}

int tsVEKSwitchZelV2Base::GetPortLinkSpeed(int index) const
{
    return index >= 0 && index < MaxNetworkPorts ? m_LinkSpeeds[static_cast<std::size_t>(index)] : 0;
}

void tsVEKSwitchZelV2Base::CreatePortProperties(const wxString&)
{
    // The port array holds the network ports, in list order.
    const auto network =
        std::span(m_SwitchPorts).first(static_cast<std::size_t>(m_NetworkPortCount));
    std::vector<tsBasePortProperty*> ports;
    std::transform(network.begin(), network.end(), std::back_inserter(ports),
                   [](tsSwitchZelV2PortProperty& port) { return &port; });
    RebuildPortLists(std::move(ports));
    // The last two ports are the uplinks, never a link to the units.
    const auto fill = [this](kbEnumProperty& property)
    {
        // The chosen value is saved here and set again after the choices are replaced, so a
        // rebuild keeps the user's choice.
        const int value = property.GetValue();
        wxPGChoices& choices = property.GetChoices();
        choices = wxPGChoices();
        choices.Add("None", 0);
        // Formatted once for every switch.
        static const wxArrayString labels = []
        {
            wxArrayString list;
            for (int n = 1; n <= MaxNetworkPorts; ++n)
            {
                list.Add(wxString::Format("Port %d", n));
            }
            return list;
        }();
        // A 10-port switch offers Port 1 to Port 8 and an 18-port one Port 1 to Port 16. The
        // choice value is the port number, with 0 for None.
        for (int n = 1; n <= m_NetworkPortCount - 2; ++n)
        {
            choices.Add(labels[static_cast<std::size_t>(n - 1)], n);
        }
        property.SetValue(value);
    };
    fill(m_PrimarySlavePort);
    fill(m_BackupSlavePort);
}

// Clears the old links before it sets the new ones, so a port that changes from primary to backup
// ends with its new role. Clearing last would wipe the link just set.
void tsVEKSwitchZelV2Base::UpdateSlaveLinks()
{
    for (int i = 0; i < m_NetworkPortCount; ++i)
    {
        auto& port = m_SwitchPorts[static_cast<std::size_t>(i)];
        if (port.GetSlaveLink().StartsWith("Slave "))
        {
            port.ClearSlaveLink(GetControlVlanId());
        }
    }
    // The primary wins a tie: with both at 3, the backup goes back to None. Both at None passes
    // this test too and changes nothing.
    if (m_BackupSlavePort.GetValue() == m_PrimarySlavePort.GetValue())
    {
        m_BackupSlavePort.SetValue(0);
    }
    NotifyChanged();
    // The value counts ports from 1, so Port 3 is index 2, and None becomes index -1.
    if (tsSwitchZelV2PortProperty* port = GetSwitchPortProperty(m_PrimarySlavePort.GetValue() - 1))
    {
        port->SetSlaveLink(true, GetControlVlanId());
    }
    if (tsSwitchZelV2PortProperty* port = GetSwitchPortProperty(m_BackupSlavePort.GetValue() - 1))
    {
        port->SetSlaveLink(false, GetControlVlanId());
    }
}

// ---- VLANs ---------------------------------------------------------------------------------

void tsVEKSwitchZelV2Base::RemoveVlan(tsVLAN* vlan)
{
    if (vlan == nullptr)
    {
        return;
    }
    for (tsSwitchZelV2PortProperty& port : m_SwitchPorts)
    {
        port.DropVlan(vlan);
    }
}

void tsVEKSwitchZelV2Base::SetVlanList(const kbObjectWithPropertiesPool* vlans)
{
    // Only a Fixed VLAN port belongs to its VLAN.
    for (int i = 0; i < m_NetworkPortCount; ++i)
    {
        auto& port = m_SwitchPorts[static_cast<std::size_t>(i)];
        if (port.GetMode() == tsSwitchZelV2PortProperty::FixedVlan)
        {
            port.AttachVlan(vlans);
        }
    }
}

void tsVEKSwitchZelV2Base::LinkVlanToPorts(tsVLAN* vlan)
{
    if (vlan == nullptr)
    {
        return;
    }
    // AttachVlan takes a pool, so the single VLAN is wrapped in one. Ports already joined to this
    // VLAN are skipped.
    kbObjectWithPropertiesPool one;
    one.push_back(vlan);
    for (int i = 0; i < m_NetworkPortCount; ++i)
    {
        auto& port = m_SwitchPorts[static_cast<std::size_t>(i)];
        if (port.GetMode() == tsSwitchZelV2PortProperty::FixedVlan &&
            port.GetVlanId() == vlan->GetVlanId() && port.GetVlanMembership() != vlan)
        {
            port.AttachVlan(&one);
        }
    }
}

// ---- slave units ---------------------------------------------------------------------------

bool tsVEKSwitchZelV2Base::AddSlaveUnit(tsVEKNode* node, const wxString& name)
{
    if (node == nullptr)
    {
        return false;
    }
    // The next free slot is the count itself; when all slots are taken, the node goes to
    // RefuseUnit instead.
    const int i = m_SlaveUnitCount;
    if (i >= MaxSlaveUnits)
    {
        return RefuseUnit(node);
    }
    const std::size_t s = static_cast<std::size_t>(i);
    const wxString unitName = name.empty() ? SlaveUnitName(i) : name;
    m_UnitNames[s] = unitName;
    // Derived from the slot alone, so a unit's category starts from the same counter however often
    // units were added and removed before.
    m_CategoryCounter = FirstUnitCategoryId - 1 + i;
    m_UnitCategories[s].Init(this, unitName);
    AddProperty(&m_UnitCategories[s]);
    InitSlaveProperty(i, node, unitName);
    AddProperty(&m_Slaves[s]);
    m_PortsPerUnit[s] = node->Ports().Count();
    // Raised before CreatePortProperties rebuilds the lists, since GetSlaveUnit returns null for
    // slots at or above the count.
    m_SlaveUnitCount = i + 1;
    if (auto* unit = dynamic_cast<tsVEKNodeV3*>(node))
    {
        unit->SetMasterUnit(this);
    }
    CreatePortProperties(wxString());
    return true;
}

void tsVEKSwitchZelV2Base::RemoveLastSlaveUnit()
{
    if (m_SlaveUnitCount <= 0)
    {
        return;
    }
    --m_SlaveUnitCount;
    const std::size_t s = static_cast<std::size_t>(m_SlaveUnitCount);
    // Read straight from the slot, as the count is already lowered and GetSlaveUnit would return
    // null. It has to happen before Init gives the slot an empty description, and the delete waits
    // until the slot's properties are out of the list.
    tsVEKNode* node = m_Slaves[s].GetSlaveNode();
    m_PortsPerUnit[s] = 0;
    RemoveProperty(&m_UnitCategories[s]);
    RemoveProperty(&m_Slaves[s]);
    m_Slaves[s].Init(tsSlaveDescription{});
    delete node;
    CreatePortProperties(wxString());
    NotifyChanged();
}

tsVEKNode* tsVEKSwitchZelV2Base::GetSlaveUnit(int slot) const
{
    return slot >= 0 && slot < m_SlaveUnitCount ? m_Slaves[static_cast<std::size_t>(slot)].GetSlaveNode()
                                                : nullptr;
}

void tsVEKSwitchZelV2Base::UpdateSlaveUnitStatus()
{
    bool changed = false;
    for (int u = 0; u < MaxSlaveUnits; ++u)
    {
        const std::size_t s = static_cast<std::size_t>(u);
        const tsVEKNode* node = m_Slaves[s].GetSlaveNode();
        if (node == nullptr)
        {
            continue;
        }
        // RelabelUnit stands left of || so that it runs for every unit, even after a change was
        // found.
        changed =
            RelabelUnit(m_UnitCategories[s], *node, SlaveUnitName(u), LostSuffix) || changed;
    }
    changed = FollowUnits(AllSlaveUnitsOnline(), false) || changed;
    if (changed)
    {
        NotifyChanged();
    }
}

// ---- port index scheme ---------------------------------------------------------------------

tsBasePortProperty* tsVEKSwitchZelV2Base::GetPortProperty(int index) const
{
    if (!IsPortIndexValid(index))
    {
        return nullptr;
    }
    // The index codes both a unit slot and a port within it. A valid index can still name a slot
    // without a unit, which gives null.
    const tsVEKNode* node = GetSlaveUnit(tsSlaveUnitPorts::UnitOf(index));
    return node != nullptr ? node->Ports().At(tsSlaveUnitPorts::PortOf(index)) : nullptr;
}

int tsVEKSwitchZelV2Base::GetUniverseRole(int number, int type) const
{
    // The first nonzero role found wins, in slot order and then port order; 0 means that no unit
    // port has one.
    for (int u = 0; u < m_SlaveUnitCount; ++u)
    {
        const tsVEKNode* node = GetSlaveUnit(u);
        if (node == nullptr)
        {
            continue;
        }
        for (const tsBasePortProperty* port : node->Ports().List())
        {
            if (const int role = port->GetUniverseRole(number, type); role != 0)
            {
                return role;
            }
        }
    }
    return 0;
}

// ---- update list ---------------------------------------------------------------------------

void tsVEKSwitchZelV2Base::AddPropertyToUpdateList(const wxString& key, const wxString& lookupName)
{
    // QueueUnitEdit gets the first look; only an edit it doesn't take is queued as the switch's
    // own.
    if (!QueueUnitEdit(key, lookupName))
    {
        tsVEKNodeV3::AddPropertyToUpdateList(key, lookupName);
    }
}

void tsVEKSwitchZelV2Base::AddAllPropertiesToUpdateList()
{
    QueueOwnProperties();
    for (int u = 0; u < m_SlaveUnitCount; ++u)
    {
        // Unit ports go after the switch's own properties, one entry for each: slot 0 with p = 0
        // queues "Unit APort 1", slot 1 with p = 3 queues "Unit BPort 4".
        for (int p = 0; p < m_PortsPerUnit[static_cast<std::size_t>(u)]; ++p)
        {
            gUpdatePropList.Entries().push_back(
                {this, wxString::Format("Unit %cPort %d", static_cast<char>('A' + u), p + 1), wxString()});
        }
    }
}

// ---- menus, summary, list ------------------------------------------------------------------

void tsVEKSwitchZelV2Base::AddMenuItems(wxMenu* menu)
{
    AppendRemoveUnitItem(menu);
    if (menu != nullptr)
    {
        menu->Append(TlvTestCommandId, _("TLV Test"), _("Test"));
    }
    tsVEKNodeV3::AddMenuItems(menu);
    AppendViewOutputItems(menu);
}

void tsVEKSwitchZelV2Base::OnMenuCommand(wxCommandEvent& event, void* arg)
{
    if (event.GetId() == RemoveLastSlaveUnitCommandId)
    {
        RemoveLastSlaveUnit();
        return;
    }
    if (event.GetId() == TlvTestCommandId)
    {
        StartReadConfig();
        return;
    }
    tsVEKNodeV3::OnMenuCommand(event, arg);
}

void tsVEKSwitchZelV2Base::OnPropertyChanged(const wxString& key)
{
    if (key == m_PrimarySlavePort.GetName() || key == m_BackupSlavePort.GetName())
    {
        // The mode and VLAN id of every network port are noted before the links change, so that
        // the comparison below finds the ports affected, such as the old and the new primary port.
        std::array<std::pair<int, int>, MaxNetworkPorts> before{};
        for (int i = 0; i < m_NetworkPortCount; ++i)
        {
            const auto& port = m_SwitchPorts[static_cast<std::size_t>(i)];
            before[static_cast<std::size_t>(i)] = {port.GetMode(), port.GetVlanId()};
        }
        UpdateSlaveLinks();
        NotifyChanged();
        // A port that became or stopped being a slave link goes to the device with the
        // setting, or the switch and the program would disagree from then on.
        for (int i = 0; i < m_NetworkPortCount; ++i)
        {
            const auto& port = m_SwitchPorts[static_cast<std::size_t>(i)];
            if (before[static_cast<std::size_t>(i)] != std::pair<int, int>{port.GetMode(), port.GetVlanId()})
            {
                tsVEKNodeV3::AddPropertyToUpdateList(port.GetName(), wxString());
            }
        }
    }
    tsVEKNodeV3::OnPropertyChanged(key);
    // The address moved out of "Generic": the node base does not see its edits.
    if (key == m_IpAddressProperty.GetName() && IsIpAddressTextValid())
    {
        // Only text that passes the validity test is taken over, so an invalid entry leaves the
        // address in use unchanged.
        SetIpAddress(ParseIpAddress(GetIpAddressText()));
        m_TakeOver->Sync();
    }
}

void tsVEKSwitchZelV2Base::DrawObjectDetails(wxGraphicsContext*, float, bool) {}

void tsVEKSwitchZelV2Base::DrawPorts(wxGraphicsContext* gc, const wxFont& font,
                                     const tsClickRegion& region, double scale, bool after)
{
    if (gc == nullptr || region.m_Kind != tsClickRegion::SwitchPort)
    {
        return;
    }
    const auto* port = dynamic_cast<const tsSwitchZelV2PortProperty*>(region.m_Port);
    if (port == nullptr)
    {
        return;
    }
    // Port 1 at scale 1 gives x = 188, just inside its region, which starts at 187; each further
    // front port adds 62.
    const double x = std::trunc((region.m_Number * 62 + 126) * scale);
    const double y = std::trunc(55 * scale);
    // With after set only the speed label is drawn, otherwise only the coloured square, so the
    // label needs the later call to lie on top.
    if (after)
    {
        tsVEKNodePortDrawing::DrawSpeedLabel(gc, port->GetLinkSpeedMbps(),
                                             std::trunc(x + 6 * scale), std::trunc(y + 16 * scale),
                                             scale, font);
        return;
    }
    const wxColour colour = port->GetPortColour();
    gc->SetBrush(wxBrush(colour));
    gc->SetPen(wxPen(colour, 1));
    // Truncated before multiplying, so the side is a multiple of 6: 36 at scale 1, and 24 at scale
    // 0.75, where 4.5 becomes 4.
    const double side = 6 * std::trunc(6 * scale);
    gc->DrawRectangle(x - 2, y - 2, side, side);
}

// ---- show file -----------------------------------------------------------------------------

void tsVEKSwitchZelV2Base::LoadChildrenFromXml(wxXmlNode* element)
{
    tsVEKSwitchUnitBase::LoadChildrenFromXml(element);
    // The links are derived from the two slave-port choices, so they are set again once the
    // children are loaded.
    UpdateSlaveLinks();
}
