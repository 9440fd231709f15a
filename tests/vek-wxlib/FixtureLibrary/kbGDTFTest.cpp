/*
 * Runs GDTF archives and descriptions through the unzipper, the description parser, the library
 * writer and the text reader, and compares the results with golden files or literal text. Most
 * tests build a small archive with a Python script, import it into a library folder under a
 * temporary directory, then look at the files written, the fixtures found and the message
 * returned. The fixture class points TMPDIR at a folder of its own, so that a test can list it and
 * see that nothing was left there. The remaining tests call the parser, the value helpers or the
 * writer directly, without an archive.
 */
#include "FixtureLibrary/kbGDTF.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FixtureLibrary/kbFixtureLibrary.h"
#include "FixtureLibrary/kbLibMacroStep.h"
#include "support/ScriptedMessageSink.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"

using testing_support::ReadFileText;
using testing_support::TempDir;
using testing_support::WriteFileText;

namespace
{
namespace fs = std::filesystem;

// Makes one shell word of any text by wrapping it in single quotes, inside which the shell expands
// nothing.
std::string Quote(const std::string& s)
{
    std::string out = "'";
    for (char c : s)
    {
        // A single quote cannot be escaped inside single quotes, so the word is closed, an escaped
        // quote added and the word opened again: it's becomes 'it'\''s'.
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

// Zips entries with python's zipfile: each entry is {kind, name, value} as make_zip.py takes.
bool MakeZip(const std::string& out, const std::vector<std::vector<std::string>>& entries)
{
    // The script is found from the source folder, so the result does not depend on the directory
    // the tests are started in.
    std::string command = "python3 " +
                          Quote(testing_support::SourceDir() +
                                "/tests/vek-wxlib/FixtureLibrary/make_zip.py") +
                          " " + Quote(out);
    for (const auto& e : entries)
    {
        for (const auto& part : e)
        {
            // Entries are joined into one argument list with nothing between them, so each must
            // hold exactly its three parts.
            command += " " + Quote(part);
        }
    }
    // Only exit status 0 counts as success; callers assert on it, so a missing python3 shows up as
    // a failure of the setup and not of the import.
    return std::system(command.c_str()) == 0;
}

std::string Golden(const std::string& name)
{
    return testing_support::DataDir("GDTF") + "/" + name;
}

// Gives the paths of all files and folders below a folder, relative to it. A missing folder gives
// the same empty list as an empty one.
std::vector<std::string> Listing(const std::string& folder)
{
    std::vector<std::string> out;
    if (!fs::exists(folder))
    {
        return out;
    }
    for (const auto& e : fs::recursive_directory_iterator(folder))
    {
        out.push_back(fs::relative(e.path(), folder).string());
    }
    // Directory iteration has no fixed order, so the names are sorted to make them comparable with
    // a literal list.
    std::sort(out.begin(), out.end());
    return out;
}

// A library folder with its GDTF folder, and a private temporary folder (TMPDIR) that must
// be empty again after every import.
class kbGDTFTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing_support::EnsureWxBase();
        const char* old = std::getenv("TMPDIR");
        // An unset TMPDIR and an empty one are both kept as an empty string, and TearDown removes
        // the variable for both.
        m_OldTmp = old == nullptr ? "" : old;
        ::setenv("TMPDIR", m_Tmp.Path().c_str(), 1);
        // WriteTextFixture writes nothing when the GDTF folder is missing, so tests that call it
        // directly depend on this folder.
        fs::create_directories(Library("GDTF/OriginalFiles"));
        // A failed assertion in SetUp keeps the test body from running, so no test starts with a
        // half-made library.
        ASSERT_TRUE(WriteFileText(Library("fixture.txt"), "manufacturer = \"Generic\"\n"));
        ASSERT_TRUE(WriteFileText(Library("test.txt"), "macro = \"Strobe\"\nstep = release, all\n"));
        ASSERT_TRUE(WriteFileText(Library("parameter.txt"), "basic = \"Intensity\"\n"));
        m_Library.SetLibraryPath(Library("fixture.txt"));
    }
    void TearDown() override
    {
        if (m_OldTmp.empty())
        {
            ::unsetenv("TMPDIR");
        }
        else
        {
            ::setenv("TMPDIR", m_OldTmp.c_str(), 1);
        }
    }

    std::string Library(const std::string& name) const { return m_Dir.File("lib/" + name); }
    std::string Incoming(const std::string& name) const { return m_Dir.File(name); }

    TempDir m_Dir;
    TempDir m_Tmp;
    std::string m_OldTmp;
    testing_support::ScriptedMessageSink m_Sink;
    kbFixtureLibrary m_Library;
};

// Covers the whole way: archive, import, files on disk, text reader, then a second import of the
// same content. The expected texts depend on the golden description, so both must change together.
TEST_F(kbGDTFTest, ImportWritesTheGoldenLibraryAndReadsItBack)
{
    const std::string gdtf = Incoming("Acme@Spot@Rev2.gdtf");
    ASSERT_TRUE(MakeZip(gdtf, {{"file", "description.xml", Golden("description.xml")},
                               {"text", "wheels/gobo1.png", "png"}}));
    wxString message;
    const wxArrayString imported = m_Library.ImportGdtf(gdtf, &message);
    EXPECT_EQ(message, "");
    ASSERT_EQ(imported.size(), 2u);
    // The name is put together from the cleaned manufacturer with a [GDTF] prefix, the fixture
    // name, the revision taken from the archive's file name, and the mode.
    EXPECT_EQ(imported[0], "[GDTF] Acme Lighting Spot One Rev2 Standard");
    EXPECT_EQ(imported[1], "[GDTF] Acme Lighting Spot One Rev2 Pixels");

    // Compared byte for byte, so a change in the writer's spacing or order fails here even if the
    // reader would still accept the result.
    EXPECT_EQ(ReadFileText(Library("GDTF/fixture.txt")), ReadFileText(Golden("fixture.txt")));
    EXPECT_EQ(ReadFileText(Library("GDTF/[GDTF]_Acme_Lighting.txt")),
              ReadFileText(Golden("[GDTF]_Acme_Lighting.txt")));
    // The archive itself is kept under its own file name beside the text files made from it.
    EXPECT_TRUE(fs::exists(Library("GDTF/OriginalFiles/Acme@Spot@Rev2.gdtf")));
    EXPECT_EQ(Listing(m_Tmp.Path()), std::vector<std::string>{});

    // The text reader sees what the description said.
    kbLibFixture* standard = m_Library.FindFixture("[GDTF] Acme Lighting", "Spot One Rev2", "Standard");
    ASSERT_NE(standard, nullptr);
    // Four channels become six parameters here, since a 16-bit channel takes one for its coarse
    // byte and one for its fine byte. The index is the DMX offset less one: offset 6 is p[5].
    ASSERT_EQ(standard->GetParameterCount(), 6);
    const auto& p = standard->GetParameters();
    EXPECT_EQ(p[0]->GetName(), "Gobo 1");
    EXPECT_EQ(p[0]->GetDefault(), 128);
    EXPECT_EQ(p[0]->GetHighlight(), 255);
    EXPECT_FALSE(p[0]->IsFine());
    // The fine byte of Gobo 1 comes right after its coarse byte and is marked both fine and skip.
    EXPECT_TRUE(p[1]->IsFine());
    EXPECT_TRUE(p[1]->IsSkip());
    EXPECT_EQ(p[1]->GetHighlight(), 255);
    EXPECT_EQ(p[2]->GetName(), "");
    EXPECT_EQ(p[3]->GetName(), "");
    EXPECT_EQ(p[4]->GetName(), "Intensity");
    EXPECT_EQ(p[4]->GetDefault(), 255);
    EXPECT_TRUE(p[4]->GetRanges().empty());
    EXPECT_EQ(p[5]->GetDefault(), 0);
    // A highlight of -1 stands for no value, which is also what ReadDmxValue gives for "None" and
    // for empty text.
    EXPECT_EQ(p[5]->GetHighlight(), -1);
    ASSERT_EQ(p[5]->GetRanges().size(), 2u);
    EXPECT_EQ(p[5]->GetRangeValue(0), 63);
    EXPECT_EQ(p[5]->GetRangeValue(1), 191);
    kbLibMacro* flash = standard->FindMacro("Flash");
    ASSERT_NE(flash, nullptr);
    ASSERT_EQ(flash->GetStepCount(), 3);
    EXPECT_EQ(flash->GetStep(0)->GetKind(), kbLibMacroStep::KindSet);
    EXPECT_EQ(flash->GetStep(0)->GetValue(), 255);
    EXPECT_EQ(flash->GetStep(1)->GetValue(), 2000); // whole seconds, read as ms
    EXPECT_EQ(flash->GetStep(2)->GetKind(), kbLibMacroStep::KindReleaseAll);

    kbLibFixture* pixels = m_Library.FindFixture("[GDTF] Acme Lighting", "Spot One Rev2", "Pixels");
    ASSERT_NE(pixels, nullptr);
    // The description lists a single channel for this mode, yet it reads back as 13 parameters,
    // the last one named after the fourth pixel.
    EXPECT_EQ(pixels->GetParameterCount(), 13);
    EXPECT_EQ(pixels->GetParameterAt(12)->GetName(), "Pixel 4 Red");
    // The description has a third mode without channels. It makes no fixture, which is why the
    // import answered two names and not three.
    EXPECT_EQ(m_Library.FindFixture("[GDTF] Acme Lighting", "Spot One Rev2", "Empty"), nullptr);

    // The same file again, named with "%40", adds nothing but still answers its fixtures.
    const std::string again = Incoming("Acme%40Spot%40Rev2.gdtf");
    // RevisionFromPath reads "%40" as "@", so both file names give Rev2 and the second import
    // meets fixtures that already exist.
    fs::copy_file(gdtf, again);
    EXPECT_EQ(m_Library.ImportGdtf(again).size(), 2u);
    EXPECT_EQ(ReadFileText(Library("GDTF/fixture.txt")), ReadFileText(Golden("fixture.txt")));
    EXPECT_EQ(ReadFileText(Library("GDTF/[GDTF]_Acme_Lighting.txt")),
              ReadFileText(Golden("[GDTF]_Acme_Lighting.txt")));
    EXPECT_EQ(Listing(m_Tmp.Path()), std::vector<std::string>{});
    EXPECT_TRUE(m_Sink.Shown().empty());
}

// A location that holds nothing yet: the import makes the main file, the type is usable at
// once, and nothing is said about side files nobody asked for.
TEST_F(kbGDTFTest, ImportIntoAnEmptyLocationMakesTheMainFileAndTheTypeIsFoundAtOnce)
{
    // A library of its own is used because SetUp has already put a main file into the folder of
    // m_Library.
    kbFixtureLibrary library;
    const std::string main = m_Dir.File("fresh/fixture.txt");
    library.SetLibraryPath(main);
    // A miss before the import is not remembered after it.
    EXPECT_EQ(library.FindFixture("[GDTF] Acme Lighting", "Spot One Rev2", "Standard"), nullptr);
    // Counted after the failed lookup, so that anything reported for the still missing library is
    // not blamed on the import.
    const size_t before = m_Sink.Shown().size();
    const std::string gdtf = Incoming("Acme@Spot@Rev2.gdtf");
    ASSERT_TRUE(MakeZip(gdtf, {{"file", "description.xml", Golden("description.xml")}}));
    wxString message;
    EXPECT_EQ(library.ImportGdtf(gdtf, &message).size(), 2u);
    EXPECT_EQ(message, "");
    EXPECT_TRUE(fs::exists(main));
    EXPECT_TRUE(kbFixtureLibrary::LibraryExists(main));
    EXPECT_NE(library.GetManufacturers().Index("[GDTF] Acme Lighting"), wxNOT_FOUND);
    EXPECT_NE(library.FindFixture("[GDTF] Acme Lighting", "Spot One Rev2", "Standard"), nullptr);
    EXPECT_EQ(m_Sink.Shown().size(), before);

    // The scene import's quick match: the very file's names, revision and mode, nothing else.
    kbGDTFFixtureInfo info;
    kbGDTF::ReadFixtureInfo(gdtf, &info);
    kbLibFixture* found = library.FindImportedGdtf(info, "Pixels");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetName(), "Spot One Rev2");
    EXPECT_EQ(found->GetMode(), "Pixels");
    EXPECT_EQ(library.FindImportedGdtf(info, "Nope"), nullptr);
    // The revision is part of the match and comes from the file name: Rev3 must not find the
    // fixture stored as Spot One Rev2, although manufacturer, name and mode are unchanged.
    info.fileName = "Acme@Spot@Rev3.gdtf";
    EXPECT_EQ(library.FindImportedGdtf(info, "Pixels"), nullptr);
}

