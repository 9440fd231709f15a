/*
 * Both functions build a new string one character at a time and share the same control test and
 * escape writer. They differ in where bad input shows: as a failed decode for raw bytes, as a
 * suspicious code point for decoded text.
 */
#include "Object/kbPeerText.h"

#include "platform/Utf8.h"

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

} // namespace

wxString kbPeerTextFromUtf8(std::string_view bytes)
{
    wxString out;
    out.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();)
    {
        std::uint32_t code = 0;
        const std::size_t length = platform::Utf8Sequence(
            reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), at, code);
        // Only one byte is consumed on failure, so decoding resumes right after it: FF 41 gives
        // "\xFF" and then "A".
        if (length == 0)
        {
            AppendEscape(out, static_cast<unsigned char>(bytes[at]));
            ++at;
            continue;
        }
        // Tested on the decoded value, not the bytes: C2 85 is U+0085 and becomes a single "\x85".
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
