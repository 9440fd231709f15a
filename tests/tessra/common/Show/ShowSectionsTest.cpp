// The standard section table: every landed kind written and read through its own load and
// save, trackers kept whatever the reception, sections without a reader kept as the file had
// them, subsystems joining the table from outside, and a load served between the objects it
// reads.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include "Canvas/kbDrawObject.h"
#include "Canvas/kbDrawObjectLine.h"
#include "Canvas/kbDrawObjectRectangle.h"
#include "Canvas/kbDrawObjectText.h"
#include "Object/kbObjectXml.h"
#include "Object/kbPool.h"
#include "Object/kbUndoController.h"
#include "TessraObjects/Tracking/tsPSNController.h"
#include "TessraObjects/Tracking/tsPSNTracker.h"
#include "Show/tsShowFile.h"
#include "Show/tsShowSections.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Fixtures/tsFixtureLibrary.h"
#include "TessraObjects/Fixtures/tsGroup.h"
#include "TessraObjects/Scenes/tsScene.h"
#include "TessraObjects/Consoles/tsMA2NetworkItem.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/NetworkItems/tsNetworkItemFactory.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "TessraObjects/Switches/tsVEKSwitchPim.h"
#include "TessraObjects/Switches/tsVLAN.h"
#include "support/ScriptedMessageSink.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"

using namespace testing_support;

namespace
{
// One show: its pool, its library (set as the program's while the show is worked on) and
// its tracker listener, which is never started: reception stays off.
struct Show
{
    // The context stores the addresses of this object's own members, so a Show has to stay where
    // it was constructed: a copy's context would still lead to the first show's pool, library and
    // listener.
    Show()
    {
        library.SetLibraryPath(DataDir("Fixtures") + "/fixture.txt");
        library.SetCustomLibraryPath(wxString());
        context.pool = &pool;
        context.library = &library;
        context.psn = &psn;
    }
    // The pool is emptied by hand while the library and the tracker listener still exist. Left to
    // the implicit member destruction, both would go before the pool, since members are destroyed
    // in the reverse of their declaration order.
    ~Show()
    {
        pool.Clear(false, true);
        // Several shows live side by side and each Save or Load makes its own library the current
        // one. The global is reset just when it still points here, so that ending one show does
        // not take the library away from another.
        if (gFixtureLibrary == &library)
        {
            gFixtureLibrary = nullptr;
        }
    }
    // Writes the show and returns the text read back from disk, so callers compare what really
    // landed in the file. It leaves this show's library as the global one. The check is an EXPECT
    // because an ASSERT cannot be used in a function that returns a value.
    std::string Save(const tsShowSections& sections, const std::string& path)
    {
        gFixtureLibrary = &library;
        wxString error;
        EXPECT_TRUE(tsShowFile::Write(*tsShowFile::Build(sections, context), path, error)) << error;
        return ReadFileText(path);
    }
    // Reads the file into this show's pool and leaves this show's library as the global one. The
    // result of LoadSections is not looked at here; the test on served loads calls it directly
    // because it needs that result.
    void Load(const tsShowSections& sections, const std::string& path)
    {
        gFixtureLibrary = &library;
        const tsShowFile::Opened opened = tsShowFile::Read(path);
        // A failed ASSERT leaves this function but not the calling test, which runs on with
        // whatever the pool held before. It comes ahead of BeginUpdate, so an early exit cannot
        // leave an update open.
        ASSERT_EQ(opened.status, tsShowFile::Status::Ok) << path;
        pool.BeginUpdate();
        tsShowFile::LoadSections(*opened.document->GetRoot(), sections, context, {});
        pool.EndUpdate();
    }
    // Counts through a temporary result pool, using the same filter text the program's pool
    // understands, for example "GenericDescription==Group".
    std::size_t Count(const wxString& filter)
    {
        kbObjectWithPropertiesPool found;
        pool.GetFilteredObjects(&found, filter);
        return found.size();
    }

    // The declaration order matters: psn is constructed with the address of pool, so pool stands
    // before it and is also destroyed after it.
    kbPool pool;
    tsFixtureLibrary library;
    tsPSNController psn{&pool};
    tsShowContext context;
};

// A section of another program's kinds, with text, attributes and nesting to keep.
const char* const kKeptSections[][2] = {
    {"Scenes", "<Scene><Generic Name=\"Opening &amp; more\" ID=\"4\"/><Values>"
               "<Value Fixture=\"1\">128</Value></Values></Scene><Scene/>"},
    {"Tools", "<Tool><Generic Name=\"Fader\"/></Tool>"},
    {"Layouts", "<Layout><Generic Name=\"Layout 1\"/></Layout>"},
    {"CurrentLayout", "<Layout><Generic Name=\"Current\"/><Perspective>a|b</Perspective>"
                      "</Layout>"},
    {"VLANs", "<VLAN><Generic ID=\"10\" Name=\"Lighting\"/></VLAN>"},
};

// Wraps the given section elements in a minimal show: the XML declaration, then one root element.
// The text goes in as it is, so callers must pass well-formed XML with its special characters
// already escaped.
std::string FileWith(const std::string& sections)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Tessra version=\"4.0\">" + sections +
           "</Tessra>\n";
}