// Two tables: archives that must be refused as a whole with a telling message, then well-formed
// descriptions that are either refused or stored with their names made harmless to the text
// format.
TEST_F(kbGDTFTest, HostileFilesGiveAClearResultAndLeaveNothingBehind)
{
    const std::string good = ReadFileText(Golden("description.xml"));
    // Gives the good description with the first occurrence of one text replaced. The text must
    // occur in it, since replace throws when find has returned npos.
    auto withType = [&](const std::string& from, const std::string& to)
    {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    struct Case
    {
        const char* what;
        std::vector<std::vector<std::string>> entries;
        const char* message; // part of the message; empty: imported
    };
    const std::string xml = Incoming("d.xml");
    // The entries keep only the path of the description, so the table can be built before that
    // file is written. In a/../../evil the first dot-dot cancels a and the second leaves the
    // folder. An empty entry list stands for a file that is no archive.
    const std::vector<Case> cases = {
        {"dot-dot entry", {{"file", "description.xml", xml}, {"text", "../evil", "x"}}, "outside"},
        {"absolute entry", {{"file", "description.xml", xml}, {"text", "/abs-evil", "x"}}, "outside"},
        {"link entry", {{"link", "models", "/etc"}, {"file", "description.xml", xml}}, "link"},
        {"deep dot-dot", {{"text", "a/../../evil", "x"}, {"file", "description.xml", xml}}, "outside"},
        // 80 MB of zeros in 80 kB, past the program's own cap of 64 MB per entry.
        {"zip bomb", {{"file", "description.xml", xml}, {"zeros", "models/huge.3ds", "80000000"}},
         "too large"},
        {"no description", {{"text", "other.xml", "<GDTF/>"}}, "no description.xml"},
        {"not a zip", {}, "Cannot open ZIP"},
    };
    ASSERT_TRUE(WriteFileText(xml, good));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string gdtf = Incoming("in.gdtf");
        // Each case starts without an archive, so none can be tested with the contents of the case
        // before.
        fs::remove(gdtf);
        if (c.entries.empty())
        {
            // The text starts with the two letters a real ZIP starts with, so a look at those
            // alone would not be enough to refuse it.
            ASSERT_TRUE(WriteFileText(gdtf, "PK not really"));
        }
        else
        {
            ASSERT_TRUE(MakeZip(gdtf, c.entries));
        }
        wxString message;
        EXPECT_TRUE(m_Library.ImportGdtf(gdtf, &message).empty());
        EXPECT_NE(message.Find(c.message), wxNOT_FOUND) << message;
        EXPECT_EQ(Listing(m_Tmp.Path()), std::vector<std::string>{});
        // A refused import leaves neither library text nor a copy of the archive.
        EXPECT_EQ(Listing(Library("GDTF")), std::vector<std::string>{"OriginalFiles"});
        // These are places where an entry climbing out of a folder could land: beside the library,
        // inside it, and at the root of the file system.
        EXPECT_FALSE(fs::exists(m_Dir.File("evil")));
        EXPECT_FALSE(fs::exists(m_Dir.File("lib/evil")));
        EXPECT_FALSE(fs::exists("/abs-evil"));
    }

    // Descriptions that parse but must not reach the library as written.
    std::string other = withType("<GDTF DataVersion=\"1.1\">", "<GDTX>");
    // The closing tag, 7 characters long, is renamed along with the opening one. The XML stays
    // well-formed, so it is the name of the root that gets it refused.
    other.replace(other.find("</GDTF>"), 7, "</GDTX>");
    std::string deep = "<GDTF>";
    for (int i = 0; i < 200000; ++i)
    {
        deep += "<a>";
    }
    // As many closing tags as opening ones keep the text well-formed, so only its depth is wrong.
    // At 7 bytes a level it is about 1.4 MB, well below the size cap for an entry.
    for (int i = 0; i < 200000; ++i)
    {
        deep += "</a>";
    }
    deep += "</GDTF>";
    struct TextCase
    {
        const char* what;
        std::string description;
        std::vector<std::string> files; // of GDTF/ after the import
        const char* lookFor;            // must appear in the manufacturer file
    };
    // Written raw, the quote and line feed in the mode name would end the fixture line and start
    // an #include line; with both dropped, the rest stays inside the quoted name. In the file name
    // for "[GDTF] ../../x" the space, dots and slashes each become an underscore, seven in a row.
    const std::vector<TextCase> texts = {
        {"root other than GDTF", other, {}, ""},
        {"elements nested past any real description", deep, {}, ""},
        {"mode name with quote and line feed",
         withType("Name=\"Standard\"", "Name=\"Std&quot;&#10;#include = &quot;/etc/passwd\""),
         {"[GDTF]_Acme_Lighting.txt"},
         "fixture = \"Spot One\", \"Std#include = /etc/passwd\"\n"},
        {"manufacturer with dots and slashes", withType("Acme_Lighting", "../../x"),
         {"[GDTF]_______x.txt"},
         "manufacturer = \"[GDTF] ../../x\"\n"},
    };
    for (const TextCase& c : texts)
    {
        SCOPED_TRACE(c.what);
        fs::remove_all(Library("GDTF"));
        // The folder is made anew for each case, so the listing below shows the work of one import
        // only.
        fs::create_directories(Library("GDTF/OriginalFiles"));
        ASSERT_TRUE(WriteFileText(xml, c.description));
        const std::string gdtf = Incoming("plain.gdtf");
        fs::remove(gdtf);
        ASSERT_TRUE(MakeZip(gdtf, {{"file", "description.xml", xml}}));
        wxString message;
        const wxArrayString imported = m_Library.ImportGdtf(gdtf, &message);
        // Names are returned exactly when files are expected; a refused description must answer an
        // empty list.
        EXPECT_EQ(imported.empty(), c.files.empty()) << message;
        std::vector<std::string> expected = {"OriginalFiles"};
        if (!c.files.empty())
        {
            expected.push_back("OriginalFiles/plain.gdtf");
            expected.push_back("fixture.txt");
        }
        expected.insert(expected.end(), c.files.begin(), c.files.end());
        // Listing sorts its result, so the expected names need the same order; capitals and the
        // bracket sort before small letters.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Listing(Library("GDTF")), expected);
        EXPECT_EQ(Listing(m_Tmp.Path()), std::vector<std::string>{});
        // This is where ../../x.txt leads when taken from the GDTF folder.
        EXPECT_FALSE(fs::exists(m_Dir.File("x.txt")));
        for (const std::string& f : c.files)
        {
            const std::string text = ReadFileText(Library("GDTF/" + f));
            EXPECT_NE(text.find(c.lookFor), std::string::npos) << text;
            // The words may appear inside a quoted name, but not at the start of a line, where the
            // reader would take them as an include.
            EXPECT_EQ(text.find("\n#include"), std::string::npos);
        }
    }
}

