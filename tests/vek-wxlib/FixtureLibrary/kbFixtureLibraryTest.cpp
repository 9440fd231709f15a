/*
 * Checks how the library reader merges its main, custom and GDTF files and what it remembers
 * between calls. Each test works on a scratch copy of a small library, so it can rewrite files
 * between two lookups and see whether the answer comes from disk or from memory. The count of
 * opened files is the second witness: an unchanged count proves that a cache answered. Messages
 * land in a recording sink, and many tests end by requiring that it stayed empty.
 */
#include "FixtureLibrary/kbFixtureLibrary.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ScriptedMessageSink.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"

using testing_support::TempDir;
using testing_support::WriteFileText;

namespace
{
namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// Turns the wx list into plain strings, so a whole list can be compared with a literal one, order
// included.
Names Strings(const wxArrayString& list)
{
    Names out;
    for (const wxString& s : list)
    {
        out.emplace_back(s.utf8_str());
    }
    return out;
}

// A copy of the hand-made library in a scratch folder, so tests may change it.
class kbFixtureLibraryTest : public ::testing::Test
{
protected:
    // Only the paths are set here. Tests that never call Load show that lookups and lists work
    // without it.
    void SetUp() override
    {
        testing_support::EnsureWxBase();
        // The copy is recursive because the library includes files from subfolders such as makers
        // and custom.
        fs::copy(testing_support::DataDir("FixtureLibrary"), m_Dir.Path(),
                 fs::copy_options::recursive);
        m_Library.SetLibraryPath(Path("fixture.txt"));
        m_Library.SetCustomLibraryPath(Path("custom/fixture.txt"));
    }

    std::string Path(const std::string& name) const { return m_Dir.File(name); }

    // Returns just the texts, oldest first, so a test can compare the whole history at once or
    // look at the last one.
    std::vector<wxString> Shown() const
    {
        std::vector<wxString> texts;
        for (const auto& r : m_Sink.Shown())
        {
            texts.push_back(r.text);
        }
        return texts;
    }

    // Members are destroyed in reverse order, so the library goes first, then the sink, and the
    // folder holding the files last.
    TempDir m_Dir;
    testing_support::ScriptedMessageSink m_Sink;
    kbFixtureLibrary m_Library;
};

TEST_F(kbFixtureLibraryTest, LoadReadsCategoriesAndTestMacrosCustomFirst)
{
    m_Library.Load();
    EXPECT_EQ(Strings(m_Library.GetBasicNames()),
              (Names{"Intensity", "Dimmer", "Shutter", "Pan", "Tilt"}));
    EXPECT_EQ(Strings(m_Library.GetColourNames()), (Names{"Red", "Green", "Blue", "Colo"}));
    EXPECT_EQ(Strings(m_Library.GetBeamNames()), (Names{"Gobo"}));
    // The second pass runs after Reload and expects the same lists, which shows that Reload
    // replaces the macros instead of adding them a second time.
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass);
        EXPECT_EQ(Strings(m_Library.GetTestMacroNames()), (Names{"Strobe", "Sweep"}));
        ASSERT_EQ(m_Library.GetTestMacroCount(), 2);
        EXPECT_EQ(m_Library.GetTestMacro(0)->GetStep(0)->GetParameterName(), "Intensity");
        EXPECT_EQ(m_Library.GetTestMacro(1)->GetStepCount(), 2);
        // With two macros the valid indexes are 0 and 1; one past the end and a negative index
        // both give null.
        EXPECT_EQ(m_Library.GetTestMacro(2), nullptr);
        EXPECT_EQ(m_Library.GetTestMacro(-1), nullptr);
        m_Library.Reload();
    }
    EXPECT_TRUE(m_Sink.Shown().empty());
}

