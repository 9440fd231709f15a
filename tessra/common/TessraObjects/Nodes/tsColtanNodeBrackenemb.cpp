/*
 * Builds the compact three-port embedded model, which differs from the DIN one only in its type
 * string.
 */
#include "TessraObjects/Nodes/tsColtanNodeBrackenemb.h"

#include "TessraObjects/Nodes/tsNodeModelKit.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsColtanNodeBrackenemb, tsColtanNode);

tsColtanNodeBrackenemb::tsColtanNodeBrackenemb()
    : tsColtanNode("Tarn-Beam Networking Node Bracken Port Embedded", 4833, true)
{
    AddColtanPorts(m_PortProperties);
    m_NodePorts.SetPresetRule(tsNodeModelKit::ThreePortPreset);
}
