/*
 * Keeps a device's ports as plain pointers in m_List; m_Owned holds just those handed over for
 * keeping. Lookups ask the model's numbering hook first and fall back to the list position. A
 * preset goes through the model's rule to ApplyShortcuts, which finds the ports by At, while
 * universe frames go straight over the list.
 */
#include "TessraObjects/Nodes/tsVEKNodePorts.h"

#include <algorithm>

#include "TessraObjects/Ports/tsBasePortProperty.h"
#include "TessraObjects/Universes/tsUniverseOverrideFrame.h"

tsVEKNodePorts::tsVEKNodePorts(RdmSender rdmSender) : m_RdmSender(std::move(rdmSender)) {}

tsVEKNodePorts::~tsVEKNodePorts() = default;

void tsVEKNodePorts::Add(std::unique_ptr<tsBasePortProperty> port)
{
    // Has to come before the move, which leaves port null.
    Add(*port);
    m_Owned.push_back(std::move(port));
}

void tsVEKNodePorts::Add(tsBasePortProperty& port)
{
    // The port's RDM turn runs in the device's tick and hands its request back to it.
    port.Rdm().SetPacketSender(m_RdmSender);
    m_List.push_back(&port);
}

void tsVEKNodePorts::Assign(std::vector<tsBasePortProperty*> ports)
{
    if (ports != m_List)
    {
        m_List = std::move(ports);
    }
}

tsBasePortProperty* tsVEKNodePorts::At(int index) const
{
    if (m_Numbering.at)
    {
        return m_Numbering.at(index);
    }
    if (index < 0 || index >= Count())
    {
        return nullptr;
    }
    return m_List[static_cast<std::size_t>(index)];
}

int tsVEKNodePorts::Number(int index) const
{
    return m_Numbering.number ? m_Numbering.number(index) : index;
}

wxString tsVEKNodePorts::Label(int portNumber) const
{
    if (m_Numbering.label)
    {
        return m_Numbering.label(portNumber);
    }
    return wxString::Format("Port %d", portNumber + 1);
}

int tsVEKNodePorts::NextRdmOutput(int i) const
{
    if (m_Numbering.nextRdmOutput)
    {
        return m_Numbering.nextRdmOutput(i);
    }
    // Checked first, as the search below would turn -2 into a start at index 0.
    if (i == -2)
    {
        return -2;
    }
    // The search does not wrap: after the last match it gives -1, and passing -1 back in starts
    // again at index 0. Modes 0 and -1 both count as RDM not running.
    for (int j = std::max(i + 1, 0); j < Count(); ++j)
    {
        const tsBasePortProperty* port = m_List[static_cast<std::size_t>(j)];
        if (port->Rdm().GetMode() > 0 && port->IsOutput())
        {
            return j;
        }
    }
    return -1;
}

int tsVEKNodePorts::ReportedCount() const
{
    return m_Numbering.reportedCount ? m_Numbering.reportedCount() : Count();
}

void tsVEKNodePorts::ApplyPreset(int preset, int firstUniverse, int universeType) const
{
    if (m_PresetRule)
    {
        ApplyShortcuts(m_PresetRule(preset, firstUniverse, universeType));
    }
}

void tsVEKNodePorts::ApplyShortcuts(const Shortcuts& texts) const
{
    for (std::size_t i = 0; i < texts.size(); ++i)
    {
        tsBasePortProperty* port = At(static_cast<int>(i));
        // A text whose index has no port is passed over.
        if (port != nullptr && !texts[i].empty())
        {
            port->SetFromShortcut(texts[i]);
        }
    }
}

void tsVEKNodePorts::UpdateOutputs(const tsUniverseOverrideFrame& frame) const
{
    const tsBasePortProperty::UniverseFrame view{frame.number, frame.type, frame.flags,
                                                 frame.values};
    for (tsBasePortProperty* port : m_List)
    {
        port->OnUniverseData(view);
    }
}
