/*
 * Gives draw objects their common properties, handle hit tests and drags, duplication and undo,
 * and builds the different kinds from XML. For a box, a press goes through HitBox to HitHandles,
 * which notes the grabbed handle and opens an undo step with the old values; DragBox then turns
 * pointer positions into width, length and rotation. Handle numbers tie these together, so their
 * order must agree in BoxHandles, HitBox and BoxDrag. The pool and the undo controller are shared
 * statics set through SetServices.
 */
#include "Canvas/kbDrawObject.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/menu.h>
#include <wx/pen.h>
#include <wx/translation.h>
#include <wx/xml/xml.h>

#include "Canvas/kbDrawObjectCircel.h"
#include "Canvas/kbDrawObjectConnection.h"
#include "Canvas/kbDrawObjectImage.h"
#include "Canvas/kbDrawObjectLine.h"
#include "Canvas/kbDrawObjectRectangle.h"
#include "Canvas/kbDrawObjectText.h"
#include "Object/kbFloatProperty.h"
#include "Object/kbObjectEvents.h"
#include "Object/kbPool.h"
#include "Object/kbUndoController.h"
#include "platform/HookSlot.h"
#include "Object/kbObjectXml.h"

wxIMPLEMENT_DYNAMIC_CLASS(kbDrawObject, kbCanvasObjectWithProperties);

namespace
{
// Handle 1 (resize) and handle 2 (turn) of a box centred on (x, y).
void BoxHandles(double x, double y, float width, float length, float rotation, wxRealPoint& resize,
                wxRealPoint& turn)
{
    // Turns degrees into radians. With the centre at (0, 0), width 100, length 60 and rotation 0
    // the handles lie at (50, -30) and (-50, -30); at 90 degrees they move to (30, 50) and (30,
    // -50).
    const float t = rotation / 57.29578F;
    const double c = std::cos(t);
    const double s = std::sin(t);
    const double hw = std::trunc(width / 2);
    const double hl = std::trunc(length / 2);
    resize = wxRealPoint(x + c * hw + s * hl, y + s * hw - c * hl);
    turn = wxRealPoint(x - c * hw + s * hl, y - s * hw - c * hl);
}

// A point is inside when it is near both centre lines, each with half the other side as tolerance.
// For an unturned 100 by 60 box at (0, 0), (40, 20) passes with 20 <= 30 and 40 <= 50, while (40,
// 35) fails the first test.
bool BoxContains(double px, double py, double x, double y, float width, float length,
                 float rotation)
{
    const float t = rotation / 57.29578F;
    const double c = std::cos(t);
    const double s = std::sin(t);
    const int hw = static_cast<int>(width / 2);
    const int hl = static_cast<int>(length / 2);
    if (!kbDrawObject::IsNearSegment(px, py, hl, x - c * hw, y - s * hw, x + c * hw, y + s * hw))
    {
        return false;
    }
    const float phi = (rotation + 180) / 57.29578F;
    return kbDrawObject::IsNearSegment(px, py, hw, x + std::sin(phi) * hl, y - std::cos(phi) * hl,
                                       x - std::sin(phi) * hl, y + std::cos(phi) * hl);
}

// New width, length or rotation for a drag of handle to (px, py); false when a result is
// undefined.
bool BoxDrag(int handle, double px, double py, double x, double y, float& width, float& length,
             float& rotation)
{
    const float u = static_cast<float>(px - x);
    const float v = static_cast<float>(py - y);
    // The pointer's angle from straight up, growing to the right with y downwards: offset (50,
    // -30) gives about 59 degrees. atan covers half a circle, so pi is added for the lower half,
    // and (50, 30) gives about 121. A pointer on the centre gives NaN, caught below.
    float a0 = -std::atan(u / v);
    if (v >= 0)
    {
        a0 += static_cast<float>(std::numbers::pi);
    }
    if (handle == 1)
    {
        // The centre stays put, so the pointer's distance is half the diagonal: offset (50, -30)
        // at rotation 0 gives length 60 and width 100. Crossing a centre line would make a side
        // negative; the lower limit of 5 stops that.
        const float d = std::sqrt(u * u + v * v);
        const float a = a0 - rotation / 57.29578F;
        const float newLength = 2 * d * std::cos(a);
        const float newWidth = 2 * d * std::sin(a);
        if (std::isnan(newLength) || std::isnan(newWidth))
        {
            return false;
        }
        length = std::max(5.0F, newLength);
        width = std::max(5.0F, newWidth);
        return true;
    }
    if (handle == 2)
    {
        // The turn handle of an unturned box lies atan(width / length) to the left of straight up,
        // so that angle is added back. For a 100 by 60 box, offset (-50, -30) gives 0 and a
        // pointer straight above the centre gives about 59 degrees.
        const float turned = static_cast<float>((a0 + std::atan(width / length)) / std::numbers::pi * 180);
        if (std::isnan(turned))
        {
            return false;
        }
        rotation = turned;
    }
    return true;
}
} // namespace

