#pragma once
// The application's slider: a kbSlider in the application's colours, background and scale.
#include "Controls/kbSlider.h"

/// Gives a slider the application's look; nothing for a null slider.
void StyleSlider(kbSlider* slider);

class tsSlider : public kbSlider
{
public:
    tsSlider(wxWindow* parent, wxWindowID id, int value, int minimum, int maximum,
             int width = -1, int height = -1, bool vertical = false);
    ~tsSlider() override;
};
