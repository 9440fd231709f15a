/*
 * Sets up a node with a single programmable port on the V1 base. Port index 0 is the one that
 * yields program and softpatch packets, and the V1 builders get it as 1.
 */
#include "TessraObjects/Nodes/tsVEKNodePell.h"

#include "TessraObjects/Nodes/tsNodeModelKit.h"
#include "TessraObjects/Nodes/tsNodeModelExchange.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsVEKNodePell, tsVEKNodeV1);

tsVEKNodePell::tsVEKNodePell()
{
    SetItemType("VEK Tessra nodepell");
    SetOemCode(146);
    const int generation = static_cast<int>(m_NodeGeneration.GetValue());
    tsNodeModelKit::AddPorts(*this, m_PortProperties, "Port", 1, generation, 0);
    // Bits 0 to 2: the wizard offers presets 0, 1 and 2, while the default mask 15 would add
    // preset 3.
    m_NodePorts.SetPresetMask(0x7);
    // Art-Net only: another universe type leaves the ports as they are.
    m_NodePorts.SetPresetRule(
        [](int preset, int u, int type)
        {
            return type == 1 ? tsNodeModelKit::OnePortPreset(preset, u, 1, false)
                             : tsNodeModelKit::Shortcuts{};
        });
}

void tsVEKNodePell::SendPortSelect(int portIndex)
{
    // An index without a select in the one-port layout sends nothing.
    if (const auto select =
            tsNodeModelExchange::SelectOf(tsNodeModelExchange::Layout::OnePort, portIndex))
    {
        tsNodeModelExchange::SendPortConfigRequest(*this, select->portNumber, select->side);
    }
}

void tsVEKNodePell::RequestSoftpatchBlock(int portIndex, int block)
{
    if (portIndex != 0)
    {
        tsVEKNodeV1::RequestSoftpatchBlock(portIndex, block);
    }
}

int tsVEKNodePell::BuildPortProgramPacket(tsBasePortProperty* port, int portIndex,
                                          std::span<std::uint8_t> packet)
{
    // Index 0 is handed on as 1; any other index gives length 0, which means no packet.
    return portIndex == 0 ? tsVEKNodeV1::BuildPortProgramPacket(port, 1, packet) : 0;
}

int tsVEKNodePell::BuildSoftpatchPacket(tsBasePortProperty* port, int portIndex, int block,
                                        std::span<std::uint8_t> packet)
{
    return portIndex == 0 ? tsVEKNodeV1::BuildSoftpatchPacket(port, 1, block, packet) : 0;
}
