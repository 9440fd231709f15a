/*
 * Dresses a push button for the dark theme by setting its colours state by state, then its size
 * and font. StyleButton does all the work and takes any kbButton; the tsButton constructor applies
 * it to itself.
 */
#include "Theme/tsButton.h"

#include "Theme/tsDrawingResources.h"
#include "Theme/tsScaleFactor.h"

void StyleButton(kbButton* button)
{
    if (button == nullptr)
    {
        return;
    }
    button->SetBorderColours(wxColour(112, 112, 112), kbButton::MaskStates);
    button->SetBorderColours(wxColour(255, 255, 255), kbButton::MaskPressed);
    button->SetFaceColours(wxColour(0, 0, 109), kbButton::MaskStates);
    button->SetFaceColours(wxColour(0, 0, 45), kbButton::MaskDisabled);
    button->SetTextColours(*wxWHITE, kbButton::MaskStates);
    button->SetTextColours(wxColour(112, 112, 112), kbButton::MaskDisabled);
    button->SetBackgroundColour(wxColour(70, 70, 70));
    button->SetRadius(2.0);
    // Never below the size the button was made with, or a sizer would cut its face off.
    wxSize minimum(static_cast<int>(40 * gScaleFactor), static_cast<int>(25 * gScaleFactor));
    // IncTo raises each dimension on its own: at scale 1 a minimum of 100 x 20 becomes 100 x 25.
    minimum.IncTo(button->GetMinSize());
    button->SetMinSize(minimum);
    // -1 stands for 11 pixels, which gives 8 points.
    button->SetButtonFont(GetAppFontForPixels(-1));
    button->Redraw();
}

tsButton::tsButton(wxWindow* parent, wxWindowID id, const wxString& label, int width,
                   int height)
    : kbButton(parent, id, label, width, height)
{
    StyleButton(this);
}

tsButton::~tsButton() = default;
