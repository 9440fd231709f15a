#include "Object/kbIntProperty.h"

#include <wx/propgrid/advprops.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>
#include <wx/xml/xml.h>

#include "Object/kbIntegerRules.h"
#include "Object/kbTlvStream.h"

wxIMPLEMENT_DYNAMIC_CLASS(kbIntProperty, kbObject);

void kbIntProperty::Init(kbObjectWithProperties* owner, const wxString& label, const wxString& name,
                         std::uint32_t flags, std::int32_t value)
{
    kbProperty::Init(owner, label, name, flags);
    m_Value = value;
}

std::int32_t kbIntProperty::SetValue(std::int32_t value)
{
    auto candidate =
        static_cast<std::int32_t>(kbIntegerRules::Wrap(value, m_Value, m_Minimum, m_Maximum));
    if (HasFlag(kbPROP_UNIQUE))
    {
        candidate = UniqueCheck(candidate, value >= m_Value);
    }
    if (candidate != m_Value)
    {
        m_Changed = true;
    }
    m_Value = candidate;
    return m_Value;
}

void kbIntProperty::SetFromOutside(long long candidate)
{
    if (candidate < static_cast<long long>(m_Minimum) ||
        candidate > static_cast<long long>(m_Maximum))
    {
        const long long held = candidate < static_cast<long long>(m_Minimum)
                                   ? static_cast<long long>(m_Minimum)
                                   : static_cast<long long>(m_Maximum);
        DebugPrint(wxString::Format("%s: %lld is outside %lld..%lld, %lld taken\n", m_Name,
                                    candidate, static_cast<long long>(m_Minimum),
                                    static_cast<long long>(m_Maximum), held));
        candidate = held;
    }
    SetValue(static_cast<std::int32_t>(candidate));
}

void kbIntProperty::SetRange(std::int32_t minimum, std::int32_t maximum)
{
    m_Minimum = minimum;
    m_Maximum = maximum;
}

std::int32_t kbIntProperty::UniqueCheck(std::int32_t candidate, bool upward) const
{
    wxASSERT_MSG(m_Pool != nullptr, "m_Pool");
    return static_cast<std::int32_t>(
        kbIntegerRules::Unique(this, m_Pool, candidate, upward, m_Minimum, m_Maximum));
}

wxPGProperty* kbIntProperty::AddPropertyToPropertyGrid(wxPropertyGridInterface* page)
{
    auto* cell = new wxIntProperty(m_Label, m_Name, m_Value);
    if (page != nullptr)
    {
        page->Append(cell);
        page->SetPropertyEditor(cell, wxPGEditor_SpinCtrl);
    }
    return cell;
}

bool kbIntProperty::SetValueFromPGProperty(wxPGProperty* cell, kbProperty* previous)
{
    if (cell == nullptr)
    {
        return false;
    }
    const long long entered = cell->GetValue().IsNull() ? 0 : cell->GetValue().GetLong();
    const bool changed = m_Changed;
    (void)previous;
    SetValue(static_cast<std::int32_t>(entered));
    m_Changed = changed;
    return static_cast<long long>(m_Value) != entered;
}

void kbIntProperty::UpdatePGProperty(wxPGProperty* cell)
{
    if (cell == nullptr)
    {
        return;
    }
    const wxVariant v = cell->GetValue();
    if (v.IsNull() || static_cast<std::int32_t>(v.GetLong()) != m_Value)
    {
        cell->SetValueToUnspecified();
    }
}

void kbIntProperty::SaveToXml(wxXmlNode* element)
{
    // Unsigned values are written signed, as older files have them.
    element->AddAttribute(m_XmlName, wxString::Format("%d", static_cast<int>(m_Value)));
}

void kbIntProperty::SetValueFromCopy(const kbValueCopy* copy)
{
    if (const auto* c = dynamic_cast<const kbValueCopyOf<std::int32_t>*>(copy))
    {
        m_Value = c->value;
    }
}

bool kbIntProperty::SetValueFromVariant(const wxVariant& variant)
{
    const std::int32_t old = m_Value;
    long long candidate = 0;
    if (variant.IsNull())
    {
        return false;
    }
    if (variant.GetType() == "long")
    {
        candidate = variant.GetLong();
    }
    else if (variant.GetType() == "bool")
    {
        candidate = variant.GetBool() ? 1 : 0;
    }
    else
    {
        candidate = LeadingInteger(variant.GetString());
    }

    SetFromOutside(candidate);
    return m_Value != old;
}

wxString kbIntProperty::GetValueText(int) const
{
    return wxString::Format("%d", m_Value);
}

int kbIntProperty::CompareValue(const kbProperty* other) const
{
    const auto* o = dynamic_cast<const kbIntProperty*>(other);
    if (o == nullptr || m_Value > o->m_Value)
    {
        return 1;
    }
    return m_Value == o->m_Value ? 0 : -1;
}

void kbIntProperty::WriteTlv(kbTlvStream& block)
{
    block.WriteNumber(static_cast<std::uint32_t>(m_TlvId), static_cast<std::int32_t>(m_Value));
}

void kbIntProperty::ReadTlv(const kbTlvStream& item)
{
    SetFromOutside(item.ItemNumber());
}

bool kbIntProperty::CompareTlv(const kbTlvStream& item) const
{
    return static_cast<std::int32_t>(item.ItemNumber()) == m_Value;
}
