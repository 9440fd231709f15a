/*
 * Sets up a three-port node model in its constructor and turns port presets into shortcuts, both
 * through the shared tsNodeModelKit helpers.
 */
#include "TessraObjects/tsColtanNodeBrackenemb.h"

#include "Dialog/tsDrawingResources.h"
#include "TessraObjects/tsNodeModelKit.h"

// Lets wxWidgets create the node from its class name, which needs the default constructor.
wxIMPLEMENT_DYNAMIC_CLASS(tsColtanNodeBrackenemb, tsVEKNodeV2);

tsColtanNodeBrackenemb::tsColtanNodeBrackenemb()
{
    m_IdProperty.m_Flags = tsNodeModelKit::IdHiddenFlags;
    tsNodeModelKit::Hide(m_Lock);
    tsNodeModelKit::Hide(m_Backlight);
    m_Backlight.SetValue(0);
    tsNodeModelKit::Hide(m_NodeGeneration);
    SetItemType("Tarn-Beam Networking Node Bracken Port Embedded");
    SetOemCode(4833);
    // Read before AddPorts, which takes the generation for the ports it sets up.
    const int generation = static_cast<int>(m_NodeGeneration.GetValue());
    tsNodeModelKit::AddPorts(*this, m_PortProperties, "Port", 1, generation, 0);
    m_ColourProperty.SetValue(GetDefaultItemColour());
    m_Backlight.SetValue(4);
    m_LumoraOffered = true;
    tsNodeModelKit::SetLumoraOffered(*this, true);
}

void tsColtanNodeBrackenemb::ApplyPortPreset(int preset, int firstUniverse, int universeType)
{
    // The preset must fit the three entries of m_PortProperties.
    tsNodeModelKit::ApplyShortcuts(
        *this, tsNodeModelKit::ThreePortPreset(preset, firstUniverse, universeType));
}
