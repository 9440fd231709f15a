/*
 * Drives the preferences dialog through its book of pages, its controls and its close, then reads
 * back what reached the settings file and the global gSettings. Constructing the dialog loads the
 * file into gSettings, asking for its book or showing it gives it pages, and Close() or StoreAll()
 * writes the values back. Later tests follow a change beyond the file, to the nodes of a pool and
 * to the fixture library. Closing only hides the dialog, so the tests destroy it themselves.
 */
#include "TessraMain/tsSettingsDialog.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/listbook.h>
#include <wx/radiobox.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/wfstream.h>

#include "Object/kbPool.h"
#include "QzLink/tsQRNoteManager.h"
#include "Settings/tsGlobals.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "TessraObjects/Ports/tsOutputPortProperty.h"
#include "TessraObjects/Fixtures/tsFixtureLibrary.h"
#include "support/ScriptedMessageSink.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"

using namespace testing_support;

namespace
{
class tsSettingsDialogTest : public WxGuiTest
{
protected:
    void SetUp() override
    {
        WxGuiTest::SetUp();
        UseScratchUserFolders(m_Home);
        m_Store = std::make_unique<wxFileConfig>(wxString(), wxString(), m_Home.File("t.conf"),
                                                 wxString(), wxCONFIG_USE_LOCAL_FILE);
    }
    TempDir m_Home;
    // Declared after m_Home and so destroyed before it: wxFileConfig writes unsaved changes to its
    // file when it is destroyed, and the folder must still be there.
    std::unique_ptr<wxFileConfig> m_Store;
};
} // namespace

TEST_F(tsSettingsDialogTest, SevenPagesAndClosingStoresEveryKeyIncludingChanges)
{
    auto* dialog = new tsSettingsDialog(nullptr, "Preferences", m_Store.get());
    ASSERT_EQ(dialog->GetBook()->GetPageCount(), 7u);
    const char* titles[] = {"Universe", "Node", "Paths", "Log", "Network", "Plan View", "Fixture"};
    for (size_t i = 0; i < 7; ++i)
    {
        EXPECT_EQ(dialog->GetBook()->GetPageText(i), titles[i]);
    }
    EXPECT_EQ(dialog->GetBook()->GetSelection(), 0);
    EXPECT_FALSE(dialog->IsShown());

    // Pages count from 0, so 3 is "Log". The cast gives null for a missing window as well as for
    // one of another class, and the ASSERT covers both.
    auto* logTime = dynamic_cast<wxSpinCtrl*>(dialog->GetBook()->GetPage(3)->FindWindow(6017));
    ASSERT_NE(logTime, nullptr);
    logTime->SetValue(250);
    dialog->Show(true);
    PumpEvents(400);
    SaveScreenshot("tessrav4-preferences", dialog);
    dialog->Close(); // closing hides and stores
    PumpEvents(20);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(gSettings.LogTime, 250);
    // The fallback 0 differs from the value set, so a key that was not written fails here.
    EXPECT_EQ(m_Store->ReadLong("LogTime", 0), 250);
    // Keys that were missing are written with their defaults.
    EXPECT_TRUE(m_Store->HasEntry("GridColour"));
    EXPECT_EQ(m_Store->Read("GridColour", wxString()), "(150,150,150)");
    EXPECT_TRUE(m_Store->HasEntry("PSNPort"));
    // wx deletes a top-level window later, from the event loop, so the events are pumped while the
    // store the dialog was given still exists.
    dialog->Destroy();
    PumpEvents();
}

TEST_F(tsSettingsDialogTest, UntilShownItHasNoPagesAndStoresTheSettingsAsTheyStand)
{
    m_Store->Write("LogTime", 120);
    auto* dialog = new tsSettingsDialog(nullptr, "Preferences", m_Store.get());
    // HasPages() is asked before any GetBook(): the first test gets seven pages from GetBook() on
    // a dialog not yet shown, so calling it here would spoil the check.
    EXPECT_FALSE(dialog->HasPages());
    EXPECT_EQ(gSettings.LogTime, 120);
    // Changed elsewhere while the window was never shown: the close at exit keeps them.
    gSettings.LogTime = 300;
    // Neither value was in the file when the dialog was built, so finding both there after the
    // close shows that gSettings was written, not what the constructor had read.
    gSettings.DefaultLayoutLocation = m_Home.File("elsewhere.tsl");
    dialog->Close();
    PumpEvents(20);
    EXPECT_FALSE(dialog->HasPages());
    EXPECT_EQ(m_Store->ReadLong("LogTime", 0), 300);
    EXPECT_EQ(m_Store->Read("DefaultLayoutLocation", wxString()), m_Home.File("elsewhere.tsl"));
    EXPECT_TRUE(m_Store->HasEntry("PSNPort"));

    // Shown later, the pages show the values of that moment.
    dialog->Show(true);
    ASSERT_TRUE(dialog->HasPages());
    auto* logTime = dynamic_cast<wxSpinCtrl*>(dialog->GetBook()->GetPage(3)->FindWindow(6017));
    ASSERT_NE(logTime, nullptr);
    EXPECT_EQ(logTime->GetValue(), 300);
    dialog->Show(false);
    dialog->Destroy();
    PumpEvents();
}