// Tries the limits one at a time on an entry of 3,000,000 bytes: an entry cap of 1,000,000 refuses
// it, then a total cap of 2,000,000 does, and with both at 4,000,000 it passes.
TEST_F(kbGDTFTest, UnzipStopsAnEntryThatInflatesPastTheCap)
{
    const std::string gdtf = Incoming("big.gdtf");
    ASSERT_TRUE(MakeZip(gdtf, {{"text", "description.xml", "<GDTF/>"},
                               {"zeros", "models/huge.3ds", "3000000"}}));
    kbGDTFUnzipLimits limits;
    limits.maxEntryBytes = 1000000;
    {
        // The inner scope ends the life of the work folder before the temporary folder is listed,
        // as its destructor is what removes it.
        kbGDTFWorkFolder work;
        ASSERT_FALSE(work.GetPath().empty());
        wxString message;
        EXPECT_FALSE(kbGDTF::UnZipFile(gdtf, work.GetPath(), &message, limits));
        EXPECT_NE(message.Find("too large"), wxNOT_FOUND) << message;
        limits.maxEntryBytes = 4000000;
        limits.maxTotalBytes = 2000000;
        EXPECT_FALSE(kbGDTF::UnZipFile(gdtf, work.GetPath(), &message, limits));
        limits.maxTotalBytes = 4000000;
        // The same folder is used for all three runs, so whatever the refused ones left in it must
        // not stop this one.
        EXPECT_TRUE(kbGDTF::UnZipFile(gdtf, work.GetPath(), &message, limits));
        EXPECT_EQ(fs::file_size(std::string(work.GetPath().utf8_str()) + "/models/huge.3ds"),
                  3000000u);
    }
    EXPECT_EQ(Listing(m_Tmp.Path()), std::vector<std::string>{});

    // In proportion to the archive: some 30 KB of zeros may not become 30 MB on disk.
    const std::string bomb = Incoming("bomb.gdtf");
    ASSERT_TRUE(MakeZip(bomb, {{"text", "description.xml", "<GDTF/>"},
                               {"zeros", "models/bomb.3ds", "30000000"}}));
    // Makes sure the archive really is small. The 30 MB entry is below the 64 MB cap, so only the
    // check against the archive's size can refuse it.
    ASSERT_LT(fs::file_size(bomb), 200000u);
    {
        kbGDTFWorkFolder work;
        wxString message;
        EXPECT_FALSE(kbGDTF::UnZipFile(bomb, work.GetPath(), &message));
        EXPECT_NE(message.Find("too large"), wxNOT_FOUND) << message;
        std::uint64_t onDisk = 0;
        for (const auto& f : fs::recursive_directory_iterator(std::string(work.GetPath().utf8_str())))
            onDisk += f.is_regular_file() ? f.file_size() : 0;
        // Unpacking has to stop soon after the floor below which the ratio is not applied; 65536
        // bytes are allowed on top. Checking the result only after writing all 30 MB would fail
        // here.
        EXPECT_LE(onDisk, kbGDTFUnzipLimits{}.ratioFloorBytes + 65536);
    }
}

