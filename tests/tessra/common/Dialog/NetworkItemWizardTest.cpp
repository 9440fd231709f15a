// The Add Network Item wizard: its page chain for each kind of model (replace mode too), the
// brand and model lists with their preselection, the next free ID, the master list, and the
// items CreateItems makes from the choices.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/timer.h>
#include <wx/radiobox.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Dialog/tsNetworkItemWizard.h"
#include "Object/kbPool.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Nodes/tsVEKNodeAmbryZel.h"
#include "TessraObjects/Switches/tsVEKSwitchZel.h"
#include "TessraObjects/Switches/tsVEKSwitchPim.h"
#include "TessraObjects/Switches/tsVEKSwitchTamo.h"
#include "TessraObjects/Switches/tsVLAN.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "Wizard/kbWizardPageComboBox.h"
#include "Wizard/kbWizardPageRadio.h"
#include "Wizard/kbWizardPageSpinCtrl.h"
#include "Wizard/kbWizardPageTextCtrl.h"
#include "support/ScriptedMessageSink.h"
#include "support/WxTest.h"
#include "tessra/common/TessraObjects/NodeModelTestSupport.h"

namespace network_item_wizard_test
{
// Labels as the page text shows them. The expected chains below are lists of these, compared
// letter by letter, so a changed label on a page must be changed here as well.
const char* const Brand = "Node Brands";
const char* const Model = "VEK lighting Tessra Node Type";
const char* const Master = "Select Master";
const char* const Slaves = "Slave Units";
const char* const Address = "IP Address";
const char* const NodeId = "Node ID";
const char* const Count = "Number of items";
const char* const Macro = "Macro";
const char* const First = "First Universe";
const char* const Name = "Node Name";

/// Drives the wizard that a modal run shows: presses Next (Finish on the last page) on each
/// page, or Cancel on the first; gives up after a few seconds so a test cannot hang.
class WizardDriver : public wxTimer
{
public:
    // The timer starts in the constructor because the run that follows blocks in its modal loop.
    // The driver must therefore be made before the run and stay alive until it returns; its ticks
    // come every 100 ms inside that loop.
    explicit WizardDriver(bool cancel) : m_Cancel(cancel) { Start(100); }
    void Notify() override
    {
        tsNetworkItemWizard* wizard = nullptr;
        for (wxWindow* window : wxTopLevelWindows)
        {
            // A wizard that is closed but not yet deleted can still be in the window list, so a
            // hidden one does not count.
            if (auto* w = dynamic_cast<tsNetworkItemWizard*>(window); w != nullptr && w->IsShown())
            {
                wizard = w;
            }
        }
        // The turn count rises only when a wizard is found, since the null test comes first. Turns
        // 1 to 40 press Next, about four seconds at 100 ms each, turns 41 to 50 press Cancel, and
        // after that the driver does nothing.
        if (wizard == nullptr || ++m_Turns > 50)
        {
            return;
        }
        // Copied on each turn, because the tests read the title after the run has returned and the
        // wizard is closed.
        title = wizard->GetTitle().ToStdString();
        auto* page = dynamic_cast<kbWizardPage*>(wizard->GetCurrentPage());
        if (m_Cancel || m_Turns > 40 || page == nullptr)
        {
            testing_support::ClickButton(wizard, wxID_CANCEL);
            return;
        }
        // Counts presses, not distinct pages: a page that stays after Next would be counted again
        // on the next tick. The tests' exact page numbers therefore also show that each page let
        // go at the first press.
        ++pages;
        page->PressNext();
    }
    std::string title;
    int pages = 0;

private:
    bool m_Cancel;
    int m_Turns = 0;
};

// Gives each test an empty pool, known settings and helpers that act on the pages as a user would.
// The settings are global to the process, so they are saved before a test and put back after it.
class NetworkItemWizardTest : public testing_support::WxFrameTest
{
protected:
    void SetUp() override
    {
        WxFrameTest::SetUp();
        // The base class may skip the test. Then nothing has been saved, and TearDown makes the
        // same check so that it does not write the members' initial values over the real settings.
        if (IsSkipped())
        {
            return;
        }
        // Save first, then set the common start: one brand, model setting 0, decimal numbers and
        // universe type 0. Tests that need something else change the setting before they make a
        // wizard.
        m_Brands = gSettings.UsedNodeBrands.Get();
        m_Default = gSettings.DefaultNodeChoice.Get();
        m_Hex = gSettings.ArtNetHex.Get();
        m_Type = gSettings.DefaultUniverseType.Get();
        gSettings.UsedNodeBrands = 1;
        gSettings.DefaultNodeChoice = 0;
        gSettings.ArtNetHex = false;
        gSettings.DefaultUniverseType = 0;
    }
    void TearDown() override
    {
        if (!IsSkipped())
        {
            // The wizard goes first, as it works on the pool, then the items the test owns, then
            // the pool's own contents. The settings come back last, when nothing made by the test
            // is left to read them.
            CloseWizard();
            m_Made.clear();
            m_Pool.Clear(false, true, false);
            gSettings.UsedNodeBrands = m_Brands;
            gSettings.DefaultNodeChoice = m_Default;
            gSettings.ArtNetHex = m_Hex;
            gSettings.DefaultUniverseType = m_Type;
        }
        WxFrameTest::TearDown();
    }
    void CloseWizard()
    {
        if (m_Wizard != nullptr)
        {
            // Destroy on a top-level window only queues the deletion, so events are pumped for it
            // to happen here. The pointer is cleared because TearDown calls this again after a
            // test that has closed its wizard itself.
            m_Wizard->Destroy();
            m_Wizard = nullptr;
            testing_support::PumpEvents();
        }
    }

