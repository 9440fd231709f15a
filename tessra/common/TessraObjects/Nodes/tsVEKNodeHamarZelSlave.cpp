#include "TessraObjects/Nodes/tsVEKNodeHamarZelSlave.h"

#include "TessraObjects/Nodes/tsNodeModelKit.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsVEKNodeHamarZelSlave, tsVEKNodeV3);

tsVEKNodeHamarZelSlave::tsVEKNodeHamarZelSlave()
{
    SetItemType("VEK Tessra nodeZel Hamar");
    const int generation = static_cast<int>(m_NodeGeneration.GetValue());
    tsNodeModelKit::AddPorts(*this, m_PortProperties, "Port", 1, generation, 0);
    EnableStatusLed(true);
    EnableSerialLedType(true);
    EnableRedundantBackup(true);
}

void tsVEKNodeHamarZelSlave::ApplyPortPreset(int preset, int firstUniverse, int universeType)
{
    tsNodeModelKit::ApplyShortcuts(
        *this, tsNodeModelKit::ZelPreset(4, preset, firstUniverse, universeType, -1));
}

wxString tsVEKNodeHamarZelSlave::GetModelName() const
{
    return tsNodeModelKit::NameBeforeSlash(GetItemType());
}
