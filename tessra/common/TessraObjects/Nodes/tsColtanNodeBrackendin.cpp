#include "TessraObjects/Nodes/tsColtanNodeBrackendin.h"

#include "TessraObjects/Nodes/tsNodeModelKit.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsColtanNodeBrackendin, tsColtanNode);

tsColtanNodeBrackendin::tsColtanNodeBrackendin()
    : tsColtanNode("Tarn-Beam Networking Node Bracken Port DIN", 4833, true)
{
    AddColtanPorts(m_PortProperties);
}

void tsColtanNodeBrackendin::ApplyPortPreset(int preset, int firstUniverse, int universeType)
{
    tsNodeModelKit::ApplyShortcuts(
        *this, tsNodeModelKit::ThreePortPreset(preset, firstUniverse, universeType));
}
