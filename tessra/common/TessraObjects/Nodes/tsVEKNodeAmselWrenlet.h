#pragma once
// The small two-port node with status LEDs; always of the third softpatch generation. Pool-owned;
// user-interface thread only.
#include <array>

#include "TessraObjects/Ports/tsBidirectionalPortProperty.h"
#include "TessraObjects/Nodes/tsVEKNodeV2.h"

class tsVEKNodeAmselWrenlet : public tsVEKNodeV2
{
public:
    tsVEKNodeAmselWrenlet();
    ~tsVEKNodeAmselWrenlet() override = default;

    void ApplyPortPreset(int preset, int firstUniverse, int universeType) override;
    wxString GetFrontSvg() override;
    void FillClickRegions(tsClickRegionList& regions) override;

protected:
    std::array<tsBidirectionalPortProperty, 2> m_PortProperties;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsVEKNodeAmselWrenlet);
};
