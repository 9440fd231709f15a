/*
 * Sets up a node model with six bidirectional ports: the constructor fixes its item type, OEM
 * code, ports and preset rule, and the two overrides supply the front picture and the click
 * regions for it.
 */
#include "TessraObjects/Nodes/tsVEKNodeQuenby.h"

#include "TessraObjects/Nodes/tsClickRegion.h"
#include "TessraObjects/Nodes/tsNodeModelKit.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsVEKNodeQuenby, tsVEKNodeV2);

tsVEKNodeQuenby::tsVEKNodeQuenby()
{
    SetItemType("VEK Tessra nodequenbyx");
    SetOemCode(153);
    const int generation = static_cast<int>(m_NodeGeneration.GetValue());
    tsNodeModelKit::AddPorts(*this, m_PortProperties, "Port", 1, generation, 0);
    // The rule captures nothing, so it does not depend on this node's address or lifetime.
    m_NodePorts.SetPresetRule(
        [](int preset, int u, int type)
        { return tsNodeModelKit::BidirectionalPreset(6, 3, preset, u, type); });
    m_Model.Scheme().name = tsNodeModelKit::NameBeforeLastX;
}

wxString tsVEKNodeQuenby::GetFrontSvg()
{
    return tsNodeModelKit::LoadPicture("quenby-front.svg");
}

void tsVEKNodeQuenby::FillClickRegions(tsClickRegionList& regions)
{
    tsNodeModelKit::AddPortRegions(*this, regions, tsClickRegion::Front, 373, 52, 52, 1000);
    tsNodeModelKit::AddDeviceRegion(*this, regions, 0, 0, 1000, 1000);
}
