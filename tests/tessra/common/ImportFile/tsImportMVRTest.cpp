#include "ImportFile/tsImportMVR.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>
#include <wx/zipstrm.h>

#include "ImportFile/tsImportRun.h"
#include "TessraObjects/Fixtures/tsIdAllocator.h"
#include "tessra/common/ImportFile/ImportShow.h"

using namespace testing_support;

namespace
{
struct MvrEntry
{
    std::string name;
    std::string data;
    bool link = false;
};

void WriteMvrZip(const std::string& path, const std::vector<MvrEntry>& entries)
{
    wxFFileOutputStream file(path);
    wxZipOutputStream zip(file);
    for (const MvrEntry& e : entries)
    {
        // Names as a hostile tool writes them: no conversion on the way.
        auto* entry = new wxZipEntry(wxString::FromUTF8(e.name), wxDateTime::Now());
        entry->SetName(wxString::FromUTF8(e.name), wxPATH_UNIX);
        if (e.link)
        {
            entry->SetSystemMadeBy(wxZIP_SYSTEM_UNIX);
            entry->SetExternalAttributes(static_cast<wxUint32>(S_IFLNK | 0777) << 16);
        }
        ASSERT_TRUE(zip.PutNextEntry(entry));
        zip.Write(e.data.data(), e.data.size());
    }
    ASSERT_TRUE(zip.Close());
}

// The zip writer drops a leading "/": such a name is put in afterwards, header and directory.
void MakeAbsolute(const std::string& path, const std::string& name)
{
    std::string bytes = ReadFileText(path);
    const std::string marked = "@" + name.substr(1);
    for (size_t at = bytes.find(marked); at != std::string::npos; at = bytes.find(marked, at + 1))
    {
        bytes.replace(at, marked.size(), name);
    }
    WriteFileText(path, bytes);
}

std::string ReadBytes(const std::string& path)
{
    return ReadFileText(path);
}

// A scene of the public format with the given children of its one layer's ChildList.
std::string Scene(const std::string& children)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n"
           "<GeneralSceneDescription verMajor=\"1\" verMinor=\"5\">\n"
           "  <UserData/>\n  <Scene>\n    <AUXData/>\n    <Layers>\n"
           "      <Layer name=\"Stage\" uuid=\"L-1\">\n        <ChildList>\n" +
           children +
           "        </ChildList>\n      </Layer>\n    </Layers>\n  </Scene>\n"
           "</GeneralSceneDescription>\n";
}

std::string Fixture(const std::string& uuid, const std::string& name, const std::string& address,
                    const std::string& matrix, const std::string& extra = "")
{
    return "<Fixture uuid=\"" + uuid + "\" name=\"" + name +
           "\">"
           "<Matrix>" +
           matrix +
           "</Matrix><GDTFSpec>Spot.gdtf</GDTFSpec><GDTFMode>Standard</GDTFMode>"
           "<FixtureID>" +
           uuid.substr(1) + "</FixtureID>" + extra + "<Addresses><Address break=\"0\">" + address +
           "</Address></Addresses></Fixture>\n";
}

const wxXmlNode* FirstFixture(const wxXmlDocument& document)
{
    const std::vector<const wxXmlNode*> all = tsImportMVR::SceneFixtures(document.GetRoot());
    return all.empty() ? nullptr : all.front();
}

class tsImportMVRTest : public import_test::ImportShowTest
{
protected:
    void SetUp() override
    {
        ImportShowTest::SetUp();
        if (IsSkipped())
        {
            return;
        }
        // A library of its own with the GDTF folder, and the temporary files in a folder the
        // test can see empty again afterwards.
        std::filesystem::create_directories(m_Dir.File("lib/GDTF/OriginalFiles"));
        std::filesystem::create_directories(m_Dir.File("tmp"));
        for (const char* name : {"fixture.txt", "test.txt"})
        {
            WriteFileText(m_Dir.File(std::string("lib/") + name),
                          ReadFileText(DataDir("Fixtures") + "/" + name));
        }
        m_Library.m_Library.SetLibraryPath(m_Dir.File("lib/fixture.txt"));
        const char* old = std::getenv("TMPDIR");
        m_OldTmp = old != nullptr ? old : "";
        m_HadTmp = old != nullptr;
        setenv("TMPDIR", m_Dir.File("tmp").c_str(), 1);

        const std::string gdtf = m_Dir.File("Spot.gdtf");
        WriteMvrZip(gdtf,
                    {{"description.xml", ReadFileText(DataDir("GDTF") + "/description.xml")}});
        m_Gdtf = ReadBytes(gdtf);
        std::filesystem::remove(gdtf);
    }
    void TearDown() override
    {
        if (m_HadTmp)
        {
            setenv("TMPDIR", m_OldTmp.c_str(), 1);
        }
        else
        {
            unsetenv("TMPDIR");
        }
        ImportShowTest::TearDown();
    }
    std::string Mvr(const std::string& name, const std::vector<MvrEntry>& entries)
    {
        const std::string path = m_Dir.File(name);
        WriteMvrZip(path, entries);
        return path;
    }
    bool TmpIsEmpty() const { return std::filesystem::is_empty(m_Dir.File("tmp")); }

