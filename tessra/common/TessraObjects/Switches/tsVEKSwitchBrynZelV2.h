#pragma once
// The 18-port gigabit switch on its V2 firmware: 8 front and 8 rear ports, two uplinks
// X1 and X2 (the high-speed ports). Pool-owned; user-interface thread only.
#include "TessraObjects/Switches/tsVEKSwitchZelV2Base.h"

class tsVEKSwitchBrynZelV2 : public tsVEKSwitchZelV2Base
{
public:
    static constexpr const char* TypeString = "VEK Tessra switchZel 18 (V2.xx)";

    tsVEKSwitchBrynZelV2();
    ~tsVEKSwitchBrynZelV2() override = default;

    wxString GetModelClassName() const override { return "tsVEKSwitchBrynZelV2"; }
    wxString GetFrontSvg() override;
    wxString GetBackSvg() override;
    void FillClickRegions(tsClickRegionList& regions) override;

};
