/*
 * Builds the compact two-port model; its default OEM code is the same as the one-port model's.
 */
#include "TessraObjects/Nodes/tsColtanNodeRheolink.h"

#include "TessraObjects/Nodes/tsNodeModelKit.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsColtanNodeRheolink, tsColtanNode);

tsColtanNodeRheolink::tsColtanNodeRheolink()
    : tsColtanNode("Tarn-Beam Networking Node Rheolink", 65522, true)
{
    AddColtanPorts(m_PortProperties);
    m_NodePorts.SetPresetRule(tsNodeModelKit::TwoPortPreset);
}
