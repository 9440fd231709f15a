#pragma once
// The Tamo: the second-generation 8-port switch without VLANs. Pool-owned; user-interface
// thread only.
#include "TessraObjects/Switches/tsVEKSwitchV2.h"

class tsVEKSwitchTamo : public tsVEKSwitchV2
{
public:
    tsVEKSwitchTamo();
    ~tsVEKSwitchTamo() override = default;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsVEKSwitchTamo);
};
