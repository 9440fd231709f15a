#include "Object/kbPeerText.h"

namespace
{
bool IsControl(unsigned long c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

void AppendEscape(wxString& out, unsigned long value)
{
    out += wxString::Format("\\x%02X", static_cast<unsigned>(value & 0xFF));
}

// The length of a valid UTF-8 sequence at bytes[at] and its code point; 0 when invalid.
std::size_t Sequence(std::string_view bytes, std::size_t at, unsigned long& code)
{
    const auto b0 = static_cast<unsigned char>(bytes[at]);
    std::size_t length = 0;
    unsigned long min = 0;
    if (b0 < 0x80)
    {
        code = b0;
        return 1;
    }
    if ((b0 & 0xE0) == 0xC0)
    {
        length = 2;
        code = b0 & 0x1F;
        min = 0x80;
    }
    else if ((b0 & 0xF0) == 0xE0)
    {
        length = 3;
        code = b0 & 0x0F;
        min = 0x800;
    }
    else if ((b0 & 0xF8) == 0xF0)
    {
        length = 4;
        code = b0 & 0x07;
        min = 0x10000;
    }
    else
    {
        return 0;
    }
    if (at + length > bytes.size())
    {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i)
    {
        const auto b = static_cast<unsigned char>(bytes[at + i]);
        if ((b & 0xC0) != 0x80)
        {
            return 0;
        }
        code = (code << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and what lies past Unicode are no characters.
    if (code < min || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
    {
        return 0;
    }
    return length;
}
} // namespace

wxString kbPeerTextFromUtf8(std::string_view bytes)
{
    wxString out;
    out.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();)
    {
        unsigned long code = 0;
        const std::size_t length = Sequence(bytes, at, code);
        if (length == 0)
        {
            AppendEscape(out, static_cast<unsigned char>(bytes[at]));
            ++at;
            continue;
        }
        if (IsControl(code))
        {
            AppendEscape(out, code);
        }
        else
        {
            out += wxUniChar(static_cast<wxUint32>(code));
        }
        at += length;
    }
    return out;
}

wxString kbEscapePeerText(const wxString& text)
{
    wxString out;
    out.reserve(text.length());
    for (wxUniChar c : text)
    {
        const unsigned long value = c.GetValue();
        if (IsControl(value))
        {
            AppendEscape(out, value);
        }
        else if (value == 0xFFFD || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
        {
            // A decoder's stand-in or what no decoder should have let through.
            out += wxString::Format("\\u%04lX", value);
        }
        else
        {
            out += c;
        }
    }
    return out;
}
