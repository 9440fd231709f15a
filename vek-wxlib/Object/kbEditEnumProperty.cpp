/*
 * Keeps a number, the index of its entry and the text shown for it, and changes the three
 * together. Index -1 means that no entry has the number; the text is then the number itself.
 * Values arrive from code, variants, grid cells and devices, and a number that is no entry must
 * lie within m_Minimum to m_Maximum. The entries may be shared with other objects, so
 * MakeChoicesOwn has to run before anything may change them.
 */
#include "Object/kbEditEnumProperty.h"

#include <cstdint>
#include <string>

#include <wx/intl.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/propgrid.h>
#include <wx/xml/xml.h>

#include "Object/kbObjectWithProperties.h"
#include "Object/kbPropertyMessages.h"
#include "Object/kbTlvStream.h"
#include "platform/Cp1252.h"

wxIMPLEMENT_DYNAMIC_CLASS(kbEditEnumProperty, kbObject);

namespace
{
/// A whole decimal integer, sign allowed, blanks around it allowed.
bool WholeInteger(const wxString& text, long long& value)
{
    wxString t(text);
    t.Trim(true).Trim(false);
    if (t.empty())
    {
        return false;
    }
    return t.ToLongLong(&value, 10);
}

// Tells whether a digit follows the optional sign: true for "-12 mm", false for "- 12" and "abc".
// SetValueFromVariant needs this so that a text without a number is not looked up as if it had
// one.
bool HasLeadingNumber(const wxString& text)
{
    wxString t(text);
    t.Trim(false);
    if (!t.empty() && (t[0] == '-' || t[0] == '+'))
    {
        t.Remove(0, 1);
    }
    return !t.empty() && t[0] >= '0' && t[0] <= '9';
}
} // namespace

void kbEditEnumProperty::Init(kbObjectWithProperties* owner, const wxString& label,
                              const wxString& name, std::uint32_t flags, const wxPGChoices& choices,
                              int index)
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
    // Must come after the list is filled, since value and text are taken from the entry at index.
    SelectIndex(index);
}

void kbEditEnumProperty::InitShared(kbObjectWithProperties* owner, const wxString& label,
                                    const wxString& name, std::uint32_t flags,
                                    const wxPGChoices& choices, int index)
{
    kbProperty::Init(owner, label, name, flags);
    // wxPGChoices copies its entries before any change, so the list stays shared until then.
    m_Choices = choices.IsOk() ? choices : wxPGChoices();
    SelectIndex(index);
}

wxPGChoices& kbEditEnumProperty::MakeChoicesOwn()
{
    // An empty choices object has no entries to separate and is returned as it is.
    if (m_Choices.IsOk())
    {
        m_Choices.AllocExclusive();
    }
    return m_Choices;
}

void kbEditEnumProperty::SelectIndex(int index)
{
    // With entries 10 "A" and 20 "B", index 1 gives value 20 and text "B". Index -1 quietly gives
    // value 0 and text "0"; index 2 gives the same, but trips the assertion first in a debug
    // build.
    if (index >= 0 && m_Choices.IsOk() && static_cast<unsigned>(index) < m_Choices.GetCount())
    {
        m_Index = index;
        m_Value = m_Choices.GetValue(static_cast<unsigned>(index));
        m_ShownText = m_Choices.GetLabel(static_cast<unsigned>(index));
    }
    else
    {
        wxASSERT_MSG(index < 0, "(unsigned int)m_Choices.GetCount() > (unsigned int)m_Index");
        m_Index = -1;
        m_Value = 0;
        m_ShownText = wxS("0"); // wide: no conversion for each property made
    }
}

void kbEditEnumProperty::SetRange(int minimum, int maximum)
{
    // Both limits are themselves allowed. The current value is not checked against them; they
    // apply to values set later.
    m_Minimum = minimum;
    m_Maximum = maximum;
}

