/*
 * Takes a show through tsShowFile and back: a pool is built into an XML document, written to a
 * real file in a temporary folder, read, loaded section by section into a second pool and saved
 * again for a byte comparison. The fixture owns the section table, both pools and the folder, so
 * tests that use it share nothing. Most of them fill the pool with light test objects, and one
 * swaps in the standard table with real universes, network items and groups. The remaining tests
 * cover the status checks, file names, failed and interrupted saves, and the digest that has to
 * match the built show.
 */
#include "Show/tsShowFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/xml/xml.h>

#include "Object/kbPool.h"
#include "ReadOnlyFolder.h"
#include "ShowTestObject.h"
#include "support/TestPaths.h"
#include "TessraObjects/Fixtures/tsGroup.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "support/WxTest.h"

using namespace testing_support;
using showtest::Object;

namespace
{
// The order in which a built show must hold its sections. The empty show test compares by index,
// so a section added to or moved in the table has to change here too.
const char* const kSectionOrder[] = {"Universes", "NetworkItems",  "UsedFixtures", "Fixtures",
                                     "Groups",    "Scenes",        "DrawObjects",  "Tools",
                                     "Layouts",   "CurrentLayout", "VLANs",        "PSNTrackers"};

class tsShowFileTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureWxBase(); }
    void TearDown() override
    {
        // TearDown runs before the members are destroyed, so both pools are emptied while the
        // section table and the folder still exist.
        m_Pool.Clear(false, true);
        m_Loaded.Clear(false, true);
    }

    // The caller keeps no pointer: the new object is left to the pool. Element and description
    // differ for some kinds, as in "NetworkItem" and "Network Item".
    void Add(const char* element, const char* description, int id, const char* name)
    {
        m_Pool.Add(new Object(element, description, id, name), false);
    }
    // One object of every kind, the sorted kinds out of order.
    void FillEveryKind()
    {
        // Thirteen objects in all: three fixtures, three groups and one each of seven other kinds.
        // UsedFixtures, CurrentLayout and PSNTrackers get no object here.
        Add("Universe", "Universe", 7, "U7");
        Add("NetworkItem", "Network Item", 0, "Node A");
        for (int id : {3, 1, 2})
        {
            Add("Fixture", "Fixture", id, "F");
        }
        for (int id : {5, 2, 9})
        {
            Add("Group", "Group", id, "G");
        }
        Add("Scene", "Scene", 0, "S");
        Add("DrawObject", "Draw Object", 0, "D");
        Add("Tool", "Tool", 0, "T");
        Add("Layout", "Layout", 0, "L");
        Add("VLAN", "VLAN", 0, "V");
    }
    // Only the pool is set in the context. The error text is dropped, so a test that wants to look
    // at it calls Build and Write itself.
    bool Save(kbPool& pool, const std::string& path)
    {
        tsShowContext context;
        context.pool = &pool;
        const auto document = tsShowFile::Build(m_Sections, context);
        wxString error;
        return tsShowFile::Write(*document, path, error);
    }
    /// Saves the pool, loads that file into m_Loaded and saves it again: the two files must be
    /// the same. opened is the first file as read.
    void SaveLoadSave(tsShowFile::Opened& opened)
    {
        // The result goes out through a parameter because ASSERT macros need a void function. A
        // failed ASSERT leaves only this helper, hence the ASSERT_NO_FATAL_FAILURE around the
        // calls.
        const std::string first = m_Dir.File("first.tsl");
        ASSERT_TRUE(Save(m_Pool, first));
        opened = tsShowFile::Read(first);
        ASSERT_EQ(opened.status, tsShowFile::Status::Ok);
        tsShowContext context;
        context.pool = &m_Loaded;
        tsShowFile::LoadSections(*opened.document->GetRoot(), m_Sections, context, {});
        EXPECT_EQ(m_Loaded.GetCount(), m_Pool.GetCount());
        const std::string second = m_Dir.File("second.tsl");
        ASSERT_TRUE(Save(m_Loaded, second));
        // The files are compared rather than the pools, since sorted kinds may come back in
        // another order: fixtures added as 3, 1, 2 load as 1, 2, 3, yet both files list them by
        // ID.
        EXPECT_EQ(ReadFileText(first), ReadFileText(second));
    }

    // Not const: one test replaces the whole table, and loading can leave kept section content in
    // it, which a later Build or Digest then includes.
    tsShowSections m_Sections = showtest::Sections();
    kbPool m_Pool;
    kbPool m_Loaded;
    TempDir m_Dir;
};

