#include "TessraObjects/Nodes/tsVEKModelDescription.h"

#include "Object/kbStringProperty.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"

tsVEKModelDescription::tsVEKModelDescription(const tsNetworkItem& device,
                                             const kbStringProperty& softwareVersion)
    : m_Device(device), m_SoftwareVersion(softwareVersion)
{
}

wxString tsVEKModelDescription::Name() const
{
    const wxString type = m_Device.GetItemType();
    if (m_Rules.name)
    {
        return m_Rules.name(type);
    }
    if (type.length() <= 11)
    {
        return wxString();
    }
    return type.Mid(11).BeforeFirst(' ').Lower();
}

int tsVEKModelDescription::IsInModelList(const wxArrayString& families, const wxArrayString&) const
{
    if (m_SoftwareVersion.GetValue() == "-")
    {
        return 1;
    }
    const wxString model = Name();
    if (model.empty())
    {
        return -1;
    }
    return families.Index(model, true) != wxNOT_FOUND ? 1 : -1;
}

bool tsVEKModelDescription::CanViewOutput() const
{
    return m_Rules.viewOutput && m_Rules.viewOutput();
}

int tsVEKModelDescription::SlaveUnitCount() const
{
    return m_Rules.slaveUnitCount ? m_Rules.slaveUnitCount() : 0;
}

tsNetworkItem* tsVEKModelDescription::SlaveUnit(int index) const
{
    return m_Rules.slaveUnit ? m_Rules.slaveUnit(index) : nullptr;
}

void tsVEKModelDescription::RemoveSlaveUnits() const
{
    if (m_Rules.removeSlaveUnits)
    {
        m_Rules.removeSlaveUnits();
    }
}
