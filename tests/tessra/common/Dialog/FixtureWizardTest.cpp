// The Add Fixture wizard: the first ID it proposes, the template its search and pick paths
// configure, the patch page's caption, the replace form, the ID range, and its search page
// (the typing delay, keys typed in the list, Enter and activation).
#include <memory>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/radiobox.h>
#include <wx/srchctrl.h>
#include <wx/uiaction.h>

#include "Dialog/tsFixtureWizard.h"
#include "Dialog/tsWizardPageSearchFixture.h"
#include "Object/kbPool.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Fixtures/tsFixtureLibrary.h"
#include "Wizard/kbWizardPageChoice.h"
#include "Wizard/kbWizardPageRadio.h"
#include "Wizard/kbWizardPageTextCtrl.h"
#include "support/ScriptedMessageSink.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"

namespace fixture_wizard_test
{
class FixtureWizardTest : public testing_support::WxFrameTest
{
protected:
    void SetUp() override
    {
        WxFrameTest::SetUp();
        if (IsSkipped())
        {
            return;
        }
        m_Library.SetLibraryPath(testing_support::DataDir("FixtureViews") + "/fixture.txt");
        m_Library.SetCustomLibraryPath(wxString());
    }
    void TearDown() override
    {
        if (!IsSkipped())
        {
            if (m_Wizard != nullptr)
            {
                m_Wizard->Destroy();
                testing_support::PumpEvents();
            }
            m_Pool.Clear(false, true, false);
        }
        WxFrameTest::TearDown();
    }
    void AddFixture(unsigned id)
    {
        auto* fixture = new tsFixture;
        fixture->SetId(id);
        m_Pool.Add(fixture, false, false);
    }
    // The page chain from 6000, as Run builds it.
    kbWizardPage* Open(bool replace = false)
    {
        m_Wizard = new tsFixtureWizard(m_Frame, replace, &m_Library, &m_Pool);
        return m_Wizard->CreateWizardPage(tsFixtureWizard::ChoicePage, nullptr);
    }
    static kbWizardPage* Nth(kbWizardPage* page, int n)
    {
        for (int i = 0; i < n && page != nullptr; ++i)
        {
            page = page->GetNextPage();
        }
        return page;
    }
    static int Length(kbWizardPage* page)
    {
        int n = 0;
        for (; page != nullptr; page = page->GetNextPage())
        {
            ++n;
        }
        return n;
    }
    static void Pick(kbWizardPage* page, int choice)
    {
        auto* radio = dynamic_cast<kbWizardPageRadio*>(page);
        ASSERT_NE(radio, nullptr);
        radio->GetRadioBox()->SetSelection(choice);
        wxCommandEvent chosen(wxEVT_RADIOBOX, radio->GetRadioBox()->GetId());
        chosen.SetInt(choice);
        radio->OnRadio(chosen);
    }

    testing_support::ScriptedMessageSink m_Sink;
    tsFixtureLibrary m_Library;
    kbPool m_Pool;
    tsFixtureWizard* m_Wizard = nullptr;
};

TEST_F(FixtureWizardTest, NextFixtureIdEndsInOneAboveTheHighest)
{
    EXPECT_EQ(tsFixtureWizard::GetNextFixtureId(&m_Pool), 1);
    EXPECT_EQ(tsFixtureWizard::GetNextFixtureId(nullptr), 1);
    const struct
    {
        unsigned highest;
        int proposed;
    } cases[] = {{7, 11}, {19, 21}, {20, 21}, {21, 31}, {29, 31}, {30, 31}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.highest);
        m_Pool.Clear(false, true, false);
        for (unsigned id = 1; id <= c.highest; id += c.highest > 1 ? c.highest - 1 : 1)
        {
            AddFixture(id);
        }
        EXPECT_EQ(tsFixtureWizard::GetNextFixtureId(&m_Pool), c.proposed);
    }
}

TEST_F(FixtureWizardTest, ModeNamesAndTheIdRange)
{
    EXPECT_EQ(tsFixtureWizard::ModeNameOf("Standard (16)"), "Standard");
    EXPECT_EQ(tsFixtureWizard::ModeNameOf("Wide Mode (8+4)"), "Wide Mode");
    EXPECT_EQ(tsFixtureWizard::ModeNameOf("Standard"), "");

    wxString message;
    EXPECT_TRUE(tsFixtureWizard::FitsIdRange(99998, 3));
    EXPECT_TRUE(tsFixtureWizard::FitsIdRange(1, 0));
    EXPECT_FALSE(tsFixtureWizard::FitsIdRange(99999, 3, &message));
    EXPECT_NE(message.Find("100001"), wxNOT_FOUND) << message;
}

