#pragma once
// The application's canvas object: the base of every document object that sits on the plan
// view and in the resource tree (network items, fixtures, universes, VLANs, trackers). It adds
// texts drawn at a size given in points, a caption under the symbol, a tree item that points
// back to the object and the row colour of data views. User-interface thread only.
#include <wx/string.h>

#include "TessraObjects/Base/tsCanvasObject.h"

class wxGraphicsContext;

class tsObjectWithPropertiesDV : public tsCanvasObject
{
public:
    /// Point sizes in points per object unit at a display scale of 1.
    static constexpr double PointsPerUnit = 1.3333333333333333;

    explicit tsObjectWithPropertiesDV(kbPropertyGridLink* ownerGrid = nullptr);

    /// With an existing item only its text follows the tree label; otherwise a new last child
    /// of parent carrying a tsTreeItemData for this object.
    wxTreeItemId AddTreeItem(wxTreeCtrl* tree, const wxTreeItemId& parent,
                             const wxTreeItemId& item) override;
    /// AddTreeItem for objects whose tree picture shows their status: an existing item also
    /// takes the picture of the current status.
    wxTreeItemId AddTreeItemWithStatus(wxTreeCtrl* tree, const wxTreeItemId& parent,
                                       const wxTreeItemId& item);
    /// The application's text colour (150, 150, 150); always true.
    bool GetRowColour(void* arg, wxColour& colour) override;

    /// The caption under the symbol: 5 points, white, at (2, 38), cut with ".." to the width.
    virtual void DrawCaption(wxGraphicsContext* gc, const wxString& text);

    /// Draws text so that it lands at (x, y) in object units whatever the display scale.
    void DrawScaledText(wxGraphicsContext* gc, const wxString& text, double x, double y) const;
    /// The context's extent of text, width and height in object units.
    void GetScaledTextExtent(wxGraphicsContext* gc, const wxString& text, double* width,
                             double* height, double* descent, double* leading) const;
    /// A 300 by 8 box at (20, 0) in the current pen and brush with first at (22, 0) and second
    /// at (150, 0).
    void DrawLabelBox(wxGraphicsContext* gc, const wxString& first, const wxString& second) const;

    /// The caption as drawn for a text of measured width in an object of objectWidth: whole
    /// when it fits in objectWidth - 10, else its first characters followed by "..".
    static wxString FitCaption(const wxString& text, double textWidth, double objectWidth);

    float GetDisplayFactor() const { return m_DisplayFactor; }
    double GetTextScale() const { return m_TextScale; }

protected:
    float m_DisplayFactor;
    double m_TextScale;
};
