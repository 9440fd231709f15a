/*
 * Declares the intensity control, which overrides only the building of the controls and leaves
 * showing and sending values to its base class.
 */
#pragma once
// The parameter control of an intensity channel, with Zero, Full and Fade Out buttons.
#include "Panes/tsControlPanelParameter.h"

class tsControlPanelIntensityParameter : public tsControlPanelParameter
{
public:
    static constexpr int ZeroId = 6503;
    static constexpr int FullId = 6504;
    static constexpr int FadeOutId = 6505;

    // wxDECLARE_DYNAMIC_CLASS_NO_COPY needs a default constructor, as wxWidgets' run-time class
    // information creates objects without arguments.
    tsControlPanelIntensityParameter() = default;
    tsControlPanelIntensityParameter(wxWindow* parent, kbLibParameter* primary,
                                     kbLibParameter* second, int index);

    wxSizer* CreateControls(wxWindow* parent) override;
    void OnZero(wxCommandEvent& event);
    void OnFull(wxCommandEvent& event);
    void OnFadeOut(wxCommandEvent& event);

private:
    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsControlPanelIntensityParameter);
};
