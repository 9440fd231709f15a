/*
 * Tests the firmware check from the parsing of file names up to the finished list of devices. The
 * first two tests call the parsing and listing functions directly. The others put network items
 * into a list, serve an archive from a local HTTPS server and run the check with options that
 * replace the modal dialog by a callback. That callback copies title, size and rows into the
 * fixture, where the test reads them afterwards. The archive address must be set before the check
 * runs, and the temporary folder is redirected so that leftovers can be noticed.
 */
#include "Dialog/tsFirmwareCheckDialog.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/window.h>

#include "Object/kbObject.h"
#include "Object/kbPool.h"
#include "Object/kbStringProperty.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/NetworkItems/tsNetworkItemFactory.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "support/HttpsTestServer.h"
#include "support/ScriptedMessageSink.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"

namespace
{
using testing_support::TempDir;

TEST(FirmwareFileName, FamilyIsBeforeTheFirstUnderscoreVersionBeforeTheFirstDot)
{
    // Without an underscore the whole file name, extension included, is the family and the version
    // is empty. Only the first underscore splits, so "switch_v3_7.dfu" keeps "v3_7" as its
    // version, while "2.1" is cut to "2" at its first dot.
    const struct
    {
        const char* file;
        const char* family;
        const char* version;
    } cases[] = {
        {"nodequenby_120.dfu", "nodequenby", "120"},
        {"nodepell.dfu", "nodepell.dfu", ""},
        {"nodepell_2.1.dfu", "nodepell", "2"},
        {"switch_v3_7.dfu", "switch", "v3_7"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        const tsFirmwareFileName name = ParseFirmwareFileName(c.file);
        EXPECT_EQ(name.fileName, c.file);
        EXPECT_EQ(name.family, c.family);
        EXPECT_EQ(name.version, c.version);
    }
}

TEST(FirmwareFileList, OnlyRegularFilesEndingInDfuAreListed)
{
    TempDir dir;
    const auto touch = [&](const char* name) { testing_support::WriteFileText(dir.File(name), "x"); };
    touch("nodequenby_120.dfu");
    // The ending is compared with case, so this one is left out, as is the bare "dfu" without a
    // dot.
    touch("NODEPELL_3.DFU");
    touch("readme.txt");
    touch("dfu");
    // A folder and a symbolic link with fitting names must both be passed over: the name alone
    // does not make an image.
    ASSERT_EQ(0, ::mkdir(dir.File("folder_1.dfu").c_str(), 0700));
    ASSERT_EQ(0, ::symlink("/etc/passwd", dir.File("link_2.dfu").c_str()));
    const tsFirmwareFileLists lists = ListFirmwareFiles(dir.Path());
    EXPECT_EQ(lists.fileNames, wxArrayString(1, wxString("nodequenby_120.dfu")));
    EXPECT_EQ(lists.families, wxArrayString(1, wxString("nodequenby")));
    EXPECT_EQ(lists.versions, wxArrayString(1, wxString("120")));
    // A folder that does not exist gives an empty list rather than an error.
    EXPECT_TRUE(ListFirmwareFiles(dir.File("missing")).fileNames.empty());
}

// The whole check against a local HTTPS server holding a zip fixture; the dialog is caught
// by the show seam instead of running modally.
class FirmwareCheck : public testing_support::WxGuiTest
{
protected:
    void SetUp() override
    {
        WxGuiTest::SetUp();
        // A skip in the base class does not end this function, so it has to be asked for before
        // the rest is set up.
        if (IsSkipped())
        {
            return;
        }
        if (!m_Server.Ok())
        {
            GTEST_SKIP() << "no openssl or python3 for the test server";
        }
        // The value is copied before setenv, which may make the pointer from getenv invalid.
        const char* old = std::getenv("TMPDIR");
        m_OldTemp = old != nullptr ? old : "";
        ::setenv("TMPDIR", m_Temp.Path().c_str(), 1);
        // The sink holds this fixture's pointer, so TearDown must take it away before the fixture
        // is gone.
        SetDebugPrintSink([this](const wxString& text) { m_Trace += text.utf8_string(); });
        m_Options.caFile = m_Server.Ca();
        // Everything is copied out here because the tests look at the results only after the check
        // has returned. Rows are appended, so a second shown dialog would add to those of the
        // first.
        m_Options.show = [this](tsFirmwareCheckDialog& dialog)
        {
            m_Title = dialog.GetTitle();
            m_Size = dialog.GetSize();
            m_HeaderHidden = dialog.GetList()->HasFlag(wxLC_NO_HEADER);
            for (long row = 0; row < dialog.GetList()->GetItemCount(); ++row)
            {
                m_Rows.push_back(dialog.GetRow(row));
            }
            ++m_Shows;
        };
    }
    void TearDown() override
    {
        SetDebugPrintSink(nullptr);
        if (m_OldTemp.empty())
        {
            ::unsetenv("TMPDIR");
        }
        else
        {
            ::setenv("TMPDIR", m_OldTemp.c_str(), 1);
        }
        // This list holds plain pointers to the objects m_Owned deletes, so it is emptied first.
        m_Objects.clear();
        m_Owned.clear();
        // The services are reached through a shared reference and would carry over into the next
        // test, so they go back to their defaults.
        tsNetworkItem::Services() = tsNetworkItemServices();
        WxGuiTest::TearDown();
    }

    // Makes a node, gives ownership to m_Owned and appends it to m_Objects, whose order is the
    // order of rows the tests expect. The version "-" leaves the property untouched, which stands
    // for a node that was never read.
    tsVEKNode* AddNode(const char* className, unsigned id, const wxString& name,
                       const wxString& version)
    {
        auto* node = tsNetworkItemFactory::CreateByClassName(className);
        node->SetId(id);
        node->SetName(name);
        if (version != "-")
        {
            static_cast<kbStringProperty*>(node->FindPropertyByLabel("Software Version"))
                ->SetValue(version);
        }
        m_Owned.emplace_back(node);
        m_Objects.push_back(node);
        return node;
    }
    /// Serves firmware.zip holding empty entries of these names.
    void ServeArchive(const std::vector<std::string>& names)
    {
        // Paths and names stand in single quotes for the shell, so none may contain one. Each name
        // adds three arguments, as in: text 'nodepell_3.dfu' image.
        std::string command = "python3 '" + testing_support::SourceDir() +
                              "/tests/vek-wxlib/FixtureLibrary/make_zip.py' '" +
                              m_Server.Folder() + "/firmware.zip'";
        for (const std::string& name : names)
        {
            command += " text '" + name + "' image";
        }
        // A failed ASSERT leaves only this helper, not the test that called it, and the address is
        // then not set.
        ASSERT_EQ(0, std::system(command.c_str()));
        m_Options.archiveUrl = m_Server.Url("firmware.zip");
    }
    bool TempIsEmpty() const
    {
        // ls -A includes hidden entries but not "." and "..", so the test command returns 0 only
        // if nothing at all is left.
        return std::system(("test -z \"$(ls -A '" + m_Temp.Path() + "')\"").c_str()) == 0;
    }

    testing_support::HttpsTestServer m_Server;
    TempDir m_Temp;
    std::string m_OldTemp;
    kbPool m_Pool;
    std::vector<std::unique_ptr<kbObjectWithProperties>> m_Owned;
    kbObjectWithPropertiesPool m_Objects;
    tsFirmwareCheckOptions m_Options;
    testing_support::ScriptedMessageSink m_Sink;
    std::string m_Trace;
    wxString m_Title;
    wxSize m_Size;
    bool m_HeaderHidden = false;
    std::vector<wxArrayString> m_Rows;
    int m_Shows = 0;
};

TEST_F(FirmwareCheck, ListsTheDevicesOfTheFamiliesInTheArchiveInOrder)
{
    ServeArchive({"nodequenby_120.dfu", "notes.txt", "switchmarl_15.dfu", "nodepell.dfu"});
    AddNode("tsVEKNodeQuenby", 0, "Stage Left", "V1.19");
    AddNode("tsVEKNodePell", 4, "FOH Pell", "V2.0"); // read, and nodepell.dfu is no family
    // A plain network item between the nodes: it must be passed over without a row and without
    // disturbing the order.
    m_Objects.push_back(m_Owned.emplace_back(new tsNetworkItem()).get());
    AddNode("tsVEKSwitchDov", 7, "Rack Switch", "V1");
    AddNode("tsVEKNodePell", 9, "Spare Pell", "-"); // never read: listed whatever its model

    ASSERT_TRUE(ShowFirmwareCheckDialog(nullptr, m_Objects, m_Options));
    ASSERT_EQ(m_Shows, 1);
    EXPECT_EQ(m_Title, "Nodes that can be updated");
    EXPECT_EQ(m_Size, wxSize(600, 600));
    EXPECT_TRUE(m_HeaderHidden);
    // An ASSERT, because the loop below indexes three rows.
    ASSERT_EQ(m_Rows.size(), 3u);
    // The columns are ID, name and version. ID 0 is shown as "-", and so is a version that was
    // never read.
    const wxString expected[3][3] = {{"-", "Stage Left", "V1.19"},
                                     {"7", "Rack Switch", "V1"},
                                     {"9", "Spare Pell", "-"}};
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            EXPECT_EQ(m_Rows[row][column], expected[row][column]) << row << "/" << column;
        }
    }
    // The trace has file name, family and version on a line each. An empty version leaves an empty
    // line, hence the two line ends after the second "nodepell.dfu".
    EXPECT_NE(m_Trace.find("nodequenby_120.dfu\nnodequenby\n120\n"), std::string::npos) << m_Trace;
    EXPECT_NE(m_Trace.find("nodepell.dfu\nnodepell.dfu\n\n"), std::string::npos) << m_Trace;
    EXPECT_EQ(m_Trace.find("notes.txt"), std::string::npos);
    EXPECT_TRUE(m_Sink.Shown().empty());
    EXPECT_TRUE(TempIsEmpty()) << "the work folder stays behind";
}

