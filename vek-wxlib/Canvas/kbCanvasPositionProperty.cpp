/*
 * Keeps two or three float coordinates of a canvas object and carries them between memory, grid
 * cells, XML, variants and value copies. SetValue marks the property changed and notifies the
 * owner when a value differs; the text, variant, XML and copy writers store straight into m_Values
 * and notify through a MoveNote as they leave. A grid edit is checked as a whole, then stored
 * through SetValueFromText, after which the related cells are rewritten. Init or InitAs has to run
 * first, since the value list is empty until then.
 */
#include "Canvas/kbCanvasPositionProperty.h"

#include <cmath>
#include <vector>

#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>
#include <wx/xml/xml.h>

#include "Canvas/kbCanvasObjectWithProperties.h"
#include "Object/kbFixedText.h"
#include "Object/kbPropertyMessages.h"

wxIMPLEMENT_DYNAMIC_CLASS(kbCanvasPositionProperty, kbObject);

namespace
{
wxString Format2(float v)
{
    return kbFixedText(static_cast<double>(v), 2);
}

// The cell's text; works also for a cell that is not (yet) on a grid.
wxString CellText(const wxPGProperty* cell)
{
    const wxVariant v = cell->GetValue();
    return v.IsNull() ? wxString() : v.MakeString();
}

// Reads with a decimal point whatever the locale, after trimming blanks at both ends. Callers must
// go by the result: on failure some keep the old coordinate and others store 0.
bool ReadNumber(const wxString& text, double& value)
{
    wxString t = text;
    t.Trim(true).Trim(false);
    return !t.empty() && t.ToCDouble(&value);
}
} // namespace

kbCanvasPositionProperty::kbCanvasPositionProperty()
{
    kbProperty::Init(nullptr, wxString(), wxString(), 0);
}

kbCanvasPositionProperty::~kbCanvasPositionProperty() = default;

namespace
{
// Tells the owner's canvases, when the writer is done, that the position may have moved.
class MoveNote
{
public:
    explicit MoveNote(kbProperty& property) : m_Property(property) {}
    MoveNote(const MoveNote&) = delete;
    MoveNote& operator=(const MoveNote&) = delete;
    // Runs on each way out of a writer, early returns included, so the owner can be told although
    // nothing was stored. An owner that is null or no canvas object is skipped.
    ~MoveNote()
    {
        if (auto* owner = dynamic_cast<kbCanvasObjectWithProperties*>(m_Property.GetOwner()))
        {
            owner->GeometryChanged();
        }
    }

private:
    kbProperty& m_Property;
};
} // namespace

void kbCanvasPositionProperty::Init(kbObjectWithProperties* owner, const wxString& label, bool hasZ,
                                    std::uint32_t flags)
{
    m_Values.assign(hasZ ? 3 : 2, 0.0F);
    m_ElementName = label;
    kbProperty::Init(owner, label, label, flags);
    m_IsMulti = true;
    m_HasZ = hasZ;
    // Every position has the same names: one list each, shared.
    static const wchar_t* kNames[] = {L"x", L"y", L"z"};
    static const kbSubNames xy(wxArrayString(2, kNames));
    static const kbSubNames xyz(wxArrayString(3, kNames));
    m_SubNames = hasZ ? xyz : xy;
}

void kbCanvasPositionProperty::InitAs(kbObjectWithProperties* owner,
                                      const kbCanvasPositionProperty& like)
{
    m_Values.assign(like.m_Values.size(), 0.0F);
    m_ElementName = like.m_ElementName;
    kbProperty::InitLike(owner, like, like.m_Flags);
    m_IsMulti = true;
    m_HasZ = like.m_HasZ;
    m_SubNames = like.m_SubNames;
}

double kbCanvasPositionProperty::GetValue(int index) const
{
    wxASSERT_MSG(index >= 0 && static_cast<size_t>(index) < m_Values.size(),
                 "GetChildrenCount()>index");
    if (index < 0 || static_cast<size_t>(index) >= m_Values.size())
    {
        return 0.0;
    }
    return static_cast<double>(m_Values[static_cast<size_t>(index)]);
}

