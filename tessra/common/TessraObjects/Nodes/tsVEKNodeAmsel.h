#pragma once
// The first-generation two-port node. Pool-owned; user-interface thread only.
#include <array>

#include "TessraObjects/Ports/tsBidirectionalPortProperty.h"
#include "TessraObjects/Nodes/tsNodeModelExchange.h"
#include "TessraObjects/Nodes/tsVEKNodeV1.h"

class tsVEKNodeAmsel : public tsVEKNodeV1
{
public:
    tsVEKNodeAmsel();
    ~tsVEKNodeAmsel() override = default;

    /// Selects 0-3: ports 1 and 2 input side, then ports 1 and 2 output side.
    void SendPortSelect(int portIndex) override;

protected:
    /// The read and verify walk the port sides; the write, after the global block, both
    /// ports' programming without softpatch blocks.
    tsNodeModelWalk m_ModelWalk{*this, tsNodeModelExchange::Layout::TwoPort, true};
    std::array<tsBidirectionalPortProperty, 2> m_PortProperties;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsVEKNodeAmsel);
};