    std::string m_Gdtf;
    std::string m_OldTmp;
    bool m_HadTmp = false;
};
} // namespace

TEST_F(tsImportMVRTest, ThreeFixturesOfOneTypeArePickedOncePatchedPlacedAndUpdatedByUid)
{
    // A1 at the top of the layer, B2 inside a group object, C3 in the "u.a" form.
    const std::string scene =
        Scene(Fixture("A1", "Spot left", "1", "{1,0,0}{0,1,0}{0,0,1}{2500,-1000,0}") +
              "<GroupObject name=\"Truss\"><ChildList>" +
              Fixture("B2", "Spot mid", "513", "{1,0,0}{0,1,0}{0,0,1}{-300.5,400,10}") +
              "</ChildList></GroupObject>" +
              Fixture("C3", "Spot right", "2.1", "{1,0,0}{0,1,0}{0,0,1}{0,0,0}"));
    const std::string mvr =
        Mvr("rig.mvr", {{"GeneralSceneDescription.xml", scene}, {"Spot.gdtf", m_Gdtf}});
    m_FixtureAnswers["Spot.gdtf [Standard]"] = "Test?Spot?Standard";

    struct Case
    {
        int universeType;
        unsigned first;  ///< the universe number of address 1
        unsigned second; ///< that of 513 and 2.1
    };
    for (const Case c : {Case{0, 1, 2}, Case{1, 0, 1}})
    {
        SCOPED_TRACE(c.universeType);
        ClearShow();
        m_Questions.clear();
        gSettings.DefaultUniverseType = c.universeType;
        tsUniverse* first = AddUniverse("First", c.universeType, c.first);
        tsUniverse* second = AddUniverse("Second", c.universeType, c.second);
        const std::string adj = m_Dir.File("rig" + std::to_string(c.universeType) + ".adj");
        m_SaveAnswer = adj;
        m_SaveQuestions = 0;

        const tsMvrReport report = tsImportMVR(mvr, wxString()).Import(*m_Pool);
        EXPECT_TRUE(report.read) << report.message;
        EXPECT_EQ(report.made, 3);
        ASSERT_EQ(m_Questions.size(), 1u);
        EXPECT_EQ(m_Questions[0].title, "Pick Fixtures");
        EXPECT_EQ(m_Questions[0].keys, wxArrayString(1, "Spot.gdtf [Standard]"));
        EXPECT_EQ(m_SaveQuestions, 1);

        std::vector<tsFixture*> made = Fixtures();
        ASSERT_EQ(made.size(), 3u);
        const tsUniverse* universes[] = {first, second, second};
        const unsigned ids[] = {1, 2, 3};
        const double xs[] = {250.0, -30.05, 0.0};
        const double ys[] = {100.0, -40.0, 0.0};
        for (size_t i = 0; i < 3; ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(made[i]->GetType(), "Spot");
            EXPECT_EQ(made[i]->GetId(), ids[i]);
            EXPECT_EQ(made[i]->GetPatch().GetPartAddress(0), 1);
            EXPECT_EQ(made[i]->GetPatch().GetPartUniverse(0), universes[i])
                << made[i]->GetPatch().GetValueText();
            EXPECT_NEAR(made[i]->GetX(), xs[i], 1e-4);
            EXPECT_NEAR(made[i]->GetY(), ys[i], 1e-4);
        }

        // The GDTF file reached the library under its name; nothing is left in the temp folder.
        EXPECT_TRUE(wxFileName::FileExists(m_Dir.File("lib/GDTF/OriginalFiles/Spot.gdtf")));
        EXPECT_TRUE(TmpIsEmpty());
        tsAdjustment saved;
        ASSERT_EQ(tsAdjustmentFile::Read(adj, tsImportKind::Mvr, saved), tsAdjustmentRead::Read);
        EXPECT_EQ(saved.fixtureAliases,
                  (tsImportAliasList{{"Spot.gdtf [Standard]", "Test?Spot?Standard"}}));

        // The second import finds the fixtures by their MVR UID: moved and renamed ones get
        // their place back, keep their names, and none is added twice.
        made[0]->SetFixtureName("Kept");
        made[0]->SetPosition(7, 7, false);
        m_Questions.clear();
        const tsMvrReport again = tsImportMVR(mvr, adj).Import(*m_Pool);
        EXPECT_EQ(again.made, 0);
        EXPECT_EQ(again.updated, 3);
        ASSERT_EQ(Fixtures().size(), 3u);
        EXPECT_EQ(made[0]->GetFixtureName(), "Kept");
        EXPECT_NEAR(made[0]->GetX(), 250.0, 1e-4);
        EXPECT_EQ(made[0]->GetPatch().GetPartUniverse(0), first);
        // The match made in the picker was kept like an automatic one: the alias answers the
        // key, and nothing is asked again.
        EXPECT_TRUE(m_Questions.empty());
        EXPECT_EQ(m_SaveQuestions, 1);
    }
}

