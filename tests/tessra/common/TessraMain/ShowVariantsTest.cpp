// The published archive, the partial files and the section import, through the real main
// window with scripted file dialogs.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>
#include <wx/zipstrm.h>

#include "MainFrameFixture.h"
#include "Object/kbPool.h"
#include "Settings/tsGlobals.h"
#include "Settings/tsSettings.h"
#include "ShowTestObject.h"
#include "Show/tsShowArchive.h"
#include "TessraMain/tsShowCommands.h"
#include "TessraObjects/NetworkItems/tsNetworkItemFactory.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "TessraObjects/Ports/tsOutputPortProperty.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"
#include "OpenShow.h"

using namespace testing_support;

namespace
{
// Creates the missing parent folders and replaces an existing file. The stream is a temporary that
// closes at the end of its statement, so the file is complete when the function returns.
void WriteText(const std::string& path, const std::string& text)
{
    wxFileName::Mkdir(wxFileName(path).GetPath(), 0777, wxPATH_MKDIR_FULL);
    std::ofstream(path, std::ios::binary) << text;
}

// A file that is missing or cannot be opened gives an empty string, so the mistake shows up in the
// caller's comparison.
std::string ReadText(const wxString& path)
{
    std::ifstream in(path.fn_str(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Lists the entries in archive order. The internal name uses forward slashes on each platform, so
// the expected lists can be written one way.
std::vector<wxString> ArchiveNames(const wxString& path)
{
    std::vector<wxString> names;
    wxFFileInputStream file(path);
    wxZipInputStream zip(file);
    // GetNextEntry hands over ownership of each entry and returns null after the last, which ends
    // the loop.
    for (std::unique_ptr<wxZipEntry> e(zip.GetNextEntry()); e; e.reset(zip.GetNextEntry()))
    {
        names.push_back(e->GetInternalName());
    }
    return names;
}

// The two flags default to false, so a plain file needs just a name and its data in the case
// tables.
struct Entry
{
    std::string name;
    std::string data;
    bool link = false;
    bool folder = false;
};

void WriteZip(const std::string& path, const std::vector<Entry>& entries)
{
    wxFFileOutputStream file(path);
    wxZipOutputStream zip(file);
    for (const Entry& e : entries)
    {
        // Names as a hostile tool writes them: no conversion on the way.
        auto* entry = new wxZipEntry(wxString::FromUTF8(e.name), wxDateTime::Now());
        entry->SetName(wxString::FromUTF8(e.name), wxPATH_UNIX);
        if (e.link)
        {
            // The upper attribute bits count as a Unix mode when the entry says it was made on
            // Unix, so both calls are needed for a link.
            entry->SetSystemMadeBy(wxZIP_SYSTEM_UNIX);
            // The Unix mode sits in the upper 16 bits: S_IFLNK | 0777 is 0xA1FF, which becomes
            // 0xA1FF0000. The cast comes first so that the shift is done on an unsigned value.
            entry->SetExternalAttributes(static_cast<wxUint32>(S_IFLNK | 0777) << 16);
        }
        if (e.folder)
        {
            entry->SetIsDir(true);
        }
        // The stream takes ownership of the entry, so it is not deleted here.
        ASSERT_TRUE(zip.PutNextEntry(entry));
        zip.Write(e.data.data(), e.data.size());
    }
    // Close writes the central directory at the end of the archive; without it a reader has an
    // incomplete zip.
    ASSERT_TRUE(zip.Close());
}

class ShowArchiveTest : public ::testing::Test
{
protected:
    TempDir m_Dir;
};
} // namespace

TEST_F(ShowArchiveTest, PublishedShowUnpacksWithItsLibrariesBesideTheArchive)
{
    const std::string show = m_Dir.File("shows/gala.tsl");
    WriteText(show, "<Tessra version=\"4.0\"/>");
    WriteText(m_Dir.File("lib/fixture.txt"), "#include \"makers/a.txt\"\n");
    WriteText(m_Dir.File("lib/makers/a.txt"), "maker a\n");
    WriteText(m_Dir.File("lib/other/a.txt"), "maker a, the other one\n");
    WriteText(m_Dir.File("lib/.hidden"), "left out\n");
    WriteText(m_Dir.File("custom/fixture.txt"), "custom\n");
    const std::string archive = m_Dir.File("out/gala.zip");
    wxFileName::Mkdir(m_Dir.File("out"));

    wxString error;
    ASSERT_TRUE(tsShowArchive::Publish(archive, show, m_Dir.File("lib"), m_Dir.File("custom"),
                                       error))
        << error;
    // Library files keep their path below the library folder, so two of one name survive.
    const std::vector<wxString> expected = {"gala.tsl",
                                            "Fixture Library/fixture.txt",
                                            "Fixture Library/makers/a.txt",
                                            "Fixture Library/other/a.txt",
                                            "Custom Fixture Library/fixture.txt"};
    // Compares names and order: the show first, then the library, then the custom library. The dot
    // file in the library folder must be absent.
    EXPECT_EQ(ArchiveNames(archive), expected);

    // Without a custom library the archive has no custom folder.
    const std::string plain = m_Dir.File("out/plain.zip");
    ASSERT_TRUE(tsShowArchive::Publish(plain, show, m_Dir.File("lib"), wxString(), error));
    // The five entries from above less the one in the custom folder.
    EXPECT_EQ(ArchiveNames(plain).size(), 4u);

    for (int opening = 0; opening < 2; ++opening)
    {
        SCOPED_TRACE(opening);
        const tsShowArchive::Unpacked u = tsShowArchive::Unpack(archive);
        EXPECT_TRUE(u.errors.empty());
        // The unpack folder is the archive's path without its extension, so out/gala.zip goes to
        // out/gala.
        const wxString folder = m_Dir.File("out/gala");
        EXPECT_EQ(u.showFile, folder + "/gala.tsl");
        EXPECT_EQ(u.libraryLocation, folder + "/Fixture Library/fixture.txt");
        EXPECT_EQ(u.customLibraryLocation, folder + "/Custom Fixture Library/fixture.txt");
        EXPECT_EQ(ReadText(folder + "/Fixture Library/other/a.txt"), "maker a, the other one\n");
        EXPECT_EQ(ReadText(u.showFile), "<Tessra version=\"4.0\"/>");
        // The second opening overwrites what the first unpacked.
        WriteText(std::string((folder + "/gala.tsl").utf8_str()), "changed");
    }
}

TEST_F(ShowArchiveTest, EntryRulesOfOpening)
{
    struct Case
    {
        const char* what;
        std::vector<Entry> entries;
        const char* show;          // below the unpack folder, "" for none
        const char* custom;        // below the unpack folder, "" for none
        std::size_t errors;
    };
    // No row expects an error, since these are rules for choosing among accepted entries. The last
    // match normally wins, so a.tsl and b.tsl give b.tsl. A custom fixture.txt is the exception
    // and is kept although z.txt follows it.
    const Case cases[] = {
        {"upper-case extension is no show", {{"gala.TSL", "x"}}, "", "", 0},
        {"the last show entry wins", {{"a.tsl", "a"}, {"b.tsl", "b"}}, "b.tsl", "", 0},
        {"custom folder without fixture.txt: its last file",
         {{"Custom Fixture Library/a.txt", "a"}, {"Custom Fixture Library/b.txt", "b"}}, "",
         "Custom Fixture Library/b.txt", 0},
        {"custom fixture.txt holds against later files",
         {{"Custom Fixture Library/fixture.txt", "f"}, {"Custom Fixture Library/z.txt", "z"}}, "",
         "Custom Fixture Library/fixture.txt", 0},
        {"a folder entry, then a file in it", {{"sub/", "", false, true}, {"sub/s.tsl", "s"}},
         "sub/s.tsl", "", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string archive = m_Dir.File("case.zip");
        WriteZip(archive, c.entries);
        const tsShowArchive::Unpacked u = tsShowArchive::Unpack(archive);
        const wxString folder = m_Dir.File("case") + "/";
        // Tests the first character, so "" in the table stands for an empty path and not for the
        // bare folder.
        EXPECT_EQ(u.showFile, *c.show ? folder + c.show : wxString());
        EXPECT_EQ(u.customLibraryLocation, *c.custom ? folder + c.custom : wxString());
        EXPECT_EQ(u.errors.size(), c.errors);
        // Each case unpacks to the same folder, so files left from one row would still lie there
        // in the next.
        wxFileName::Rmdir(m_Dir.File("case"), wxPATH_RMDIR_RECURSIVE);
    }
}

TEST_F(ShowArchiveTest, HostileEntriesWriteNothingOutsideTheUnpackFolder)
{
    wxFileName::Mkdir(m_Dir.File("zone/outside"), 0777, wxPATH_MKDIR_FULL);
    // A link that an earlier unpacking could not have left, planted beside the archive.
    wxFileName::Mkdir(m_Dir.File("zone/evil"), 0777, wxPATH_MKDIR_FULL);
    // The planted link sits in the folder that evil.zip unpacks to and leads to zone/outside. An
    // entry written through it would show up there, which the file listing below would find.
    ASSERT_EQ(symlink(m_Dir.File("zone/outside").c_str(), m_Dir.File("zone/evil/planted").c_str()),
              0);
    const std::string archive = m_Dir.File("zone/evil.zip");
    ASSERT_TRUE(wxCopyFile(DataDir("Shows") + "/hostile-published.zip", archive));
    const tsShowArchive::Unpacked u = tsShowArchive::Unpack(archive);
    // The absolute name lands inside as "tmp/...": the zip reader drops the leading slash.
    EXPECT_EQ(u.errors.size(), 6u);
    // A refused entry is skipped and the unpacking goes on, so good.tsl is still found and handed
    // back.
    EXPECT_FALSE(u.stopped);
    EXPECT_EQ(u.showFile, m_Dir.File("zone/evil/good.tsl"));
    wxArrayString outside;
    wxDir::GetAllFiles(m_Dir.File("zone/outside"), &outside);
    EXPECT_TRUE(outside.empty());
    EXPECT_FALSE(wxFileName::FileExists("/tmp/absolute-from-zip.txt"));
    struct stat st
    {
    };
    // lstat looks at the link itself. stat would follow it and also fail for a link whose target
    // is missing, so an unpacked link could go unnoticed.
    EXPECT_NE(lstat(m_Dir.File("zone/evil/link").c_str(), &st), 0) << "a link was unpacked";
    for (const wxString& e : u.errors)
    {
        EXPECT_TRUE(e.StartsWith("Refused zip entry '")) << e;
    }
    EXPECT_EQ(u.errors.back(), "Refused zip entry 'link': links are not unpacked.");
}

TEST_F(ShowArchiveTest, BrokenAndOversizedArchivesStopWithTheirMessage)
{
    const std::string notZip = m_Dir.File("notzip.zip");
    WriteText(notZip, "this is no zip archive at all");
    tsShowArchive::Unpacked u = tsShowArchive::Unpack(notZip);
    ASSERT_EQ(u.errors.size(), 1u);
    EXPECT_EQ(u.errors[0], "Cannot open ZIP");
    EXPECT_TRUE(u.showFile.empty());

    // A missing file gives the same message as a file that is no zip. With at(), an empty error
    // list raises an exception, which the test framework reports as a failure.
    EXPECT_EQ(tsShowArchive::Unpack(m_Dir.File("missing.zip")).errors.at(0), "Cannot open ZIP");

    // The show before the oversized entry is still handed back; the partial file goes.
    const std::string big = m_Dir.File("big.zip");
    WriteZip(big, {{"gala.tsl", "<Tessra version=\"4.0\"/>"},
                   {"Fixture Library/huge.txt", std::string(200000, 'x')},
                   {"after.txt", "never"}});
    // The big entry holds 200000 equal bytes, which deflate to far less than the limit of 100000.
    // The limit must therefore count unpacked bytes, not the size in the archive.
    u = tsShowArchive::Unpack(big, 100000);
    // Unlike a refused name, exceeding the limit ends the unpacking, so after.txt, which follows
    // the big entry, must not appear.
    EXPECT_TRUE(u.stopped);
    ASSERT_EQ(u.errors.size(), 1u);
    EXPECT_TRUE(u.errors[0].Contains("Fixture Library/huge.txt")) << u.errors[0];
    EXPECT_EQ(u.showFile, m_Dir.File("big/gala.tsl"));
    EXPECT_FALSE(wxFileName::FileExists(m_Dir.File("big/Fixture Library/huge.txt")));
    EXPECT_FALSE(wxFileName::FileExists(m_Dir.File("big/after.txt")));
}

TEST(ShowArchiveNames, SafeEntryPaths)
{
    // An empty result means refused. "." parts are dropped and backslashes become slashes, but a
    // ".." refuses the name even where it would stay inside, as in "a/../x". A single letter
    // before a colon counts as a drive, so "a:b/c" is refused while "ab:c/d" passes.
    const std::pair<const char*, const char*> cases[] = {
        {"gala.tsl", "gala.tsl"},
        {"Fixture Library/sub/x.txt", "Fixture Library/sub/x.txt"},
        {"./a/./b.txt", "a/b.txt"},
        {"a\\b.txt", "a/b.txt"},
        {"../x", ""},
        {"a/../x", ""},
        {"/etc/passwd", ""},
        {"c:x", ""},
        {"C:/x", ""},
        {"", ""},
        {"./", ""},
        {"a:b/c", ""}, // drive-relative
        {"ab:c/d", "ab:c/d"},
    };
    for (const auto& [name, expected] : cases)
    {
        EXPECT_EQ(tsShowArchive::SafeEntryPath(name), expected) << name;
    }
}

TEST(ShowArchiveSettings, LibraryLocationsOfAnArchiveHoldForThisRunOnly)
{
    wxFileConfig store(wxEmptyString, wxEmptyString, wxEmptyString, wxEmptyString,
                       wxCONFIG_USE_LOCAL_FILE);
    // A settings object and a store of its own, so gSettings and the program's configuration stay
    // as they are.
    tsSettings settings;
    settings.FixtureLibraryLocation = "/home/u/lib/fixture.txt";
    settings.CustomFixtureLibraryLocation = "";
    settings.SetLibraryLocationsForThisRun("/shows/gala/Fixture Library/fixture.txt",
                                           "/shows/gala/Custom Fixture Library/fixture.txt");
    EXPECT_EQ(settings.FixtureLibraryLocation, "/shows/gala/Fixture Library/fixture.txt");
    // The settings now hold the archive's paths, but the save must write the ones they replaced.
    settings.SavePathSettings(store);
    EXPECT_EQ(store.Read("FixtureLibraryLocation", "?"), "/home/u/lib/fixture.txt");
    // The default "?" separates a key written as empty from one not written at all.
    EXPECT_EQ(store.Read("CustomFixtureLibraryLocation", "?"), "");
    // A location the user then chooses is stored.
    settings.FixtureLibraryLocation = "/home/u/other/fixture.txt";
    // Each location is judged by itself: the library path was changed after the archive set it and
    // is stored, while the custom path still has the archive's value, so its earlier one is
    // written again.
    settings.SavePathSettings(store);
    EXPECT_EQ(store.Read("FixtureLibraryLocation", "?"), "/home/u/other/fixture.txt");
    EXPECT_EQ(store.Read("CustomFixtureLibraryLocation", "?"), "");
}

namespace
{
// Build must come first in each test, because Commands goes through the frame. File dialogs are
// answered from m_Choices and recorded in m_Requests; message boxes are answered and recorded by
// m_Sink.
class ShowVariantsTest : public main_frame_test::MainFrameFixture
{
protected:
    void Build()
    {
        BuildFrame();
        Commands().SetFileChooser(
            [this](const tsFileRequest& request)
            {
                // Recorded before the answer is chosen, so a cancelled dialog still counts and an
                // empty m_Requests proves that none was opened.
                m_Requests.push_back(request);
                if (m_Choices.empty())
                {
                    return wxString();
                }
                const wxString next = m_Choices.front();
                m_Choices.erase(m_Choices.begin());
                return next;
            });
        // Fixtures and groups as plain objects: their own loaders are tested elsewhere.
        tsShowSections& sections = Commands().Sections();
        for (const char* kind : {"Fixture", "Group"})
        {
            const wxString element = kind;
            // The section name is the element name plus "s", as in "Fixture" and "Fixtures". The
            // inner lambda captures element by value because the reader is used long after this
            // loop has ended.
            sections.SetReader(wxString(kind) + "s",
                               tsShowSections::PoolReader(element,
                                                          [element](const wxXmlNode&)
                                                          { return new showtest::Object(
                                                                element, element); }));
        }
    }
    tsShowCommands& Commands() { return m_Frame->GetShowCommands(); }
    // Each node added here outputs its universe with type 1, set by SetUniverse. Lookups in the
    // tests must use that type too, as in Find(3, 1).
    tsVEKNode* AddNode(unsigned id, const char* address, int universe)
    {
        tsVEKNode* node = tsNetworkItemFactory::CreateByClassName("tsVEKNodeBrisco");
        node->SetId(id);
        node->SetIpAddressText(address);
        node->SetName(wxString::Format("Node %u", id));
        OpenPool()->Add(node, false);
        SetUniverse(*node, universe);
        return node;
    }
    // Returns nullptr for an object without an output port. SetUniverse and UniverseOf use the
    // result unchecked, so they may be given nodes with at least one output.
    static tsOutputPortProperty* FirstOutput(kbObjectWithProperties& node)
    {
        for (kbProperty* p : node.GetProperties())
        {
            if (auto* port = dynamic_cast<tsOutputPortProperty*>(p))
            {
                return port;
            }
        }
        return nullptr;
    }
    static void SetUniverse(kbObjectWithProperties& node, int universe)
    {
        tsOutputPortSettings& v = FirstOutput(node)->EditSettings();
        v.mode = tsOutputPortProperty::Single;
        v.number[0] = universe;
        v.type[0] = 1;
    }
    static int UniverseOf(kbObjectWithProperties& node)
    {
        return FirstOutput(node)->Settings().number[0];
    }
    static std::size_t Count(const char* filter)
    {
        kbObjectWithPropertiesPool found;
        OpenPool()->GetFilteredObjects(&found, filter);
        return found.size();
    }
    // Follows the order of the pool; the tests rely on this when they take Nodes()[0] for the node
    // added first.
    static std::vector<tsVEKNode*> Nodes()
    {
        std::vector<tsVEKNode*> nodes;
        for (kbObjectWithProperties* o : OpenPool()->GetObjects())
        {
            if (auto* n = dynamic_cast<tsVEKNode*>(o))
            {
                nodes.push_back(n);
            }
        }
        return nodes;
    }
    /// The element names below the root, in file order, and each one's child count.
    static std::vector<std::pair<wxString, int>> Outline(const wxString& path)
    {
        wxXmlDocument doc(path);
        std::vector<std::pair<wxString, int>> outline;
        for (wxXmlNode* c = doc.GetRoot()->GetChildren(); c; c = c->GetNext())
        {
            int children = 0;
            for (wxXmlNode* g = c->GetChildren(); g; g = g->GetNext())
            {
                // Only elements count, so whitespace or other text between them does not change
                // the number.
                children += g->GetType() == wxXML_ELEMENT_NODE ? 1 : 0;
            }
            outline.emplace_back(c->GetName(), children);
        }
        return outline;
    }

    std::vector<wxString> m_Choices;
    std::vector<tsFileRequest> m_Requests;
};
} // namespace

TEST_F(ShowVariantsTest, PartialFileHoldsOnlyTheSelectedDevices)
{
    Build();
    // Nothing of the maker's selected: the message, and no file dialog.
    auto* fixture = new showtest::Object("Fixture", "Fixture", 4);
    OpenPool()->Add(fixture, false);
    // A selection is there, but it holds no network item, so the command must behave as if nothing
    // were selected.
    fixture->SetSelected(true, false);
    Commands().SavePartial();
    ASSERT_EQ(m_Sink.Shown().size(), 1u);
    EXPECT_EQ(m_Sink.Shown()[0].text, "Please first select one or more network items.");
    EXPECT_EQ(m_Sink.Shown()[0].caption, "Save Partial File");
    EXPECT_TRUE(m_Requests.empty());

    AddNode(11, "198.18.0.11", 3)->SetSelected(true, false);
    AddNode(12, "198.18.0.12", 4)->SetSelected(true, false);
    AddNode(13, "198.18.0.13", 5); // not selected
    // Given without an extension; the file is expected as "rig-a.tsl".
    m_Choices = {m_Home.File("rig-a")};
    Commands().SavePartial();
    ASSERT_EQ(m_Requests.size(), 1u);
    EXPECT_EQ(m_Requests[0].defaultFile, "NodeConfig.tsl");
    EXPECT_TRUE(m_Requests[0].save);
    const wxString written = m_Home.File("rig-a.tsl");
    ASSERT_TRUE(wxFileName::FileExists(written));
    const auto outline = Outline(written);
    ASSERT_EQ(outline.size(), 1u);
    // Two of the three nodes are selected. The fixture is still selected as well, yet no section
    // for it may appear.
    EXPECT_EQ(outline[0], (std::pair<wxString, int>{"NetworkItems", 2}));
    wxXmlDocument doc(written);
    EXPECT_EQ(doc.GetRoot()->GetName(), "Tessra");
    EXPECT_EQ(doc.GetRoot()->GetAttribute("version"), "4.0");
    EXPECT_FALSE(doc.GetRoot()->HasAttribute("read-only"));
    // The show's own path is not touched.
    EXPECT_TRUE(m_Frame->GetShow().Path().empty());
}

TEST_F(ShowVariantsTest, PartialLoadProgramsMatchingDevicesAndAddsTheRest)
{
    Build();
    AddNode(11, "198.18.0.11", 3)->SetSelected(true, false);
    AddNode(12, "198.18.0.12", 4)->SetSelected(true, false);
    m_Choices = {m_Home.File("rig.tsl")};
    Commands().SavePartial();
    const wxString partial = m_Home.File("rig.tsl");
    ASSERT_TRUE(wxFileName::FileExists(partial));

    // The rig changed since: node 11 now outputs universe 9, and its address moved.
    tsVEKNode* changed = Nodes()[0];
    SetUniverse(*changed, 9);
    changed->SetIpAddressText("198.18.0.111");
    // These counts are taken before the load, so the checks see just what the load itself adds,
    // shows or asks.
    const std::size_t before = Nodes().size();
    const std::size_t shownBefore = m_Sink.Shown().size();
    const std::size_t requestsBefore = m_Requests.size();

    // The path form asks nothing.
    Commands().LoadPartial(partial);
    EXPECT_EQ(m_Sink.Shown().size(), shownBefore);
    EXPECT_EQ(m_Requests.size(), requestsBefore);
    EXPECT_EQ(Nodes().size(), before) << "a matching device was added";
    EXPECT_EQ(UniverseOf(*changed), 3);
    // The universe lists the programmed device, not the file's copy that was deleted.
    const tsUniverse* three = tsUniverse::Find(3, 1);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->GetFixtures(), kbObjectWithPropertiesPool{changed});
    EXPECT_EQ(changed->GetIpAddressText(), "198.18.0.111") << "the address is no setting";
    EXPECT_EQ(changed->Session().GetOperation(), tsVEKNode::Write);

    // Into a show without those devices: both are added.
    m_Frame->ClearShow();
    Commands().LoadPartial(partial);
    // The nodes are fetched again, as the pointer kept in changed belonged to the cleared show.
    ASSERT_EQ(Nodes().size(), 2u);
    // An added device brings its address from the file, unlike the matched one above, which kept
    // 198.18.0.111.
    EXPECT_EQ(Nodes()[0]->GetIpAddressText(), "198.18.0.11");
    EXPECT_EQ(UniverseOf(*Nodes()[1]), 4);
}

TEST_F(ShowVariantsTest, PartialLoadQuestionsVersionAndReadOnlyShow)
{
    Build();
    AddNode(11, "198.18.0.11", 3)->SetSelected(true, false);
    m_Choices = {m_Home.File("rig.tsl")};
    Commands().SavePartial();
    const wxString partial = m_Home.File("rig.tsl");

    struct Case
    {
        const char* what;
        std::vector<int> answers; // Save Changes?, then the confirmation
        bool choosesFile;
        bool programs;
    };
    // The first row stops before a file is asked for, so there is no request and the universe
    // stays 9. The second chooses a file but declines the confirmation: one request, still 9. The
    // third goes through, and the universe becomes the file's 3.
    const Case cases[] = {
        {"Cancel at Save Changes?", {wxCANCEL}, false, false},
        {"No, then Cancel at the confirmation", {wxNO, wxCANCEL}, true, false},
        {"No, then OK", {wxNO, wxOK}, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        tsVEKNode* node = Nodes()[0];
        // Set back to 9 in each round, so a 3 at the end must come from this round's load.
        SetUniverse(*node, 9);
        for (int a : c.answers)
        {
            // The answers are queued before the load, since its message boxes take them in this
            // order while it runs.
            m_Sink.Answer(a);
        }
        m_Requests.clear();
        m_Choices = {partial};
        Commands().LoadPartial(wxString());
        EXPECT_EQ(m_Requests.size(), c.choosesFile ? 1u : 0u);
        EXPECT_EQ(UniverseOf(*node), c.programs ? 3 : 9);
        EXPECT_EQ(m_Sink.Shown().back().caption, "Load Partial File");
    }

    // A save chosen at Save Changes? that fails stops the load: the show is unnamed and the
    // name dialog is cancelled.
    SetUniverse(*Nodes()[0], 9);
    // Yes leads to a save that needs a name, and the empty m_Choices cancels that dialog. Had the
    // load gone on, its own file dialog would have been a second request.
    m_Sink.Answer(wxYES);
    m_Choices.clear();
    m_Requests.clear();
    Commands().LoadPartial(wxString());
    EXPECT_EQ(m_Requests.size(), 1u) << "only the save's name dialog";
    EXPECT_EQ(UniverseOf(*Nodes()[0]), 9);

    // Another version: the message, nothing merged.
    const std::string old = m_Home.File("old.tsl");
    std::string text = ReadText(partial);
    // 13 is the length of version="4.0". The search must succeed: replace would throw if find
    // returned npos.
    text.replace(text.find("version=\"4.0\""), 13, "version=\"3.0\"");
    WriteText(old, text);
    Commands().LoadPartial(old);
    EXPECT_EQ(m_Sink.Shown().back().text,
              "Wrong file version. Only Tessra Version 4 files can be opened");
    EXPECT_EQ(UniverseOf(*Nodes()[0]), 9);

    // A complete show file serves as a partial one: only its devices are merged.
    const std::string full = m_Home.File("full.tsl");
    SetUniverse(*Nodes()[0], 6);
    OpenPool()->Add(new showtest::Object("Group", "Group", 2), false);
    ASSERT_TRUE(m_Frame->GetShowCommands().Save(full));
    // The file holds universe 6, so the node is moved to 9 first to make the merge visible.
    SetUniverse(*Nodes()[0], 9);
    // Counted after the save, with the group both in the show and in the file. A merged group
    // would raise the count by one.
    const std::size_t groups = Count("GenericDescription==Group");
    Commands().LoadPartial(full);
    EXPECT_EQ(UniverseOf(*Nodes()[0]), 6);
    EXPECT_EQ(Count("GenericDescription==Group"), groups);
}

TEST_F(ShowVariantsTest, ReadOnlyShowProgramsNothingFromAPartialFile)
{
    Build();
    AddNode(11, "198.18.0.11", 3)->SetSelected(true, false);
    m_Choices = {m_Home.File("rig.tsl")};
    Commands().SavePartial();
    const std::string show = m_Home.File("locked.tsl");
    ASSERT_TRUE(m_Frame->GetShowCommands().Save(show));
    std::string text = ReadText(show);
    // Adds the attribute to the saved text and keeps version 4.0, so the file still loads as a
    // show and just its read-only state is new.
    text.replace(text.find("version=\"4.0\""), 13, "version=\"4.0\" read-only=\"yes\"");
    WriteText(show, text);
    m_Frame->GetShowCommands().Load(show);
    ASSERT_TRUE(m_Frame->GetShow().IsReadOnly());
    ASSERT_EQ(Nodes().size(), 1u);
    // The partial file holds universe 3, so a 9 that stays proves that nothing was merged.
    SetUniverse(*Nodes()[0], 9);
    Commands().LoadPartial(m_Home.File("rig.tsl"));
    EXPECT_EQ(m_Sink.Shown().back().text, "Nodes can't be programmed.");
    EXPECT_EQ(UniverseOf(*Nodes()[0]), 9);
}

TEST_F(ShowVariantsTest, ImportBringsTheChosenSectionsBesideTheShow)
{
    Build();
    tsUniverse::FindOrCreate(1, 0);
    tsUniverse::FindOrCreate(5, 1);
    OpenPool()->Add(new showtest::Object("Fixture", "Fixture", 4), false);
    OpenPool()->Add(new showtest::Object("Group", "Group", 2), false);
    AddNode(11, "198.18.0.11", 5);
    PumpEvents(50);
    const std::string path = m_Home.File("gala.tsl");
    ASSERT_TRUE(m_Frame->GetShowCommands().Save(path));

    // Cancel in the choice shows no file dialog.
    Commands().SetSectionChooser([] { return std::nullopt; });
    Commands().Import();
    EXPECT_TRUE(m_Requests.empty());

    // "Groups" alone brings only the groups.
    Commands().SetSectionChooser([] { return std::vector<wxString>{"Groups"}; });
    m_Choices = {path};
    Commands().Import();
    ASSERT_EQ(m_Requests.size(), 1u);
    EXPECT_EQ(m_Requests[0].message, "Open import file");
    // The file was saved with one group, so one import makes 1 + 1 = 2, while fixtures and
    // universes keep their counts.
    EXPECT_EQ(Count("GenericDescription==Group"), 2u);
    EXPECT_EQ(Count("GenericDescription==Fixture"), 1u);
    EXPECT_EQ(Count("GenericDescription==Universe"), 2u);

    // Everything, into itself: fixtures and network items double, universes do not.
    Commands().SetSectionChooser([] { return tsShowSections::ImportableSections(); });
    m_Choices = {path};
    Commands().Import();
    // The file still holds one object of each kind, whatever was imported since: fixtures go from
    // 1 to 2, groups from 2 to 3 and nodes from 1 to 2. The two universes are matched by number
    // and type and stay two.
    EXPECT_EQ(Count("GenericDescription==Fixture"), 2u);
    EXPECT_EQ(Count("GenericDescription==Group"), 3u);
    EXPECT_EQ(Nodes().size(), 2u);
    EXPECT_EQ(Count("GenericDescription==Universe"), 2u);
    EXPECT_EQ(m_Frame->GetShow().Path(), path) << "the show stays the open one";

    // A 3.0 file imports without a message.
    std::string text = ReadText(path);
    text.replace(text.find("version=\"4.0\""), 13, "version=\"3.0\"");
    const std::string old = m_Home.File("old.tsl");
    WriteText(old, text);
    // The show has no VLANs, so this also checks that choosing a section without objects brings no
    // message.
    Commands().SetSectionChooser([] { return std::vector<wxString>{"Fixtures", "VLANs"}; });
    const std::size_t shown = m_Sink.Shown().size();
    m_Choices = {old};
    Commands().Import();
    // One more fixture than the two before. The import accepts version 3.0, whereas LoadPartial
    // turns such a file away.
    EXPECT_EQ(Count("GenericDescription==Fixture"), 3u);
    EXPECT_EQ(m_Sink.Shown().size(), shown);
}
