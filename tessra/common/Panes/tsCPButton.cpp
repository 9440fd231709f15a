/*
 * Dresses a kbButton in the control panels' colours, with rounded corners and the global scale
 * factor, all in the constructor.
 */
#include "Panes/tsCPButton.h"

#include "Theme/tsScaleFactor.h"

tsCPButton::tsCPButton(wxWindow* parent, wxWindowID id, const wxString& label, int width,
                       int height)
    : kbButton(parent, id, label, width, height)
{
    const wxColour grey(112, 112, 112);
    // Set first for MaskStates; the calls below then replace it for single states such as pressed.
    SetBorderColours(grey, MaskStates);
    SetBorderColours(grey, MaskSelected);
    SetBorderColours(*wxWHITE, MaskPressed);
    SetBorderColours(*wxWHITE, MaskHover);
    SetFaceColours(wxColour(0, 0, 109), MaskStates);
    SetFaceColours(wxColour(0, 0, 45), MaskDisabled);
    SetTextColours(*wxWHITE, MaskStates);
    SetTextColours(grey, MaskDisabled);
    SetRadius(2.0);
    kbButton::SetBackgroundColour(wxColour(70, 70, 70));
    SetScale(gScaleFactor);
}