// The section element as the toolkit writes it, without indentation; "" when it is empty.
wxString SectionText(const std::string& path, const char* element)
{
    // The three special results stay distinguishable: "(unreadable)" for a file that does not
    // open, "(missing)" for a section that is not there, and an empty text for a section element
    // without children. Tests below rely on the last two being different.
    const tsShowFile::Opened opened = tsShowFile::Read(path);
    if (opened.status != tsShowFile::Status::Ok)
    {
        return "(unreadable)";
    }
    for (wxXmlNode* s = opened.document->GetRoot()->GetChildren(); s != nullptr; s = s->GetNext())
    {
        if (s->GetName() == element)
        {
            if (s->GetChildren() == nullptr)
            {
                return "";
            }
            wxXmlDocument alone;
            // The document takes ownership of its root and deletes it, while the original node
            // still belongs to the opened file. Hence the copy, which brings the attributes and
            // children along but not the following sections.
            alone.SetRoot(new wxXmlNode(*s));
            wxStringOutputStream out;
            alone.Save(out, wxXML_NO_INDENTATION);
            // Saving puts the XML declaration on a first line of its own. Cutting up to the first
            // line break removes it, and Trim takes off the line end behind the element, leaving
            // text such as <Tools><Tool/></Tools>.
            return out.GetString().AfterFirst('\n').Trim();
        }
    }
    return "(missing)";
}

// Holds two independent shows: m_Saved is filled by hand and written, m_Loaded reads the files.
// Comparing what both write shows whether a kind survives the way through the file.
class ShowSectionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureWxBase();
        // Drawing objects reach their pool and undo controller through this static setting, not
        // through the show they belong to. It starts on m_Saved; a test that loads drawing objects
        // into another show has to switch it first.
        kbDrawObject::SetServices(&m_Saved.pool, &m_Undo);
    }
    // Runs before the fixture's members are destroyed, so the static setting no longer points at a
    // pool or undo controller by the time these go.
    void TearDown() override { kbDrawObject::SetServices(nullptr, nullptr); }

    // Objects of every kind the program has, the sorted kinds out of order.
    void FillEveryLandedKind()
    {
        kbPool& pool = m_Saved.pool;
        gFixtureLibrary = &m_Saved.library;
        // The numbers go in descending, 7 before 3, each with a different type, so that both the
        // order and the type have to come through the file.
        for (const auto& [number, type] : {std::pair{7u, 0}, std::pair{3u, 1}})
        {
            auto* universe = new tsUniverse();
            universe->SetUniverseNumber(number);
            universe->SetUniverseType(type);
            universe->ApplyType();
            pool.Add(universe, false);
        }
        pool.Add(new tsNetworkItem(), false);
        // Guards the call to front() below. It ends this helper alone; the test that called it
        // continues with a partly filled pool.
        ASSERT_FALSE(tsNetworkItemFactory::Models().empty());
        pool.Add(tsNetworkItemFactory::CreateModel(tsNetworkItemFactory::Models().front()), false);
        // Added as 5, 2, 9; the round trip test expects to find them as 2, 5, 9 after loading.
        for (unsigned id : {5u, 2u, 9u})
        {
            auto* group = new tsGroup();
            group->SetId(id);
            pool.Add(group, false);
        }
        auto* line = new kbDrawObjectLine();
        line->SetPosition(100, -50, false);
        pool.Add(line, false);
        auto* rectangle = new kbDrawObjectRectangle();
        rectangle->m_Name.SetValue("Stage");
        pool.Add(rectangle, false);
        auto* text = new kbDrawObjectText();
        text->m_Name.SetValue("FOH");
        pool.Add(text, false);
        for (std::uint32_t id : {4u, 1u})
        {
            // The trackers are handed over to the listener, which owns them from then on, instead
            // of being added to the pool by the test. ID 4 goes in before ID 1, and the round trip
            // test expects that order to be kept.
            auto tracker = std::make_unique<tsPSNTracker>(id);
            tracker->SetName(id == 4 ? "Alice" : "Bob");
            tracker->SetPosition({1.5f, 2.0f, -0.25f});
            // As loaded from a show: a live status would come back as "loaded from file".
            tracker->SetStatus(0);
            m_Saved.psn.AddTracker(std::move(tracker));
        }
    }

    // Destruction runs from the bottom up: the directory, then both shows, and last the undo
    // controller and the message sink, which therefore outlive the pools.
    ScriptedMessageSink m_Sink;
    kbUndoController m_Undo;
    Show m_Saved;
    Show m_Loaded;
    TempDir m_Dir;
};
} // namespace

