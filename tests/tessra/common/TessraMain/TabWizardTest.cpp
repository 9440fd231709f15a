// The "Create new tab" wizard: its list kinds, default captions and filters, the universe and
// device entries, and the pages it makes, each of which describes itself so that a layout
// brings the same page back.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <dlfcn.h>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>
#include <wx/xml/xml.h>

#include "Canvas/tsFilterCanvas.h"
#include "Canvas/tsFilterFixtureCanvas.h"
#include "Canvas/tsNetworkItemCanvas.h"
#include "Canvas/tsTabPanelWizard.h"
#include "Canvas/tsBrowserModule.h"
#include "Canvas/tsUniverseCanvas.h"
#include "Canvas/tsViewPageKinds.h"
#include "Canvas/tsWebview.h"
#include "Object/kbObject.h"
#include "Object/kbPool.h"
#include "Settings/tsGlobals.h"
#include "Settings/tsSettings.h"
#include "TabPanel/tsFilterList.h"
#include "TabPanel/tsTabInfo.h"
#include "TabPanel/tsTabPanel.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Nodes/tsVEKNodeV3.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "Wizard/kbWizardPageRadio.h"
#include "Wizard/kbWizardPageTextCtrl.h"
#include "support/WxTest.h"

namespace tab_wizard_test
{
// Shared footing for the wizard tests: a panel, a pool of objects and a wizard, with helpers that
// stand in for the user. The helpers change a control and then call the page's handler themselves,
// so no test has to run the wizard or wait for events.
class TabWizardTest : public testing_support::WxFrameTest
{
protected:
    // The base class goes first because it supplies the frame and may skip the test. The setting,
    // page kinds, panel and document follow in that order, so they are in place before a test
    // makes its first page.
    void SetUp() override
    {
        // The browser control of web pages runs in this test's namespace and display only.
        setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 0);
        // The last argument 0 keeps a value that is already in the environment.
        setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
        WxFrameTest::SetUp();
        // A skipped test leaves m_Panel null. TearDown is still called after a skip, so it makes
        // the same check before using the panel.
        if (IsSkipped())
        {
            return;
        }
        // gSettings is global and outlives this test, so the value found here is kept for TearDown
        // to put back.
        m_Type = gSettings.DefaultUniverseType.Get();
        gSettings.DefaultUniverseType = 0;
        RegisterViewPageKinds();
        m_Panel = new tsTabPanel(m_Frame, wxID_ANY, "0");
        tsTabPanel::SetDocument(&m_Pool, nullptr);
        // Restored views look their universe and device up in the show.
        tsUniverse::SetShowUniverses(&m_Pool.GetObjects());
    }
    // Windows go before data: the wizard and the panel are destroyed, and events are pumped so
    // that deferred deletions run while the pool is still filled. Only then are the global
    // pointers to the pool dropped and the pool cleared.
    void TearDown() override
    {
        if (!IsSkipped())
        {
            // Tests that make their pages directly never call Open, so there may be no wizard.
            if (m_Wizard != nullptr)
            {
                m_Wizard->Destroy();
            }
            m_Panel->Destroy();
            testing_support::PumpEvents(20);
            tsTabPanel::SetDocument(nullptr, nullptr);
            tsUniverse::SetShowUniverses(nullptr);
            m_Pool.Clear(false, true, false);
            gSettings.DefaultUniverseType = m_Type;
        }
        WxFrameTest::TearDown();
    }
    // The wizard with its chain built from the first page, as Run builds it.
    kbWizardPage* Open()
    {
        // TearDown destroys only the wizard held in m_Wizard, so each test calls Open at most
        // once.
        m_Wizard = new tsTabPanelWizard(m_Panel, &m_Pool);
        return m_Wizard->CreateWizardPage(tsTabPanelWizard::TabTypePage, nullptr);
    }
    // Returns the page that follows the choice, or null with a recorded failure if the page has no
    // radio box. EXPECT is used because ASSERT needs a function that returns void.
    static kbWizardPage* Choose(kbWizardPage* page, int choice)
    {
        auto* radio = dynamic_cast<kbWizardPageRadio*>(page);
        EXPECT_NE(radio, nullptr);
        if (radio == nullptr)
        {
            return nullptr;
        }
        // SetSelection sends no event, so the event is built by hand and given to OnRadio. The
        // next page is read only afterwards, because the choice decides which page follows.
        radio->GetRadioBox()->SetSelection(choice);
        wxCommandEvent chosen(wxEVT_RADIOBOX, radio->GetRadioBox()->GetId());
        chosen.SetInt(choice);
        radio->OnRadio(chosen);
        return page->GetNextPage();
    }
    // A failed ASSERT leaves only this helper; the calling test runs on.
    static void Type(kbWizardPage* page, const wxString& text)
    {
        auto* field = dynamic_cast<kbWizardPageTextCtrl*>(page);
        ASSERT_NE(field, nullptr);
        // ChangeValue, unlike SetValue, sends no text event, so OnText runs just once, through the
        // direct call below.
        field->GetTextCtrl()->ChangeValue(text);
        wxCommandEvent changed(wxEVT_TEXT, field->GetTextCtrl()->GetId());
        changed.SetString(text);
        field->OnText(changed);
    }
    // A null page or one of another kind gives a marker text, so the caller's comparison fails
    // with a readable message instead of crashing.
    static wxString Shown(kbWizardPage* page)
    {
        auto* field = dynamic_cast<kbWizardPageTextCtrl*>(page);
        return field != nullptr ? field->GetTextCtrl()->GetValue() : wxString("(no text page)");
    }
    // Name, type and number are set and the type applied before the universe enters the pool, so
    // the pool never holds a half prepared one.
    tsUniverse* AddUniverse(const wxString& name, int number)
    {
        auto* universe = new tsUniverse(false, 0);
        universe->SetName(name);
        universe->SetUniverseType(0);
        universe->SetUniverseNumber(static_cast<std::uint32_t>(number));
        universe->ApplyType();
        m_Pool.Add(universe, false, false);
        return universe;
    }
    // The page's description after a trip through a layout element, made into a page again.
    tsTabInfo ThroughLayout(wxWindow* page)
    {
        m_Panel->AddPage(page, wxString(), -1);
        tsTabInfo saved;
        m_Panel->FillPageInfo(m_Panel->GetPageIndex(page), saved);
        // The element stays in memory and is never written out as text, so this covers the fields'
        // names and values but not the reading of a layout file.
        auto element = std::make_unique<wxXmlNode>(wxXML_ELEMENT_NODE, "TabInfo");
        saved.SaveToXml(element.get());
        tsTabInfo loaded;
        loaded.LoadFromXml(element.get());
        EXPECT_TRUE(m_Panel->CreatePage(loaded, -1)) << loaded.m_PageKind;
        tsTabInfo again;
        // Counts on one more tab standing after the restored page: with 4 tabs, the page is read
        // at index 2.
        m_Panel->FillPageInfo(static_cast<int>(m_Panel->GetPageCount()) - 2, again);
        EXPECT_EQ(again.m_PageKind, saved.m_PageKind);
        // Fields that a page kind has no use for are compared too, so the trip must not put a
        // value into them.
        EXPECT_EQ(again.m_Name, saved.m_Name);
        EXPECT_EQ(again.m_Filter, saved.m_Filter);
        EXPECT_EQ(again.m_Url, saved.m_Url);
        EXPECT_EQ(again.m_IpAddress, saved.m_IpAddress);
        EXPECT_EQ(again.m_UniverseNumber, saved.m_UniverseNumber);
        return saved;
    }

