#pragma once
// What the six Coltan models share: their property adjustments, the written type string and
// default OEM code, and, once the ports are joined, the brand's defaults (dark blue, Backlight
// "30 Seconds", the Lumora port type offered). Pool-owned; user-interface thread only.
#include <array>
#include <cstddef>

#include "TessraObjects/Ports/tsBidirectionalPortProperty.h"
#include "TessraObjects/Nodes/tsNodeModelKit.h"
#include "TessraObjects/Nodes/tsVEKNodeV2.h"

class tsColtanNode : public tsVEKNodeV2
{
public:
    ~tsColtanNode() override = default;

protected:
    /// compact: the small models, whose ID, Lock and Backlight are hidden.
    tsColtanNode(const wxString& itemType, int oemCode, bool compact);

    /// Joins the model's ports "Port 1" ... (device indexes from 0), then sets the defaults.
    template <std::size_t N> void AddColtanPorts(std::array<tsBidirectionalPortProperty, N>& ports)
    {
        const int generation = static_cast<int>(m_NodeGeneration.GetValue());
        tsNodeModelKit::AddPorts(*this, ports, "Port", 1, generation, 0);
        SetColtanDefaults();
    }

private:
    void SetColtanDefaults();

    wxDECLARE_ABSTRACT_CLASS(tsColtanNode);
};
