/*
 * Declares a tsVEKNodeV2 model that brings its own ports and port presets.
 */
#pragma once
// The embedded Coltan three-port node. Pool-owned; user-interface thread only.
#include <array>

#include "CustomProperties/tsBidirectionalPortProperty.h"
#include "TessraObjects/tsVEKNodeV2.h"

class tsColtanNodeBrackenemb : public tsVEKNodeV2
{
public:
    tsColtanNodeBrackenemb();
    ~tsColtanNodeBrackenemb() override = default;

    void ApplyPortPreset(int preset, int firstUniverse, int universeType) override;

protected:
    // Members of the node, so the properties passed to AddPorts live as long as it does.
    std::array<tsBidirectionalPortProperty, 3> m_PortProperties;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsColtanNodeBrackenemb);
};
