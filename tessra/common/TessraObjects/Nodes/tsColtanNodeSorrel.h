/*
 * Holds the single port as a member of the node itself.
 */
#pragma once
// The Coltan one-port node. Pool-owned; user-interface thread only.
#include <array>

#include "TessraObjects/Ports/tsBidirectionalPortProperty.h"
#include "TessraObjects/Nodes/tsColtanNode.h"

class tsColtanNodeSorrel : public tsColtanNode
{
public:
    tsColtanNodeSorrel();
    ~tsColtanNodeSorrel() override = default;

protected:
    // An array even for one port, because the base class template takes one.
    std::array<tsBidirectionalPortProperty, 1> m_PortProperties;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsColtanNodeSorrel);
};