// Writes names of 200 characters and checks the length of each file name and line, then that the
// shortened names can be read back and looked up.
TEST_F(kbGDTFTest, WriterCutsLongNamesSoThatLinesReadBackWhole)
{
    auto fixture = std::make_shared<kbLibFixture>();
    const wxString longName(wxUniChar('N'), 200);
    fixture->SetManufacturer("[GDTF] " + wxString(wxUniChar('M'), 200));
    fixture->SetName(longName);
    fixture->SetMode(wxString(wxUniChar('m'), 200));
    auto parameter = std::make_shared<kbLibParameter>();
    parameter->SetName(wxString(wxUniChar('P'), 200));
    fixture->AddParameter(parameter);
    m_Library.WriteTextFixture({fixture});
    EXPECT_TRUE(m_Sink.Shown().empty());
    for (const auto& file : Listing(Library("GDTF")))
    {
        if (file.find(".txt") == std::string::npos)
        {
            continue;
        }
        SCOPED_TRACE(file);
        EXPECT_LE(file.size(), 104u);
        std::string text = ReadFileText(Library("GDTF/" + file));
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        {
            // The fixture line sets this bound: 11 characters up to the first name, 57 of name, 4
            // between the two, 57 of mode and the closing quote make 130.
            EXPECT_LE(end - start, 130u) << text.substr(start, end - start);
        }
    }
    m_Library.Reload();
    const wxArrayString makers = m_Library.GetManufacturers();
    ASSERT_FALSE(makers.empty());
    // Relies on the manufacturer just written being the last in the list.
    const wxString maker = makers.back();
    EXPECT_TRUE(maker.StartsWith("[GDTF] MMM"));
    const wxArrayString names = m_Library.GetFixturesOfManufacturer(maker);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], wxString(wxUniChar('N'), 57));
    // The lookup needs the shortened name and mode, since the full 200 characters are not stored
    // anywhere in the files.
    kbLibFixture* back = m_Library.FindFixture(maker, names[0], wxString(wxUniChar('m'), 57));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetParameterCount(), 1);
    EXPECT_EQ(back->GetParameterAt(0)->GetName().length(), 100u);

    // Nothing is written without the GDTF folder, and an empty list creates nothing.
    fs::remove_all(Library("GDTF"));
    m_Library.WriteTextFixture({fixture});
    m_Library.WriteTextFixture({});
    EXPECT_FALSE(fs::exists(Library("GDTF")));
}