    // Closes the previous wizard, so references to it and to its pages are invalid after this
    // call. Tests that loop over cases fetch their pages anew each time.
    tsNetworkItemWizard& NewWizard(bool replace = false)
    {
        CloseWizard();
        m_Wizard = new tsNetworkItemWizard(m_Frame, replace, &m_Pool);
        return *m_Wizard;
    }
    /// The chain from 6000, as Run builds it.
    kbWizardPage* Build() { return m_Wizard->CreateWizardPage(6000, nullptr); }

    /// The page's label: its second text (the caption is made first).
    static std::string Label(const kbWizardPage* page)
    {
        std::vector<std::string> texts;
        for (const wxWindow* child : page->GetChildren())
        {
            if (const auto* text = dynamic_cast<const wxStaticText*>(child))
            {
                texts.push_back(text->GetLabel().ToStdString());
            }
        }
        // With a single text that one is taken, and with none the label is empty, so a page
        // without texts shows up in a compared chain as an empty entry instead of crashing the
        // test.
        return texts.size() > 1 ? texts[1] : texts.empty() ? std::string() : texts[0];
    }
    // Follows the links as they are at the moment of the call, so calling it again after a choice
    // shows the rebuilt chain.
    static std::vector<std::string> Labels(const kbWizardPage* page)
    {
        std::vector<std::string> labels;
        for (; page != nullptr; page = page->GetNextPage())
        {
            labels.push_back(Label(page));
        }
        return labels;
    }
    // Gives the first page with this label, or null. The result can go straight into the Choose
    // and Enter helpers: a dynamic_cast of null is null, and their assertion reports it.
    static kbWizardPage* Find(kbWizardPage* page, const std::string& label)
    {
        for (; page != nullptr; page = page->GetNextPage())
        {
            if (Label(page) == label)
            {
                return page;
            }
        }
        return nullptr;
    }
    static void ChooseRadio(kbWizardPage* page, int index)
    {
        auto* radio = dynamic_cast<kbWizardPageRadio*>(page);
        ASSERT_NE(radio, nullptr);
        // Setting the selection in code sends no event, so the page's handler is called by hand as
        // a click would do. A failed ASSERT here leaves this helper only; the calling test goes
        // on.
        radio->GetRadioBox()->SetSelection(index);
        wxCommandEvent chosen(wxEVT_RADIOBOX, radio->GetRadioBox()->GetId());
        radio->OnRadio(chosen);
    }
    static void ChooseCombo(kbWizardPage* page, const wxString& text)
    {
        auto* combo = dynamic_cast<kbWizardPageComboBox*>(page);
        ASSERT_NE(combo, nullptr);
        // The text need not be one of the entries, which lets a test play a user who types
        // something unknown. The handler is again called by hand, since SetValue sends no
        // selection event.
        combo->GetComboBox()->SetValue(text);
        wxCommandEvent changed(wxEVT_COMBOBOX, combo->GetComboBox()->GetId());
        combo->OnChange(changed);
    }
    static void EnterNumber(kbWizardPage* page, int value)
    {
        auto* number = dynamic_cast<kbWizardPageSpinCtrl*>(page);
        ASSERT_NE(number, nullptr);
        wxSpinCtrl* spin = number->GetSpinCtrl();
        spin->SetValue(value);
        // Setting the value in code sends no wxEVT_SPINCTRL either. The event goes through the
        // control's own handler chain, so it reaches the page by the route a real change takes.
        wxSpinEvent changed(wxEVT_SPINCTRL, spin->GetId());
        changed.SetEventObject(spin);
        changed.SetInt(value);
        spin->GetEventHandler()->ProcessEvent(changed);
    }

    tsVEKSwitchAsterZel* AddAster(unsigned id, const char* name, const char* ip)
    {
        auto* aster = new tsVEKSwitchAsterZel();
        aster->SetId(id);
        aster->SetName(name);
        aster->SetIpAddressText(ip);
        m_Pool.Add(aster, false);
        return aster;
    }
    tsUniverse* AddUniverse(const char* name, int type, unsigned number)
    {
        auto* universe = new tsUniverse(false, 0);
        universe->SetName(name);
        universe->SetUniverseType(type);
        universe->SetUniverseNumber(number);
        universe->ApplyType();
        m_Pool.Add(universe, false);
        return universe;
    }
    /// Every item of the run, kept until the test ends.
    std::vector<tsNetworkItem*> MakeAll()
    {
        std::vector<tsNetworkItem*> items;
        // Asks for index 0, 1, 2 and so on until null, as null marks the end of the run. The limit
        // of 200 keeps a run that does not end from hanging the test.
        for (int i = 0; i < 200; ++i)
        {
            tsNetworkItem* item = m_Wizard->CreateItems(i);
            if (item == nullptr)
            {
                break;
            }
            // The test owns what CreateItems returns, so the plain pointers given back stay valid
            // until TearDown, even after the wizard is closed.
            m_Made.emplace_back(item);
            items.push_back(item);
        }
        return items;
    }

