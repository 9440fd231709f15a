#pragma once
// A wizard page with a colour button that opens the colour dialog; renews nothing.
#include <wx/colour.h>

#include "Wizard/kbWizardPage.h"

class wxBitmapButton;

class kbWizardPageColor : public kbWizardPage
{
public:
    kbWizardPageColor(kbWizard* wizard, int nextPageId, kbWizardPage* previous,
                      const wxString& label, wxColour* colour, const wxString& caption);

    wxBitmapButton* GetButton() const { return m_Button; }
    /// Side of the colour square: trunc(32 * display scale).
    int GetSwatchSide() const;
    /// Stores a colour as if the dialog had returned it and redraws the square.
    void ApplyColour(const wxColour& colour);

private:
    void OnColourButton(wxCommandEvent& event);
    void PaintSwatch(const wxColour& colour);

    float m_Scale;
    wxColour* m_Colour;
    wxBitmapButton* m_Button;
};
