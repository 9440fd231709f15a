/*
 * Describes the three-port node model to its base class: the constructor sets the item type and
 * OEM code and registers the ports with their preset rule, and the overrides supply the pictures
 * and click regions.
 */
#include "TessraObjects/Nodes/tsVEKNodeTolva.h"

#include "TessraObjects/Nodes/tsClickRegion.h"
#include "TessraObjects/Nodes/tsNodeModelKit.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsVEKNodeTolva, tsVEKNodeV2);

tsVEKNodeTolva::tsVEKNodeTolva()
{
    SetItemType("VEK Tessra nodetolva");
    SetOemCode(149);
    // The base class is already constructed here, so the ports are added with the generation it
    // set.
    const int generation = static_cast<int>(m_NodeGeneration.GetValue());
    tsNodeModelKit::AddPorts(*this, m_PortProperties, "Port", 1, generation, 0);
    m_NodePorts.SetPresetRule(tsNodeModelKit::ThreePortPreset);
}

wxString tsVEKNodeTolva::GetFrontSvg()
{
    return tsNodeModelKit::LoadPicture("tolva-front.svg");
}

wxString tsVEKNodeTolva::GetBackSvg()
{
    return tsNodeModelKit::LoadPicture("tolva-back.svg");
}

void tsVEKNodeTolva::FillClickRegions(tsClickRegionList& regions)
{
    tsNodeModelKit::AddPortRegions(*this, regions, tsClickRegion::Back, 105, 52, 50, 1000);
    tsNodeModelKit::AddDeviceRegion(*this, regions, 0, 0, 405, 1000);
}
