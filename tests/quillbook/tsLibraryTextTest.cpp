// The text library writer: record shapes, quoting and refusals, atomic replacement, and the
// round trip of a hand-made library through the editor and the main program's reader.
#include <sched.h>
#include <sys/mount.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "Editor/tsLibraryText.h"
#include "QuillbookTestKit.h"
#include "support/ScriptedMessageSink.h"
#include "support/TestPaths.h"

using quillbook_test::Builder;
using quillbook_test::Describe;

namespace
{
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Maps the name of each entry directly in the folder to its text. Folders count as entries too, as
// keep/ does below. The map sorts by name, so two folders compare equal whatever order the file
// system lists them in.
std::map<std::string, std::string> FilesIn(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(folder))
    {
        files[e.path().filename().string()] = testing_support::ReadFileText(e.path().string());
    }
    return files;
}

class tsLibraryTextTest : public quillbook_test::TreeTest
{
protected:
    std::string Path(const std::string& name) const { return m_Dir.File(name); }

    testing_support::TempDir m_Dir;
    testing_support::ScriptedMessageSink m_Sink;
};

TEST_F(tsLibraryTextTest, HandMadeLibraryReadsBackAsTheMainProgramReadItFirst)
{
    const fs::path original = fs::path(Path("original"));
    fs::copy(testing_support::DataDir("Quillbook"), original, fs::copy_options::recursive);
    const Lines expected = Describe((original / "fixture.txt").string());
    // Two empty descriptions would compare equal as well, so a floor on the line count keeps a
    // failed read from passing as a round trip.
    ASSERT_GT(expected.size(), 20u);

    ASSERT_EQ(m_Tree->LoadLibrary((original / "fixture.txt").string()), 0);
    fs::create_directory(Path("once"));
    // With false the path is a folder that receives a library of several files, with true it is
    // the one file to write. The text after << is built only on failure, so back() is not called
    // after a good save.
    ASSERT_TRUE(m_Tree->WriteLibrary(Path("once"), false)) << m_Sink.Shown().back().text;
    EXPECT_EQ(Describe(Path("once/fixture.txt")), expected);

    // Read and written again by the editor, the files stay the same byte for byte.
    ASSERT_EQ(m_Tree->LoadLibrary(Path("once/fixture.txt")), 0);
    fs::create_directory(Path("twice"));
    ASSERT_TRUE(m_Tree->WriteLibrary(Path("twice"), false));
    const auto once = FilesIn(Path("once"));
    EXPECT_EQ(FilesIn(Path("twice")), once);
    EXPECT_TRUE(m_Sink.Shown().empty()) << m_Sink.Shown().front().text;

    // What the editor does not model is kept in place.
    const std::string& acme = once.at("Acme.txt");
    // The needle with a CR LF inside pins an order as well: the matrixpos line must still follow
    // directly after its own parameter line.
    for (const char* kept : {"fixture = \"575 Spot\", Standard", "backlight = 20",
                             "step = set, \"Shutter\", 255, 0.5", "step = set, \"Shutter\", highlight",
                             "step = loop", "parameter = Red, break\r\nmatrixpos = 1, 0",
                             "range = 64, 255, \"Strobe, fast\", noauto"})
    {
        EXPECT_NE(acme.find(kept), std::string::npos) << kept << "\n" << acme;
    }
    EXPECT_EQ(once.at("fixture.lib"), "#include = fixture.txt\r\n");
    EXPECT_EQ(once.count("Müller.txt"), 1u);
}