TEST_F(FirmwareCheck, AVersionAfterTheUnderscoreNamesTheFamilyBeforeIt)
{
    ServeArchive({"nodepell_2.1.dfu"});
    // This node has a version and no image of its family is in the archive, so it gets no row.
    AddNode("tsVEKNodeQuenby", 3, "Quenby", "V1");
    AddNode("tsVEKNodePell", 4, "Pell", "V9.9"); // listed whatever its own version
    ASSERT_TRUE(ShowFirmwareCheckDialog(nullptr, m_Objects, m_Options));
    ASSERT_EQ(m_Rows.size(), 1u);
    EXPECT_EQ(m_Rows[0][1], "Pell");
    EXPECT_NE(m_Trace.find("nodepell_2.1.dfu\nnodepell\n2\n"), std::string::npos) << m_Trace;
}

TEST_F(FirmwareCheck, NoImageOrNoDeviceOfAFamilyShowsNothingButSucceeds)
{
    // The version matters: a node that was never read would be listed for the second archive,
    // whatever its model.
    AddNode("tsVEKNodeQuenby", 3, "Quenby", "V1");
    for (const std::vector<std::string>& names :
         {std::vector<std::string>{"readme.txt"}, std::vector<std::string>{"nodepell_3.dfu"}})
    {
        SCOPED_TRACE(names.front());
        ServeArchive(names);
        EXPECT_TRUE(ShowFirmwareCheckDialog(nullptr, m_Objects, m_Options));
        EXPECT_EQ(m_Shows, 0);
        EXPECT_TRUE(TempIsEmpty());
    }
    EXPECT_TRUE(m_Sink.Shown().empty());
}

