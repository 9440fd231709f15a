#include "TessraObjects/Switches/tsVEKSwitchUnitBase.h"

#include <wx/listctrl.h>

#include "Object/kbCategoryProperty.h"
#include "Object/kbObjectEvents.h"
#include "TessraObjects/NetworkItems/tsNetworkItemStatus.h"
#include "TessraObjects/Ports/tsBasePortProperty.h"

tsVEKSwitchUnitBase::tsVEKSwitchUnitBase()
{
    m_NodePorts.Scheme().label = [this](int index) { return GetPortLabel(index); };
    m_NodePorts.Scheme().nextRdmOutput = [this](int index) { return GetNextPortIndex(index); };
    m_NodePorts.Scheme().reportedCount = [this] { return m_NetworkPortCount; };
    m_NodePorts.Scheme().at = [this](int index) { return GetPortProperty(index); };
    m_NodePorts.Scheme().number = [this](int index) { return GetPortNumber(index); };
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
    return ((u + 1) << 4) | m_Slaves[static_cast<std::size_t>(u)].FindPort(port);
}

wxString tsVEKSwitchUnitBase::GetPortLabel(int index) const
{
    return tsSlaveUnitPorts::Label(index);
}

int tsVEKSwitchUnitBase::GetNextPortIndex(int index) const
{
    return tsSlaveUnitPorts::NextRdmOutput(index, m_SlaveUnitCount, m_PortsPerUnit,
                                           [this](int i) { return Ports().At(i); });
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

bool tsVEKSwitchUnitBase::QueueUnitEdit(const wxString& key, const wxString& lookupName)
{
    if (!key.StartsWith("Unit_"))
    {
        return false;
    }
    const wxString portKey = tsSlaveUnitPorts::TakeChangedPortKey(FindProperty(key));
    if (!portKey.empty())
    {
        tsVEKNodeV3::AddPropertyToUpdateList(portKey, lookupName);
    }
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

void tsVEKSwitchUnitBase::FillListItem(const wxString& columnName, wxListItem& item)
{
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
    if (wanted.empty() || category.GetLabel() == wanted)
    {
        return false;
    }
    category.SetLabel(wanted);
    return true;
}

bool tsVEKSwitchUnitBase::FollowUnits(bool allOnline, bool missingFromOnlineOnly)
{
    if (allOnline && m_Status == tsNetworkItemStatus::SlaveUnitsMissing)
    {
        m_Status = tsNetworkItemStatus::Online;
        return true;
    }
    const bool leave = missingFromOnlineOnly ? m_Status == tsNetworkItemStatus::Online
                                             : m_Status != tsNetworkItemStatus::SlaveUnitsMissing;
    if (!allOnline && leave)
    {
        m_Status = tsNetworkItemStatus::SlaveUnitsMissing;
        return true;
    }
    return false;
}