    kbPool m_Pool;
    tsNetworkItemWizard* m_Wizard = nullptr;
    std::vector<std::unique_ptr<tsNetworkItem>> m_Made;
    int m_Brands = 1;
    int m_Default = 0;
    bool m_Hex = false;
    int m_Type = 0;
};

TEST_F(NetworkItemWizardTest, PageChainOfEachKindOfModel)
{
    // The Aster is the switch that the cases with toSwitch choose on the master page.
    AddAster(12, "Stage Left", "10.1.1.12");
    AddUniverse("Main", 0, 3);
    struct Case
    {
        const char* what;
        int brands;
        int model;
        int preset;
        int slaves;
        bool toSwitch; // model 8: the switch chosen on the master page
        bool replace;
        std::vector<std::string> pages;
    };
    // A model with a hidden ID asks for an address where others ask for the node ID. A preset
    // other than 0 adds the first universe page. Under a switch the ID and count pages drop out,
    // and the chain ends with the name for preset 0 but with the first universe for preset 2. In
    // replace mode the pages that describe new items are gone, yet a node under a switch keeps its
    // macro pages.
    const std::vector<Case> cases = {
        {"ID shown, preset 0", 1, 1, 0, 0, false, false, {Model, NodeId, Count, Macro, Name}},
        {"ID shown, preset 2",
         1,
         1,
         2,
         0,
         false,
         false,
         {Model, NodeId, Count, Macro, First, Name}},
        {"ID hidden", 1, 2, 0, 0, false, false, {Model, Address, Count, Macro, Name}},
        {"ID hidden, preset 1",
         1,
         2,
         1,
         0,
         false,
         false,
         {Model, Address, Count, Macro, First, Name}},
        {"Ambry stand alone",
         1,
         8,
         1,
         0,
         false,
         false,
         {Model, Master, NodeId, Count, Macro, First, Name}},
        {"Ambry under a switch", 1, 8, 0, 0, true, false, {Model, Master, Macro, Name}},
        {"Ambry under a switch, preset 2", 1, 8, 2, 0, true, false, {Model, Master, Macro, First}},
        {"Aster without units", 1, 14, 0, 0, false, false, {Model, Slaves, NodeId, Count, Name}},
        {"Bryn with units",
         1,
         16,
         2,
         3,
         false,
         false,
         {Model, Slaves, NodeId, Count, Macro, First, Name}},
        {"Tamo", 1, 15, 0, 0, false, false, {Model, Address, Count, Name}},
        {"Pim", 1, 17, 0, 0, false, false, {Model, NodeId, Count, Name}},
        {"two brands", 3, 0, 0, 0, false, false, {Brand, Model, Address, Count, Macro, Name}},
        {"placeholder", 1, 12, 0, 0, false, false, {Model}},
        {"replace, Osmer", 1, 9, 0, 0, false, true, {Model}},
        {"replace, Ambry stand alone", 1, 8, 0, 0, false, true, {Model, Master}},
        {"replace, Ambry under a switch", 1, 8, 2, 0, true, true, {Model, Master, Macro, First}},
        {"replace, Aster", 1, 14, 0, 2, false, true, {Model, Slaves}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The brands are set before the wizard is made and the choices before Build, so both are
        // in place when the chain is put together.
        gSettings.UsedNodeBrands = c.brands;
        tsNetworkItemWizard& wizard = NewWizard(c.replace);
        wizard.m_ModelChoice = c.model;
        wizard.m_PreviousModelChoice = c.model;
        wizard.m_PresetChoice = c.preset;
        wizard.m_SlaveUnitCount = c.slaves;
        kbWizardPage* first = Build();
        ASSERT_NE(first, nullptr);
        if (c.toSwitch)
        {
            // Chosen after Build, so this also checks that the page rebuilds what follows it: Node
            // ID and Count vanish from a chain that was built for a node standing alone.
            ChooseCombo(Find(first, Master), "ID: 12 Stage Left (IP: 10.1.1.12)");
        }
        EXPECT_EQ(Labels(first), c.pages);
        // Position 12 is the placeholder. It has no model, so the chain stops at the model page.
        EXPECT_EQ(wizard.GetCurrentModel() == nullptr, c.model == 12);
    }
}

TEST_F(NetworkItemWizardTest, BrandsFollowTheSettingAndMapToTheirModelLists)
{
    struct Case
    {
        int brands;
        bool page;
        std::vector<std::string> shown;
    };
    // The setting is a set of bits, 1, 2 and 4 for the three brands in the order shown: 6 is 2 +
    // 4, the last two brands. With one brand there is nothing to choose and the page is left out;
    // 0 behaves like 1.
    const Case cases[] = {
        {1, false, {}},
        {0, false, {}},
        {6, true, {"NRK Systems Corvan", "Tarn-Beam Networking Nodes"}},
        {7, true, {"VEK lighting Tessra", "NRK Systems Corvan", "Tarn-Beam Networking Nodes"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.brands);
        gSettings.UsedNodeBrands = c.brands;
        NewWizard();
        kbWizardPage* first = Build();
        ASSERT_NE(first, nullptr);
        if (!c.page)
        {
            // Without a brand page the chain opens directly with the VEK model list, for setting 0
            // too.
            EXPECT_EQ(Label(first), Model);
            continue;
        }
        ASSERT_EQ(Label(first), Brand);
        wxRadioBox* radio = dynamic_cast<kbWizardPageRadio*>(first)->GetRadioBox();
        std::vector<std::string> shown;
        for (unsigned i = 0; i < radio->GetCount(); ++i)
        {
            shown.push_back(radio->GetString(i).ToStdString());
        }
        EXPECT_EQ(shown, c.shown);
    }

    // Brand choice 0 of setting 6 is NRK: its two models, the first with a hidden ID.
    gSettings.UsedNodeBrands = 6;
    NewWizard();
    kbWizardPage* first = Build();
    kbWizardPage* models = first->GetNextPage();
    ASSERT_NE(models, nullptr);
    EXPECT_EQ(Label(models), "NRK System Corvan Node Type");
    EXPECT_EQ(dynamic_cast<kbWizardPageRadio*>(models)->GetRadioBox()->GetCount(), 2u);
    // The choice counts the brands shown, not the bits: button 0 stands for bit 2 here. No button
    // was pressed, so the model comes from the start choices alone.
    EXPECT_EQ(m_Wizard->GetCurrentModel()->GetItemType(), "NRK Corvan Vireo");
    EXPECT_EQ(Label(models->GetNextPage()), Address);
}

TEST_F(NetworkItemWizardTest, ModelChoiceStartsFromTheSettingAndSurvivesABrandChange)
{
    struct Case
    {
        int setting;
        int model;
    };
    // The stored setting and the position in the model list are numbered differently and are
    // mapped when the wizard is made: 8 and 9 change places, 13 becomes 17 and 16 becomes 21.
    // Values outside the known ones, here 17 and -1, fall back to 0.
    for (const Case c : {Case{0, 0}, Case{7, 7}, Case{8, 9}, Case{9, 8}, Case{13, 17}, Case{14, 16},
                         Case{16, 21}, Case{17, 0}, Case{-1, 0}})
    {
        SCOPED_TRACE(c.setting);
        gSettings.DefaultNodeChoice = c.setting;
        NewWizard();
        EXPECT_EQ(m_Wizard->m_ModelChoice, c.model);
    }
    gSettings.DefaultNodeChoice = 8;
    NewWizard();
    kbWizardPage* first = Build();
    wxRadioBox* radio = dynamic_cast<kbWizardPageRadio*>(first)->GetRadioBox();
    EXPECT_EQ(radio->GetString(static_cast<unsigned>(radio->GetSelection())),
              "VEK Tessra Node Osmer");
    // The count includes the hidden entries. Positions 12 and 19 are hidden rather than removed,
    // so the entries behind them keep their numbers and the model choice can be used as the
    // position directly.
    EXPECT_EQ(radio->GetCount(), 22u);
    EXPECT_FALSE(radio->IsItemShown(12));
    EXPECT_FALSE(radio->IsItemShown(19));
    EXPECT_TRUE(radio->IsItemShown(20));
    EXPECT_EQ(m_Wizard->GetCurrentModel()->GetName(), "Node Osmer") << "as the model list shows it";

    // Maker and Tarn-Beam: position 3 carries over, position 9 does not exist there.
    gSettings.UsedNodeBrands = 5;
    // The first field is used here as the model position before the brand change, the second as
    // the position expected after it.
    for (const Case c : {Case{3, 3}, Case{9, 0}})
    {
        SCOPED_TRACE(c.setting);
        NewWizard();
        m_Wizard->m_ModelChoice = c.setting;
        m_Wizard->m_PreviousModelChoice = c.setting;
        kbWizardPage* brands = Build();
        // Setting 5 is 1 + 4, so with the middle brand missing button 1 is Tarn-Beam. The next
        // page is fetched after the choice, because the choice replaces it.
        ChooseRadio(brands, 1);
        kbWizardPage* tarn = brands->GetNextPage();
        ASSERT_NE(tarn, nullptr);
        EXPECT_EQ(Label(tarn), "TarnBeam Node Type");
        EXPECT_EQ(dynamic_cast<kbWizardPageRadio*>(tarn)->GetRadioBox()->GetSelection(), c.model);
    }
    // Left from the last case, where position 9 fell back to 0, so this is the first model of the
    // Tarn-Beam list.
    EXPECT_EQ(m_Wizard->GetCurrentModel()->GetName(), "Node Sorrel Port");
    NewWizard();
    m_Wizard->m_ModelChoice = 3;
    ChooseRadio(Build(), 1);
    EXPECT_EQ(m_Wizard->GetCurrentModel()->GetItemType(),
              "Tarn-Beam Networking Node Bracken Port DIN");
    // "Node Bracken Port DIN", as far as a device name holds (16 characters).
    EXPECT_EQ(m_Wizard->GetCurrentModel()->GetName(), "Node Bracken Por");
}

TEST_F(NetworkItemWizardTest, NodeIdPageStartsAfterTheLargestIdAndWithinItsRange)
{
    NewWizard();
    m_Wizard->m_ModelChoice = 1;
    // An empty pool gives 1, not 0, although the page itself accepts 0.
    EXPECT_EQ(m_Wizard->GetNextNetworkItemId(), 1u);
    auto* spin = dynamic_cast<kbWizardPageSpinCtrl*>(Find(Build(), NodeId));
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->GetSpinCtrl()->GetValue(), 1);
    EXPECT_EQ(spin->GetSpinCtrl()->GetMin(), 0);
    EXPECT_EQ(spin->GetSpinCtrl()->GetMax(), 65535);

    auto* a = new tsNetworkItem();
    a->SetId(41);
    auto* b = new tsNetworkItem();
    b->SetId(7);
    m_Pool.Add(a, false);
    m_Pool.Add(b, false);
    AddUniverse("Not an item", 0, 900);
    // One above the largest, 41 + 1 = 42. The gaps below 41 are not filled, and the universe
    // numbered 900 is left out because it is no network item.
    EXPECT_EQ(m_Wizard->GetNextNetworkItemId(), 42u);
    NewWizard();
    m_Wizard->m_ModelChoice = 1;
    spin = dynamic_cast<kbWizardPageSpinCtrl*>(Find(Build(), NodeId));
    EXPECT_EQ(spin->GetSpinCtrl()->GetValue(), 42);
    // Building the page already stores its start value, so the ID is right even if the user leaves
    // the page untouched.
    EXPECT_EQ(m_Wizard->m_FirstId, 42);

    // 65536 is past the range: the page starts at 1 rather than on an ID in use.
    b->SetId(65535);
    // The function itself does not limit its result; the page does that when it is built.
    EXPECT_EQ(m_Wizard->GetNextNetworkItemId(), 65536u);
    NewWizard();
    m_Wizard->m_ModelChoice = 1;
    spin = dynamic_cast<kbWizardPageSpinCtrl*>(Find(Build(), NodeId));
    EXPECT_EQ(spin->GetSpinCtrl()->GetValue(), 1);
    EXPECT_EQ(m_Wizard->m_FirstId, 1);
}

TEST_F(NetworkItemWizardTest, MasterListIsMadeAfreshEachTimeTheAmbryIsChosen)
{
    AddAster(12, "Stage Left", "10.1.1.12");
    auto* tamo = new tsVEKSwitchTamo();
    tamo->SetId(30);
    m_Pool.Add(tamo, false); // not a master of the Ambry
    NewWizard();
    m_Wizard->m_ModelChoice = 8;
    m_Wizard->m_PreviousModelChoice = 8;
    kbWizardPage* models = Build();
    // Reads the list from the current wizard at each call, so the same lambda serves before and
    // after the model changes.
    const auto masters = [&]
    {
        std::vector<std::string> names;
        for (const wxString& name : m_Wizard->m_MasterNames)
        {
            names.push_back(name.ToStdString());
        }
        return names;
    };
    // "Stand Alone" comes first, then the switches that can be a master. The Tamo with ID 30 is
    // missing although it is in the pool.
    const std::vector<std::string> expected = {"Stand Alone", "ID: 12 Stage Left (IP: 10.1.1.12)"};
    EXPECT_EQ(masters(), expected);
    ChooseCombo(Find(models, Master), expected[1]);
    EXPECT_TRUE(m_Wizard->HasMasterSwitch());

    // Osmer, then the Ambry again: one list, on "Stand Alone".
    ChooseRadio(models, 9);
    // The Osmer has no master page, and with preset 0 no first universe page either.
    EXPECT_EQ(Labels(models), (std::vector<std::string>{Model, NodeId, Count, Macro, Name}));
    ChooseRadio(models, 8);
    // Still two entries: choosing the Ambry again replaces the list and does not append to it.
    EXPECT_EQ(masters(), expected);
    // Looked up again, since the master page found earlier belonged to the chain that the Osmer
    // replaced.
    auto* master = dynamic_cast<kbWizardPageComboBox*>(Find(models, Master));
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->GetComboBox()->GetValue(), "Stand Alone");
    EXPECT_EQ(master->GetComboBox()->GetCount(), 2u);
    EXPECT_FALSE(m_Wizard->HasMasterSwitch());

    // A typed text of no entry counts as "Stand Alone": the node keeps its own ID and count.
    ChooseCombo(master, "ID: 99 Nowhere");
    EXPECT_FALSE(m_Wizard->HasMasterSwitch());
    EXPECT_EQ(Labels(models),
              (std::vector<std::string>{Model, Master, NodeId, Count, Macro, Name}));
    m_Wizard->m_ItemCount = 1;
    const std::vector<tsNetworkItem*> items = MakeAll();
    // An item comes back, which shows that the node was not put under a switch: in that case the
    // run would be empty.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_NE(dynamic_cast<tsVEKNodeAmbryZel*>(items[0]), nullptr);
}

TEST_F(NetworkItemWizardTest, ReplaceModeNamesNothingAndHandsTheModelOver)
{
    NewWizard(true);
    m_Wizard->m_ModelChoice = 9;
    kbWizardPage* models = Build();
    EXPECT_EQ(models->GetNextPage(), nullptr) << "the model page is the last";
    tsNetworkItem* model = m_Wizard->GetCurrentModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetItemType(), "VEK Tessra nodeosmer");
    // The add form names a new model after its entry in the list. Here the name is left alone, as
    // there is no name page to show it on.
    EXPECT_NE(model->GetName(), "Node Osmer");
    // Ownership moves to the caller and the wizard's own pointer becomes null. The last check
    // below reads the model after the wizard is gone, which works only because the wizard no
    // longer deletes it.
    std::unique_ptr<tsNetworkItem> taken = m_Wizard->TakeCurrentModel();
    EXPECT_EQ(taken.get(), model);
    EXPECT_EQ(m_Wizard->TakeCurrentModel(), nullptr) << "handed over once";
    CloseWizard(); // and not deleted with the wizard
    EXPECT_EQ(taken->GetItemType(), "VEK Tessra nodeosmer");
}