// The slash and the space both become an underscore, so both manufacturers ask for [GDTF]_A_B.txt.
// The first to come keeps it and the second gets the suffix _2.
TEST_F(kbGDTFTest, TwoManufacturersWithOneFileNameKeepTheirOwnFiles)
{
    auto make = [](const char* maker)
    {
        auto f = std::make_shared<kbLibFixture>();
        f->SetManufacturer(maker);
        f->SetName("Par");
        f->SetMode("Std");
        return f;
    };
    m_Library.WriteTextFixture({make("[GDTF] A/B")});
    m_Library.WriteTextFixture({make("[GDTF] A B")});
    // Writing the same fixture again must find the _2 file by its manufacturer and add nothing: no
    // third include and no second fixture line.
    m_Library.WriteTextFixture({make("[GDTF] A B")});
    EXPECT_EQ(ReadFileText(Library("GDTF/fixture.txt")),
              "#include = \"[GDTF]_A_B.txt\"\n#include = \"[GDTF]_A_B_2.txt\"\n");
    // The fixture was given no colour, so the writer puts in 150,150,150.
    EXPECT_EQ(ReadFileText(Library("GDTF/[GDTF]_A_B_2.txt")),
              "manufacturer = \"[GDTF] A B\"\n\n\nfixture = \"Par\", \"Std\"\n"
              "color = 150,150,150\n\n");
    m_Library.Reload();
    EXPECT_NE(m_Library.FindFixture("[GDTF] A/B", "Par", "Std"), nullptr);
    EXPECT_NE(m_Library.FindFixture("[GDTF] A B", "Par", "Std"), nullptr);
}

