#pragma once
// The eight-port node; its ports sit on the back, port 1 rightmost. Pool-owned; user-interface
// thread only.
#include <array>

#include "TessraObjects/Ports/tsBidirectionalPortProperty.h"
#include "TessraObjects/Nodes/tsVEKNodeV2.h"

class tsVEKNodeHaskel : public tsVEKNodeV2
{
public:
    tsVEKNodeHaskel();
    ~tsVEKNodeHaskel() override = default;

    wxString GetFrontSvg() override;
    wxString GetBackSvg() override;
    void FillClickRegions(tsClickRegionList& regions) override;

protected:
    std::array<tsBidirectionalPortProperty, 8> m_PortProperties;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsVEKNodeHaskel);
};
