/*
 * Drives the scene and tool wizards against a small show of fixtures, groups, scenes and
 * universes, and checks the pages they offer and the objects they produce. A test creates a
 * wizard, builds its chain from page 6000, sends the pages the events a user would cause, and
 * reads the chain again because a choice can change the pages behind it. ApplyToScene and
 * CreateTool stand for OK; destroying the wizard without calling them stands for Cancel. With an
 * existing object the wizard writes into that object on OK, while without one it hands a new
 * object to the test, which then has to free it.
 */
#include <memory>

#include <gtest/gtest.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/radiobox.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "Dialog/tsSceneWizard.h"
#include "Dialog/tsToolWizard.h"
#include "TessraObjects/Fixtures/tsGroup.h"
#include "TessraObjects/Scenes/tsScene.h"
#include "TessraObjects/Scenes/tsToolObject.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "Wizard/kbWizardPageCheckListBox.h"
#include "Wizard/kbWizardPageChoice.h"
#include "Wizard/kbWizardPageRadio.h"
#include "Wizard/kbWizardPageSpinCtrl.h"
#include "Wizard/kbWizardPageTextCtrl.h"
#include "tessra/common/TessraObjects/FixtureFakes.h"

namespace
{
using fixture_fakes::FixtureShowTest;
using Ints = std::vector<int>;

// The wizards' page chains, built and driven as the pages' own events do, without the modal
// run (the program test drives that).
class SceneToolWizardTest : public FixtureShowTest
{
protected:
    void SetUp() override
    {
        std::string why;
        // Without a usable GUI the wizards can't be created, so the test is skipped with the
        // reason instead of failing.
        if (!testing_support::EnsureWxGui(&why))
        {
            GTEST_SKIP() << why;
        }
    }
    // Destroyed wizards go at the next idle time, while the show they read still exists.
    void TearDown() override { testing_support::PumpEvents(); }

    tsFixture& Spot(unsigned id)
    {
        // Addresses are ten channels apart so that the fixtures have different starts: ID 1 gets
        // s1.1, ID 5 gets s1.41 and ID 12 gets s1.111.
        tsFixture& f =
            Make("Spot", "Standard", wxString::Format("s1.%d", 1 + 10 * static_cast<int>(id - 1)));
        f.SetId(id);
        return f;
    }
    tsGroup& Group(unsigned id, const wxString& name, const Ints& members)
    {
        auto* g = new tsGroup(name, members);
        m_Context.m_Pool.Add(g, false);
        // The ID is set after the group is in the pool, so the number the test asked for is the
        // one that stands. Scene below does the same.
        g->SetId(id);
        return *g;
    }
    tsScene& Scene(unsigned id, const wxString& name)
    {
        auto* s = new tsScene(name);
        m_Context.m_Pool.Add(s, false);
        s->SetId(id);
        return *s;
    }

