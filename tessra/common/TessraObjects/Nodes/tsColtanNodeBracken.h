/*
 * Holds the ports as members of the node itself.
 */
#pragma once
// The Coltan three-port node. Pool-owned; user-interface thread only.
#include <array>

#include "TessraObjects/Ports/tsBidirectionalPortProperty.h"
#include "TessraObjects/Nodes/tsColtanNode.h"

class tsColtanNodeBracken : public tsColtanNode
{
public:
    tsColtanNodeBracken();
    ~tsColtanNodeBracken() override = default;

protected:
    // Constructed before the constructor body runs, which passes them by reference to the base
    // class.
    std::array<tsBidirectionalPortProperty, 3> m_PortProperties;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsColtanNodeBracken);
};
