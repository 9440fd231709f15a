/*
 * Builds the full-size three-port model, whose ID, Lock and Backlight stay visible; ports are
 * joined before the preset rule is set.
 */
#include "TessraObjects/Nodes/tsColtanNodeBracken.h"

#include "TessraObjects/Nodes/tsNodeModelKit.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsColtanNodeBracken, tsColtanNode);

tsColtanNodeBracken::tsColtanNodeBracken()
    : tsColtanNode("Tarn-Beam Networking Node Bracken Port", 4833, false)
{
    AddColtanPorts(m_PortProperties);
    m_NodePorts.SetPresetRule(tsNodeModelKit::ThreePortPreset);
}