    // The chain from page 6000: (caption text, page) in order.
    static std::vector<kbWizardPage*> Chain(kbWizardPage* first)
    {
        std::vector<kbWizardPage*> pages;
        // The result is a snapshot of the links at this moment. After an event that changes the
        // wizard's choices the caller has to build it again, or it may look at pages that are no
        // longer in the chain.
        for (kbWizardPage* p = first; p != nullptr; p = p->GetNextPage())
        {
            pages.push_back(p);
        }
        return pages;
    }
    static void Pick(kbWizardPage* page, int index)
    {
        auto* radio = dynamic_cast<kbWizardPageRadio*>(page);
        // A failed ASSERT leaves only this helper, not the calling test, but it does prevent the
        // null pointer from being used below.
        ASSERT_NE(radio, nullptr);
        radio->GetRadioBox()->SetSelection(index);
        // wxRadioBox::SetSelection sends no event, so the one a user's click would cause is built
        // by hand. Without it the wizard would not learn of the choice.
        wxCommandEvent e(wxEVT_RADIOBOX, radio->GetRadioBox()->GetId());
        e.SetInt(index);
        e.SetEventObject(radio->GetRadioBox());
        radio->GetRadioBox()->GetEventHandler()->ProcessEvent(e);
    }
    static void Choose(kbWizardPage* page, const wxString& entry)
    {
        auto* choice = dynamic_cast<kbWizardPageChoice*>(page);
        ASSERT_NE(choice, nullptr);
        // SetStringSelection returns false if the entry is not in the list, so a missing item is
        // reported by name and no event is sent for it.
        ASSERT_TRUE(choice->GetChoice()->SetStringSelection(entry)) << entry;
        wxCommandEvent e(wxEVT_CHOICE, choice->GetChoice()->GetId());
        e.SetInt(choice->GetChoice()->GetSelection());
        e.SetEventObject(choice->GetChoice());
        choice->GetChoice()->GetEventHandler()->ProcessEvent(e);
    }
    static void Type(kbWizardPage* page, const wxString& text)
    {
        auto* entry = dynamic_cast<kbWizardPageTextCtrl*>(page);
        ASSERT_NE(entry, nullptr);
        entry->GetTextCtrl()->SetValue(text); // sends the text event
    }
    static wxArrayString Items(kbWizardPage* page)
    {
        wxArrayString items;
        // Radio, choice and check list pages give their entries; another kind of page, such as a
        // text page, gives an empty array.
        if (auto* radio = dynamic_cast<kbWizardPageRadio*>(page))
        {
            for (unsigned i = 0; i < radio->GetRadioBox()->GetCount(); ++i)
            {
                items.Add(radio->GetRadioBox()->GetString(i));
            }
        }
        else if (auto* choice = dynamic_cast<kbWizardPageChoice*>(page))
        {
            items = choice->GetChoice()->GetStrings();
        }
        else if (auto* list = dynamic_cast<kbWizardPageCheckListBox*>(page))
        {
            items = list->GetCheckListBox()->GetStrings();
        }
        return items;
    }
};

TEST_F(SceneToolWizardTest, SceneWizardPagesFollowTheSelectionKind)
{
    Spot(1);
    Group(3, "Stage", {1});
    auto* wizard = new tsSceneWizard(nullptr, nullptr);
    EXPECT_EQ(wizard->GetTitle(), "Add Scene");
    std::vector<kbWizardPage*> pages = Chain(wizard->CreateWizardPage(6000, nullptr));
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(Items(pages[0]).size(), 4u) << "no \"Same as original selection\" for a new scene";
    EXPECT_EQ(Items(pages[1])[1], "Controlled parameters");

    // Choosing a group puts a page with the group list between the first page and the parameter
    // page, so the chain grows from three pages to four.
    Pick(pages[0], tsSceneWizard::FixtureGroup);
    pages = Chain(pages[0]);
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_EQ(Items(pages[1]), wxArrayString(1, "3: Stage"));
    // The first group counts as chosen as soon as the page exists, even if the user never touches
    // the list.
    EXPECT_EQ(wizard->m_SelectedItem, "3: Stage");

    // Back to All Fixtures: page 6001 is the parameter page again.
    Pick(pages[0], tsSceneWizard::AllFixtures);
    pages = Chain(pages[0]);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_NE(dynamic_cast<kbWizardPageRadio*>(pages[1]), nullptr);
    wizard->Destroy();
}

TEST_F(SceneToolWizardTest, SceneWizardCapturesTheChosenFixtures)
{
    Spot(1);
    Spot(12);
    Spot(5);
    Group(1, "Front", {5, 1});
    Group(2, "Front", {1});
    // Index 2 is the third fixture made, the one with ID 5. It is the only one selected, which the
    // last case relies on.
    Fixtures()[2]->SetSelected(true, false);
    struct Case
    {
        std::int32_t selection;
        wxString item;
        Ints captured;
    };
    // The fixtures were made in the order 1, 12, 5, and that pool order is expected, not a sort by
    // ID. For "2: Front" the first group, stored as 5, 1, gives 1, 5 and the second adds 1 again.
    // An item that matches no group captures nothing.
    const Case cases[] = {
        {tsSceneWizard::AllFixtures, "", {1, 12, 5}},
        // Groups sharing the name all count, in pool order: fixture 1 twice.
        {tsSceneWizard::FixtureGroup, "2: Front", {1, 5, 1}},
        {tsSceneWizard::FixtureGroup, "9: Gone", {}},
        {tsSceneWizard::SingleFixture, "12: Spot", {12}},
        {tsSceneWizard::SelectedFixtures, "", {5}},
    };
    for (const Case& c : cases)
    {
        auto* wizard = new tsSceneWizard(nullptr, nullptr);
        // The choices are written straight into the wizard's fields, so this test checks the
        // capture without any pages.
        wizard->m_Selection = c.selection;
        wizard->m_SelectedItem = c.item;
        // A new scene belongs to the caller once it is applied, so the unique_ptr frees it and it
        // can still be read safely apart from the wizard.
        std::unique_ptr<tsScene> scene(wizard->ApplyToScene());
        EXPECT_EQ(scene->GetFixtureIds(), c.captured) << c.item;
        wizard->Destroy();
    }
}

TEST_F(SceneToolWizardTest, NextSceneIdAndNewSceneName)
{
    {
        auto* wizard = new tsSceneWizard(nullptr, nullptr);
        EXPECT_EQ(wizard->GetScene()->GetId(), 1u);
        EXPECT_EQ(wizard->GetScene()->GetSceneName(), "New Scene");
        wizard->Destroy(); // the scene it made goes with it
    }
    Scene(3, "A");
    Scene(8, "B");
    // The next ID is the highest plus one, 8 + 1 = 9; the gaps below it are not filled yet.
    EXPECT_EQ(tsSceneWizard::GetNextSceneId(m_Context.m_Pool), 9u);
    // With the highest ID taken there is no number after it, so the search turns to the gaps. IDs
    // 3 and 8 are in use and 1 is free.
    Scene(tsScene::kMaxId, "Top");
    auto* wizard = new tsSceneWizard(nullptr, nullptr);
    EXPECT_EQ(wizard->GetScene()->GetId(), 1u) << "past 10000 the lowest free ID";
    wizard->Destroy();
    Scene(1, "C");
    wizard = new tsSceneWizard(nullptr, nullptr);
    // 1 is now taken as well, so 2 is the lowest gap.
    EXPECT_EQ(wizard->GetScene()->GetId(), 2u);
    wizard->Destroy();
}

TEST_F(SceneToolWizardTest, UpdateStartsFromTheSceneAndCancelKeepsItsName)
{
    Spot(4);
    Spot(2);
    Spot(9);
    tsScene& scene = Scene(6, "Look");
    scene.SetOnlyControlled(true);
    // The records are added as 9, 4 while the pool order is 4, 2, 9, so the result below shows
    // which order wins.
    scene.AddRecord({9, {}});
    scene.AddRecord({4, {}});
    {
        auto* wizard = new tsSceneWizard(nullptr, &scene);
        EXPECT_EQ(wizard->GetTitle(), "Update Scene");
        std::vector<kbWizardPage*> pages = Chain(wizard->CreateWizardPage(6000, nullptr));
        ASSERT_EQ(pages.size(), 3u);
        EXPECT_EQ(Items(pages[0]).Last(), "Same as original selection");
        // Index 4 is the fifth entry, "Same as original selection", which exists only when a scene
        // is updated. Index 1 on the next page is "Controlled parameters", taken from the scene's
        // own setting.
        EXPECT_EQ(dynamic_cast<kbWizardPageRadio*>(pages[0])->GetRadioBox()->GetSelection(), 4);
        EXPECT_EQ(dynamic_cast<kbWizardPageRadio*>(pages[1])->GetRadioBox()->GetSelection(), 1);
        // The typed name must stay inside the wizard, since ApplyToScene is not called before it
        // is destroyed.
        Type(pages[2], "Typed");
        wizard->Destroy(); // cancelled
    }
    EXPECT_EQ(scene.GetSceneName(), "Look");
    auto* wizard = new tsSceneWizard(nullptr, &scene);
    std::vector<kbWizardPage*> pages = Chain(wizard->CreateWizardPage(6000, nullptr));
    Type(pages[2], "Renamed");
    // An update returns the scene it was given, which the pool already holds, so it is not put in
    // a unique_ptr here.
    EXPECT_EQ(wizard->ApplyToScene(), &scene);
    wizard->Destroy();
    EXPECT_EQ(scene.GetSceneName(), "Renamed");
    EXPECT_EQ(scene.GetFixtureIds(), (Ints{4, 9})) << "its own fixtures, in pool order";
    EXPECT_TRUE(scene.IsOnlyControlled());
    EXPECT_EQ(scene.GetId(), 6u);
}

TEST_F(SceneToolWizardTest, ToolWizardAllLockWithUntouchedOptions)
{
    auto* wizard = new tsToolWizard(nullptr, nullptr);
    EXPECT_EQ(wizard->GetTitle(), "Add Tool");
    std::vector<kbWizardPage*> pages = Chain(wizard->CreateWizardPage(6000, nullptr));
    // Tool Type, Select Fixture, Select Action, picture, Options, two colours, Tool Name.
    ASSERT_EQ(pages.size(), 8u);
    // The third page holds the action. The pages after it depend on this choice, so the chain is
    // read again before the options are checked.
    Pick(pages[2], static_cast<int>(tsToolFixtureAction::Lock));
    pages = Chain(pages[0]);
    EXPECT_EQ(Items(pages[4]).size(), 2u) << "no fade option for Lock";
    // The name was not typed: the wizard made it from the fixture choice, "All", and the action,
    // "Lock".
    EXPECT_EQ(dynamic_cast<kbWizardPageTextCtrl*>(pages.back())->GetTextCtrl()->GetValue(),
              "All Lock");
    // The options page was never touched, so the values checked below are the wizard's defaults:
    // shown in the web view, no confirmation and no fade.
    std::unique_ptr<tsToolObject> tool(wizard->CreateTool());
    wizard->Destroy();
    EXPECT_EQ(tool->GetToolName(), "All Lock");
    EXPECT_EQ(tool->m_FixtureAction.GetValue(), static_cast<int>(tsToolFixtureAction::Lock));
    EXPECT_TRUE(tool->m_IncludeInWebView.GetValue());
    EXPECT_FALSE(tool->m_Confirmation.GetValue());
    EXPECT_FALSE(tool->m_UseFade.GetValue());
    EXPECT_EQ(tool->GetSvgImageName(), "");
}

TEST_F(SceneToolWizardTest, ToolWizardPlaySceneWithFadeTime)
{
    Scene(1, "Open");
    Scene(2, "Intro");
    auto* existing = new tsToolObject;
    m_Context.m_Pool.Add(existing, false);
    // The tool with ID 4 is there so that the new tool's ID can be told from a plain default: 4 +
    // 1 = 5.
    existing->m_Id.SetValue(4);
    auto* wizard = new tsToolWizard(nullptr, nullptr);
    std::vector<kbWizardPage*> pages = Chain(wizard->CreateWizardPage(6000, nullptr));
    // Each choice decides which pages follow, so the test rereads the chain after every step
    // before it uses the next index.
    Pick(pages[0], static_cast<int>(tsToolType::Scene));
    pages = Chain(pages[0]);
    Pick(pages[1], 1); // Play Scene
    pages = Chain(pages[0]);
    Choose(pages[2], "2: Intro");
    pages = Chain(pages[0]);
    auto* fade = dynamic_cast<kbWizardPageSpinCtrl*>(pages[3]);
    ASSERT_NE(fade, nullptr);
    // The value is set as text and the text event is then sent by hand, as if the user had typed
    // it without using the arrows.
    fade->GetSpinCtrl()->SetValue("3");
    wxCommandEvent text(wxEVT_TEXT, fade->GetSpinCtrl()->GetId());
    fade->GetSpinCtrl()->GetEventHandler()->ProcessEvent(text);
    EXPECT_EQ(wizard->m_FadeTime, 3);
    pages = Chain(pages[0]);
    // The fade time page moves the options to index 5; in the Lock test they are at index 4.
    EXPECT_EQ(Items(pages[5]).size(), 2u) << "no fade option for a scene tool";
    std::unique_ptr<tsToolObject> tool(wizard->CreateTool());
    wizard->Destroy();
    EXPECT_EQ(tool->m_ToolType.GetValue(), static_cast<int>(tsToolType::Scene));
    EXPECT_EQ(tool->m_SceneAction.GetValue(), 1);
    EXPECT_EQ(tool->m_SceneId.GetValue(), 2u);
    // The wizard holds the fade time in seconds and the tool in milliseconds, so 3 becomes 3000.
    EXPECT_EQ(tool->m_FadeTime.GetValue(), 3000u);
    EXPECT_EQ(tool->GetToolName(), "Play Scene 2: Intro");
    EXPECT_EQ(tool->m_Id.GetValue(), 5u) << "a new tool takes the next free ID";
}

TEST_F(SceneToolWizardTest, FadeOptionOnlyForReleaseAndDefault)
{
    for (int action = 0; action < 7; ++action)
    {
        auto* wizard = new tsToolWizard(nullptr, nullptr);
        // The action is set before the pages are built, so the options page is created for it
        // directly and no event is needed.
        wizard->m_FixtureAction = action;
        const std::vector<kbWizardPage*> pages = Chain(wizard->CreateWizardPage(6000, nullptr));
        kbWizardPage* options = nullptr;
        // The options page is found by its type, so the test does not depend on its place in the
        // chain.
        for (kbWizardPage* p : pages)
        {
            if (dynamic_cast<kbWizardPageCheckListBox*>(p) != nullptr)
            {
                options = p;
            }
        }
        ASSERT_NE(options, nullptr) << action;
        // Actions 0 and 1 offer three options; 2 to 6 offer two, without the fade.
        EXPECT_EQ(Items(options).size(), action <= 1 ? 3u : 2u) << action;
        wizard->Destroy();
    }
}

TEST_F(SceneToolWizardTest, EditingChangesTheToolOnlyOnOk)
{
    // Two universes that differ in type and number are needed here: the tool points at the second,
    // so a wizard that simply started at the first in the pool would be caught.
    auto* first = new tsUniverse();
    first->SetUniverseType(0);
    first->SetUniverseNumber(1);
    first->ApplyType();
    m_Context.m_Pool.Add(first, false);
    auto* second = new tsUniverse();
    second->SetUniverseType(1);
    second->SetUniverseNumber(7);
    second->ApplyType();
    m_Context.m_Pool.Add(second, false);
    // The tool lives on the stack and is edited in place, so it must not be deleted through the
    // pointer CreateTool returns.
    tsToolObject tool;
    tool.m_Name.SetValue("Mine");
    tool.m_ToolType.SetValue(static_cast<int>(tsToolType::Universe));
    tool.m_UniverseType.SetValue(1);
    tool.m_UniverseId.SetValue(7);
    // This path names a picture that is not among those the wizard offers, which sets up the last
    // check of the test.
    tool.m_SvgImageName.SetValue(tsToolObject::GetResourcePath("gone.svg"));

    auto* wizard = new tsToolWizard(nullptr, &tool);
    EXPECT_EQ(wizard->GetTitle(), "Edit Tool");
    std::vector<kbWizardPage*> pages = Chain(wizard->CreateWizardPage(6000, nullptr));
    EXPECT_EQ(wizard->m_UniverseName, second->GetName()) << "starts at the tool's own universe";
    // Both the type and the name are changed before the cancel, to show that neither reaches the
    // tool until CreateTool is called.
    Pick(pages[0], static_cast<int>(tsToolType::Scene));
    pages = Chain(pages[0]);
    Type(pages.back(), "Changed");
    wizard->Destroy(); // Cancel
    EXPECT_EQ(tool.m_ToolType.GetValue(), static_cast<int>(tsToolType::Universe));
    EXPECT_EQ(tool.GetToolName(), "Mine");

    wizard = new tsToolWizard(nullptr, &tool);
    pages = Chain(wizard->CreateWizardPage(6000, nullptr));
    // An edited tool starts with its own name, not with one made from its type and universe.
    EXPECT_EQ(dynamic_cast<kbWizardPageTextCtrl*>(pages.back())->GetTextCtrl()->GetValue(), "Mine")
        << "an edited tool keeps its name";
    EXPECT_EQ(wizard->CreateTool(), &tool);
    wizard->Destroy();
    EXPECT_EQ(tool.m_UniverseType.GetValue(), 1);
    EXPECT_EQ(tool.m_UniverseId.GetValue(), 7u);
    EXPECT_EQ(tool.GetSvgImageName(), "") << "a picture no longer in the list is dropped";
}

TEST_F(SceneToolWizardTest, DescriptionsAndPictureLabels)
{
    auto* wizard = new tsToolWizard(nullptr, nullptr);
    struct Case
    {
        tsToolType type;
        std::int32_t select;
        std::int32_t action;
        wxString text;
        wxString expected;
    };
    // The item text is shortened in different ways: "12: Spot" becomes "#12" for a single fixture,
    // a group's fixture action keeps only the name "Stage Left", and a group select keeps the
    // whole "3: Stage". A show file loses its folders and its extension.
    const Case cases[] = {
        {tsToolType::Fixture, 2, 6, "12: Spot", "#12 Test"},
        {tsToolType::Fixture, 1, 0, "3: Stage Left", "Stage Left Release"},
        {tsToolType::Fixture, 3, 4, "", "Custom Fade Out"},
        {tsToolType::Fixture, 4, 3, "", "Live Selected Lamp On"},
        {tsToolType::GroupSelect, 0, 0, "3: Stage", "Select 3: Stage"},
        {tsToolType::SwitchNodeConfig, 0, 0, "/shows/Night Two.tsl", "Switch To Night Two"},
    };
    for (const Case& c : cases)
    {
        wizard->m_ToolType = static_cast<std::int32_t>(c.type);
        wizard->m_SelectType = c.select;
        wizard->m_FixtureAction = c.action;
        wizard->m_SelectionText = c.text;
        // The same text goes into both fields, so one column of the table serves the fixture cases
        // and the show file case.
        wizard->m_PartialFile = c.text;
        wizard->m_MacroName = "Lamp On";
        EXPECT_EQ(wizard->BuildDescription(), c.expected);
    }
    // The label drops the extension, turns the hyphens into spaces and starts with a capital
    // letter.
    EXPECT_EQ(tsToolWizard::PictureLabel("smoke-off-line.svg"), "Smoke off line");
    const wxArrayString& files = wizard->GetPictureFiles();
    ASSERT_FALSE(files.empty());
    // The empty file name at index 0 stands for "No Image". Files and labels share their indexes,
    // so this entry has to come first in both.
    EXPECT_EQ(files[0], "");
    EXPECT_EQ(wizard->GetPictureLabels()[0], "No Image");
    // The loop starts at 1, so index 0 is not looked up among the files. wxArrayString::Index
    // returns wxNOT_FOUND for a name that is not in the list.
    for (int index = 1; index < tsToolObject::kPictureCount; ++index)
    {
        EXPECT_NE(files.Index(tsToolObject::PictureSvgName(index)), wxNOT_FOUND)
            << "the picture of Bitmap " << index << " ships in Resources/";
    }
    wizard->Destroy();
}
} // namespace