// Saves a filled show, loads it into an empty one and saves again. Equal files alone would also
// pass if a kind were lost on the first save, so the loaded objects are counted against what was
// put in as well.
TEST_F(ShowSectionsTest, EveryLandedKindSavesLoadsAndSavesToTheSameFile)
{
    FillEveryLandedKind();
    const tsShowSections sections = tsShowSections::Standard();
    const std::string first = m_Saved.Save(sections, m_Dir.File("first.tsl"));

    // The loaded drawing objects must find the pool they are loaded into, not the one they were
    // saved from, so the switch comes before the load.
    kbDrawObject::SetServices(&m_Loaded.pool, &m_Undo);
    m_Loaded.Load(sections, m_Dir.File("first.tsl"));
    const std::string second = m_Loaded.Save(sections, m_Dir.File("second.tsl"));
    EXPECT_EQ(first, second);

    struct Kind
    {
        const char* filter;
        std::size_t count;
    };
    const Kind kinds[] = {
        {"GenericDescription==Universe", 2},
        {"GenericDescription==Group", 3},
        {"GenericDescription==Draw Object", 3},
    };
    for (const Kind& k : kinds)
    {
        SCOPED_TRACE(k.filter);
        EXPECT_EQ(m_Loaded.Count(k.filter), k.count);
    }
    kbObjectWithPropertiesPool items;
    m_Loaded.pool.GetObjectsOfType(&items, "NetworkItem");
    // The plain network item and the one made from the factory's first model.
    EXPECT_EQ(items.size(), 2u);
    // Covers the kinds that are not counted one by one above: an object lost or doubled on loading
    // would make the two pools differ.
    EXPECT_EQ(m_Loaded.pool.GetCount(), m_Saved.pool.GetCount());
    std::vector<wxString> fixtureIds;
    std::vector<wxString> groupIds;
    for (kbObjectWithProperties* o : m_Loaded.pool.GetObjects())
    {
        if (auto* f = dynamic_cast<tsFixture*>(o))
        {
            EXPECT_NE(f->GetLibraryFixture(), nullptr);
            fixtureIds.push_back(o->GetValueString("GenericID"));
        }
        if (o->GetElementName() == "Group")
        {
            groupIds.push_back(o->GetValueString("GenericGroupID"));
        }
    }
    EXPECT_EQ(groupIds, (std::vector<wxString>{"2", "5", "9"}));
    // Reception was never on, and the trackers came back all the same.
    ASSERT_EQ(m_Loaded.psn.Trackers().size(), 2u);
    // Alice has ID 4 and Bob has ID 1, so this also shows that trackers keep the order they were
    // added in, unlike the groups.
    EXPECT_EQ(m_Loaded.psn.Trackers()[0]->Name(), "Alice");
    EXPECT_FALSE(m_Loaded.psn.IsActive());
}

TEST_F(ShowSectionsTest, SectionsNoReaderTakesAreWrittenBackAsTheyCame)
{
    const tsShowSections sections = tsShowSections::Standard();
    // Only the sections no subsystem reads yet (one that joins the table takes its own).
    std::vector<std::pair<const char*, const char*>> kept;
    std::string body;
    for (const auto& [element, content] : kKeptSections)
    {
        // Find is dereferenced unchecked, so each name in kKeptSections has to be a section of the
        // standard table, with or without a reader.
        if (!sections.ReaderOf(*sections.Find(element)))
        {
            kept.emplace_back(element, content);
            body += std::string("<") + element + ">" + content + "</" + element + ">";
        }
    }
    // Without this, a table that had readers for all these sections would leave the loops below
    // with nothing to check and the test would pass on no evidence.
    ASSERT_FALSE(kept.empty());
    // A section standing twice keeps both parts.
    body += "<Tools><Tool><Generic Name=\"Second\"/></Tool></Tools>";
    const std::string path = m_Dir.File("other.tsl");
    ASSERT_TRUE(WriteFileText(path, FileWith(body)));
    m_Loaded.Load(sections, path);
    // Content that no reader takes must not turn into objects; it is carried along beside the
    // pool.
    EXPECT_EQ(m_Loaded.pool.GetCount(), 0u);

    const std::string again = m_Dir.File("again.tsl");
    m_Loaded.Save(sections, again);
    for (const auto& [element, content] : kept)
    {
        SCOPED_TRACE(element);
        // The expected section is put through a file and SectionText too. Both sides then pass the
        // same parser and writer, and differences in quoting or escaping cannot make the
        // comparison fail.
        const std::string alone = m_Dir.File(std::string(element) + ".tsl");
        std::string expected = std::string("<") + element + ">" + content;
        // The file had two Tools elements. They are expected as one element holding both tools in
        // file order: Fader first, then Second.
        if (element == std::string("Tools"))
        {
            expected += "<Tool><Generic Name=\"Second\"/></Tool>";
        }
        ASSERT_TRUE(WriteFileText(alone, FileWith(expected + "</" + element + ">")));
        EXPECT_EQ(SectionText(again, element), SectionText(alone, element));
        EXPECT_NE(SectionText(again, element), "");
        // Looks for the beginning of the content itself, for instance "<Tool><G" for Tools. An
        // element that had kept its name but lost its children would not contain that.
        EXPECT_NE(SectionText(again, element).Find(wxString::FromUTF8(content).Left(8)),
                  wxNOT_FOUND);
    }

    // A copy of the table writes the same show; a new show drops what was kept.
    const tsShowSections copy = sections;
    EXPECT_EQ(ReadFileText(again), m_Loaded.Save(copy, m_Dir.File("copy.tsl")));
    // The copy is told to forget, yet the next save goes through the original table. That its
    // sections come out empty shows that copies share what was kept.
    copy.ForgetKept();
    const std::string fresh = m_Dir.File("fresh.tsl");
    m_Loaded.Save(sections, fresh);
    for (const auto& [element, content] : kept)
    {
        // An empty text, not "(missing)": the section element itself is still written, just
        // without children.
        EXPECT_EQ(SectionText(fresh, element), "") << element;
    }
}

