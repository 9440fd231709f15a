/*
 * Builds the full-size eight-port model.
 */
#include "TessraObjects/Nodes/tsColtanNodeDunlin.h"

#include "TessraObjects/Nodes/tsNodeModelKit.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsColtanNodeDunlin, tsColtanNode);

tsColtanNodeDunlin::tsColtanNodeDunlin()
    : tsColtanNode("Tarn-Beam Networking Node Dunlin Port", 4836, false)
{
    AddColtanPorts(m_PortProperties);
    // Four of the eight ports are inputs in preset 3: from universe 1, inputs 1-4, then outputs
    // 1-4.
    m_NodePorts.SetPresetRule(
        [](int preset, int u, int type)
        { return tsNodeModelKit::BidirectionalPreset(8, 4, preset, u, type); });
}