TEST_F(kbFixtureLibraryTest, ListsManufacturersFixturesAndModes)
{
    // Manufacturers come in file order, the main library's first and the custom one's after them.
    // One that has no fixtures is still listed.
    EXPECT_EQ(Strings(m_Library.GetManufacturers()),
              (Names{"Generic", "Acme", "Borealis", "Borealis Empty", "Custom Works"}));
    EXPECT_EQ(Strings(m_Library.GetFixturesOfManufacturer("Generic")),
              (Names{"Dimmer", "RGB Par"}));
    EXPECT_EQ(Strings(m_Library.GetFixturesOfManufacturer("Acme")), (Names{"Spot", "Wash"}));
    EXPECT_EQ(Strings(m_Library.GetFixturesOfManufacturer("Custom Works")), (Names{"Blinder"}));
    EXPECT_TRUE(m_Library.GetFixturesOfManufacturer("Nobody").empty());
    // The custom file's Extended has other channels, so its description is a new entry.
    EXPECT_EQ(Strings(m_Library.GetModes("Acme", "Spot")),
              (Names{"Basic (8)", "Extended (4+4)", "Extended (6)", "Full (4)"}));
    // The bracket holds the channel count, split by part where there are several: 4+4 is one
    // fixture of eight channels in two parts.
    EXPECT_EQ(Strings(m_Library.GetModes("Generic", "RGB Par")), (Names{"3ch (3)"}));
    // A fixture without a mode gives an empty list, not a list with one blank entry.
    EXPECT_TRUE(m_Library.GetModes("Acme", "Wash").empty());
    EXPECT_TRUE(m_Library.GetModes("Generic", "Dimmer").empty());
    EXPECT_EQ(Strings(m_Library.GetModes("Custom Works", "Blinder")), (Names{"2ch (1+1)"}));
    EXPECT_TRUE(m_Sink.Shown().empty());
}

TEST_F(kbFixtureLibraryTest, FixtureGroupsMergeCustomModes)
{
    // In this flat list "~~~" opens a group, the next entry is the fixture and the rest are its
    // modes. The custom Extended has the same name as the main one, so it appears once, unlike in
    // GetModes, where the channel counts tell the two apart.
    EXPECT_EQ(Strings(m_Library.ListFixturesOfManufacturer("Acme")),
              (Names{"~~~", "Spot", "Basic", "Extended", "Full", "~~~", "Wash"}));
    EXPECT_EQ(Strings(m_Library.ListFixturesOfManufacturer("Custom Works")),
              (Names{"~~~", "Blinder", "2ch"}));
    EXPECT_EQ(Strings(m_Library.ListFixturesOfManufacturer("Generic")),
              (Names{"~~~", "Dimmer", "~~~", "RGB Par", "3ch"}));

    wxArrayString first;
    wxArrayString second;
    for (const char* s : {"~~~", "Spot", "Basic", "Extended", "~~~", "Wash", "A"})
    {
        first.Add(s);
    }
    for (const char* s : {"~~~", "Beam", "X", "~~~", "Spot", "Extended", "Full"})
    {
        second.Add(s);
    }
    // Spot is in both lists, so its group keeps its place and gains only Full, as Extended is
    // already there. Beam is new and goes to the end with its mode X, although it came first in
    // the second list.
    EXPECT_EQ(Strings(kbFixtureLibrary::MergeFixtureLists(first, second)),
              (Names{"~~~", "Spot", "Basic", "Extended", "Full", "~~~", "Wash", "A", "~~~", "Beam",
                     "X"}));
}