// With the index file being a link to a file outside, the writer must leave the target as it is
// and also not create the manufacturer's file, which no index would name.
TEST_F(kbGDTFTest, WriterRefusesAFileThatLinksOutOfTheGdtfFolder)
{
    ASSERT_TRUE(WriteFileText(Incoming("outside.txt"), "keep\n"));
    fs::create_symlink(Incoming("outside.txt"), Library("GDTF/fixture.txt"));
    auto f = std::make_shared<kbLibFixture>();
    f->SetManufacturer("[GDTF] Acme");
    f->SetName("Par");
    m_Library.WriteTextFixture({f});
    EXPECT_EQ(ReadFileText(Incoming("outside.txt")), "keep\n");
    EXPECT_FALSE(fs::exists(Library("GDTF/[GDTF]_Acme.txt")));
}

TEST(kbGDTFValues, DmxValuesDisplayNamesAndRevisions)
{
    struct Dmx
    {
        const char* text;
        bool fine;
        int expected;
    };
    // The number after the slash is the width in bytes. Coarse takes the highest byte, fine the
    // one below it: 32769/2 is 0x8001, so coarse is 128 and fine is 1. A missing width or a width
    // of 0 reads as one byte. "None" and empty text give -1, while text that is no number, is
    // negative or is too large gives 0.
    for (const Dmx& d : std::vector<Dmx>{{"32768/2", false, 128},
                                         {"65535/2", false, 255},
                                         {"65535/2", true, 255},
                                         {"32769/2", true, 1},
                                         {"None", false, -1},
                                         {"", true, -1},
                                         {"200/1", false, 200},
                                         {"200", false, 200},
                                         {"255/5", false, 0}, // a shift past 32 bits
                                         {"4294967295/4", false, 255},
                                         {"7/0", false, 7},
                                         {"abc/1", false, 0},
                                         {"999999999999999999999/1", false, 0},
                                         {"-5/1", false, 0}})
    {
        SCOPED_TRACE(std::string(d.text) + (d.fine ? " fine" : ""));
        EXPECT_EQ(kbGDTF::ReadDmxValue(d.text, d.fine), d.expected);
    }
    // Names are split before digits and before a capital that starts a word, while CTO and LED
    // stay whole. Single colour letters have words of their own; ColorAdd_RY has none and is
    // merely split.
    const std::vector<std::pair<const char*, const char*>> names = {
        {"Gobo1", "Gobo 1"},         {"CTO", "CTO"},          {"ColorAdd_R", "Red"},
        {"ColorAdd_W", "White"},     {"ColorSub_M", "Magenta"}, {"ColorAdd_RY", "Color Add_ R Y"},
        {"LEDFrequency", "LED Frequency"}, {"Dimmer", "Dimmer"}, {"CTB", "CTB"}};
    for (const auto& [attribute, expected] : names)
    {
        EXPECT_EQ(kbGDTF::AttributeDisplayName(attribute), expected) << attribute;
    }
    // The revision is the third part between the "@" signs, without folder and extension; with
    // only two parts it is empty.
    EXPECT_EQ(kbGDTF::RevisionFromPath("/x/Acme@Spot@Rev2.gdtf"), "Rev2");
    EXPECT_EQ(kbGDTF::RevisionFromPath("Acme%40Spot%40Rev2.gdtf"), "Rev2");
    EXPECT_EQ(kbGDTF::RevisionFromPath("Acme@Spot.gdtf"), "");
    // Underscores become spaces, while quotes and line feeds are dropped because they would break
    // a quoted line of the library text.
    EXPECT_EQ(kbGDTF::CleanName("Acme_\"Big\"\nLight"), "Acme BigLight");
    // Characters are replaced one for one, so two spaces give two underscores; an empty name still
    // gives a usable file name.
    EXPECT_EQ(kbFixtureLibrary::ManufacturerFileName("[GDTF] Acme  Lighting"),
              "[GDTF]_Acme__Lighting.txt");
    EXPECT_EQ(kbFixtureLibrary::ManufacturerFileName(""), "_.txt");
}

