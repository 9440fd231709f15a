#include "Object/kbUIntProperty.h"

#include <wx/propgrid/advprops.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>
#include <wx/xml/xml.h>

#include "Object/kbIntegerRules.h"
#include "Object/kbTlvStream.h"

wxIMPLEMENT_DYNAMIC_CLASS(kbUIntProperty, kbObject);

void kbUIntProperty::Init(kbObjectWithProperties* owner, const wxString& label,
                          const wxString& name, std::uint32_t flags, std::uint32_t value)
{
    kbProperty::Init(owner, label, name, flags);
    m_Value = value;
}

std::uint32_t kbUIntProperty::SetValue(std::uint32_t value)
{
    auto candidate =
        static_cast<std::uint32_t>(kbIntegerRules::Wrap(value, m_Value, m_Minimum, m_Maximum));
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

void kbUIntProperty::SetFromOutside(long long candidate)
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
    SetValue(static_cast<std::uint32_t>(candidate));
}

void kbUIntProperty::SetRange(std::uint32_t minimum, std::uint32_t maximum)
{
    m_Minimum = minimum;
    m_Maximum = maximum;
}

std::uint32_t kbUIntProperty::UniqueCheck(std::uint32_t candidate, bool upward) const
{
    wxASSERT_MSG(m_Pool != nullptr, "m_Pool");
    return static_cast<std::uint32_t>(
        kbIntegerRules::Unique(this, m_Pool, candidate, upward, m_Minimum, m_Maximum));
}

wxPGProperty* kbUIntProperty::AddPropertyToPropertyGrid(wxPropertyGridInterface* page)
{
    auto* cell = new wxUIntProperty(m_Label, m_Name, static_cast<unsigned long>(m_Value));
    cell->SetAttribute(wxPG_UINT_BASE, 10);
    if (page != nullptr)
    {
        page->Append(cell);
        page->SetPropertyEditor(cell, wxPGEditor_SpinCtrl);
    }
    return cell;
}

bool kbUIntProperty::SetValueFromPGProperty(wxPGProperty* cell, kbProperty* previous)
{
    if (cell == nullptr)
    {
        return false;
    }
    const long long entered =
        cell->GetValue().IsNull()
            ? 0
            : static_cast<long long>(static_cast<std::uint32_t>(cell->GetValue().GetLong()));
    const bool changed = m_Changed;
    auto* before = dynamic_cast<kbUIntProperty*>(previous);
    if (HasFlag(kbPROP_SEQUENCE) && !HasFlag(kbPROP_UNIQUE) && before != nullptr)
    {
        m_Value = before->GetValue() + static_cast<std::uint32_t>(m_Step);
    }
    else
    {
        SetValue(static_cast<std::uint32_t>(entered));
    }
    m_Changed = changed;
    return static_cast<long long>(m_Value) != entered;
}

void kbUIntProperty::UpdatePGProperty(wxPGProperty* cell)
{
    if (cell == nullptr)
    {
        return;
    }
    const wxVariant v = cell->GetValue();
    if (v.IsNull() || static_cast<std::uint32_t>(v.GetLong()) != m_Value)
    {
        cell->SetValueToUnspecified();
    }
}

void kbUIntProperty::SaveToXml(wxXmlNode* element)
{
    // Unsigned values are written signed, as older files have them.
    element->AddAttribute(m_XmlName, wxString::Format("%d", static_cast<int>(m_Value)));
}

void kbUIntProperty::SetValueFromCopy(const kbValueCopy* copy)
{
    if (const auto* c = dynamic_cast<const kbValueCopyOf<std::uint32_t>*>(copy))
    {
        m_Value = c->value;
    }
}

bool kbUIntProperty::SetValueFromVariant(const wxVariant& variant)
{
    const std::uint32_t old = m_Value;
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
    // The signed text of the file form ("-1") stands for the same bits.
    if (candidate < 0 && candidate >= -2147483648LL)
    {
        candidate = static_cast<long long>(static_cast<std::uint32_t>(candidate));
    }
    SetFromOutside(candidate);
    return m_Value != old;
}

wxString kbUIntProperty::GetValueText(int) const
{
    return wxString::Format("%u", m_Value);
}

int kbUIntProperty::CompareValue(const kbProperty* other) const
{
    const auto* o = dynamic_cast<const kbUIntProperty*>(other);
    if (o == nullptr || m_Value > o->m_Value)
    {
        return 1;
    }
    return m_Value == o->m_Value ? 0 : -1;
}

void kbUIntProperty::WriteTlv(kbTlvStream& block)
{
    block.WriteNumber(static_cast<std::uint32_t>(m_TlvId), static_cast<std::int32_t>(m_Value));
}

void kbUIntProperty::ReadTlv(const kbTlvStream& item)
{
    SetFromOutside(static_cast<long long>(static_cast<std::uint32_t>(item.ItemNumber())));
}

bool kbUIntProperty::CompareTlv(const kbTlvStream& item) const
{
    return static_cast<std::uint32_t>(item.ItemNumber()) == m_Value;
}

wxString kbUIntProperty::FormatAsNibblePair() const
{
    return wxString::Format("%1X-%1X", (m_Value >> 4) & 0xF, m_Value & 0xF);
}
