/*
 * Holds the ports as members of the node itself.
 */
#pragma once
// The Coltan two-port node. Pool-owned; user-interface thread only.
#include <array>

#include "TessraObjects/Ports/tsBidirectionalPortProperty.h"
#include "TessraObjects/Nodes/tsColtanNode.h"

class tsColtanNodeRheolink : public tsColtanNode
{
public:
    tsColtanNodeRheolink();
    ~tsColtanNodeRheolink() override = default;

protected:
    // The array's size tells the base class template how many ports to join, here two.
    std::array<tsBidirectionalPortProperty, 2> m_PortProperties;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsColtanNodeRheolink);
};
