#pragma once
// The button of every control panel: dark blue face, grey border, white label; pressed, the
// border turns white; disabled, a darker face and a grey label.
#include "Controls/kbButton.h"

class tsCPButton : public kbButton
{
public:
    /// A width or height of -1 gives the button's default minimum (25).
    tsCPButton(wxWindow* parent, wxWindowID id, const wxString& label, int width = -1,
               int height = -1);
};
