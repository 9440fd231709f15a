/*
 * Moves one float between its stored form and the grid, XML, variants, plain text and TLV items.
 * Values from variants, texts and TLV items go through SetValue, which raises m_Changed on a
 * difference; grid edits and restored copies write m_Value directly and leave that flag alone.
 * Texts are parsed by ReadNumber, and both file forms are written by kbFixedText with six
 * decimals.
 */
#include "Object/kbFloatProperty.h"

#include <cmath>
#include <string>

#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>
#include <wx/xml/xml.h>

#include "Object/kbFixedText.h"
#include "Object/kbTlvStream.h"

wxIMPLEMENT_DYNAMIC_CLASS(kbFloatProperty, kbObject);

namespace
{
// Accepts a finite number in the C locale with blanks around it. On false, value may already hold
// a rejected number such as an infinity, so callers set it back to 0 or do not use it.
bool ReadNumber(const wxString& text, double& value)
{
    wxString t(text);
    t.Trim(true).Trim(false);
    return !t.empty() && t.ToCDouble(&value) && std::isfinite(value);
}
} // namespace

float kbFloatProperty::SetValue(float value)
{
    if (value != m_Value)
    {
        m_Changed = true;
    }
    m_Value = value;
    return m_Value;
}

wxPGProperty* kbFloatProperty::AddPropertyToPropertyGrid(wxPropertyGridInterface* page)
{
    auto* cell = new wxFloatProperty(GetLabel(), GetName(), m_Value);
    cell->SetAttribute(wxPG_FLOAT_PRECISION, m_Precision);
    if (page != nullptr)
    {
        page->Append(cell);
    }
    return cell;
}

bool kbFloatProperty::SetValueFromPGProperty(wxPGProperty* cell, kbProperty*)
{
    if (cell == nullptr || cell->GetValue().IsNull())
    {
        return false;
    }
    const double entered = cell->GetValue().GetDouble();
    m_Value = static_cast<float>(entered);
    // True tells that narrowing to float altered the entry: 0.5 is kept exactly and gives false,
    // 0.1 is not and gives true.
    return static_cast<double>(m_Value) != entered;
}

void kbFloatProperty::UpdatePGProperty(wxPGProperty* cell)
{
    if (cell == nullptr)
    {
        return;
    }
    const wxVariant v = cell->GetValue();
    // The type is tested before the number is read, and the comparison is made in double, so a
    // cell still holding 0.1 differs from the stored float nearest to it.
    if (v.IsNull() || v.GetType() != wxS("double") || v.GetDouble() != static_cast<double>(m_Value))
    {
        cell->SetValueToUnspecified();
    }
}

void kbFloatProperty::SaveToXml(wxXmlNode* element)
{
    element->AddAttribute(GetXmlName(), kbFixedText(m_Value, 6));
}

void kbFloatProperty::SetValueFromCopy(const kbValueCopy* copy)
{
    // A null copy or one of another value type leaves the number as it is.
    if (const auto* c = dynamic_cast<const kbValueCopyOf<float>*>(copy))
    {
        m_Value = c->value;
    }
}

bool kbFloatProperty::SetValueFromVariant(const wxVariant& variant)
{
    if (variant.IsNull())
    {
        return false;
    }
    const float old = m_Value;
    double v = 0.0;
    if (variant.GetType() == wxS("double") || variant.GetType() == wxS("long"))
    {
        v = variant.GetDouble();
    }
    else if (!ReadNumber(variant.GetString(), v))
    {
        // A text that is no number counts as 0, so "abc" over a stored 2.5 stores 0 and returns
        // true.
        v = 0.0;
    }
    SetValue(static_cast<float>(v));
    return m_Value != old;
}

void kbFloatProperty::ReadValueText(const wxString& text)
{
    double v = 0.0;
    if (!ReadNumber(text, v))
    {
        v = 0.0;
    }
    SetValue(static_cast<float>(v));
}

int kbFloatProperty::CompareValue(const kbProperty* other) const
{
    // No other property compares as 0; a property of another kind takes part through its
    // GetDouble.
    const double o = other != nullptr ? other->GetDouble() : 0.0;
    return m_Value < o ? -1 : (m_Value == o ? 0 : 1);
}

void kbFloatProperty::CopyFrom(const kbProperty* other)
{
    if (const auto* f = dynamic_cast<const kbFloatProperty*>(other))
    {
        SetValue(f->m_Value);
    }
    else
    {
        kbProperty::CopyFrom(other);
    }
}

void kbFloatProperty::WriteTlv(kbTlvStream& block)
{
    const std::string text = kbFixedText(m_Value, 6).ToStdString();
    block.WriteItem(static_cast<std::uint32_t>(m_TlvId),
                    reinterpret_cast<const std::uint8_t*>(text.data()),
                    static_cast<std::uint32_t>(text.size()));
}

void kbFloatProperty::ReadTlv(const kbTlvStream& item)
{
    double v = 0.0;
    // Unlike ReadValueText, an unreadable item keeps the present value instead of storing 0.
    if (ReadNumber(ReadTlvText(item, 512), v))
    {
        SetValue(static_cast<float>(v));
    }
}

bool kbFloatProperty::CompareTlv(const kbTlvStream& item) const
{
    double v = 0.0;
    // The text holds six decimals: compare at the precision of the value itself.
    return ReadNumber(ReadTlvText(item, 512), v) && static_cast<float>(v) == m_Value;
}