// The two files have no section in common. If kept content piled up from load to load, the Layouts
// of the first would show up again in a show that came entirely from the second.
TEST_F(ShowSectionsTest, TheNextLoadReplacesWhatWasKept)
{
    const tsShowSections sections = tsShowSections::Standard();
    const std::string a = m_Dir.File("a.tsl");
    const std::string b = m_Dir.File("b.tsl");
    // Layouts and tools are read only through what the main window joins: kept here.
    ASSERT_TRUE(
        WriteFileText(a, FileWith("<Layouts><Layout><Generic Name=\"A\"/></Layout></Layouts>")));
    ASSERT_TRUE(WriteFileText(b, FileWith("<Tools><Tool/></Tools>")));
    m_Loaded.Load(sections, a);
    m_Loaded.Load(sections, b);
    const std::string saved = m_Dir.File("saved.tsl");
    m_Loaded.Save(sections, saved);
    EXPECT_EQ(SectionText(saved, "Layouts"), "");
    EXPECT_EQ(SectionText(saved, "Tools"), "<Tools><Tool/></Tools>");
}

TEST_F(ShowSectionsTest, JoinedSectionsReachTablesMadeBeforeAndAfter)
{
    const tsShowSections before = tsShowSections::Standard();
    int read = 0;
    // The joined entry belongs to the class and not to one table, and its reader holds a reference
    // to the local counter. It has to be unjoined before the counter goes out of scope.
    ASSERT_TRUE(tsShowSections::Join(
        "Layouts",
        [](wxXmlNode* section, tsShowContext&)
        { section->AddChild(new wxXmlNode(wxXML_ELEMENT_NODE, "Layout")); },
        [&read](const wxXmlNode*, tsShowContext&) { ++read; }));
    const tsShowSections after = tsShowSections::Standard();
    // A table set up by hand (tests, tools) keeps its own.
    tsShowSections own = tsShowSections::Standard();
    int ownRead = 0;
    own.SetReader("Layouts", [&ownRead](const wxXmlNode*, tsShowContext&) { ++ownRead; });

    const std::string path = m_Dir.File("layouts.tsl");
    ASSERT_TRUE(WriteFileText(path, FileWith("<Layouts><Layout/></Layouts>")));
    const tsShowSections* const tables[] = {&before, &after, &own};
    for (const tsShowSections* t : tables)
    {
        m_Loaded.Load(*t, path);
    }
    // One call each through the tables made before and after joining. The third load goes to the
    // reader set by hand, which takes precedence over the joined one and counts separately.
    EXPECT_EQ(read, 2);
    EXPECT_EQ(ownRead, 1);
    const std::string saved = m_Dir.File("saved.tsl");
    // The reader took the section and added nothing to the pool, so the one Layout in this file is
    // the child that the joined writer creates.
    m_Loaded.Save(before, saved);
    EXPECT_EQ(SectionText(saved, "Layouts"), "<Layouts><Layout/></Layouts>");

    tsShowSections::Unjoin("Layouts");
    m_Loaded.Load(after, path);
    // The count stays at 2: unjoining also reaches a table that was made while the section was
    // joined.
    EXPECT_EQ(read, 2);
    // A name has to match a section of the table exactly. The table knows "Scenes", so joining
    // "Scene" is refused and the caller learns of it from the result.
    EXPECT_FALSE(tsShowSections::Join("Scene", {}, {}));
    EXPECT_FALSE(tsShowSections::Join("", {}, {}));

    // A joined reader alone leaves the built-in writer in place.
    ASSERT_TRUE(tsShowSections::Join("Tools", {}, [](const wxXmlNode*, tsShowContext&) {}));
    EXPECT_TRUE(before.WriterOf(*before.Find("Tools")));
    EXPECT_TRUE(before.ReaderOf(*before.Find("Tools")));
    tsShowSections::Unjoin("Tools");
    // With the reader gone, Tools is again a section whose content is kept and written back as it
    // came.
    EXPECT_FALSE(before.ReaderOf(*before.Find("Tools")));
}

