#pragma once
// What the node model tests share: a short text of each port's setting, and clearing the
// universes the ports joined before their device goes.
#include <string>
#include <vector>

#include "TessraObjects/Ports/tsBidirectionalPortProperty.h"
#include "TessraObjects/Ports/tsInputPortProperty.h"
#include "TessraObjects/Ports/tsOutputPortProperty.h"
#include "TessraObjects/Nodes/tsNodeModelKit.h"
#include "TessraObjects/Nodes/tsVEKNode.h"

namespace node_model_test
{
/// "-" off, "i10"/"o10" an input/output on sACN 10, "ia15" on Art-Net 15, "iv3" on Veldcast 3.
inline std::string Universe(int number, int type)
{
    const char* letter = type == 1 ? "a" : type == 2 ? "v" : "";
    return letter + std::to_string(number);
}

inline std::string PortState(const tsBasePortProperty* port)
{
    if (const auto* bi = dynamic_cast<const tsBidirectionalPortProperty*>(port))
    {
        const auto s = bi->Settings();
        if (s.portType == tsBidirectionalPortProperty::TypeInput)
        {
            return "i" + Universe(s.input.number, s.input.type);
        }
        if (s.portType == tsBidirectionalPortProperty::TypeOutput &&
            s.mode != tsBidirectionalPortProperty::Disabled)
        {
            return "o" + Universe(s.number[0], s.type[0]);
        }
        return "-";
    }
    if (const auto* in = dynamic_cast<const tsInputPortProperty*>(port))
    {
        const auto s = in->Settings();
        return s.mode == tsInputPortProperty::Disabled ? "-" : "i" + Universe(s.number, s.type);
    }
    if (const auto* out = dynamic_cast<const tsOutputPortProperty*>(port))
    {
        const auto s = out->Settings();
        return s.mode == tsOutputPortProperty::Disabled ? "-"
                                                        : "o" + Universe(s.number[0], s.type[0]);
    }
    return "?";
}

/// Every port's state, blank-separated.
inline std::string PortStates(const tsVEKNode& node)
{
    std::string text;
    for (int i = 0; i < node.Ports().Count(); ++i)
    {
        text += (i > 0 ? " " : "") + PortState(tsNodeModelKit::PortAt(node, i));
    }
    return text;
}
} // namespace node_model_test