TEST_F(kbFixtureLibraryTest, FixtureIndexIsBuiltOnceUntilReload)
{
    // Each entry is manufacturer, fixture, mode if there is one, and the total channel count.
    // Extended appears twice, with 8 channels from the main library and 6 from the custom one,
    // since the index does not merge them.
    const Names expected = {"Generic~~~Dimmer~~~(1)",
                            "Generic~~~RGB Par~~~3ch~~~(3)",
                            "Acme~~~Spot~~~Basic~~~(8)",
                            "Acme~~~Spot~~~Extended~~~(8)",
                            "Acme~~~Wash~~~(4)",
                            "Borealis~~~Pixel Bar~~~4x2 RGB~~~(24)",
                            "Acme~~~Spot~~~Extended~~~(6)",
                            "Acme~~~Spot~~~Full~~~(4)",
                            "Custom Works~~~Blinder~~~2ch~~~(2)"};
    EXPECT_EQ(Strings(m_Library.GetFixtureList()), expected);
    const long opened = m_Library.GetFilesOpened();
    EXPECT_EQ(Strings(m_Library.GetFixtureList()), expected);
    EXPECT_EQ(m_Library.GetFilesOpened(), opened);
    m_Library.Reload();
    // Read after Reload, so files opened by Reload itself cannot pass for the rebuilding of the
    // index.
    const long afterReload = m_Library.GetFilesOpened();
    EXPECT_EQ(Strings(m_Library.GetFixtureList()), expected);
    EXPECT_GT(m_Library.GetFilesOpened(), afterReload);
}

TEST_F(kbFixtureLibraryTest, FindsFixturesCustomFirstAndCachesThem)
{
    kbLibFixture* extended = m_Library.FindFixture("Acme", "Spot", "Extended");
    ASSERT_NE(extended, nullptr);
    // Lookup order is the reverse of list order: the main library's Extended has 8 channels, but
    // the custom one with 6 wins.
    EXPECT_EQ(extended->GetParameterCount(), 6); // the custom library's version
    EXPECT_EQ(extended->GetParameterAt(4)->GetName(), "Zoom");

    kbLibFixture* basic = m_Library.FindFixture("Acme", "Spot", "Basic");
    ASSERT_NE(basic, nullptr);
    EXPECT_EQ(basic->GetParameterCount(), 8);
    // The file says 300 for blue, which does not fit a byte and wraps: 300 - 256 = 44. The text
    // checked below still holds the 300 as written.
    EXPECT_EQ(basic->GetColour(), wxColour(200, 100, 44));
    EXPECT_EQ(Strings(basic->GetMacroNames()), (Names{"Lamp On", "Reset"}));
    EXPECT_EQ(basic->GetParameterAt(5)->GetRanges().size(), 3u);
    EXPECT_TRUE(basic->GetText().StartsWith("color = 200, 100, 300\nparameter = \"Pan\"\n"));
    EXPECT_TRUE(basic->GetText().EndsWith("step = loop\n"));
    EXPECT_EQ(basic->GetLibrary(), &m_Library);

    const long opened = m_Library.GetFilesOpened();
    // The same pointer comes back, so callers that hold it see the one cached fixture.
    EXPECT_EQ(m_Library.FindFixture("Acme", "Spot", "Basic"), basic);
    EXPECT_EQ(m_Library.FindFixture("Acme", "Spot", "Extended"), extended);
    EXPECT_EQ(m_Library.GetFilesOpened(), opened);
    // Two fixtures after four lookups: the repeated ones added nothing.
    EXPECT_EQ(m_Library.GetFixtures().size(), 2u);

    kbLibFixture* bar = m_Library.FindFixture("Borealis", "Pixel Bar", "4x2 RGB");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetCells().size(), 8u);
    EXPECT_EQ(bar->GetCellLayout(), 1);
    EXPECT_TRUE(m_Sink.Shown().empty());
}

TEST_F(kbFixtureLibraryTest, RepeatedMissesReadNoFileTwice)
{
    const long before = m_Library.GetFilesOpened();
    EXPECT_EQ(m_Library.FindFixture("Acme", "Nope", "X"), nullptr);
    const long afterFirst = m_Library.GetFilesOpened();
    // Counted as a difference because earlier work may already have opened files.
    EXPECT_EQ(afterFirst - before, 2); // the custom library, then the main one
    EXPECT_EQ(m_Library.FindFixture("Acme", "Nope", "X"), nullptr);
    EXPECT_EQ(m_Library.GetFilesOpened(), afterFirst);
    // The second miss was answered from this list, and the name was entered in it only once.
    EXPECT_EQ(Strings(m_Library.GetNotFound()), (Names{"Acme~~~Nope~~~X"}));
    // A fixture that exists only under a later manufacturer is no match.
    EXPECT_EQ(m_Library.FindFixture("Acme", "Pixel Bar", "4x2 RGB"), nullptr);
    EXPECT_TRUE(m_Sink.Shown().empty());
}