TEST_F(tsLibraryTextTest, RecordsAreWrittenInTheLibrarysLineShapes)
{
    Builder b{*m_Tree};
    const wxTreeItemId m = b.Manufacturer("Acme");
    const wxTreeItemId f = b.Fixture(m, "Spot", "Basic");
    TreeItem_Parameter* pan = b.Parameter(f, "Pan", TreeItem_Parameter::FlagFine |
                                                      TreeItem_Parameter::FlagSkip |
                                                      TreeItem_Parameter::FlagHtp);
    pan->Default = 0;
    pan->Limit = 200;
    pan->IsStartOfMatrix = true;
    pan->HorizontalCells = 4;
    pan->StartPoint = 1;
    pan->Direction = 2;
    // The bounds shape the record: 0 to 0 collapses to the single number 0, 10 to 20 keeps both,
    // and the unset pair -1, -1 is written as 0 alone. Flags 3 has both low bits set and gives
    // centre and noauto.
    b.Range(pan, "Closed", 0, 0);
    b.Range(pan, "Open", 10, 20)->Flags = 3;
    b.Range(pan, "New range", -1, -1);
    const wxTreeItemId macro = b.Macro(f, "Reset");
    // The kind of step decides which fields are written: 1 is set with name and value, 2 is
    // release with the name alone, 3 is delay with the value alone. Kind 0 gives no line, so four
    // steps yield three records.
    b.Step(macro, 1, "Pan", 12);
    b.Step(macro, 2, "all", 0);
    b.Step(macro, 3, "-", 5);
    b.Step(macro, 0, "-", 0);
    ASSERT_TRUE(m_Tree->WriteLibrary(Path("acme.txt"), true));
    // The whole text is compared, so the mixed line ends count too: records end in CR LF, but the
    // gap before a fixture and the break before option are bare line feeds. Skip gets that option
    // line instead of a word after the parameter.
    EXPECT_EQ(testing_support::ReadFileText(Path("acme.txt")),
              "manufacturer = Acme\r\n"
              "\n\nfixture = Spot, Basic\r\n"
              "color = 150,150,150\r\n"
              "\r\n"
              "matrix = 4, 1, ur, z\r\n"
              "parameter = Pan, fine, htp\noption = skip\r\n"
              "default = 0\r\n"
              "limit = 200\r\n"
              "range = 0, Closed\r\n"
              "range = 10, 20, Open, centre, noauto\r\n"
              "range = 0, New range\r\n"
              "\r\n"
              "macro = Reset\r\n"
              "step = set, Pan, 12\r\n"
              "step = release, all\r\n"
              "step = delay, 5\r\n");
}

TEST_F(tsLibraryTextTest, ANewLibraryIsWrittenInWindows1252AndRefusesWhatItCannotHold)
{
    // The main program reads library files as Windows-1252: U+00FC is FC, U+20AC is 80.
    Builder b{*m_Tree};
    const wxTreeItemId m = b.Manufacturer(wxString::FromUTF8("M\xC3\xBCller"));
    const wxTreeItemId f = b.Fixture(m, wxString::FromUTF8("\xE2\x82\xAC Spot"), "Basic");
    TreeItem_Parameter* pan = b.Parameter(f, "Pan", 0);
    ASSERT_TRUE(m_Tree->WriteLibrary(Path("mueller.txt"), true));
    const std::string text = testing_support::ReadFileText(Path("mueller.txt"));
    const std::string head = "manufacturer = M\xFCller\r\n"
                             "\n\nfixture = \x80 Spot, Basic\r\n";
    EXPECT_EQ(text.substr(0, head.size()), head);

    // U+1D11E has no Windows-1252 byte; in a file otherwise ASCII, the bytes C3 A9 would read
    // back as one UTF-8 character.
    m_Tree->SetItemText(m, "Mueller");
    // Both earlier names have to become ASCII first. A leftover FC or 80 byte is not valid UTF-8
    // here, so the file could not be mistaken for UTF-8 and the second name below would not meet
    // the case it stands for.
    dynamic_cast<TreeItem_Fixture*>(m_Tree->GetData(f))->Type = "Spot";
    for (const char* name : {"Pan \xF0\x9D\x84\x9E", "Pan \xC3\x83\xC2\xA9"})
    {
        pan->Type = wxString::FromUTF8(name);
        const size_t shown = m_Sink.Shown().size();
        EXPECT_FALSE(m_Tree->WriteLibrary(Path("mueller.txt"), true)) << name;
        ASSERT_EQ(m_Sink.Shown().size(), shown + 1);
        const wxString message = m_Sink.Shown().back().text;
        EXPECT_NE(message.Find("Windows-1252"), wxNOT_FOUND) << message;
        EXPECT_NE(message.Find("line 7"), wxNOT_FOUND) << message;
        EXPECT_EQ(testing_support::ReadFileText(Path("mueller.txt")), text);
    }
}

