#pragma once
// The PlayVault show store with two inputs and two outputs. Pool-owned; user-interface thread only.
#include <array>

#include "TessraObjects/Ports/tsInputPortProperty.h"
#include "TessraObjects/Ports/tsOutputPortProperty.h"
#include "TessraObjects/Nodes/tsVEKNodeV2.h"

class tsVEKPlayVaultOrla : public tsVEKNodeV2
{
public:
    tsVEKPlayVaultOrla();
    ~tsVEKPlayVaultOrla() override = default;

protected:
    std::array<tsInputPortProperty, 2> m_Inputs;
    std::array<tsOutputPortProperty, 2> m_Outputs;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsVEKPlayVaultOrla);
};
