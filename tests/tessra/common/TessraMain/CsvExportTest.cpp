// The show's csv overview: its sections, the number formats, the maker's nodes, the fixture
// lines of several parts, and fields a spreadsheet would split or run.
#include "TessraMain/tsCsvExport.h"

#include <filesystem>

#include <gtest/gtest.h>
#include <wx/log.h>

#include "MainFrameFixture.h"
#include "ReadOnlyFolder.h"
#include "Object/kbPool.h"
#include "Settings/tsGlobals.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/NetworkItems/tsNetworkItemFactory.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "TessraObjects/Patch/tsPatchProperty.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "OpenShow.h"

using namespace testing_support;

namespace csv_export_test
{
// The four flags switch on the summary, universes, network items and fixtures, in that order:
// {false, true, false, false} gives the file line and the UNIVERSES block alone.
constexpr tsCsvSections kNone{false, false, false, false};

// The helpers put objects into the open show's pool, and the tests compare the composed text with
// what it should be to the letter. That also pins the order of lines, the trailing commas and the
// blank line that closes a section.
class CsvExportTest : public main_frame_test::MainFrameFixture
{
protected:
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        BuildFrame();
        // The helpers below use the pool without a null check. A fatal failure in SetUp keeps the
        // test body from running, so none of them meets a null pool.
        ASSERT_NE(OpenPool(), nullptr);
    }
    // The type codes show in the expected text further down: 0 comes out as sACN, 1 as Art-Net,
    // and 2 gives neither a type nor a number.
    static tsUniverse* AddUniverse(const wxString& name, int type, unsigned number)
    {
        auto* universe = new tsUniverse();
        universe->SetUniverseNumber(number);
        universe->SetUniverseType(type);
        // ApplyType takes no argument and works from what the universe already holds, so the type
        // must be set before it.
        universe->ApplyType();
        universe->SetName(name);
        OpenPool()->Add(universe);
        return universe;
    }
    /// parts: {type, number, address} each, one channel per part.
    static tsFixture* AddFixture(unsigned id, const wxString& name,
                                 const std::vector<std::array<int, 3>>& parts)
    {
        auto* fixture = new tsFixture();
        fixture->SetId(id);
        fixture->SetFixtureName(name);
        wxArrayString names;
        for (std::size_t i = 0; i < parts.size(); ++i)
        {
            names.Add(wxString::Format("P%zu", i));
        }
        // No names leave the fixture without parts.
        fixture->GetPatch().SetParts(fixture, names, std::vector<int>(parts.size(), 1), 0);
        // The parts exist only once SetParts has run, so they are looked up by index afterwards
        // and filled in place. Each triple goes in as type, universe number, address: {0, 1, 10}
        // is channel 10 of sACN universe 1.
        for (std::size_t i = 0; i < parts.size(); ++i)
        {
            tsPatchProperty* part = fixture->GetPatch().GetPart(static_cast<int>(i));
            part->m_Mode = tsPatchProperty::PatchToUniverse;
            part->m_UniverseType = parts[i][0];
            part->m_Universe = parts[i][1];
            part->m_Address = parts[i][2];
        }
        OpenPool()->Add(fixture);
        return fixture;
    }
    // ASSERT_NE needs a function that returns void, and it leaves only this helper. After a wrong
    // label the failure is recorded and the calling test runs on without the value.
    static void SetLabel(kbObjectWithProperties* object, const char* label, const wxString& value)
    {
        kbProperty* property = object->FindPropertyByLabel(label);
        ASSERT_NE(property, nullptr) << label;
        property->SetValueFromVariant(wxVariant(value));
    }
    static std::string Section(const tsCsvSections& sections)
    {
        // Only the last part of the path reaches the text, so each composed export starts with
        // "File: Club night.tsl".
        return tsCsvExport::Compose(*OpenPool(), "/shows/Club night.tsl", sections);
    }
};

