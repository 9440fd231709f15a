#pragma once
// The 10-port gigabit switch on its V2 firmware: 4 front and 4 rear ports, two uplinks
// X1 and X2 (the high-speed ports). Pool-owned; user-interface thread only.
#include "TessraObjects/Switches/tsVEKSwitchZelV2Base.h"

class tsVEKSwitchAsterZelV2 : public tsVEKSwitchZelV2Base
{
public:
    static constexpr const char* TypeString = "VEK Tessra switchZel 10 (V2.xx)";

    tsVEKSwitchAsterZelV2();
    ~tsVEKSwitchAsterZelV2() override = default;

    wxString GetModelClassName() const override { return "tsVEKSwitchAsterZelV2"; }
    wxString GetFrontSvg() override;
    wxString GetBackSvg() override;
    void FillClickRegions(tsClickRegionList& regions) override;

};
