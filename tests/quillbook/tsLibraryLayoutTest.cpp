// Saving an opened library where it was read: every file in its encoding and with its line
// ends, unchanged items as their own lines, only the files an edit touches written, and every
// change of the files' layout named before anything is written.
#include <filesystem>
#include <functional>
#include <map>

#include <gtest/gtest.h>
#include <wx/strconv.h>

#include "Dialog/kbAppSignals.h"
#include "Editor/tsLibraryText.h"
#include "QuillbookTestKit.h"
#include "platform/Cp1252.h"
#include "support/ScriptedMessageSink.h"
#include "support/TestPaths.h"

namespace
{
namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

// Takes a snapshot of a folder, file name to raw bytes, so that comparing two of them also catches
// a file that was added or removed, a .bak copy included.
Files FolderFiles(const std::string& folder)
{
    Files files;
    for (const auto& e : fs::directory_iterator(folder))
    {
        files[e.path().filename().string()] = testing_support::ReadFileText(e.path().string());
    }
    return files;
}

std::string Cp1252(const std::string& utf8)
{
    return platform::Utf8ToCp1252(utf8);
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Gives the tests a temporary copy of the library to load, save in place and compare on disk. The
// sink takes the message boxes, so that their number and wording can be checked, and holds the
// answer a test scripts.
class tsLibraryLayoutTest : public quillbook_test::TreeTest
{
protected:
    void SetUp() override
    {
        TreeTest::SetUp();
        // A skip in the base SetUp only leaves that function, so this one has to stop by itself
        // before it touches files.
        if (IsSkipped())
        {
            return;
        }
        Restore();
        m_Original = FolderFiles(Lib());
    }
    /// The hand-kept library: Windows-1252, CR LF, comments, a manufacturer in the main file
    /// and one in a file of its own.
    void Restore()
    {
        // Removing first matters: fs::copy reports an error for a file that already exists, and
        // .bak copies of an earlier case would stay.
        fs::remove_all(Lib());
        fs::copy(testing_support::DataDir("QuillbookHandKept"), Lib(), fs::copy_options::recursive);
    }
    std::string Lib() const { return m_Dir.File("lib"); }
    std::string Main() const { return Lib() + "/fixture.txt"; }
    // Finds a child by its shown text, which for a fixture with a mode reads like 'Wash 7, Basic'.
    // Without a match the test is marked failed but runs on, with an invalid item.
    wxTreeItemId Child(const wxTreeItemId& parent, const char* utf8) const
    {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = m_Tree->GetFirstChild(parent, cookie); c.IsOk();
             c = m_Tree->GetNextChild(parent, cookie))
        {
            if (m_Tree->GetItemText(c) == wxString::FromUTF8(utf8))
            {
                return c;
            }
        }
        ADD_FAILURE() << "no item " << utf8;
        return {};
    }
    wxTreeItemId Maker(const char* utf8) const { return Child(m_Tree->GetRootItem(), utf8); }
    TreeItem_Fixture* FixtureData(const wxTreeItemId& item) const
    {
        return dynamic_cast<TreeItem_Fixture*>(m_Tree->GetData(item));
    }

    testing_support::TempDir m_Dir;
    testing_support::ScriptedMessageSink m_Sink;
    Files m_Original;
};

TEST_F(tsLibraryLayoutTest, AnUnchangedHandKeptLibraryComesBackByteForByteButTheAnnouncedLines)
{
    ASSERT_EQ(m_Tree->LoadLibrary(Main()), 0);
    const std::vector<std::string> read = quillbook_test::Describe(Main());
    EXPECT_NE(std::find(read.begin(), read.end(), "manufacturer Lumi\xC3\xA8re Sc\xC3\xA8ne"),
              read.end());
    ASSERT_TRUE(m_Tree->SaveInPlace());
    ASSERT_EQ(m_Sink.Shown().size(), 1u);
    const wxString box = m_Sink.Shown()[0].text;
    EXPECT_NE(box.Find("fixture.txt: 1 comment line, 1 comment after items"), wxNOT_FOUND) << box;
    EXPECT_EQ(box.Find("layout"), wxNOT_FOUND) << box;

    // The expected text is derived from the original: its first line, a comment, goes with its CR
    // LF, and the comment behind Intensity goes with the blank before it, while the comma stays.
    std::string expected = m_Original.at("fixture.txt");
    expected.erase(0, expected.find("\r\n") + 2);
    const std::string commented = "parameter = Intensity, // the old racks\r\n";
    expected.replace(expected.find(commented), commented.size(), "parameter = Intensity,\r\n");
    const Files after = FolderFiles(Lib());
    EXPECT_EQ(after.at("fixture.txt"), expected);
    EXPECT_EQ(after.at("fixture.txt.bak"), m_Original.at("fixture.txt"));
    EXPECT_EQ(after.at("Borealis.txt"), m_Original.at("Borealis.txt"));
    EXPECT_EQ(after.size(), 3u); // Borealis.txt was not written, so it has no copy
    EXPECT_EQ(quillbook_test::Describe(Main()), read);

    // Saved again, nothing is asked and nothing written.
    ASSERT_EQ(m_Tree->LoadLibrary(Main()), 0);
    // The comments are gone by now, so there is nothing to announce. The snapshot includes
    // fixture.txt.bak, which must still hold the commented original.
    ASSERT_TRUE(m_Tree->SaveInPlace());
    EXPECT_EQ(m_Sink.Shown().size(), 1u);
    EXPECT_EQ(FolderFiles(Lib()), after);
}

// Every case starts from a library already saved once, makes one edit and checks that the other
// files are unchanged, that the named file has the new lines, and that its encoding and line ends
// are kept.
TEST_F(tsLibraryLayoutTest, AnEditWritesOnlyItsOwnFileInItsOwnEncoding)
{
    quillbook_test::Builder b{*m_Tree};
    const struct
    {
        const char* what;
        // Runs after the case's load: the items it looks up belong to the tree of that load, so
        // they cannot be fetched while the table is built.
        std::function<void()> edit;
        const char* changed;
        std::vector<std::string> present; // UTF-8, looked for in Windows-1252
        std::vector<std::string> absent;
    } cases[] = {
        {"a type added to a manufacturer of its own file",
         [&] { b.Fixture(Maker("Borealis"), wxString::FromUTF8("Wash \xC3\xA8"), "Basic"); },
         "Borealis.txt",
         {"step = delay, 5\r\n\r\n\r\nfixture = Wash \xC3\xA8, Basic\r\ncolor = 150,150,150\r\n"},
         {}},
        {"a type added to the main file's manufacturer",
         [&]
         {
             // The literal is split after the last escape because a hex escape takes every hex
             // digit that follows, and the c of coupe is one.
             b.Fixture(Maker("Lumi\xC3\xA8re Sc\xC3\xA8ne"), wxString::FromUTF8("D\xC3\xA9"
                                                                                "coupe 1000"));
         },
         "fixture.txt",
         {"parameter = Intensity, fine\r\n\r\n\r\n\r\nfixture = D\xC3\xA9"
          "coupe 1000\r\n",
          "#include = \"Borealis.txt\"\r\n"},
         {}},
        {"a mode renamed",
         [&]
         {
             const wxTreeItemId f =
                 Child(Maker("Lumi\xC3\xA8re Sc\xC3\xA8ne"), "Projecteur D\xC3\xA9"
                                                             "coupe 750, \xC3\x89tendu");
             // Only the data is changed, not the item's text, and the file must still show the new
             // mode, so the save has to take it from the data. The same type in its Standard mode
             // keeps its lines.
             FixtureData(f)->Mode = wxString::FromUTF8("\xC3\x89tendu 2");
         },
         "fixture.txt",
         {"fixture = Projecteur D\xC3\xA9"
          "coupe 750, \xC3\x89tendu 2\r\n",
          "fixture = Projecteur D\xC3\xA9"
          "coupe 750, Standard\r\ncolor = 255,200,120\r\n"},
         {"\xC3\x89tendu\r\n"}},
        {"a parameter added to a type never opened",
         [&] { b.Parameter(Child(Maker("Borealis"), "Wash 7, Basic"), "Dimmer"); },
         "Borealis.txt",
         {"parameter = Blue\r\nparameter = Dimmer\r\n", "step = delay, 5\r\n"},
         {}},
        {"a manufacturer renamed",
         [&]
         {
             // The file does not follow the new name: the manufacturer stays in Borealis.txt, and
             // no file called after Borealis Ltd appears.
             const wxTreeItemId m = Maker("Borealis");
             m_Tree->GetData(m)->Name = "Borealis Ltd";
             m_Tree->SetItemText(m, "Borealis Ltd");
         },
         "Borealis.txt",
         {"manufacturer = Borealis Ltd\r\nfixture = Wash 7, Basic\r\n"},
         {}},
        {"the main file's own type removed",
         [&] { m_Tree->Delete(Child(Maker("Generic"), "Par 64")); },
         "fixture.txt",
         {"manufacturer = Lumi\xC3\xA8re Sc\xC3\xA8ne\r\n"},
         {"Par 64"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The library as the first save leaves it (without its comments) is the baseline.
        Restore();
        ASSERT_EQ(m_Tree->LoadLibrary(Main()), 0);
        // This save drops the comments and shows its box now, so that the edit's own save has
        // nothing left to announce.
        ASSERT_TRUE(m_Tree->SaveInPlace());
        // With this copy removed, a .bak made by the edit's save would raise the file count
        // checked below.
        fs::remove(Lib() + "/fixture.txt.bak");
        const Files baseline = FolderFiles(Lib());
        const size_t boxes = m_Sink.Shown().size();

        ASSERT_EQ(m_Tree->LoadLibrary(Main()), 0);
        c.edit();
        ASSERT_TRUE(m_Tree->SaveInPlace());
        EXPECT_EQ(m_Sink.Shown().size(), boxes) << m_Sink.Shown().back().text;
        const Files after = FolderFiles(Lib());
        ASSERT_EQ(after.size(), baseline.size());
        for (const auto& [name, bytes] : baseline)
        {
            if (name != c.changed)
            {
                EXPECT_EQ(after.at(name), bytes) << name;
            }
        }
        const std::string& written = after.at(c.changed);
        EXPECT_NE(written, baseline.at(c.changed));
        for (const std::string& part : c.present)
        {
            EXPECT_TRUE(Contains(written, Cp1252(part))) << part << "\n" << written;
        }
        for (const std::string& part : c.absent)
        {
            EXPECT_FALSE(Contains(written, Cp1252(part))) << part;
        }
        // 0xC3 leads the UTF-8 form of the accented letters used here, while in Windows-1252 none
        // of them is that byte.
        EXPECT_FALSE(Contains(written, "\xC3")); // no UTF-8
        for (size_t i = written.find('\n'); i != std::string::npos; i = written.find('\n', i + 1))
        {
            ASSERT_TRUE(i > 0 && written[i - 1] == '\r') << "a bare line feed at " << i;
        }
    }
}

// The case's encoding is applied to the input and to the expected output alike, so a file that
// changed its encoding, signature or line ends on saving would not match.
TEST_F(tsLibraryLayoutTest, EachFileKeepsTheEncodingAndLineEndsItWasReadWith)
{
    const auto utf16 = [](const std::string& utf8)
    {
        const wxCharBuffer b = wxString::FromUTF8(utf8).mb_str(wxMBConvUTF16LE());
        // The length is passed because UTF-16 text is full of zero bytes, at which a plain C
        // string would end. The two bytes in front are the byte order mark.
        return "\xFF\xFE" + std::string(b.data(), b.length());
    };
    const struct
    {
        const char* what;
        std::function<std::string(const std::string&)> encode;
        const char* lineEnd;
    } cases[] = {
        {"Windows-1252, CR LF", Cp1252, "\r\n"},
        {"UTF-8, LF", [](const std::string& s) { return s; }, "\n"},
        {"UTF-8 with a signature, CR LF", [](const std::string& s) { return "\xEF\xBB\xBF" + s; },
         "\r\n"},
        {"UTF-16, CR LF", utf16, "\r\n"},
        {"Windows-1252, CR", Cp1252, "\r"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string le = c.lineEnd;
        // The accented letters matter: in pure ASCII, Windows-1252 and UTF-8 without a signature
        // have the same bytes, and the cases would prove nothing about the encoding.
        const std::string read = "manufacturer = Lumi\xC3\xA8re" + le + "fixture = Spot \xC3\xA8" +
                                 le + "parameter = Pan" + le;
        const std::string path = m_Dir.File("maker.txt");
        testing_support::WriteFileText(path, c.encode(read));
        ASSERT_EQ(m_Tree->LoadLibrary(path), 0);
        quillbook_test::Builder{*m_Tree}.Fixture(Maker("Lumi\xC3\xA8re"),
                                                 wxString::FromUTF8("D\xC3\xA9"
                                                                    "coupe"));
        ASSERT_TRUE(m_Tree->SaveInPlace());
        // What was read comes back first, unchanged. It ends with a line end, so two more give two
        // empty lines before the new fixture. A colour line is written although the test sets no
        // colour, and two empty lines follow it.
        EXPECT_EQ(testing_support::ReadFileText(path),
                  c.encode(read + le + le +
                           "fixture = D\xC3\xA9"
                           "coupe" +
                           le + "color = 150,150,150" + le + le + le));
    }
}

TEST_F(tsLibraryLayoutTest, EveryChangeOfTheLayoutIsNamedBeforeAnythingIsWritten)
{
    // A fixture after an include belongs to the included file's manufacturer: saved, it
    // goes beside that manufacturer. A new manufacturer gets a file of its own.
    fs::remove_all(Lib());
    fs::create_directory(Lib());
    const std::string main = "#include = \"A.txt\"\r\nfixture = Stray\r\n";
    const std::string a = "manufacturer = A\r\nfixture = One\r\n";
    testing_support::WriteFileText(Main(), main);
    testing_support::WriteFileText(Lib() + "/A.txt", a);
    ASSERT_EQ(m_Tree->LoadLibrary(Main()), 0);
    quillbook_test::Builder{*m_Tree}.Manufacturer("B");
    // The answer serves one box: this save is cancelled and must leave the folder alone, while the
    // next one goes through without a scripted answer.
    m_Sink.Answer(wxCANCEL);
    EXPECT_FALSE(m_Tree->SaveInPlace());
    ASSERT_EQ(m_Sink.Shown().size(), 1u);
    const wxString box = m_Sink.Shown()[0].text;
    EXPECT_NE(box.Find("The fixture 'Stray' of 'A' moves from fixture.txt to A.txt"), wxNOT_FOUND)
        << box;
    EXPECT_NE(
        box.Find("A new file B.txt for the manufacturer 'B', included at the end of fixture.txt"),
        wxNOT_FOUND)
        << box;
    EXPECT_EQ(FolderFiles(Lib()), (Files{{"A.txt", a}, {"fixture.txt", main}}));

    // The cancelled save left the tree as it was, so the same changes are applied now: Stray
    // leaves fixture.txt for A.txt, and the include of B.txt takes the last line.
    ASSERT_TRUE(m_Tree->SaveInPlace());
    EXPECT_EQ(FolderFiles(Lib()),
              (Files{{"A.txt", a + "fixture = Stray\r\n"},
                     {"B.txt", "manufacturer = B\r\n"},
                     {"fixture.txt", "#include = \"A.txt\"\r\n#include = \"B.txt\"\r\n"}}));

    // Opened through fixture.lib, the include still goes into fixture.txt, which the main
    // program reads.
    testing_support::WriteFileText(Lib() + "/fixture.lib", "#include = fixture.txt\r\n");
    ASSERT_EQ(m_Tree->LoadLibrary(Lib() + "/fixture.lib"), 0);
    quillbook_test::Builder{*m_Tree}.Manufacturer("D");
    ASSERT_TRUE(m_Tree->SaveInPlace());
    EXPECT_EQ(testing_support::ReadFileText(Lib() + "/fixture.lib"), "#include = fixture.txt\r\n");
    EXPECT_EQ(testing_support::ReadFileText(Main()),
              "#include = \"A.txt\"\r\n#include = \"B.txt\"\r\n#include = \"D.txt\"\r\n");
    EXPECT_NE(m_Sink.Shown().back().text.Find("included at the end of fixture.txt"), wxNOT_FOUND);
    fs::remove(Lib() + "/fixture.lib");

    // A file of that name that the library does not hold is not overwritten.
    testing_support::WriteFileText(Lib() + "/C.txt", "mine\n");
    quillbook_test::Builder{*m_Tree}.Manufacturer("C");
    const Files before = FolderFiles(Lib());
    EXPECT_FALSE(m_Tree->SaveInPlace());
    EXPECT_NE(m_Sink.Shown().back().text.Find("C.txt"), wxNOT_FOUND);
    EXPECT_EQ(FolderFiles(Lib()), before);
}
} // namespace

namespace
{
// A file over the bound is left unread, whether opened or included. A read cut short by a close
// request returns 0 like a complete one, so HasLayout is what tells them apart.
TEST_F(tsLibraryLayoutTest, ALibraryTooBigToOpenIsRefusedAndACloseSignalEndsTheRead)
{
    const auto cap = static_cast<std::uintmax_t>(tsFixtureLibraryTree::MaxLibraryBytes);
    ASSERT_EQ(m_Tree->LoadLibrary(Main()), 0);
    const size_t items = m_Tree->GetChildrenCount(m_Tree->GetRootItem(), false);

    // Over the bound (a sparse file: nothing is read of it), the main file is refused with a
    // message and the open library stays; an include that would go beyond it is not read.
    const std::string big = m_Dir.File("big.txt");
    testing_support::WriteFileText(big, "manufacturer = Big\n");
    // Grows the file to one byte over the bound, the smallest size that must be refused.
    fs::resize_file(big, cap + 1);
    EXPECT_EQ(m_Tree->LoadLibrary(big), -1);
    ASSERT_FALSE(m_Sink.Shown().empty());
    EXPECT_NE(m_Sink.Shown().back().text.Find(big + " is larger than 32 MB"), wxNOT_FOUND)
        << m_Sink.Shown().back().text;
    EXPECT_EQ(m_Tree->GetChildrenCount(m_Tree->GetRootItem(), false), items);

    const std::string main = m_Dir.File("fixture.txt");
    testing_support::WriteFileText(main, "#include = \"big.txt\"\nmanufacturer = Small\n");
    // A refused include does not fail the load: it returns 0, and Small, which comes after the
    // include, is still read.
    ASSERT_EQ(m_Tree->LoadLibrary(main), 0);
    // The tokenizer's box: the file's path, and its line and the trouble as the caption.
    EXPECT_NE(m_Sink.Shown().back().caption.Find("the library would be larger than 32 MB"),
              wxNOT_FOUND)
        << m_Sink.Shown().back().caption;
    EXPECT_EQ(quillbook_test::Outline(*m_Tree), (std::vector<std::string>{"Generic", "Small"}));

    // A close signal during a long read ends it; nothing of it is saved in place.
    std::string many;
    for (int i = 0; i < 20000; ++i)
    {
        many += "manufacturer = M" + std::to_string(i) + "\n";
    }
    testing_support::WriteFileText(main, many);
    // The request is raised before the load and stays set, so the read finds it whenever it first
    // looks.
    kbRequestClose();
    const int loaded = m_Tree->LoadLibrary(main);
    // Cleared before the checks, because the request is not part of the tree and would cut short
    // later loads as well.
    kbClearCloseRequest();
    EXPECT_EQ(loaded, 0);
    // The read may take in a stretch of lines before it notices the request; far fewer than 20,000
    // is enough to show that it stopped.
    EXPECT_LT(m_Tree->GetManufacturerCount(), 5000);
    EXPECT_FALSE(m_Tree->HasLayout());
}
} // namespace

namespace
{
TEST_F(tsLibraryLayoutTest, OddFilesOpenAndGoBackAsTheyWereButTheAnnouncedLines)
{
    // Saved at once, each comes back byte for byte but the lines the box names, and the
    // main program reads the same from it.
    const struct
    {
        const char* what;
        // A std::string, not a C string, since one case has a NUL inside; its length is given by
        // hand, 17 bytes for the first line and 14 for the second, 31 in all.
        std::string main;
        std::string other; // A.txt, when not empty
    } cases[] = {
        {"lone carriage returns and no last line end",
         "manufacturer = A\rfixture = Spot\rparameter = Pan", ""},
        {"a NUL and bytes that are no UTF-8",
         std::string("manufacturer = A\n\0fixture = \xFF\xFE\n", 31), ""},
        {"an unclosed quote", "manufacturer = \"A\nfixture = Spot\n", ""},
        {"a line longer than the tokenizer reads",
         "manufacturer = A\nfixture = " + std::string(400, 'x') + "\n", ""},
        {"a syntax error that ends the file",
         "manufacturer = A\nfixture = 575 Spot\nfixture = Wash\n", ""},
        {"an include of itself and of a missing file",
         "#include = \"fixture.txt\"\n#include = \"none.txt\"\nmanufacturer = A\n", ""},
        {"an include of a file outside the folder", "#include = \"../A.txt\"\nmanufacturer = B\n",
         ""},
        {"the same file included twice", "#include = \"A.txt\"\n#include = \"A.txt\"\n",
         "manufacturer = A\nfixture = Spot\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Clears the hand-kept library from SetUp and the files of the case before, which would
        // otherwise join the snapshot.
        fs::remove_all(Lib());
        fs::create_directory(Lib());
        testing_support::WriteFileText(Main(), c.main);
        if (!c.other.empty())
        {
            testing_support::WriteFileText(Lib() + "/A.txt", c.other);
        }
        const Files before = FolderFiles(Lib());
        const std::vector<std::string> read = quillbook_test::Describe(Main());
        ASSERT_EQ(m_Tree->LoadLibrary(Main()), 0);
        // Unlike a read cut short by a close request, one that met a syntax error or a missing
        // include still has its layout and can be saved in place.
        ASSERT_TRUE(m_Tree->HasLayout());
        // Loading these files can itself show boxes, so the count starts here and covers the save
        // alone.
        const size_t boxes = m_Sink.Shown().size();
        EXPECT_TRUE(m_Tree->SaveInPlace());
        EXPECT_EQ(FolderFiles(Lib()), before);
        // The second reading of a file shows in the tree; the box says it is not saved apart.
        const bool twice = !c.other.empty();
        ASSERT_EQ(m_Sink.Shown().size(), boxes + (twice ? 1 : 0));
        if (twice)
        {
            EXPECT_NE(
                m_Sink.Shown().back().text.Find("The manufacturer 'A' was read a second time"),
                wxNOT_FOUND)
                << m_Sink.Shown().back().text;
        }
        EXPECT_EQ(quillbook_test::Describe(Main()), read);
    }

    // Where a syntax error ends the main file, an include at its end would not be read: a
    // new manufacturer is refused, with the line to mend.
    testing_support::WriteFileText(Main(), "manufacturer = A\nfixture = 575 Spot\n");
    ASSERT_EQ(m_Tree->LoadLibrary(Main()), 0);
    quillbook_test::Builder{*m_Tree}.Manufacturer("Z");
    EXPECT_FALSE(m_Tree->SaveInPlace());
    EXPECT_NE(m_Sink.Shown().back().text.Find("stops at the syntax error on line 2"), wxNOT_FOUND)
        << m_Sink.Shown().back().text;
    // The refusal comes before any writing, so no file of the new manufacturer may be left behind
    // without an include.
    EXPECT_FALSE(fs::exists(Lib() + "/Z.txt"));
}
} // namespace
