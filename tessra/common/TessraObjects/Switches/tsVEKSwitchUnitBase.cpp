/*
 * Lets a switch present the ports of its slave units next to its own network ports. The
 * constructor installs callbacks in the node's port numbering and model description, so that
 * generic node code reaches the units through this class; the destructor takes them out again. The
 * derived class stores units and ports and supplies GetSlaveUnit, GetPortProperty, AddSlaveUnit
 * and RemoveLastSlaveUnit. Most methods here work from m_SlaveUnitCount and m_PortsPerUnit, which
 * must be up to date before the port lists are rebuilt. Loading from XML adds the units in slot
 * order, and status changes feed back through RelabelUnit and FollowUnits.
 */
#include "TessraObjects/Switches/tsVEKSwitchUnitBase.h"

#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/xml/xml.h>

#include "Object/kbCategoryProperty.h"
#include "Object/kbObjectEvents.h"
#include "TessraObjects/Base/tsUpdatePropList.h"
#include "TessraObjects/NetworkItems/tsNetworkItemLookup.h"
#include "TessraObjects/NetworkItems/tsNetworkItemStatus.h"
#include "TessraObjects/Nodes/tsNodeModelKit.h"
#include "TessraObjects/Ports/tsBasePortProperty.h"
#include "TessraObjects/Switches/tsVEKSwitchZelModels.h"

wxString SlaveUnitName(int slot)
{
    // LoadChildrenFromXml derives the element names it looks for from this text, so a changed
    // wording would leave the units of saved shows unfound.
    return wxString::Format("Unit %c", static_cast<char>('A' + slot));
}

tsVEKSwitchUnitBase::tsVEKSwitchUnitBase()
{
    m_Model.SetPortStatusReport(true);
    m_Rdm.SetCapable(true);
    m_StatusLed = true;
    m_SerialLedType = true;
    m_IdProperty.m_Flags = kbPROP_COLUMN;
    // The one port order the RDM walk, the views and the take-over side go by.
    tsVEKNodePorts::Numbering& scheme = m_NodePorts.Scheme();
    // These callbacks hold this and some end in pure virtual methods such as GetPortProperty, so
    // none may run before the derived class is constructed or after it is destroyed. They read the
    // unit and port counts at the time of the call, so adding or removing a unit needs no new
    // registration.
    scheme.label = [this](int index) { return GetPortLabel(index); };
    scheme.nextRdmOutput = [this](int index)
    {
        return tsSlaveUnitPorts::NextRdmOutput(index, m_SlaveUnitCount, m_PortsPerUnit,
                                               [this](int i) { return GetPortProperty(i); });
    };
    scheme.reportedCount = [this] { return m_NetworkPortCount; };
    scheme.at = [this](int index) { return GetPortProperty(index); };
    scheme.number = [this](int index) { return GetPortNumber(index); };
    m_NodePorts.SetPresetMask(0);
    m_Model.Scheme().viewOutput = [this] { return CanViewOutput(); };
    m_Model.Scheme().slaveUnitCount = [this] { return m_SlaveUnitCount; };
    m_Model.Scheme().slaveUnit = [this](int slot) -> tsNetworkItem* { return GetSlaveUnit(slot); };
    m_Model.Scheme().removeSlaveUnits = [this] { RemoveSlaveUnits(); };
    m_Model.Scheme().summary = [this](wxArrayString& lines) { GetSettingsSummary(lines); };
}

tsVEKSwitchUnitBase::~tsVEKSwitchUnitBase()
{
    // What the node's destructor reaches (a view that forgets the device asks for its
    // units) gets the plain node's answers, as a base's own calls would.
    m_NodePorts.Scheme() = {};
    m_Model.Scheme() = {};
}

void tsVEKSwitchUnitBase::UseModel(const tsZelSwitchModel& model)
{
    // Only the pointer is kept, so the row must outlive the switch. Until this is set, the class
    // name, pictures and click regions come from tsVEKNodeV3.
    m_ZelModel = &model;
    SetItemType(model.itemType);
    SetOemCode(model.oemCode);
}