kbPool* kbDrawObject::s_ObjectPool = nullptr;
kbUndoController* kbDrawObject::s_UndoController = nullptr;

namespace
{
const platform::HookSlot kServicesSlot("kbDrawObject::Services",
                                       []
                                       {
                                           return kbDrawObject::GetObjectPool() != nullptr &&
                                                  kbDrawObject::GetGlobalUndoController() !=
                                                      nullptr;
                                       });
} // namespace

// The constructor hands each new object the undo controller of that moment, so this has to run
// before the objects that are to get it.
void kbDrawObject::SetServices(kbPool* objectPool, kbUndoController* undoController)
{
    s_ObjectPool = objectPool;
    s_UndoController = undoController;
}

kbDrawObject::kbDrawObject(kbPropertyGridLink* ownerGrid) : kbCanvasObjectWithProperties(ownerGrid)
{
    m_Generic.Init(this, _("Generic"));
    AddProperty(&m_Generic);
    m_Name.Init(this, _("Name"), wxString(), kbPROP_COLUMN, _("New Draw Object"));
    AddProperty(&m_Name);
    m_Location.Init(this, _("Location"), wxString(), kbPROP_COLUMN, wxString());
    AddProperty(&m_Location);
    m_Description.Init(this, _("Description"), wxString(), kbPROP_DISABLED, _("Draw Object"));
    AddProperty(&m_Description);
    m_Type.Init(this, _("Type"), wxString(), kbPROP_DISABLED | kbPROP_COLUMN, _("Unknown"));
    AddProperty(&m_Type);
    m_PlanView.Init(this, _("Plan view"));
    AddProperty(&m_PlanView);
    m_Position.Init(this, _("Position"), false, 0);
    m_Position.m_Flags = kbPROP_COLUMN;
    AddProperty(&m_Position);
    m_ObjectInformation.Init(this, _("Object Information"));
    AddProperty(&m_ObjectInformation);
    m_DrawOnTop.Init(this, _("Draw On Top"), wxString(), kbPROP_COLUMN, false);
    AddProperty(&m_DrawOnTop);
    SetElementName("DrawObject");
    SetSize(50.0F, 50.0F, false);
    SetUndoController(s_UndoController);
    m_SelfDrag = false;
}

kbDrawObject::~kbDrawObject() = default;

// The base sends first, then the shape is rebuilt. An UpdateShape override must not send events
// through here, or the two would call each other without end.
void kbDrawObject::SendEvent(wxEventType type, void* clientData, int value, wxString text)
{
    kbCanvasObjectWithProperties::SendEvent(type, clientData, value, text);
    UpdateShape();
}

void kbDrawObject::AddMenuItems(wxMenu* menu)
{
    if (menu != nullptr)
    {
        menu->Append(ID_DUPLICATE_DRAW_OBJECT, _("Duplicate"), _("Duplicate this Draw Object"));
    }
}

void kbDrawObject::OnMenuCommand(wxCommandEvent& event, void*)
{
    if (event.GetId() == ID_DUPLICATE_DRAW_OBJECT)
    {
        Duplicate();
    }
}

void kbDrawObject::UpdateShape() {}

kbDrawObject* kbDrawObject::CreateSameKind()
{
    return nullptr;
}

wxColour kbDrawObject::GetDefaultLineColour()
{
    return wxColour(0, 0, 0);
}

wxColour kbDrawObject::GetDefaultFillColour()
{
    return wxColour(255, 255, 255);
}

wxColour kbDrawObject::GetAccentColour()
{
    return wxColour(255, 0, 0);
}

kbDrawObject* kbDrawObject::Duplicate()
{
    // Without the program's pool the copy would belong to nobody.
    if (s_ObjectPool == nullptr)
    {
        return nullptr;
    }
    kbDrawObject* copy = CreateSameKind();
    if (copy == nullptr)
    {
        return nullptr;
    }
    copy->SetOwnerGrid(GetOwnerGrid());
    copy->CopyValuesFrom(this);
    // The position property's CopyFrom does nothing, so CopyValuesFrom does not bring the place
    // along. It is set here, 100 units from the original on both axes.
    copy->m_Position.SetValue(static_cast<float>(GetX() + 100), 0);
    copy->m_Position.SetValue(static_cast<float>(GetY() + 100), 1);
    // With its event, so that canvases drop the original from their selection.
    SetSelected(false, true);
    s_ObjectPool->Add(copy, true, false);
    copy->SetSelected(true, true);
    copy->UpdateShape();
    return copy;
}