    // The panel and the wizard work with this pool's address, so it has to outlast both.
    kbPool m_Pool;
    tsTabPanel* m_Panel = nullptr;
    tsTabPanelWizard* m_Wizard = nullptr;
    // The default universe type as it was before the test.
    int m_Type = 0;
};

TEST_F(TabWizardTest, EachListKindGetsItsCaptionAndFilterAndComesBackFromALayout)
{
    // Rows stand in the order of the radio box, since one index serves both. A new list kind needs
    // its row at the same position.
    struct Case
    {
        const char* choice;
        const char* caption;
        const char* filter;
        bool page = true;
    } const cases[] = {
        {"Fixture List", "Fixtures", "GenericDescription==Fixture"},
        {"Universe List", "Universes", "GenericDescription==Universe"},
        {"Network Item List", "Network Items", "GenericDescription==Network Item"},
        {"Group List", "Groups", "GenericDescription==Group"},
        {"Layout List", "Layout", "GenericDescription==Layout"},
        {"RDM Device List", "RDM Devices", "GenericDescription==RDM Device"},
        {"Scene List", "Scenes", "GenericDescription==Scene"},
        {"Draw Object List", "Draw Objects", "GenericDescription==Draw Object"},
        {"VLAN List", "VLANs", "GenericDescription==VLAN"},
        {"Shitlist", "Shitlist", "GenericDescription==Fixture, GenericNote!="},
        {"Controlled Fixtures", "Controlled", "GenericDescription==Fixture, GenericStatus!=Idle"},
        {"PSN Tracker List", "PSN Trackers", "GenericDescription==PSN Tracker"},
        {"GrandMA Device List", "GrandMA Devices", "GenericDescription==GrandMA Item"},
    };
    // No choice is made on the first page: its preset selection already leads to the list kinds.
    kbWizardPage* kinds = Open()->GetNextPage();
    auto* radio = dynamic_cast<kbWizardPageRadio*>(kinds);
    ASSERT_NE(radio, nullptr);
    // Catches a kind added without a row, and stops the test before the loop could ask for an
    // entry that isn't there.
    ASSERT_EQ(radio->GetRadioBox()->GetCount(), std::size(cases));
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i)
    {
        const Case& c = cases[i];
        EXPECT_EQ(radio->GetRadioBox()->GetString(static_cast<unsigned>(i)), c.choice);
        // One wizard serves all rows, so each choice also has to replace the caption and filter
        // left by the row before.
        kbWizardPage* filter = Choose(kinds, i);
        ASSERT_NE(filter, nullptr);
        EXPECT_EQ(Shown(filter->GetNextPage()), c.caption) << "the caption page offers it";
        EXPECT_EQ(filter->GetNextPage()->GetNextPage(), nullptr) << "the caption page is last";
        wxWindow* page = m_Wizard->CreatePage();
        if (!c.page)
        {
            EXPECT_EQ(page, nullptr) << c.choice;
            continue;
        }
        auto* list = dynamic_cast<tsFilterList*>(page);
        ASSERT_NE(list, nullptr) << c.choice;
        // Nothing was typed on the filter page, so the text is the kind's own condition alone,
        // with no leading comma.
        EXPECT_EQ(list->GetFixedFilterText(), c.filter);
        EXPECT_EQ(list->GetName(), c.caption);
        EXPECT_EQ(ThroughLayout(page).m_Filter, c.filter);
    }
}