// A DMX universe has 512 slots, so offset 600 cannot be placed. Only that channel is lost, and the
// mode is still read.
TEST_F(kbGDTFTest, OffsetsPastAUniverseAreDroppedAndInfoIsRead)
{
    std::string text = ReadFileText(Golden("description.xml"));
    const std::string from = "Offset=\"6\"";
    // The quotes are part of the searched text, so offsets such as 16 or 60 are not hit by
    // mistake.
    text.replace(text.find(from), from.size(), "Offset=\"600\"");
    const std::string xml = Incoming("d.xml");
    ASSERT_TRUE(WriteFileText(xml, text));
    kbFixtureList list;
    kbGDTF::ParseDescription(xml, list, "");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->GetParameterCount(), 5);
    // With an empty revision the name ends after the fixture name, with no space left over.
    EXPECT_EQ(list[0]->GetName(), "Spot One");

    const std::string gdtf = Incoming("info.gdtf");
    ASSERT_TRUE(MakeZip(gdtf, {{"file", "description.xml", Golden("description.xml")}}));
    kbGDTFFixtureInfo info;
    kbGDTF::ReadFixtureInfo(gdtf, &info);
    // The info keeps the names as the description writes them, underscores included, unlike the
    // cleaned names of the library.
    EXPECT_EQ(info.manufacturer, "Acme_Lighting");
    EXPECT_EQ(info.name, "Spot_One");
    EXPECT_EQ(info.fileName, "info.gdtf");
    ASSERT_EQ(info.modeNames.size(), 3u);
    EXPECT_EQ(info.modeNames[2], "Pixels");
    // Channels are counted as listed, before coarse and fine bytes are split, and the mode without
    // channels is kept with a count of 0.
    EXPECT_EQ(info.channelCounts, (std::vector<int>{4, 0, 1}));
    // A missing archive and a null target must both be survived, and neither may leave a work
    // folder behind.
    kbGDTF::ReadFixtureInfo(Incoming("missing.gdtf"), &info);
    kbGDTF::ReadFixtureInfo(gdtf, nullptr);
    EXPECT_EQ(Listing(m_Tmp.Path()), std::vector<std::string>{});
}
} // namespace

