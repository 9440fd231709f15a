/*
 * Rebrands the compact one-port node; the base constructor has already run, so the values set here
 * win.
 */
#include "TessraObjects/Nodes/tsNRKNodeVireo.h"

#include "Theme/tsDrawingResources.h"
#include "TessraObjects/Nodes/tsNodeModelKit.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsNRKNodeVireo, tsVEKNodeCorrin);

tsNRKNodeVireo::tsNRKNodeVireo()
{
    tsNodeModelKit::Hide(m_Lock);
    SetItemType("NRK Corvan Vireo");
    SetOemCode(2832);
    m_ColourProperty.SetValue(GetDefaultItemColour());
}