// The kinds that need more than their own properties to come back: a fixture bound to a type
// of the library and patched, a group, a console item of its own class.
TEST_F(ShowSectionsTest, PatchedFixturesGroupsAndConsolesComeBackAsTheyWere)
{
    gFixtureLibrary = &m_Saved.library;
    kbLibFixture* bar = m_Saved.library.FindFixture("Test", "Bar", "3 Cells");
    ASSERT_NE(bar, nullptr);
    auto* fixture = new tsFixture();
    fixture->SetLibraryFixture(bar);
    fixture->SetId(12);
    ASSERT_TRUE(fixture->GetPatch().SetPatchTexts("s1.1, 20.B.17, -", nullptr));
    // The text is taken from the patch after parsing, not from the string typed above, so the
    // comparison further down does not depend on how the patch chooses to spell its addresses.
    const wxString patch = fixture->GetPatch().GetValueText();
    m_Saved.pool.Add(fixture, false);
    auto* group = new tsGroup();
    group->SetId(3);
    m_Saved.pool.Add(group, false);
    auto* console = new tsMA2NetworkItem();
    console->SetSessionName("Gala");
    m_Saved.pool.Add(console, false);

    const tsShowSections sections = tsShowSections::Standard();
    const std::string first = m_Saved.Save(sections, m_Dir.File("first.tsl"));
    // Two equal files could both lack the fixture's type, so the first is searched for it. On
    // failure the whole file is printed.
    EXPECT_NE(first.find("manufacturer=\"Test\""), std::string::npos) << first;
    m_Loaded.Load(sections, m_Dir.File("first.tsl"));
    EXPECT_EQ(m_Loaded.Save(sections, m_Dir.File("second.tsl")), first);

    ASSERT_EQ(m_Loaded.pool.GetCount(), 3u);
    tsFixture* loadedFixture = nullptr;
    tsMA2NetworkItem* loadedConsole = nullptr;
    for (kbObjectWithProperties* o : m_Loaded.pool.GetObjects())
    {
        // Keeps the first match and passes over later ones. The cast tests the real class, so a
        // console that came back as a plain network item leaves its pointer null.
        loadedFixture = loadedFixture != nullptr ? loadedFixture : dynamic_cast<tsFixture*>(o);
        loadedConsole =
            loadedConsole != nullptr ? loadedConsole : dynamic_cast<tsMA2NetworkItem*>(o);
    }
    ASSERT_NE(loadedFixture, nullptr);
    ASSERT_NE(loadedFixture->GetLibraryFixture(), nullptr);
    EXPECT_EQ(loadedFixture->GetValueString("GenericID"), "12");
    EXPECT_EQ(loadedFixture->GetPatch().GetValueText(), patch);
    ASSERT_NE(loadedConsole, nullptr) << "the console came back as another kind";
    EXPECT_EQ(loadedConsole->GetSessionName(), "Gala");
    EXPECT_EQ(m_Loaded.Count("GenericDescription==Group"), 1u);
}