bool kbEditEnumProperty::SetValue(int value)
{
    // Tested before anything is stored, so a refused value leaves number, index and text
    // untouched. With a range of 1 to 10, 11 is refused and 10 is taken.
    if (value < m_Minimum || value > m_Maximum)
    {
        kbPropertyMessage(
            wxString::Format(wxGetTranslation("Please fill in a value between %d and %d"),
                             m_Minimum, m_Maximum),
            wxGetTranslation("Message"));
        return false;
    }
    const int at = m_Choices.IsOk() ? m_Choices.Index(value) : wxNOT_FOUND;
    // The index counts as well: the same number may have gained or lost its entry since it was
    // set, and then another text is shown.
    if (value != m_Value || at != m_Index)
    {
        m_Changed = true;
    }
    m_Index = at;
    m_Value = value;
    m_ShownText = at != wxNOT_FOUND ? m_Choices.GetLabel(static_cast<unsigned>(at))
                                    : wxString::Format("%d", value);
    return true;
}

wxPGProperty* kbEditEnumProperty::AddPropertyToPropertyGrid(wxPropertyGridInterface* page)
{
    if (m_Owner != nullptr)
    {
        // The owner gets a list it can alter, so it must be this property's own, and the call must
        // come before the cell is built from that list.
        m_Owner->UpdateChoices(this, MakeChoicesOwn());
    }
    auto* cell = new wxEditEnumProperty(GetLabel(), GetName(), MakeChoicesOwn());
    // The text as it is: read as an entry, a number would show another one's label.
    cell->SetValue(wxVariant(m_ShownText));
    if (page != nullptr)
    {
        page->Append(cell);
    }
    return cell;
}

void kbEditEnumProperty::UpdatePGProperty(wxPGProperty* cell)
{
    // Texts are compared, not numbers, because the cell was given the shown text as its value.
    if (cell != nullptr && cell->GetValueAsString(0) != m_ShownText)
    {
        cell->SetValueToUnspecified();
    }
}

void kbEditEnumProperty::SaveToXml(wxXmlNode* element)
{
    // An entry is saved by its number, not its label: entry 3 "Fast" is written as "3". A number
    // without an entry is written as its shown text.
    element->AddAttribute(GetXmlName(),
                          m_Index < 0 ? m_ShownText : wxString::Format("%d", m_Value));
}

kbValueCopy* kbEditEnumProperty::GetValueCopy()
{
    return new kbValueCopyOf<kbChoiceValue>({m_Value, m_Index, m_ShownText});
}

void kbEditEnumProperty::SetValueFromCopy(const kbValueCopy* copy)
{
    // Null or another kind of copy changes nothing. The three fields are restored as they were
    // saved, without looking at the list or the range.
    if (const auto* c = dynamic_cast<const kbValueCopyOf<kbChoiceValue>*>(copy))
    {
        m_Value = c->value.value;
        m_Index = c->value.index;
        m_ShownText = c->value.shownText;
    }
}

bool kbEditEnumProperty::SetValueFromVariant(const wxVariant& variant)
{
    if (variant.IsNull())
    {
        return false;
    }
    const int oldValue = m_Value;
    const int oldIndex = m_Index;
    const wxString oldText = m_ShownText;
    const wxString text = variant.GetType() == wxS("long")
                              ? wxString::Format("%ld", variant.GetLong())
                              : variant.GetString();
    // A label picked from the list selects its choice; otherwise the leading number does.
    int at = wxNOT_FOUND;
    // A whole label is tried first, then the leading number as an entry's value. With entries 1
    // "50 Hz" and 50 "Custom", the text "50 Hz" selects the first and "50" the second.
    if (m_Choices.IsOk())
    {
        for (unsigned i = 0; i < m_Choices.GetCount() && at == wxNOT_FOUND; ++i)
        {
            if (m_Choices.GetLabel(i) == text)
            {
                at = static_cast<int>(i);
            }
        }
        const long lead = LeadingInteger(text);
        // The limits guard the cast to int: where long has 64 bits, 4294967297 would otherwise
        // narrow to 1 and select that entry.
        if (at == wxNOT_FOUND && HasLeadingNumber(text) && lead >= INT32_MIN && lead <= INT32_MAX)
        {
            at = m_Choices.Index(static_cast<int>(lead));
        }
    }
    if (at != wxNOT_FOUND)
    {
        m_Index = at;
        m_Value = m_Choices.GetValue(static_cast<unsigned>(at));
        m_ShownText = m_Choices.GetLabel(static_cast<unsigned>(at));
    }
    else
    {
        long long number = 0;
        // With no entry found, the whole text must be a number: "7" is taken, "7 abc" is refused
        // and the old value stays.
        if (!WholeInteger(text, number))
        {
            return false;
        }
        if (number < m_Minimum || number > m_Maximum)
        {
            kbPropertyMessage(
                wxString::Format(wxGetTranslation("Please fill in a number between %d and %d"),
                                 m_Minimum, m_Maximum),
                wxGetTranslation("Message"));
            return false;
        }
        m_Value = static_cast<int>(number);
        m_Index = -1;
        m_ShownText = text;
        m_ShownText.Trim(true).Trim(false);
    }
    // The text is compared too, so "07" after "7" counts as a change although the number is the
    // same, provided 7 has no entry.
    const bool changed = m_Value != oldValue || m_Index != oldIndex || m_ShownText != oldText;
    if (changed)
    {
        m_Changed = true;
    }
    return changed;
}

