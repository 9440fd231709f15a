/*
 * Holds the ports as members of the node itself.
 */
#pragma once
// The Coltan eight-port node. Pool-owned; user-interface thread only.
#include <array>

#include "TessraObjects/Ports/tsBidirectionalPortProperty.h"
#include "TessraObjects/Nodes/tsColtanNode.h"

class tsColtanNodeDunlin : public tsColtanNode
{
public:
    tsColtanNodeDunlin();
    ~tsColtanNodeDunlin() override = default;

protected:
    // The array's size tells the base class template how many ports to join, here eight.
    std::array<tsBidirectionalPortProperty, 8> m_PortProperties;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsColtanNodeDunlin);
};