wxString tsVEKSwitchUnitBase::GetModelClassName() const
{
    return m_ZelModel != nullptr ? wxString(m_ZelModel->className)
                                 : tsVEKNodeV3::GetModelClassName();
}

wxString tsVEKSwitchUnitBase::GetFrontSvg()
{
    return m_ZelModel != nullptr && m_ZelModel->frontPicture != nullptr
               ? tsNodeModelKit::LoadPicture(m_ZelModel->frontPicture)
               : tsVEKNodeV3::GetFrontSvg();
}

wxString tsVEKSwitchUnitBase::GetBackSvg()
{
    return m_ZelModel != nullptr && m_ZelModel->backPicture != nullptr
               ? tsNodeModelKit::LoadPicture(m_ZelModel->backPicture)
               : tsVEKNodeV3::GetBackSvg();
}

void tsVEKSwitchUnitBase::FillClickRegions(tsClickRegionList& regions)
{
    // The condition matches the one in GetFrontSvg, so a switch that shows the node's own front
    // picture also gets the node's own regions.
    if (m_ZelModel == nullptr || m_ZelModel->frontPicture == nullptr)
    {
        tsVEKNodeV3::FillClickRegions(regions);
        return;
    }
    // The node's port array holds exactly the network ports, in port order.
    const auto portAt = [this](int port) -> tsBasePortProperty*
    {
        // The list is read when a port is asked for, and a position past its end gives null rather
        // than an access outside the vector.
        const std::vector<tsBasePortProperty*>& ports = m_NodePorts.List();
        return port >= 0 && port < static_cast<int>(ports.size())
                   ? ports[static_cast<std::size_t>(port)]
                   : nullptr;
    };
    tsZelSwitchModels::FillClickRegions(regions, this, m_ZelModel->perRow, m_ZelModel->rearX,
                                        m_ZelModel->x1, portAt);
}

void tsVEKSwitchUnitBase::OnHeldBy(kbPool& pool)
{
    tsVEKSwitchBase<tsVEKNodeV3>::OnHeldBy(pool);
    for (int u = 0; u < m_SlaveUnitCount; ++u)
    {
        tsVEKNode* unit = GetSlaveUnit(u);
        // A unit that already has an undo controller keeps it; just those without one take the
        // switch's.
        if (unit != nullptr && unit->GetUndoController() == nullptr)
        {
            unit->SetUndoController(GetUndoController());
        }
    }
}

void tsVEKSwitchUnitBase::RemoveSlaveUnits()
{
    // The list holds plain pointers to ports of the units, so it is emptied before the units go.
    m_SlavePortList.clear();
    // The loop ends only because RemoveLastSlaveUnit lowers m_SlaveUnitCount; an override that
    // left the count unchanged would hang here.
    while (m_SlaveUnitCount > 0)
    {
        RemoveLastSlaveUnit();
    }
}

bool tsVEKSwitchUnitBase::AllSlaveUnitsOnline() const
{
    for (int u = 0; u < m_SlaveUnitCount; ++u)
    {
        const tsVEKNode* node = GetSlaveUnit(u);
        // An empty slot does not count as offline, and a switch without units gives true.
        if (node != nullptr && node->GetStatus() != tsNetworkItemStatus::Online)
        {
            return false;
        }
    }
    return true;
}

bool tsVEKSwitchUnitBase::RefuseUnit(tsVEKNode* node)
{
    SendMessage(_("Message"), _("Too much slave units for this master. Please select a "
                                "different master unit."));
    // The node is gone after this call, so a caller must not touch it again. The constant false
    // lets AddSlaveUnit pass the result straight on.
    delete node;
    return false;
}

