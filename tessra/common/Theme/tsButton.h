#pragma once
// The application's button: a kbButton in the application's colours and font.
#include "Controls/kbButton.h"

/// Gives a button the application's look; nothing for a null button.
void StyleButton(kbButton* button);

class tsButton : public kbButton
{
public:
    tsButton(wxWindow* parent, wxWindowID id, const wxString& label, int width = -1,
             int height = -1);
    ~tsButton() override;
};
