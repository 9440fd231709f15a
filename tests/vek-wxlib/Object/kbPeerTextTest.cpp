/*
 * Runs a table of raw byte strings through kbPeerTextFromUtf8 and compares the readable text, then
 * feeds the same input, decoded first, to kbEscapePeerText.
 */
#include "Object/kbPeerText.h"

#include <gtest/gtest.h>

// What a peer sends, as a log line or a window shows it.
TEST(kbPeerText, ControlsAndInvalidBytesAreEscapedTheRestKept)
{
    const struct
    {
        const char* what;
        std::string_view bytes;
        // Escapes are literal text with two uppercase hex digits: a valid C2 85 shows its code
        // point, \x85, while invalid bytes show one by one.
        const char* shown; // UTF-8
    } cases[] = {
        {"plain", "Stage Left", "Stage Left"},
        {"letters beyond ASCII", "B\xC3\xBChne \xE2\x80\x93 1", "B\xC3\xBChne \xE2\x80\x93 1"},
        {"line break and return", "a\nb\rc", "a\\x0Ab\\x0Dc"},
        {"escape sequence", "\x1B[2Jred", "\\x1B[2Jred"},
        {"tab, DEL", "a\tb\x7F", "a\\x09b\\x7F"},
        {"C1 control as UTF-8", "x\xC2\x85y", "x\\x85y"},
        {"a code page's bytes", "*\xE1|\x87\x9C" "BN\xDA", "*\\xE1|\\x87\\x9CBN\\xDA"},
        {"overlong slash", "\xC0\xAF", "\\xC0\\xAF"},
        {"surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
        {"cut sequence", "ab\xE2\x80", "ab\\xE2\\x80"},
        {"past Unicode", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
        {"zero byte inside", std::string_view("a\0b", 3), "a\\x00b"},
        {"empty", "", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(wxString::FromUTF8(c.shown), kbPeerTextFromUtf8(c.bytes));
        // A text decoded already keeps its letters; only its controls are escaped.
        const wxString decoded = wxString::FromUTF8(c.bytes.data(), c.bytes.size());
        // FromUTF8 gives an empty string for invalid UTF-8, so those rows pass no characters
        // through this loop.
        for (wxUniChar k : kbEscapePeerText(decoded))
        {
            const auto v = k.GetValue();
            // 0xA0 is the first value allowed after DEL and the C1 controls.
            EXPECT_FALSE(v < 0x20 || (v >= 0x7F && v < 0xA0) || (v >= 0xD800 && v <= 0xDFFF) ||
                         v > 0x10FFFF)
                << v;
        }
    }
    EXPECT_EQ(wxString("x\\uFFFDy"), kbEscapePeerText(wxString::FromUTF8("x\xEF\xBF\xBDy")));
    EXPECT_EQ(wxString("\\uD800"), kbEscapePeerText(wxString(wxUniChar(0xD800))));
    EXPECT_EQ(wxString::FromUTF8("\xC3\xA9t\xC3\xA9"),
              kbEscapePeerText(wxString::FromUTF8("\xC3\xA9t\xC3\xA9")));
}
