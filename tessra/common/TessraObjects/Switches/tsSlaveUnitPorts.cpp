/*
 * Walks, checks and labels unit-coded port indices, and translates between property keys and the
 * ports of a unit. Nothing is stored here: callers pass in the units and counts, and portsPerUnit
 * must have an entry for each of the unitCount units, as it is read without a size check. The key
 * functions take the property the caller has already looked up and handle a slave unit differently
 * from other properties.
 */
#include "TessraObjects/Switches/tsSlaveUnitPorts.h"

#include <wx/menu.h>

#include "Object/kbProperty.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "TessraObjects/Ports/tsBidirectionalPortProperty.h"
#include "TessraObjects/Switches/tsSlaveNodeProperty.h"

// Units with 2 and 1 ports are walked as -1, 0x10, 0x11, 0x20, -1.
int tsSlaveUnitPorts::Next(int index, int unitCount, std::span<const int> portsPerUnit)
{
    if (index == -1)
    {
        return Index(0, 0);
    }
    if (index == 0)
    {
        return -1;
    }
    const int u = (index >> 4) & 0x0F;
    // Entry u - 1 belongs to unit u, so this must precede the array read.
    if (u - 1 < 0 || u - 1 >= unitCount)
    {
        return -1;
    }
    if ((index & 0x0F) + 1 < portsPerUnit[static_cast<std::size_t>(u - 1)])
    {
        return index + 1;
    }
    if (u < unitCount)
    {
        return (u + 1) << 4;
    }
    return -1;
}

bool tsSlaveUnitPorts::InRange(int index, int unitCount, std::span<const int> portsPerUnit)
{
    // A unit part of 0 names no unit and would read entry -1 below.
    if (index < 0 || (index & 0xF0) == 0)
    {
        return false;
    }
    const int u = (index >> 4) & 0x0F;
    return u - 1 < unitCount && (index & 0x0F) < portsPerUnit[static_cast<std::size_t>(u - 1)];
}

// Index 0x23 has unit 2 and port 3, which gives "Port B-4".
wxString tsSlaveUnitPorts::Label(int index)
{
    const int unit = (index >> 4) & 0x0F;
    return wxString::Format("Port %c-%d", static_cast<char>('A' + unit - 1), (index & 0x0F) + 1);
}

bool tsSlaveUnitPorts::IsRdmOutput(const tsBasePortProperty& port)
{
    return port.IsOutput() && port.Rdm().GetMode() > 0;
}

int tsSlaveUnitPorts::FindUnit(std::span<const tsSlaveNodeProperty> units, int unitCount,
                               const tsBasePortProperty* port)
{
    for (int u = 0; u < unitCount; ++u)
    {
        if (units[static_cast<std::size_t>(u)].FindPort(port) >= 0)
        {
            return u;
        }
    }
    return -1;
}

// "Unit APort 2" ends in 2 and gives GetPort(1); a bare "Unit A" has no number and gives null. Any
// other property is taken as the port itself.
tsBasePortProperty* tsSlaveUnitPorts::PortOfKey(kbProperty* found, const wxString& key)
{
    if (auto* unit = dynamic_cast<tsSlaveNodeProperty*>(found))
    {
        long n = 0;
        if (!key.AfterLast(' ').ToLong(&n) || n < 1)
        {
            return nullptr;
        }
        return unit->GetPort(static_cast<int>(n) - 1);
    }
    return dynamic_cast<tsBasePortProperty*>(found);
}

wxString tsSlaveUnitPorts::TakeChangedPortKey(kbProperty* found)
{
    auto* unit = dynamic_cast<tsSlaveNodeProperty*>(found);
    if (unit == nullptr)
    {
        return wxString();
    }
    if (tsBidirectionalPortProperty* port = unit->TakeChangedPort())
    {
        // The low four bits hold the port's place in its unit, so device port 0x22 gives "Port 3".
        return unit->GetLabel() +
               wxString::Format("Port %d", (port->GetDevicePortIndex() & 0x0F) + 1);
    }
    return wxString();
}

// Unlike TakeChangedPortKey, this leaves the change mark set, so asking again gives the same port.
wxString tsSlaveUnitPorts::ResolveUnitKey(kbProperty* found, const wxString& key)
{
    auto* unit = dynamic_cast<tsSlaveNodeProperty*>(found);
    if (unit == nullptr)
    {
        return key;
    }
    for (int p = 0; p < unit->GetPortCount(); ++p)
    {
        if (const tsBidirectionalPortProperty* port = unit->GetPort(p);
            port != nullptr && port->IsChangedByGrid())
        {
            return port->GetName();
        }
    }
    return key;
}

// Headings use up ids too. From 100, units with 2 and 1 ports take 100 to 102 and 103 to 104, and
// 105 is returned. An absent unit takes none, so turning an id back into a port must skip it as
// well.
int tsSlaveUnitPorts::AppendViewOutputMenu(wxMenu* menu, int firstId, int unitCount,
                                           std::span<const int> portsPerUnit, const UnitAt& unitAt,
                                           const std::function<wxString(int)>& labelOf)
{
    int id = firstId;
    if (menu == nullptr)
    {
        return id;
    }
    for (int u = 0; u < unitCount; ++u)
    {
        if (unitAt(u) == nullptr)
        {
            continue;
        }
        menu->Append(id++, wxString::Format("Slave %c", static_cast<char>('A' + u)))->Enable(false);
        for (int p = 0; p < portsPerUnit[static_cast<std::size_t>(u)]; ++p)
        {
            menu->Append(id++, labelOf(Index(u, p)));
        }
    }
    return id;
}

void tsSlaveUnitPorts::AppendUnitSummaries(wxArrayString& lines, int unitCount,
                                           const UnitAt& unitAt)
{
    for (int u = 0; u < unitCount; ++u)
    {
        const tsVEKNode* node = unitAt(u);
        if (node == nullptr)
        {
            continue;
        }
        lines.Add(wxString::Format("- Unit %c -", static_cast<char>('A' + u)));
        // Collected separately, so the lines gathered so far do not depend on how the model fills
        // its array.
        wxArrayString unitLines;
        node->Model().SettingsSummary(unitLines);
        for (const wxString& line : unitLines)
        {
            lines.Add(line);
        }
    }
}
