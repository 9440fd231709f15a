/*
 * Keeps one colour and converts it between a grid cell, a text and a number. Text keeps all four
 * components: GetValueText writes it, and TakeText reads it back, trying the exact written form
 * first and a looser split after that. The number form is 0xRRGGBB without alpha, so a colour that
 * arrives as a number becomes opaque.
 */
#include "Object/kbColorProperty.h"

#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>

#include <wx/propgrid/advprops.h>
#include <wx/propgrid/propgrid.h>
#include <wx/xml/xml.h>

#include "Object/kbFixedText.h"
#include "Object/kbPropertyMessages.h"
#include "Object/kbTlvStream.h"

wxIMPLEMENT_DYNAMIC_CLASS(kbColorProperty, kbObject);

void kbColorProperty::SetValue(const wxColour& colour)
{
    m_Value = colour;
}

wxPGProperty* kbColorProperty::AddPropertyToPropertyGrid(wxPropertyGridInterface* page)
{
    auto* cell = new wxColourProperty(GetLabel(), GetName(), m_Value);
    cell->SetAttribute(wxPG_COLOUR_HAS_ALPHA, true);
    if (page != nullptr)
    {
        page->Append(cell);
    }
    return cell;
}

bool kbColorProperty::SetValueFromPGProperty(wxPGProperty* cell, kbProperty*)
{
    if (cell == nullptr)
    {
        return false;
    }
    const wxVariant value = cell->GetValue();
    if (value.IsNull())
    {
        return false; // the picker gave no colour
    }
    // Starts invalid and stays so when the variant has neither of the two types, so the one IsOk
    // test below covers that case too.
    wxColour c;
    if (value.GetType() == "wxColourPropertyValue")
    {
        // An entry of the cell's list ("Black") or its own colour.
        wxColourPropertyValue entry;
        entry << value;
        c = entry.m_colour;
    }
    else if (value.GetType() == "wxColour")
    {
        c << value;
    }
    if (!c.IsOk())
    {
        kbRefuseCellText(GetLabel(), cell->GetValueAsString(), GetValueText());
        // Puts the stored colour back, so that cell and property agree again after the refusal.
        cell->SetValue(WXVARIANT(m_Value));
        return false;
    }
    m_Value = c;
    return false;
}

void kbColorProperty::UpdatePGProperty(wxPGProperty* cell)
{
    if (cell == nullptr)
    {
        return;
    }
    // The toolkit writes a colour cell's text in its own form ("(255,0,0,255)"), so the
    // colours themselves are compared.
    wxColour shown;
    const wxVariant value = cell->GetValue();
    if (!value.IsNull() && value.GetType() == wxS("wxColour"))
    {
        shown << value;
    }
    // A cell with no value or with another type leaves shown invalid, which counts as different
    // and makes the cell unspecified.
    if (!shown.IsOk() || shown != m_Value)
    {
        cell->SetValueToUnspecified();
    }
}

void kbColorProperty::SaveToXml(wxXmlNode* element)
{
    element->AddAttribute(GetXmlName(), GetValueText(0));
}

void kbColorProperty::SetValueFromCopy(const kbValueCopy* copy)
{
    // A null copy or a copy of another value type fails the cast and leaves the colour alone.
    if (const auto* c = dynamic_cast<const kbValueCopyOf<wxColour>*>(copy))
    {
        m_Value = c->value;
    }
}