TEST_F(CsvExportTest, HeaderAloneWhenNoSectionIsChosen)
{
    // The pool is not empty, so a missing universe block is the work of the flags and not of a
    // show without universes.
    AddUniverse("Stage", 0, 1);
    EXPECT_EQ(Section(kNone), "File: Club night.tsl\n\n");
    EXPECT_EQ(tsCsvExport::Compose(*OpenPool(), wxString(), kNone), "File: .tsl\n\n")
        << "a show never saved";
    EXPECT_EQ(tsCsvExport::Compose(*OpenPool(), "/shows/tour.xml", kNone), "File: tour.tsl\n\n")
        << "always .tsl, whatever file the show came from";
    // The summary wording comes from the main frame itself. The test fixes only what stands around
    // it: the heading, the text and the empty line after it.
    const std::string summary = Section({true, false, false, false});
    EXPECT_EQ(summary, "File: Club night.tsl\n\nSUMMARY:\n" +
                           tsMainFrame::GetShowSummary(OpenPool()).utf8_string() + "\n\n");
}

TEST_F(CsvExportTest, UniversesInNumberOrderWithTheirTypesNumberFormat)
{
    // The universes are added out of order and come out by number: 3, 5, 26, 26. An sACN number is
    // written in decimal and an Art-Net number as two hex digits, so 26 reads 26 for Floor but 1A
    // for Truss, and 5 reads 05.
    AddUniverse("Floor", 0, 26);
    AddUniverse("Truss", 1, 26);
    AddUniverse("Side", 1, 5);
    AddUniverse("Pit", 2, 3);
    auto* renamed = AddUniverse("Gone", 0, 2);
    // Number 2 would put this universe first, but with its Description changed the expected text
    // has no line for it.
    SetLabel(renamed, "Description", "Something else");
    EXPECT_EQ(Section({false, true, false, false}),
              "File: Club night.tsl\n\nUNIVERSES:\nName,Type,ID\n"
              "Pit,\nSide,Art-Net,05\nFloor,sACN,26\nTruss,Art-Net,1A\n\n");
}

TEST_F(CsvExportTest, MakersNodesGiveTheirIdOrADashAndTheirPorts)
{
    tsVEKNode* node = tsNetworkItemFactory::CreateByClassName("tsVEKNodeBrisco");
    ASSERT_NE(node, nullptr);
    // An Id of 0 is written as a dash for a maker's node. The plain item below has Id 7 and still
    // ends in an empty field.
    node->SetId(0);
    node->SetName("Rack");
    node->SetIpAddressText("198.18.0.40");
    OpenPool()->Add(node);
    auto* other = new tsNetworkItem();
    other->SetId(7);
    other->SetName("Switch, left");
    other->SetItemType("Unknown");
    other->SetIpAddressText("198.18.0.50");
    OpenPool()->Add(other);

    wxArrayString ports;
    node->Model().SettingsSummary(ports);
    // The port lines are taken from the node's model, so the test does not depend on how many
    // there are. An empty list would make the loop below compare nothing.
    ASSERT_FALSE(ports.empty());
    std::string expected = "File: Club night.tsl\n\nNETWORK ITEMS:\nName,Type,IP Address,ID\n";
    expected += "Rack," + node->GetItemType().utf8_string() + ",198.18.0.40,-\n";
    for (const wxString& line : ports)
    {
        // Each port line starts with a tab and passes through Field, since its text may hold a
        // comma and then needs quotes.
        expected += tsCsvExport::Field("\t" + line).utf8_string() + "\n";
    }
    expected += "\"Switch, left\",Unknown,198.18.0.50,\n\n";
    EXPECT_EQ(Section({false, false, true, false}), expected);

    node->SetId(12);
    // The address is part of the searched text, so a 12 elsewhere in the export cannot satisfy the
    // check.
    EXPECT_NE(Section({false, false, true, false}).find(",198.18.0.40,12\n"), std::string::npos);
}