// Index 1 is the universe list. The typed " Stage " is trimmed and put before the kind's
// condition, giving "Stage, GenericDescription==Universe", while the caption page and the tab's
// name take it with both blanks.
TEST_F(TabWizardTest, TheFilterReachesThePageTrimmedWhileTheCaptionKeepsItsBlanks)
{
    kbWizardPage* kinds = Open()->GetNextPage();
    kbWizardPage* filter = Choose(kinds, 1);
    Type(filter, " Stage ");
    EXPECT_EQ(Shown(filter->GetNextPage()), " Stage ");
    auto* list = dynamic_cast<tsFilterList*>(m_Wizard->CreatePage());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetFixedFilterText(), "Stage, GenericDescription==Universe");
    EXPECT_EQ(list->GetName(), " Stage ");
    // This list never became a tab of the panel, so the test destroys it itself.
    list->Destroy();

    // Back to an empty filter and another kind: that kind's caption again.
    Type(filter, "");
    // Index 3 is the group list and 1 the universe list. Going back to 1 shows that the caption is
    // worked out at each choice and not kept from an earlier one.
    filter = Choose(kinds, 3);
    EXPECT_EQ(Shown(filter->GetNextPage()), "Groups");
    filter = Choose(kinds, 1);
    EXPECT_EQ(Shown(filter->GetNextPage()), "Universes");
}