TEST_F(NetworkItemWizardTest, RunsAsTheProgramStartsThem)
{
    gSettings.DefaultNodeChoice = 8; // Osmer: ID shown, presets
    {
        // Replace: the model page alone, under the caller's title; the new device after OK.
        WizardDriver driver(false);
        // Blocks until the driver has finished or cancelled the wizard. Each run has its own
        // block, so that one driver's timer has stopped before the next wizard opens.
        std::unique_ptr<tsNetworkItem> replacement =
            tsNetworkItemWizard::RunReplace(m_Frame, "Replace Node", &m_Pool);
        ASSERT_NE(replacement, nullptr);
        EXPECT_EQ(replacement->GetItemType(), "VEK Tessra nodeosmer");
        EXPECT_EQ(driver.title, "Replace Node");
        EXPECT_EQ(driver.pages, 1);
    }
    {
        WizardDriver driver(true);
        EXPECT_EQ(tsNetworkItemWizard::RunReplace(m_Frame, "", &m_Pool), nullptr);
        // An empty title leaves the wizard's standard one in place.
        EXPECT_EQ(driver.title, "Add Network Item");
    }
    {
        // Add: model, Node ID, count, macro, name; one item after Finish.
        WizardDriver driver(false);
        auto items = tsNetworkItemWizard::RunAdd(m_Frame, &m_Pool);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0]->GetItemType(), "VEK Tessra nodeosmer");
        EXPECT_EQ(items[0]->GetName(), "Node Osmer");
        // The pool is still empty at this point: the replacement above was handed to the caller
        // and did not enter it, so the first free ID is 1.
        EXPECT_EQ(items[0]->GetId(), 1u);
        EXPECT_EQ(driver.pages, 5);
    }
    {
        WizardDriver driver(true);
        EXPECT_TRUE(tsNetworkItemWizard::RunAdd(m_Frame, &m_Pool).empty()) << "cancelled";
    }
    testing_support::PumpEvents(50);
}

