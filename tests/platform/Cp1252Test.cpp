/*
 * Pins the conversion between code page 1252 and UTF-8 with chosen pairs, a sweep over the byte
 * values, input that has no counterpart, and fixed-size fields padded after a NUL.
 */
#include "platform/Cp1252.h"

#include <gtest/gtest.h>

namespace
{
struct Case
{
    const char* name;
    std::string cp1252;
    std::string utf8;
};

TEST(Cp1252, ConvertsBothWays)
{
    // A \x escape swallows every hex digit after it, so the character that follows must not be
    // one: in "B\xFChne" the h ends the escape.
    const Case cases[] = {
        {"ascii", "Node 1", "Node 1"},
        {"euro", "\x80", "\xE2\x82\xAC"},
        {"latin1 umlaut", "B\xFChne", "B\xC3\xBChne"},
        {"smart quotes", "\x93x\x94", "\xE2\x80\x9Cx\xE2\x80\x9D"},
        {"trademark and oe", "\x99\x9C", "\xE2\x84\xA2\xC5\x93"},
        {"undefined byte kept as control", "\x81", "\xC2\x81"},
        {"nbsp and y diaeresis", "\xA0\xFF", "\xC2\xA0\xC3\xBF"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::Cp1252ToUtf8(c.cp1252), c.utf8);
        EXPECT_EQ(platform::Utf8ToCp1252(c.utf8), c.cp1252);
    }
}

TEST(Cp1252, EveryByteRoundTrips)
{
    std::string all;
    // Starts at 1, so the string holds the 255 values other than NUL.
    for (int b = 1; b < 256; ++b)
    {
        all.push_back(static_cast<char>(b));
    }
    EXPECT_EQ(platform::Utf8ToCp1252(platform::Cp1252ToUtf8(all)), all);
}

TEST(Cp1252, UnmappableAndMalformedBecomeQuestionMarks)
{
    EXPECT_EQ(platform::Utf8ToCp1252("\xE4\xB8\xAD"), "?");      // a CJK character
    EXPECT_EQ(platform::Utf8ToCp1252("a\xC3"), "a?");            // cut sequence
    EXPECT_EQ(platform::Utf8ToCp1252("\xFF\xFE"), "??");         // not UTF-8 at all
    EXPECT_EQ(platform::Utf8ToCp1252("\xF0\x9F\x98\x80x"), "?x"); // outside the BMP
}

TEST(Cp1252, FixedFieldStopsAtFirstNul)
{
    // The explicit length carries the NUL into the string: 6 + 1 + 4 = 11. Built from the literal
    // alone, it would already end at "Dimmer".
    EXPECT_EQ(platform::FixedFieldToUtf8(std::string("Dimmer\0junk", 11)), "Dimmer");
    EXPECT_EQ(platform::FixedFieldToUtf8("Full"), "Full");
    EXPECT_EQ(platform::FixedFieldToUtf8(std::string("\0abc", 4)), "");
}
} // namespace
