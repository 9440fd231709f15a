/*
 * Sets up a node model with id, lock, backlight and generation hidden, and maps its presets
 * through the kit's two-port variant.
 */
#include "TessraObjects/tsColtanNodeRheolink.h"

#include "Dialog/tsDrawingResources.h"
#include "TessraObjects/tsNodeModelKit.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsColtanNodeRheolink, tsVEKNodeV2);

tsColtanNodeRheolink::tsColtanNodeRheolink()
{
    m_IdProperty.m_Flags = tsNodeModelKit::IdHiddenFlags;
    tsNodeModelKit::Hide(m_Lock);
    tsNodeModelKit::Hide(m_Backlight);
    m_Backlight.SetValue(0);
    tsNodeModelKit::Hide(m_NodeGeneration);
    SetItemType("Tarn-Beam Networking Node Rheolink");
    SetOemCode(65522);
    // The generation is still read from its hidden property, and must be known before the ports
    // are added.
    const int generation = static_cast<int>(m_NodeGeneration.GetValue());
    tsNodeModelKit::AddPorts(*this, m_PortProperties, "Port", 1, generation, 0);
    m_ColourProperty.SetValue(GetDefaultItemColour());
    m_Backlight.SetValue(4);
    m_LumoraOffered = true;
    tsNodeModelKit::SetLumoraOffered(*this, true);
}

void tsColtanNodeRheolink::ApplyPortPreset(int preset, int firstUniverse, int universeType)
{
    // Preset, first universe and type go to the kit unchecked by this method.
    tsNodeModelKit::ApplyShortcuts(
        *this, tsNodeModelKit::TwoPortPreset(preset, firstUniverse, universeType));
}