TEST_F(NetworkItemWizardTest, ItemsAreNumberedFromTheFirstIdAndShareTheFirstUniverse)
{
    NewWizard();
    m_Wizard->m_ModelChoice = 6; // Tolva: three ports, ID shown
    m_Wizard->m_PresetChoice = 2;
    kbWizardPage* first = Build();
    // Entered through the page events, so this covers the way from the controls into the wizard's
    // fields. First ID 20 and count 3 must give the IDs 20, 21 and 22.
    EnterNumber(Find(first, NodeId), 20);
    EnterNumber(Find(first, Count), 3);
    ChooseCombo(Find(first, First), "s5");
    auto* name = dynamic_cast<kbWizardPageTextCtrl*>(Find(first, Name));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->GetTextCtrl()->GetValue(), "Node Tolva");
    name->GetTextCtrl()->SetValue("Rack"); // the page writes it into the model
    tsNetworkItem* model = m_Wizard->GetCurrentModel();
    const std::vector<tsNetworkItem*> items = MakeAll();
    ASSERT_EQ(items.size(), 3u);
    // What the pages wrote into the model, such as the name, is therefore already in item 0; the
    // further items have to be given the same.
    EXPECT_EQ(items[0], model) << "the pages' model is the first item";
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const tsNetworkItem& item = *items[static_cast<std::size_t>(i)];
        EXPECT_EQ(item.GetName(), wxString::Format("Rack %d", i + 1));
        EXPECT_EQ(item.GetId(), static_cast<unsigned>(20 + i));
        EXPECT_EQ(item.GetStatus(), tsNetworkItemStatus::LoadedFromFile);
        // Within an item the ports take consecutive universes from 5, but the next item starts at
        // 5 again: the first universe is shared and does not move on by three.
        EXPECT_EQ(node_model_test::PortStates(dynamic_cast<const tsVEKNode&>(item)), "o5 o6 o7");
    }
    EXPECT_EQ(m_Wizard->CreateItems(3), nullptr) << "past the count";

    // One item keeps its name as typed; an empty name numbers from a blank.
    NewWizard();
    m_Wizard->m_ModelChoice = 6;
    Build();
    // Set after Build, because building the ID page stores its own proposal in this field and
    // would overwrite the 5.
    m_Wizard->m_FirstId = 5;
    const std::vector<tsNetworkItem*> one = MakeAll();
    ASSERT_EQ(one.size(), 1u);
    // The number is added for a count above 1 only, so a single item has no " 1" behind its name.
    EXPECT_EQ(one[0]->GetName(), "Node Tolva");
    EXPECT_EQ(one[0]->GetId(), 5u);
    EXPECT_EQ(node_model_test::PortStates(dynamic_cast<const tsVEKNode&>(*one[0])), "- - -")
        << "preset 0 disables the port";

    NewWizard();
    m_Wizard->m_ModelChoice = 1;
    Build();
    // Build makes the model and gives it its name, so the name can be emptied only afterwards. The
    // names that follow are the empty text plus a blank and the number.
    m_Wizard->GetCurrentModel()->SetName("");
    m_Wizard->m_ItemCount = 2;
    const std::vector<tsNetworkItem*> blank = MakeAll();
    ASSERT_EQ(blank.size(), 2u);
    EXPECT_EQ(blank[0]->GetName(), " 1");
    EXPECT_EQ(blank[1]->GetName(), " 2");
}

