#pragma once
// The 8-port gigabit switch of the T variant on its first firmware: four front and four rear
// ports, the generic picture and no click regions. Pool-owned; user-interface thread only.
#include "TessraObjects/Switches/tsVEKSwitchV3.h"

class tsVEKSwitchZelCove : public tsVEKSwitchV3
{
public:
    tsVEKSwitchZelCove();
    ~tsVEKSwitchZelCove() override = default;

    wxString GetModelClassName() const override { return "tsVEKSwitchZelCove"; }
};
