#pragma once
// The 18-port gigabit switch on its first firmware: eight front and eight rear ports, two
// uplinks X1 and X2. Pool-owned; user-interface thread only.
#include "TessraObjects/Switches/tsVEKSwitchV3.h"

class tsVEKSwitchBrynZel : public tsVEKSwitchV3
{
public:
    tsVEKSwitchBrynZel();
    ~tsVEKSwitchBrynZel() override = default;

    wxString GetModelClassName() const override { return "tsVEKSwitchBrynZel"; }
    wxString GetFrontSvg() override;
    wxString GetBackSvg() override;
    void FillClickRegions(tsClickRegionList& regions) override;
    int GetPortRowOffset(bool front) const override { return front ? 187 : 314; }
};