TEST_F(NetworkItemWizardTest, HiddenIdModelsGetNoIdButTheirTypedAddressOnce)
{
    NewWizard();
    m_Wizard->m_ModelChoice = 2; // Corrin
    kbWizardPage* first = Build();
    auto* address = dynamic_cast<kbWizardPageTextCtrl*>(Find(first, Address));
    ASSERT_NE(address, nullptr);
    address->GetTextCtrl()->SetValue("10.0.0.77");
    dynamic_cast<kbWizardPageTextCtrl*>(Find(first, Name))->GetTextCtrl()->SetValue("Gate");
    m_Wizard->m_ItemCount = 2;
    // A first ID left over from another model must not reach these items. It is dropped and the
    // field set back to 0.
    m_Wizard->m_FirstId = 300;
    const std::vector<tsNetworkItem*> items = MakeAll();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->GetIpAddressText(), "10.0.0.77");
    // The first part of the address is the highest byte: 10 is 0x0A and 77 is 0x4D, giving
    // 0x0A00004D.
    EXPECT_EQ(items[0]->GetIpAddress(), 0x0A00004Du);
    EXPECT_EQ(items[1]->GetIpAddress(), 0u) << "the typed address is not repeated";
    for (const tsNetworkItem* item : items)
    {
        EXPECT_EQ(item->GetId(), 0u);
    }
    EXPECT_EQ(m_Wizard->m_FirstId, 0);
    EXPECT_EQ(items[0]->GetName(), "Gate 1");
    EXPECT_EQ(items[1]->GetName(), "Gate 2");
}

