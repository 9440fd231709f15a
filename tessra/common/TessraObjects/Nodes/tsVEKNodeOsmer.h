#pragma once
// The ten-port node: eight ports and two inputs on the back, port 1 rightmost. Pool-owned;
// user-interface thread only.
#include <array>

#include "TessraObjects/Ports/tsBidirectionalPortProperty.h"
#include "TessraObjects/Ports/tsInputPortProperty.h"
#include "TessraObjects/Nodes/tsVEKNodeV2.h"

class tsVEKNodeOsmer : public tsVEKNodeV2
{
public:
    tsVEKNodeOsmer();
    ~tsVEKNodeOsmer() override = default;

    wxString GetFrontSvg() override;
    wxString GetBackSvg() override;
    void FillClickRegions(tsClickRegionList& regions) override;

protected:
    std::array<tsBidirectionalPortProperty, 8> m_PortProperties;
    std::array<tsInputPortProperty, 2> m_Inputs;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsVEKNodeOsmer);
};
