/*
 * Puts a row of three buttons below the standard parameter control to set an intensity to 0 or 255
 * or to fade it out. CreateControls wraps the base class's sizer and binds the buttons, and the
 * handlers first update the control's own display and then reach the fixtures through SendValue or
 * ApplyAction.
 */
#include "Panes/tsControlPanelIntensityParameter.h"

#include <wx/sizer.h>

#include "Object/kbObject.h"
#include "Panes/tsCPButton.h"
#include "Theme/tsScaleFactor.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsControlPanelIntensityParameter, tsControlPanelParameter);

tsControlPanelIntensityParameter::tsControlPanelIntensityParameter(wxWindow* parent,
                                                                   kbLibParameter* primary,
                                                                   kbLibParameter* second,
                                                                   int index)
    : tsControlPanelParameter(parent, primary, second, index)
{
}

wxSizer* tsControlPanelIntensityParameter::CreateControls(wxWindow* parent)
{
    wxSizer* base = tsControlPanelParameter::CreateControls(parent);
    // Without a base control there is nothing to put the buttons under, so the caller gets null as
    // well.
    if (base == nullptr)
    {
        return nullptr;
    }
    auto* main = new wxBoxSizer(wxVERTICAL);
    main->Add(base, 1, wxEXPAND, 0);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // The cast drops the fraction: a scale factor of 1.5 gives 7.5 and so a border of 7.
    const int border = static_cast<int>(5 * gScaleFactor);
    const struct
    {
        int id;
        const char* label;
        void (tsControlPanelIntensityParameter::*handler)(wxCommandEvent&);
    } buttons[] = {{ZeroId, "Zero", &tsControlPanelIntensityParameter::OnZero},
                   {FullId, "Full", &tsControlPanelIntensityParameter::OnFull},
                   {FadeOutId, "Fade Out", &tsControlPanelIntensityParameter::OnFadeOut}};
    for (const auto& b : buttons)
    {
        auto* button = new tsCPButton(parent, b.id, b.label);
        // Bound on the button itself, so another intensity control using the same ids on the page
        // does not get its clicks.
        button->Bind(wxEVT_BUTTON, b.handler, this, b.id);
        row->Add(button, 1, wxEXPAND | wxALL, border);
    }
    main->Add(row, 0, wxEXPAND, 0);
    return main;
}

void tsControlPanelIntensityParameter::OnZero(wxCommandEvent&)
{
    ShowControlledValue(0, nullptr);
    SendValue(0);
}

void tsControlPanelIntensityParameter::OnFull(wxCommandEvent&)
{
    ShowControlledValue(255, nullptr);
    SendValue(255);
}

void tsControlPanelIntensityParameter::OnFadeOut(wxCommandEvent&)
{
    DebugPrint("OnFadeOut\n");
    ShowControlledValue(0, nullptr);
    // An action is sent here instead of the value 0, although the control shows 0 at once.
    ApplyAction(ActionFadeOut);
}
