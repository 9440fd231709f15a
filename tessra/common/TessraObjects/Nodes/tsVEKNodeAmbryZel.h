#pragma once
// The eight-port node of the Zel line; a Zel switch may adopt it as a slave unit, which changes
// its pictures but not its click regions. Pool-owned; user-interface thread only.
#include <array>

#include "TessraObjects/Ports/tsBidirectionalPortProperty.h"
#include "TessraObjects/Nodes/tsVEKNodeV3.h"

class tsVEKNodeAmbryZel : public tsVEKNodeV3
{
public:
    tsVEKNodeAmbryZel();
    ~tsVEKNodeAmbryZel() override = default;

    wxString GetFrontSvg() override;
    wxString GetBackSvg() override;
    void FillClickRegions(tsClickRegionList& regions) override;
    /// First pass the port's indicator square, second pass its connector glyph and alias.
    void DrawPorts(wxGraphicsContext* gc, const wxFont& font, const tsClickRegion& region,
                   double scale, bool after) override;

protected:
    std::array<tsBidirectionalPortProperty, 8> m_PortProperties;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsVEKNodeAmbryZel);
};