TEST_F(kbFixtureLibraryTest, GenericLookupsIgnoreTheModeAndIndexEntriesFind)
{
    kbLibFixture* dimmer = m_Library.FindFixtureFromString("Generic~~~Dimmer~~~(1)");
    // The last field of an index entry is the channel count and is not taken for a mode:
    // "Generic~~~Dimmer~~~(1)" gives an empty mode.
    ASSERT_NE(dimmer, nullptr);
    EXPECT_EQ(dimmer->GetManufacturer(), "Generic");
    EXPECT_EQ(dimmer->GetName(), "Dimmer");
    EXPECT_EQ(dimmer->GetMode(), "");
    EXPECT_EQ(dimmer->GetParameterCount(), 1);
    kbLibFixture* any = m_Library.FindFixture("Generic", "Dimmer", "Whatever");
    ASSERT_NE(any, nullptr);
    // For Generic the mode asked for does not have to exist, and the fixture returned carries it
    // as given.
    EXPECT_EQ(any->GetMode(), "Whatever");
    kbLibFixture* spot = m_Library.FindFixtureFromString("Acme~~~Spot~~~Basic~~~(8)");
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->GetMode(), "Basic");
    EXPECT_EQ(spot->GetParameterCount(), 8);
    kbLibFixture* blinder = m_Library.FindFixtureFromString("Custom Works~~~Blinder~~~2ch~~~(2)");
    ASSERT_NE(blinder, nullptr);
    // The index shows the sum, (2), while the part sizes keep the split into 1 and 1.
    EXPECT_EQ(blinder->GetPartSizes(), (std::vector<int>{1, 1}));
}

TEST_F(kbFixtureLibraryTest, GdtfMissIsNotRememberedAndImportIsFound)
{
    EXPECT_EQ(m_Library.FindFixture("[GDTF] Acme", "Beam", "Std"), nullptr);
    // Were this miss remembered, the lookup after the import below would fail, as no Reload comes
    // between them.
    EXPECT_TRUE(m_Library.GetNotFound().empty());
    fs::create_directories(Path("GDTF"));
    ASSERT_TRUE(WriteFileText(Path("GDTF/fixture.txt"), "#include = \"[GDTF]_Acme.txt\"\n"));
    ASSERT_TRUE(WriteFileText(Path("GDTF/[GDTF]_Acme.txt"),
                              "manufacturer = \"[GDTF] Acme\"\nfixture = \"Beam\", \"Std\"\n"
                              "parameter = \"Intensity\"\n"));
    // The GDTF library has no setter call here; its path follows from the main library's folder.
    EXPECT_EQ(m_Library.GetGdtfLibraryPath(), wxString(Path("GDTF/fixture.txt")));
    kbLibFixture* beam = m_Library.FindFixture("[GDTF] Acme", "Beam", "Std");
    ASSERT_NE(beam, nullptr);
    EXPECT_EQ(beam->GetParameterCount(), 1);
    // GDTF entries come last, after the main and the custom library.
    EXPECT_EQ(Strings(m_Library.GetManufacturers()).back(), "[GDTF] Acme");
    EXPECT_EQ(Strings(m_Library.GetFixtureList()).back(), "[GDTF] Acme~~~Beam~~~Std~~~(1)");
}