// Quotes appear where the bare name would be split, trimmed or misread: a comma, a space at either
// end, a leading digit, a leading // or an empty name. An inner space or an inner // alone needs
// none, so a//b stays bare here, as does Par 64 in the lost-lines test.
TEST_F(tsLibraryTextTest, NamesTheTokenizerWouldMisreadAreQuoted)
{
    const struct
    {
        const char* name;
        const char* written;
    } cases[] = {{"Pan", "Pan"},          {"575 Spot", "\"575 Spot\""}, {"Spot, fast", "\"Spot, fast\""},
                 {" Pan", "\" Pan\""},    {"Pan ", "\"Pan \""},          {"//x", "\"//x\""},
                 {"", "\"\""},            {"Müller", "Müller"},          {"a//b", "a//b"}};
    for (const auto& c : cases)
    {
        wxString out;
        EXPECT_TRUE(tsLibraryText::QuoteName(wxString::FromUTF8(c.name), out)) << c.name;
        EXPECT_EQ(out.utf8_string(), c.written);
    }
    wxString out;
    // Quoting cannot help these two. A quote mark inside would end the quoted name early and a
    // line break would end the record, so QuoteName returns false.
    EXPECT_FALSE(tsLibraryText::QuoteName("12\" Par", out));
    EXPECT_FALSE(tsLibraryText::QuoteName("two\nlines", out));
}

TEST_F(tsLibraryTextTest, ALibraryThatWouldNotReadBackIsRefusedWholeNamingTheItem)
{
    // A manufacturer's name becomes the name of its file, so the first seven rows fail on the
    // maker: path parts, names that collide with fixture.txt or parameter.txt in either case, and
    // two names that differ only in case. The last two fail on the parameter's name, the empty
    // string standing for 140 x's.
    const struct
    {
        const char* maker;
        const char* other;     // a second manufacturer, or none
        const char* parameter; // of the first manufacturer's fixture
        const char* named;     // in the message
    } cases[] = {
        {"../x", nullptr, "Pan", "'../x'"},
        {"..", nullptr, "Pan", "'..'"},
        {"a/b", nullptr, "Pan", "'a/b'"},
        {"fixture", nullptr, "Pan", "fixture.txt"},
        {"Fixture", nullptr, "Pan", "fixture.txt"},
        {"parameter", nullptr, "Pan", "parameter.txt"},
        {"Acme", "acme", "Pan", "'Acme' and 'acme'"},
        {"Acme", nullptr, "12\" Scroll", "Parameter '12\" Scroll' of Fixture 'Spot'"},
        {"Acme", nullptr, "", "Parameter 'xxxxxxxxxxxxxxxxxxxxxxxx"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.maker);
        // The rows share one tree, so it is emptied and given a new root each time. A bad maker
        // left from an earlier row would make the save fail for the wrong reason.
        m_Tree->DeleteAllItems();
        m_Tree->AddRoot(wxString());
        Builder b{*m_Tree};
        const wxTreeItemId f = b.Fixture(b.Manufacturer(c.maker), "Spot");
        b.Parameter(f, *c.parameter ? wxString(c.parameter) : wxString(140, 'x'));
        b.Manufacturer("Other");
        if (c.other != nullptr)
        {
            b.Manufacturer(c.other);
        }
        // The target lies one level inside the temporary folder. If "../x" were followed, x.txt
        // would land in the temporary folder itself, where the last check of the loop looks for
        // it.
        const fs::path folder = Path("out");
        fs::remove_all(folder);
        fs::create_directories(folder / "keep");
        testing_support::WriteFileText((folder / "fixture.txt").string(), "old\n");
        const size_t before = m_Sink.Shown().size();
        EXPECT_FALSE(m_Tree->WriteLibrary(folder.string(), false));
        ASSERT_EQ(m_Sink.Shown().size(), before + 1);
        EXPECT_NE(m_Sink.Shown().back().text.utf8_string().find(c.named), std::string::npos)
            << m_Sink.Shown().back().text;
        EXPECT_EQ(FilesIn(folder).size(), 2u); // keep/ and the old fixture.txt
        EXPECT_EQ(testing_support::ReadFileText((folder / "fixture.txt").string()), "old\n");
        EXPECT_FALSE(fs::exists(folder.parent_path() / "x.txt"));
    }
}

