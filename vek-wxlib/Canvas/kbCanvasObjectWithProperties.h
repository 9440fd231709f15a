#pragma once
// Base of everything a canvas shows (drawing objects, network items, fixtures, universes): an
// object with properties that adds a centre position (a position property the derived class
// initialises and adds), a size, a drawing origin, the flags the canvas sets while picking and
// moving, and front and back pictures made from SVG text, rasterised once into bitmaps.
// The canvas hit-tests, rectangle-tests and draws objects through its virtual operations.
// User-interface thread only.
#include <cstdint>
#include <string>
#include <type_traits>

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "Canvas/kbCanvasPositionProperty.h"
#include "Object/kbObjectWithPropertiesDV.h"

class wxGraphicsContext;

class kbCanvasObjectWithProperties : public kbObjectWithPropertiesDV
{
public:
    explicit kbCanvasObjectWithProperties(kbPropertyGridLink* ownerGrid = nullptr);
    ~kbCanvasObjectWithProperties() override;

    /// Point inside the inner box (the box less the border on each side).
    virtual bool HitTest(double x, double y);
    /// Inner box against rect (a negative width or height counts as the mirrored rectangle).
    /// touching: any overlap; otherwise the inner box must lie wholly inside, edges included.
    virtual bool IntersectsRect(const wxRect& rect, bool touching);
    /// The test of IntersectsRect for an inner box of those edges (the canvas index keeps
    /// the boxes of the objects it files and tests them without asking the objects).
    static bool BoxMeetsRect(double left, double top, double right, double bottom,
                             const wxRect& rect, bool touching);
    /// With moveToObject the context is first moved to the inner box's top left corner plus
    /// the offsets; then DrawObject. Does not save the context state.
    virtual void Draw(wxGraphicsContext* gc, float zoom, bool moveToObject);
    virtual void DrawDetails(wxGraphicsContext* gc, float zoom, bool moveToObject, bool detail);
    /// The shape, drawn from the inner box's top left corner; empty in the base.
    virtual void DrawObject(wxGraphicsContext* gc, float zoom);
    /// Texts and status over the shape; empty in the base.
    virtual void DrawObjectDetails(wxGraphicsContext* gc, float zoom, bool detail);
    /// Stands for what DrawObjectDetails shows at that zoom beyond the properties and the
    /// selection (a status, received values, a blink): the canvas repaints the object when the
    /// value moves, and only then. AlwaysLive, the base's answer, repaints it on every tick.
    /// The canvases ask it only when told (LiveChanged), or when the object comes into view.
    virtual std::uint64_t GetLiveStamp(float zoom, bool detail);
    /// Tells the canvases that show the object that what its live stamp stands for may have
    /// moved: each asks it again on its next tick. An object whose stamp is not AlwaysLive
    /// calls it on every such change (a property event or a selection repaints anyway).
    void LiveChanged();
    /// Tells the canvases that show the object that its box (position, size, border) moved:
    /// each files it again where it lies now. The position property and the setters call it.
    void GeometryChanged();
    static constexpr std::uint64_t AlwaysLive = ~std::uint64_t{0};
    /// Folds value into a stamp, so that a change of any one input changes the stamp.
    static constexpr std::uint64_t MixStamp(std::uint64_t stamp, std::uint64_t value)
    {
        stamp ^= value + 0x9E3779B97F4A7C15ULL + (stamp << 6) + (stamp >> 2);
        return stamp == AlwaysLive ? 0 : stamp;
    }
    /// Stands for how the object's drawing at that zoom (details: its detail layer, with the
    /// detail option, beyond what GetLiveStamp stands for, which the canvas adds) looks
    /// wherever it leaves what lies beneath showing (its edges, the blend of its smooth
    /// outline): two objects of the same box and the same look, drawn one over the other,
    /// differ only where the later one paints over all beneath it. The canvas draws only the
    /// top of a pile of such objects (see kbBaseCanvas::m_CollapseStacks). NoLook, the base's
    /// answer, promises nothing: the object is always drawn.
    virtual std::uint64_t GetStackLook(float zoom, bool details, bool detail);
    static constexpr std::uint64_t NoLook = 0;
    /// Called before the canvas turns the object a quarter turn about the origin.
    virtual void RotateQuarter();
    /// Receives the pointer (canvas units) while the object drags one of its handles.
    virtual void DragHandle(double x, double y);
    /// SVG text of the front picture; empty for none.
    virtual wxString GetFrontSvg();
    virtual wxString GetBackSvg();
    /// PNG bytes of the picture made from the SVG text (empty until made).
    virtual const std::string& GetFrontImage();
    virtual const std::string& GetBackImage();
    /// Builds missing bitmaps from the SVG texts and draws the front one over the box.
    virtual void DrawPicture(wxGraphicsContext* gc, float zoom);
    virtual void DrawBitmapInBox(wxGraphicsContext* gc, float zoom, const wxBitmap& bitmap,
                                 double yOffset);
    /// True for the user's drawing objects (they can be locked and have their own lists).
    virtual bool IsDrawObject() const { return false; }
    /// Drawing objects drawn above the other objects.
    virtual bool IsDrawOnTop() const { return false; }

