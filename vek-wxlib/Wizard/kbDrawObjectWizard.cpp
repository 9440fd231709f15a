/*
 * Builds a drawing object alongside the pages that ask about it. CreateWizardPage calls
 * MakeDrawObject as it makes the pages after the kind page, and the name page is given the address
 * of the object's own m_Name. Colour index and image path are gathered in the wizard instead and
 * reach the object in CreateDrawObject, together with the position. The wizard owns the object
 * until that call hands it over.
 */
#include "Wizard/kbDrawObjectWizard.h"

#include <iterator>

#include <wx/translation.h>

#include "Canvas/kbDrawObjectCircel.h"
#include "Canvas/kbDrawObjectConnection.h"
#include "Canvas/kbDrawObjectImage.h"
#include "Canvas/kbDrawObjectLine.h"
#include "Canvas/kbDrawObjectRectangle.h"
#include "Canvas/kbDrawObjectText.h"
#include "PropertyGridBaseClasses/kbPropertyGrid.h"
#include "Wizard/kbWizardPageFileSelect.h"
#include "Wizard/kbWizardPageRadio.h"
#include "Wizard/kbWizardPageTextCtrl.h"

kbDrawObjectWizard::kbDrawObjectWizard(wxWindow* parent, double x, double y, kbPropertyGrid* grid,
                                       const wxBitmap& picture)
    : kbWizard(parent, _("Add Draw Object"), picture), m_X(x), m_Y(y), m_Grid(grid)
{
    SetTitle(_("Add Draw Object"));
}

// Once taken the object is the caller's; one never taken would otherwise be lost.
kbDrawObjectWizard::~kbDrawObjectWizard()
{
    delete m_DrawObject;
}

wxColour kbDrawObjectWizard::ColourOfIndex(std::int32_t index)
{
    // Red, Orange, Yellow, Green, Blue, Purple, Black, Grey (the application's text colour),
    // White; anything out of range is Grey.
    static constexpr unsigned char kRgb[][3] = {
        {255, 0, 0},   {255, 127, 0}, {255, 255, 0},   {0, 255, 0},     {0, 0, 255},
        {127, 0, 127}, {0, 0, 0},     {150, 150, 150}, {255, 255, 255},
    };
    // The table has nine rows: 8 gives White, while 9 and -1 both become 7 and give (150, 150,
    // 150).
    if (index < 0 || index >= static_cast<std::int32_t>(std::size(kRgb)))
    {
        index = kGrey;
    }
    const unsigned char* rgb = kRgb[index];
    return wxColour(rgb[0], rgb[1], rgb[2], 255);
}

void kbDrawObjectWizard::MakeDrawObject()
{
    // The colour pointers lead into the object being deleted, so they are cleared with it. Kinds
    // that lack such a colour leave them null, and CreateDrawObject then skips that step.
    delete m_DrawObject;
    m_DrawObject = nullptr;
    m_ColourProperty = nullptr;
    m_FillColourProperty = nullptr;
    switch (m_Kind)
    {
    case Rectangle:
    case RoundedRectangle:
    {
        auto* r = new kbDrawObjectRectangle();
        m_ColourProperty = &r->m_Color;
        m_FillColourProperty = &r->m_FillColor;
        // Both rectangle kinds share one class and differ here only in the rounding radius.
        if (m_Kind == RoundedRectangle)
        {
            r->m_RoundingRadius.SetValue(10);
        }
        m_DrawObject = r;
        break;
    }
    case Circle:
    {
        auto* c = new kbDrawObjectCircel();
        m_ColourProperty = &c->m_Color;
        m_FillColourProperty = &c->m_FillColor;
        m_DrawObject = c;
        break;
    }
    case Text:
    {
        auto* t = new kbDrawObjectText();
        m_ColourProperty = &t->m_Color;
        m_DrawObject = t;
        break;
    }
    case Image:
        m_DrawObject = new kbDrawObjectImage();
        break;
    case Connection:
    {
        auto* c = new kbDrawObjectConnection();
        m_ColourProperty = &c->m_Color;
        m_DrawObject = c;
        break;
    }
    // Line, and any value outside the enum.
    default:
    {
        auto* l = new kbDrawObjectLine();
        m_ColourProperty = &l->m_Color;
        m_DrawObject = l;
        break;
    }
    }
    m_DrawObject->SetOwnerGrid(m_Grid);
}

kbWizardPage* kbDrawObjectWizard::CreateWizardPage(int pageId, kbWizardPage* previous)
{
    switch (pageId)
    {
    case 6000:
        m_Kind = Line;
        return new kbWizardPageRadio(this, 6001, previous, &m_Kind, _("Object Type"),
                                     TranslatedChoices({"Line", "Rectangle", "Rounded Rectangle",
                                                        "Circle", "Text", "Image", "Connection"}),
                                     wxString());
    case 6001:
        // The page returned below asks for its successor while it is constructed, which runs
        // MakeDrawObject again in the next case. The object made here is then replaced by another
        // of the same kind.
        MakeDrawObject();
        if (m_Kind == Image)
        {
            return new kbWizardPageFileSelect(this, 6004, previous, _("BMP File"),
                                              "BMP File(*.bmp)|*.bmp", &m_ImagePath, wxString());
        }
        return new kbWizardPageRadio(this, 6002, previous, &m_ColourIndex, _("Object Color"),
                                     TranslatedChoices({"Red", "Orange", "Yellow", "Green", "Blue",
                                                        "Purple", "Black", "Grey", "White"}),
                                     wxString());
    case 6002:
    case 6004:
        // The object must exist before the page, which is given the address of its m_Name.
        // Replacing the object later without renewing this page would leave that address dangling.
        MakeDrawObject();
        return new kbWizardPageTextCtrl(this, 6003, previous, _("Name"),
                                        m_DrawObject->m_Name.GetValue(), &m_DrawObject->m_Name,
                                        wxString());
    default:
        return nullptr;
    }
}

kbDrawObject* kbDrawObjectWizard::CreateDrawObject()
{
    kbDrawObject* object = m_DrawObject;
    // Null before the pages were made, and on a second call, since the first one gives the object
    // away.
    if (object == nullptr)
    {
        return nullptr;
    }
    const wxColour colour = ColourOfIndex(m_ColourIndex);
    object->GetPositionProperty().SetValue(static_cast<float>(m_X), 0);
    object->GetPositionProperty().SetValue(static_cast<float>(m_Y), 1);
    if (m_ColourProperty != nullptr)
    {
        m_ColourProperty->SetValue(colour);
    }
    // Rectangles and circles get the one chosen colour as both m_Color and m_FillColor.
    if (m_FillColourProperty != nullptr)
    {
        m_FillColourProperty->SetValue(colour);
    }
    if (auto* image = dynamic_cast<kbDrawObjectImage*>(object))
    {
        image->m_File.SetValue(m_ImagePath);
    }
    // Without a grid the connection is returned unlinked.
    if (auto* connection = dynamic_cast<kbDrawObjectConnection*>(object);
        connection != nullptr && m_Grid != nullptr)
    {
        connection->ConnectShownObjects(m_Grid->GetShownObjects());
    }
    // Ownership passes to the caller here: with the pointer cleared, the destructor has nothing to
    // delete.
    m_DrawObject = nullptr;
    m_ColourProperty = nullptr;
    m_FillColourProperty = nullptr;
    return object;
}