namespace
{
// Out of range gives 0, not the nearest limit: "300" becomes 0, not 255.
unsigned char Component(const wxString& part)
{
    const long v = LeadingInteger(part);
    return v < 0 || v > 255 ? 0 : static_cast<unsigned char>(v);
}

/// The text as GetValueText writes it ("(r,g,b)", "(r,g,b)Alpha: a"), read in place; any
/// other text is left to the general reading. A load reads one for every plan object.
bool ReadWrittenColour(const wxString& text, wxColour& colour)
{
    const std::wstring_view view(text.wc_str(), text.length());
    std::size_t at = 0;
    // Moves on only after a match, so at never passes the end of view and substr cannot throw; at
    // the very end it yields an empty piece, which matches nothing expected here.
    const auto expect = [&view, &at](std::wstring_view what)
    {
        if (view.substr(at, what.size()) != what)
        {
            return false;
        }
        at += what.size();
        return true;
    };
    const auto component = [&view, &at](unsigned char& value)
    {
        unsigned v = 0;
        std::size_t digits = 0;
        // Three digits at most keep v below 1000. Of "1234" the 4 is left over, and the separator
        // expected next fails on it.
        while (at < view.size() && digits < 3 && view[at] >= L'0' && view[at] <= L'9')
        {
            v = v * 10 + static_cast<unsigned>(view[at] - L'0');
            ++at;
            ++digits;
        }
        value = static_cast<unsigned char>(v);
        return digits > 0 && v <= 255;
    };
    unsigned char red = 0;
    unsigned char green = 0;
    unsigned char blue = 0;
    unsigned char alpha = 255;
    if (!expect(L"(") || !component(red) || !expect(L",") || !component(green) || !expect(L",") ||
        !component(blue) || !expect(L")"))
    {
        return false;
    }
    // A text that ends at the bracket keeps alpha 255, the one case in which GetValueText writes
    // no alpha.
    if (at < view.size() && (!expect(L"Alpha: ") || !component(alpha)))
    {
        return false;
    }
    if (at != view.size())
    {
        return false;
    }
    // Set only once the whole text has matched: TakeText passes m_Value itself, and a failed
    // attempt must leave it as it was for the general reading.
    colour.Set(red, green, blue, alpha);
    return true;
}
} // namespace

bool kbColorProperty::SetValueFromVariant(const wxVariant& variant)
{
    if (variant.IsNull())
    {
        return false;
    }
    const wxColour old = m_Value;
    if (variant.GetType() == wxS("long"))
    {
        const auto v = static_cast<unsigned long>(variant.GetLong());
        // Each cast keeps the low 8 bits: 0xFF8000 gives 255, 128 and 0. Bits above the lowest 24
        // are dropped.
        m_Value.Set(static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 8),
                    static_cast<unsigned char>(v), 255);
        return m_Value != old;
    }
    return TakeText(variant.GetString());
}

bool kbColorProperty::TakeText(const wxString& text)
{
    const wxColour old = m_Value;
    if (ReadWrittenColour(text, m_Value))
    {
        return m_Value != old;
    }
    const wxArrayString parts = SplitString(text.AfterFirst('(').BeforeFirst(')'), ",");
    // Too few components: the old colour stays and no change is reported.
    if (parts.size() < 3)
    {
        return false;
    }
    unsigned char alpha = 255;
    if (text.Find("Alpha: ") != wxNOT_FOUND)
    {
        alpha = Component(text.AfterLast(' '));
    }
    // A fourth number inside the brackets wins over an "Alpha: " suffix, so "(1,2,3,40)" has alpha
    // 40.
    if (parts.size() >= 4)
    {
        alpha = Component(parts[3]);
    }
    m_Value.Set(Component(parts[0]), Component(parts[1]), Component(parts[2]), alpha);
    return m_Value != old;
}

wxString kbColorProperty::GetValueText(int) const
{
    // "(%d,%d,%d)" and "Alpha: %d" without printf: a save writes one for every plan object.
    std::string text;
    const auto number = [&text](int value)
    {
        char digits[12];
        // to_chars writes no terminating zero, so the returned end pointer bounds the append.
        // Twelve characters hold any 32-bit int, whose longest text has eleven.
        text.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    };
    text += '(';
    number(m_Value.Red());
    text += ',';
    number(m_Value.Green());
    text += ',';
    number(m_Value.Blue());
    text += ')';
    if (m_Value.Alpha() != 255)
    {
        text += "Alpha: ";
        number(m_Value.Alpha());
    }
    return kbAsciiText(text.data(), text.size());
}

int kbColorProperty::GetInt() const
{
    // The reverse of the split in SetValueFromVariant: (255,128,0) gives 16711680 + 32768 + 0 =
    // 16744448, which is 0xFF8000.
    return m_Value.Red() * 65536 + m_Value.Green() * 256 + m_Value.Blue();
}

void kbColorProperty::WriteTlv(kbTlvStream& block)
{
    block.WriteNumber(static_cast<std::uint32_t>(m_TlvId), GetInt());
}

void kbColorProperty::ReadTlv(const kbTlvStream& item)
{
    const auto v = static_cast<std::uint32_t>(item.ItemNumber());
    m_Value.Set(static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 8),
                static_cast<unsigned char>(v), 255);
}

bool kbColorProperty::CompareTlv(const kbTlvStream& item) const
{
    // GetInt fills only the low 24 bits, so the item's top byte is masked off before comparing.
    // Alpha plays no part in the result.
    return (static_cast<std::uint32_t>(item.ItemNumber()) & 0xFFFFFF) ==
           static_cast<std::uint32_t>(GetInt());
}
