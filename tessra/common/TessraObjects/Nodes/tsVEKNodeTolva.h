#pragma once
// The three-port node; its ports sit on the back. Pool-owned; user-interface thread only.
#include <array>

#include "TessraObjects/Ports/tsBidirectionalPortProperty.h"
#include "TessraObjects/Nodes/tsVEKNodeV2.h"

class tsVEKNodeTolva : public tsVEKNodeV2
{
public:
    tsVEKNodeTolva();
    ~tsVEKNodeTolva() override = default;

    wxString GetFrontSvg() override;
    wxString GetBackSvg() override;
    void FillClickRegions(tsClickRegionList& regions) override;

protected:
    std::array<tsBidirectionalPortProperty, 3> m_PortProperties;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsVEKNodeTolva);
};
