/*
 * Checks how a universe, held as a type and a number, becomes a name, a shortcut or a numeric
 * code, and how text is read back into it. The functions under test take the hexadecimal switch
 * and the default type from the global settings, so the tests set these before each call that
 * depends on them. Where a list of universes is given, its own names take the place of the
 * generated ones. The range test ties IsValidUniverse to the limits of the receive codecs.
 */
#include <gtest/gtest.h>

#include "Protocol/tsArtNetCodec.h"
#include "Protocol/tsSacnCodec.h"
#include "Protocol/tsVeldcastCodec.h"
#include "UniverseTestKit.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_universe_address_test
{

namespace
{
using namespace universetest;
using T = int;
constexpr T Sacn = tsUniverseTypes::Sacn;
constexpr T ArtNet = tsUniverseTypes::ArtNet;
constexpr T Veldcast = tsUniverseTypes::Veldcast;

class UniverseAddress : public UniverseTest
{
};

TEST_F(UniverseAddress, FormatNameFollowsTypeAndArtNetHex)
{
    struct Case
    {
        int type;
        int number;
        bool hex;
        const char* expected;
    };
    // Art-Net numbers are held from 0 and shown from 1, so 255 reads as 256. In hexadecimal the
    // two lowest digits are written apart: 0x12A gives 2-A and drops the leading 1. An unknown
    // type or the number -1 gives a dash.
    const Case cases[] = {
        {Sacn, 5, false, "5 sACN"},
        {Sacn, 5, true, "5 sACN"},
        {ArtNet, 0, false, "1 Art-Net"},
        {ArtNet, 0, true, "0-0 Art-Net"},
        {ArtNet, 0x12A, true, "2-A Art-Net"},
        {ArtNet, 255, false, "256 Art-Net"},
        {Veldcast, 3, true, "3 Veldcast"},
        {Veldcast, -1, false, "-"},
        {Sacn, -1, true, "-"},
        {7, 1, false, "-"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        gSettings.ArtNetHex = c.hex;
        EXPECT_EQ(c.expected, tsUniverseAddress::FormatName(c.type, c.number));
        EXPECT_EQ(c.expected, tsUniverseAddress(c.type, c.number).GetText());
    }
}

TEST_F(UniverseAddress, ParseUniverseTextTable)
{
    struct Case
    {
        const char* text;
        bool hex;
        int defaultType;
        bool ok;
        int type;
        int number;
    };
    // Accepted are a generated name, that name in brackets behind a label, a shortcut letter with
    // a number, or a bare number of the default type. Decimal Art-Net input counts from 1, so 42
    // becomes 41, while hexadecimal 2A is taken as 0x2A. A dash succeeds and means no universe;
    // blank text and a number too large for an int fail.
    const Case cases[] = {
        {"  7 sACN ", false, 0, true, Sacn, 7},
        {"Stage (5 sACN)", false, 0, true, Sacn, 5},
        {"12 Art-Net", false, 0, true, ArtNet, 11},
        {"0-A Art-Net", true, 0, true, ArtNet, 10},
        {"Hall (3 Veldcast)", true, 0, true, Veldcast, 3},
        {"sACN", false, 0, false, -1, -1}, // no blank: no number text
        {"a0A", true, 0, true, ArtNet, 10},
        {"a0A", false, 0, false, -1, -1}, // 0A is not decimal
        {"A0", false, 0, false, -1, -1},  // 0 is below 1
        {"A1", false, 0, true, ArtNet, 0},
        {"a1-5", true, 0, true, ArtNet, 0x15},
        {"a", true, 0, false, -1, -1},
        {"s12", false, 1, true, Sacn, 12},
        {"S12x", false, 1, false, -1, -1},
        {"N3", false, 0, true, Veldcast, 3},
        {"42", false, Veldcast, true, Veldcast, 42},
        {"42", false, ArtNet, true, ArtNet, 41},
        {"2A", true, ArtNet, true, ArtNet, 0x2A},
        {"x", false, 0, false, -1, -1},
        {"-", false, 0, true, -1, -1},
        {"", false, 0, false, -1, -1},
        {"   ", false, 0, false, -1, -1},
        {"s99999999999", false, 0, false, -1, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("\"") + c.text + "\" hex " + (c.hex ? "on" : "off"));
        gSettings.ArtNetHex = c.hex;
        gSettings.DefaultUniverseType = c.defaultType;
        // No row expects 99, so an output left unwritten shows up in the checks.
        int type = 99;
        int number = 99;
        EXPECT_EQ(c.ok, ParseUniverseText(c.text, type, number));
        if (c.ok)
        {
            EXPECT_EQ(c.type, type);
            EXPECT_EQ(c.number, number);
        }
    }
}

TEST_F(UniverseAddress, FormattedNamesParseBackToTheirUniverse)
{
    for (bool hex : {false, true})
    {
        gSettings.ArtNetHex = hex;
        // Art-Net stops at 255 because its hexadecimal name keeps two digits: 0x12A would be
        // written 2-A and read back as 0x2A.
        for (auto [type, number] : {std::pair{Sacn, 1},
                                    {Sacn, 63999},
                                    {ArtNet, 0},
                                    {ArtNet, 255},
                                    {Veldcast, 1},
                                    {Veldcast, 128}})
        {
            const wxString text = tsUniverseAddress::FormatName(type, number);
            SCOPED_TRACE(text.ToStdString());
            int t = -1;
            int n = -1;
            ASSERT_TRUE(ParseUniverseText(text, t, n));
            EXPECT_EQ(type, t);
            EXPECT_EQ(number, n);
        }
    }
}

TEST_F(UniverseAddress, NamesOfListedUniverses)
{
    gSettings.ArtNetHex = false;
    tsUniverse main;
    main.SetName("Main");
    main.SetUniverseType(ArtNet);
    // Both entries hold number 3 and differ by type; to the user this one is Art-Net 4.
    main.SetUniverseNumber(3);
    tsUniverse stage;
    stage.SetName("Stage");
    stage.SetUniverseType(Sacn);
    stage.SetUniverseNumber(3);
    const kbObjectWithPropertiesPool list{&main, &stage};

    EXPECT_EQ(&main, tsUniverseAddress::FindUniverseByText(list, "Main"));
    // Text that is no listed name is read as an address and looked up: s3 finds Stage, while s4 is
    // a good address without an entry.
    EXPECT_EQ(&stage, tsUniverseAddress::FindUniverseByText(list, "s3"));
    EXPECT_EQ(nullptr, tsUniverseAddress::FindUniverseByText(list, "s4"));
    EXPECT_EQ(nullptr, tsUniverseAddress::FindUniverseByText(list, "-"));
    int type = -1;
    int number = -1;
    ASSERT_TRUE(ParseUniverseText(" Main ", type, number, &list));
    EXPECT_EQ(ArtNet, type);
    EXPECT_EQ(3, number);
    EXPECT_FALSE(ParseUniverseText("main", type, number, &list)); // case counts

    EXPECT_EQ("Stage", tsUniverseAddress::GetUniverseName(list, Sacn, 3));
    EXPECT_EQ("4 sACN", tsUniverseAddress::GetUniverseName(list, Sacn, 4));
    EXPECT_EQ("Main (4 Art-Net)", tsUniverseAddress::GetLongUniverseName(list, ArtNet, 3));
    EXPECT_EQ("9 Veldcast", tsUniverseAddress::GetLongUniverseName(list, Veldcast, 9));
    EXPECT_EQ("Main", tsUniverseAddress::GetUniverseNameFromText(list, "A4"));
    EXPECT_EQ("7 sACN", tsUniverseAddress::GetUniverseNameFromText(list, "s7"));
    // Unreadable text gives an empty name, whereas a good address without an entry, such as s7,
    // gives the generated one.
    EXPECT_EQ("", tsUniverseAddress::GetUniverseNameFromText(list, "x7"));
    EXPECT_EQ(nullptr, tsUniverse::FindInList(list, -1, 3));
    EXPECT_EQ(nullptr, tsUniverse::FindInList(list, Sacn, -1));
}

TEST_F(UniverseAddress, CodesShortcutsAndPalette)
{
    // The types use separate blocks of codes, and 0 means no code. Veldcast adds 255 (128 gives
    // 383), Art-Net 512 (255 gives 767) and sACN 768 (5 gives 773). Art-Net 300 would be 812,
    // inside the sACN block, so it gets 0.
    EXPECT_EQ(0, EncodeUniverseCode(300, ArtNet));
    EXPECT_EQ(767, EncodeUniverseCode(255, ArtNet));
    EXPECT_EQ(512, EncodeUniverseCode(0, ArtNet));
    EXPECT_EQ(256, EncodeUniverseCode(1, Veldcast));
    EXPECT_EQ(383, EncodeUniverseCode(128, Veldcast));
    EXPECT_EQ(773, EncodeUniverseCode(5, Sacn));
    EXPECT_EQ(0, EncodeUniverseCode(-1, Sacn));
    EXPECT_EQ(0, EncodeUniverseCode(5, 3));

    gSettings.ArtNetHex = false; // shortcuts are hexadecimal whatever the setting
    tsUniverse u;
    // Art-Net shortcuts have at least two digits, so 10 is a0A, but keep a third: 300 is a12C,
    // although it has no code.
    for (auto [type, number, text] : {std::tuple{Sacn, 5u, "s5"},
                                      {ArtNet, 10u, "a0A"},
                                      {ArtNet, 300u, "a12C"},
                                      {Veldcast, 3u, "n3"}})
    {
        u.SetUniverseType(type);
        u.SetUniverseNumber(number);
        EXPECT_EQ(text, u.GetShortcutText());
        EXPECT_EQ(EncodeUniverseCode(int(number), type), u.GetUniverseCode());
    }

    // Index 18 wraps to 0. Two indexes can share a colour, as 7 and 12 do, so a colour does not
    // identify its index. Index -1 gives black and does not wrap.
    EXPECT_EQ(GetPaletteColour(0), GetPaletteColour(18));
    EXPECT_EQ(GetPaletteColour(7), GetPaletteColour(12));
    EXPECT_EQ(wxColour(255, 0, 0), GetPaletteColour(0));
    EXPECT_EQ(wxColour(127, 127, 255), GetPaletteColour(17));
    EXPECT_EQ(wxColour(0, 0, 0), GetPaletteColour(-1));
    EXPECT_EQ(wxColour(0, 255, 0), GetPaletteColour(-17 + 18));
}

TEST_F(UniverseAddress, EachFixtureIsListedOnceAndARejoinMovesItLast)
{
    // the members outlive the universe, as a show's fixtures outlive its universe list
    kbObjectWithProperties a;
    kbObjectWithProperties b;
    tsUniverse u;
    u.AddFixture(&a, false);
    u.AddFixture(&a, false); // a part joins, then its first parameter
    EXPECT_EQ(u.GetFixtures(), (kbObjectWithPropertiesPool{&a}));
    u.AddFixture(&b, false);
    u.AddFixture(&a, false);
    EXPECT_EQ(u.GetFixtures(), (kbObjectWithPropertiesPool{&b, &a}));
    // One removal is enough although a was added three times: joins are not counted.
    u.RemoveFixture(&a, false);
    u.AddFixture(&b, false);
    EXPECT_EQ(u.GetFixtures(), (kbObjectWithPropertiesPool{&b}));
}

TEST_F(UniverseAddress, OneRangeRulePerTypeAgreesWithTheReceiveCaches)
{
    struct Case
    {
        int type;
        std::int64_t first;
        std::int64_t last;
    };
    const Case cases[] = {
        {Sacn, tsSacnCodec::MinUniverse, tsSacnCodec::MaxUniverse},
        {ArtNet, 0, tsArtNetCodec::MaxPortAddress},
        {Veldcast, 1, tsVeldcastCodec::MaxUniverse},
    };
    // The table follows the codecs, so these fixed values are what notices a changed limit.
    EXPECT_EQ(63999, tsSacnCodec::MaxUniverse);
    EXPECT_EQ(32766, tsArtNetCodec::MaxPortAddress);
    EXPECT_EQ(128, tsVeldcastCodec::MaxUniverse);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        EXPECT_TRUE(IsValidUniverse(c.first, c.type));
        EXPECT_TRUE(IsValidUniverse(c.last, c.type));
        EXPECT_FALSE(IsValidUniverse(c.first - 1, c.type));
        EXPECT_FALSE(IsValidUniverse(c.last + 1, c.type));
        EXPECT_FALSE(IsValidUniverse(-1, c.type));
        // This is what -1 becomes in an unsigned 32-bit number; it must not pass as a universe.
        EXPECT_FALSE(IsValidUniverse(0xFFFFFFFFll, c.type));
    }
    EXPECT_FALSE(IsValidUniverse(1, -1));
    EXPECT_FALSE(IsValidUniverse(1, 3));
}
} // namespace

} // namespace objects_universe_address_test
