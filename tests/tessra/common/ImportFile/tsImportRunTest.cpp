#include "ImportFile/tsImportRun.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "ImportFile/tsImportMVR.h"
#include "ImportFile/tsImportXML.h"

#include "support/WxTest.h"
#include "tessra/common/ImportFile/ImportShow.h"

using import_test::Strings;

namespace
{
const wxString& Prefix()
{
    return tsImportRun::MatchPrefix();
}
} // namespace

TEST(tsImportRun, BuildsKeysTargetsAndPatchTexts)
{
    testing_support::EnsureWxBase();
    EXPECT_EQ(tsImportRun::MakeFixtureKey("Acme", "Spot", "Basic"), "Acme?Spot?Basic");
    EXPECT_EQ(tsImportRun::MakeFixtureKey("Acme", "Acme", "Acme"), "Acme");
    EXPECT_EQ(tsImportRun::MakeFixtureKey("Acme", "Spot", ""), "Acme?Spot?");
    EXPECT_EQ(tsImportRun::MakePatchText("U", "101", 3), "-,-,U.101");
    EXPECT_EQ(tsImportRun::MakePatchText("U", "7", 1), "U.7");

    struct Case
    {
        const char* target;
        const char* manufacturer;
        const char* name;
        const char* mode;
    };
    const Case cases[] = {
        {"Test?Spot?Standard ", "Test", "Spot", "Standard"},
        {"Generic?Dimmer?", "Generic", "Dimmer", ""},
        {"A?Mac? 250?Mode 1", "A", "Mac? 250", "Mode 1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.target);
        wxString m, n, mode;
        ASSERT_TRUE(tsImportRun::SplitFixtureTarget(c.target, m, n, mode));
        EXPECT_EQ(m, c.manufacturer);
        EXPECT_EQ(n, c.name);
        EXPECT_EQ(mode, c.mode);
    }
    wxString m, n, mode;
    EXPECT_FALSE(tsImportRun::SplitFixtureTarget("plain", m, n, mode));
    EXPECT_EQ(tsImportRun::StripLeadingNonDigits("DMX 101"), "101");
    EXPECT_EQ(tsImportRun::StripTrailingNonDigits("12.5m"), "12.5");
    EXPECT_EQ(tsImportRun::StripLeadingNonDigits("none"), "");
    // The ID of a row: the number at the first digit, as LeadingNumber of the stripped text.
    for (const char* text : {"17", "  #17b", "-5", "ID 9999999999", "none", "", "3.25"})
    {
        SCOPED_TRACE(text);
        EXPECT_EQ(tsImportRun::FirstNumber(text),
                  tsImportRun::LeadingNumber(tsImportRun::StripLeadingNonDigits(text)));
    }
    EXPECT_EQ(tsImportRun::FirstNumber("Unit 042/7"), 42);
}

TEST(tsImportRun, AliasesMarkKeysAndLearnOnlyChangedTargets)
{
    testing_support::EnsureWxBase();
    wxArrayString keys = Strings({"a", "b~x", "c"});
    wxArrayString targets = Strings({"", "", ""});
    // The first alias of a key counts; a tilde in a key is part of the key.
    const tsImportAliasList aliases{{"b~x", "B"}, {"a", "A"}, {"a", "second"}};
    tsImportRun::ApplyImportAliases(keys, aliases, targets);
    EXPECT_EQ(keys, Strings({Prefix() + "a", Prefix() + "b~x", "c"}));
    EXPECT_EQ(targets, Strings({"A", "B", ""}));

    tsImportAliasList learnt = aliases;
    const wxArrayString remembered = targets;
    // The user changed a, emptied b~x and matched c.
    tsImportRun::UpdateAliases(keys, Strings({"A2", "", "C"}), remembered, learnt);
    EXPECT_EQ(learnt, (tsImportAliasList{{"b~x", ""}, {"a", "A2"}, {"a", "A2"}, {"c", "C"}}));
    // Nothing changed: nothing learnt.
    tsImportAliasList same = aliases;
    tsImportRun::UpdateAliases(keys, remembered, remembered, same);
    EXPECT_EQ(same, aliases);
}

namespace
{
class tsImportRunUniverses : public import_test::ImportShowTest
{
};
} // namespace

// Universes an import makes: the ID each imported number names and the program's name for it;
// a number the show holds, or the type lacks, gets none and a note.
TEST_F(tsImportRunUniverses, MadeUniversesTakeTheIdOfTheirNumberWhereItIsFree)
{
    struct Case
    {
        const char* name;
        int type;
        bool hex;
        std::vector<int> numbers;
        std::vector<std::string> made; ///< "Name/ID"
        std::vector<wxString> notes;
    };
    const Case cases[] = {
        {"sACN, 1 held",
         0,
         false,
         {1, 2, 16},
         {"2 sACN/2", "16 sACN/16"},
         {"Universe 1: the show has \"Main\" (1 sACN) already; no second one was made."}},
        {"Art-Net from 1", 1, false, {1, 2}, {"1 Art-Net/0", "2 Art-Net/1"}, {}},
        {"Art-Net in hexadecimal", 1, true, {17}, {"1-0 Art-Net/16"}, {}},
        {"Veldcast range",
         2,
         false,
         {0, 128, 129},
         {"128 Veldcast/128"},
         {"No Veldcast universe has the number 0: none was made for it.",
          "No Veldcast universe has the number 129: none was made for it."}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClearShow();
        gSettings.ArtNetHex = c.hex;
        AddUniverse("Main", 0, 1);
        wxArrayString notes;
        const std::vector<std::unique_ptr<tsUniverse>> made =
            tsImportRun::MakeImportUniverses(c.numbers, c.type, notes);
        std::vector<std::string> got;
        for (const auto& u : made)
        {
            EXPECT_EQ(u->GetUniverseType(), c.type);
            got.push_back(wxString::Format("%s/%u", u->GetName(), u->GetId()).utf8_string());
        }
        EXPECT_EQ(got, c.made);
        EXPECT_EQ(notes, Strings(c.notes));
    }
    gSettings.ArtNetHex = false;
}

// A target names a universe; where two share the name, the one of the key's number is meant.
// Every key patched to a universe of another number is named for the end message.
TEST_F(tsImportRunUniverses, TargetsResolveToTheUniverseOfTheKeysNumberAndOthersAreNamed)
{
    tsUniverse* one = AddUniverse("1 sACN", 0, 1);
    tsUniverse* wizardOne = AddUniverse("Universe 1", 0, 2);
    tsUniverse* dupThree = AddUniverse("Dup", 0, 3);
    tsUniverse* dupFour = AddUniverse("Dup", 0, 4);
    tsUniverse* art = AddUniverse("Art", 1, 4); // Art-Net 4 counts as 5
    const wxArrayString keys =
        Strings({"1", Prefix() + "2", "4", "3", "Stage", "5", "7", "9", Prefix() + "U8"});
    const wxArrayString targets =
        Strings({"1 sACN", "Universe 1", "Dup", "Dup", "Dup", "Art", "", "Gone", "Universe 1"});
    const std::vector<tsUniverse*> resolved = tsImportRun::ResolveUniverseTargets(keys, targets);
    EXPECT_EQ(resolved, (std::vector<tsUniverse*>{one, wizardOne, dupFour, dupThree, dupThree, art,
                                                  nullptr, nullptr, wizardOne}));
    EXPECT_EQ(tsImportRun::UniverseNumberNotes(keys, resolved),
              Strings({"Universe \"U8\" of the file is patched to \"Universe 1\" (2 sACN)."}));
}

// A fixture type matched by hand in the picker is kept in the adjustment file like an
// automatic match, for every kind of import, so that the next import with that file asks
// nothing and makes the same fixture.
TEST_F(tsImportRunUniverses, ATypeMatchedByHandIsKeptAndNotAskedAgain)
{
    using testing_support::WriteFileText;
    struct Kind
    {
        const char* name;
        tsImportKind kind;
        wxString key;
        /// Runs one import of its file with the adjustment file at adj (empty: none).
        std::function<int(const std::string& adj)> run;
    };
    const std::string csv = m_Dir.File("hand.csv");
    WriteFileText(csv, "Acme,Spot,Basic\r\n");
    const std::string xml = m_Dir.File("hand.xml");
    WriteFileText(xml, "<Show><Light maker=\"Acme\" model=\"Spot\" mode=\"Basic\"/></Show>\n");
    const std::string mvr = m_Dir.File("hand.mvr");
    ASSERT_TRUE(import_test::WriteOneTypeMvr(mvr));
    const Kind kinds[] = {
        {"CSV", tsImportKind::Csv, "Acme?Spot?Basic",
         [&](const std::string& adj)
         { return tsImportCSV(nullptr, csv, adj).RunImport(*m_Pool).made; }},
        {"XML", tsImportKind::Xml, "Acme?Spot?Basic",
         [&](const std::string& adj)
         { return tsImportXML(nullptr, xml, adj).RunImport(*m_Pool).made; }},
        {"MVR", tsImportKind::Mvr, "S.gdtf []",
         [&](const std::string& adj)
         {
             const tsMvrReport report = tsImportMVR(mvr, adj).Import(*m_Pool);
             return report.made + report.updated;
         }},
    };
    for (const Kind& k : kinds)
    {
        SCOPED_TRACE(k.name);
        ClearShow();
        m_Questions.clear();
        m_SaveQuestions = 0;
        const std::string adj = m_Dir.File(std::string(k.name) + ".adj");
        tsAdjustment learnt;
        learnt.columns[static_cast<size_t>(tsCsvField::Manufacturer)] = {0};
        learnt.columns[static_cast<size_t>(tsCsvField::Type)] = {1};
        learnt.columns[static_cast<size_t>(tsCsvField::Mode)] = {2};
        learnt.locations[static_cast<size_t>(tsXmlField::Manufacturer)] = {"~Show~Light~maker"};
        learnt.locations[static_cast<size_t>(tsXmlField::Type)] = {"~Show~Light~model"};
        learnt.locations[static_cast<size_t>(tsXmlField::Mode)] = {"~Show~Light~mode"};
        // The CSV and XML runs need the file that learnt the layout; an MVR run asks for one.
        std::string first;
        if (k.kind != tsImportKind::Mvr)
        {
            ASSERT_TRUE(tsAdjustmentFile::Write(learnt, k.kind, adj));
            first = adj;
        }
        m_SaveAnswer = adj;
        m_FixtureAnswers[k.key] = "Test?Dimmer?";
        EXPECT_EQ(k.run(first), 1);
        ASSERT_EQ(m_Questions.size(), 1u);
        EXPECT_EQ(m_Questions[0].title, "Pick Fixtures");
        tsAdjustment saved;
        ASSERT_EQ(tsAdjustmentFile::Read(adj, k.kind, saved), tsAdjustmentRead::Read);
        EXPECT_EQ(saved.fixtureAliases, (tsImportAliasList{{k.key, "Test?Dimmer?"}}));

        m_FixtureAnswers.clear();
        m_Questions.clear();
        EXPECT_EQ(k.run(adj), 1);
        EXPECT_TRUE(m_Questions.empty());
        ASSERT_FALSE(Fixtures().empty());
        EXPECT_EQ(Fixtures().back()->GetType(), "Dimmer");
    }
}
