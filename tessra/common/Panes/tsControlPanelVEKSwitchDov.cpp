/*
 * Adds cable-test buttons to the node panel, one for each port of the switch. The base constructor
 * builds the panel and its main sizer first, and the buttons are then added to that sizer. A click
 * comes back through the event table's id range, and the port follows from the button's id.
 */
#include "Panes/tsControlPanelVEKSwitchDov.h"

#include <wx/button.h>
#include <wx/sizer.h>

#include "TessraObjects/Switches/tsVEKSwitchDov.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsControlPanelVEKSwitchDov, tsControlPanelVEKNode);

// clang-format off
wxBEGIN_EVENT_TABLE(tsControlPanelVEKSwitchDov, tsControlPanelVEKNode)
    EVT_COMMAND_RANGE(tsControlPanelVEKSwitchDov::FirstTestPortId,
                      tsControlPanelVEKSwitchDov::FirstTestPortId +
                          tsControlPanelVEKSwitchDov::TestPortCount - 1,
                      wxEVT_BUTTON, tsControlPanelVEKSwitchDov::OnTestPort)
wxEND_EVENT_TABLE()
    // clang-format on

    tsControlPanelVEKSwitchDov::tsControlPanelVEKSwitchDov() = default;

tsControlPanelVEKSwitchDov::tsControlPanelVEKSwitchDov(wxWindow* parent, kbPool* pool)
    : tsControlPanelVEKNode(parent, pool)
{
    for (int k = 0; k < TestPortCount; ++k)
    {
        auto* button =
            new wxButton(this, FirstTestPortId + k, wxString::Format("Test Port %d", k + 1),
                         wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
        GetMainSizer()->Add(button, 0, wxALL, 5);
    }
    SetSizer(GetMainSizer(), false);
    FitInside();
    Layout();
}

void tsControlPanelVEKSwitchDov::OnTestPort(wxCommandEvent& event)
{
    // Captions count from 1 and ports from 0: Test Port 3 has id 6365, so k is 2.
    const int k = event.GetId() - FirstTestPortId;
    if (k >= 0 && k < TestPortCount)
    {
        // No device, or one of another class, gives null here and the click does nothing.
        if (auto* dov = dynamic_cast<tsVEKSwitchDov*>(GetNode()))
        {
            dov->StartCableTest(k);
        }
    }
}