TEST_F(CsvExportTest, FixturePartsTakeOneLineEachUnderPatchPart)
{
    AddUniverse("Stage", 0, 1);
    // The first part finds the universe Stage and reads Stage.10. No universe 40000 was added, so
    // the second part falls back to its own display text.
    tsFixture* spot = AddFixture(3, "Spot", {{0, 1, 10}, {1, 40000, 1}});
    SetLabel(spot, "Note", "front");
    SetLabel(spot, "Info", "hired");
    SetLabel(spot, "Location", "=A1");
    const wxString secondText = spot->GetPatch().GetPart(1)->GetDisplayText();
    // Address -1 stands for no address: the universe is still named, and the address is written as
    // a dash, both in "Stage.-" and in its own column.
    AddFixture(1, "Loose", {{0, 1, -1}});
    tsFixture* dashed = AddFixture(2, "Dashed", {{0, 1, 5}});
    // Universe 1 and address 5 stay set on this part, so the row shows that the mode decides and
    // not the numbers left behind.
    dashed->GetPatch().GetPart(0)->m_Mode = tsPatchProperty::Unpatched;
    AddFixture(4, "Bare", {})->SetNote("n");

    // The fixtures were added as 3, 1, 2, 4 and come out by ID. For Spot the six leading commas of
    // the second line skip ID to Location, and Note and Info stand only on the line of its last
    // part.
    const std::string csv = Section({false, false, false, true});
    const std::string m = ",Manufacturer,Type,,";
    EXPECT_EQ(csv, "File: Club night.tsl\n\nFIXTURES:\nID,Name,Manufacturer,Type,Mode,Location,"
                   "Patch Part,Universe,Address,Note,Info\n"
                   "1,Loose" +
                       m +
                       ",Stage.-,Stage,-,,\n"
                       "2,Dashed" +
                       m +
                       ",-,Upatched,-,,\n"
                       "3,Spot" +
                       m + "'=A1,Stage.10,Stage,10,\n,,,,,," +
                       tsCsvExport::Field(secondText).utf8_string() +
                       ",Upatched,-,front,hired\n"
                       "4,Bare" +
                       m + ",n,\n\n");
}

TEST_F(CsvExportTest, FieldsAreQuotedOrDefusedOnlyWhenTheyMustBe)
{
    // A comma, a quote, a line feed or a carriage return puts the field in quotes, with inner
    // quotes doubled. A leading =, +, - or @ gets an apostrophe so that a spreadsheet takes it as
    // text. When both apply the apostrophe goes inside the quotes, as for "=a,b". A lone dash
    // stays bare, because the export itself uses it for a missing ID or address.
    const struct
    {
        const char* text;
        const char* field;
    } cases[] = {
        {"Stage", "Stage"},
        {"", ""},
        {"-", "-"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\rhere", "\"cr\rhere\""},
        {"=1+1", "'=1+1"},
        {"+1", "'+1"},
        {"-5", "'-5"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"=a,b", "\"'=a,b\""},
        {"a=1", "a=1"},
        {"\tPort 1: s1", "\tPort 1: s1"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(tsCsvExport::Field(wxString::FromUTF8(c.text)).utf8_string(), c.field) << c.text;
    }
}

TEST_F(CsvExportTest, WritesTheBytesAndReportsAFileItCannotOpen)
{
    const std::string path = m_Home.File("out.csv");
    // The old content has 25 bytes and the new text 21, so a writer that did not truncate would
    // leave a tail behind.
    ASSERT_TRUE(WriteFileText(path, "older and longer content\n"));
    const std::string text = "File: x.tsl\n\nNa\xC3\xAFve,\n";
    EXPECT_TRUE(tsCsvExport::WriteFile(path, text));
    EXPECT_EQ(ReadFileText(path), text) << "truncated, UTF-8, no signature";
    // This silences wxWidgets' own error messages until the test ends, for the missing folder here
    // and the locked one below.
    wxLogNull quiet;
    EXPECT_FALSE(tsCsvExport::WriteFile(m_Home.File("missing/out.csv"), text));

    // A write that cannot finish (here: no room for the new file beside the old one) keeps
    // the old file whole.
    const std::string folder = m_Home.File("locked");
    std::filesystem::create_directories(folder);
    const std::string kept = folder + "/out.csv";
    ASSERT_TRUE(WriteFileText(kept, "the old export\n"));
    {
        // The lock lasts only for the inner block, so the folder is released before the file is
        // read back and the home folder is cleared.
        showtest::ReadOnlyFolder locked(folder);
        EXPECT_FALSE(tsCsvExport::WriteFile(kept, text));
    }
    EXPECT_EQ(ReadFileText(kept), "the old export\n");
}
} // namespace csv_export_test