// An entry is the link between the wizard and the pool: it is the text the user picks, the key by
// which CreatePage finds the object, and the source of the tab's name.
TEST_F(TabWizardTest, UniverseAndDeviceEntriesNameWhatTheViewWillShow)
{
    tsUniverse* main = AddUniverse("Main", 3);
    // A universe without a name still gets an entry, which then starts with the blank before the
    // bracket.
    AddUniverse("", 4);
    auto* node = new tsVEKNodeV3;
    node->SetName("Node A");
    node->SetIpAddressText("2.0.0.10");
    // The same address as a number, highest byte first: 02, 00, 00, 0A is 2.0.0.10. The entry
    // shows the text, and the layout check below expects the number.
    node->SetIpAddress(0x0200000A);
    m_Pool.Add(node); // announced, so the device index sees it
    // This item has a name and an address text as well, so a missing label can't be the reason it
    // is left out of the entries.
    auto* other = new tsNetworkItem;
    other->SetName("Console");
    other->SetIpAddressText("2.0.0.11");
    m_Pool.Add(other);

    // Entries come in the order the universes were added. wxArrayString copies the strings, so the
    // temporary array may end with this statement.
    EXPECT_EQ(tsTabPanelWizard::UniverseEntries(&m_Pool),
              wxArrayString(2, std::array<wxString, 2>{"Main (3 sACN)", " (4 sACN)"}.data()));
    EXPECT_EQ(tsTabPanelWizard::NetworkItemEntries(&m_Pool),
              wxArrayString(1, std::array<wxString, 1>{"Node A (2.0.0.10)"}.data()))
        << "only the maker's devices";
    // The caption drops the bracket and the blank before it. "Main Stage (3 sACN)" shows that the
    // cut is made at the bracket and not at the first blank.
    EXPECT_EQ(tsTabPanelWizard::ObjectCaption("Main (3 sACN)"), "View Main");
    EXPECT_EQ(tsTabPanelWizard::ObjectCaption(" (4 sACN)"), "View ");
    EXPECT_EQ(tsTabPanelWizard::ObjectCaption("Main Stage (3 sACN)"), "View Main Stage");

    // Universe view: the first universe is chosen and named in the caption.
    kbWizardPage* views = Choose(Open(), tsTabPanelWizard::View);
    kbWizardPage* object = Choose(views, tsTabPanelWizard::UniverseView);
    ASSERT_NE(object, nullptr);
    // Nothing was picked on the object page: arriving there is enough to set m_Chosen.
    EXPECT_EQ(m_Wizard->m_Chosen, "Main (3 sACN)");
    EXPECT_EQ(Shown(object->GetNextPage()), "View Main");
    auto* universeView = dynamic_cast<tsUniverseCanvas*>(m_Wizard->CreatePage());
    ASSERT_NE(universeView, nullptr);
    // Compares pointers, so the view has to use the pool's own universe and not a copy with the
    // same number.
    EXPECT_EQ(universeView->GetUniverse(), main);
    EXPECT_EQ(universeView->GetName(), "View Main");
    EXPECT_EQ(ThroughLayout(universeView).m_UniverseNumber, 3);

    // Device view: the tab is named by the entry, whatever the caption page says.
    object = Choose(views, tsTabPanelWizard::NetworkItemView);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(m_Wizard->m_Chosen, "Node A (2.0.0.10)");
    // Typed only to show that it has no effect: the device view's name below is still the entry.
    Type(object->GetNextPage(), "Mine");
    auto* deviceView = dynamic_cast<tsNetworkItemCanvas*>(m_Wizard->CreatePage());
    ASSERT_NE(deviceView, nullptr);
    ASSERT_EQ(deviceView->GetDevices().size(), 1U);
    EXPECT_EQ(deviceView->GetDevices().front(), node);
    EXPECT_EQ(deviceView->GetName(), "Node A (2.0.0.10)");
    EXPECT_EQ(ThroughLayout(deviceView).m_IpAddress, 0x0200000AU);

    // A device gone while the wizard was open gives an empty view.
    m_Wizard->m_Chosen = "Node B (2.0.0.12)";
    auto* empty = dynamic_cast<tsNetworkItemCanvas*>(m_Wizard->CreatePage());
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->GetDevices().empty());
    empty->Destroy();
}

