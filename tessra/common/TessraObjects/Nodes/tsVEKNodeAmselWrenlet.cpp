#include "TessraObjects/Nodes/tsVEKNodeAmselWrenlet.h"

#include "TessraObjects/Nodes/tsClickRegion.h"
#include "TessraObjects/Nodes/tsNodeModelKit.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsVEKNodeAmselWrenlet, tsVEKNodeV2);

tsVEKNodeAmselWrenlet::tsVEKNodeAmselWrenlet()
{
    m_IdProperty.m_Flags = tsNodeModelKit::IdHiddenFlags;
    tsNodeModelKit::Hide(m_Lock);
    tsNodeModelKit::Hide(m_Backlight);
    m_Backlight.SetValue(0);
    m_NodeGeneration.SetValue(3);
    SetItemType("VEK Tessra Wrenlet");
    SetOemCode(157);
    const int generation = static_cast<int>(m_NodeGeneration.GetValue());
    tsNodeModelKit::AddPorts(*this, m_PortProperties, "Port", 1, generation, 0);
}

void tsVEKNodeAmselWrenlet::ApplyPortPreset(int preset, int firstUniverse, int universeType)
{
    tsNodeModelKit::ApplyShortcuts(
        *this, tsNodeModelKit::TwoPortPreset(preset, firstUniverse, universeType));
}

wxString tsVEKNodeAmselWrenlet::GetFrontSvg()
{
    return tsNodeModelKit::LoadPicture("wrenlet-front.svg");
}

void tsVEKNodeAmselWrenlet::FillClickRegions(tsClickRegionList& regions)
{
    tsNodeModelKit::AddPortRegions(*this, regions, tsClickRegion::Front, 367, 45, 45, 1000);
    tsNodeModelKit::AddDeviceRegion(*this, regions, 350, 0, 126, 1000);
}
