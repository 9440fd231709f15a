/*
 * Puts off building the info text until someone needs it. SetCounts only stores two numbers and
 * raises m_Pending; the next reader has Write turn them into the base property's value. Overrides
 * that read call Write before they pass on to the base class, while SetValue and SetValueFromCopy
 * replace the text and so drop the pending one.
 */
#include "TessraObjects/Universes/tsUniverseInfoProperty.h"

#include <string>

#include <wx/variant.h>

void tsUniverseInfoProperty::SetCounts(int length, int rate)
{
    // Equal counts are skipped only while they still wait: once written, the text may have been
    // replaced through SetValue, so the same counts must count again.
    if (m_Pending && length == m_Length && rate == m_Rate)
    {
        return;
    }
    m_Length = length;
    m_Rate = rate;
    m_Pending = true;
    m_Changed = true;
}

void tsUniverseInfoProperty::Write() const
{
    if (!m_Pending)
    {
        return;
    }
    auto& self = const_cast<tsUniverseInfoProperty&>(*this);
    // Cleared before the base's SetValue runs, so a read during that call finds nothing pending
    // and does not enter here again.
    self.m_Pending = false;
    // Written without the formatter: thousands of universes on screen write theirs each second.
    std::string text = std::to_string(m_Length);
    // A length of 512 and a rate of 44 give "512 Channels, 44 Fps".
    text += " Channels, ";
    text += std::to_string(m_Rate);
    text += " Fps";
    const bool changed = m_Changed;
    self.kbStringProperty::SetValue(wxString::FromAscii(text.c_str(), text.size()));
    self.m_Changed = changed; // set when the counts came, and maybe taken since
}

const wxString& tsUniverseInfoProperty::Text() const
{
    Write();
    return m_Value;
}

void tsUniverseInfoProperty::SetValue(const wxString& value)
{
    // Without this the next read would overwrite the new value with the old counts.
    m_Pending = false;
    kbStringProperty::SetValue(value);
}

void tsUniverseInfoProperty::SetValueFromCopy(const kbValueCopy* copy)
{
    m_Pending = false;
    kbStringProperty::SetValueFromCopy(copy);
}

bool tsUniverseInfoProperty::SetValueFromVariant(const wxVariant& variant)
{
    // Written rather than dropped, so the base class starts from the current text and no counts
    // are left to overwrite its result.
    Write();
    return kbStringProperty::SetValueFromVariant(variant);
}

wxPGProperty* tsUniverseInfoProperty::AddPropertyToPropertyGrid(wxPropertyGridInterface* page)
{
    Write();
    return kbStringProperty::AddPropertyToPropertyGrid(page);
}

void tsUniverseInfoProperty::UpdatePGProperty(wxPGProperty* cell)
{
    Write();
    kbStringProperty::UpdatePGProperty(cell);
}

void tsUniverseInfoProperty::SaveToXml(wxXmlNode* element)
{
    Write();
    kbStringProperty::SaveToXml(element);
}

kbValueCopy* tsUniverseInfoProperty::GetValueCopy()
{
    Write();
    return kbStringProperty::GetValueCopy();
}

wxString tsUniverseInfoProperty::GetValueText(int flags) const
{
    Write();
    return kbStringProperty::GetValueText(flags);
}

int tsUniverseInfoProperty::CompareValue(const kbProperty* other) const
{
    Write();
    return kbStringProperty::CompareValue(other);
}

wxVariant tsUniverseInfoProperty::GetVariant() const
{
    Write();
    return kbStringProperty::GetVariant();
}

void tsUniverseInfoProperty::WriteTlv(kbTlvStream& block)
{
    Write();
    kbStringProperty::WriteTlv(block);
}

bool tsUniverseInfoProperty::CompareTlv(const kbTlvStream& item) const
{
    Write();
    return kbStringProperty::CompareTlv(item);
}
