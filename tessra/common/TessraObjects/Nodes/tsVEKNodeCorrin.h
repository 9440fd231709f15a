#pragma once
// The compact one-port node. Pool-owned; user-interface thread only.
#include <array>

#include "TessraObjects/Ports/tsBidirectionalPortProperty.h"
#include "TessraObjects/Nodes/tsNodeModelExchange.h"
#include "TessraObjects/Nodes/tsVEKNodeV2.h"

class tsVEKNodeCorrin : public tsVEKNodeV2
{
public:
    tsVEKNodeCorrin();
    ~tsVEKNodeCorrin() override = default;

    wxString GetFrontSvg() override;
    void FillClickRegions(tsClickRegionList& regions) override;

    /// Selects 0 and 1 ask for port 1's input and output side; nothing beyond.
    void SendPortSelect(int portIndex) override;
    /// Index 0 asks nothing; other indices as the base.
    void RequestSoftpatchBlock(int portIndex, int block) override;
    /// Index 0 is programmed as device port 1; other indices build nothing.
    int BuildPortProgramPacket(tsBasePortProperty* port, int portIndex,
                               std::span<std::uint8_t> packet) override;
    int BuildSoftpatchPacket(tsBasePortProperty* port, int portIndex, int block,
                             std::span<std::uint8_t> packet) override;

protected:
    /// The read and verify walk the port sides.
    tsNodeModelWalk m_ModelWalk{*this, tsNodeModelExchange::Layout::OnePort};
    std::array<tsBidirectionalPortProperty, 1> m_PortProperties;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsVEKNodeCorrin);
};
