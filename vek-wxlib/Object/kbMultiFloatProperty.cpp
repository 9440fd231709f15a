#include "Object/kbMultiFloatProperty.h"

#include <cmath>
#include <cstdint>
#include <string>

#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>
#include <wx/xml/xml.h>

#include "Object/kbTlvStream.h"

wxIMPLEMENT_DYNAMIC_CLASS(kbMultiFloatProperty, kbObject);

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

void kbMultiFloatProperty::Init(kbObjectWithProperties* owner, const wxString& label,
                                const wxString& name, std::uint32_t flags,
                                const wxArrayString& subNames)
{
    kbProperty::Init(owner, label, name, flags);
    m_IsMulti = true;
    m_SubNames = subNames;
    m_Values.assign(subNames.size(), float{});
}

bool kbMultiFloatProperty::Parse(const wxString& text, float& value)
{
    double d = 0.0;
    wxString t(text);
    t.Trim(true).Trim(false);
    if (t.empty() || !t.ToCDouble(&d) || !std::isfinite(d))
    {
        return false;
    }
    value = static_cast<float>(d);
    return true;
}

float kbMultiFloatProperty::GetValue(int index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_Values.size()
               ? m_Values[static_cast<size_t>(index)]
               : float{};
}

void kbMultiFloatProperty::SetValue(float value, int index)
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

wxPGProperty* kbMultiFloatProperty::AddPropertyToPropertyGrid(wxPropertyGridInterface* page)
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

bool kbMultiFloatProperty::SetValueFromPGProperty(wxPGProperty* cell, kbProperty*)
{
    if (cell == nullptr)
    {
        return false;
    }
    const bool changed = m_Changed;
    if (cell->GetChildCount() == 0)
    {
        const int index = m_SubNames.Index(cell->GetBaseName());
        float v{};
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

void kbMultiFloatProperty::UpdatePGProperty(wxPGProperty* cell)
{
    if (cell == nullptr || cell->GetChildCount() != 0)
    {
        return;
    }
    const int index = m_SubNames.Index(cell->GetBaseName());
    float v{};
    if (index == wxNOT_FOUND || !Parse(cell->GetValueAsString(0), v) || v != GetValue(index))
    {
        cell->SetValueToUnspecified();
    }
}

void kbMultiFloatProperty::SaveToXml(wxXmlNode* element)
{
    auto* own = new wxXmlNode(wxXML_ELEMENT_NODE, GetElementName());
    element->AddChild(own);
    for (size_t i = 0; i < m_SubNames.size(); ++i)
    {
        own->AddAttribute(ToXmlName(m_SubNames[i]), wxString::FromCDouble(m_Values[i], 6));
    }
}

bool kbMultiFloatProperty::ReadXmlAttribute(wxXmlNode* element)
{
    wxXmlNode* own = FindOwnElement(element);
    if (own == nullptr)
    {
        return false;
    }
    for (size_t i = 0; i < m_SubNames.size(); ++i)
    {
        wxString text;
        float v{};
        if (own->GetAttribute(ToXmlName(m_SubNames[i]), &text) && Parse(text, v))
        {
            SetValue(v, static_cast<int>(i));
        }
    }
    return true;
}

void kbMultiFloatProperty::SetValueFromCopy(const kbValueCopy* copy)
{
    if (const auto* c = dynamic_cast<const kbValueCopyOf<std::vector<float>>*>(copy))
    {
        if (c->value.size() == m_Values.size())
        {
            m_Values = c->value;
        }
    }
}

bool kbMultiFloatProperty::SetValueFromVariant(const wxVariant& variant)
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
        float v{};
        if (part.Trim(true).Trim(false) != "*" && Parse(part, v))
        {
            SetValue(v, static_cast<int>(i));
            any = true;
        }
    }
    return any;
}

wxString kbMultiFloatProperty::GetValueText(int) const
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

wxString kbMultiFloatProperty::GetSubValueText(int index) const
{
    return Format(GetValue(index));
}

int kbMultiFloatProperty::CompareValue(const kbProperty* other) const
{
    const auto* o = dynamic_cast<const kbMultiFloatProperty*>(other);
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

void kbMultiFloatProperty::CopyFrom(const kbProperty* other)
{
    if (const auto* o = dynamic_cast<const kbMultiFloatProperty*>(other))
    {
        for (size_t i = 0; i < m_Values.size() && i < o->m_Values.size(); ++i)
        {
            SetValue(o->m_Values[i], static_cast<int>(i));
        }
    }
}

void kbMultiFloatProperty::WriteTlv(kbTlvStream& block)
{
    kbTlvStream inner = kbTlvStream::OpenNested(block, static_cast<std::uint32_t>(m_TlvId));
    for (size_t i = 0; i < m_Values.size(); ++i)
    {
        WriteFloat(inner, static_cast<std::uint32_t>(i + 1), m_Values[i]);
    }
    kbTlvStream::CloseNested(inner);
}

void kbMultiFloatProperty::ReadTlv(const kbTlvStream& item)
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
                float f = 0.0f;
                if (Parse(ReadTlvText(sub, 512), f))
                {
                    m_Values[i] = f;
                }
            }
        }
    }
    m_Changed = true;
}

bool kbMultiFloatProperty::CompareTlv(const kbTlvStream& item) const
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
            if (!(ParseEquals(ReadTlvText(sub, 512), m_Values[i])))
            {
                return false;
            }
            ++seen;
        }
    }
    return seen == m_Values.size();
}
