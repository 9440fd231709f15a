/*
 * Checks the scan that measures a show file's raw markup and the limits that decide whether the
 * XML parser may see it. Measure turns bytes into counts, Check compares those counts with a
 * Limits object and answers with a message that is empty when all is well, and CheckSize does the
 * same for the byte count alone. The first test fixes what is counted, the second sets each limit
 * against an input at it and one beyond it. The last goes through tsShowFile::Parse with the
 * default limits and large inputs, where status, message and time all matter.
 */
#include "Show/tsShowFileBounds.h"

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "Show/tsShowFile.h"
#include "support/WxTest.h"

namespace
{
tsShowFileBounds::Scan Measure(const std::string& text)
{
    return tsShowFileBounds::Measure(reinterpret_cast<const std::uint8_t*>(text.data()),
                                     text.size());
}

// The reserve matters for the largest caller: a million copies of the 11-byte "<Universe/>" go
// into one 11 MB allocation instead of a series of growing ones. Zero times gives an empty string.
std::string Repeat(const std::string& part, std::size_t times)
{
    std::string out;
    out.reserve(part.size() * times);
    for (std::size_t i = 0; i < times; ++i)
    {
        out += part;
    }
    return out;
}

// Leaves the Tessra element open, so a text meant to be well formed has to append "</Tessra>"
// itself. The root tag adds one element and one attribute to each count.
const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Tessra version=\"4.0\">";
} // namespace

TEST(tsShowFileBounds, CountsFollowTheMarkupAsTheParserSeesIt)
{
    // Quoted '>' and '/', a comment and CDATA that look like elements, a section that stands
    // twice, objects of one section named like those of another.
    const std::string text = kHead +
                             "<Universes><Universe><Generic Name=\"a > b\" x='/>'/></Universe>"
                             "<!-- <Universe/> --><Universe/><Fixture/></Universes>"
                             "<Fixtures><Fixture><![CDATA[<Fixture/>]]></Fixture></Fixtures>"
                             "<Universes><Universe/></Universes><Groups><Group/><Group/></Groups>"
                             "<Layouts><Universe/></Layouts></Tessra>";
    const tsShowFileBounds::Scan s = Measure(text);
    // Two in the first Universes section plus one in the second. The one in the comment and the
    // one under Layouts do not count: an object counts only inside its own section.
    EXPECT_EQ(s.universes, 3u);
    EXPECT_EQ(s.fixtures, 1u);
    EXPECT_EQ(s.groups, 2u);
    // Tessra, five sections, and nine elements within them: four in the first Universes section,
    // one in Fixtures, one in the second Universes, two in Groups, one in Layouts.
    EXPECT_EQ(s.elements, 15u);
    // The root's version, Name and x. The version and encoding of the XML declaration are left
    // out.
    EXPECT_EQ(s.attributes, 3u);
    // Tessra, Universes, Universe, Generic: the root is level 1.
    EXPECT_EQ(s.deepest, 4);
    EXPECT_FALSE(s.doctype);
    // The declaration comes after the root has opened, where XML does not allow it, and must still
    // be noticed.
    EXPECT_TRUE(Measure(kHead + "<!DOCTYPE t [<!ENTITY a \"b\">]><Tessra/>").doctype);
    // The longest token: one tag with its attributes, a text, a comment.
    EXPECT_EQ(Measure("<a b=\"" + std::string(100, 'x') + "\"/>").longestToken, 109u);
    EXPECT_EQ(Measure("<a>" + std::string(300, 'x') + "</a>").longestToken, 300u);
    // The delimiters belong to the token: 4 for "<!--", 200 of text, 3 for "-->".
    EXPECT_EQ(Measure("<a><!--" + std::string(200, 'x') + "--></a>").longestToken, 207u);
    // Unclosed to the end: counted as far as it goes.
    EXPECT_EQ(Measure("<a b=\"never closed").longestToken, 18u);
}

