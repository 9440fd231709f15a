/*
 * Gives canvas objects their box tests, drawing offset, change notices and pictures. The tests
 * work on the inner box, which lies around the centre position and is the size less the border on
 * each side. Setters store their values and then call GeometryChanged, which passes the object to
 * each canvas among its references. Pictures run from SVG text through SvgToPicture to PNG bytes,
 * then through LoadPng to a bitmap, which is kept until ResetPictures.
 */
#include "Canvas/kbCanvasObjectWithProperties.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/pen.h>

#include "Canvas/kbBaseCanvas.h"
#include "SVG/kbSvgDocument.h"
#include "SVG/kbSvgRaster.h"

wxIMPLEMENT_DYNAMIC_CLASS(kbCanvasObjectWithProperties, kbObjectWithProperties);

namespace
{
// Empty or undecodable data gives an image that is not Ok, which BuildBitmap takes as failure.
wxImage LoadPng(const std::string& data)
{
    if (data.empty())
    {
        return wxImage();
    }
    // wxImage decodes PNG only with a handler registered; the lookup keeps a second one from being
    // added. wxImage owns the handler afterwards.
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
    {
        wxImage::AddHandler(new wxPNGHandler);
    }
    wxMemoryInputStream in(data.data(), data.size());
    wxImage image;
    image.LoadFile(in, wxBITMAP_TYPE_PNG);
    return image;
}

int LeadingNumber(const wxString& text)
{
    long v = 0;
    size_t i = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
    {
        v = v * 10 + (text[i] - '0');
        // Stops long digit runs before they can overflow: "1234567" ends at 123456, which
        // ColourFromText clamps to 255 anyway.
        if (v > 100000)
        {
            break;
        }
        ++i;
    }
    return static_cast<int>(v);
}
} // namespace

kbCanvasObjectWithProperties::kbCanvasObjectWithProperties(kbPropertyGridLink* ownerGrid)
    : kbObjectWithPropertiesDV(ownerGrid)
{
    // Two coordinates at once, so an object is usable before its class labels the position.
    // Every object starts from the same one, whose texts are looked up once (kept for objects
    // made at exit).
    static const kbCanvasPositionProperty* const first = []
    {
        auto* made = new kbCanvasPositionProperty;
        made->Init(nullptr, L"Position", false, 0);
        return made;
    }();
    m_Position.InitAs(this, *first);
    // With the default border of 2.5 this leaves an inner box of 45 by 45.
    SetSize(50.0F, 50.0F, false);
}

kbCanvasObjectWithProperties::~kbCanvasObjectWithProperties() = default;

// Edges count as inside: a centre of 100 with width 50 and border 2.5 takes x from 77.5 to 122.5.
bool kbCanvasObjectWithProperties::HitTest(double x, double y)
{
    const wxRealPoint inner = GetInnerSize();
    const double cx = GetX();
    const double cy = GetY();
    return cx - inner.x / 2 <= x && x <= cx + inner.x / 2 && cy - inner.y / 2 <= y &&
           y <= cy + inner.y / 2;
}

bool kbCanvasObjectWithProperties::IntersectsRect(const wxRect& rect, bool touching)
{
    const wxRealPoint inner = GetInnerSize();
    const double cx = GetX();
    const double cy = GetY();
    return BoxMeetsRect(cx - inner.x / 2, cy - inner.y / 2, cx + inner.x / 2, cy + inner.y / 2,
                        rect, touching);
}

