#pragma once
// "Add Draw Object": asks for the kind of drawing object, its colour (or, for an image, its BMP
// file) and its name, building the object while the pages are made. The caller runs it, then
// takes the object with CreateDrawObject in either outcome (adds it to the pool after OK,
// deletes it after Cancel) and destroys the wizard. GUI thread only.
#include <cstdint>

#include <wx/colour.h>

#include "Wizard/kbWizard.h"

class kbDrawObject;
class kbColorProperty;
class kbPropertyGrid;

class kbDrawObjectWizard : public kbWizard
{
public:
    enum Kind : std::int32_t
    {
        Line = 0,
        Rectangle = 1,
        RoundedRectangle = 2,
        Circle = 3,
        Text = 4,
        Image = 5,
        Connection = 6,
    };
    static constexpr std::int32_t kGrey = 7;

    /// grid: the application's property grid (owner of the new object; a connection links
    /// what it shows); may be null.
    kbDrawObjectWizard(wxWindow* parent, double x, double y, kbPropertyGrid* grid = nullptr,
                       const wxBitmap& picture = wxNullBitmap);
    ~kbDrawObjectWizard() override;

    kbWizardPage* CreateWizardPage(int pageId, kbWizardPage* previous) override;
    /// Replaces the object held by a new one of the current kind.
    void MakeDrawObject();
    /// Colours, position, file and connections applied; the caller owns the result.
    kbDrawObject* CreateDrawObject();
    /// The colour of a colour index (0 Red ... 7 Grey, 8 White).
    static wxColour ColourOfIndex(std::int32_t index);

    kbDrawObject* GetDrawObject() const { return m_DrawObject; }

    std::int32_t m_Kind = Line;
    std::int32_t m_ColourIndex = kGrey;
    wxString m_ImagePath;

private:
    kbDrawObject* m_DrawObject = nullptr;
    kbColorProperty* m_ColourProperty = nullptr;
    kbColorProperty* m_FillColourProperty = nullptr;
    double m_X;
    double m_Y;
    kbPropertyGrid* m_Grid;
};