TEST_F(tsSettingsDialogTest, DefaultColourButtonRepaintsTheSwatchThatIsStored)
{
    // A colour other than the default, so that the reset has something to change.
    m_Store->Write("GridColour", "(10,20,30)");
    auto* dialog = new tsSettingsDialog(nullptr, "Preferences", m_Store.get());
    EXPECT_EQ(gSettings.GridColour, "(10,20,30)");
    wxWindow* page = dialog->GetBook()->GetPage(5);
    wxWindow* reset = page->FindWindow(6022);
    ASSERT_NE(reset, nullptr);
    // The click is built by hand and handled before ProcessEvent() returns, so StoreAll() can
    // follow without pumping events.
    wxCommandEvent click(wxEVT_BUTTON, 6022);
    click.SetEventObject(reset);
    reset->GetEventHandler()->ProcessEvent(click);
    dialog->StoreAll();
    EXPECT_EQ(m_Store->Read("GridColour", wxString()), "(150,150,150)");
    dialog->Destroy();
    PumpEvents();
}

TEST_F(tsSettingsDialogTest, CompanionLineNamesTheAddressOrSaysNotConnected)
{
    auto* dialog = new tsSettingsDialog(nullptr, "Preferences", m_Store.get());
    wxWindow* page = dialog->GetBook()->GetPage(6);
    // Looks two levels down, at the children of the page's children, and returns the first label
    // containing "Q!Z". An empty string means there is no such line, which fails the comparisons
    // below.
    const auto statusText = [page]
    {
        for (wxWindow* child : page->GetChildren())
        {
            for (wxWindow* inner : child->GetChildren())
            {
                if (inner->GetLabel().Contains("Q!Z"))
                {
                    return inner->GetLabel();
                }
            }
        }
        return wxString();
    };
    EXPECT_EQ(statusText(), "Tessra Q!Z not connected");
    // The address is one number with its first part in the highest byte: C0 A8 01 21 is
    // 192.168.1.33.
    dialog->UpdateCompanionStatus(0xC0A80121);
    EXPECT_EQ(statusText(), "Connected Tessra Q!Z Application: 192.168.1.33");
    // Each time it is shown it asks the note manager for the application's address.
    kbPool notesPool;
    tsQRNoteManager heard(&notesPool);
    heard.SetAppAddress(0xC6120002);
    dialog->SetCompanionLink(&heard);
    dialog->Show(true);
    EXPECT_EQ(statusText(), "Connected Tessra Q!Z Application: 198.18.0.2");
    dialog->Show(false);
    // A manager that was given no address must bring the line back to "not connected" instead of
    // leaving the address of the previous one.
    tsQRNoteManager silent(&notesPool);
    dialog->SetCompanionLink(&silent);
    dialog->Show(true);
    EXPECT_EQ(statusText(), "Tessra Q!Z not connected");
    dialog->Show(false);
    // The managers are locals of this test, so the link is taken away before they go out of scope.
    dialog->SetCompanionLink(nullptr);
    dialog->Destroy();
    PumpEvents();
}

namespace
{
/// A node of the maker with two RDM output ports, reachable on the test's network.
class RdmOffNode : public tsVEKNode
{
public:
    RdmOffNode()
    {
        for (int i = 0; i < 2; ++i)
        {
            auto port = std::make_unique<tsOutputPortProperty>();
            port->Init(this, "Output", wxString::Format("Port%d", i + 1), 2, 0, true, i);
            // Both ports start in mode 1, so switching RDM off is a real change for them.
            port->Rdm().SetMode(1);
            Ports().Add(std::move(port));
        }
        SetIpAddress(0x0A000014u);
    }
};
} // namespace

