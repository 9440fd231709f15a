/*
 * Shows the current colour as a filled square on a button and changes it through the colour
 * dialog. A click reaches OnColourButton, which seeds the dialog from the square, and an accepted
 * colour goes through ApplyColour, which stores it and repaints. The scale has to be set before
 * the button is made, and the button has to exist before PaintSwatch runs.
 */
#include "Wizard/kbWizardPageColor.h"

#include <wx/bmpbuttn.h>
#include <wx/colordlg.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

kbWizardPageColor::kbWizardPageColor(kbWizard* wizard, int nextPageId, kbWizardPage* previous,
                                     const wxString& label, wxColour* colour,
                                     const wxString& caption)
    : kbWizardPage(wizard, nextPageId, previous, caption), m_Colour(colour)
{
    wxScreenDC screen;
    m_Scale = static_cast<float>(screen.GetPPI().GetWidth()) / 100.0f;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0,
                                "staticText"),
               0, wxTOP, 7);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_Button = new wxBitmapButton(this, 6001, wxBitmap(GetSwatchSide(), GetSwatchSide()),
                                  wxDefaultPosition, wxDefaultSize, wxBU_AUTODRAW,
                                  wxDefaultValidator, "button");
    row->Add(m_Button, 0, wxALL, 5);
    sizer->Add(row, 0, wxALL, 5);
    sizer->Add(m_CaptionSizer, 0, wxALL, 5);
    SetSizer(sizer);
    // An unset colour is drawn black, but the caller's object stays unset until a colour is
    // applied.
    PaintSwatch(m_Colour->IsOk() ? *m_Colour : *wxBLACK);
    m_Button->Bind(wxEVT_BUTTON, &kbWizardPageColor::OnColourButton, this, 6001);
}

int kbWizardPageColor::GetSwatchSide() const
{
    // At 96 pixels per inch the scale is 0.96, and 32 * 0.96 = 30.72 gives 30 pixels.
    return static_cast<int>(32.0f * m_Scale);
}

void kbWizardPageColor::PaintSwatch(const wxColour& colour)
{
    const int side = GetSwatchSide();
    wxBitmap swatch(side, side, 24);
    {
        // The inner scope ends the drawing context, which releases the bitmap before the button
        // takes it.
        wxMemoryDC dc(swatch);
        dc.SetBackground(wxBrush(colour));
        dc.Clear();
    }
    m_Button->SetBitmap(swatch);
}

void kbWizardPageColor::ApplyColour(const wxColour& colour)
{
    *m_Colour = colour;
    PaintSwatch(colour);
}

void kbWizardPageColor::OnColourButton(wxCommandEvent&)
{
    // The starting colour is what the square shows.
    const wxImage shown = m_Button->GetBitmap().ConvertToImage();
    wxColourData data;
    if (shown.IsOk())
    {
        // The square has one uniform colour, so its top left pixel is enough.
        data.SetColour(wxColour(shown.GetRed(0, 0), shown.GetGreen(0, 0), shown.GetBlue(0, 0)));
    }
    wxColourDialog dialog(this, &data);
    if (dialog.ShowModal() == wxID_OK)
    {
        ApplyColour(dialog.GetColourData().GetColour());
    }
}
