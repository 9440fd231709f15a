/*
 * Checks that the fixtures a show has used travel inside its file, so that the show opens on a
 * station whose library lacks them. Looking a fixture up puts it into the library's cache; the
 * cache is written as XML with each fixture's text in a blob attribute, and loading that section
 * fills the cache of another library object. Most tests go through SaveSection and LoadSection for
 * this. The library takes its paths from the global settings, so the test class points those and
 * TMPDIR at its own folders before a library is built and puts them back afterwards.
 */
#include "TessraObjects/Fixtures/tsFixtureLibrary.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include "Settings/tsSettings.h"
#include "support/ScriptedMessageSink.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_ts_fixture_library_test
{

using testing_support::TempDir;
using testing_support::WriteFileText;

namespace
{
namespace fs = std::filesystem;

// Saves a "UsedFixtures" section into a show document's text and reads it back, so the
// blob passes the XML writer and reader exactly as in a show file.
wxString SaveSection(tsFixtureLibrary& library)
{
    // The document owns its root and the root owns its children, so the nodes made with new are
    // not deleted here.
    wxXmlDocument doc;
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "Tessra");
    doc.SetRoot(root);
    auto* used = new wxXmlNode(wxXML_ELEMENT_NODE, "UsedFixtures");
    root->AddChild(used);
    library.SaveUsedFixtures(used);
    wxStringOutputStream out;
    // EXPECT is used because a failing ASSERT returns without a value, which does not compile in a
    // function that returns a string.
    EXPECT_TRUE(doc.Save(out));
    return out.GetString();
}

void LoadSection(tsFixtureLibrary& library, const wxString& text)
{
    wxStringInputStream in(text);
    wxXmlDocument doc;
    // On malformed XML this leaves only the helper, and the calling test carries on with an
    // unfilled library.
    ASSERT_TRUE(doc.Load(in));
    // The first child of the root is handed over, so "UsedFixtures" has to come first in the
    // document.
    library.LoadUsedFixtures(doc.GetRoot()->GetChildren());
}

class tsFixtureLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing_support::EnsureWxBase();
        // The tests work on a copy of the library data, so the shared test data stays untouched.
        fs::copy(testing_support::DataDir("FixtureLibrary"), m_Lib.Path(),
                 fs::copy_options::recursive);
        m_SavedLibrary = gSettings.FixtureLibraryLocation;
        m_SavedCustom = gSettings.CustomFixtureLibraryLocation;
        gSettings.FixtureLibraryLocation = m_Lib.File("fixture.txt");
        gSettings.CustomFixtureLibraryLocation = "";
        const char* tmp = std::getenv("TMPDIR");
        // The value is copied because the pointer from getenv may become invalid once setenv
        // changes the variable. An unset variable is kept as an empty string, which TearDown turns
        // back into unset.
        m_SavedTmp = tmp != nullptr ? tmp : "";
        ::setenv("TMPDIR", m_Temp.Path().c_str(), 1); // blob files land here
    }

    void TearDown() override
    {
        gSettings.FixtureLibraryLocation = m_SavedLibrary;
        gSettings.CustomFixtureLibraryLocation = m_SavedCustom;
        if (m_SavedTmp.empty())
        {
            ::unsetenv("TMPDIR");
        }
        else
        {
            ::setenv("TMPDIR", m_SavedTmp.c_str(), 1);
        }
    }

    // Blob text passes through files in TMPDIR while loading, so an empty folder afterwards shows
    // that they were removed.
    bool TempIsEmpty() const { return fs::is_empty(m_Temp.Path()); }

    TempDir m_Lib;
    TempDir m_Temp;
    TempDir m_Other;
    testing_support::ScriptedMessageSink m_Sink;
    wxString m_SavedLibrary;
    wxString m_SavedCustom;
    std::string m_SavedTmp;
};

TEST_F(tsFixtureLibraryTest, UsesTheSettingsPathsAndTheApplicationColour)
{
    tsFixtureLibrary library;
    EXPECT_EQ(library.GetLibraryPath(), wxString(m_Lib.File("fixture.txt")));
    library.SetCustomLibraryPath("/x/custom.txt");
    // The setter writes through to the global settings, which is why TearDown has to restore this
    // path too.
    EXPECT_EQ(gSettings.CustomFixtureLibraryLocation, "/x/custom.txt");
    EXPECT_EQ(library.GetDefaultFixtureColour(), wxColour(150, 150, 150));
    kbLibFixture* dimmer = library.FindFixture("Generic", "Dimmer", "");
    ASSERT_NE(dimmer, nullptr);
    EXPECT_EQ(dimmer->GetColour(), wxColour(150, 150, 150));
}

