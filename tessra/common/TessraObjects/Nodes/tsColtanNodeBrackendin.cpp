/*
 * Builds the compact three-port DIN model with the same OEM code and preset rule as the full-size
 * one.
 */
#include "TessraObjects/Nodes/tsColtanNodeBrackendin.h"

#include "TessraObjects/Nodes/tsNodeModelKit.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsColtanNodeBrackendin, tsColtanNode);

tsColtanNodeBrackendin::tsColtanNodeBrackendin()
    : tsColtanNode("Tarn-Beam Networking Node Bracken Port DIN", 4833, true)
{
    AddColtanPorts(m_PortProperties);
    m_NodePorts.SetPresetRule(tsNodeModelKit::ThreePortPreset);
}
