#include "TessraObjects/Nodes/tsColtanNodeBracken.h"

#include "TessraObjects/Nodes/tsNodeModelKit.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsColtanNodeBracken, tsColtanNode);

tsColtanNodeBracken::tsColtanNodeBracken()
    : tsColtanNode("Tarn-Beam Networking Node Bracken Port", 4833, false)
{
    AddColtanPorts(m_PortProperties);
}

void tsColtanNodeBracken::ApplyPortPreset(int preset, int firstUniverse, int universeType)
{
    tsNodeModelKit::ApplyShortcuts(
        *this, tsNodeModelKit::ThreePortPreset(preset, firstUniverse, universeType));
}