TEST_F(NetworkItemWizardTest, FirstUniverseTextStandsForAUniverse)
{
    NewWizard();
    struct Case
    {
        const char* text;
        bool hex;
        int defaultType;
        int number;
        int type;
    };
    // A leading s, a or n in either case sets type 0, 1 or 2; without one the default type counts.
    // Missing digits give the lowest number, 0 for type 1 and 1 for the others. With the hex
    // setting "A10" is 16 and "aFf" is 255, the first letter being the type. Reading stops at a
    // character that is no digit, as in "s12x", and a number too large ends at 2147483647.
    const Case cases[] = {
        {"s5", false, 0, 5, 0},   {"A10", true, 0, 16, 1},
        {"A10", false, 0, 10, 1}, {"a", false, 0, 0, 1},
        {"n", false, 0, 1, 2},    {"7", false, 0, 7, 0},
        {"7", false, 2, 7, 2},    {"", false, 0, 1, 0},
        {"", false, 1, 0, 1},     {"s12x", false, 0, 12, 0},
        {"aFf", true, 2, 255, 1}, {"s99999999999", false, 0, 2147483647, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        gSettings.ArtNetHex = c.hex;
        gSettings.DefaultUniverseType = c.defaultType;
        m_Wizard->m_FirstUniverse = c.text;
        // A start value that no case expects, so a result left unwritten fails the check.
        int number = -5;
        int type = -5;
        m_Wizard->ResolveFirstUniverse(number, type);
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(type, c.type);
    }
    // A universe of that exact name wins over how the text reads; the later of two.
    gSettings.ArtNetHex = false;
    AddUniverse("s5", 0, 40);
    AddUniverse("s5", 1, 4);
    m_Wizard->m_FirstUniverse = "s5";
    int number = 0;
    int type = 0;
    m_Wizard->ResolveFirstUniverse(number, type);
    EXPECT_EQ(number, 4);
    EXPECT_EQ(type, 1);
    m_Wizard->m_FirstUniverse = "S5"; // case counts
    // Both variables still hold 4 and 1 from the lookup by name. "S5" matches neither universe and
    // is read as text, giving 5 and type 0.
    m_Wizard->ResolveFirstUniverse(number, type);
    EXPECT_EQ(number, 5);
    EXPECT_EQ(type, 0);
}

TEST_F(NetworkItemWizardTest, AsterSlaveUnitsTakeConsecutiveUniverses)
{
    // Preset 2 spreads the first universe over the units; preset 0 leaves each unit as a new node
    // comes.
    for (const int preset : {2, 0})
    {
        SCOPED_TRACE(preset);
        NewWizard();
        m_Wizard->m_ModelChoice = 14;
        m_Wizard->m_SlaveUnitCount = 3;
        m_Wizard->m_PresetChoice = preset;
        Build();
        m_Wizard->m_FirstUniverse = "s1";
        const std::vector<tsNetworkItem*> items = MakeAll();
        // The units live inside the switch, so the run still counts one item.
        ASSERT_EQ(items.size(), 1u);
        auto* aster = dynamic_cast<tsVEKSwitchAsterZel*>(items[0]);
        ASSERT_NE(aster, nullptr);
        ASSERT_EQ(aster->GetSlaveUnitCount(), 3);
        // The defaults are taken from a new node rather than written out, so the check holds if
        // they change.
        const tsVEKNodeAmbryZel fresh;
        for (int u = 0; u < 3; ++u)
        {
            tsVEKNode* unit = aster->GetSlaveUnit(u);
            ASSERT_NE(dynamic_cast<tsVEKNodeAmbryZel*>(unit), nullptr);
            EXPECT_EQ(unit->GetStatus(), tsNetworkItemStatus::LoadedFromFile);
            const std::string ports = node_model_test::PortStates(*unit);
            if (preset == 2)
            {
                // Each unit has eight ports and starts where the one before it ended: unit 0 has 1
                // to 8, unit 1 has 9 to 16, unit 2 has 17 to 24.
                const int s = 1 + 8 * u;
                std::string expected;
                for (int p = 0; p < 8; ++p)
                {
                    expected += (p > 0 ? " o" : "o") + std::to_string(s + p);
                }
                EXPECT_EQ(ports, expected) << "unit " << u;
            }
            else
            {
                EXPECT_EQ(ports, node_model_test::PortStates(fresh)) << "defaults kept";
            }
        }
    }
    // A unit count left from a switch does not reach another model.
    NewWizard();
    m_Wizard->m_ModelChoice = 1;
    m_Wizard->m_SlaveUnitCount = 4;
    Build();
    ASSERT_EQ(MakeAll().size(), 1u);
}

TEST_F(NetworkItemWizardTest, AmbryUnderAMasterBecomesItsNextUnit)
{
    tsVEKSwitchAsterZel* aster = AddAster(12, "Stage Left", "10.1.1.12");
    NewWizard();
    m_Wizard->m_ModelChoice = 8;
    m_Wizard->m_PreviousModelChoice = 8;
    kbWizardPage* first = Build();
    ChooseCombo(Find(first, Master), "ID: 12 Stage Left (IP: 10.1.1.12)");
    tsNetworkItem* node = m_Wizard->GetCurrentModel();
    // Null here does not mean that nothing was made. The node went into the switch in the pool, so
    // there is no item for the caller to add.
    EXPECT_EQ(m_Wizard->CreateItems(0), nullptr) << "the node lives in the switch";
    ASSERT_EQ(aster->GetSlaveUnitCount(), 1);
    EXPECT_EQ(aster->GetSlaveUnit(0), node);
    EXPECT_EQ(node_model_test::PortStates(*aster->GetSlaveUnit(0)), "- - - - - - - -")
        << "preset 0 is applied too";
    EXPECT_TRUE(aster->IsSelected());
    CloseWizard(); // the switch owns the node now
    // The same node is still there after the wizard is gone, so closing must not delete a model
    // that a switch has taken.
    EXPECT_EQ(aster->GetSlaveUnit(0), node);

    // A switch that is full refuses the node, which is gone then: nothing is returned.
    for (int u = 1; u < tsVEKSwitchV3::MaxSlaveUnits; ++u)
    {
        aster->AddSlaveUnit(new tsVEKNodeAmbryZel(), wxString());
    }
    // Takes the message that the refusal shows. It is made just before the second wizard, so the
    // single entry expected below belongs to that attempt.
    testing_support::ScriptedMessageSink sink;
    NewWizard();
    m_Wizard->m_ModelChoice = 8;
    m_Wizard->m_PreviousModelChoice = 8;
    first = Build();
    ChooseCombo(Find(first, Master), "ID: 12 Stage Left (IP: 10.1.1.12)");
    EXPECT_EQ(m_Wizard->CreateItems(0), nullptr);
    // Still 15: the refused node neither took a place nor pushed another unit out.
    EXPECT_EQ(aster->GetSlaveUnitCount(), 15);
    ASSERT_EQ(sink.Shown().size(), 1u);
    EXPECT_EQ(sink.Shown()[0].text,
              "Too much slave units for this master. Please select a different master unit.");
}

TEST_F(NetworkItemWizardTest, NewGigabitSwitchesAndPimGetTheShowsVlansButTamoDoesNot)
{
    auto* vlan = new tsVLAN(&m_Pool);
    vlan->SetVlanId(1);
    // The VLAN must be in the pool before the items are made, as it is CreateItems that enters
    // them as members.
    m_Pool.Add(vlan, false);
    struct Case
    {
        int model;
        bool member;
    };
    // Models 17, 14 and 15 are the Pim, the Aster and the Tamo.
    for (const Case c : {Case{17, true}, Case{14, true}, Case{15, false}})
    {
        SCOPED_TRACE(c.model);
        NewWizard();
        m_Wizard->m_ModelChoice = c.model;
        Build();
        const std::vector<tsNetworkItem*> items = MakeAll();
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(vlan->HasMember(items[0]), c.member);
        if (c.member)
        {
            // The item is deleted in TearDown before the pool is cleared, so it is taken out of
            // the VLAN while it still exists. The Tamo never became a member and needs no removal.
            vlan->RemoveMember(items[0], false);
        }
    }
}
} // namespace network_item_wizard_test
