#include "Object/kbEnumProperty.h"

#include <wx/intl.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>
#include <wx/xml/xml.h>

#include "Object/kbFixedText.h"
#include "Object/kbObjectWithProperties.h"
#include "Object/kbPropertyMessages.h"
#include "Object/kbTlvStream.h"

wxIMPLEMENT_DYNAMIC_CLASS(kbEnumProperty, kbObject);

namespace
{
/// Shown for a value that is not among the choices. Translated once: objects that set such a
/// value are made by the thousand (an import).
const wxString& UnknownChoiceText()
{
    static const wxString text = wxGetTranslation(L"?");
    return text;
}
} // namespace

void kbEnumProperty::Init(kbObjectWithProperties* owner, const wxString& label,
                          const wxString& name, std::uint32_t flags, const wxPGChoices& choices,
                          int value)
{
    kbProperty::Init(owner, label, name, flags);
    // Entry by entry: an empty choices object has no data to copy from.
    m_Choices = wxPGChoices();
    if (choices.IsOk())
    {
        for (unsigned i = 0; i < choices.GetCount(); ++i)
        {
            m_Choices.Add(choices.GetLabel(i), choices.GetValue(i));
        }
    }
    SetValue(value);
}

void kbEnumProperty::InitShared(kbObjectWithProperties* owner, const wxString& label,
                                const wxString& name, std::uint32_t flags,
                                const wxPGChoices& choices, int value)
{
    kbProperty::Init(owner, label, name, flags);
    // Whatever changes the entries takes its own copy first (MakeChoicesOwn).
    m_Choices = choices.IsOk() ? choices : wxPGChoices();
    SetValue(value);
}

wxPGChoices& kbEnumProperty::MakeChoicesOwn()
{
    if (m_Choices.IsOk())
    {
        m_Choices.AllocExclusive();
    }
    return m_Choices;
}

void kbEnumProperty::SetValue(int value)
{
    if (value != m_Value)
    {
        m_Changed = true;
    }
    m_Value = value;
    const int at = m_Choices.IsOk() ? m_Choices.Index(value) : wxNOT_FOUND;
    m_ShownText =
        at != wxNOT_FOUND ? m_Choices.GetLabel(static_cast<unsigned>(at)) : UnknownChoiceText();
}

wxPGProperty* kbEnumProperty::AddPropertyToPropertyGrid(wxPropertyGridInterface* page)
{
    if (m_Owner != nullptr)
    {
        m_Owner->UpdateChoices(this, MakeChoicesOwn());
    }
    wxPGChoices choices = MakeChoicesOwn();
    if (!choices.IsOk() || choices.Index(m_Value) == wxNOT_FOUND)
    {
        // A value no entry has shows as "?", not as the first entry, which typed back or
        // left as it is would be another value.
        wxPGChoices withValue;
        for (unsigned i = 0; choices.IsOk() && i < choices.GetCount(); ++i)
        {
            withValue.Add(choices.GetLabel(i), choices.GetValue(i));
        }
        withValue.Add(UnknownChoiceText(), m_Value);
        choices = withValue;
    }
    auto* cell = new wxEnumProperty(GetLabel(), GetName(), choices, m_Value);
    if (page != nullptr)
    {
        page->Append(cell);
    }
    return cell;
}

void kbEnumProperty::UpdatePGProperty(wxPGProperty* cell)
{
    if (cell == nullptr)
    {
        return;
    }
    const wxVariant v = cell->GetValue();
    if (v.IsNull() || v.GetLong() != m_Value)
    {
        cell->SetValueToUnspecified();
    }
}

void kbEnumProperty::SaveToXml(wxXmlNode* element)
{
    element->AddAttribute(GetXmlName(), kbIntText(m_Value));
}

kbValueCopy* kbEnumProperty::GetValueCopy()
{
    return new kbValueCopyOf<kbChoiceValue>({m_Value, m_Index, m_ShownText});
}

void kbEnumProperty::SetValueFromCopy(const kbValueCopy* copy)
{
    if (const auto* c = dynamic_cast<const kbValueCopyOf<kbChoiceValue>*>(copy))
    {
        m_Value = c->value.value;
        m_Index = c->value.index;
        m_ShownText = c->value.shownText;
    }
}

bool kbEnumProperty::SetValueFromVariant(const wxVariant& variant)
{
    if (variant.IsNull())
    {
        return false;
    }
    return TakeNumber(variant.GetType() == wxS("long")
                          ? static_cast<int>(variant.GetLong())
                          : static_cast<int>(LeadingInteger(variant.GetString())));
}

void kbEnumProperty::ReadValueText(const wxString& text)
{
    TakeNumber(static_cast<int>(LeadingInteger(text)));
}

bool kbEnumProperty::TakeNumber(int number)
{
    if (m_Owner != nullptr)
    {
        m_Owner->UpdateChoices(this, MakeChoicesOwn());
    }
    const int oldValue = m_Value;
    const int oldIndex = m_Index;
    const int at = m_Choices.IsOk() ? m_Choices.Index(number) : wxNOT_FOUND;
    if (at != wxNOT_FOUND)
    {
        m_Index = at;
        m_Value = number;
        m_ShownText = m_Choices.GetLabel(static_cast<unsigned>(at));
    }
    else
    {
        // Keep a stored number that no choice has (a newer file, a device): data is not
        // changed on load. It shows as "?".
        DebugPrint(wxString::Format("%s: %d is not among the choices\n", GetName(), number));
        m_Value = number;
        m_ShownText = UnknownChoiceText();
    }
    if (m_Value != oldValue || m_Index != oldIndex)
    {
        m_Changed = true;
    }
    return m_Value != oldValue;
}

int kbEnumProperty::CompareValue(const kbProperty* other) const
{
    const int o = other != nullptr ? other->GetInt() : 0;
    return m_Value < o ? -1 : (m_Value == o ? 0 : 1);
}

void kbEnumProperty::WriteTlv(kbTlvStream& block)
{
    block.WriteNumber(static_cast<std::uint32_t>(m_TlvId), m_Value);
}

void kbEnumProperty::ReadTlv(const kbTlvStream& item)
{
    SetValueFromVariant(wxVariant(static_cast<long>(item.ItemNumber())));
}

bool kbEnumProperty::CompareTlv(const kbTlvStream& item) const
{
    return item.ItemNumber() == m_Value;
}

bool kbEnumProperty::SetValueFromPGProperty(wxPGProperty* cell, kbProperty* previous)
{
    if (cell == nullptr || cell->GetValue().GetType() == "long")
    {
        return kbProperty::SetValueFromPGProperty(cell, previous);
    }
    if (cell->GetValue().IsNull())
    {
        // The toolkit leaves a choice cell without a value when the text matched no entry.
        kbRefuseCellText(GetLabel(), wxString(), m_ShownText);
        cell->SetValue(wxVariant(static_cast<long>(m_Value)));
        return false;
    }
    if (m_Owner != nullptr)
    {
        m_Owner->UpdateChoices(this, MakeChoicesOwn());
    }
    const wxString text = cell->GetValueAsString();
    int value = 0;
    if (!kbReadChoiceText(m_Choices, text, false, value))
    {
        kbRefuseCellText(GetLabel(), text, m_ShownText);
        cell->SetValue(wxVariant(static_cast<long>(m_Value)));
        return false;
    }
    // The entry read, as the list would give it.
    cell->SetValue(wxVariant(static_cast<long>(value)));
    return kbProperty::SetValueFromPGProperty(cell, previous);
}
