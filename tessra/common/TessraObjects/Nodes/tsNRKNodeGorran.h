#pragma once
// The NRK five-port node (two device variants). Pool-owned; user-interface thread only.
#include <array>

#include "TessraObjects/Ports/tsBidirectionalPortProperty.h"
#include "TessraObjects/Nodes/tsVEKNodeV2.h"

class tsNRKNodeGorran : public tsVEKNodeV2
{
public:
    tsNRKNodeGorran();
    ~tsNRKNodeGorran() override = default;

protected:
    std::array<tsBidirectionalPortProperty, 5> m_PortProperties;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsNRKNodeGorran);
};