std::vector<wxString> ChildNames(const wxXmlNode* node)
{
    std::vector<wxString> names;
    for (const wxXmlNode* c = node->GetChildren(); c != nullptr; c = c->GetNext())
    {
        // Text and comment nodes are passed over, so the result can be compared with a plain list
        // of section names.
        if (c->GetType() == wxXML_ELEMENT_NODE)
        {
            names.push_back(c->GetName());
        }
    }
    return names;
}

// Counts hidden files too, because a save's temporary files start with a dot. A folder that can't
// be opened gives 0, which fails the callers' checks.
std::size_t FilesIn(const std::string& folder)
{
    std::size_t n = 0;
    if (DIR* d = opendir(folder.c_str()))
    {
        while (dirent* e = readdir(d))
        {
            // Drops "." and "..": the first has nothing after its dot, the second has another dot
            // there. ".gala.tslAb12Cd" has a "g" in that place and counts.
            n += e->d_name[0] != '.' || (e->d_name[1] != '\0' && e->d_name[1] != '.') ? 1 : 0;
        }
        closedir(d);
    }
    return n;
}
} // namespace

TEST_F(tsShowFileTest, EmptyShowHasTheRootAndTwelveEmptySectionsInOrder)
{
    const std::string path = m_Dir.File("empty.tsl");
    ASSERT_TRUE(Save(m_Pool, path));
    const std::string text = ReadFileText(path);
    // With a start position of 0, rfind can match only at the very beginning, so this is a test
    // for a prefix.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << text;

    const tsShowFile::Opened opened = tsShowFile::Read(path);
    ASSERT_EQ(opened.status, tsShowFile::Status::Ok);
    const wxXmlNode* root = opened.document->GetRoot();
    EXPECT_EQ(root->GetName(), "Tessra");
    EXPECT_EQ(root->GetAttribute("version"), "4.0");
    EXPECT_FALSE(root->HasAttribute("read-only"));
    const std::vector<wxString> names = ChildNames(root);
    ASSERT_EQ(names.size(), 12u);
    for (std::size_t i = 0; i < 12; ++i)
    {
        EXPECT_EQ(names[i], kSectionOrder[i]);
    }
    for (const wxXmlNode* c = root->GetChildren(); c != nullptr; c = c->GetNext())
    {
        // An empty section is still written as an element, but with no child node at all, not even
        // text.
        EXPECT_EQ(c->GetChildren(), nullptr) << c->GetName();
    }
}

TEST_F(tsShowFileTest, EveryKindSavesLoadsAndSavesToTheSameFile)
{
    FillEveryKind();
    tsShowFile::Opened opened;
    ASSERT_NO_FATAL_FAILURE(SaveLoadSave(opened));

    // Fixtures and groups are written by ID whatever their pool order.
    const wxXmlNode* root = opened.document->GetRoot();
    for (const char* section : {"Fixtures", "Groups"})
    {
        SCOPED_TRACE(section);
        std::vector<int> ids;
        for (const wxXmlNode* s = root->GetChildren(); s != nullptr; s = s->GetNext())
        {
            if (s->GetName() != section)
            {
                continue;
            }
            for (const wxXmlNode* o = s->GetChildren(); o != nullptr; o = o->GetNext())
            {
                // The ID is read through the object's own loader, so the test doesn't depend on
                // how the ID is spelled in the XML.
                Object probe(o->GetName(), "");
                probe.LoadFromXml(const_cast<wxXmlNode*>(o));
                ids.push_back(probe.Id());
            }
        }
        // The section is a char pointer, so it is turned into a string to compare text and not
        // addresses. Pool order was 3, 1, 2 and 5, 2, 9.
        EXPECT_EQ(ids, (section == std::string("Fixtures") ? std::vector<int>{1, 2, 3}
                                                           : std::vector<int>{2, 5, 9}));
    }
}

