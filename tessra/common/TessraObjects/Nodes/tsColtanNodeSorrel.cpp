/*
 * Builds the compact one-port model.
 */
#include "TessraObjects/Nodes/tsColtanNodeSorrel.h"

#include "TessraObjects/Nodes/tsNodeModelKit.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsColtanNodeSorrel, tsColtanNode);

tsColtanNodeSorrel::tsColtanNodeSorrel()
    : tsColtanNode("Tarn-Beam Networking Node Sorrel Port", 65522, true)
{
    AddColtanPorts(m_PortProperties);
    // The true makes preset 3 an input; with false the rule would return no text for that preset.
    m_NodePorts.SetPresetRule([](int preset, int u, int type)
                              { return tsNodeModelKit::OnePortPreset(preset, u, type, true); });
}
