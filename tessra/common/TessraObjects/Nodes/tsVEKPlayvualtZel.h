#pragma once
// The show-storage device of the Zel line, four ports on its back. It shares its Art-Net OEM
// code with the older PlayVault; the poll reply's long name tells them apart. Pool-owned;
// user-interface thread only.
#include <array>

#include "TessraObjects/Ports/tsBidirectionalPortProperty.h"
#include "TessraObjects/Nodes/tsVEKNodeV3.h"

class tsVEKPlayvualtZel : public tsVEKNodeV3
{
public:
    tsVEKPlayvualtZel();
    ~tsVEKPlayvualtZel() override = default;

    wxString GetFrontSvg() override;
    wxString GetBackSvg() override;
    void FillClickRegions(tsClickRegionList& regions) override;

protected:
    std::array<tsBidirectionalPortProperty, 4> m_PortProperties;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsVEKPlayvualtZel);
};