TEST_F(tsFixtureLibraryTest, EmptyCacheGivesAnEmptySection)
{
    tsFixtureLibrary library;
    const wxString text = SaveSection(library);
    EXPECT_NE(text.Find("<UsedFixtures/>"), wxNOT_FOUND);
    LoadSection(library, text);
    EXPECT_TRUE(library.GetFixtures().empty());
}

TEST_F(tsFixtureLibraryTest, RoundTripRestoresAFixtureMissingFromTheLibrary)
{
    tsFixtureLibrary source;
    kbLibFixture* spot = source.FindFixture("Acme", "Spot", "Basic");
    ASSERT_NE(spot, nullptr);
    // The lookup matters for its side effect: it caches a second fixture, so the saved section
    // holds two.
    ASSERT_NE(source.FindFixture("Borealis", "Pixel Bar", "4x2 RGB"), nullptr);
    const wxString text = SaveSection(source);
    // Line feeds travel as character references, so the reader keeps them.
    EXPECT_NE(text.Find("&#xA;"), wxNOT_FOUND);
    EXPECT_NE(text.Find("<LibFixture manufacturer=\"Acme\" type=\"Spot\" mode=\"Basic\" blob=\""),
              wxNOT_FOUND);

    // Another station whose library lacks both fixtures.
    ASSERT_TRUE(
        WriteFileText(m_Other.File("fixture.txt"), "fixture = \"Dimmer\"\nparameter = I\n"));
    gSettings.FixtureLibraryLocation = m_Other.File("fixture.txt");
    {
        // Confirms that the replaced library really lacks the fixture; otherwise finding it later
        // would prove nothing about the restored section. The separate object keeps this failed
        // lookup away from fresh.
        tsFixtureLibrary plain;
        EXPECT_EQ(plain.FindFixture("Acme", "Spot", "Basic"), nullptr);
    }
    tsFixtureLibrary fresh;
    LoadSection(fresh, text);
    ASSERT_EQ(fresh.GetFixtures().size(), 2u);
    // Read after loading, so that only files opened by the following lookup would change the
    // count.
    const long opened = fresh.GetFilesOpened();
    kbLibFixture* restored = fresh.FindFixture("Acme", "Spot", "Basic");
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(fresh.GetFilesOpened(), opened); // from the cache, no library file read
    // spot still points into source, which therefore has to live until here.
    EXPECT_EQ(restored->GetText(), spot->GetText());
    EXPECT_EQ(restored->GetParameterCount(), 8);
    EXPECT_EQ(restored->GetParameterAt(5)->GetRanges().size(), 3u);
    EXPECT_EQ(restored->GetColour(), wxColour(200, 100, 44));
    EXPECT_EQ(restored->GetMacroNames().size(), 2u);
    kbLibFixture* bar = fresh.FindFixture("Borealis", "Pixel Bar", "4x2 RGB");
    ASSERT_NE(bar, nullptr);
    // The mode's 4 x 2 layout gives 8 cells, which shows that the restored text was parsed in full
    // and not just stored.
    EXPECT_EQ(bar->GetCells().size(), 8u);
    EXPECT_TRUE(TempIsEmpty());
    EXPECT_TRUE(m_Sink.Shown().empty());
}

TEST_F(tsFixtureLibraryTest, SaveThenLoadAddsNothingAndDuplicatesAreSkipped)
{
    tsFixtureLibrary library;
    ASSERT_NE(library.FindFixture("Acme", "Wash", ""), nullptr);
    const wxString text = SaveSection(library);
    // Loads into the library that already holds the fixture, so the entry must be recognised by
    // manufacturer, type and mode.
    LoadSection(library, text);
    EXPECT_EQ(library.GetFixtures().size(), 1u);

    // Two entries share the key M, T and an empty mode, with an element of another name between
    // them. The first entry wins, the second is dropped and the foreign element is passed over.
    const wxString doubled = "<Tessra><UsedFixtures>"
                             "<LibFixture manufacturer=\"M\" type=\"T\" mode=\"\" "
                             "blob=\"parameter = &quot;First&quot;&#xA;\"/>"
                             "<Other manufacturer=\"M\" type=\"X\" mode=\"\" blob=\"\"/>"
                             "<LibFixture manufacturer=\"M\" type=\"T\" mode=\"\" "
                             "blob=\"parameter = &quot;Second&quot;&#xA;\"/>"
                             "</UsedFixtures></Tessra>";
    tsFixtureLibrary other;
    LoadSection(other, doubled);
    ASSERT_EQ(other.GetFixtures().size(), 1u);
    EXPECT_EQ(other.GetFixtures()[0]->GetParameterAt(0)->GetName(), "First");
    EXPECT_TRUE(TempIsEmpty());
}

