#pragma once
// The six-port node with its ports on the front. Pool-owned; user-interface thread only.
#include <array>

#include "TessraObjects/Ports/tsBidirectionalPortProperty.h"
#include "TessraObjects/Nodes/tsVEKNodeV2.h"

class tsVEKNodeQuenby : public tsVEKNodeV2
{
public:
    tsVEKNodeQuenby();
    ~tsVEKNodeQuenby() override = default;

    wxString GetFrontSvg() override;
    void FillClickRegions(tsClickRegionList& regions) override;

protected:
    std::array<tsBidirectionalPortProperty, 6> m_PortProperties;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsVEKNodeQuenby);
};
