/*
 * Sets up a node model whose constructor hides the generation property and adds the ports, and
 * whose presets come from the kit's bidirectional table.
 */
#include "TessraObjects/tsColtanNodeDunlin.h"

#include "Dialog/tsDrawingResources.h"
#include "TessraObjects/tsNodeModelKit.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsColtanNodeDunlin, tsVEKNodeV2);

tsColtanNodeDunlin::tsColtanNodeDunlin()
{
    tsNodeModelKit::Hide(m_NodeGeneration);
    SetItemType("Tarn-Beam Networking Node Dunlin Port");
    SetOemCode(4836);
    // Hiding the property leaves its value readable, and the ports are set up with it.
    const int generation = static_cast<int>(m_NodeGeneration.GetValue());
    tsNodeModelKit::AddPorts(*this, m_PortProperties, "Port", 1, generation, 0);
    m_ColourProperty.SetValue(GetDefaultItemColour());
    m_Backlight.SetValue(4);
    m_LumoraOffered = true;
    tsNodeModelKit::SetLumoraOffered(*this, true);
}

void tsColtanNodeDunlin::ApplyPortPreset(int preset, int firstUniverse, int universeType)
{
    tsNodeModelKit::ApplyShortcuts(
        *this, tsNodeModelKit::BidirectionalPreset(8, 4, preset, firstUniverse, universeType));
}
