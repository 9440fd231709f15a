#pragma once
// Second-generation nodes and switches: softpatch generation 2 (or 3 by the setting), and
// port output views from firmware 2.07 on. Pool-owned; user-interface thread only.
#include "TessraObjects/Nodes/tsVEKNode.h"

class tsVEKNodeV2 : public tsVEKNode
{
public:
    tsVEKNodeV2();
    ~tsVEKNodeV2() override = default;

    /// The port output views: the number in the last word of the software version (dots
    /// removed, trailing non-digits dropped) is above 206.
    static bool VersionCanViewOutput(const wxString& softwareVersion);

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsVEKNodeV2);
};
