#include "TessraObjects/Nodes/tsColtanNodeSorrel.h"

#include "TessraObjects/Nodes/tsNodeModelKit.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsColtanNodeSorrel, tsColtanNode);

tsColtanNodeSorrel::tsColtanNodeSorrel()
    : tsColtanNode("Tarn-Beam Networking Node Sorrel Port", 65522, true)
{
    AddColtanPorts(m_PortProperties);
}

void tsColtanNodeSorrel::ApplyPortPreset(int preset, int firstUniverse, int universeType)
{
    tsNodeModelKit::ApplyShortcuts(
        *this, tsNodeModelKit::OnePortPreset(preset, firstUniverse, universeType, true));
}
