/*
 * Sets up a two-port node and turns a port index into a configuration request for one side of one
 * port. Presets apply to universe type 1 only; other types get an empty shortcut set.
 */
#include "TessraObjects/Nodes/tsVEKNodeAmsel.h"

#include "TessraObjects/Nodes/tsNodeModelKit.h"
#include "TessraObjects/Nodes/tsNodeModelExchange.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsVEKNodeAmsel, tsVEKNodeV1);

tsVEKNodeAmsel::tsVEKNodeAmsel()
{
    SetItemType("VEK Tessra nodeamsel");
    SetOemCode(144);
    const int generation = static_cast<int>(m_NodeGeneration.GetValue());
    tsNodeModelKit::AddPorts(*this, m_PortProperties, "Port", 1, generation, 0);
    // Art-Net only: another universe type leaves the ports as they are.
    m_NodePorts.SetPresetRule(
        [](int preset, int u, int type) {
            return type == 1 ? tsNodeModelKit::TwoPortPreset(preset, u, 1)
                             : tsNodeModelKit::Shortcuts{};
        });
}

void tsVEKNodeAmsel::SendPortSelect(int portIndex)
{
    // An index the two-port layout does not map gives an empty result, and then no request is
    // sent.
    if (const auto select =
            tsNodeModelExchange::SelectOf(tsNodeModelExchange::Layout::TwoPort, portIndex))
    {
        tsNodeModelExchange::SendPortConfigRequest(*this, select->portNumber, select->side);
    }
}
