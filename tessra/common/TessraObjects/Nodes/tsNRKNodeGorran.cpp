/*
 * Sets up the five-port node directly on the general node class, hiding ID, Lock and Backlight.
 */
#include "TessraObjects/Nodes/tsNRKNodeGorran.h"

#include "Theme/tsDrawingResources.h"
#include "TessraObjects/Nodes/tsNodeModelKit.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsNRKNodeGorran, tsVEKNodeV2);

tsNRKNodeGorran::tsNRKNodeGorran()
{
    tsNodeModelKit::Hide(m_Lock);
    tsNodeModelKit::Hide(m_Backlight);
    m_IdProperty.m_Flags = tsNodeModelKit::IdHiddenFlags;
    SetItemType("NRK Corvan Gorran/Ledwin");
    SetOemCode(2834);
    // Read before the ports are joined, since each is initialised with it.
    const int generation = static_cast<int>(m_NodeGeneration.GetValue());
    tsNodeModelKit::AddPorts(*this, m_PortProperties, "Port", 1, generation, 0);
    m_ColourProperty.SetValue(GetDefaultItemColour());
    m_IpAddressProperty.m_Flags = tsNodeModelKit::DeviceSettingFlags;
    // Preset 3 from universe 1 gives inputs 1-3, then outputs 1-2.
    m_NodePorts.SetPresetRule(
        [](int preset, int u, int type)
        { return tsNodeModelKit::BidirectionalPreset(5, 3, preset, u, type); });
}
