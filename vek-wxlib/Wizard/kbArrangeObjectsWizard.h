#pragma once
// Asks how to arrange the selected canvas objects: as an array, along a line or on a circle,
// with snapping and spacing options. ArrangeObjects runs it for a canvas and, after OK, puts
// the canvas into arrange mode; the canvas then takes one to three clicks and places the
// objects (kbBaseCanvas::ApplyArrangement). GUI thread only.
#include <cstdint>

#include "Wizard/kbWizard.h"

class kbBaseCanvas;

class kbArrangeObjectsWizard : public kbWizard
{
public:
    /// picture: the canvas's 218-pixel-wide wizard picture.
    kbArrangeObjectsWizard(wxWindow* parent, const wxBitmap& picture);

    kbWizardPage* CreateWizardPage(int pageId, kbWizardPage* previous) override;

    /// The canvas's arrange command: "Please select objects first" without a selection, else
    /// the wizard, and after OK the canvas's arrange state. False when nothing was started.
    static bool ArrangeObjects(kbBaseCanvas& canvas);
    /// Copies the wizard's answers into the canvas and starts its arrange mode.
    void ApplyTo(kbBaseCanvas& canvas) const;

    std::int32_t m_ArrangeType = 0;
    std::int32_t m_SnapOptions = 1;
    std::int32_t m_ArrayWidth = 10;
    std::int32_t m_Direction = 0;
    std::int32_t m_AlignMode = 1;
};
