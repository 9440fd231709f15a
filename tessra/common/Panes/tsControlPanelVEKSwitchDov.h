#pragma once
// The node panel for the first 8-port switch alone in the selection, with a cable-test
// button per port.
#include "Panes/tsControlPanelVEKNode.h"

class tsControlPanelVEKSwitchDov : public tsControlPanelVEKNode
{
public:
    static constexpr int FirstTestPortId = 6363;
    static constexpr int TestPortCount = 8;

    tsControlPanelVEKSwitchDov();
    explicit tsControlPanelVEKSwitchDov(wxWindow* parent, kbPool* pool = nullptr);

    void OnTestPort(wxCommandEvent& event);

private:
    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsControlPanelVEKSwitchDov);
    wxDECLARE_EVENT_TABLE();
};
