/*
 * Sets up a four-port unit on top of the third-generation node: the constructor registers the
 * ports, switches on the status LED, serial LED type and redundant backup, and gives the model its
 * preset and naming rules.
 */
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
    m_NodePorts.SetPresetRule([](int preset, int u, int type)
                              { return tsNodeModelKit::ZelPreset(4, preset, u, type, -1); });
    m_Model.Scheme().name = tsNodeModelKit::NameBeforeSlash;
}
