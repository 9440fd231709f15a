#pragma once
// The two-port node in the generic case. Pool-owned; user-interface thread only.
#include <array>

#include "TessraObjects/Ports/tsBidirectionalPortProperty.h"
#include "TessraObjects/Nodes/tsVEKNodeV2.h"

class tsVEKNodeVeshel : public tsVEKNodeV2
{
public:
    tsVEKNodeVeshel();
    ~tsVEKNodeVeshel() override = default;

protected:
    std::array<tsBidirectionalPortProperty, 2> m_PortProperties;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsVEKNodeVeshel);
};