    /// Moves the position by (50, 50): pasted copies.
    void OffsetCopy(int arg) override;

    /// A height (width) of at most twice the border becomes twice the border plus 1; centred
    /// moves the drawing origin to (-w / 2, -h / 2) of the requested size, else to (0, 0).
    void SetSize(float width, float height, bool centred);
    /// fromCorner: (x, y) is the drawing origin; the offsets are taken off first.
    void SetPosition(float x, float y, bool fromCorner);
    void MoveBy(double dx, double dy);
    double GetX() const { return m_Position.GetValue(0); }
    double GetY() const { return m_Position.GetValue(1); }
    wxRealPoint GetPosition() const { return wxRealPoint(GetX(), GetY()); }
    double GetWidth() const { return m_Width; }
    double GetHeight() const { return m_Height; }
    double GetOffsetX() const { return m_OffsetX; }
    double GetOffsetY() const { return m_OffsetY; }
    float GetBorderWidth() const { return m_BorderWidth; }
    void SetBorderWidth(float border);
    /// (width - 2 border, height - 2 border) in single precision.
    wxRealPoint GetInnerSize() const;
    /// Distance from the centre to the edge of the full box along the angle (radians).
    double GetExtentInDirection(double angle) const;
    /// Rasterises SVG text at 96 dpi into PNG bytes kept as the front or back picture.
    bool SvgToPicture(const wxString& text, bool front);
    kbCanvasPositionProperty& GetPositionProperty() { return m_Position; }
    const kbCanvasPositionProperty& GetPositionProperty() const { return m_Position; }
    /// False when the position carries flag 2: the canvas neither picks nor fits the object.
    bool IsPickable() const { return !m_Position.HasFlag(kbPROP_HIDDEN); }
    const wxBitmap& GetFrontBitmap() const { return m_FrontBitmap; }
    const wxBitmap& GetBackBitmap() const { return m_BackBitmap; }
    /// Drops the bitmaps and pictures, so the next drawing builds them from the SVG again.
    void ResetPictures();

    // Transient canvas state, set by the canvas (never saved).
    bool m_Moving = false;
    bool m_SelfDrag = false;
    bool m_SelectableByRect = true;
    float m_Scale = 1.0F;

protected:
    kbCanvasPositionProperty m_Position;
    double m_Width = 50.0;
    double m_Height = 50.0;
    double m_OffsetX = 0.0;
    double m_OffsetY = 0.0;
    float m_BorderWidth = 2.5F;
    wxBitmap m_FrontBitmap;
    wxBitmap m_BackBitmap;
    std::string m_FrontPicture; ///< PNG bytes
    std::string m_BackPicture;

private:
    bool BuildBitmap(const wxString& svg, bool front, wxBitmap& bitmap);

    // Whether a canvas is among the listeners, as of the listeners' change count (LiveChanged
    // runs for thousands of receiving universes on every tick, and lists and trees listen too).
    std::uint32_t m_CanvasesAt = 0;
    bool m_CanvasesKnown = false;
    bool m_HasCanvas = false;

    // SVG texts that failed to rasterise: not tried again on every repaint.
    wxString m_FailedFrontSvg;
    wxString m_FailedBackSvg;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(kbCanvasObjectWithProperties);
};

/// A value of a canvas object that its live stamp stands for: every change of it tells the
/// canvases that show the object (LiveChanged). Reads as the value itself.
template <class T> class kbLiveValue
{
public:
    kbLiveValue(kbCanvasObjectWithProperties* owner, T value) : m_Owner(owner), m_Value(value) {}
    kbLiveValue(const kbLiveValue&) = delete;
    kbLiveValue& operator=(const kbLiveValue& other) { return *this = other.m_Value; }
    kbLiveValue& operator=(T value)
    {
        if (!(value == m_Value))
        {
            m_Value = value;
            m_Owner->LiveChanged();
        }
        return *this;
    }
    operator T() const { return m_Value; }
    T Get() const { return m_Value; }
    T operator->() const requires std::is_pointer_v<T> { return m_Value; }

private:
    kbCanvasObjectWithProperties* m_Owner;
    T m_Value;
};

/// Sum of the absolute differences of red, green and blue (alpha ignored).
int ColourDistance(const wxColour& a, const wxColour& b);
/// Reads "(r,g,b)" (decimal); a part that does not start with digits reads as 0; alpha 255.
wxColour ColourFromText(const wxString& text);