TEST_F(tsSettingsDialogTest, RdmDisabledInTheNodePageSwitchesRdmOffOnEveryNode)
{
    kbPool pool;
    // The services and the mode are shared by the whole test program, so they are kept here and
    // put back at the end.
    const tsNetworkItemServices savedItems = tsNetworkItem::Services();
    const int savedMode = gSettings.RdmMode2;
    tsNetworkItem::Services().localAdapters = [](std::vector<std::uint32_t>& a,
                                                 std::vector<std::uint32_t>& m)
    {
        a = {0x0A000001u};
        m = {0xFFFFFF00u};
    };
    std::vector<std::vector<std::uint8_t>> sent;
    // Keeps a copy of the bytes, as a span does not own what it points to. Returning true reports
    // the message as sent.
    tsVEKNode::NodeServices().send = [&](std::span<const std::uint8_t> b, std::uint32_t)
    {
        sent.emplace_back(b.begin(), b.end());
        return true;
    };
    pool.Add(new RdmOffNode(), false);

    auto* dialog = new tsSettingsDialog(nullptr, "Preferences", m_Store.get(), &pool);
    auto* rdm = dynamic_cast<wxRadioBox*>(dialog->GetBook()->GetPage(1)->FindWindow(6018));
    ASSERT_NE(rdm, nullptr);
    // SetSelection() on a wxRadioBox raises no event, so it is the close below that has to pick up
    // the new mode.
    rdm->SetSelection(0);
    dialog->Close();
    PumpEvents(20);
    EXPECT_EQ(gSettings.RdmMode2, 0);
    ASSERT_EQ(sent.size(), 1u) << "mode 0 to the first RDM port; the reply walks on";
    EXPECT_EQ(sent[0].size(), tsVeknetCodec::RdmModeSize);
    EXPECT_EQ(sent[0][7], 0xB0);
    EXPECT_EQ(sent[0][8], 0);
    EXPECT_EQ(sent[0][9], 0);
    dialog->Destroy();
    PumpEvents();

    pool.Clear(false, true);
    // The send function holds a reference to the local list of messages and must not outlive this
    // test.
    tsVEKNode::NodeServices() = tsVEKNodeServices();
    tsNetworkItem::Services() = savedItems;
    gSettings.RdmMode2 = savedMode;
}

TEST_F(tsSettingsDialogTest, DownloadAddressesAreCheckedOnCloseStoredAndGivenToTheLibrary)
{
    m_Store->Write("FixtureLibraryUrl", "https://lab.example/lib.zip");
    ScriptedMessageSink sink;
    tsFixtureLibrary library(nullptr);
    gFixtureLibrary = &library;
    auto* dialog = new tsSettingsDialog(nullptr, "Preferences", m_Store.get());
    dialog->Show(true);
    // EXPECT is used because a gtest ASSERT cannot stand in a function that returns a value. A
    // missing field therefore comes back as null, and the ASSERT below tests for that once.
    const auto field = [dialog](const char* name)
    {
        auto* text = dynamic_cast<wxTextCtrl*>(
            wxWindow::FindWindowByName(name, dialog->GetBook()->GetPage(2)));
        EXPECT_NE(text, nullptr) << name;
        return text;
    };
    ASSERT_NE(field("FixtureLibraryUrl"), nullptr);
    EXPECT_EQ(field("FixtureLibraryUrl")->GetValue(), "https://lab.example/lib.zip");
    // The field name serves both as the window name on the page and as the key in the settings
    // file; told is a part of the message expected.
    const struct
    {
        const char* field;
        const char* value;
        const char* told;
    } refused[] = {
        {"FixtureLibraryUrl", "http://lab.example/lib.zip",
         "Only https addresses are fetched: 'http://lab.example/lib.zip'."},
        {"FixtureLibraryVersionUrl", "https://lab.example/", "names no file"},
        {"FirmwareArchiveUrl", "ftp://lab.example/fw.zip", "Only https addresses are fetched"},
        {"FixtureLibraryFallbackUrl", "https://lab.example:99999/lib.zip", "is not a valid URL"},
        {"FixtureLibraryCaFile", "/nowhere/ca.pem", "'/nowhere/ca.pem' does not exist"},
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.field);
        // The old value is put back at the end of each turn, so only one field is wrong at a time
        // and the message can only be about that one.
        const wxString before = field(c.field)->GetValue();
        field(c.field)->SetValue(c.value);
        const size_t shown = sink.Shown().size();
        dialog->Close();
        PumpEvents(20);
        ASSERT_EQ(sink.Shown().size(), shown + 1);
        EXPECT_TRUE(sink.Shown().back().text.Contains(c.told)) << sink.Shown().back().text;
        EXPECT_EQ(sink.Shown().back().caption, "Download Address");
        EXPECT_TRUE(dialog->IsShown()) << "the window stays for the address to be mended";
        EXPECT_NE(m_Store->Read(c.field, wxString()), c.value);
        field(c.field)->SetValue(before);
    }
    // The blanks around the address must be gone from the stored value.
    field("FixtureLibraryUrl")->SetValue(" https://lab.example/new.zip ");
    field("FirmwareArchiveUrl")->SetValue("https://lab.example/fw.zip");
    dialog->Close();
    PumpEvents(20);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(m_Store->Read("FixtureLibraryUrl", wxString()), "https://lab.example/new.zip");
    EXPECT_EQ(m_Store->Read("FirmwareArchiveUrl", wxString()), "https://lab.example/fw.zip");
    EXPECT_EQ(gSettings.FirmwareArchiveUrl, "https://lab.example/fw.zip");
    EXPECT_EQ(library.GetEndpoints().archive, "https://lab.example/new.zip")
        << "used at once, without a restart";
    // The global points to a local of this test, so it is cleared before the library goes out of
    // scope.
    gFixtureLibrary = nullptr;
    dialog->Destroy();
    PumpEvents();
}
