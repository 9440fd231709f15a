/*
 * Adapts tsVEKNodeCorrin by hiding the lock and setting its own type name, OEM code and default
 * colour.
 */
#include "TessraObjects/tsNRKNodeVireo.h"

#include "Dialog/tsDrawingResources.h"
#include "TessraObjects/tsNodeModelKit.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsNRKNodeVireo, tsVEKNodeCorrin);

tsNRKNodeVireo::tsNRKNodeVireo()
{
    tsNodeModelKit::Hide(m_Lock);
    SetItemType("NRK Corvan Vireo");
    SetOemCode(2832);
    m_ColourProperty.SetValue(GetDefaultItemColour());
}
