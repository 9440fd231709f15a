/*
 * Gives a slider its theme colours and display scale. StyleSlider works on any kbSlider, and the
 * tsSlider constructor applies it to itself.
 */
#include "Theme/tsSlider.h"

#include "Theme/tsDrawingResources.h"
#include "Theme/tsScaleFactor.h"

void StyleSlider(kbSlider* slider)
{
    if (slider == nullptr)
    {
        return;
    }
    slider->SetRestColour(wxColour(80, 80, 80));
    slider->SetFilledColour(GetTextColour());
    slider->SetThumbBorderColour(wxColour(112, 112, 112));
    slider->SetThumbFillColour(wxColour(0, 0, 109));
    // gScaleFactor is read at styling time, so it must be set before the slider is made.
    slider->SetScale(gScaleFactor);
    slider->SetBackgroundColour(GetControlBackgroundColour());
}

tsSlider::tsSlider(wxWindow* parent, wxWindowID id, int value, int minimum, int maximum,
                   int width, int height, bool vertical)
    : kbSlider(parent, id, value, minimum, maximum, width, height, vertical)
{
    StyleSlider(this);
}

tsSlider::~tsSlider() = default;