TEST_F(tsLibraryTextTest, GenericRecordsComeFirstAndOneFileHoldsOneManufacturer)
{
    Builder b{*m_Tree};
    b.Fixture(b.Manufacturer("Acme"), "Spot");
    // Generic joins the tree after Acme, yet its records must stand in fixture.txt ahead of the
    // include line, and once loaded it is the first child of the root.
    auto* generic = new TreeItem_Manufacturer(m_Tree, "Generic", true, true);
    b.Fixture(m_Tree->AddItem(m_Tree->GetRootItem(), generic), "Dimmer");
    ASSERT_TRUE(m_Tree->WriteLibrary(m_Dir.Path(), false));
    const std::string main = testing_support::ReadFileText(Path("fixture.txt"));
    EXPECT_LT(main.find("fixture = Dimmer"), main.find("#include = \"Acme.txt\""));
    ASSERT_EQ(m_Tree->LoadLibrary(Path("fixture.txt")), 0);
    EXPECT_EQ(quillbook_test::Outline(*m_Tree, m_Tree->GetNthChild(m_Tree->GetRootItem(), 0)),
              (Lines{"Dimmer", "  Parameter", "  Macro"}));

    b.Manufacturer("Borealis");
    EXPECT_FALSE(m_Tree->WriteLibrary(Path("one.txt"), true));
    EXPECT_FALSE(fs::exists(Path("one.txt")));
}

TEST_F(tsLibraryTextTest, AFailedSaveLeavesTheOldFilesAndNoTemporaries)
{
    Builder b{*m_Tree};
    b.Fixture(b.Manufacturer("A"), "Spot");
    b.Fixture(b.Manufacturer("B"), "Wash");
    testing_support::WriteFileText(Path("fixture.txt"), "old main\n");
    testing_support::WriteFileText(Path("A.txt"), "old A\n");
    fs::create_directory(Path("B.txt")); // cannot be replaced by a file
    EXPECT_FALSE(m_Tree->WriteLibrary(m_Dir.Path(), false));
    const auto files = FilesIn(m_Dir.Path());
    // The three entries are fixture.txt, A.txt and the folder B.txt. A temporary file left behind
    // or a new fixture.lib would raise the count.
    EXPECT_EQ(files.size(), 3u);
    EXPECT_EQ(files.at("fixture.txt"), "old main\n");
    EXPECT_EQ(files.at("A.txt"), "old A\n");

    // A read-only folder (a private mount namespace makes one even for root).
    fs::remove(Path("B.txt"));
    fs::create_directory(Path("ro"));
    testing_support::WriteFileText(Path("ro/fixture.txt"), "old\n");
    // The order matters, and || stops at the first failure. The process gets its own mount
    // namespace, / is made private so that nothing spreads back to the host, the folder is bound
    // onto itself to become a mount point, and only then can that mount alone turn read-only. The
    // unmount at the end lets the temporary folder be deleted.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(Path("ro").c_str(), Path("ro").c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, Path("ro").c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
    {
        GTEST_SKIP() << "no private read-only mount here";
    }
    EXPECT_FALSE(m_Tree->WriteLibrary(Path("ro"), false));
    EXPECT_NE(m_Sink.Shown().back().text.Find("Cannot write"), wxNOT_FOUND);
    EXPECT_EQ(FilesIn(Path("ro")).size(), 1u);
    ::umount(Path("ro").c_str());
}
} // namespace

namespace
{
TEST_F(tsLibraryTextTest, ValuesBelowNotSetAreRefusedAndUnsetRangeBoundsWrittenAsExported)
{
    Builder b{*m_Tree};
    const wxTreeItemId f = b.Fixture(b.Manufacturer("Acme"), "Spot");
    TreeItem_Parameter* dimmer = b.Parameter(f, "Intensity");
    // -1 marks a bound that is not set. As the upper one it is left out, so 12 to -1 becomes
    // "range = 12, Tail".
    b.Range(dimmer, "Tail", 12, -1);
    ASSERT_TRUE(m_Tree->WriteLibrary(Path("a.txt"), true));
    EXPECT_NE(testing_support::ReadFileText(Path("a.txt")).find("range = 12, Tail\r\n"), std::string::npos);

    dimmer->Highlight = -5; // the tokenizer would read "-5" as a word, 0
    EXPECT_FALSE(m_Tree->WriteLibrary(Path("b.txt"), true));
    EXPECT_NE(m_Sink.Shown().back().text.Find("Parameter 'Intensity' of Fixture 'Spot': highlight -5"),
              wxNOT_FOUND)
        << m_Sink.Shown().back().text;
    EXPECT_FALSE(fs::exists(Path("b.txt")));
}
} // namespace