TEST_F(tsShowFileTest, ChecksComeBeforeAnySection)
{
    struct Case
    {
        const char* name;
        std::string text;
        tsShowFile::Status status;
        // True only for the exact value "yes" on an accepted show; "YES" counts as not read-only,
        // and refused files report false.
        bool readOnly;
    };
    const std::string ok = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const Case cases[] = {
        {"show", ok + "<Tessra version=\"4.0\"><Universes/></Tessra>", tsShowFile::Status::Ok,
         false},
        {"read-only", ok + "<Tessra version=\"4.0\" read-only=\"yes\"/>", tsShowFile::Status::Ok,
         true},
        {"read-only other value", ok + "<Tessra version=\"4.0\" read-only=\"YES\"/>",
         tsShowFile::Status::Ok, false},
        {"version 3.0", ok + "<Tessra version=\"3.0\"><Universes/></Tessra>",
         tsShowFile::Status::WrongVersion, false},
        {"no version", ok + "<Tessra/>", tsShowFile::Status::WrongVersion, false},
        {"other root", ok + "<Show version=\"4.0\"/>", tsShowFile::Status::WrongRoot, false},
        {"truncated", ok + "<Tessra version=\"4.0\"><Universes>", tsShowFile::Status::NotXml,
         false},
        {"not xml", "PK\x03\x04 zip bytes", tsShowFile::Status::NotXml, false},
        {"empty", "", tsShowFile::Status::NotXml, false},
        {"too deep", ok + "<Tessra version=\"4.0\">" + std::string(5000, '<') + "a>",
         tsShowFile::Status::NotXml, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const tsShowFile::Opened opened = tsShowFile::Parse(c.text.data(), c.text.size());
        EXPECT_EQ(opened.status, c.status);
        EXPECT_EQ(opened.readOnly, c.readOnly);
        // The section import reads any version, so a wrong one still hands its document.
        EXPECT_EQ(opened.document != nullptr, c.status == tsShowFile::Status::Ok ||
                                                  c.status == tsShowFile::Status::WrongVersion);
        if (c.status == tsShowFile::Status::NotXml)
        {
            EXPECT_FALSE(opened.error.empty());
        }
    }
    // NoFile can come only from Read, as Parse is handed bytes and never sees a path.
    EXPECT_EQ(tsShowFile::Read(m_Dir.File("missing.tsl")).status, tsShowFile::Status::NoFile);
}

TEST_F(tsShowFileTest, SectionsLoadInFileOrderAndUnknownOnesAreSkipped)
{
    const std::string text =
        "<Tessra version=\"4.0\"><Groups><Group GenericID=\"1\"/></Groups><Extra/>"
        "<Universes><Universe/></Universes><Groups><Group/></Groups></Tessra>";
    const tsShowFile::Opened opened = tsShowFile::Parse(text.data(), text.size());
    ASSERT_EQ(opened.status, tsShowFile::Status::Ok);
    tsShowContext context;
    context.pool = &m_Loaded;
    std::vector<int> progress;
    tsShowFile::LoadSections(*opened.document->GetRoot(), m_Sections, context,
                             [&](int value, const wxString&) { progress.push_back(value); });
    // The number belongs to the section and isn't a running count: Groups reports 60, Universes
    // 10, then the second Groups 60 again. Extra is unknown and reports nothing, so a progress
    // display may see the value go down.
    EXPECT_EQ(progress, (std::vector<int>{60, 10, 60}));
    // Two groups and one universe: a section that appears twice is loaded both times.
    ASSERT_EQ(m_Loaded.GetCount(), 3u);
    EXPECT_EQ(m_Loaded.GetObjects()[0]->GetElementName(), "Group");
    EXPECT_EQ(m_Loaded.GetObjects()[1]->GetElementName(), "Universe");
}

TEST(tsShowFileNames, FileNameRuleAndExtension)
{
    struct Case
    {
        const char* path;
        // A path without an extension still needs a name, and so does a bare ".tsl". Any extension
        // will do, so "/shows/gala.xml" passes.
        bool needsName;
        // The extension is added unless the path already ends in exactly ".tsl". Case matters, so
        // "gala.TSL" becomes "gala.TSL.tsl", and "gala.xml" keeps its old ending in front of the
        // new one.
        const char* written;
    };
    const Case cases[] = {
        {"", true, ".tsl"},
        {"/shows/gala", true, "/shows/gala.tsl"},
        {".tsl", true, ".tsl"},
        {"/shows/gala.tsl", false, "/shows/gala.tsl"},
        {"/shows/gala.xml", false, "/shows/gala.xml.tsl"},
        {"/shows/gala.TSL", false, "/shows/gala.TSL.tsl"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(tsShowFile::NeedsFileName(c.path), c.needsName);
        EXPECT_EQ(tsShowFile::WithExtension(c.path), c.written);
    }
}

TEST_F(tsShowFileTest, FailedWriteLeavesTheOldFileAndNoTemporaryFile)
{
    const std::string folder = m_Dir.File("shows");
    mkdir(folder.c_str(), 0700);
    const std::string path = folder + "/gala.tsl";
    ASSERT_TRUE(WriteFileText(path, "old show"));
    // Differs from the 0644 that a new file gets under the common umask 022, so the check after
    // the real save can tell a kept mode from a fresh one.
    chmod(path.c_str(), 0640);
    FillEveryKind();
    {
        // Lives only in this block: the save further down writes to the same folder and needs it
        // writable again.
        showtest::ReadOnlyFolder readOnly(folder);
        tsShowContext context;
        context.pool = &m_Pool;
        const auto document = tsShowFile::Build(m_Sections, context);
        wxString error;
        EXPECT_FALSE(tsShowFile::Write(*document, path, error));
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(ReadFileText(path), "old show");
    // Only gala.tsl itself; a temporary file left by the failed write would make it 2.
    EXPECT_EQ(FilesIn(folder), 1u);

    // Written for real, the new show replaces the old file and keeps its mode.
    ASSERT_TRUE(Save(m_Pool, path));
    EXPECT_NE(ReadFileText(path), "old show");
    struct stat st
    {
    };
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask removes the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(FilesIn(folder), 1u);

    wxString error;
    tsShowContext context;
    // Write doesn't create missing parent folders; it reports failure.
    EXPECT_FALSE(tsShowFile::Write(*tsShowFile::Build(m_Sections, context),
                                   m_Dir.File("no/such/folder/x.tsl"), error));
}

TEST_F(tsShowFileTest, LandedKindsRoundTripThroughTheStandardSections)
{
    // Has to come before SaveLoadSave, which builds and loads with whatever table m_Sections holds
    // at that time.
    m_Sections = tsShowSections::Standard();
    for (const auto& [number, type] : {std::pair{7u, 0}, std::pair{3u, 1}})
    {
        auto* universe = new tsUniverse();
        universe->SetUniverseNumber(number);
        universe->SetUniverseType(type);
        universe->ApplyType();
        m_Pool.Add(universe, false);
    }
    m_Pool.Add(new tsNetworkItem(), false);
    for (unsigned id : {5u, 2u, 9u})
    {
        auto* group = new tsGroup();
        group->SetId(id);
        m_Pool.Add(group, false);
    }
    tsShowFile::Opened opened;
    ASSERT_NO_FATAL_FAILURE(SaveLoadSave(opened));
    // The file holds the groups by ID, so they load in that order.
    std::vector<wxString> groups;
    for (kbObjectWithProperties* o : m_Loaded.GetObjects())
    {
        if (o->GetElementName() == "Group")
        {
            // The real group class stores its ID under this property, and the values are compared
            // as text.
            groups.push_back(o->GetValueString("GenericGroupID"));
        }
    }
    EXPECT_EQ(groups, (std::vector<wxString>{"2", "5", "9"}));
}

TEST_F(tsShowFileTest, ASavesTemporaryFilesThatOutlivedTheirWriterGoAtTheNextSave)
{
    const std::string folder = m_Dir.File("stage");
    mkdir(folder.c_str(), 0700);
    const std::string path = folder + "/gala.tsl";
    // Left by killed saves of gala.tsl (one of them by a save of today's code: it had the
    // lock), a save of gala.tsl that is still writing, and files that only look alike.
    const std::vector<std::string> stale = {".gala.tslAb12Cd", ".gala.tslzzzzzz"};
    // Each name misses one condition for removal. The first fits the pattern of a dot, the
    // target's name and six characters, but will be locked. The next two have four and seven
    // characters after the name, ".other" belongs to another show, and the last has no leading
    // dot.
    const std::vector<std::string> kept = {".gala.tslWr1tng", ".gala.tsl.bak", ".gala.tslABCDEFG",
                                           ".other.tslAb12Cd", "gala.tslAb12Cd"};
    for (const std::string& name : stale)
    {
        ASSERT_TRUE(WriteFileText(folder + "/" + name, "<?xml version=\"1.0\"?><Tessra"));
    }
    for (const std::string& name : kept)
    {
        ASSERT_TRUE(WriteFileText(folder + "/" + name, "other"));
    }
    const int writing = open((folder + "/.gala.tslWr1tng").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(writing, 0);
    // A flock lock belongs to the open file description, so a second open of the same file finds
    // it taken even within this process. That lets the test play the other writer, as long as this
    // descriptor stays open until the checks are done.
    ASSERT_EQ(flock(writing, LOCK_EX), 0);
    // The link's name fits the pattern with its six characters, so only its being a link keeps it
    // off the list. Its target doesn't exist until the save below.
    symlink((folder + "/gala.tsl").c_str(), (folder + "/.gala.tslL1nked").c_str());

    std::vector<wxString> found;
    for (const wxString& f : tsShowFile::StaleTemporaries(path))
    {
        found.push_back(wxFileName(f).GetFullName());
    }
    // Directory order is not defined, so the names are sorted before the comparison.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<wxString>{".gala.tslAb12Cd", ".gala.tslzzzzzz"}));

    FillEveryKind();
    ASSERT_TRUE(Save(m_Pool, path));
    for (const std::string& name : stale)
    {
        EXPECT_FALSE(wxFileExists(folder + "/" + name)) << name;
    }
    for (const std::string& name : kept)
    {
        EXPECT_TRUE(wxFileExists(folder + "/" + name)) << name;
    }
    struct stat link
    {
    };
    // lstat looks at the link itself; stat would follow it to the gala.tsl just saved and succeed
    // for the wrong reason.
    EXPECT_EQ(lstat((folder + "/.gala.tslL1nked").c_str(), &link), 0);
    close(writing);
    // Every save leaves the target and nothing of its own.
    EXPECT_EQ(FilesIn(folder), 1u + kept.size() + 1u);
}

// The comparison with the saved show reduces each section's objects as they are written
// instead of building the show: it must give the number of the built show, for every kind
// of section, the sorted ones, kept ones and empty ones, and a change must still show.
TEST_F(tsShowFileTest, DigestIsTheDigestOfTheBuiltShow)
{
    // CurrentLayout holds panes and adds no pool object, which covers content that the section
    // table keeps from the loaded file.
    const std::string text = "<Tessra version=\"4.0\"><CurrentLayout><Pane name=\"Plan\" "
                             "dock=\"2\"/><Pane name=\"Log\"/></CurrentLayout></Tessra>";
    const tsShowFile::Opened opened = tsShowFile::Parse(text.data(), text.size());
    ASSERT_EQ(opened.status, tsShowFile::Status::Ok);
    tsShowContext context;
    context.pool = &m_Pool;
    // Builds anew on each call, so it reflects the pool and the kept sections at that moment.
    const auto built = [&]
    { return tsShowFile::DigestOf(*tsShowFile::Build(m_Sections, context)); };

    // Four states follow: empty, with kept panes, with objects, and with one changed name. Each
    // must match the built show and differ from the state before, so a digest that ignored a part
    // would be caught.
    const std::size_t empty = tsShowFile::Digest(m_Sections, context);
    EXPECT_EQ(empty, built());
    tsShowFile::LoadSections(*opened.document->GetRoot(), m_Sections, context, {});
    const std::size_t kept = tsShowFile::Digest(m_Sections, context);
    EXPECT_EQ(kept, built());
    EXPECT_NE(kept, empty);
    FillEveryKind();
    const std::size_t full = tsShowFile::Digest(m_Sections, context);
    EXPECT_EQ(full, built());
    EXPECT_NE(full, kept);
    // One value of one fixture.
    kbProperty* name = m_Pool.GetObjectsOfKind("Fixture")[1]->FindProperty("GenericName");
    ASSERT_NE(name, nullptr);
    name->SetValueFromVariant(wxVariant(wxString("Changed")));
    EXPECT_EQ(tsShowFile::Digest(m_Sections, context), built());
    EXPECT_NE(tsShowFile::Digest(m_Sections, context), full);
    m_Sections.ForgetKept();
}
