/*
 * Holds one text and moves it between the property grid, XML, undo copies, variants and the TLV
 * stream. SetValue is the central entry: variants, value texts and TLV input go through it, so
 * they are cut to m_MaxLength and raise m_Changed when the text differs. Grid edits use it too but
 * leave m_Changed as it was, and undo copies are written straight to m_Value. CompareTexts
 * supplies the order behind CompareValue.
 */
#include "Object/kbStringProperty.h"

#include <string>

#include <wx/intl.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>
#include <wx/xml/xml.h>

#include "Object/kbPropertyMessages.h"
#include "Object/kbTlvStream.h"
#include "platform/Cp1252.h"

wxIMPLEMENT_DYNAMIC_CLASS(kbStringProperty, kbObject);

void kbStringProperty::SetValue(const wxString& value)
{
    // A negative m_MaxLength means no limit, and 0 allows just the empty text. The cut text has
    // exactly the allowed length, so the second call passes this test.
    if (m_MaxLength >= 0 && value.length() > static_cast<size_t>(m_MaxLength))
    {
        SetValue(value.Left(static_cast<size_t>(m_MaxLength)));
        return;
    }
    // Copied only when it differs: an import sets a few texts on thousands of fixtures.
    if (value != m_Value)
    {
        m_Changed = true;
        m_Value = value;
    }
}

void kbStringProperty::SetMaxLength(int maxLength)
{
    m_MaxLength = maxLength;
    if (maxLength >= 0 && m_Value.length() > static_cast<size_t>(maxLength))
    {
        m_Value.Truncate(static_cast<size_t>(maxLength));
        m_Changed = true;
    }
}

wxPGProperty* kbStringProperty::AddPropertyToPropertyGrid(wxPropertyGridInterface* page)
{
    auto* cell = new wxStringProperty(GetLabel(), GetName(), m_Value);
    if (page != nullptr)
    {
        page->Append(cell);
    }
    if (IsPassword())
    {
        // The attribute rebuilds the cell's editor, which needs the cell to be in a grid.
        if (page != nullptr)
        {
            page->SetPropertyAttribute(cell, wxPG_STRING_PASSWORD, true);
        }
        else
        {
            cell->ChangeFlag(wxPG_PROP_PASSWORD, true);
        }
    }
    return cell;
}

bool kbStringProperty::SetValueFromPGProperty(wxPGProperty* cell, kbProperty*)
{
    if (cell != nullptr)
    {
        const wxString typed = cell->GetValue().IsNull() ? wxString() : cell->GetValue().GetString();
        if (m_MaxLength >= 0 && typed.length() > static_cast<size_t>(m_MaxLength))
        {
            // Cut, it would be another text than the one typed.
            kbPropertyMessage(wxString::Format(_("%s: \"%s\" is longer than %d characters; it "
                                                 "stays \"%s\"."),
                                               GetLabel(), typed, m_MaxLength, m_Value),
                              _("Warning"));
            return true;
        }
        // SetValue raises m_Changed for a new text; the flag gets its earlier state back, so a
        // grid edit does not set it here.
        const bool changed = m_Changed;
        SetValue(typed);
        m_Changed = changed;
    }
    return false;
}

void kbStringProperty::UpdatePGProperty(wxPGProperty* cell)
{
    if (cell == nullptr)
    {
        return;
    }
    const wxVariant v = cell->GetValue();
    if (v.IsNull() || v.GetString() != m_Value)
    {
        cell->SetValueToUnspecified();
    }
}

void kbStringProperty::SaveToXml(wxXmlNode* element)
{
    if (IsPassword())
    {
        return;
    }
    element->AddAttribute(GetXmlName(), m_Value);
}

// Goes past SetValue: no length check and no m_Changed. A null copy or one of another value type
// fails the cast and leaves the text as it is.
void kbStringProperty::SetValueFromCopy(const kbValueCopy* copy)
{
    if (const auto* c = dynamic_cast<const kbValueCopyOf<wxString>*>(copy))
    {
        m_Value = c->value;
    }
}

