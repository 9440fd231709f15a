#include "TessraObjects/Nodes/tsVEKNodeAmbryZel.h"

#include "TessraObjects/Nodes/tsClickRegion.h"
#include "TessraObjects/Nodes/tsNodeModelKit.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsVEKNodeAmbryZel, tsVEKNodeV3);

tsVEKNodeAmbryZel::tsVEKNodeAmbryZel()
{
    SetItemType("VEK Tessra nodeZel Ambry");
    SetOemCode(158);
    const int generation = static_cast<int>(m_NodeGeneration.GetValue());
    tsNodeModelKit::AddPorts(*this, m_PortProperties, "Port", 1, generation, 0);
    EnableStatusLed(true);
    EnableSerialLedType(true);
    EnableRedundantBackup(true);
}

wxString tsVEKNodeAmbryZel::GetFrontSvg()
{
    return tsNodeModelKit::LoadPicture(GetMasterUnit() != nullptr ? "ambry-slave-front.svg"
                                                                  : "ambry-front.svg");
}

wxString tsVEKNodeAmbryZel::GetBackSvg()
{
    // An adopted unit sits inside its switch: only its front is seen.
    return GetMasterUnit() != nullptr ? wxString() : tsNodeModelKit::LoadPicture("ambry-back.svg");
}

void tsVEKNodeAmbryZel::FillClickRegions(tsClickRegionList& regions)
{
    tsNodeModelKit::AddPortRegions(*this, regions, tsClickRegion::Front, 187, 62, 63, 93);
    tsNodeModelKit::AddDeviceRegion(*this, regions, 0, 0, 1000, 93);
}

void tsVEKNodeAmbryZel::ApplyPortPreset(int preset, int firstUniverse, int universeType)
{
    tsNodeModelKit::ApplyShortcuts(
        *this, tsNodeModelKit::ZelPreset(8, preset, firstUniverse, universeType, -1));
}

wxString tsVEKNodeAmbryZel::GetModelName() const
{
    return tsNodeModelKit::NameBeforeSlash(GetItemType());
}