void kbCanvasPositionProperty::SetValue(float value, int index)
{
    wxASSERT_MSG(index >= 0 && static_cast<size_t>(index) < m_Values.size(),
                 "GetChildrenCount()>index");
    if (index < 0 || static_cast<size_t>(index) >= m_Values.size())
    {
        return;
    }
    float& slot = m_Values[static_cast<size_t>(index)];
    const bool moved = slot != value;
    slot = value;
    if (moved)
    {
        m_Changed = true;
        if (auto* owner = dynamic_cast<kbCanvasObjectWithProperties*>(GetOwner()))
        {
            owner->GeometryChanged();
        }
    }
}

void kbCanvasPositionProperty::OffsetBy(int delta)
{
    SetValue(static_cast<float>(GetValue(0) + delta), 0);
    SetValue(static_cast<float>(GetValue(1) + delta), 1);
}

// Without a previous canvas object the part before the slash is stored, so "100/80" gives 100.
// With one, the typed start is not used: "100" places this object behind the previous one, and
// "100/80" places it 80 from the previous position, which gives 100, 180, 260 over three objects.
// A step that is no number, or more than two parts in a series, keeps the old coordinate.
void kbCanvasPositionProperty::SetValueFromText(int index, const wxString& text,
                                                kbProperty* previous)
{
    const MoveNote note(*this);
    if (index < 0 || static_cast<size_t>(index) >= m_Values.size())
    {
        return;
    }
    const wxArrayString parts = SplitString(text, "/");
    float& slot = m_Values[static_cast<size_t>(index)];
    auto* prevObject = previous != nullptr
                           ? dynamic_cast<kbCanvasObjectWithProperties*>(previous->GetOwner())
                           : nullptr;
    if (prevObject == nullptr)
    {
        double v = 0.0;
        if (!parts.empty() && ReadNumber(parts[0], v))
        {
            slot = static_cast<float>(v);
        }
        return;
    }
    // The series rules take the previous object's place: index 1 is y with heights, every other
    // coordinate follows the x rule with widths.
    const bool isY = index == 1;
    const double prevPos = isY ? prevObject->GetY() : prevObject->GetX();
    const double prevSize = isY ? prevObject->GetHeight() : prevObject->GetWidth();
    if (parts.size() == 1)
    {
        // Size and position are each cut to whole units before adding: a previous object at 100.7
        // with width 50.9 gives 50 + 100 = 150.
        slot = static_cast<float>(std::trunc(prevSize) + std::trunc(prevPos));
    }
    else if (parts.size() == 2)
    {
        double step = 0.0;
        if (ReadNumber(parts[1], step))
        {
            slot = static_cast<float>(prevPos + step);
        }
    }
}

void kbCanvasPositionProperty::SetValueFromVariant(const wxVariant& variant, int index)
{
    const MoveNote note(*this);
    if (variant.IsNull() || index < 0 || static_cast<size_t>(index) >= m_Values.size())
    {
        return;
    }
    double v = 0.0;
    if (variant.GetType() == wxS("string"))
    {
        if (!ReadNumber(variant.GetString(), v))
        {
            v = 0.0;
        }
    }
    else if (!variant.Convert(&v))
    {
        v = 0.0;
    }
    m_Values[static_cast<size_t>(index)] = static_cast<float>(v);
}

// Stores the parts that can be read and keeps the other coordinates: on (1, 2) the parts "5" and
// "*" give (5, 2) and true, while two "*" give false. Parts index m_Values directly, so the split
// must not return more of them than the count it is given.
bool kbCanvasPositionProperty::SetValueFromVariant(const wxVariant& variant)
{
    const MoveNote note(*this);
    if (variant.IsNull())
    {
        return false;
    }
    const wxArrayString parts = SplitSubValueTexts(variant.GetString(), m_Values.size());
    bool any = false;
    for (size_t i = 0; i < parts.size(); ++i)
    {
        double v = 0.0;
        if (parts[i] != "*" && ReadNumber(parts[i], v))
        {
            m_Values[i] = static_cast<float>(v);
            any = true;
        }
    }
    return any;
}

// The leading "x:" and the blanks matter beyond display: SetValueFromPGProperty recognises the
// summary by them and takes x and y from the second and fourth piece.
wxString kbCanvasPositionProperty::GetSummaryText() const
{
    wxString text;
    for (size_t i = 0; i < m_Values.size(); ++i)
    {
        text += m_SubNames[i] + ": " + Format2(m_Values[i]) + " ";
    }
    return text;
}

wxString kbCanvasPositionProperty::GetCoordinateText(int index) const
{
    return Format2(static_cast<float>(GetValue(index)));
}