TEST_F(FixtureWizardTest, SearchPathTakesTheChosenEntryOrFallsBackToGeneric)
{
    kbWizardPage* first = Open();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(m_Wizard->GetTitle(), "Add Fixture");
    // Search, name, ID, patch, group after the choice.
    EXPECT_EQ(Length(first), 6);
    auto* search = dynamic_cast<tsWizardPageSearchFixture*>(first->GetNextPage());
    ASSERT_NE(search, nullptr);
    // The first entry is chosen at the start.
    EXPECT_EQ(m_Wizard->m_SearchText, m_Library.GetFixtureList()[0]);

    m_Wizard->m_SearchText = "Shop~~~Gobo Spot~~~Extended~~~(3)";
    search->RebuildNextPages();
    tsFixture* templ = m_Wizard->GetTemplate();
    EXPECT_EQ(templ->GetManufacturer(), "Shop");
    EXPECT_EQ(templ->GetType(), "Gobo Spot");
    EXPECT_EQ(templ->GetMode(), "Extended");
    EXPECT_EQ(templ->GetFixtureName(), "Gobo Spot");
    EXPECT_EQ(templ->GetParameters().size(), 3u) << "bound once the name page is built";

    m_Wizard->m_SearchText = "Nobody~~~Nothing~~~(1)";
    search->RebuildNextPages();
    EXPECT_EQ(templ->GetManufacturer(), "Generic");
    EXPECT_EQ(templ->GetType(), "Profile");
    EXPECT_EQ(templ->GetMode(), "");
}

TEST_F(FixtureWizardTest, PickPathModesAndPatchCaption)
{
    AddFixture(30);
    kbWizardPage* first = Open();
    Pick(first, 0);
    auto* manufacturer = dynamic_cast<kbWizardPageChoice*>(first->GetNextPage());
    ASSERT_NE(manufacturer, nullptr);
    EXPECT_NE(m_Wizard->m_Manufacturers.Index("Shop"), wxNOT_FOUND);
    m_Wizard->m_Manufacturer = "Shop";
    manufacturer->RebuildNextPages();

    // Type page: choose Gobo Spot, which has two modes, so a modes page follows.
    auto* type = dynamic_cast<kbWizardPageChoice*>(manufacturer->GetNextPage());
    ASSERT_NE(type, nullptr);
    m_Wizard->m_Type = "Gobo Spot";
    type->RebuildNextPages();
    auto* modes = dynamic_cast<kbWizardPageRadio*>(type->GetNextPage());
    ASSERT_NE(modes, nullptr);
    Pick(modes, 1);
    EXPECT_EQ(m_Wizard->GetTemplate()->GetMode(), m_Wizard->m_Modes[1].BeforeLast(' '));
    EXPECT_EQ(m_Wizard->GetTemplate()->GetFixtureName(), "Gobo Spot");

    // One mode only: straight to the name page; two patch parts name both in the caption.
    m_Wizard->m_Type = "Two Part";
    type->RebuildNextPages();
    EXPECT_EQ(m_Wizard->m_Mode, "");
    EXPECT_EQ(m_Wizard->m_FirstId, 31);
    EXPECT_EQ(m_Wizard->m_PatchCaption,
              "This field can be left empty to patch the\nfixtures laterPatch Dim, Patch Red");
    // One part: the hint alone.
    m_Wizard->m_Type = "Dimmer";
    type->RebuildNextPages();
    EXPECT_EQ(m_Wizard->m_PatchCaption,
              "This field can be left empty to patch the\nfixtures later");
    // Name, ID, patch and group follow the type page.
    EXPECT_EQ(Length(type), 5);
}

TEST_F(FixtureWizardTest, ReplaceFormEndsAfterTheName)
{
    kbWizardPage* first = Open(true);
    ASSERT_NE(first, nullptr);
    // Choice, search, name: nothing after the name.
    EXPECT_EQ(Length(first), 3);
    EXPECT_NE(dynamic_cast<kbWizardPageTextCtrl*>(Nth(first, 2)), nullptr);
    std::unique_ptr<tsFixture> templ = m_Wizard->GetNewFixture();
    ASSERT_NE(templ, nullptr);
    EXPECT_EQ(m_Wizard->GetNewFixture(), nullptr);
}

