#include "Object/kbMultiIntProperty.h"

#include <cmath>
#include <cstdint>
#include <string>

#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>
#include <wx/xml/xml.h>

#include "Object/kbTlvStream.h"

wxIMPLEMENT_DYNAMIC_CLASS(kbMultiIntProperty, kbObject);

namespace
{
[[maybe_unused]] void WriteFloat(kbTlvStream& block, std::uint32_t tag, float v)
{
    const std::string text = wxString::FromCDouble(v, 6).ToStdString();
    block.WriteItem(tag, reinterpret_cast<const std::uint8_t*>(text.data()),
                    static_cast<std::uint32_t>(text.size()));
}

[[maybe_unused]] bool ParseEquals(const wxString& text, float v)
{
    double d = 0.0;
    return !text.empty() && text.ToCDouble(&d) && static_cast<float>(d) == v;
}
} // namespace

void kbMultiIntProperty::Init(kbObjectWithProperties* owner, const wxString& label,
                              const wxString& name, std::uint32_t flags,
                              const wxArrayString& subNames)
{
    kbProperty::Init(owner, label, name, flags);
    m_IsMulti = true;
    m_SubNames = subNames;
    m_Values.assign(subNames.size(), int{});
}

bool kbMultiIntProperty::Parse(const wxString& text, int& value)
{
    long long n = 0;
    wxString t(text);
    t.Trim(true).Trim(false);
    if (!t.ToLongLong(&n) || n < INT32_MIN || n > INT32_MAX)
    {
        return false;
    }
    value = static_cast<int>(n);
    return true;
}

int kbMultiIntProperty::GetValue(int index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_Values.size()
               ? m_Values[static_cast<size_t>(index)]
               : int{};
}

void kbMultiIntProperty::SetValue(int value, int index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_Values.size())
    {
        return;
    }
    if (m_Values[static_cast<size_t>(index)] != value)
    {
        m_Changed = true;
    }
    m_Values[static_cast<size_t>(index)] = value;
}

wxPGProperty* kbMultiIntProperty::AddPropertyToPropertyGrid(wxPropertyGridInterface* page)
{
    auto* parent = new wxStringProperty(m_Label, m_Name, GetValueText(0));
    if (page != nullptr)
    {
        page->Append(parent);
    }
    for (size_t i = 0; i < m_SubNames.size(); ++i)
    {
        parent->AppendChild(
            new wxStringProperty(m_SubNames[i], m_SubNames[i], Format(m_Values[i])));
    }
    return parent;
}

bool kbMultiIntProperty::SetValueFromPGProperty(wxPGProperty* cell, kbProperty*)
{
    if (cell == nullptr)
    {
        return false;
    }
    const bool changed = m_Changed;
    if (cell->GetChildCount() == 0)
    {
        const int index = m_SubNames.Index(cell->GetBaseName());
        int v{};
        if (index != wxNOT_FOUND && Parse(cell->GetValueAsString(0), v))
        {
            SetValue(v, index);
        }
    }
    else
    {
        SetValueFromVariant(wxVariant(cell->GetValueAsString(0)));
    }
    m_Changed = changed;
    return false;
}

void kbMultiIntProperty::UpdatePGProperty(wxPGProperty* cell)
{
    if (cell == nullptr || cell->GetChildCount() != 0)
    {
        return;
    }
    const int index = m_SubNames.Index(cell->GetBaseName());
    int v{};
    if (index == wxNOT_FOUND || !Parse(cell->GetValueAsString(0), v) || v != GetValue(index))
    {
        cell->SetValueToUnspecified();
    }
}

void kbMultiIntProperty::SaveToXml(wxXmlNode* element)
{
    auto* own = new wxXmlNode(wxXML_ELEMENT_NODE, GetElementName());
    element->AddChild(own);
    for (size_t i = 0; i < m_SubNames.size(); ++i)
    {
        own->AddAttribute(ToXmlName(m_SubNames[i]), wxString::Format("%d", m_Values[i]));
    }
}