// Follows one fixture through a change on disk. The file shrinks from four parameters to two; a
// lookup into a standalone object sees two at once, the cached fixture keeps four until
// LoadAllFixtures, and a parameter held from before survives even that.
TEST_F(kbFixtureLibraryTest, RefreshWithTargetLeavesCacheAndSharedParametersAlone)
{
    kbLibFixture* cached = m_Library.FindFixture("Acme", "Wash", "");
    ASSERT_NE(cached, nullptr);
    // A second owner, as a show fixture would be. The refresh must put new parameters in the
    // cached fixture, not overwrite the shared ones, or this one would turn from Cyan into Red.
    std::shared_ptr<kbLibParameter> held = cached->GetParameters()[0];
    ASSERT_TRUE(WriteFileText(Path("Acme.txt"), "manufacturer = \"Acme\"\nfixture = \"Wash\"\n"
                                                "parameter = \"Red\"\nparameter = \"Green\"\n"));
    kbLibFixture standalone;
    standalone.SetManufacturer("Acme");
    standalone.SetName("Wash");
    EXPECT_TRUE(m_Library.ContainsFixture(&standalone));
    EXPECT_EQ(standalone.GetParameterCount(), 2);
    // Still just Wash from the first lookup: filling the caller's object does not enter it in the
    // cache.
    EXPECT_EQ(m_Library.GetFixtures().size(), 1u);
    EXPECT_EQ(cached->GetParameterCount(), 4);

    m_Library.LoadAllFixtures();
    // Read through the old pointer, so the refresh has to update the cached fixture in place.
    EXPECT_EQ(cached->GetParameterCount(), 2);
    EXPECT_EQ(cached->GetParameterAt(0)->GetName(), "Red");
    EXPECT_EQ(held->GetName(), "Cyan"); // still alive for the show fixture that holds it
    EXPECT_EQ(held->GetHighlight(), 255);

    kbLibFixture gone;
    gone.SetManufacturer("Acme");
    gone.SetName("Gone");
    EXPECT_FALSE(m_Library.ContainsFixture(&gone));
    EXPECT_FALSE(m_Library.ContainsFixture(nullptr));
}

TEST_F(kbFixtureLibraryTest, ClearFixturesEmptiesTheCache)
{
    ASSERT_NE(m_Library.FindFixture("Acme", "Wash", ""), nullptr);
    m_Library.ClearFixtures();
    EXPECT_TRUE(m_Library.GetFixtures().empty());
    // The cache fills again from the files, so clearing it loses nothing that is on disk.
    EXPECT_NE(m_Library.FindFixture("Acme", "Wash", ""), nullptr);
}

TEST_F(kbFixtureLibraryTest, ManufacturerFileIsTheInnermostFile)
{
    const wxString file = m_Library.FindManufacturerFile("Borealis", Path("fixture.txt"));
    // Both sides are compared as paths, the found one normalized first, since it may contain dot
    // parts from joining an include to its folder.
    EXPECT_EQ(fs::path(std::string(file.utf8_str())).lexically_normal(),
              fs::path(Path("makers/Borealis.txt")));
    EXPECT_EQ(m_Library.FindManufacturerFile("Nobody", Path("fixture.txt")), "");
    // An unknown manufacturer and a missing starting file give the same empty answer.
    EXPECT_EQ(m_Library.FindManufacturerFile("Acme", Path("missing.txt")), "");
}

TEST_F(kbFixtureLibraryTest, MissingLibraryReportsInItsOwnWords)
{
    // A local library with no custom path, as the fixture's own would still find manufacturers in
    // the custom file.
    kbFixtureLibrary library;
    library.SetLibraryPath(Path("nowhere/fixture.txt"));
    library.Load();
    EXPECT_EQ(Shown(), (std::vector<wxString>{"Unable to find the test.txt"}));
    EXPECT_TRUE(library.GetBasicNames().empty());
    EXPECT_EQ(m_Sink.Shown()[0].caption, "Message");
    EXPECT_TRUE(library.GetManufacturers().empty());
    EXPECT_EQ(library.FindFixture("Acme", "Spot", "Basic"), nullptr);
    EXPECT_EQ(Shown().back(), "Unable to find the Fixture Library");
    EXPECT_TRUE(library.GetFixtureList().empty());
    EXPECT_EQ(Shown().back(), "Unable to find the Fixture Library");
    EXPECT_TRUE(library.ListFixturesOfManufacturer("Acme").empty());
    // Load accounts for one message, so the four calls after it made three: at least one of them
    // stays silent.
    EXPECT_EQ(Shown().size(), 4u);

    kbFixtureLibrary empty;
    EXPECT_TRUE(empty.GetFixtureList().empty());
    // With no path set at all the wording differs from that for a path that leads nowhere.
    EXPECT_EQ(Shown().back(), "You need to have a Fixture Library to add Fixtures.");
}