// Modes are counted before any is read: past the cap none is, and however many a description
// has, the trace holds one line for them.
TEST_F(kbGDTFTest, ModesAreCountedFirstAndTracedInOneLine)
{
    // Builds a minimal description with the given number of modes, each having one Dimmer channel,
    // so that none is dropped for being empty.
    const auto description = [](std::size_t modes)
    {
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><GDTF DataVersion=\"1.1\">"
                          "<FixtureType Manufacturer=\"Acme\" Name=\"Many\" FixtureTypeId=\"1\">"
                          "<Geometries><Geometry Name=\"Body\"/></Geometries><DMXModes>";
        for (std::size_t i = 0; i < modes; ++i)
        {
            xml += "<DMXMode Name=\"Mode " + std::to_string(i) +
                   "\" Geometry=\"Body\"><DMXChannels><DMXChannel Geometry=\"Body\" Offset=\"1\">"
                   "<LogicalChannel Attribute=\"Dimmer\"/></DMXChannel></DMXChannels></DMXMode>";
        }
        return xml + "</DMXModes></FixtureType></GDTF>";
    };
    std::vector<wxString> traced;
    SetDebugPrintSink([&traced](const wxString& text) { traced.push_back(text); });
    // At most five mode names are traced and the rest are given as a number: 200 modes leave 195
    // more. One mode past the cap of 16384 means that none is added, not that the list is cut to
    // fit.
    const struct
    {
        std::size_t modes;
        std::size_t fixtures;
        const char* line; // the trace's one line about modes
    } cases[] = {
        {3, 3, "-- Adding 3 mode(s): Mode 0, Mode 1, Mode 2\n"},
        {200, 200, "-- Adding 200 mode(s): Mode 0, Mode 1, Mode 2, Mode 3, Mode 4 and 195 more\n"},
        {kbGDTF::MaxModes + 1, 0, "-- 16385 modes, more than 16384: none added\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.modes);
        traced.clear();
        const std::string xml = Incoming("many.xml");
        ASSERT_TRUE(WriteFileText(xml, description(c.modes)));
        kbFixtureList list;
        std::size_t counted = 0;
        kbGDTF::ParseDescription(xml, list, "", &counted);
        // The count is reported even when no mode is added, so a caller can tell too many modes
        // from none.
        EXPECT_EQ(c.modes, counted);
        EXPECT_EQ(c.fixtures, list.size());
        // The search is case-sensitive, so it finds the summary lines by their small "mode"; a
        // line for a single mode using that word would raise the count above 1.
        const auto lines = std::count_if(traced.begin(), traced.end(), [](const wxString& t)
                                         { return t.Contains("mode"); });
        EXPECT_EQ(1, lines);
        EXPECT_NE(std::find(traced.begin(), traced.end(), wxString(c.line)), traced.end());
    }
    // The sink refers to the local vector, so it has to be taken out before that vector is
    // destroyed.
    SetDebugPrintSink(nullptr);
}
