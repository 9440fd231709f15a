// The binary fixture library and the HTML contents page, against golden bytes.
#include <cstring>
#include <numeric>

#include <gtest/gtest.h>

#include "Editor/tsBinaryLibraryWriter.h"
#include "Editor/tsLibraryHtmlPage.h"
#include "QuillbookTestKit.h"

using quillbook_test::Builder;

namespace
{
using Bytes = std::vector<std::uint8_t>;

// Adds the bytes modulo 256. A finished library must give 0 here, so a single wrong byte shows up.
unsigned Sum(const Bytes& b)
{
    return std::accumulate(b.begin(), b.end(), 0u) & 0xFFu;
}

class tsBinaryLibraryWriterTest : public quillbook_test::TreeTest
{
protected:
    // Writes the tree as it stands now. Empty bytes mean the writer refused; the reason is copied
    // to m_Error because the writer is gone when this returns.
    Bytes Export()
    {
        tsBinaryLibraryWriter writer(*m_Tree);
        Bytes b = writer.Bytes();
        m_Error = writer.GetError();
        return b;
    }
    /// The record area: what follows the string table.
    static Bytes Records(const Bytes& file)
    {
        // The offset of the records stands in bytes 8 and 9, low byte first: 0x59, 0 in the worked
        // example is 89, which is 18 header bytes, 20 of text offsets and 51 of texts.
        const size_t at = file[8] | (file[9] << 8);
        return Bytes(file.begin() + static_cast<long>(at), file.end());
    }
    wxString m_Error;
};

// The seven fixed texts lead the table, so the library's own names M, F and Reset get the indices
// 7, 8 and 9, while the parameter Pan uses index 2 of the fixed Pan and adds no text.
TEST_F(tsBinaryLibraryWriterTest, WorkedExampleIsItsGolden123Bytes)
{
    Builder b{*m_Tree};
    const wxTreeItemId f = b.Fixture(b.Manufacturer("M"), "F");
    b.Parameter(f, "Pan")->Default = 128;
    b.Step(b.Macro(f, "Reset"), TreeItem_Step::ActionDelay, "-", 10);
    const Bytes file = Export();
    Bytes expected = {0x7B, 0, 0, 0, 0, 0, 0, 0x49, 0x59, 0, 0, 0, 0, 0, 0, 0, 0x0A, 0};
    // Offsets count from the first text and include the closing NULs: Intensity starts at 2 and
    // takes 9 letters and a NUL, so Pan starts at 12.
    for (int offset : {0, 2, 12, 16, 21, 26, 34, 41, 43, 45})
    {
        expected.push_back(static_cast<std::uint8_t>(offset));
        expected.push_back(0);
    }
    for (const char* s : {"-", "Intensity", "Pan", "Tilt", "Cyan", "Magenta", "Yellow", "M", "F", "Reset"})
    {
        expected.insert(expected.end(), s, s + std::strlen(s) + 1);
    }
    // The lengths nest: the fixture's 0x12 is 18 = 8 + 4 for Pan + 4 for Reset + 2 for its step,
    // and the manufacturer's 0x1E is 30 = 4 + 18 + 8. Four zero bytes then end the library.
    const Bytes records = {0x07, 0x00, 0x1E, 0x00, 0x08, 0x00, 0x12, 0x00, 0x0C, 0x00, 0x01, 0x01,
                           0x02, 0x00, 0x80, 0x00, 0x09, 0x00, 0x01, 0x00, 0xFC, 0x0A, 0, 0, 0, 0,
                           0, 0, 0, 0, 0, 0, 0, 0};
    expected.insert(expected.end(), records.begin(), records.end());
    ASSERT_EQ(expected.size(), 123u);
    EXPECT_EQ(file, expected);
}

// With the only manufacturer left out, 18 header bytes, 7 offsets of 2 bytes, 41 bytes of fixed
// texts and the 4 closing bytes make 77; M and F do not reach the text table either.
TEST_F(tsBinaryLibraryWriterTest, ExcludedLibraryIs77BytesAndEmptyBlocksHaveTheirMinimumLength)
{
    Builder b{*m_Tree};
    const wxTreeItemId m = b.Manufacturer("M");
    b.Fixture(m, "F");
    dynamic_cast<TreeItem_Manufacturer*>(m_Tree->GetData(m))->IncludeInExport = false;
    Bytes file = Export();
    ASSERT_EQ(file.size(), 77u);
    EXPECT_EQ(file[8], 73);
    EXPECT_EQ(Records(file), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(Sum(file), 0u);

    dynamic_cast<TreeItem_Manufacturer*>(m_Tree->GetData(m))->IncludeInExport = true;
    const wxTreeItemId excluded = b.Fixture(b.Manufacturer("N"), "G", {}, false);
    (void)excluded;
    file = Export();
    const Bytes records = Records(file);
    // M: 4 + fixture F (8, no parameters, no macros) + 8; N: 4 + 8; the end.
    ASSERT_EQ(records.size(), 20u + 12u + 4u);
    EXPECT_EQ(Bytes(records.begin(), records.begin() + 12),
              (Bytes{7, 0, 20, 0, 8, 0, 8, 0, 8, 0, 0, 0}));
    // N's record begins at 20, behind M's, and its length is the bare 4 + 8: the excluded fixture
    // G adds nothing, yet N itself is still written.
    EXPECT_EQ(records[20 + 2], 12);
}

// Values too big for their byte are not treated alike: the range start 300 keeps its low byte, 44,
// and 260 in the set step becomes 4, but a delay of 300 is held at 250. The step for Zoom, which
// the fixture lacks, is still written, with 0xFF as its parameter.
TEST_F(tsBinaryLibraryWriterTest, ParameterRangeAndStepRecords)
{
    Builder b{*m_Tree};
    const wxTreeItemId f = b.Fixture(b.Manufacturer("Pan"), "Pan");
    TreeItem_Parameter* dimmer = b.Parameter(f, "Intensity", TreeItem_Parameter::FlagFine);
    b.Range(dimmer, "Half", 300, -1);
    b.Parameter(f, "Tilt")->Default = 511;
    const wxTreeItemId macro = b.Macro(f, "Go");
    b.Step(macro, TreeItem_Step::ActionDelay, "-", 300);
    b.Step(macro, TreeItem_Step::ActionRelease, "all", 0);
    b.Step(macro, TreeItem_Step::ActionRelease, "Tilt", 0);
    b.Step(macro, TreeItem_Step::ActionSet, "Zoom", 260);
    b.Step(macro, TreeItem_Step::ActionNone, "-", 0);
    const Bytes records = Records(Export());
    EXPECT_EQ(records[0], 2); // the manufacturer "Pan" reuses the fixed string
    const Bytes fixture(records.begin() + 4, records.end() - 12);
    const Bytes expected = {2,    0,    32,   0, 20, 0, 2, 1,           // fixture: "Pan", 2 parameters, 1 macro
                            1,    0x80, 0,    1,                        // fine Intensity, one range
                            7,    0,    44,   44,                       // "Half" 300 -> 44, end repeats start
                            3,    0,    0xFF, 0,                        // Tilt, default 511 -> 255
                            8,    0,    4,    0,                        // "Go", four steps (none left out)
                            0xFC, 0xFA, 0xFB, 0xFF, 0xFB, 1, 0xFF, 4}; // delay 250, release all, release Tilt, set Zoom
    EXPECT_EQ(fixture, expected);
}

TEST_F(tsBinaryLibraryWriterTest, GeneratedLibrarySumsToZero)
{
    Builder b{*m_Tree};
    for (int m = 0; m < 5; ++m)
    {
        const wxTreeItemId maker = b.Manufacturer(wxString::Format("Maker %d", m));
        for (int x = 0; x < 7; ++x)
        {
            const wxTreeItemId f = b.Fixture(maker, wxString::Format("Fixture %d", x), "Mode");
            for (int p = 0; p < 9; ++p)
            {
                b.Range(b.Parameter(f, wxString::Format("P%d", p * x)), "R", p, 3 * p);
            }
            b.Step(b.Macro(f, "Reset"), TreeItem_Step::ActionSet, "P0", static_cast<unsigned>(x));
        }
    }
    const Bytes file = Export();
    ASSERT_GT(file.size(), 2000u);
    EXPECT_EQ(Sum(file), 0u);
    EXPECT_EQ(file[0] | (file[1] << 8) | (file[2] << 16), static_cast<int>(file.size()));
}

TEST_F(tsBinaryLibraryWriterTest, ALibraryTheFormatCannotHoldGivesNoFileAndSaysWhy)
{
    Builder b{*m_Tree};
    // A fixture of 60 parameters with 255 ranges each: 61,448 bytes of records.
    auto bigFixture = [&](const wxTreeItemId& m)
    {
        const wxTreeItemId f = b.Fixture(m, "F");
        for (int p = 0; p < 60; ++p)
        {
            TreeItem_Parameter* parameter = b.Parameter(f, "Pan");
            for (int r = 0; r < 255; ++r)
            {
                b.Range(parameter, "R", r, r);
            }
        }
    };
    {
        // More than 4096 different names; beyond 250 parameters none reach the table.
        const wxTreeItemId f = b.Fixture(b.Manufacturer("M"), "F");
        for (int i = 0; i < 300; ++i)
        {
            b.Parameter(f, wxString::Format("N%d", i));
        }
        EXPECT_FALSE(Export().empty());
        // With the 7 fixed texts, M, F and the 250 parameter names that count, 3900 more make 4159
        // names, past the 4096.
        for (int i = 0; i < 3900; ++i)
        {
            b.Manufacturer(wxString::Format("M%d", i));
        }
        EXPECT_TRUE(Export().empty());
        EXPECT_NE(m_Error.Find("4096"), wxNOT_FOUND) << m_Error;
    }
    m_Tree->DeleteAllItems();
    m_Tree->AddRoot(wxString());
    {
        const wxTreeItemId m = b.Manufacturer("Big");
        bigFixture(m);
        EXPECT_FALSE(Export().empty()); // above 64,000 bytes: written with a warning
        // Two such fixtures make 4 + 2 * 61,448 + 8 = 122,908 bytes, more than the manufacturer's
        // two-byte length can express.
        bigFixture(m);
        EXPECT_TRUE(Export().empty());
        EXPECT_NE(m_Error.Find("'Big'"), wxNOT_FOUND) << m_Error;
    }
    m_Tree->DeleteAllItems();
    m_Tree->AddRoot(wxString());
    {
        // Each manufacturer of 61,460 bytes fits its own length, but nine make 553,140, over the
        // 524,288 of 512 KiB; eight would still be below.
        for (int k = 0; k < 9; ++k)
        {
            bigFixture(b.Manufacturer(wxString::Format("Part %d", k)));
        }
        EXPECT_TRUE(Export().empty());
        EXPECT_NE(m_Error.Find("512 KiB"), wxNOT_FOUND) << m_Error;
    }
}

TEST_F(tsBinaryLibraryWriterTest, TextsAreWrittenInWindows1252)
{
    Builder b{*m_Tree};
    b.Manufacturer(wxString::FromUTF8("Müller"));
    const Bytes file = Export();
    const std::string text(file.begin(), file.end());
    // The count 7 takes in the closing NUL, at which a plain C string would stop.
    EXPECT_NE(text.find(std::string("M\xFCller\0", 7)), std::string::npos);
}

// Unlike the binary library, the page is UTF-8 and also lists a fixture excluded from the export.
// A fixture without a mode shows no comma, and a manufacturer without fixtures keeps an empty
// paragraph.
TEST_F(tsBinaryLibraryWriterTest, HtmlPageListsEveryManufacturerAndFixtureEscaped)
{
    EXPECT_EQ(tsLibraryHtmlPage::Build(*m_Tree), "<!DOCTYPE html>\n<html>\n<body>\n</body></html>");
    Builder b{*m_Tree};
    const wxTreeItemId m = b.Manufacturer(wxString::FromUTF8("Müller"));
    b.Fixture(m, "Spot", "Basic");
    b.Fixture(m, "<img src=x onerror=alert(1)>", {}, false);
    b.Manufacturer("Empty & Co");
    EXPECT_EQ(tsLibraryHtmlPage::Build(*m_Tree),
              "<!DOCTYPE html>\n<html>\n<body>\n"
              "<h4>M\xC3\xBCller</h4>\n<p>Spot, Basic<br>&lt;img src=x onerror=alert(1)&gt;<br></p>\n"
              "<h4>Empty &amp; Co</h4>\n<p></p>\n"
              "</body></html>");
}
} // namespace