// The distance to the line through A and B is the length of PA times the sine of the angle between
// them: for A (0, 0), B (100, 0) and P (40, 3) it is 3. atan cannot tell opposite directions
// apart, which fabs makes harmless.
bool kbDrawObject::IsNearSegment(double px, double py, int tolerance, double ax, double ay,
                                 double bx, double by)
{
    const float segment = std::atan(static_cast<float>(by - ay) / static_cast<float>(bx - ax));
    const float toA = std::atan(static_cast<float>(ay - py) / static_cast<float>(ax - px));
    const float dx = static_cast<float>(px - ax);
    const float dy = static_cast<float>(py - ay);
    const float distance = std::sqrt(dx * dx + dy * dy) * std::fabs(std::sin(segment - toA));
    // A distance that cannot be computed (A = B or P = A) does not fail the test.
    if (distance > static_cast<float>(tolerance))
    {
        return false;
    }
    // The line has no ends, so the box around A and B, widened by the tolerance, cuts it off: with
    // tolerance 5, P (110, 3) is 3 from the line but past 105 and fails.
    const int minX = static_cast<int>(std::min(ax, bx));
    const int maxX = static_cast<int>(std::max(ax, bx));
    const int minY = static_cast<int>(std::min(ay, by));
    const int maxY = static_cast<int>(std::max(ay, by));
    return !(px < minX - tolerance || px > maxX + tolerance || py < minY - tolerance ||
             py > maxY + tolerance);
}

// Has to run before the first value changes, as the copies taken here are the state that undo
// returns to. Without a controller the drag goes on with no undo.
void kbDrawObject::BeginHandleUndo(std::initializer_list<kbProperty*> properties)
{
    if (s_UndoController == nullptr)
    {
        return;
    }
    s_UndoController->BeginUndoStep();
    for (kbProperty* p : properties)
    {
        s_UndoController->AddUndoValue(p, p->GetValueCopy());
    }
}

// Not a plain query: a hit starts the drag and opens an undo step. The undo lists pair with the
// handles by position, and the first handle in reach wins. With a single handle m_DraggedHandle is
// left alone.
bool kbDrawObject::HitHandles(double x, double y, std::initializer_list<wxRealPoint> handles,
                              std::initializer_list<std::initializer_list<kbProperty*>> undo)
{
    // During a drag the pointer may be far from the handle; answering here keeps the hold and
    // prevents a second undo step.
    if (IsSelected() && m_SelfDrag)
    {
        return true;
    }
    if (IsSelected())
    {
        int number = 1;
        auto undoIt = undo.begin();
        for (const wxRealPoint& h : handles)
        {
            const float dx = static_cast<float>(x - h.x);
            const float dy = static_cast<float>(y - h.y);
            if (std::sqrt(dx * dx + dy * dy) < 5.0F)
            {
                m_SelfDrag = true;
                if (handles.size() > 1)
                {
                    m_DraggedHandle = number;
                }
                BeginHandleUndo(undoIt != undo.end() ? *undoIt
                                                     : std::initializer_list<kbProperty*>{});
                return true;
            }
            ++number;
            if (undoIt != undo.end())
            {
                ++undoIt;
            }
        }
    }
    m_SelfDrag = false;
    if (handles.size() > 1)
    {
        m_DraggedHandle = 0;
    }
    return false;
}

void kbDrawObject::FinishHandleDrag()
{
    UpdateShape();
    SendEvent(kbEVT_PROPERTY_CHANGED, nullptr, -1, wxString());
}

wxColour kbDrawObject::OutlineColour(const wxColour& colour) const
{
    return IsSelected() ? wxColour(200, 200, 200) : colour;
}

void kbDrawObject::DrawDecorations(wxGraphicsContext* gc, double cx, double cy,
                                   std::initializer_list<wxRealPoint> handles)
{
    gc->SetPen(wxPen(GetAccentColour(), 2, wxPENSTYLE_SOLID));
    gc->SetBrush(*wxTRANSPARENT_BRUSH);
    gc->StrokeLine(cx - 5, cy - 5, cx + 5, cy + 5);
    gc->StrokeLine(cx - 5, cy + 5, cx + 5, cy - 5);
    for (const wxRealPoint& h : handles)
    {
        // The radius of 5 equals the reach tested in HitHandles; change both together.
        gc->DrawEllipse(h.x - 5, h.y - 5, 10, 10);
    }
}