TEST_F(kbFixtureLibraryTest, SyntaxErrorsGoThroughTheMessageSink)
{
    ASSERT_TRUE(WriteFileText(Path("Acme.txt"), "manufacturer = \"Acme\"\nbad1 = 2\n"));
    const Names manufacturers = Strings(m_Library.GetManufacturers());
    // The bad line costs only what follows it in that file: Acme, read before the error, and the
    // manufacturers after it are still listed.
    EXPECT_EQ(manufacturers,
              (Names{"Generic", "Acme", "Borealis", "Borealis Empty", "Custom Works"}));
    ASSERT_EQ(m_Sink.Shown().size(), 1u);
    // The caption carries the place as line:column and the text names the file, which here is the
    // included one and not fixture.txt.
    EXPECT_EQ(m_Sink.Shown()[0].caption, "Config File Error on Line 2:4\n");
    EXPECT_EQ(fs::path(std::string(m_Sink.Shown()[0].text.utf8_str())).lexically_normal(),
              fs::path(Path("Acme.txt")));

    ASSERT_TRUE(WriteFileText(Path("fixture.txt"), "#include = \"../escape.txt\"\n"));
    m_Library.GetManufacturers();
    EXPECT_EQ(m_Sink.Shown().back().caption,
              "Config File Error on Line 1:1\nInclude file outside the library folder");
}

TEST_F(kbFixtureLibraryTest, CopiesGdtfFilesIntoTheLibraryOnly)
{
    ASSERT_TRUE(WriteFileText(Path("in.gdtf"), "zip"));
    // The copy does not create GDTF/OriginalFiles; without that folder it gives an empty path.
    EXPECT_EQ(m_Library.CopyGdtfToLibrary(Path("in.gdtf"), ""), ""); // no folder yet
    fs::create_directories(Path("GDTF/OriginalFiles"));
    EXPECT_EQ(m_Library.CopyGdtfToLibrary(Path("in.gdtf"), ""),
              wxString(Path("GDTF/OriginalFiles/in.gdtf")));
    // Only the file name of the wanted target is used, so "../../out.gdtf" becomes out.gdtf inside
    // OriginalFiles. An empty target, as above, takes the name of the source.
    EXPECT_EQ(m_Library.CopyGdtfToLibrary(Path("in.gdtf"), "../../out.gdtf"),
              wxString(Path("GDTF/OriginalFiles/out.gdtf")));
    EXPECT_FALSE(fs::exists(fs::path(m_Dir.Path()).parent_path() / "out.gdtf"));
    EXPECT_EQ(m_Library.CopyGdtfToLibrary(Path("missing.gdtf"), ""), "");
}

TEST_F(kbFixtureLibraryTest, NormalizePathResolvesDots)
{
    wxString p = Path("custom/../fixture.txt");
    // The string is changed in place and the result tells whether that worked; an empty string
    // gives false.
    EXPECT_TRUE(kbFixtureLibrary::NormalizePath(p));
    EXPECT_EQ(p, wxString(Path("fixture.txt")));
    wxString none;
    EXPECT_FALSE(kbFixtureLibrary::NormalizePath(none));
    EXPECT_FALSE(kbFixtureLibrary::LibraryExists(""));
    // A folder that exists is still no library; the path has to lead to a file.
    EXPECT_FALSE(kbFixtureLibrary::LibraryExists(Path("custom")));
    EXPECT_TRUE(kbFixtureLibrary::LibraryExists(Path("custom/../fixture.txt")));
}
} // namespace