TEST_F(TabWizardTest, PlanAndFixtureViewsTakeTheTrimmedFilter)
{
    kbWizardPage* views = Choose(Open(), tsTabPanelWizard::View);
    for (const int view : {tsTabPanelWizard::PlanView, tsTabPanelWizard::FixtureView})
    {
        kbWizardPage* filter = Choose(views, view);
        // Read before anything is typed, so this is the view's default caption.
        EXPECT_EQ(Shown(filter->GetNextPage()),
                  view == tsTabPanelWizard::PlanView ? "Plan View" : "Fixture View");
        Type(filter, "  GenericName==Spot ");
        wxWindow* page = m_Wizard->CreatePage();
        if (view == tsTabPanelWizard::PlanView)
        {
            ASSERT_NE(dynamic_cast<tsFilterCanvas*>(page), nullptr);
        }
        else
        {
            ASSERT_NE(dynamic_cast<tsFilterFixtureCanvas*>(page), nullptr);
        }
        EXPECT_EQ(page->GetName(), "  GenericName==Spot ");
        // Only the start is compared: it proves that the leading blanks are gone and leaves open
        // what may follow the typed condition.
        EXPECT_TRUE(ThroughLayout(page).m_Filter.StartsWith("GenericName==Spot"));
        // Emptied so that the next view starts from its default caption again.
        Type(filter, "");
    }
}

TEST_F(TabWizardTest, AWebPageTabShowsTheAddressAsTypedAndIsNamedByIt)
{
    kbWizardPage* address = Choose(Open(), tsTabPanelWizard::WebPage);
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(Shown(address->GetNextPage()), "Web View") << "no address yet";
    Type(address, " example.org ");
    EXPECT_EQ(Shown(address->GetNextPage()), " example.org ");
    auto* web = dynamic_cast<tsWebview*>(m_Wizard->CreatePage());
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->GetAddressField()->GetValue(), "example.org");
    EXPECT_EQ(web->GetName(), " example.org ");
    EXPECT_TRUE(web->GetRequestedAddress().empty()) << "no scheme: shown, loaded on Load";
    // The browser control comes from the module built beside this test.
    ASSERT_NE(web->GetBrowser(), nullptr) << "no " << tsBrowserModuleName << " beside the test";
    // As a child of the tab, the control is destroyed together with it.
    EXPECT_EQ(web->GetBrowser()->GetWindow()->GetParent(), web);
    wxCommandEvent load(wxEVT_BUTTON, tsWebview::LoadId);
    web->OnLoad(load);
    EXPECT_EQ(web->GetRequestedAddress(), "http://example.org");
    // The layout keeps the field's text, without the scheme that Load put in front.
    EXPECT_EQ(ThroughLayout(web).m_Url, "example.org");

    // Restored from a layout: the address is shown and not visited.
    tsTabInfo info;
    info.m_PageKind = tsPageKind::Webview;
    info.m_Name = "Device";
    info.m_Url = "http://198.18.0.2/";
    ASSERT_TRUE(m_Panel->CreatePage(info, -1));
    // CreatePage brings the new page to the front, so the current page is the restored one.
    auto* restored = dynamic_cast<tsWebview*>(m_Panel->GetCurrentPage());
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetAddressField()->GetValue(), "http://198.18.0.2/");
    // This address has a scheme, unlike the one above, so a missing scheme can't be what holds the
    // visit back.
    EXPECT_TRUE(restored->GetRequestedAddress().empty());
}

// The module file given to the loader and the debug lines, for one test; both back after.
struct BrokenModule
{
    // The sink is set before the path, so it is already listening when the first tab tries the new
    // module.
    explicit BrokenModule(const std::string& path)
    {
        SetDebugPrintSink([this](const wxString& text) { trace.push_back(text); });
        tsBrowserModule::SetPathForTesting(path);
    }
    // The sink refers to this object, so it has to be taken away before the object ends.
    ~BrokenModule()
    {
        tsBrowserModule::SetPathForTesting("");
        SetDebugPrintSink(nullptr);
    }
    // A copy would undo the path and the sink when it ended, while the sink still wrote to the
    // first object.
    BrokenModule(const BrokenModule&) = delete;
    BrokenModule& operator=(const BrokenModule&) = delete;
    std::vector<wxString> trace;
};