bool kbMultiIntProperty::ReadXmlAttribute(wxXmlNode* element)
{
    wxXmlNode* own = FindOwnElement(element);
    if (own == nullptr)
    {
        return false;
    }
    for (size_t i = 0; i < m_SubNames.size(); ++i)
    {
        wxString text;
        int v{};
        if (own->GetAttribute(ToXmlName(m_SubNames[i]), &text) && Parse(text, v))
        {
            SetValue(v, static_cast<int>(i));
        }
    }
    return true;
}

void kbMultiIntProperty::SetValueFromCopy(const kbValueCopy* copy)
{
    if (const auto* c = dynamic_cast<const kbValueCopyOf<std::vector<int>>*>(copy))
    {
        if (c->value.size() == m_Values.size())
        {
            m_Values = c->value;
        }
    }
}

bool kbMultiIntProperty::SetValueFromVariant(const wxVariant& variant)
{
    if (variant.IsNull())
    {
        return false;
    }
    const wxArrayString parts = SplitString(variant.GetString(), ",");
    bool any = false;
    for (size_t i = 0; i < parts.size() && i < m_Values.size(); ++i)
    {
        wxString part = parts[i];
        if (part.Find('=') != wxNOT_FOUND)
        {
            part = part.AfterFirst('=');
        }
        int v{};
        if (part.Trim(true).Trim(false) != "*" && Parse(part, v))
        {
            SetValue(v, static_cast<int>(i));
            any = true;
        }
    }
    return any;
}

wxString kbMultiIntProperty::GetValueText(int) const
{
    wxString text;
    for (size_t i = 0; i < m_SubNames.size(); ++i)
    {
        if (i > 0)
        {
            text += ", ";
        }
        text += m_SubNames[i] + "=" + Format(m_Values[i]);
    }
    return text;
}

wxString kbMultiIntProperty::GetSubValueText(int index) const
{
    return Format(GetValue(index));
}

int kbMultiIntProperty::CompareValue(const kbProperty* other) const
{
    const auto* o = dynamic_cast<const kbMultiIntProperty*>(other);
    if (o == nullptr)
    {
        return 1;
    }
    for (size_t i = 0; i < m_Values.size() && i < o->m_Values.size(); ++i)
    {
        if (m_Values[i] != o->m_Values[i])
        {
            return m_Values[i] < o->m_Values[i] ? -1 : 1;
        }
    }
    return 0;
}

void kbMultiIntProperty::CopyFrom(const kbProperty* other)
{
    if (const auto* o = dynamic_cast<const kbMultiIntProperty*>(other))
    {
        for (size_t i = 0; i < m_Values.size() && i < o->m_Values.size(); ++i)
        {
            SetValue(o->m_Values[i], static_cast<int>(i));
        }
    }
}

void kbMultiIntProperty::WriteTlv(kbTlvStream& block)
{
    kbTlvStream inner = kbTlvStream::OpenNested(block, static_cast<std::uint32_t>(m_TlvId));
    for (size_t i = 0; i < m_Values.size(); ++i)
    {
        inner.WriteNumber(static_cast<std::uint32_t>(i + 1), m_Values[i]);
    }
    kbTlvStream::CloseNested(inner);
}

void kbMultiIntProperty::ReadTlv(const kbTlvStream& item)
{
    kbTlvStream inner = kbTlvStream::Reader(item.ItemData());
    while (inner.NextItem())
    {
        const std::uint32_t tag = inner.ItemTag();
        if (tag >= 1 && tag <= m_Values.size())
        {
            const size_t i = tag - 1;
            {
                const kbTlvStream& sub = inner;
                m_Values[i] = sub.ItemNumber();
            }
        }
    }
    m_Changed = true;
}

bool kbMultiIntProperty::CompareTlv(const kbTlvStream& item) const
{
    kbTlvStream inner = kbTlvStream::Reader(item.ItemData());
    size_t seen = 0;
    while (inner.NextItem())
    {
        const std::uint32_t tag = inner.ItemTag();
        if (tag >= 1 && tag <= m_Values.size())
        {
            const size_t i = tag - 1;
            const kbTlvStream& sub = inner;
            if (!(sub.ItemNumber() == m_Values[i]))
            {
                return false;
            }
            ++seen;
        }
    }
    return seen == m_Values.size();
}