int kbEditEnumProperty::CompareValue(const kbProperty* other) const
{
    // Compares as numbers, so 9 comes before 10. A null other counts as 0.
    const long o = other != nullptr ? LeadingInteger(other->GetValueText(0)) : 0;
    return m_Value == o ? 0 : (m_Value < o ? -1 : 1);
}

void kbEditEnumProperty::WriteTlv(kbTlvStream& block)
{
    // The device takes the shown text in the 8-bit code page.
    const std::string bytes = platform::Utf8ToCp1252(m_ShownText.utf8_string());
    const std::size_t n = bytes.size();
    // Measured in bytes after the conversion. A text that is too long is left out of the block,
    // not cut short.
    if (n > static_cast<std::size_t>(kMaxTlvText))
    {
        DebugPrint(wxString::Format("TLV text of %d bytes too long for item %d\n",
                                    static_cast<int>(n), m_TlvId));
        return;
    }
    block.WriteItem(static_cast<std::uint32_t>(m_TlvId),
                    reinterpret_cast<const std::uint8_t*>(bytes.data()),
                    static_cast<std::uint32_t>(n));
}

void kbEditEnumProperty::ReadTlv(const kbTlvStream& item)
{
    // A device's value outside the range is dropped here: no box may open for network data.
    const long v = LeadingInteger(ReadTlvText(item, 512));
    // The limits are ints, so a number that passes them also fits the cast below.
    if (v >= m_Minimum && v <= m_Maximum)
    {
        SetValue(static_cast<int>(v));
    }
    else
    {
        DebugPrint(wxString::Format("%s: %ld from the device is outside %d..%d\n", GetName(), v,
                                    m_Minimum, m_Maximum));
    }
}

bool kbEditEnumProperty::CompareTlv(const kbTlvStream& item) const
{
    // A device that reports the number ReadTlv takes agrees as much as one echoing the text.
    const wxString text = ReadTlvText(item, 512);
    long long number = 0;
    // With value 3 shown as "Fast", both "Fast" and "3" agree, but "3 x" does not.
    return text == m_ShownText || (WholeInteger(text, number) && number == m_Value);
}

bool kbEditEnumProperty::SetValueFromPGProperty(wxPGProperty* cell, kbProperty* previous)
{
    // A cell holding a long already has a number, so no text needs checking and the base class
    // handles it, as it does a null cell.
    if (cell == nullptr || cell->GetValue().GetType() == "long")
    {
        return kbProperty::SetValueFromPGProperty(cell, previous);
    }
    if (cell->GetValue().IsNull())
    {
        // The toolkit leaves a choice cell without a value when the text matched no entry.
        kbRefuseCellText(GetLabel(), wxString(), m_ShownText);
        cell->SetValue(wxVariant(m_ShownText));
        return false;
    }
    if (m_Owner != nullptr)
    {
        m_Owner->UpdateChoices(this, MakeChoicesOwn());
    }
    const wxString text = cell->GetValueAsString();
    // What the cell shows for the value (its text as it is), typed back: the value stays (the
    // toolkit may show a number that no entry has as an entry's label).
    if (text == m_ShownText)
    {
        return false;
    }
    int value = 0;
    // The number read serves only as a check that the text is acceptable; the base class then gets
    // the cell as it was typed. A refused text is replaced in the cell by the stored one.
    if (!kbReadChoiceText(m_Choices, text, true, value))
    {
        kbRefuseCellText(GetLabel(), text, m_ShownText);
        cell->SetValue(wxVariant(m_ShownText));
        return false;
    }
    return kbProperty::SetValueFromPGProperty(cell, previous);
}