wxString kbCanvasPositionProperty::GetValueText(int) const
{
    wxString text;
    for (size_t i = 0; i < m_Values.size(); ++i)
    {
        if (i > 0)
        {
            text += ", ";
        }
        wxString v = Format2(m_Values[i]);
        if (v == "-0.00")
        {
            v = "0.00";
        }
        text += m_SubNames[i] + "=" + v;
    }
    return text;
}

// The child order is the coordinate order, which SetValueFromPGProperty and UpdatePGProperty rely
// on when they use the index in the parent. The children are named by sub-name so that
// GetPropertyByName finds them. With a null page the cells are built but belong to no grid.
wxPGProperty* kbCanvasPositionProperty::AddPropertyToPropertyGrid(wxPropertyGridInterface* page)
{
    auto* parent = new wxStringProperty(GetLabel(), GetName(), wxString());
    parent->SetValue(wxVariant(GetSummaryText()));
    if (page != nullptr)
    {
        page->Append(parent);
    }
    for (size_t i = 0; i < m_Values.size(); ++i)
    {
        parent->AppendChild(new wxStringProperty(m_SubNames[i], m_SubNames[i],
                                                 GetCoordinateText(static_cast<int>(i))));
    }
    m_PGProperty = parent;
    return parent;
}

// Takes three kinds of edit: a child cell, whose place gives the coordinate, a parent cell with
// summary text, and a parent cell with a comma list. The text is checked before the first store,
// so "1,abc" leaves both coordinates as they were. previous is passed on just from a child cell,
// so a series cannot be typed into the parent. The result is false on each path, success included.
bool kbCanvasPositionProperty::SetValueFromPGProperty(wxPGProperty* cell, kbProperty* previous)
{
    if (cell == nullptr)
    {
        return false;
    }
    // A coordinate that is no number is refused with a word, the position kept.
    const auto number = [](const wxString& text)
    {
        const wxArrayString parts = SplitString(text, "/");
        double v = 0.0;
        // Looks at the part before the slash alone; a bad step in a series is left to
        // SetValueFromText, which then keeps the old coordinate.
        return text == "*" || (!parts.empty() && ReadNumber(parts[0], v));
    };
    const wxString typed = CellText(cell);
    bool readable = true;
    if (cell->GetChildCount() == 0)
    {
        readable = number(typed);
    }
    else if (typed.StartsWith("x:"))
    {
        const wxArrayString parts = SplitString(typed, " ");
        readable = parts.size() == 4 && number(parts[1]) && number(parts[3]);
    }
    else
    {
        for (const wxString& part : SplitString(typed, ","))
        {
            readable = readable && number(part);
        }
    }
    if (!readable)
    {
        kbRefuseCellText(GetLabel(), typed, GetSummaryText());
        // The typed cell keeps its text for the other objects of the edit, which refuse it too.
        wxPGProperty* summary = cell->GetChildCount() == 0 ? cell->GetParent() : nullptr;
        if (summary != nullptr)
        {
            summary->SetValue(wxVariant(GetSummaryText()));
        }
        return false;
    }
    if (cell->GetChildCount() == 0)
    {
        wxPGProperty* parent = cell->GetParent();
        const int index = parent != nullptr ? static_cast<int>(cell->GetIndexInParent()) : 0;
        SetValueFromText(index, CellText(cell), previous);
        if (parent != nullptr)
        {
            parent->SetValue(wxVariant(GetSummaryText()));
        }
        return false;
    }
    const wxString text = CellText(cell);
    if (text.StartsWith("x:"))
    {
        const wxArrayString parts = SplitString(text, " ");
        if (parts.size() == 4)
        {
            SetValueFromText(0, parts[1], nullptr);
            SetValueFromText(1, parts[3], nullptr);
            for (int i = 0; i < 2; ++i)
            {
                if (wxPGProperty* child = cell->GetPropertyByName(m_SubNames[i]))
                {
                    child->SetValue(wxVariant(GetCoordinateText(i)));
                }
            }
        }
        return false;
    }
    const wxArrayString parts = SplitString(text, ",");
    // Parts past the last coordinate are ignored, so the 3 of "1,2,3" has no effect on a position
    // without z.
    for (size_t i = 0; i < parts.size() && i < m_Values.size(); ++i)
    {
        if (parts[i] != "*")
        {
            SetValueFromText(static_cast<int>(i), parts[i], nullptr);
        }
        // Done for "*" too, so that the child shows the coordinate that was kept.
        if (wxPGProperty* child = cell->GetPropertyByName(m_SubNames[i]))
        {
            child->SetValue(wxVariant(GetCoordinateText(static_cast<int>(i))));
        }
    }
    return false;
}