TEST_F(FirmwareCheck, FailuresAreToldOnceAndLeaveNoWorkFolder)
{
    // A node that was never read fits any image, so a missing dialog comes from the failure and
    // not from an empty list.
    AddNode("tsVEKNodePell", 4, "Pell", "-");
    m_Server.Serve("plain.zip", "this is no zip archive");
    const struct
    {
        const char* what;
        std::string url;
        std::string caFile;
        const char* message; // empty: nothing is shown
        const char* caption;
    } cases[] = {
        {"no address set", "", m_Server.Ca(), "No download address is set.", "I'm sorry.."},
        {"an untrusted server", m_Server.Url("plain.zip"), m_Server.OtherCa(),
         "Could not connect", "I'm sorry.."},
        {"plain http", "http://127.0.0.1:1/firmware.zip", m_Server.Ca(), "Only https",
         "I'm sorry.."},
        {"missing on the server", m_Server.Url("none.zip"), m_Server.Ca(), "", "I'm sorry.."},
        {"no zip archive", m_Server.Url("plain.zip"), m_Server.Ca(), nullptr, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new sink for each case starts the count of messages at zero.
        testing_support::ScriptedMessageSink sink;
        // The options live on from case to case, so address and certificate file are both set
        // every time.
        m_Options.archiveUrl = c.url;
        m_Options.caFile = c.caFile;
        EXPECT_FALSE(ShowFirmwareCheckDialog(nullptr, m_Objects, m_Options));
        EXPECT_EQ(m_Shows, 0);
        // With a message given, exactly one must be shown, containing that text under the given
        // caption. A null message allows one at most and leaves its wording open.
        if (c.message != nullptr)
        {
            ASSERT_EQ(sink.Shown().size(), 1u);
            EXPECT_NE(sink.Shown()[0].text.Find(c.message), wxNOT_FOUND) << sink.Shown()[0].text;
            EXPECT_EQ(sink.Shown()[0].caption, c.caption);
        }
        else
        {
            EXPECT_LE(sink.Shown().size(), 1u);
        }
        EXPECT_TRUE(TempIsEmpty());
    }
}

TEST_F(FirmwareCheck, TheListIsKeptAsAPicture)
{
    ServeArchive({"nodequenby_120.dfu"});
    AddNode("tsVEKNodeQuenby", 12, "Stage Left", "V1.19");
    AddNode("tsVEKNodeQuenby", 0, "Stage Right", "-");
    // Replaces the callback from SetUp, so nothing is copied into m_Rows here and this one has to
    // count m_Shows itself.
    m_Options.show = [this](tsFirmwareCheckDialog& dialog)
    {
        dialog.Show();
        // The window must have been painted before its pixels are copied, and painting needs the
        // event loop to run.
        testing_support::PumpEvents(300);
        wxClientDC dc(&dialog);
        const wxSize size = dialog.GetClientSize();
        wxBitmap bitmap(size);
        wxMemoryDC memory(bitmap);
        memory.Blit(0, 0, size.x, size.y, &dc, 0, 0);
        // A bitmap must be released from the memory DC before it is converted to an image.
        memory.SelectObject(wxNullBitmap);
        const std::string out = testing_support::ArtifactDir() + "/firmware-check-list.png";
        EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(out, wxBITMAP_TYPE_PNG)) << out;
        EXPECT_EQ(dialog.GetList()->GetItemCount(), 2);
        dialog.Hide();
        ++m_Shows;
    };
    ASSERT_TRUE(ShowFirmwareCheckDialog(nullptr, m_Objects, m_Options));
    EXPECT_EQ(m_Shows, 1);
}
} // namespace
