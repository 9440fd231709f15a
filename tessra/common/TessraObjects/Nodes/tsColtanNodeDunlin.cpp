#include "TessraObjects/Nodes/tsColtanNodeDunlin.h"

#include "TessraObjects/Nodes/tsNodeModelKit.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsColtanNodeDunlin, tsColtanNode);

tsColtanNodeDunlin::tsColtanNodeDunlin()
    : tsColtanNode("Tarn-Beam Networking Node Dunlin Port", 4836, false)
{
    AddColtanPorts(m_PortProperties);
}

void tsColtanNodeDunlin::ApplyPortPreset(int preset, int firstUniverse, int universeType)
{
    tsNodeModelKit::ApplyShortcuts(
        *this, tsNodeModelKit::BidirectionalPreset(8, 4, preset, firstUniverse, universeType));
}