TEST_F(tsImportMVRTest, PatchTextsNameTheUniverseOfTheChannelByTheDefaultType)
{
    struct Case
    {
        long address;
        int type;
        bool hex;
        const char* text;
    };
    const Case cases[] = {
        {1, 0, false, "s1.1"},
        {512, 0, false, "s1.512"},
        {513, 0, false, "s2.1"},
        // Art-Net universe 0 and 1, as the patch field writes them.
        {1, 1, false, "a1.1"},
        {513, 1, false, "a2.1"},
        {513, 1, true, "a0-1.1"},
        {513, 2, false, "n2.1"},
        {1025, 7, false, "3.1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        gSettings.ArtNetHex = c.hex;
        EXPECT_EQ(tsImportMVR::MakePatchText(c.address, c.type), c.text);
    }
    gSettings.ArtNetHex = false;
}

TEST_F(tsImportMVRTest, FixtureElementsReadTheirKeyNumberAddressAndPlace)
{
    struct Case
    {
        const char* children;
        const char* key;
        long id;
        long address;
        bool hasX;
        double x;
        bool hasY;
        double y;
    };
    const Case cases[] = {
        {"<GDTFSpec>Spot</GDTFSpec><GDTFMode>Standard</GDTFMode>", "Spot.gdtf [Standard]", 0, 0,
         false, 0, false, 0},
        {"<GDTFSpec/>", "Named []", 0, 0, false, 0, false, 0},
        {"<FixtureID>101</FixtureID><UnitNumber>3</UnitNumber>", "Named []", 101, 0, false, 0,
         false, 0},
        {"<FixtureID>A1</FixtureID>", "Named []", 0, 0, false, 0, false, 0},
        {"<FixtureID>4</FixtureID><FixtureIDNumeric>12</FixtureIDNumeric>", "Named []", 12, 0,
         false, 0, false, 0},
        {"<Addresses><Address break=\"0\">513</Address></Addresses>", "Named []", 0, 513, false, 0,
         false, 0},
        {"<Addresses><Address break=\"0\">2.1</Address></Addresses>", "Named []", 0, 513, false, 0,
         false, 0},
        {"<Addresses><Address break=\"0\">1.512</Address></Addresses>", "Named []", 0, 512, false,
         0, false, 0},
        // Outside the universe, no universe, not a number, no break: unpatched.
        {"<Addresses><Address break=\"0\">2.513</Address></Addresses>", "Named []", 0, 0, false, 0,
         false, 0},
        {"<Addresses><Address break=\"0\">0.1</Address></Addresses>", "Named []", 0, 0, false, 0,
         false, 0},
        {"<Addresses><Address break=\"0\">1a</Address></Addresses>", "Named []", 0, 0, false, 0,
         false, 0},
        {"<Addresses><Address>5</Address></Addresses>", "Named []", 0, 0, false, 0, false, 0},
        // Numbers past any range: unpatched.
        {"<Addresses><Address break=\"0\">1e50.1</Address></Addresses>", "Named []", 0, 0, false,
         0, false, 0},
        {"<Addresses><Address break=\"0\">1.1e50</Address></Addresses>", "Named []", 0, 0, false,
         0, false, 0},
        {"<Addresses><Address break=\"0\">-1e300</Address></Addresses>", "Named []", 0, 0, false,
         0, false, 0},
        // The last address of break 0 counts; another break does not.
        {"<Addresses><Address break=\"0\">5</Address><Address break=\"1\">9</Address>"
         "<Address break=\"0\">7</Address></Addresses>",
         "Named []", 0, 7, false, 0, false, 0},
        {"<Matrix>{1,0,0}{0,1,0}{0,0,1}{2500,-1000,0}</Matrix>", "Named []", 0, 0, true, 250, true,
         100},
        {"<Matrix>{ 12.5 , 3.5e2 ,0}</Matrix>", "Named []", 0, 0, true, 1.25, true, -35},
        // No braces, a comma decimal, half a triple: only whole numbers count.
        {"<Matrix>2500,-1000,0</Matrix>", "Named []", 0, 0, false, 0, false, 0},
        {"<Matrix>{2500x,1000}</Matrix>", "Named []", 0, 0, false, 0, true, -100},
        {"<Matrix>{10}</Matrix>", "Named []", 0, 0, true, 1, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.children);
        wxXmlDocument document;
        ASSERT_TRUE(tsImportMVR::LoadScene(
            Scene(std::string("<Fixture uuid=\"u\" name=\"Named\">") + c.children + "</Fixture>"),
            document));
        const wxXmlNode* element = FirstFixture(document);
        ASSERT_NE(element, nullptr);
        const tsMvrFixture read = tsImportMVR::ReadFixture(element);
        EXPECT_EQ(read.key, c.key);
        EXPECT_EQ(read.id, c.id);
        EXPECT_EQ(read.address, c.address);
        EXPECT_EQ(read.hasX, c.hasX);
        EXPECT_EQ(read.hasY, c.hasY);
        EXPECT_NEAR(read.x, c.x, 1e-9);
        EXPECT_NEAR(read.y, c.y, 1e-9);
    }
    // A y of 0 is no -0, which the show file would write as "-0.00".
    tsMvrFixture origin;
    tsImportMVR::ReadMatrix("{0,0,0}", origin);
    EXPECT_FALSE(std::signbit(origin.y));
}

TEST_F(tsImportMVRTest, AScenesTailIsMendedAndWhatIsNoSceneHoldsNoFixtures)
{
    const std::string scene = Scene("<Fixture uuid=\"u\" name=\"N\"/>");
    struct Case
    {
        std::string text;
        bool loads;
        size_t fixtures;
    };
    const Case cases[] = {
        {scene + "\x01garbage", true, 1},
        // Without a declaration of its own it gets one.
        {scene.substr(scene.find("<General")) + "tail", true, 1},
        {"<Other><Scene><Layers/></Scene></Other>", true, 0},
        {"<GeneralSceneDescription><Scene/></GeneralSceneDescription>", true, 0},
        {"no xml at all", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        wxXmlDocument document;
        EXPECT_EQ(tsImportMVR::LoadScene(c.text, document), c.loads);
        EXPECT_EQ(tsImportMVR::SceneFixtures(c.loads ? document.GetRoot() : nullptr).size(),
                  c.fixtures);
    }
}

TEST_F(tsImportMVRTest, HostileOrUnreadableArchivesSaySoAndLeaveNothingBehind)
{
    const std::string scene = Scene(Fixture("A1", "Spot", "1", "{0,0,0}"));
    const std::string big(4096, 'x');
    struct Case
    {
        const char* what;
        std::vector<MvrEntry> entries;
        const char* says;
    };
    const Case cases[] = {
        {"up and out",
         {{"GeneralSceneDescription.xml", scene}, {"../../x.gdtf", m_Gdtf}},
         "outside"},
        {"absolute", {{"GeneralSceneDescription.xml", scene}, {"@abs.gdtf", m_Gdtf}}, "outside"},
        {"drive letter", {{"GeneralSceneDescription.xml", scene}, {"C:x.gdtf", m_Gdtf}}, "outside"},
        {"link", {{"GeneralSceneDescription.xml", scene}, {"l.gdtf", "/etc/passwd", true}}, "link"},
        {"too large", {{"GeneralSceneDescription.xml", scene}, {"big.gdtf", big}}, "too large"},
        {"scene in a folder",
         {{"sub/GeneralSceneDescription.xml", scene}, {"Spot.gdtf", m_Gdtf}},
         "holds no"},
        {"scene no xml", {{"GeneralSceneDescription.xml", "<<<"}}, "no scene description"},
    };
    m_FixtureAnswers["Spot.gdtf [Standard]"] = "Test?Spot?Standard";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string mvr = Mvr("hostile.mvr", c.entries);
        MakeAbsolute(mvr, "/abs.gdtf");
        m_Questions.clear();
        const size_t shown = m_Sink.Shown().size();
        tsImportMVR import(mvr, wxString());
        import.m_Limits.maxEntryBytes = 1024;
        const tsMvrReport report = import.Import(*m_Pool);
        EXPECT_FALSE(report.read);
        EXPECT_NE(report.message.Find(c.says), wxNOT_FOUND) << report.message;
        ASSERT_EQ(m_Sink.Shown().size(), shown + 1);
        EXPECT_EQ(m_Sink.Shown().back().text, report.message);
        EXPECT_TRUE(m_Questions.empty());
        EXPECT_TRUE(Fixtures().empty());
        EXPECT_EQ(m_SaveQuestions, 0);
        EXPECT_TRUE(TmpIsEmpty());
    }
    // Nothing reached a folder above the work folder or the library.
    EXPECT_FALSE(std::filesystem::exists(m_Dir.File("x.gdtf")));
    EXPECT_FALSE(std::filesystem::exists(m_Dir.File("tmp/x.gdtf")));
    EXPECT_TRUE(std::filesystem::is_empty(m_Dir.File("lib/GDTF/OriginalFiles")));

    for (const char* bytes : {"not a zip", ""})
    {
        SCOPED_TRACE(bytes);
        const std::string path = m_Dir.File("plain.mvr");
        WriteFileText(path, bytes);
        const tsMvrReport report = tsImportMVR(path, wxString()).Import(*m_Pool);
        EXPECT_FALSE(report.read);
        EXPECT_FALSE(report.message.empty());
        EXPECT_EQ(m_SaveQuestions, 0);
    }
    EXPECT_FALSE(tsImportMVR(m_Dir.File("missing.mvr"), wxString()).Import(*m_Pool).read);
    EXPECT_TRUE(TmpIsEmpty());
}

// The count is taken from the scene's bytes before they are parsed: one fixture more than a
// show holds is refused with the count's reason, and nothing is made or asked.
TEST_F(tsImportMVRTest, AScenePastTheFixtureCapIsRefusedBeforeItIsParsed)
{
    const struct
    {
        const char* text;
        std::size_t count;
    } counted[] = {
        {"<Fixture uuid=\"1\">", 1},
        {"<Fixture/><Fixture>\n<Fixture\tname=\"x\"/>", 3},
        {"<FixtureID>1</FixtureID><FixtureTypeId/><Fixtures>", 0},
        {"<Fixture\r\n/><Fixture", 1},
        {"", 0},
    };
    for (const auto& c : counted)
    {
        EXPECT_EQ(c.count, tsImportMVR::CountFixtureElements(c.text)) << c.text;
    }
    std::string children;
    children.reserve((tsImportMVR::MaxSceneFixtures + 1) * 11);
    for (std::size_t i = 0; i <= tsImportMVR::MaxSceneFixtures; ++i)
    {
        children += "<Fixture/>\n";
    }
    const std::string mvr = Mvr("huge.mvr", {{"GeneralSceneDescription.xml", Scene(children)}});
    const tsMvrReport report = tsImportMVR(mvr, wxString()).Import(*m_Pool);
    EXPECT_FALSE(report.read);
    EXPECT_NE(report.message.Find(tsImportMVR::TooManyFixtures()), wxNOT_FOUND) << report.message;
    EXPECT_TRUE(m_Questions.empty());
    EXPECT_TRUE(Fixtures().empty());
    EXPECT_TRUE(TmpIsEmpty());
}

TEST_F(tsImportMVRTest, AnEntryOfTwoGigabytesStopsAtTheCapWithoutFillingTheDisk)
{
    // Zeros deflate to about 2 MB; the unpacker must stop at its own cap, not at the disk's.
    const std::string mvr = m_Dir.File("bomb.mvr");
    {
        wxFFileOutputStream file(mvr);
        wxZipOutputStream zip(file, 1);
        ASSERT_TRUE(zip.PutNextEntry("GeneralSceneDescription.xml"));
        const std::string scene = Scene("");
        zip.Write(scene.data(), scene.size());
        ASSERT_TRUE(zip.PutNextEntry("big.gdtf"));
        const std::vector<char> zeros(1 << 20, 0);
        for (int i = 0; i < 2048; ++i)
        {
            zip.Write(zeros.data(), zeros.size());
        }
        ASSERT_TRUE(zip.Close());
    }
    const tsMvrReport report = tsImportMVR(mvr, wxString()).Import(*m_Pool);
    EXPECT_FALSE(report.read);
    EXPECT_NE(report.message.Find("too large"), wxNOT_FOUND) << report.message;
    EXPECT_TRUE(TmpIsEmpty());
    EXPECT_TRUE(std::filesystem::is_empty(m_Dir.File("lib/GDTF/OriginalFiles")));
}

TEST_F(tsImportMVRTest, UnmatchedTypesAndNumberlessFixturesAreHandledWithoutLoss)
{
    // An existing fixture with ID 40; the type of "U" stays unmatched.
    auto* existing = new tsFixture;
    existing->SetLibraryFixture(m_Library.Find("Dimmer"));
    existing->SetId(40);
    m_Pool->Add(existing, true);
    const std::string scene =
        Scene("<Fixture uuid=\"N1\" name=\"No "
              "number\"><GDTFSpec>Spot.gdtf</GDTFSpec><GDTFMode>Standard</GDTFMode></Fixture>"
              "<Fixture name=\"No "
              "uuid\"><GDTFSpec>Spot.gdtf</GDTFSpec><GDTFMode>Standard</GDTFMode></Fixture>"
              "<Fixture uuid=\"U\" name=\"Unknown\"><GDTFSpec>Other.gdtf</GDTFSpec></Fixture>");
    // The archive lacks Other.gdtf: its fixture is keyed as it was collected.
    const std::string mvr =
        Mvr("rig.mvr", {{"Spot.gdtf", m_Gdtf}, {"GeneralSceneDescription.xml", scene}});
    m_FixtureAnswers["Spot.gdtf [Standard]"] = "Test?Spot?Standard";
    m_SaveAnswer = m_Dir.File("u.adj");
    tsMvrReport report = tsImportMVR(mvr, wxString()).Import(*m_Pool);
    EXPECT_EQ(report.made, 2);
    EXPECT_EQ(report.skipped, 1);
    ASSERT_EQ(m_Questions.size(), 1u);
    EXPECT_EQ(m_Questions[0].keys.size(), 2u);
    EXPECT_EQ(m_Questions[0].keys[1], "Other.gdtf []");
    const std::vector<tsFixture*> all = Fixtures();
    ASSERT_EQ(all.size(), 3u);
    // Without numbers they take the next free IDs.
    EXPECT_EQ(all[1]->GetId(), 41u);
    EXPECT_EQ(all[2]->GetId(), 42u);

    // The one with a uuid is found by it, the one without through the adjustment file's IDs.
    m_Questions.clear();
    report = tsImportMVR(mvr, m_Dir.File("u.adj")).Import(*m_Pool);
    EXPECT_EQ(report.made, 0);
    EXPECT_EQ(report.updated, 2);
    EXPECT_EQ(Fixtures().size(), 3u);
    EXPECT_EQ(all[1]->GetId(), 41u);
    EXPECT_EQ(all[2]->GetId(), 42u);
}

TEST_F(tsImportMVRTest, AnAdjustmentFileOfAnotherKindIsRefusedAndANewOneAsked)
{
    const std::string csv = Copy("rig.adj");
    const std::string scene = Scene(Fixture("A1", "Spot", "1", "{0,0,0}"));
    const std::string mvr = Mvr("rig.mvr", {{"GeneralSceneDescription.xml", scene}});
    m_SaveAnswer = m_Dir.File("new.adj");
    m_FixtureAnswers["Spot.gdtf [Standard]"] = "Test?Spot?Standard";
    tsImportMVR import(mvr, csv);
    ASSERT_EQ(m_Sink.Shown().size(), 1u);
    EXPECT_EQ(m_Sink.Shown()[0].text, tsAdjustmentFile::WrongTypeMessage(tsImportKind::Mvr));
    EXPECT_TRUE(import.GetAdjustmentPath().empty());
    import.Import(*m_Pool);
    EXPECT_EQ(m_SaveQuestions, 1);
    tsAdjustment saved;
    EXPECT_EQ(tsAdjustmentFile::Read(m_Dir.File("new.adj"), tsImportKind::Mvr, saved),
              tsAdjustmentRead::Read);
    // The refused file is left as it was.
    EXPECT_EQ(ReadFileText(csv), ReadFileText(DataDir("ImportFile") + "/rig.adj"));
    // A new file for an MVR import holds no alias.
    m_SaveAnswer = m_Dir.File("empty.adj");
    EXPECT_EQ(tsImportMVR(mvr, wxString()).SaveAdjustmentFile(), wxString(m_Dir.File("empty.adj")));
    tsAdjustment empty;
    ASSERT_EQ(tsAdjustmentFile::Read(m_Dir.File("empty.adj"), tsImportKind::Mvr, empty),
              tsAdjustmentRead::Read);
    EXPECT_TRUE(empty.fixtureAliases.empty());
}

namespace
{
// Five numbered fixtures of one type, IDs 1-5, each with a uuid.
std::string FiveNumbered(const std::string& gdtfFile, const std::string& mode)
{
    std::string children;
    for (int i = 1; i <= 5; ++i)
    {
        const std::string n = std::to_string(i);
        children += "<Fixture uuid=\"U" + n + "\" name=\"Head " + n + "\"><GDTFSpec>" + gdtfFile +
                    "</GDTFSpec><GDTFMode>" + mode + "</GDTFMode><FixtureID>" + n +
                    "</FixtureID><Addresses><Address break=\"0\">" + std::to_string(i * 20) +
                    "</Address></Addresses></Fixture>\n";
    }
    return Scene(children);
}
} // namespace

// Scenes, tools and groups address fixtures by ID: an imported fixture whose ID the show holds
// gets the next free one, the file's free IDs stay, and the report names who moved. A second
// run updates the same fixtures (by uuid) and moves none of them back onto a taken ID.
TEST_F(tsImportMVRTest, ImportedFixturesWhoseIdIsTakenGetTheNextFreeOne)
{
    gSettings.DefaultUniverseType = 0;
    AddUniverse("One", 0, 1);
    for (unsigned id = 1; id <= 4; ++id)
    {
        auto* existing = new tsFixture;
        existing->SetLibraryFixture(m_Library.Find("Dimmer"));
        existing->SetId(id);
        m_Pool->Add(existing, true);
    }
    const std::string mvr = Mvr("rig.mvr", {{"GeneralSceneDescription.xml",
                                             FiveNumbered("Spot", "Standard")},
                                            {"Spot.gdtf", m_Gdtf}});
    m_FixtureAnswers["Spot.gdtf [Standard]"] = "Test?Spot?Standard";
    m_SaveAnswer = m_Dir.File("ids.adj");
    tsMvrReport report = tsImportMVR(mvr, wxString()).Import(*m_Pool);
    EXPECT_EQ(report.made, 5);
    std::vector<unsigned> ids;
    for (const tsFixture* f : Fixtures())
    {
        ids.push_back(f->GetId());
    }
    EXPECT_EQ(ids, (std::vector<unsigned>{1, 2, 3, 4, 6, 7, 8, 9, 5}));
    ASSERT_EQ(report.renumbered.size(), 4u);
    EXPECT_EQ(report.renumbered[0], "\"Head 1\": ID 1 was taken, now 6");
    EXPECT_TRUE(tsIdAllocator::DuplicateFixtureIds(m_Pool.get()).empty());

    report = tsImportMVR(mvr, m_Dir.File("ids.adj")).Import(*m_Pool);
    EXPECT_EQ(report.made, 0);
    EXPECT_EQ(report.updated, 5);
    EXPECT_TRUE(report.renumbered.empty());
    ids.clear();
    for (const tsFixture* f : Fixtures())
    {
        ids.push_back(f->GetId());
    }
    EXPECT_EQ(ids, (std::vector<unsigned>{1, 2, 3, 4, 6, 7, 8, 9, 5}));

    // The end message counts and names them.
    tsImportRun::EndCounts counts;
    counts.made = 5;
    counts.updated = 0;
    counts.skipped = 2;
    counts.skippedWhy = "no library fixture is matched to their type";
    counts.renumbered = wxArrayString(1, "\"Head 1\": ID 1 was taken, now 6");
    EXPECT_EQ(tsImportRun::EndMessage("Import of rig.mvr:", counts),
              "Import of rig.mvr:\n5 fixtures made\n0 fixtures updated\n1 fixtures renumbered\n"
              "    \"Head 1\": ID 1 was taken, now 6\n2 skipped: no library fixture is matched "
              "to their type");
}

// A scene without uuids is found again through the adjustment file's ID map: a re-import
// updates the renumbered fixtures (and the one that kept its ID) instead of making copies. A
// fixture renamed since, or a file without the map, makes new ones as before.
TEST_F(tsImportMVRTest, AReimportThroughTheAdjustmentFileUpdatesTheRenumberedFixtures)
{
    gSettings.DefaultUniverseType = 0;
    AddUniverse("One", 0, 1);
    for (unsigned id = 1; id <= 2; ++id)
    {
        auto* existing = new tsFixture;
        existing->SetLibraryFixture(m_Library.Find("Dimmer"));
        existing->SetId(id);
        m_Pool->Add(existing, true);
    }
    std::string children;
    for (int i = 1; i <= 3; ++i)
    {
        const std::string n = std::to_string(i);
        children += "<Fixture name=\"Head " + n +
                    "\"><GDTFSpec>Spot</GDTFSpec><GDTFMode>Standard</GDTFMode><FixtureID>" + n +
                    "</FixtureID><Addresses><Address break=\"0\">" + std::to_string(i * 20) +
                    "</Address></Addresses></Fixture>\n";
    }
    const std::string mvr =
        Mvr("rig.mvr", {{"GeneralSceneDescription.xml", Scene(children)}, {"Spot.gdtf", m_Gdtf}});
    // Kept from before the map: an adjustment file of aliases only still serves.
    const std::string adj = m_Dir.File("rig.adj");
    WriteFileText(adj, ReadFileText(DataDir("ImportFile") + "/aliases.adj"));
    tsMvrReport report = tsImportMVR(mvr, adj).Import(*m_Pool);
    EXPECT_EQ(report.made, 3);
    EXPECT_EQ(report.renumbered.size(), 2u);
    auto ids = [&]
    {
        std::vector<unsigned> out;
        for (const tsFixture* f : Fixtures())
        {
            out.push_back(f->GetId());
        }
        return out;
    };
    EXPECT_EQ(ids(), (std::vector<unsigned>{1, 2, 4, 5, 3}));
    tsAdjustment saved;
    ASSERT_EQ(tsAdjustmentFile::Read(adj, tsImportKind::Mvr, saved), tsAdjustmentRead::Read);
    EXPECT_EQ(saved.fixtureAliases.size(), 1u);
    ASSERT_EQ(saved.fixtureIds.size(), 3u);
    EXPECT_EQ(saved.fixtureIds[0], (tsImportIdMapping{1, 4, "", "Head 1"}));

    report = tsImportMVR(mvr, adj).Import(*m_Pool);
    EXPECT_EQ(report.made, 0);
    EXPECT_EQ(report.updated, 3);
    EXPECT_TRUE(report.renumbered.empty());
    EXPECT_EQ(ids(), (std::vector<unsigned>{1, 2, 4, 5, 3}));
    EXPECT_TRUE(tsIdAllocator::DuplicateFixtureIds(m_Pool.get()).empty());

    // Renamed in the show: no longer what the run left, so the scene's fixture comes anew.
    Fixtures()[2]->SetFixtureName("Moved head");
    report = tsImportMVR(mvr, adj).Import(*m_Pool);
    EXPECT_EQ(report.made, 1);
    EXPECT_EQ(report.updated, 2);
    EXPECT_EQ(ids(), (std::vector<unsigned>{1, 2, 4, 5, 3, 6}));
}

// IDs set by hand in the show stay through a re-import: scenes, groups and tools address the
// fixtures by them. The end message names each that differs from the scene, once; the
// adjustment file's map follows the hand renumbering, so the run after says nothing.
TEST_F(tsImportMVRTest, AReimportKeepsTheIdsSetByHandAndNamesThem)
{
    gSettings.DefaultUniverseType = 0;
    AddUniverse("One", 0, 1);
    const std::string scene = Scene(Fixture("A6", "Spot six", "1", "{0,0,0}") +
                                    Fixture("B11", "Spot eleven", "20", "{0,0,0}") +
                                    Fixture("C12", "Spot twelve", "40", "{0,0,0}"));
    const std::string mvr =
        Mvr("rig.mvr", {{"GeneralSceneDescription.xml", scene}, {"Spot.gdtf", m_Gdtf}});
    m_FixtureAnswers["Spot.gdtf [Standard]"] = "Test?Spot?Standard";
    const std::string adj = m_Dir.File("hand.adj");
    m_SaveAnswer = adj;
    tsMvrReport report = tsImportMVR(mvr, wxString()).Import(*m_Pool);
    ASSERT_EQ(report.made, 3);
    auto ids = [&]
    {
        std::vector<unsigned> out;
        for (const tsFixture* f : Fixtures())
        {
            out.push_back(f->GetId());
        }
        return out;
    };
    ASSERT_EQ(ids(), (std::vector<unsigned>{6, 11, 12}));

    // Renumbered by hand: 6 to 200, 11 to 7 (a number the scene does not use).
    Fixtures()[0]->SetId(200);
    Fixtures()[1]->SetId(7);
    for (const char* path : {"adjustment file", ""})
    {
        SCOPED_TRACE(path);
        report = tsImportMVR(mvr, *path ? wxString(adj) : wxString()).Import(*m_Pool);
        EXPECT_EQ(report.made, 0);
        EXPECT_EQ(report.updated, 3);
        EXPECT_EQ(ids(), (std::vector<unsigned>{200, 7, 12}));
        EXPECT_TRUE(report.renumbered.empty());
        EXPECT_EQ(report.keptIds,
                  (import_test::Strings(
                      {"\"Spot six\": keeps ID 200 set in the show (the file has 6)",
                       "\"Spot eleven\": keeps ID 7 set in the show (the file has 11)"})));
    }
    tsAdjustment saved;
    ASSERT_EQ(tsAdjustmentFile::Read(adj, tsImportKind::Mvr, saved), tsAdjustmentRead::Read);
    EXPECT_EQ(saved.fixtureIds,
              (tsImportIdMap{{6, 200, "A6", "Spot six"}, {11, 7, "B11", "Spot eleven"}}));
    report = tsImportMVR(mvr, adj).Import(*m_Pool);
    EXPECT_EQ(ids(), (std::vector<unsigned>{200, 7, 12}));
    EXPECT_TRUE(report.keptIds.empty());

    // The end message names them.
    tsImportRun::EndCounts counts;
    counts.updated = 3;
    counts.keptIds =
        wxArrayString(1, "\"Spot six\": keeps ID 200 set in the show (the file has 6)");
    EXPECT_EQ(tsImportRun::EndMessage("Import of rig.mvr:", counts),
              "Import of rig.mvr:\n0 fixtures made\n3 fixtures updated\n0 fixtures renumbered\n"
              "1 fixtures keep the ID set in the show\n"
              "    \"Spot six\": keeps ID 200 set in the show (the file has 6)\n0 skipped");
}

// A type that the library holds from the very GDTF file the scene names is matched without
// the picker; a scene whose types stay unmatched asks for no adjustment file to keep nothing.
TEST_F(tsImportMVRTest, TypesImportedFromTheSameGdtfFileAreMatchedWithoutAsking)
{
    gSettings.DefaultUniverseType = 0;
    AddUniverse("One", 0, 1);
    const std::string gdtf = m_Dir.File("Acme@Spot@Rev2.gdtf");
    WriteFileText(gdtf, m_Gdtf);
    ASSERT_FALSE(m_Library.m_Library.ImportGdtf(gdtf).empty());
    const std::string mvr =
        Mvr("rig.mvr", {{"GeneralSceneDescription.xml", FiveNumbered("Acme@Spot@Rev2", "Pixels")},
                        {"Acme@Spot@Rev2.gdtf", m_Gdtf}});
    m_SaveAnswer = m_Dir.File("quick.adj");
    const tsMvrReport report = tsImportMVR(mvr, wxString()).Import(*m_Pool);
    EXPECT_EQ(report.made, 5);
    EXPECT_TRUE(m_Questions.empty());
    ASSERT_EQ(Fixtures().size(), 5u);
    EXPECT_EQ(Fixtures()[0]->GetType(), "Spot One Rev2");
    EXPECT_EQ(Fixtures()[0]->GetMode(), "Pixels");
    // The match is kept like a picked one.
    EXPECT_EQ(m_SaveQuestions, 1);

    // Another revision of the file is no match: the picker asks; left unmatched, nothing is
    // imported and no adjustment file is asked for.
    ClearShow();
    AddUniverse("One", 0, 1);
    m_SaveQuestions = 0;
    const std::string other =
        Mvr("other.mvr", {{"GeneralSceneDescription.xml", FiveNumbered("Acme@Spot@Rev3", "Pixels")},
                          {"Acme@Spot@Rev3.gdtf", m_Gdtf}});
    const tsMvrReport unmatched = tsImportMVR(other, wxString()).Import(*m_Pool);
    EXPECT_EQ(unmatched.made, 0);
    EXPECT_EQ(unmatched.skipped, 5);
    EXPECT_EQ(m_Questions.size(), 1u);
    EXPECT_EQ(m_SaveQuestions, 0);
}

// The reading runs on a worker while the progress window serves the interface; its Cancel
// stops the run before anything joins the show.
TEST_F(tsImportMVRTest, ReadingIsShownInAProgressWindowThatCanCancel)
{
    gSettings.DefaultUniverseType = 0;
    AddUniverse("One", 0, 1);
    const std::string mvr = Mvr("rig.mvr", {{"GeneralSceneDescription.xml",
                                             FiveNumbered("Spot", "Standard")},
                                            {"Spot.gdtf", m_Gdtf}});
    m_FixtureAnswers["Spot.gdtf [Standard]"] = "Test?Spot?Standard";
    m_SaveAnswer = m_Dir.File("p.adj");
    struct Progress : tsImportProgress
    {
        int* updates;
        bool go;
        Progress(int* u, bool g) : updates(u), go(g) {}
        bool Update(int, int, const wxString&) override
        {
            ++*updates;
            return go;
        }
    };
    int updates = 0;
    int opened = 0;
    bool go = false;
    tsImportServices::Get().openProgress = [&](const wxString& title)
    {
        EXPECT_EQ(title, "MVR Import");
        ++opened;
        return std::make_unique<Progress>(&updates, go);
    };
    const tsMvrReport cancelled = tsImportMVR(mvr, wxString()).Import(*m_Pool);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_GE(updates, 1);
    EXPECT_TRUE(Fixtures().empty());
    EXPECT_TRUE(m_Questions.empty());
    EXPECT_TRUE(TmpIsEmpty());
    go = true;
    const tsMvrReport done = tsImportMVR(mvr, wxString()).Import(*m_Pool);
    EXPECT_FALSE(done.cancelled);
    EXPECT_EQ(done.made, 5);
    EXPECT_GE(opened, 3);
    tsImportServices::Get().openProgress = nullptr;
}