// When the coordinate differs from what the child cell shows, both the child and its summary are
// blanked. A blanked cell reads as empty text and counts as 0; nothing here fills it again, so it
// stays blank on later calls.
void kbCanvasPositionProperty::UpdatePGProperty(wxPGProperty* cell)
{
    if (cell == nullptr || cell->GetChildCount() != 0)
    {
        return;
    }
    const int index = static_cast<int>(cell->GetIndexInParent());
    if (index < 0 || static_cast<size_t>(index) >= m_Values.size())
    {
        return;
    }
    double shown = 0.0;
    if (!ReadNumber(CellText(cell), shown))
    {
        shown = 0.0;
    }
    if (shown != GetValue(index))
    {
        cell->SetValueToUnspecified();
        if (wxPGProperty* parent = cell->GetParent(); parent != nullptr)
        {
            parent->SetValueToUnspecified();
        }
    }
}

void kbCanvasPositionProperty::SaveToXml(wxXmlNode* element)
{
    if (element == nullptr)
    {
        return;
    }
    auto* own = new wxXmlNode(wxXML_ELEMENT_NODE, MakeXmlName(m_ElementName));
    element->AddChild(own);
    for (size_t i = 0; i < m_Values.size(); ++i)
    {
        // Two decimals are written, so anything finer than a hundredth is lost over a save and a
        // load.
        own->AddAttribute(ToXmlName(m_SubNames[i]), Format2(m_Values[i]));
    }
}

// A missing attribute keeps its coordinate, while one that is present but no number sets 0. False
// means the child element was not found and no value was touched.
bool kbCanvasPositionProperty::ReadXmlAttribute(wxXmlNode* element)
{
    const MoveNote note(*this);
    // Found by its own name: several position-like properties may share one category.
    const wxString name = MakeXmlName(m_ElementName);
    wxXmlNode* own = nullptr;
    for (wxXmlNode* child = element != nullptr ? element->GetChildren() : nullptr; child != nullptr;
         child = child->GetNext())
    {
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == name)
        {
            own = child;
            break;
        }
    }
    if (own == nullptr)
    {
        return false;
    }
    for (size_t i = 0; i < m_Values.size(); ++i)
    {
        // Read in place, as a text variant would be read.
        if (const wxString* text = FindXmlAttribute(own, ToXmlName(m_SubNames[i])))
        {
            double v = 0.0;
            if (!ReadNumber(*text, v))
            {
                v = 0.0;
            }
            m_Values[i] = static_cast<float>(v);
        }
    }
    return true;
}

// No pointer to the snapshot is kept here. Its wrapped type has to match the cast in
// SetValueFromCopy, or restoring would silently do nothing.
kbValueCopy* kbCanvasPositionProperty::GetValueCopy()
{
    return new kbValueCopyOf<std::vector<float>>(
        std::vector<float>(m_Values.begin(), m_Values.end()));
}

void kbCanvasPositionProperty::SetValueFromCopy(const kbValueCopy* copy)
{
    const MoveNote note(*this);
    if (const auto* c = dynamic_cast<const kbValueCopyOf<std::vector<float>>*>(copy))
    {
        // A copy taken with another coordinate count is ignored, which also keeps the write within
        // m_Values.
        if (c->value.size() == m_Values.size())
        {
            std::copy(c->value.begin(), c->value.end(), &m_Values[0]);
        }
    }
}

// Orders by x, then y, then z: (1, 5) comes after (1, 3) and before (2, 0). z counts when both
// positions hold one. Against something that is no position the result is 1.
int kbCanvasPositionProperty::CompareValue(const kbProperty* other) const
{
    const auto* o = dynamic_cast<const kbCanvasPositionProperty*>(other);
    if (o == nullptr)
    {
        return 1;
    }
    const size_t n = m_HasZ ? 3 : 2;
    for (size_t i = 0; i < n && i < m_Values.size() && i < o->m_Values.size(); ++i)
    {
        if (m_Values[i] < o->m_Values[i])
        {
            return -1;
        }
        if (m_Values[i] > o->m_Values[i])
        {
            return 1;
        }
    }
    return 0;
}