void tsVEKSwitchUnitBase::InitSlaveProperty(int slot, tsVEKNode* node, const wxString& name)
{
    tsSlaveDescription description;
    description.master = this;
    description.name = name;
    description.slave = node;
    description.flags = kbPROP_TELL_OWNER;
    // The count is taken from the node as it is now, so the node must have its ports before it is
    // placed. The slot is used unchecked as an array index and must be from 0 to 14.
    description.portCount = node->Ports().Count();
    description.unitNumber = slot;
    m_Slaves[static_cast<std::size_t>(slot)].Init(description);
}

tsBasePortProperty* tsVEKSwitchUnitBase::GetBasePortProperty(int flatIndex) const
{
    // A flat index counts through the units without gaps, unlike the unit-coded index. With 4
    // ports in unit A and 8 in unit B, flat index 5 is the second port of unit B.
    const auto spot = tsSlaveUnitPorts::Locate(flatIndex, m_SlaveUnitCount,
                                               [this](int u) { return FlatPortCount(u); });
    const tsVEKNode* node = spot.unit >= 0 ? GetSlaveUnit(spot.unit) : nullptr;
    return node != nullptr ? node->Ports().At(spot.port) : nullptr;
}

int tsVEKSwitchUnitBase::GetPortNumber(int flatIndex) const
{
    const auto spot = tsSlaveUnitPorts::Locate(flatIndex, m_SlaveUnitCount,
                                               [this](int u) { return FlatPortCount(u); });
    // Turns the flat index into the unit-coded one: the second port of unit B (slot 1, port 1)
    // becomes (2 << 4) | 1 = 33. Unit-coded values start at 16, so 0 cannot be mistaken for a
    // unit's port.
    return spot.unit >= 0 && GetSlaveUnit(spot.unit) != nullptr ? SlavePortIndex(spot.unit, spot.port)
                                                                : 0;
}

int tsVEKSwitchUnitBase::NextSlavePortIndex(int index) const
{
    return tsSlaveUnitPorts::Next(index, m_SlaveUnitCount, m_PortsPerUnit);
}

bool tsVEKSwitchUnitBase::IsPortIndexInRange(int index) const
{
    return tsSlaveUnitPorts::InRange(index, m_SlaveUnitCount, m_PortsPerUnit);
}

bool tsVEKSwitchUnitBase::IsPortIndexValid(int index) const
{
    // The range test comes first, so GetSlaveUnit is not asked for a slot worked out from an index
    // outside the scheme.
    return IsPortIndexInRange(index) && GetSlaveUnit(tsSlaveUnitPorts::UnitOf(index)) != nullptr;
}

int tsVEKSwitchUnitBase::FindSlaveUnit(const tsBasePortProperty* port) const
{
    return tsSlaveUnitPorts::FindUnit(m_Slaves, m_SlaveUnitCount, port);
}

int tsVEKSwitchUnitBase::GetPortIndex(const tsBasePortProperty* port) const
{
    const int u = FindSlaveUnit(port);
    if (u < 0)
    {
        return -1;
    }
    // The slot is raised by one to keep values below 16 free for network ports: the fourth port of
    // unit B gives (2 << 4) | 3 = 35. The port part has four bits, so it must stay below 16. A
    // port that belongs to no unit, a network port included, has already given -1.
    return ((u + 1) << 4) | m_Slaves[static_cast<std::size_t>(u)].FindPort(port);
}

wxString tsVEKSwitchUnitBase::GetPortLabel(int index) const
{
    return tsSlaveUnitPorts::Label(index);
}

tsBasePortProperty* tsVEKSwitchUnitBase::FindPortProperty(const wxString& key) const
{
    return tsSlaveUnitPorts::PortOfKey(FindProperty(key), key);
}

wxString tsVEKSwitchUnitBase::ResolveItemName(const wxString& key) const
{
    if (!key.StartsWith("Unit_"))
    {
        return key;
    }
    return tsSlaveUnitPorts::ResolveUnitKey(FindProperty(key), key);
}

