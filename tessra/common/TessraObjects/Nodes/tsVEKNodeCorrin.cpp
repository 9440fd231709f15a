/*
 * Sets up a one-port model on top of tsVEKNodeV2: the constructor fixes identity, presets and the
 * single port, and the overrides tie port index 0 to device port 1. Packet building is left to the
 * base once the index is translated. Port selects go through tsNodeModelExchange instead, which
 * turns an index into a port number and a side.
 */
#include "TessraObjects/Nodes/tsVEKNodeCorrin.h"

#include "TessraObjects/Nodes/tsClickRegion.h"
#include "TessraObjects/Nodes/tsNodeModelKit.h"
#include "TessraObjects/Nodes/tsNodeModelExchange.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsVEKNodeCorrin, tsVEKNodeV2);

tsVEKNodeCorrin::tsVEKNodeCorrin()
{
    // The ID is hidden and the backlight is hidden and held at 0, so neither is offered for this
    // model.
    m_IdProperty.m_Flags = tsNodeModelKit::IdHiddenFlags;
    tsNodeModelKit::Hide(m_Backlight);
    m_Backlight.SetValue(0);
    SetItemType("VEK Tessra nodecorrin(k)");
    SetOemCode(146);
    const int generation = static_cast<int>(m_NodeGeneration.GetValue());
    tsNodeModelKit::AddPorts(*this, m_PortProperties, "Port", 1, generation, 0);
    m_NodePorts.SetPresetMask(0x7);
    m_IpAddressProperty.m_Flags = tsNodeModelKit::DeviceSettingFlags;
    m_NodePorts.SetPresetRule([](int preset, int u, int type)
                              { return tsNodeModelKit::OnePortPreset(preset, u, type, false); });
}

wxString tsVEKNodeCorrin::GetFrontSvg()
{
    return tsNodeModelKit::LoadPicture("corrin-front.svg");
}

void tsVEKNodeCorrin::FillClickRegions(tsClickRegionList& regions)
{
    // The port's region is added before the one that covers the whole device.
    tsNodeModelKit::AddPortRegions(*this, regions, tsClickRegion::Front, 10, 0, 60, 140);
    tsNodeModelKit::AddDeviceRegion(*this, regions, 0, 0, 140, 1000);
}

void tsVEKNodeCorrin::SendPortSelect(int portIndex)
{
    // An index that the one-port layout does not know yields no select, and nothing is sent.
    if (const auto select =
            tsNodeModelExchange::SelectOf(tsNodeModelExchange::Layout::OnePort, portIndex))
    {
        tsNodeModelExchange::SendPortConfigRequest(*this, select->portNumber, select->side);
    }
}

void tsVEKNodeCorrin::RequestSoftpatchBlock(int portIndex, int block)
{
    if (portIndex != 0)
    {
        tsVEKNodeV2::RequestSoftpatchBlock(portIndex, block);
    }
}

int tsVEKNodeCorrin::BuildPortProgramPacket(tsBasePortProperty* port, int portIndex,
                                            std::span<std::uint8_t> packet)
{
    // The base counts device ports from 1, so index 0 becomes 1. A result of 0 means that no
    // packet was built.
    return portIndex == 0 ? tsVEKNodeV2::BuildPortProgramPacket(port, 1, packet) : 0;
}

int tsVEKNodeCorrin::BuildSoftpatchPacket(tsBasePortProperty* port, int portIndex, int block,
                                          std::span<std::uint8_t> packet)
{
    return portIndex == 0 ? tsVEKNodeV2::BuildSoftpatchPacket(port, 1, block, packet) : 0;
}