TEST(tsShowFileBounds, EachBoundRefusesOneMoreThanItAllows)
{
    // Small limits keep the inputs short, yet they are spaced so that each input passes just the
    // one it is meant for. The 41 attributes, for example, make a tag of 2 + 41 * 5 + 2 = 209
    // bytes, still under the token limit of 300.
    tsShowFileBounds::Limits limits;
    limits.bytes = 4000;
    limits.token = 300;
    limits.elements = 60;
    limits.attributes = 40;
    limits.nesting = 8;
    limits.universes = 3;
    limits.fixtures = 2;
    limits.groups = 1;
    struct Case
    {
        const char* name;
        std::string atLimit;
        std::string beyond;
        const char* message;
    };
    const auto show = [](const std::string& body) { return "<Tessra>" + body + "</Tessra>"; };
    // The token pair shows the arithmetic: 6 bytes before the value and 3 after it make 291 + 9 =
    // 300, which passes, and 292 + 9 = 301, which does not. The universes beyond the limit are
    // split two and two over repeated sections, so a count that restarted with each section would
    // miss them.
    const Case cases[] = {
        {"token", "<a b=\"" + std::string(291, 'x') + "\"/>",
         "<a b=\"" + std::string(292, 'x') + "\"/>", "values have at most"},
        {"elements", Repeat("<a/>", 60), Repeat("<a/>", 61), "61 elements"},
        {"attributes", "<a" + Repeat(" b=''", 40) + "/>", "<a" + Repeat(" b=''", 41) + "/>",
         "41 attributes"},
        {"nesting", Repeat("<a>", 8), Repeat("<a>", 9), "nested too deeply"},
        {"universes", show("<Universes>" + Repeat("<Universe/>", 3) + "</Universes>"),
         show("<Universes>" + Repeat("<Universe/>", 2) + "</Universes><Universes><Universe/>" +
              "<Universe/></Universes>"),
         "4 universes; a show has at most 3"},
        {"fixtures", show("<Fixtures>" + Repeat("<Fixture/>", 2) + "</Fixtures>"),
         show("<Fixtures>" + Repeat("<Fixture/>", 3) + "</Fixtures>"), "fixture IDs 1 to 2"},
        {"groups", show("<Groups><Group/></Groups>"), show("<Groups><Group/><Group/></Groups>"),
         "group IDs 1 to 1"},
        {"doctype", "<a/>", "<!DOCTYPE a><a/>", "document type declaration"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tsShowFileBounds::Check(Measure(c.atLimit), limits), wxString());
        EXPECT_NE(tsShowFileBounds::Check(Measure(c.beyond), limits).Find(c.message), wxNOT_FOUND)
            << tsShowFileBounds::Check(Measure(c.beyond), limits);
    }
    // The limit itself is still allowed, as with the counts.
    EXPECT_TRUE(tsShowFileBounds::CheckSize(4000, limits).empty());
    EXPECT_FALSE(tsShowFileBounds::CheckSize(4001, limits).empty());
}

TEST(tsShowFileBounds, HostileShowsAreRefusedBeforeTheParserWithinSeconds)
{
    testing_support::EnsureWxBase();
    const tsShowFileBounds::Limits standard;
    // Every universe number of every type once is allowed, one more is not.
    EXPECT_EQ(standard.universes, 96894u);
    struct Case
    {
        const char* name;
        std::string text;
        tsShowFile::Status status;
        const char* message;
    };
    // The texts are all built here, before any clock starts, so that only the parsing is timed.
    // 200u << 20 is 209,715,200 bytes, which the message gives as 200.0 MB, so its MB is 2^20
    // bytes.
    const Case cases[] = {
        {"a 200 MB attribute",
         kHead + "<Universes><Universe><Generic Name=\"" + std::string(200u << 20, 'x') +
             "\"/></Universe></Universes></Tessra>",
         tsShowFile::Status::TooLarge, "one value of 200.0 MB"},
        {"1,000,000 universes",
         kHead + "<Universes>" + Repeat("<Universe/>", 1000000) + "</Universes></Tessra>",
         tsShowFile::Status::TooLarge, "1000000 universes"},
        {"entities", "<!DOCTYPE Tessra [<!ENTITY a \"aaaaaaaaaa\">]>" + kHead + "&a;</Tessra>",
         tsShowFile::Status::NotXml, "document type declaration"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        const tsShowFile::Opened opened = tsShowFile::Parse(c.text.data(), c.text.size());
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(opened.status, c.status);
        // A refusal must hand out no document, not even a partly read one.
        EXPECT_EQ(opened.document, nullptr);
        EXPECT_NE(opened.error.Find(c.message), wxNOT_FOUND) << opened.error;
        EXPECT_LT(took, std::chrono::seconds(5));
    }
}
