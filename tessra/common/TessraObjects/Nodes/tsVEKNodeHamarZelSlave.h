#pragma once
// The four-port slave unit of the Zel line. No factory makes it: only its class information
// does. Pool-owned; user-interface thread only.
#include <array>

#include "TessraObjects/Ports/tsBidirectionalPortProperty.h"
#include "TessraObjects/Nodes/tsVEKNodeV3.h"

class tsVEKNodeHamarZelSlave : public tsVEKNodeV3
{
public:
    tsVEKNodeHamarZelSlave();
    ~tsVEKNodeHamarZelSlave() override = default;

protected:
    std::array<tsBidirectionalPortProperty, 4> m_PortProperties;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsVEKNodeHamarZelSlave);
};