TEST_F(ShowSectionsTest, VlansAndTheSwitchPortsLinkingThemComeBackAsTheyWere)
{
    // The file is written by hand, so the attribute names are pinned by the test and not merely by
    // agreement between this program's writer and reader. The switch stands before the VLAN that
    // its third port refers to.
    const std::string path = m_Dir.File("switches.tsl");
    ASSERT_TRUE(WriteFileText(
        path, FileWith("<NetworkItems><NetworkItem><Generic ID=\"4711\" Name=\"Pim\" "
                       "IP_Address=\"198.18.0.2\" Description=\"Network Item\" "
                       "Item_Type=\"VEK Tessra switchmarl Pim\"/><Port><Port_3 Mode=\"Normal\" "
                       "VLAN=\"12\" Type=\"0\"/><Port_5 Mode=\"Loop\" Partner=\"5\" Type=\"0\"/>"
                       "</Port></NetworkItem><NetworkItem><Generic Name=\"Dov\" "
                       "IP_Address=\"198.18.0.5\" Description=\"Network Item\" "
                       "Item_Type=\"VEK Tessra switchmarl Dov\"/><Port><Port_4 Mode=\"Filter\">"
                       "<Art-Net Filter=\"Enabled\"><Universe ID=\"3\" UniverseType=\"Art-Net\"/>"
                       "</Art-Net><MA-Net Filter=\"Blocked\"/></Port_4></Port></NetworkItem>"
                       "</NetworkItems><VLANs><VLAN><Generic VLAN=\"12\" Name=\"Video\" "
                       "Description=\"VLAN\" Color=\"rgb(0, 160, 80)\"/></VLAN></VLANs>")));
    const tsShowSections sections = tsShowSections::Standard();
    m_Loaded.Load(sections, path);
    tsVEKSwitchPim* pim = nullptr;
    tsVLAN* vlan = nullptr;
    for (kbObjectWithProperties* object : m_Loaded.pool.GetObjects())
    {
        pim = pim != nullptr ? pim : dynamic_cast<tsVEKSwitchPim*>(object);
        vlan = vlan != nullptr ? vlan : dynamic_cast<tsVLAN*>(object);
    }
    ASSERT_NE(pim, nullptr) << "the Pim came back as another kind";
    ASSERT_NE(vlan, nullptr);
    EXPECT_EQ(vlan->GetVlanId(), 12);
    // Port properties count from 0 while the file counts from 1: Port_3 is property 2 and Port_5
    // is property 4. The loop partner is a port number as in the file, so Partner "5" is read as
    // 5.
    EXPECT_EQ(pim->GetSwitchPortProperty(2)->GetVlanMembership(), vlan);
    // The link has to hold from both ends: the port knows its VLAN, and the VLAN lists the switch
    // as a member.
    EXPECT_TRUE(vlan->HasMember(pim));
    EXPECT_EQ(pim->GetSwitchPortProperty(4)->GetLoopPartner(), 5);

    const std::string once = m_Loaded.Save(sections, m_Dir.File("once.tsl"));
    Show again;
    again.Load(sections, m_Dir.File("once.tsl"));
    // Compares two files written by the program, not the hand-written one, whose layout and set of
    // attributes need not match what the program writes.
    EXPECT_EQ(again.Save(sections, m_Dir.File("twice.tsl")), once);
    // The comparison above would also hold if the first load had dropped something, so the saved
    // sections are searched for the values that stood in the hand-written file.
    const wxString vlans = SectionText(m_Dir.File("once.tsl"), "VLANs");
    EXPECT_NE(vlans.Find("VLAN=\"12\""), wxNOT_FOUND) << vlans;
    EXPECT_NE(vlans.Find("Name=\"Video\""), wxNOT_FOUND) << vlans;
    const wxString items = SectionText(m_Dir.File("once.tsl"), "NetworkItems");
    EXPECT_NE(items.Find("<Port_3 Mode=\"Normal\" VLAN=\"12\" Type=\"0\"/>"), wxNOT_FOUND) << items;
    EXPECT_NE(items.Find("<Universe ID=\"3\" UniverseType=\"Art-Net\"/>"), wxNOT_FOUND) << items;
    EXPECT_NE(items.Find("<MA-Net Filter=\"Blocked\"/>"), wxNOT_FOUND) << items;
}

// The comparison with the saved file writes a long list of fixtures or universes on several
// threads at once. With the program's own kinds it must give the number of the show as built
// whole, stay the same for a show read back from its own file (the same bytes) and for an
// edit undone, and change with every edit the file would show, wherever in the list it is.
TEST_F(ShowSectionsTest, ALargeShowsDigestIsTheDigestOfItsBuiltFile)
{
    gFixtureLibrary = &m_Saved.library;
    kbLibFixture* bar = m_Saved.library.FindFixture("Test", "Bar", "3 Cells");
    ASSERT_NE(bar, nullptr);
    // More than two threads' worth of each kind, not a whole number of the runs they take.
    constexpr unsigned kCount = 2 * 2048 + 300;
    std::vector<tsUniverse*> universes;
    std::vector<tsFixture*> fixtures;
    for (unsigned n = 1; n <= kCount; ++n)
    {
        auto* universe = new tsUniverse();
        // Index and number differ by one throughout this test: universes[i] has number i + 1 and
        // fixtures[i] has ID i + 1. The count is 2 * 2048 + 300 = 4396.
        universe->SetUniverseNumber(n);
        universe->SetName(wxString::Format("Stage %u", n));
        m_Saved.pool.Add(universe, false);
        universes.push_back(universe);
        auto* fixture = new tsFixture();
        fixture->SetLibraryFixture(bar);
        fixture->SetId(n);
        fixture->SetFixtureName(wxString::Format("Bar %u", n));
        // Addresses run from 1 to 500 and start over: fixture 499 gets 500, fixture 500 gets 1,
        // fixture 4396 gets 397. Address 511 is therefore free to serve as a real change in the
        // edits below.
        fixture->GetPatch().PatchPartToUniverse(0, *universe, wxString::Format("%u", n % 500 + 1));
        m_Saved.pool.Add(fixture, false);
        fixtures.push_back(fixture);
    }
    const tsShowSections sections = tsShowSections::Standard();
    tsShowContext& context = m_Saved.context;
    // Builds the whole document anew on each call, so it gives the reference number for the show
    // as it stands at that moment.
    const auto built = [&] { return tsShowFile::DigestOf(*tsShowFile::Build(sections, context)); };
    const std::size_t saved = tsShowFile::Digest(sections, context);
    EXPECT_EQ(saved, built());

    const std::string first = m_Saved.Save(sections, m_Dir.File("first.tsl"));
    m_Loaded.Load(sections, m_Dir.File("first.tsl"));
    // An ASSERT, because equal digests are to be expected only if both shows write the same bytes.
    ASSERT_EQ(m_Loaded.Save(sections, m_Dir.File("second.tsl")), first);
    EXPECT_EQ(tsShowFile::Digest(sections, m_Loaded.context), saved);
    // The load and save above left the other show's library as the global one. The edits below
    // work on fixtures bound to this show's library.
    gFixtureLibrary = &m_Saved.library;

    // fixtures[5] has ID 6 and fixtures[4394] has ID 4395, which is kCount - 1. The swap below
    // uses these numbers directly, so they must follow if the indexes change.
    tsFixture* early = fixtures[5];
    tsFixture* late = fixtures[kCount - 2];
    const struct
    {
        const char* name;
        std::function<void()> edit;
        std::function<void()> undo;
    } edits[] = {
        {"the last fixture's name", [&] { fixtures.back()->SetFixtureName("Renamed"); },
         [&] { fixtures.back()->SetFixtureName(wxString::Format("Bar %u", kCount)); }},
        {"a fixture's address in the middle",
         [&] { fixtures[kCount / 2]->GetPatch().PatchPartToUniverse(0, *universes[0], "511"); },
         [&]
         {
             // Has to rebuild exactly what the first loop set. The index is 4396 / 2 = 2198, so
             // the fixture has ID 2199 and its address was 2199 % 500 + 1 = 200.
             fixtures[kCount / 2]->GetPatch().PatchPartToUniverse(
                 0, *universes[kCount / 2], wxString::Format("%u", (kCount / 2 + 1) % 500 + 1));
         }},
        {"the IDs of an early and a late fixture swapped",
         [&]
         {
             early->SetId(kCount - 1);
             late->SetId(6);
         },
         [&]
         {
             late->SetId(kCount - 1);
             early->SetId(6);
         }},
        {"a late universe's name", [&] { universes[kCount - 3]->SetName("Moved"); },
         [&] { universes[kCount - 3]->SetName(wxString::Format("Stage %u", kCount - 2)); }},
    };
    // Each edit is undone before the next, so every round starts from the saved state and an undo
    // that restores too little is caught in its own round.
    for (const auto& e : edits)
    {
        SCOPED_TRACE(e.name);
        e.edit();
        const std::size_t edited = tsShowFile::Digest(sections, context);
        EXPECT_NE(edited, saved);
        // Being different is not enough: the digest of the edited show must still be the one of
        // its built file.
        EXPECT_EQ(edited, built());
        e.undo();
        EXPECT_EQ(tsShowFile::Digest(sections, context), saved);
    }
}