TEST_F(tsFixtureLibraryTest, ModeWithColonIsFoundUnderTheSameMode)
{
    const wxString text = "<Tessra><UsedFixtures>"
                          "<LibFixture manufacturer=\"M\" type=\"T\" mode=\"Mode: 1\" "
                          "blob=\"parameter = Dimmer&#xA;\"/>"
                          "</UsedFixtures></Tessra>";
    tsFixtureLibrary library;
    LoadSection(library, text);
    // The second load would add a duplicate if the colon made the stored mode differ from the one
    // compared.
    LoadSection(library, text);
    ASSERT_EQ(library.GetFixtures().size(), 1u);
    EXPECT_NE(library.FindFixture("M", "T", "Mode: 1"), nullptr);
    EXPECT_NE(SaveSection(library).Find("mode=\"Mode: 1\""), wxNOT_FOUND);
}

TEST_F(tsFixtureLibraryTest, StoredTextCannotIncludeOtherFiles)
{
    // The file really exists, in the folder where blob files land, so an include that was followed
    // would succeed and show up as a second parameter. It stays there, so this test cannot use
    // TempIsEmpty.
    ASSERT_TRUE(WriteFileText(m_Temp.File("secret.txt"), "parameter = \"Secret\"\n"));
    // Tries the include both by the file's plain path and by climbing up through parent folders.
    const std::string blob = "parameter = Dimmer&#xA;#include = &quot;" +
                             m_Temp.File("secret.txt") +
                             "&quot;&#xA;#include = &quot;../../../../../../" +
                             m_Temp.File("secret.txt") + "&quot;&#xA;";
    const wxString text = "<Tessra><UsedFixtures><LibFixture manufacturer=\"M\" type=\"T\" "
                          "mode=\"\" blob=\"" +
                          wxString(blob) + "\"/></UsedFixtures></Tessra>";
    tsFixtureLibrary library;
    LoadSection(library, text);
    ASSERT_EQ(library.GetFixtures().size(), 1u);
    const kbLibFixture& f = *library.GetFixtures()[0];
    EXPECT_EQ(f.GetParameterCount(), 1);
    // The include lines are gone from the stored text as well, so saving the fixture again would
    // not pass them on.
    EXPECT_EQ(f.GetText(), "parameter = Dimmer\n");
    EXPECT_TRUE(m_Sink.Shown().empty());
}

TEST_F(tsFixtureLibraryTest, BrokenBlobStillGivesAFixture)
{
    const wxString text = "<Tessra><UsedFixtures>"
                          "<LibFixture manufacturer=\"M\" type=\"T\" mode=\"X\" "
                          "blob=\"parameter = A&#xA;bad9 = 1&#xA;parameter = B&#xA;\"/>"
                          "<LibFixture type=\"Bare\"/>"
                          "</UsedFixtures></Tessra>";
    tsFixtureLibrary library;
    LoadSection(library, text);
    ASSERT_EQ(library.GetFixtures().size(), 2u);
    // Parsing stops at the faulty second line: A is kept and B, on the third line, is never
    // reached.
    EXPECT_EQ(library.GetFixtures()[0]->GetParameterCount(), 1);
    EXPECT_EQ(library.GetFixtures()[1]->GetName(), "Bare");
    // Missing attributes do not prevent a fixture: with only a type it gets that name and no
    // parameters, and adds no message of its own.
    EXPECT_EQ(library.GetFixtures()[1]->GetParameterCount(), 0);
    ASSERT_EQ(m_Sink.Shown().size(), 1u);
    EXPECT_EQ(m_Sink.Shown()[0].caption, "Config File Error on Line 2:4\n");
}
} // namespace

} // namespace objects_ts_fixture_library_test
