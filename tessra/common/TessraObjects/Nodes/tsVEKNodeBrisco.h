#pragma once
// The first-generation node with four inputs and four outputs; a softpatched output
// takes over its input. Pool-owned; user-interface thread only.
#include <array>

#include "TessraObjects/Ports/tsInputPortProperty.h"
#include "TessraObjects/Ports/tsOutputPortProperty.h"
#include "TessraObjects/Nodes/tsVEKNodeV1.h"

class tsVEKNodeBrisco : public tsVEKNodeV1
{
public:
    tsVEKNodeBrisco();
    ~tsVEKNodeBrisco() override = default;

    /// A softpatched output disables its input (after telling the user), then the change is
    /// queued for programming.
    void OnPropertyChanged(const wxString& key) override;
    /// Indices 0-3 ask for inputs 1-4 (input side), 4-7 for outputs 1-4 (output side).
    void SendPortSelect(int portIndex) override;
    /// Only outputs (indices 4-7) have softpatch blocks, on device index i - 4.
    void RequestSoftpatchBlock(int portIndex, int block) override;
    int BuildPortProgramPacket(tsBasePortProperty* port, int portIndex,
                               std::span<std::uint8_t> packet) override;
    int BuildSoftpatchPacket(tsBasePortProperty* port, int portIndex, int block,
                             std::span<std::uint8_t> packet) override;

protected:
    std::array<tsInputPortProperty, 4> m_Inputs;
    std::array<tsOutputPortProperty, 4> m_Outputs;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsVEKNodeBrisco);
};
