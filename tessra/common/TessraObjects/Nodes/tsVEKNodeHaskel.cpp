/*
 * Configures an eight-port node in its constructor and supplies its two pictures and the clickable
 * areas over them. Ports and regions both go through the shared model kit.
 */
#include "TessraObjects/Nodes/tsVEKNodeHaskel.h"

#include "TessraObjects/Nodes/tsClickRegion.h"
#include "TessraObjects/Nodes/tsNodeModelKit.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsVEKNodeHaskel, tsVEKNodeV2);

tsVEKNodeHaskel::tsVEKNodeHaskel()
{
    SetItemType("VEK Tessra nodehaskel/k");
    SetOemCode(155);
    const int generation = static_cast<int>(m_NodeGeneration.GetValue());
    tsNodeModelKit::AddPorts(*this, m_PortProperties, "Port", 1, generation, 0);
    m_NodePorts.SetPresetRule(
        [](int preset, int u, int type)
        { return tsNodeModelKit::BidirectionalPreset(8, 4, preset, u, type); });
    m_Model.Scheme().name = tsNodeModelKit::NameBeforeSlash;
}

wxString tsVEKNodeHaskel::GetFrontSvg()
{
    return tsNodeModelKit::LoadPicture("haskel-front.svg");
}

wxString tsVEKNodeHaskel::GetBackSvg()
{
    return tsNodeModelKit::LoadPicture("haskel-back.svg");
}

void tsVEKNodeHaskel::FillClickRegions(tsClickRegionList& regions)
{
    // The negative step lays the ports out from right to left: port 1 starts at x 812 and port 8
    // at 812 - 7 * 57 = 413.
    tsNodeModelKit::AddPortRegions(*this, regions, tsClickRegion::Back, 812, -57, 57, 1000);
    tsNodeModelKit::AddDeviceRegion(*this, regions, 0, 0, 1000, 1000);
}
