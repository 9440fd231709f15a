/*
 * Draws text for plan-view objects at a size independent of the display scale, and keeps their
 * tree items in step with label and status picture. All text goes through m_TextScale:
 * GetScaledTextExtent divides measured sizes by it, and DrawScaledText shrinks the context by it.
 * DrawCaption joins the two by measuring, letting FitCaption shorten the text and then drawing the
 * result.
 */
#include "TessraObjects/Base/tsObjectWithPropertiesDV.h"

#include <cmath>

#include <wx/graphics.h>
#include <wx/treectrl.h>

#include "TessraObjects/Base/tsTreeItemData.h"
#include "Theme/tsDrawingResources.h"
#include "Theme/tsScaleFactor.h"

// Both factors are taken from gScaleFactor once, at construction; a factor of 1.5 gives a text
// scale of 2.
tsObjectWithPropertiesDV::tsObjectWithPropertiesDV(kbPropertyGridLink* ownerGrid)
    : tsCanvasObject(ownerGrid), m_DisplayFactor(gScaleFactor),
      m_TextScale(static_cast<double>(gScaleFactor) * PointsPerUnit)
{
}

wxTreeItemId tsObjectWithPropertiesDV::AddTreeItem(wxTreeCtrl* tree, const wxTreeItemId& parent,
                                                   const wxTreeItemId& item)
{
    if (item.IsOk())
    {
        // Objects refresh once a second; measuring an unchanged label again for each of
        // thousands of items would cost more than the refresh itself.
        const wxString label = GetTreeLabel();
        if (tree->GetItemText(item) != label)
        {
            tree->SetItemText(item, label);
        }
        return item;
    }
    const int image = GetTreeImage(0);
    // The tree owns the new item data, but the data holds only a plain pointer to this object, so
    // it must not be used once the object is gone.
    return tree->AppendItem(parent, GetTreeLabel(), image, image, new tsTreeItemData(0, this));
}

wxTreeItemId tsObjectWithPropertiesDV::AddTreeItemWithStatus(wxTreeCtrl* tree,
                                                             const wxTreeItemId& parent,
                                                             const wxTreeItemId& item)
{
    // The qualified call bypasses virtual dispatch, so an override of AddTreeItem can call this
    // method without endless recursion.
    const wxTreeItemId id = tsObjectWithPropertiesDV::AddTreeItem(tree, parent, item);
    // A new item already got its picture when it was appended.
    if (item.IsOk())
    {
        const int image = GetTreeImage(0);
        if (tree->GetItemImage(item, wxTreeItemIcon_Normal) != image)
        {
            tree->SetItemImage(item, image, wxTreeItemIcon_Normal);
            tree->SetItemImage(item, image, wxTreeItemIcon_Selected);
        }
    }
    return id;
}

bool tsObjectWithPropertiesDV::GetRowColour(void*, wxColour& colour)
{
    colour = GetTextColour();
    return true;
}

wxString tsObjectWithPropertiesDV::FitCaption(const wxString& text, double textWidth,
                                              double objectWidth)
{
    // The negated comparison also returns the text whole when a width is not a number, and the
    // second test keeps zero out of the division below.
    if (!(textWidth > objectWidth - 10.0) || textWidth <= 0.0)
    {
        return text;
    }
    // For 20 characters measuring 100 in an object 62 wide: 20 * 50 / 100 - 1 is 9, plus 1 keeps
    // 10 characters before the dots.
    const double keep =
        std::trunc(static_cast<double>(text.length()) * (objectWidth - 12.0) / textWidth - 1.0) +
        1.0;
    // A very narrow object keeps no character rather than a negative count.
    const std::size_t count = keep > 0.0 ? static_cast<std::size_t>(keep) : 0;
    return text.Left(count) + "..";
}

void tsObjectWithPropertiesDV::DrawCaption(wxGraphicsContext* gc, const wxString& text)
{
    if (gc == nullptr)
    {
        return;
    }
    // The font must be set before measuring, because the extent depends on the context's current
    // font.
    gc->SetFont(GetAppFont(5), *wxWHITE);
    double width = 0.0;
    double height = 0.0;
    double descent = 0.0;
    double leading = 0.0;
    GetScaledTextExtent(gc, text, &width, &height, &descent, &leading);
    DrawScaledText(gc, FitCaption(text, width, GetWidth()), 2.0, 38.0);
}

void tsObjectWithPropertiesDV::DrawScaledText(wxGraphicsContext* gc, const wxString& text, double x,
                                              double y) const
{
    if (gc == nullptr)
    {
        return;
    }
    gc->PushState();
    // Scaling down and multiplying the position up cancel out for the position and shrink only the
    // glyphs: at scale 2, x = 22 is drawn at 44 in a halved system. The saved state keeps this
    // scale from reaching later drawing.
    gc->Scale(1.0 / m_TextScale, 1.0 / m_TextScale);
    gc->DrawText(text, x * m_TextScale, y * m_TextScale);
    gc->PopState();
}

void tsObjectWithPropertiesDV::GetScaledTextExtent(wxGraphicsContext* gc, const wxString& text,
                                                   double* width, double* height, double* descent,
                                                   double* leading) const
{
    double w = 0.0;
    double h = 0.0;
    double d = 0.0;
    double l = 0.0;
    if (gc != nullptr)
    {
        gc->GetTextExtent(text, &w, &h, &d, &l);
    }
    if (width != nullptr)
    {
        *width = w / m_TextScale;
    }
    if (height != nullptr)
    {
        *height = h / m_TextScale;
    }
    // Descent and leading are passed on undivided, in the context's own units.
    if (descent != nullptr)
    {
        *descent = d;
    }
    if (leading != nullptr)
    {
        *leading = l;
    }
}

void tsObjectWithPropertiesDV::DrawLabelBox(wxGraphicsContext* gc, const wxString& first,
                                            const wxString& second) const
{
    if (gc == nullptr)
    {
        return;
    }
    // Neither text is cut to fit; first has 128 units before second begins.
    gc->DrawRectangle(20.0, 0.0, 300.0, 8.0);
    DrawScaledText(gc, first, 22.0, 0.0);
    DrawScaledText(gc, second, 150.0, 0.0);
}
