/*
 * Answers the program's questions about a device's model by asking the rule the model set in
 * m_Rules and, where that rule is empty, giving the plain node's answer. The object stores no
 * answers: the Item Type, software version and ports are read through references at each call, so
 * it must not outlive the device. The firmware check builds on the name worked out here.
 */
#include "TessraObjects/Nodes/tsVEKModelDescription.h"

#include "Object/kbStringProperty.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Nodes/tsVEKNodePorts.h"
#include "TessraObjects/Ports/tsBasePortProperty.h"

tsVEKModelDescription::tsVEKModelDescription(const tsNetworkItem& device,
                                             const kbStringProperty& softwareVersion,
                                             const tsVEKNodePorts& ports)
    : m_Device(device), m_SoftwareVersion(softwareVersion), m_Ports(ports)
{
}

wxString tsVEKModelDescription::Name() const
{
    const wxString type = m_Device.GetItemType();
    if (m_Rules.name)
    {
        return m_Rules.name(type);
    }
    // With eleven characters or fewer nothing is left for a name; the empty result makes
    // IsInModelList answer -1.
    if (type.length() <= 11)
    {
        return wxString();
    }
    // Skips eleven characters and stops at the first blank, so "12345678901Abc 8" gives "abc".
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
    // The true asks for a case-sensitive match, so plain names, being lower case, match only
    // lower-case families.
    return families.Index(model, true) != wxNOT_FOUND ? 1 : -1;
}

void tsVEKModelDescription::SettingsSummary(wxArrayString& lines) const
{
    if (m_Rules.summary)
    {
        m_Rules.summary(lines);
        return;
    }
    // Only the plain summary empties the list; a model's rule gets it as the caller passed it.
    lines.clear();
    for (const tsBasePortProperty* port : m_Ports.List())
    {
        const wxString detail = port->GetAlias();
        if (detail.empty())
        {
            lines.push_back(port->GetLabel() + ": " + port->GetShortcutText());
        }
        else
        {
            lines.push_back(port->GetLabel() + " (" + detail + "): " + port->GetShortcutText());
        }
    }
}

bool tsVEKModelDescription::CanViewOutput() const
{
    // Calling an empty std::function throws, hence the test before the call here and in the
    // methods below.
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
