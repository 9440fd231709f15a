#include "TessraObjects/Nodes/tsVEKPlayvualtZel.h"

#include "TessraObjects/Nodes/tsClickRegion.h"
#include "TessraObjects/Nodes/tsNodeModelKit.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsVEKPlayvualtZel, tsVEKNodeV3);

tsVEKPlayvualtZel::tsVEKPlayvualtZel()
{
    SetItemType("VEK Tessra playVaultZel");
    SetOemCode(147);
    const int generation = static_cast<int>(m_NodeGeneration.GetValue());
    tsNodeModelKit::AddPorts(*this, m_PortProperties, "Port", 1, generation, 0);
    // Not in the grid, yet saved with the show and sent in the settings block.
    m_LedsIntensity.m_Flags = kbPROP_HIDDEN;
    EnableSerialLedType(true);
    // The device cannot send one universe to all its ports.
    m_NodePorts.SetPresetRule([](int preset, int u, int type)
                              { return tsNodeModelKit::ZelPreset(4, preset, u, type, 4); });
    m_Model.Scheme().name = tsNodeModelKit::NameBeforeSlash;
}

wxString tsVEKPlayvualtZel::GetFrontSvg()
{
    return tsNodeModelKit::LoadPicture("playvaultzel-front.svg");
}

wxString tsVEKPlayvualtZel::GetBackSvg()
{
    return tsNodeModelKit::LoadPicture("playvaultzel-back.svg");
}

void tsVEKPlayvualtZel::FillClickRegions(tsClickRegionList& regions)
{
    tsNodeModelKit::AddPortRegions(*this, regions, tsClickRegion::Back, 563, 62, 63, 1000);
}
