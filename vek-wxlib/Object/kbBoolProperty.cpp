/*
 * Converts one bool to and from a property grid cell, an XML attribute, value text, a variant and
 * a TLV item. Text, variant and TLV input all end in SetValue, which raises m_Changed on a real
 * change. Restoring a copy writes m_Value directly and leaves that flag alone.
 */
#include "Object/kbBoolProperty.h"

#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>
#include <wx/xml/xml.h>

#include "Object/kbTlvStream.h"

wxIMPLEMENT_DYNAMIC_CLASS(kbBoolProperty, kbObject);

bool kbBoolProperty::SetValue(bool value)
{
    // m_Changed is only ever raised here: setting true and then false again leaves it set. The
    // result is the value now held, not whether it changed.
    if (value != m_Value)
    {
        m_Changed = true;
    }
    m_Value = value;
    return m_Value;
}

wxPGProperty* kbBoolProperty::AddPropertyToPropertyGrid(wxPropertyGridInterface* page)
{
    auto* cell = new wxBoolProperty(GetLabel(), GetName(), m_Value);
    if (page != nullptr)
    {
        page->Append(cell);
        page->SetPropertyEditor(cell, wxPGEditor_CheckBox);
    }
    return cell;
}

bool kbBoolProperty::SetValueFromPGProperty(wxPGProperty* cell, kbProperty*)
{
    if (cell != nullptr)
    {
        m_Value = cell->GetValueAsString(0) == "True";
    }
    return false;
}

void kbBoolProperty::UpdatePGProperty(wxPGProperty* cell)
{
    if (cell == nullptr)
    {
        return;
    }
    const wxVariant v = cell->GetValue();
    if (v.IsNull() || v.GetBool() != m_Value)
    {
        cell->SetValueToUnspecified();
    }
}

void kbBoolProperty::SaveToXml(wxXmlNode* element)
{
    element->AddAttribute(GetXmlName(), m_Value ? "True" : "False");
}

void kbBoolProperty::SetValueFromCopy(const kbValueCopy* copy)
{
    // The cast gives null for a null copy or one of another value type, and the value then stays
    // as it was.
    if (const auto* c = dynamic_cast<const kbValueCopyOf<bool>*>(copy))
    {
        m_Value = c->value;
    }
}

bool kbBoolProperty::SetValueFromVariant(const wxVariant& variant)
{
    if (variant.IsNull())
    {
        return false;
    }
    // Kept because SetValue doesn't report a change: with true stored, a long of 5 sets true again
    // and the method returns false.
    const bool old = m_Value;
    if (variant.GetType() == wxS("bool"))
    {
        SetValue(variant.GetBool());
    }
    else if (variant.GetType() == wxS("long"))
    {
        SetValue(variant.GetLong() != 0);
    }
    else
    {
        ReadValueText(variant.GetString());
    }
    return m_Value != old;
}

void kbBoolProperty::ReadValueText(const wxString& text)
{
    // Wide literals: narrow ones are converted through the C library's locale at each call.
    SetValue(text == L"yes" || text == L"True" || LeadingInteger(text) != 0);
}

int kbBoolProperty::CompareValue(const kbProperty* other) const
{
    const int a = GetInt();
    // A missing other property counts as 0, so true compared with null gives 1 and false gives 0.
    const int b = other != nullptr ? other->GetInt() : 0;
    return a == b ? 0 : (a < b ? -1 : 1);
}

void kbBoolProperty::WriteTlv(kbTlvStream& block)
{
    const std::uint8_t byte = m_Value ? 1 : 0;
    block.WriteItem(static_cast<std::uint32_t>(m_TlvId), &byte, 1);
}

void kbBoolProperty::ReadTlv(const kbTlvStream& item)
{
    SetValue(item.ItemNumber() > 0);
}

bool kbBoolProperty::CompareTlv(const kbTlvStream& item) const
{
    return item.ItemNumber() == GetInt();
}