bool kbCanvasObjectWithProperties::BoxMeetsRect(double left, double top, double right,
                                                double bottom, const wxRect& rect, bool touching)
{
    int x0 = rect.x;
    int x1 = rect.x + rect.width - 1;
    // Zero takes this path too: x 10 with width 0 becomes the band 9 to 10. kbCanvasIndex::Numbers
    // derives the same band and has to stay in step.
    if (rect.width < 1)
    {
        std::swap(x0, x1);
    }
    int y0 = rect.y;
    int y1 = rect.y + rect.height - 1;
    if (rect.height < 1)
    {
        std::swap(y0, y1);
    }
    if (touching)
    {
        // Whole units only: a box from 10.6 to 20.4 becomes 9 units from 10, thus 10 to 18. The
        // margin in kbCanvasIndex::Describe covers this rounding, so a change here may need a
        // wider margin there.
        int w = static_cast<int>(right - left);
        int h = static_cast<int>(bottom - top);
        const wxRect own(static_cast<int>(left), static_cast<int>(top), w == 0 ? 1 : w,
                         h == 0 ? 1 : h);
        const wxRect band(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
        return own.Intersects(band);
    }
    // Compared without rounding against the last unit of the band: a rectangle at 0 of width 100
    // holds a box only up to 99.
    return left >= x0 && right <= x1 && top >= y0 && bottom <= y1;
}

void kbCanvasObjectWithProperties::Draw(wxGraphicsContext* gc, float zoom, bool moveToObject)
{
    if (gc == nullptr)
    {
        return;
    }
    if (moveToObject)
    {
        // Centre 100, width 50 and border 2.5 give 77.5; a centred size adds its offset of -25 and
        // gives 52.5.
        gc->Translate(static_cast<float>(m_BorderWidth + GetX() + m_OffsetX - m_Width / 2),
                      static_cast<float>(m_BorderWidth + GetY() + m_OffsetY - m_Height / 2));
    }
    DrawObject(gc, zoom);
}

void kbCanvasObjectWithProperties::LiveChanged()
{
    // The flag is needed beside the count, because a count of 0 would otherwise look like an
    // answer already worked out.
    if (!m_CanvasesKnown || m_CanvasesAt != GetReferenceChanges())
    {
        m_CanvasesKnown = true;
        m_CanvasesAt = GetReferenceChanges();
        const auto& listeners = GetReferences();
        m_HasCanvas = std::any_of(listeners.begin(), listeners.end(),
                                  [](wxEvtHandler* handler)
                                  { return dynamic_cast<kbBaseCanvas*>(handler) != nullptr; });
    }
    if (!m_HasCanvas)
    {
        return;
    }
    // Only the yes or no is remembered, not the canvases, so no pointer to a destroyed canvas can
    // linger here.
    for (wxEvtHandler* handler : GetReferences())
    {
        if (auto* canvas = dynamic_cast<kbBaseCanvas*>(handler))
        {
            canvas->NoteLiveChange(*this);
        }
    }
}

// Call it after the new values are stored, as the canvas is to file the object by its present box.
void kbCanvasObjectWithProperties::GeometryChanged()
{
    for (wxEvtHandler* handler : GetReferences())
    {
        if (auto* canvas = dynamic_cast<kbBaseCanvas*>(handler))
        {
            canvas->NoteGeometryChange(*this);
        }
    }
}

std::uint64_t kbCanvasObjectWithProperties::GetLiveStamp(float, bool)
{
    return AlwaysLive;
}

std::uint64_t kbCanvasObjectWithProperties::GetStackLook(float, bool, bool)
{
    return NoLook;
}

void kbCanvasObjectWithProperties::DrawDetails(wxGraphicsContext* gc, float zoom, bool moveToObject,
                                               bool detail)
{
    if (gc == nullptr)
    {
        return;
    }
    if (moveToObject)
    {
        // The same move as in Draw. Since neither restores the context, calling both with
        // moveToObject on one context adds the two moves unless the caller restores the state
        // between them.
        gc->Translate(static_cast<float>(m_BorderWidth + GetX() + m_OffsetX - m_Width / 2),
                      static_cast<float>(m_BorderWidth + GetY() + m_OffsetY - m_Height / 2));
    }
    DrawObjectDetails(gc, zoom, detail);
}

void kbCanvasObjectWithProperties::DrawObject(wxGraphicsContext*, float) {}

void kbCanvasObjectWithProperties::DrawObjectDetails(wxGraphicsContext*, float, bool) {}

void kbCanvasObjectWithProperties::RotateQuarter() {}

void kbCanvasObjectWithProperties::DragHandle(double, double) {}

wxString kbCanvasObjectWithProperties::GetFrontSvg()
{
    return wxString();
}

wxString kbCanvasObjectWithProperties::GetBackSvg()
{
    return wxString();
}

const std::string& kbCanvasObjectWithProperties::GetFrontImage()
{
    return m_FrontPicture;
}

const std::string& kbCanvasObjectWithProperties::GetBackImage()
{
    return m_BackPicture;
}

// Each side remembers the last text that failed and refuses it at once, until the text changes or
// ResetPictures clears it. An empty text equals the initial value and is refused too.
bool kbCanvasObjectWithProperties::BuildBitmap(const wxString& svg, bool front, wxBitmap& bitmap)
{
    wxString& failed = front ? m_FailedFrontSvg : m_FailedBackSvg;
    if (svg == failed)
    {
        return false;
    }
    if (!SvgToPicture(svg, front))
    {
        failed = svg;
        return false;
    }
    // Read through the virtual getter, so a derived class that overrides it supplies the bytes
    // decoded here.
    const wxImage image = LoadPng(front ? GetFrontImage() : GetBackImage());
    if (!image.IsOk())
    {
        failed = svg;
        return false;
    }
    bitmap = wxBitmap(image);
    return bitmap.IsOk();
}

void kbCanvasObjectWithProperties::DrawPicture(wxGraphicsContext* gc, float zoom)
{
    bool built = false;
    const wxString front = GetFrontSvg();
    if (!front.empty())
    {
        // A bitmap that exists is used without comparing texts: after the SVG changes,
        // ResetPictures has to be called for the new one to show.
        if (!m_FrontBitmap.IsOk())
        {
            if (!BuildBitmap(front, true, m_FrontBitmap))
            {
                // A front that fails also ends the call before the back is tried.
                return;
            }
            built = true;
        }
        if (m_FrontBitmap.IsOk())
        {
            DrawBitmapInBox(gc, zoom, m_FrontBitmap, 0.0);
        }
    }
    const wxString back = GetBackSvg();
    if (!back.empty())
    {
        if (!m_BackBitmap.IsOk())
        {
            if (!BuildBitmap(back, false, m_BackBitmap))
            {
                return;
            }
            built = true;
        }
        // Device pictures at 96 dpi give objects one tenth of their pixel size.
        if (built && m_FrontBitmap.IsOk())
        {
            // Whole-number division: 1234 pixels give 123 units, and under 10 pixels give 0, which
            // SetSize raises to its minimum. Done only in a pass that built a bitmap, so a size
            // set later is not overwritten on each repaint.
            SetSize(static_cast<float>(m_FrontBitmap.GetWidth() / 10),
                    static_cast<float>(m_FrontBitmap.GetHeight() / 10), false);
        }
    }
}

void kbCanvasObjectWithProperties::DrawBitmapInBox(wxGraphicsContext* gc, float,
                                                   const wxBitmap& bitmap, double yOffset)
{
    if (gc == nullptr || !bitmap.IsOk())
    {
        return;
    }
    // Saved and restored so that the move and the pen do not leak into later drawing. The move
    // starts from the object's canvas position, so the context must not have been moved to the
    // object already.
    gc->PushState();
    gc->Translate(static_cast<float>(GetX() - m_Width / 2),
                  static_cast<float>(GetY() - m_Height / 2 + yOffset));
    gc->SetPen(*wxBLACK_PEN);
    // Stretched to the full box, border included, whatever the bitmap's proportions.
    gc->DrawBitmap(bitmap, 0, 0, m_Width, m_Height);
    gc->PopState();
}

void kbCanvasObjectWithProperties::OffsetCopy(int)
{
    m_Position.OffsetBy(50);
}

void kbCanvasObjectWithProperties::SetSize(float width, float height, bool centred)
{
    // Leaves an inner box of one unit: with border 2.5 the minimum is 6, so a width of 5 becomes 6
    // while 5.5 stays.
    const double minimum = 2.0 * m_BorderWidth + 1.0;
    m_Height = height <= 2.0F * m_BorderWidth ? minimum : height;
    m_Width = width <= 2.0F * m_BorderWidth ? minimum : width;
    if (centred)
    {
        // Taken from the requested size, not the raised one: width 3 is stored as 6 but gives an
        // offset of -1.5.
        m_OffsetX = -width / 2.0;
        m_OffsetY = -height / 2.0;
    }
    else
    {
        m_OffsetX = 0.0;
        m_OffsetY = 0.0;
    }
    GeometryChanged();
}

void kbCanvasObjectWithProperties::SetBorderWidth(float border)
{
    // The size stays as it is, so a border above half the width makes the inner size negative;
    // kbCanvasIndex then files the object as wide.
    m_BorderWidth = border;
    GeometryChanged();
}

void kbCanvasObjectWithProperties::SetPosition(float x, float y, bool fromCorner)
{
    if (fromCorner)
    {
        // With an offset of -25, a drawing origin of 75 puts the centre at 100.
        x = static_cast<float>(x - m_OffsetX);
        y = static_cast<float>(y - m_OffsetY);
    }
    m_Position.SetValue(x, 0);
    m_Position.SetValue(y, 1);
}

void kbCanvasObjectWithProperties::MoveBy(double dx, double dy)
{
    m_Position.SetValue(static_cast<float>(GetX() + dx), 0);
    m_Position.SetValue(static_cast<float>(GetY() + dy), 1);
}

wxRealPoint kbCanvasObjectWithProperties::GetInnerSize() const
{
    const float w = static_cast<float>(m_Width) - 2.0F * m_BorderWidth;
    const float h = static_cast<float>(m_Height) - 2.0F * m_BorderWidth;
    return wxRealPoint(w, h);
}

double kbCanvasObjectWithProperties::GetExtentInDirection(double angle) const
{
    const double twoPi = 2.0 * std::numbers::pi;
    // Brings the angle into 0 to a full turn, which the quadrant tests below rely on: minus a
    // quarter turn becomes three quarters.
    if (angle < 0)
    {
        while (angle < -twoPi)
        {
            angle += twoPi;
        }
        angle += twoPi;
    }
    while (angle > twoPi)
    {
        angle -= twoPi;
    }
    // Guards the division by the half width below.
    if (m_Width == 0)
    {
        return 0.0;
    }
    const double hw = m_Width / 2;
    const double hh = m_Height / 2;
    // The angle of the box's corner, which decides whether the ray leaves through a vertical or a
    // horizontal side. For 100 by 50 it is about 26.6 degrees: straight along x gives 50, a
    // quarter turn gives 25.
    const double k = std::atan(hh / hw);
    if (angle < std::numbers::pi / 2)
    {
        // Every quadrant measures from the axis that points at the side it hits, dividing that
        // half size by the cosine of the angle between them.
        return angle < k ? hw / std::cos(angle) : hh / std::cos(std::numbers::pi / 2 - angle);
    }
    if (angle < std::numbers::pi)
    {
        return angle < std::numbers::pi - k ? hh / std::cos(angle - std::numbers::pi / 2) : hw / std::cos(std::numbers::pi - angle);
    }
    if (angle < 3 * std::numbers::pi / 2)
    {
        return angle < std::numbers::pi + k ? hw / std::cos(angle - std::numbers::pi) : hh / std::cos(3 * std::numbers::pi / 2 - angle);
    }
    return angle < twoPi - k ? hh / std::cos(angle - 3 * std::numbers::pi / 2) : hw / std::cos(twoPi - angle);
}

bool kbCanvasObjectWithProperties::SvgToPicture(const wxString& text, bool front)
{
    if (text.empty())
    {
        return false;
    }
    const wxScopedCharBuffer utf8 = text.utf8_str();
    std::unique_ptr<wxImage> image =
        RasteriseSvg(kbSvgDocument::Parse(std::string(utf8.data(), utf8.length())));
    if (image == nullptr || !image->IsOk())
    {
        return false;
    }
    // The stored picture is replaced only after encoding has succeeded, so a failure at any step
    // keeps the previous bytes.
    std::string png = EncodePng(*image);
    if (png.empty())
    {
        return false;
    }
    (front ? m_FrontPicture : m_BackPicture) = std::move(png);
    return true;
}

void kbCanvasObjectWithProperties::ResetPictures()
{
    m_FrontBitmap = wxBitmap();
    m_BackBitmap = wxBitmap();
    m_FrontPicture.clear();
    m_BackPicture.clear();
    // Forgetting the failed texts lets the same SVG be tried once more.
    m_FailedFrontSvg.clear();
    m_FailedBackSvg.clear();
}

// Ranges from 0 for equal colours to 765 for black against white; (255,0,0) and (250,10,0) are 15
// apart.
int ColourDistance(const wxColour& a, const wxColour& b)
{
    return std::abs(static_cast<int>(a.Red()) - static_cast<int>(b.Red())) +
           std::abs(static_cast<int>(a.Green()) - static_cast<int>(b.Green())) +
           std::abs(static_cast<int>(a.Blue()) - static_cast<int>(b.Blue()));
}

wxColour ColourFromText(const wxString& text)
{
    int red = 0;
    int green = 0;
    int blue = 0;
    const int open = text.Find('(');
    if (open != wxNOT_FOUND)
    {
        red = LeadingNumber(text.Mid(static_cast<size_t>(open) + 1));
    }
    const int firstComma = text.Find(',');
    if (firstComma != wxNOT_FOUND)
    {
        green = LeadingNumber(text.Mid(static_cast<size_t>(firstComma) + 1));
        // Searched from the end, so with a single comma green and blue read the same number:
        // "(10,20)" gives 10, 20, 20.
        const int lastComma = text.Find(',', true);
        blue = LeadingNumber(text.Mid(static_cast<size_t>(lastComma) + 1));
    }
    // Only the upper end needs a limit, as LeadingNumber cannot return a negative: "(10,20,300)"
    // gives 10, 20, 255.
    auto channel = [](int v) { return static_cast<unsigned char>(v > 255 ? 255 : v); };
    return wxColour(channel(red), channel(green), channel(blue), 255);
}
