#pragma once
// The Pim: the second-generation 8-port switch with VLANs, ports 7 and 8 also as fibre.
// Pool-owned; user-interface thread only.
#include "TessraObjects/Switches/tsVEKSwitchV2.h"

class tsVEKSwitchPim : public tsVEKSwitchV2
{
public:
    tsVEKSwitchPim();
    ~tsVEKSwitchPim() override = default;

    wxString GetFrontSvg() override;
    wxString GetBackSvg() override;
    /// Ports 8 down to 1 left to right, then the fibre sockets of ports 8 and 7.
    void FillClickRegions(tsClickRegionList& regions) override;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsVEKSwitchPim);
};