void tsVEKSwitchUnitBase::RebuildPortLists(std::vector<tsBasePortProperty*> networkPorts)
{
    // Built anew from the current units, so this has to run after the unit count, the nodes and
    // m_PortsPerUnit have changed. Empty slots and null ports are skipped, so a position in this
    // list is not a unit-coded index.
    m_SlavePortList.clear();
    for (int u = 0; u < m_SlaveUnitCount; ++u)
    {
        const tsVEKNode* node = GetSlaveUnit(u);
        if (node == nullptr)
        {
            continue;
        }
        for (int p = 0; p < m_PortsPerUnit[static_cast<std::size_t>(u)]; ++p)
        {
            if (tsBasePortProperty* port = node->Ports().At(p))
            {
                m_SlavePortList.push_back(port);
            }
        }
    }
    m_NodePorts.Assign(std::move(networkPorts));
}

void tsVEKSwitchUnitBase::QueueOwnProperties()
{
    for (kbProperty* property : GetProperties())
    {
        // The entries go straight into the shared update list, without passing through
        // AddPropertyToUpdateList.
        if (!property->IsCategory() && !property->GetName().StartsWith("Unit_"))
        {
            gUpdatePropList.Entries().push_back({this, property->GetName(), wxString()});
        }
    }
}

bool tsVEKSwitchUnitBase::QueueUnitEdit(const wxString& key, const wxString& lookupName)
{
    if (!key.StartsWith("Unit_"))
    {
        return false;
    }
    const wxString portKey = tsSlaveUnitPorts::TakeChangedPortKey(FindProperty(key));
    if (!portKey.empty())
    {
        // The base version is named explicitly, so an override of AddPropertyToUpdateList can call
        // this method without coming back to itself.
        tsVEKNodeV3::AddPropertyToUpdateList(portKey, lookupName);
    }
    // True even when no changed port was found: the key still belongs to a unit, and the caller
    // should not queue it as a setting of the switch.
    return true;
}

void tsVEKSwitchUnitBase::NotifyChanged()
{
    SendEvent(kbEVT_PROPERTY_CHANGED, nullptr, -1, wxString());
}

int tsVEKSwitchUnitBase::AppendViewOutputMenu(wxMenu* menu, int firstId)
{
    const auto unitAt = [this](int u) { return GetSlaveUnit(u); };
    const auto labelOf = [this](int index) { return Ports().Label(index); };
    return tsSlaveUnitPorts::AppendViewOutputMenu(menu, firstId, m_SlaveUnitCount, m_PortsPerUnit,
                                                  unitAt, labelOf);
}

void tsVEKSwitchUnitBase::AppendRemoveUnitItem(wxMenu* menu)
{
    if (menu != nullptr && m_SlaveUnitCount > 0)
    {
        menu->Append(RemoveLastSlaveUnitCommandId, _("Remove Last Slave Unit"),
                     _("Remove the last slave unit from this switch"));
    }
}

void tsVEKSwitchUnitBase::AppendViewOutputItems(wxMenu* menu)
{
    if (menu != nullptr && CanViewOutput())
    {
        // The parent menu takes ownership of the submenu once it is appended.
        auto* outputs = new wxMenu();
        AppendViewOutputMenu(outputs, FirstViewOutputCommandId);
        menu->AppendSubMenu(outputs, _("View Output"));
    }
}

void tsVEKSwitchUnitBase::GetSettingsSummary(wxArrayString& lines) const
{
    lines.Clear();
    // The node's port array holds exactly the network ports.
    for (const tsBasePortProperty* port : m_NodePorts.List())
    {
        lines.Add(port->GetLabel() + ": " + port->GetValueText());
    }
    tsSlaveUnitPorts::AppendUnitSummaries(lines, m_SlaveUnitCount,
                                          [this](int u) { return GetSlaveUnit(u); });
}