// A load served between the objects it reads (the window answering inside a long section)
// serves once before each object of every section that has a reader, and reads what the
// load without serving reads. A serve that answers false (the box's Cancel, a close signal)
// stops the load at that object: nothing of the file is read after it, whichever section it
// falls in, and the load says it did not complete.
TEST_F(ShowSectionsTest, AServedLoadServesBeforeEachObjectAndStopsWhereAServeSaysSo)
{
    FillEveryLandedKind();
    kbLibFixture* bar = m_Saved.library.FindFixture("Test", "Bar", "3 Cells");
    ASSERT_NE(bar, nullptr);
    for (unsigned id : {4u, 1u, 3u})
    {
        auto* fixture = new tsFixture();
        fixture->SetLibraryFixture(bar);
        fixture->SetId(id);
        m_Saved.pool.Add(fixture, false);
    }
    for (unsigned id : {2u, 1u})
    {
        auto* scene = new tsScene();
        scene->SetId(id);
        m_Saved.pool.Add(scene, false);
    }
    for (int id : {12, 30})
    {
        // The VLANs, scenes and fixtures are added here because FillEveryLandedKind has none of
        // them, and sections with several objects are needed to stop partway.
        auto* vlan = new tsVLAN(&m_Saved.pool);
        vlan->SetVlanId(id);
        m_Saved.pool.Add(vlan, false);
    }
    const std::string path = m_Dir.File("served.tsl");
    const std::string unserved = m_Saved.Save(tsShowSections::Standard(), path);

    // Per section with a reader, the objects the file holds there (std::string: a failure
    // prints the names).
    std::map<std::string, int> objects;
    const tsShowSections standard = tsShowSections::Standard();
    {
        const tsShowFile::Opened opened = tsShowFile::Read(path);
        ASSERT_EQ(opened.status, tsShowFile::Status::Ok);
        for (wxXmlNode* s = opened.document->GetRoot()->GetChildren(); s != nullptr;
             s = s->GetNext())
        {
            const tsShowSections::Section* section = standard.Find(s->GetName());
            // A section without a reader is kept whole, with no objects read from it, so no serve
            // is expected there and it gets no entry.
            if (section == nullptr || !standard.ReaderOf(*section))
            {
                continue;
            }
            for (wxXmlNode* c = s->GetChildren(); c != nullptr; c = c->GetNext())
            {
                // Text and comment nodes between the elements add nothing; the count has to match
                // the objects a reader goes through.
                objects[s->GetName().ToStdString()] += c->GetType() == wxXML_ELEMENT_NODE ? 1 : 0;
            }
        }
    }
    for (const char* kind : {"Universes", "NetworkItems", "UsedFixtures", "Fixtures", "Groups",
                             "Scenes", "DrawObjects", "VLANs", "PSNTrackers"})
    {
        // UsedFixtures gets no objects of its own in this test; its entries come from the library
        // type that the three fixtures are bound to.
        EXPECT_GT(objects[kind], 0) << kind << " has no objects to serve between";
    }

    // The standard readers, each telling which section is read.
    std::string reading;
    tsShowSections sections = tsShowSections::Standard();
    for (const auto& [element, count] : objects)
    {
        // The reader is taken from the standard table, which stays unchanged, and copied into the
        // wrapper. Fetching it from the table being altered could make the wrapper call itself.
        const tsShowSections::Reader reader = standard.ReaderOf(*standard.Find(element));
        sections.SetReader(element,
                           [&reading, reader, name = element](wxXmlNode* s, tsShowContext& c)
                           {
                               reading = name;
                               reader(s, c);
                               // Clearing the name after each section lets the serve below notice
                               // a call that comes when no reader is running.
                               reading.clear();
                           });
    }
    struct Read
    {
        bool complete = false;
        std::map<std::string, int> served;
        // The trackers are pool objects too.
        std::size_t poolAtStop = 0;
    };
    // Loads the file into show, served at every object; the serve in the section stopIn
    // answers false at its stopAt-th object.
    const auto load = [&](Show& show, const std::string& stopIn, int stopAt)
    {
        Read read;
        gFixtureLibrary = &show.library;
        const tsShowFile::Opened opened = tsShowFile::Read(path);
        show.pool.BeginUpdate();
        {
            // Serving lasts as long as this object lives, so the inner block limits it to the
            // load. The interval of zero leaves no waiting time between serves, which the exact
            // counts per object depend on.
            kbXmlDigestServe serving(
                [&]
                {
                    EXPECT_FALSE(reading.empty()) << "served outside a section's reader";
                    // The counter is raised inside the condition for the section to stop in, and
                    // in the second branch for the others, so a serve counts once. With a stop at
                    // object 3 of Groups, the calls count 1 and 2 and go on, and the third answers
                    // false.
                    if (reading == stopIn && ++read.served[reading] == stopAt)
                    {
                        // Noted before the object served for is read. If the pool is larger after
                        // the load, something was read in spite of the stop.
                        read.poolAtStop = show.pool.GetCount();
                        return false;
                    }
                    if (reading != stopIn)
                    {
                        ++read.served[reading];
                    }
                    return true;
                },
                std::chrono::milliseconds(0));
            read.complete =
                tsShowFile::LoadSections(*opened.document->GetRoot(), sections, show.context, {});
        }
        show.pool.EndUpdate();
        return read;
    };

    {
        kbDrawObject::SetServices(&m_Loaded.pool, &m_Undo);
        const Read read = load(m_Loaded, std::string(), 0);
        EXPECT_TRUE(read.complete);
        // Compares whole maps, so a section served too often, too rarely or unexpectedly fails
        // here.
        EXPECT_EQ(read.served, objects);
        EXPECT_EQ(m_Loaded.Save(standard, m_Dir.File("loaded.tsl")), unserved);
    }
    // Each section is stopped at its first and at its last object. The set merges the two where a
    // section holds one object, so that case runs once; the two universes give stops at 1 and 2.
    for (const auto& [element, count] : objects)
    {
        // At the first object, and inside the section where it holds more than one.
        for (const int at : std::set<int>{1, count})
        {
            SCOPED_TRACE(element + " stopped at object " + std::to_string(at) + " of " +
                         std::to_string(count));
            // A new show per run, so the pool starts empty and its count tells what this one load
            // has read.
            Show show;
            kbDrawObject::SetServices(&show.pool, &m_Undo);
            const Read read = load(show, element, at);
            EXPECT_FALSE(read.complete);
            // Guards the at() below, which would throw if the section had not been served at all.
            ASSERT_EQ(read.served.count(element), 1u);
            EXPECT_EQ(read.served.at(element), at) << "served on after the stop";
            // The sections before it read whole, none after it.
            bool before = true;
            // The order of the table is taken as the order of loading: up to the stopped section
            // the full counts are expected, behind it zero. Sections that are not in objects have
            // no reader or no content and are passed over.
            for (const tsShowSections::Section& other : standard.Sections())
            {
                const std::string name = other.element.ToStdString();
                if (name == element)
                {
                    before = false;
                }
                else if (objects.count(name) != 0)
                {
                    const auto served = read.served.find(name);
                    EXPECT_EQ(served != read.served.end() ? served->second : 0,
                              before ? objects.at(name) : 0)
                        << name;
                }
            }
            EXPECT_EQ(show.pool.GetCount(), read.poolAtStop) << "read on after the stop";
        }
    }
    // The last show of the loop is already destroyed, so the drawing objects' setting is brought
    // back to a pool that still exists.
    kbDrawObject::SetServices(&m_Saved.pool, &m_Undo);
}