bool kbStringProperty::SetValueFromVariant(const wxVariant& variant)
{
    if (variant.IsNull())
    {
        return false;
    }
    // The result compares before and after, not the input: with a limit of 3 and "abc" stored,
    // "abcd" is cut to "abc" and gives false.
    const wxString old = m_Value;
    SetValue(variant.GetString());
    return old != m_Value;
}

wxString kbStringProperty::GetValueText(int flags) const
{
    if (IsPassword() && (flags & kbVALUE_TEXT_CLEAR) == 0)
    {
        return m_Value.empty() ? wxString() : kbPasswordMask;
    }
    return m_Value;
}

namespace
{
// Reads the digits up to the end of s; any other character or an empty rest fails. Adding stops
// once value has 18 digits, which keeps it within long long, though later characters are still
// checked.
bool WholeDecimal(const std::string& s, size_t from, long long& value)
{
    if (from >= s.size())
    {
        return false;
    }
    value = 0;
    for (size_t i = from; i < s.size(); ++i)
    {
        if (s[i] < '0' || s[i] > '9')
        {
            return false;
        }
        if (value < 100000000000000000LL)
        {
            value = value * 10 + (s[i] - '0');
        }
    }
    return true;
}
} // namespace

int kbStringProperty::CompareTexts(const wxString& a, const wxString& b)
{
    if (a == b)
    {
        return 0;
    }
    double x = 0.0;
    double y = 0.0;
    // ToCDouble must take the whole text and expects a point whatever the locale. "1.50" and "1.5"
    // therefore compare as equal, and "9" comes before "10".
    const bool an = !a.empty() && a.ToCDouble(&x);
    const bool bn = !b.empty() && b.ToCDouble(&y);
    if (an)
    {
        if (bn)
        {
            return x < y ? -1 : (x == y ? 0 : 1);
        }
        return -1;
    }
    if (bn)
    {
        return 1;
    }
    const std::string sa = platform::Utf8ToCp1252(a.utf8_string());
    const std::string sb = platform::Utf8ToCp1252(b.utf8_string());
    // Decides when one text is the start of the other: the longer one comes first, "abc" before
    // "ab".
    const int result = sa.size() <= sb.size() ? 1 : -1;
    const size_t n = std::min(sa.size(), sb.size());
    for (size_t i = 0; i < n; ++i)
    {
        long long va = 0;
        long long vb = 0;
        const bool da = sa[i] >= '0' && sa[i] <= '9';
        const bool db = sb[i] >= '0' && sb[i] <= '9';
        // Digits count as a number only when they run to the end of both texts. "A2" and "A10"
        // meet at index 1 with 2 < 10, which gives 1, so "A10" comes first.
        if (da && db && WholeDecimal(sa, i, va) && WholeDecimal(sb, i, vb) && va != vb)
        {
            return va < vb ? 1 : -1;
        }
        // Signed 8-bit: characters above 127 sort before ASCII.
        const auto ca = static_cast<signed char>(sa[i]);
        const auto cb = static_cast<signed char>(sb[i]);
        if (ca != cb)
        {
            return ca < cb ? 1 : -1;
        }
    }
    return result;
}

int kbStringProperty::CompareValue(const kbProperty* other) const
{
    return CompareTexts(m_Value,
                        other != nullptr ? other->GetValueText(kbVALUE_TEXT_CLEAR) : wxString());
}

void kbStringProperty::WriteTlv(kbTlvStream& block)
{
    WriteTlvText(block, m_TlvId, m_Value);
}

void kbStringProperty::ReadTlv(const kbTlvStream& item)
{
    SetValue(ReadTlvText(item, 512));
}

bool kbStringProperty::CompareTlv(const kbTlvStream& item) const
{
    // Passes the same 512 as ReadTlv but does not cut to m_MaxLength, so a longer text from the
    // stream differs from its stored, cut form.
    return ReadTlvText(item, 512) == m_Value;
}