void tsVEKSwitchUnitBase::LoadChildrenFromXml(wxXmlNode* element)
{
    // The switch's own children are loaded first; the units follow from the same element.
    tsVEKNodeV3::LoadChildrenFromXml(element);
    if (element == nullptr)
    {
        return;
    }
    int slot = 0;
    wxString expected = kbProperty::MakeXmlName(SlaveUnitName(slot));
    // One pass over the siblings looks for a single name at a time. If unit B's element stood
    // before unit A's, it would be skipped while A is expected and not visited again.
    for (wxXmlNode* child = element->GetChildren(); child != nullptr && slot < MaxSlaveUnits;
         child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != expected)
        {
            continue;
        }
        // The unit element holds the unit node's own element.
        wxXmlNode* nodeElement = child->GetChildren();
        while (nodeElement != nullptr && nodeElement->GetType() != wxXML_ELEMENT_NODE)
        {
            nodeElement = nodeElement->GetNext();
        }
        tsVEKNode* node = nodeElement != nullptr
                              ? CreateFromTypeString(tsNetworkItemLookup::ReadItemType(nodeElement))
                              : nullptr;
        // A node that could not be created never reaches AddSlaveUnit, and a refused one has been
        // deleted by it, so leaving the loop needs no clean-up. Stopping here also keeps later
        // units from moving into an earlier slot.
        if (node == nullptr || !AddSlaveUnit(node, wxString()))
        {
            break;
        }
        // The node is placed before its settings are read, and the status is set after the load so
        // that it is the one that remains.
        node->LoadFromXml(nodeElement);
        node->SetStatus(tsNetworkItemStatus::LoadedFromFile);
        // The label stays until RelabelUnit sees the node online or lost, as other statuses leave
        // the heading alone.
        m_UnitCategories[static_cast<std::size_t>(slot)].SetLabel(SlaveUnitName(slot) +
                                                                  " - LOADED FROM FILE -");
        ++slot;
        expected = kbProperty::MakeXmlName(SlaveUnitName(slot));
    }
}

void tsVEKSwitchUnitBase::FillListItem(const wxString& columnName, wxListItem& item)
{
    // The base fills the item first, so that the image set below replaces the one it chose.
    tsVEKNodeV3::FillListItem(columnName, item);
    if (columnName == "GenericID" && m_Status == tsNetworkItemStatus::SlaveUnitsMissing)
    {
        item.SetImage(2);
    }
}

bool tsVEKSwitchUnitBase::RelabelUnit(kbCategoryProperty& category, const tsVEKNode& node,
                                      const wxString& name, const wxString& lostSuffix)
{
    wxString wanted;
    if (node.GetStatus() == tsNetworkItemStatus::Lost)
    {
        wanted = name + lostSuffix;
    }
    else if (node.GetStatus() == tsNetworkItemStatus::Online)
    {
        wanted = name;
    }
    // An empty text means that the status asks for no new label. Comparing with the present label
    // keeps the result false on repeated calls, so a caller can announce real changes only.
    if (wanted.empty() || category.GetLabel() == wanted)
    {
        return false;
    }
    category.SetLabel(wanted);
    return true;
}

bool tsVEKSwitchUnitBase::FollowUnits(bool allOnline, bool missingFromOnlineOnly)
{
    // Only the missing-units status is lifted here: a switch that is lost stays lost even when its
    // units are all online.
    if (allOnline && m_Status == tsNetworkItemStatus::SlaveUnitsMissing)
    {
        m_Status = tsNetworkItemStatus::Online;
        return true;
    }
    // Example with one unit offline: a lost switch keeps its status when missingFromOnlineOnly is
    // true, but changes to SlaveUnitsMissing when it is false. A switch already in that status
    // returns false either way.
    const bool leave = missingFromOnlineOnly ? m_Status == tsNetworkItemStatus::Online
                                             : m_Status != tsNetworkItemStatus::SlaveUnitsMissing;
    if (!allOnline && leave)
    {
        m_Status = tsNetworkItemStatus::SlaveUnitsMissing;
        return true;
    }
    return false;
}
