#include "TessraObjects/Nodes/tsColtanNodeRheolink.h"

#include "TessraObjects/Nodes/tsNodeModelKit.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsColtanNodeRheolink, tsColtanNode);

tsColtanNodeRheolink::tsColtanNodeRheolink()
    : tsColtanNode("Tarn-Beam Networking Node Rheolink", 65522, true)
{
    AddColtanPorts(m_PortProperties);
}

void tsColtanNodeRheolink::ApplyPortPreset(int preset, int firstUniverse, int universeType)
{
    tsNodeModelKit::ApplyShortcuts(
        *this, tsNodeModelKit::TwoPortPreset(preset, firstUniverse, universeType));
}
