/*
 * Configures the base node in its constructor with eight ports, two inputs and a preset rule, then
 * supplies the front and back pictures and their click regions, leaving the details to the shared
 * model kit.
 */
#include "TessraObjects/Nodes/tsVEKNodeOsmer.h"

#include "TessraObjects/Nodes/tsClickRegion.h"
#include "TessraObjects/Nodes/tsNodeModelKit.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsVEKNodeOsmer, tsVEKNodeV2);

tsVEKNodeOsmer::tsVEKNodeOsmer()
{
    tsNodeModelKit::Hide(m_Backlight);
    SetItemType("VEK Tessra nodeosmer");
    SetOemCode(148);
    const int generation = static_cast<int>(m_NodeGeneration.GetValue());
    tsNodeModelKit::AddPorts(*this, m_PortProperties, "Port", 1, generation, 0);
    // The inputs carry on from the eight ports, 1 to 8, so they are 9 and 10.
    tsNodeModelKit::AddInputs(*this, m_Inputs, "Port", 9, generation);
    m_NodePorts.SetPresetRule(tsNodeModelKit::EightPlusTwoPreset);
}

wxString tsVEKNodeOsmer::GetFrontSvg()
{
    return tsNodeModelKit::LoadPicture("osmer-front.svg");
}

wxString tsVEKNodeOsmer::GetBackSvg()
{
    return tsNodeModelKit::LoadPicture("osmer-back.svg");
}

void tsVEKNodeOsmer::FillClickRegions(tsClickRegionList& regions)
{
    tsNodeModelKit::AddPortRegions(*this, regions, tsClickRegion::Back, 870, -50, 50, 1000);
    tsNodeModelKit::AddDeviceRegion(*this, regions, 0, 0, 1000, 1000);
}