// 270 gives 0 and 300 gives 30. A start below -90 stays negative, since there is no wrap at the
// lower end.
double kbDrawObject::QuarterTurn(double degrees)
{
    degrees += 90;
    while (degrees >= 360)
    {
        degrees -= 360;
    }
    return degrees;
}

bool kbDrawObject::HitBox(double x, double y, kbFloatProperty& width, kbFloatProperty& length,
                          kbFloatProperty& rotation)
{
    wxRealPoint resize;
    wxRealPoint turn;
    BoxHandles(GetX(), GetY(), width.GetValue(), length.GetValue(), rotation.GetValue(), resize,
               turn);
    // Handles are tried before the body because they sit on corners, where part of their reach
    // lies outside the box.
    if (HitHandles(x, y, {resize, turn}, {{&width, &length}, {&rotation}}))
    {
        return true;
    }
    return BoxContains(x, y, GetX(), GetY(), width.GetValue(), length.GetValue(),
                       rotation.GetValue());
}

void kbDrawObject::DragBox(double x, double y, kbFloatProperty& width, kbFloatProperty& length,
                           kbFloatProperty& rotation)
{
    float w = width.GetValue();
    float l = length.GetValue();
    float r = rotation.GetValue();
    if (!BoxDrag(m_DraggedHandle, x, y, GetX(), GetY(), w, l, r))
    {
        return;
    }
    length.SetValue(l);
    width.SetValue(w);
    rotation.SetValue(r);
    FinishHandleDrag();
}

// Draws around (0, 0) without rotation, so the context must already be moved to the centre and
// turned. The two short strokes beside the turn handle use the pen left by DrawDecorations.
void kbDrawObject::DrawBoxMarks(wxGraphicsContext* gc, double w, double l)
{
    if (!IsSelected())
    {
        return;
    }
    DrawDecorations(gc, 0, 0, {wxRealPoint(w / 2, -l / 2), wxRealPoint(-w / 2, -l / 2)});
    gc->StrokeLine(-w / 2 - 8, -l / 2 - 3, -w / 2 - 4, -l / 2 - 4);
    gc->StrokeLine(-w / 2 - 1, -l / 2, -w / 2 - 3, -l / 2 - 4);
}

// Returns how many objects the pool took. An unknown type is skipped, while a false from Between
// ends the loop with the count reached so far.
int LoadDrawObjectsFromXml(wxXmlNode* section, kbPool* pool, kbPropertyGridLink* owner)
{
    int added = 0;
    for (wxXmlNode* element = section != nullptr ? section->GetChildren() : nullptr;
         element != nullptr; element = element->GetNext())
    {
        if (element->GetType() != wxXML_ELEMENT_NODE || element->GetName() != "DrawObject")
        {
            continue;
        }
        if (!kbXmlDigestServe::Between())
        {
            break;
        }
        wxXmlNode* first = element->GetChildren();
        while (first != nullptr && first->GetType() != wxXML_ELEMENT_NODE)
        {
            first = first->GetNext();
        }
        if (first == nullptr)
        {
            continue;
        }
        const wxString type = first->GetAttribute("Type");
        kbDrawObject* object = nullptr;
        if (type == "Line")
        {
            object = new kbDrawObjectLine();
        }
        else if (type == "Rectangle")
        {
            object = new kbDrawObjectRectangle();
        }
        else if (type == "Circle")
        {
            object = new kbDrawObjectCircel();
        }
        else if (type == "Text")
        {
            object = new kbDrawObjectText();
        }
        else if (type == "Image")
        {
            object = new kbDrawObjectImage();
        }
        else if (type == "Connection")
        {
            object = new kbDrawObjectConnection();
        }
        if (object == nullptr)
        {
            continue;
        }
        object->LoadFromXml(element);
        object->UpdateShape();
        object->SetOwnerGrid(owner);
        if (auto* connection = dynamic_cast<kbDrawObjectConnection*>(object))
        {
            connection->ResolveConnectedItems(connection->GetItemTexts());
        }
        // The pool takes the object over when Add succeeds; otherwise, a null pool included, it is
        // still owned here and has to be deleted.
        if (pool != nullptr && pool->Add(object, false, false))
        {
            ++added;
        }
        else
        {
            delete object;
        }
    }
    return added;
}
