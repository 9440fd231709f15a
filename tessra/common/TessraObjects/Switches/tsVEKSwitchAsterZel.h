#pragma once
// The 10-port gigabit switch on its first firmware: four front and four rear ports, two
// uplinks X1 and X2. Pool-owned; user-interface thread only.
#include "TessraObjects/Switches/tsVEKSwitchV3.h"

class tsVEKSwitchAsterZel : public tsVEKSwitchV3
{
public:
    tsVEKSwitchAsterZel();
    ~tsVEKSwitchAsterZel() override = default;

    wxString GetModelClassName() const override { return "tsVEKSwitchAsterZel"; }
    wxString GetFrontSvg() override;
    wxString GetBackSvg() override;
    void FillClickRegions(tsClickRegionList& regions) override;
    int GetPortRowOffset(bool front) const override { return front ? 187 : 562; }
};