// The broken path holds only inside the inner block. Its end restores the module, which the last
// tab then depends on.
TEST_F(TabWizardTest, WithoutTheBrowserModuleAWebPageTabKeepsItsFieldAndSaysWhyOnce)
{
    {
        BrokenModule missing("/nonexistent/tessra-webview.so");
        // Loaded as it stands, typed and Load, restored from a layout: nothing crashes,
        // nothing is handed on, and the tab still describes itself.
        auto* web = new tsWebview(m_Panel, wxID_ANY, "http://198.18.0.2/", "Device");
        EXPECT_EQ(web->GetBrowser(), nullptr);
        EXPECT_TRUE(web->GetRequestedAddress().empty());
        EXPECT_EQ(web->GetAddressField()->GetValue(), "http://198.18.0.2/");
        web->GetAddressField()->ChangeValue("example.org");
        wxCommandEvent load(wxEVT_BUTTON, tsWebview::LoadId);
        web->OnLoad(load);
        EXPECT_TRUE(web->GetRequestedAddress().empty());
        const tsTabInfo info = ThroughLayout(web);
        EXPECT_EQ(info.m_PageKind, tsPageKind::Webview);
        EXPECT_EQ(info.m_Name, "Device");
        EXPECT_EQ(info.m_Url, "example.org");
        auto* restored = dynamic_cast<tsWebview*>(m_Panel->GetCurrentPage());
        ASSERT_NE(restored, nullptr);
        EXPECT_EQ(restored->GetBrowser(), nullptr);
        EXPECT_EQ(restored->GetAddressField()->GetValue(), "example.org");

        // Two tabs were made by now, the first and its copy from the layout, and the second must
        // not report the failure again.
        ASSERT_EQ(missing.trace.size(), 1u) << "one line for every tab of the process";
        EXPECT_TRUE(missing.trace[0].StartsWith("Web page tab without a browser control: "))
            << missing.trace[0];
        EXPECT_TRUE(missing.trace[0].Contains("/nonexistent/tessra-webview.so"))
            << missing.trace[0];
    }
    // With the module back, the next tab has its browser control again.
    auto* again = new tsWebview(m_Panel, wxID_ANY, "example.org", "Again", false);
    // Shows that a failed load isn't remembered once the path has changed.
    EXPECT_NE(again->GetBrowser(), nullptr);
}

// Covers two failures after the file is found: the loader refuses a text file, and it accepts a
// real library that lacks the symbol which makes a browser.
TEST_F(TabWizardTest, AModuleThatIsNoLibraryOrHasNoEntryPointGivesNoBrowserAndOneLine)
{
    // TempDir ends in a separator, so the name can follow directly.
    const std::string notLibrary = testing::TempDir() + "tab-wizard-not-a-library.so";
    {
        std::FILE* f = std::fopen(notLibrary.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("not a shared library\n", f);
        // Closing writes the text out before the loader opens the file.
        std::fclose(f);
    }
    Dl_info c = {};
    // Asks the loader which file holds fopen, so the C library's path needn't be written into the
    // test.
    ASSERT_NE(dladdr(dlsym(RTLD_DEFAULT, "fopen"), &c), 0);
    struct Case
    {
        std::string path;
        // For the second case this is the symbol searched for, so the line has to say what was
        // missing as well as where.
        const char* said; // besides the file's name
    } const cases[] = {
        {notLibrary, ""},
        {c.dli_fname, tsBrowserMakerSymbol}, // the C library: loads, but is no browser module
    };
    for (const Case& k : cases)
    {
        // Made anew for each case, so the path changes and the count of lines starts from zero.
        BrokenModule broken(k.path);
        // The second tab meets the same failure and must add no line of its own.
        for (const char* name : {"First", "Second"})
        {
            auto* web = new tsWebview(m_Panel, wxID_ANY, "http://198.18.0.2/", name);
            EXPECT_EQ(web->GetBrowser(), nullptr) << k.path;
            EXPECT_EQ(web->GetAddressField()->GetValue(), "http://198.18.0.2/");
        }
        ASSERT_EQ(broken.trace.size(), 1u) << k.path;
        EXPECT_TRUE(broken.trace[0].Contains(k.path)) << broken.trace[0];
        EXPECT_TRUE(broken.trace[0].Contains(k.said)) << broken.trace[0];
    }
    std::remove(notLibrary.c_str());
}

TEST_F(TabWizardTest, TheBrowserControlMayGoOnlyToWebPagesAndTheBlankPage)
{
    auto* web = new tsWebview(m_Panel, wxID_ANY, wxString(), "Links", false);
    struct Case
    {
        const char* url;
        bool allowed;
    } const cases[] = {
        {"http://198.18.0.2/setup", true},
        {"HTTPS://device/", true},
        {"about:blank", true},
        {"about:srcdoc", true}, // a page's own frames
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"data:text/html,x", false},
        {"ftp://host/file", false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(web->OnNavigating(c.url), c.allowed) << c.url;
    }
}
} // namespace tab_wizard_test