TEST_F(FixtureWizardTest, SearchPageRebuildsOnceAfterTypingAndAnswersTheItemsOwnEntry)
{
    kbWizardPage* first = Open();
    auto* page = dynamic_cast<tsWizardPageSearchFixture*>(first->GetNextPage());
    ASSERT_NE(page, nullptr);
    const wxArrayString entries = m_Library.GetFixtureList();
    EXPECT_EQ(page->GetListCtrl()->GetItemCount(), static_cast<int>(entries.size()));
    EXPECT_EQ(page->GetListCtrl()->GetItemText(0), tsWizardPageSearchFixture::DisplayText(entries[0]));
    const int before = page->GetUpdateCount();

    for (const char* typed : {"s", "sp", "spot"})
    {
        page->GetSearchCtrl()->SetValue(typed);
        testing_support::PumpEvents(100);
    }
    EXPECT_EQ(page->GetUpdateCount(), before) << "not while typing";
    ASSERT_TRUE(testing_support::PumpUntil([&] { return page->GetUpdateCount() > before; }, 2000));
    testing_support::PumpEvents(700);
    EXPECT_EQ(page->GetUpdateCount(), before + 1);
    ASSERT_EQ(page->GetListCtrl()->GetItemCount(), 2); // the two Gobo Spot modes
    EXPECT_EQ(m_Wizard->m_SearchText, entries[static_cast<size_t>(page->GetListCtrl()->GetItemData(0))]);
    EXPECT_TRUE(m_Wizard->m_SearchText.Contains("Gobo Spot~~~"));

    // The second shown item answers its own entry, not the unfiltered second one.
    page->GetListCtrl()->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    testing_support::PumpEvents();
    EXPECT_EQ(m_Wizard->m_SearchText, entries[static_cast<size_t>(page->GetListCtrl()->GetItemData(1))]);
    EXPECT_EQ(m_Wizard->GetTemplate()->GetType(), "Gobo Spot");

    // Nothing matches: an empty list and the answer kept.
    const wxString kept = m_Wizard->m_SearchText;
    page->GetSearchCtrl()->SetValue("zzz");
    ASSERT_TRUE(testing_support::PumpUntil([&] { return page->GetListCtrl()->GetItemCount() == 0; }, 2000));
    EXPECT_EQ(m_Wizard->m_SearchText, kept);
}

// Keys while the list has the focus: Space picks the focused item (Next), letters take their
// case from Shift, a shifted key that is no letter types the character its layout makes.
TEST_F(FixtureWizardTest, SearchPageKeysOnTheList)
{
    kbWizardPage* first = Open();
    auto* page = dynamic_cast<tsWizardPageSearchFixture*>(first->GetNextPage());
    ASSERT_NE(page, nullptr);
    ASSERT_NE(m_Wizard->FindWindow(wxID_FORWARD), nullptr);
    // Next as the page presses it: the forward button's click reaches the wizard.
    int nexts = 0;
    m_Wizard->Bind(wxEVT_BUTTON, [&nexts](wxCommandEvent&) { ++nexts; }, wxID_FORWARD);
    wxListCtrl* list = page->GetListCtrl();
    // The hook sees the untranslated key; the list's character event the translated one.
    auto key = [&](wxEventType type, wxWindow* focus, int code, bool shift)
    {
        wxKeyEvent event(type);
        event.m_keyCode = code;
        event.m_uniChar = static_cast<wxChar>(code);
        event.SetShiftDown(shift);
        event.SetEventObject(focus);
        (type == wxEVT_CHAR_HOOK ? static_cast<wxWindow*>(page) : list)->ProcessWindowEvent(event);
    };
    const struct
    {
        const char* name;
        int hookKey;
        bool shift;
        int translated; // 0: no character event follows
        const char* search;
        int nexts;
    } cases[] = {
        {"Space on the focused item", ' ', false, 0, "", 1},
        {"letter", 'G', false, 0, "g", 0},
        {"shifted letter", 'G', true, 0, "G", 0},
        {"digit", '1', false, 0, "1", 0},
        {"shifted digit", '1', true, '!', "!", 0},
        {"shifted Space", ' ', true, ' ', "", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        page->GetSearchCtrl()->ChangeValue(wxString());
        nexts = 0;
        key(wxEVT_CHAR_HOOK, list, c.hookKey, c.shift);
        if (c.translated != 0)
        {
            key(wxEVT_CHAR, list, c.translated, c.shift);
        }
        EXPECT_EQ(page->GetSearchCtrl()->GetValue(), c.search);
        EXPECT_EQ(nexts, c.nexts);
    }
    // In the search field every key is the field's own, Space included.
    nexts = 0;
    page->GetSearchCtrl()->ChangeValue("go");
    key(wxEVT_CHAR_HOOK, page->GetSearchCtrl(), ' ', false);
    EXPECT_EQ(page->GetSearchCtrl()->GetValue(), "go");
    EXPECT_EQ(nexts, 0);
}

TEST(SearchPageMatching, CaseBlindSubstringOverTheShownForm)
{
    const struct
    {
        const char* search;
        bool shown;
    } cases[] = {{"", true},          {"SPOT", true},   {"gobo spot", true}, {"spot standard", true},
                 {"gobo  spot", false}, {"~~~", false},   {"Shop Gobo Spot Standard (2) x", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.search);
        EXPECT_EQ(tsWizardPageSearchFixture::Matches("Shop~~~Gobo Spot~~~Standard~~~(2)", c.search),
                  c.shown);
    }
    EXPECT_EQ(tsWizardPageSearchFixture::DisplayText("A~~~B~~~(1)"), "A B (1)");
}
} // namespace fixture_wizard_test
