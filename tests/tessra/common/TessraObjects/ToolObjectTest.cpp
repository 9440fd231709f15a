/*
 * Tool buttons are run here against real fixtures, groups, scenes and universes. A test sets a
 * tool's properties, calls Execute and reads the effect from the fixtures' layers and fade
 * counters or from the universe's channel overrides. Objects live in the pool of m_Context, while
 * the control fade time, the tool services and the fixture library are global and have to be put
 * back after use. A tool that wants confirmation takes a longer path when given a parent window:
 * Execute only opens a question, and a later OnTick collects the answer and runs the tool.
 */
#include "TessraObjects/Scenes/tsToolObject.h"

#include <fstream>

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include "Dialog/kbMessageDialog.h"
#include "FixtureLibrary/kbLibMacro.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Fixtures/tsGroup.h"
#include "TessraObjects/Fixtures/tsParameterLayer.h"
#include "TessraObjects/Scenes/tsScene.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "tessra/common/TessraObjects/FixtureFakes.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_tool_object_test
{

namespace
{
using fixture_fakes::FixtureShowTest;
using Ints = std::vector<int>;
using namespace tsParameterLayer;

// Tools run on the pool's fixtures, so the helpers below make both with the few settings a test
// cares about.
class ToolObjectTest : public FixtureShowTest
{
protected:
    // Both settings outlive the test object. Left in place, a service callback or a fade time
    // would change what the next test's tools do.
    void TearDown() override
    {
        tsToolObject::SetServices({});
        gSettings.ControlFadeTime = 0;
    }

    // Spot "Standard" (Intensity, Pan default 128, Pan fine, Zoom) at channel 1 + 10 (id - 1).
    tsFixture& Spot(unsigned id)
    {
        // IDs count from 1 and lie ten channels apart: ID 1 starts at channel 1, ID 2 at 11 and ID
        // 3 at 21. Channel overrides count from 0, so these Intensity channels are 0, 10 and 20
        // there.
        tsFixture& f =
            Make("Spot", "Standard", wxString::Format("s1.%d", 1 + 10 * static_cast<int>(id - 1)));
        f.SetId(id);
        return f;
    }
    tsToolObject& AddTool(tsToolType type)
    {
        // The tool is made on the heap and left to the pool. The reference returned is good only
        // as long as the tool stays there.
        auto* tool = new tsToolObject;
        tool->m_ToolType.SetValue(static_cast<int>(type));
        m_Context.m_Pool.Add(tool, false);
        return *tool;
    }
};

TEST_F(ToolObjectTest, NewToolDefaults)
{
    tsToolObject tool;
    EXPECT_EQ(tool.m_Id.GetValue(), 1u);
    EXPECT_NE(tool.FindProperty("GenericToolID"), nullptr);
    EXPECT_EQ(tool.GetToolName(), "");
    EXPECT_EQ(tool.GetValueText("GenericDescription"), "Tool");
    EXPECT_TRUE(tool.m_IncludeInWebView.GetValue());
    EXPECT_FALSE(tool.m_Confirmation.GetValue());
    EXPECT_EQ(tool.GetButtonColour(), wxColour(150, 150, 150));
    EXPECT_EQ(tool.GetImageColour(), wxColour(255, 255, 255));
    EXPECT_EQ(tool.m_Macro.GetValue(), "Lamp On");
    EXPECT_EQ(tool.m_TestSpeed.GetValue(), 75u);
    // A value of 0 is the first choice of each list, so a new tool starts with the first entry
    // everywhere.
    for (const kbEnumProperty* choice :
         {&tool.m_ToolType, &tool.m_SelectType, &tool.m_FixtureAction, &tool.m_UniverseAction,
          &tool.m_UniverseType, &tool.m_FadeIntensityType, &tool.m_TestType, &tool.m_SceneAction})
    {
        EXPECT_EQ(choice->GetValue(), 0) << choice->GetName();
    }
    for (const kbUIntProperty* number :
         {&tool.m_Bitmap, &tool.m_UniverseId, &tool.m_SelectNr, &tool.m_SceneId, &tool.m_FadeTime})
    {
        EXPECT_EQ(number->GetValue(), 0u) << number->GetName();
    }
    // The property is found by exactly this text; another spelling would return null.
    EXPECT_NE(tool.FindProperty("UniverseToolUniveser Type"), nullptr);
    // The library's test macros follow the parameter test in the Test Type choices.
    ASSERT_EQ(tool.m_TestType.GetChoices().GetCount(), 2u);
    // Index 0 is the parameter test and the library's only test macro follows at 1, which makes
    // the count 2.
    EXPECT_EQ(tool.m_TestType.GetChoices().GetLabel(1), "Pulse");
}

TEST_F(ToolObjectTest, FixtureActionsWithTheirFadeTimes)
{
    // The setting is in seconds and the fixture's counter in milliseconds, so 2 appears as 2000 in
    // the rows below.
    gSettings.ControlFadeTime = 2;
    struct Case
    {
        tsToolFixtureAction action;
        bool useFade;
        int fadeIntensity;
        int fadeRemaining; ///< the fixture's fade counter right after the tool ran
        int layers;        ///< the Intensity parameter's active layers then
    };
    // Only Release and Default take the 2 s control fade, and only with useFade set. Both fade-out
    // actions run 5 s whether it is set or not, and Lock ignores it. ReleaseFadeOut still shows
    // Controlled, as its fade has only just begun.
    const Case cases[] = {
        {tsToolFixtureAction::Release, false, 0, 0, None},
        {tsToolFixtureAction::Release, true, 0, 2000, None},
        {tsToolFixtureAction::Default, false, 0, 0, Controlled},
        {tsToolFixtureAction::Default, true, 0, 2000, Controlled},
        {tsToolFixtureAction::Lock, true, 0, 0, Controlled | Locked},
        {tsToolFixtureAction::FadeOut, true, 0, 5000, Controlled},
        {tsToolFixtureAction::ReleaseFadeOut, false, 0, 5000, Controlled},
        {tsToolFixtureAction::Macro, false, 0, 0, Controlled | RunningMacro},
        // The macro waits for the 5 s fade to dark.
        {tsToolFixtureAction::Macro, false, 1, 5000, Controlled},
        {tsToolFixtureAction::RunTest, false, 0, 0, Controlled | RunningTest},
    };
    m_Universe.Receive(1, 40);
    for (const Case& c : cases)
    {
        // Every row gets a new fixture, removed again at the end of the row, so no layer or fade
        // of one action reaches the next.
        tsFixture& f = Spot(1);
        // The Intensity starts under control, so that Release has a layer to take away and the
        // other actions have one to keep or add to.
        f.GetParameterAt(0)->SetControlValue(200, 0);
        tsToolObject tool;
        tool.m_FixtureAction.SetValue(static_cast<int>(c.action));
        tool.m_UseFade.SetValue(c.useFade);
        tool.m_FadeIntensityType.SetValue(c.fadeIntensity);
        tool.m_Macro.SetValue("Strobe");
        // The loop variable is a reference into the array, so the pointer difference is the row
        // number. With a copy in the loop it would be meaningless.
        const int caseIndex = static_cast<int>(&c - cases);
        EXPECT_TRUE(tool.Execute(nullptr)) << caseIndex;
        EXPECT_EQ(f.GetFadeTimeRemaining(), c.fadeRemaining) << caseIndex;
        EXPECT_EQ(f.GetParameterAt(0)->GetActiveMask(), c.layers) << caseIndex;
        m_Context.m_Pool.Remove(&f, false, true, true);
    }
}

TEST_F(ToolObjectTest, TargetsBySelectType)
{
    tsFixture& one = Spot(1);
    tsFixture& two = Spot(2);
    tsFixture& three = Spot(3);
    // A group lists fixture IDs, not positions: this one holds the fixture with ID 2.
    auto* first = new tsGroup("First", {2});
    first->SetId(5);
    m_Context.m_Pool.Add(first, false);
    auto* second = new tsGroup("Second", {3});
    m_Context.m_Pool.Add(second, false);
    // Both groups now answer to ID 5 but hold different fixtures, so the fixture that gets locked
    // tells which group was used.
    second->SetId(5); // the same ID again
    // This is the only selected fixture, and so the one target of the LiveSelection row.
    two.SetSelected(true, false);

    struct Case
    {
        tsToolSelectType select;
        unsigned selectNr;
        Ints ids;
        std::vector<const tsFixture*> locked;
    };
    // An ID without an object is passed over: of 3, 1 and 9 the first two are locked and 9 has no
    // effect.
    const Case cases[] = {
        {tsToolSelectType::All, 0, {}, {&one, &two, &three}},
        {tsToolSelectType::Group, 5, {}, {&two}}, // the first group of that ID only
        {tsToolSelectType::Group, 6, {}, {}},
        {tsToolSelectType::Fixture, 3, {}, {&three}},
        {tsToolSelectType::CustomSelection, 0, {3, 1, 9}, {&one, &three}},
        {tsToolSelectType::CustomSelection, 0, {}, {}},
        {tsToolSelectType::LiveSelection, 0, {}, {&two}},
    };
    m_Universe.Receive(1, 10);
    for (const Case& c : cases)
    {
        tsToolObject tool;
        tool.m_FixtureAction.SetValue(static_cast<int>(tsToolFixtureAction::Lock));
        tool.m_SelectType.SetValue(static_cast<int>(c.select));
        tool.m_SelectNr.SetValue(c.selectNr);
        tool.FixtureIds = c.ids;
        // Finding no target is no failure: group 6 and the empty custom list lock nothing and
        // still return true. False is for choices the tool does not know, as tested at the end.
        EXPECT_TRUE(tool.Execute(nullptr));
        // All three fixtures are checked in every row, so a lock on one that was not meant fails
        // as well as a missing one.
        for (const tsFixture* f : {&one, &two, &three})
        {
            const bool locked = std::find(c.locked.begin(), c.locked.end(), f) != c.locked.end();
            EXPECT_EQ(f->GetStatus() == Locked, locked)
                << "select " << static_cast<int>(c.select) << " fixture " << f->GetId();
        }
        for (tsFixture* f : {&one, &two, &three})
        {
            // Without this release the locks of the first row, which takes all three fixtures,
            // would still stand in the later rows.
            f->ApplyLayerAction(0, -1, ReleaseAll, 0);
        }
    }
    tsToolObject unknown;
    unknown.m_SelectType.SetValue(7);
    EXPECT_FALSE(unknown.Execute(nullptr));
    // The select type goes back to a known value, so that the unknown action alone makes the next
    // call fail.
    unknown.m_SelectType.SetValue(0);
    unknown.m_FixtureAction.SetValue(9);
    EXPECT_FALSE(unknown.Execute(nullptr));
    unknown.m_ToolType.SetValue(5);
    EXPECT_FALSE(unknown.Execute(nullptr));
}

TEST_F(ToolObjectTest, GroupSelectTakesEveryGroupAndSceneToolsEverySceneOfTheId)
{
    Spot(1);
    Spot(2);
    // The groups share ID 4 but hold one fixture each, so two selected fixtures prove that both
    // groups were used. A fixture action aimed at a group stops at the first match instead.
    for (const auto& [id, member] : {std::pair{4u, 1}, std::pair{4u, 2}})
    {
        auto* group = new tsGroup("G", {member});
        m_Context.m_Pool.Add(group, false);
        group->SetId(id);
    }
    tsToolObject& select = AddTool(tsToolType::GroupSelect);
    select.m_SelectNr.SetValue(4);
    EXPECT_TRUE(select.Execute(nullptr));
    kbObjectWithPropertiesPool selected;
    // The filter keeps the count to fixtures, whatever else in the pool may be selected.
    m_Context.m_Pool.GetSelectedObjects(&selected, "GenericDescription==Fixture");
    EXPECT_EQ(selected.size(), 2u) << "both groups of ID 4 selected";

    // Two scenes of one ID (as a file may hold them): the ID is set before either is pooled.
    std::vector<tsScene*> scenes;
    for (int member : {1, 2})
    {
        scenes.push_back(new tsScene("S"));
        scenes.back()->SetId(9);
        // The record names the fixture by ID and gives one value, which goes to its first
        // parameter, the Intensity.
        scenes.back()->AddRecord({member, {77}});
    }
    for (tsScene* scene : scenes)
    {
        m_Context.m_Pool.Add(scene, false);
    }
    tsToolObject& play = AddTool(tsToolType::Scene);
    play.m_SceneId.SetValue(9);
    // Action 1 plays the scenes and 0 releases them; 2 is unknown and is refused at the end.
    play.m_SceneAction.SetValue(1);
    play.m_FadeTime.SetValue(1000);
    EXPECT_TRUE(play.Execute(nullptr));
    EXPECT_EQ(Fixtures()[0]->GetFadeTimeRemaining(), 1000);
    EXPECT_EQ(Fixtures()[1]->GetFadeTimeRemaining(), 1000);
    // Twenty ticks of 50 ms make up the 1000 ms fade, so both channels have reached the full 77
    // afterwards.
    for (int i = 0; i < 20; ++i)
    {
        Fixtures()[0]->OnTick(50);
        Fixtures()[1]->OnTick(50);
    }
    EXPECT_EQ(m_Universe.GetChannelOverride(0), 77);
    EXPECT_EQ(m_Universe.GetChannelOverride(10), 77);
    play.m_SceneAction.SetValue(0);
    // With no fade time the release takes effect within Execute, so no ticks are needed before the
    // overrides are read.
    play.m_FadeTime.SetValue(0);
    EXPECT_TRUE(play.Execute(nullptr));
    // An override of -1 means that the channel has none; 0 would be a value of its own.
    EXPECT_EQ(m_Universe.GetChannelOverride(0), -1);
    EXPECT_EQ(m_Universe.GetChannelOverride(10), -1);
    play.m_SceneAction.SetValue(2);
    EXPECT_FALSE(play.Execute(nullptr));
}

TEST_F(ToolObjectTest, UniverseReleaseClearsEveryOverride)
{
    auto* universe = new tsUniverse();
    universe->SetUniverseType(1);
    universe->SetUniverseNumber(3);
    universe->ApplyType();
    m_Context.m_Pool.Add(universe, false);
    // The first and last of the 512 channels are included, so a release that stops one short is
    // noticed.
    for (int channel : {0, 100, 511})
    {
        universe->SetChannelOverride(channel, 60);
    }
    tsToolObject& tool = AddTool(tsToolType::Universe);
    tool.m_UniverseType.SetValue(0);
    tool.m_UniverseId.SetValue(3);
    // Type and number must both match: the pool has a universe 3, but of type 1, and the tool asks
    // for type 0.
    EXPECT_FALSE(tool.Execute(nullptr)) << "no sACN universe 3";
    tool.m_UniverseType.SetValue(1);
    EXPECT_TRUE(tool.Execute(nullptr));
    for (int channel : {0, 100, 511})
    {
        EXPECT_EQ(universe->GetChannelOverride(channel), -1) << channel;
    }
    // The keypad is the program's: without it the Control action runs nothing.
    tool.m_UniverseAction.SetValue(1);
    tool.m_UniverseControlString.SetValue("1 > 24 @ 50");
    EXPECT_FALSE(tool.Execute(nullptr));
    wxString command;
    tsToolObject::Services services;
    // The callback refers to locals of this test, so it must not be called once the test has
    // ended. TearDown replaces the services with empty ones.
    services.controlUniverse = [&](tsUniverse& u, const wxString& text)
    {
        EXPECT_EQ(&u, universe);
        command = text;
        return true;
    };
    tsToolObject::SetServices(services);
    EXPECT_TRUE(tool.Execute(nullptr));
    // The tool hands the text on as typed; reading it is the callback's business.
    EXPECT_EQ(command, "1 > 24 @ 50");
}

TEST_F(ToolObjectTest, TestTypeChoosesTheParameterTestOrALibraryTestMacro)
{
    // A library with three test macros.
    const wxString folder = wxFileName::CreateTempFileName("tools");
    // CreateTempFileName leaves a real file behind, which has to go before a folder can take its
    // name.
    wxRemoveFile(folder);
    ASSERT_TRUE(wxFileName::Mkdir(folder));
    wxCopyFile(testing_support::DataDir("Fixtures") + "/fixture.txt", folder + "/fixture.txt");
    {
        // The stream lives in a block of its own, so the file is closed and complete before the
        // library reads it.
        std::ofstream tests((folder + "/test.txt").utf8_string());
        for (const char* name : {"One", "Two", "Three"})
        {
            tests << "macro = \"" << name << "\"\nstep = set, \"Intensity\", 255\n"
                  << "step = delay, 10\n";
        }
    }
    tsFixtureLibrary library;
    // The test macros are read from the test.txt beside this file, which is why both are put in
    // one folder.
    library.SetLibraryPath(folder + "/fixture.txt");
    library.SetCustomLibraryPath(wxString());
    library.LoadTestMacros();
    tsFixtureLibrary* previous = gFixtureLibrary;
    // A tool fills its Test Type choices from the global library, so the swap has to come before
    // the tool is made.
    gFixtureLibrary = &library;
    m_Universe.Receive(1, 0);
    {
        tsFixture& f = Spot(1);
        f.SetLibraryFixture(library.FindFixture("Test", "Spot", "Standard"));
        f.UpdatePatch();
        tsToolObject tool;
        // The parameter test plus three macros give four choices, so choice n above 0 is the nth
        // macro and 3 is "Three".
        ASSERT_EQ(tool.m_TestType.GetChoices().GetCount(), 4u);
        tool.m_FixtureAction.SetValue(static_cast<int>(tsToolFixtureAction::RunTest));
        tool.m_TestType.SetValue(3);
        EXPECT_TRUE(tool.Execute(nullptr));
        ASSERT_NE(f.GetRunningMacro(), nullptr);
        EXPECT_EQ(f.GetRunningMacro()->GetName(), "Three");
        // Choice 0 replaces the macro just started with the parameter test, which shows in the
        // status text.
        tool.m_TestType.SetValue(0);
        EXPECT_TRUE(tool.Execute(nullptr));
        EXPECT_TRUE(f.GetTestStatusText().StartsWith("Testing ")) << f.GetTestStatusText();
        // The fixture uses an entry of the local library, so it has to leave the pool while that
        // library still exists. The reference f is dead from here on.
        m_Context.m_Pool.Clear(false, true);
    }
    // The global pointer must not go on pointing at the local library, which ends with this
    // function.
    gFixtureLibrary = previous;
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
}

TEST_F(ToolObjectTest, PicturesAndCustomSelectionInTheShowFile)
{
    tsToolObject tool;
    tool.m_SvgImageName.SetValue(tsToolObject::GetResourcePath("lock-line.svg"));
    tool.m_SelectType.SetValue(static_cast<int>(tsToolSelectType::CustomSelection));
    // The IDs are out of numeric order on purpose: they must be saved and loaded in the order
    // chosen.
    tool.FixtureIds = {5, 3};
    wxXmlNode section(wxXML_ELEMENT_NODE, "Tools");
    tool.SaveToXml(&section);
    // The file holds the bare name and the object the full path, so saving must shorten a copy and
    // leave the property as it was.
    EXPECT_EQ(tool.GetSvgImageName(), "./Resources/lock-line.svg") << "kept after saving";
    wxXmlNode* element = section.GetChildren();
    ASSERT_NE(element, nullptr);
    const wxXmlNode* generic = element->GetChildren();
    ASSERT_NE(generic, nullptr);
    EXPECT_EQ(generic->GetName(), "Generic");
    EXPECT_EQ(generic->GetAttribute("SVG_Image_Name"), "lock-line.svg");
    // The list is a sibling of Generic, not a child, so the search goes along the same level.
    const wxXmlNode* ids = generic;
    while (ids != nullptr && ids->GetName() != "FixtureIDs")
    {
        ids = ids->GetNext();
    }
    ASSERT_NE(ids, nullptr);
    ASSERT_NE(ids->GetChildren(), nullptr);
    EXPECT_EQ(ids->GetChildren()->GetAttribute("ID"), "5");

    // Bitmap 6 without a picture name gets the matching SVG; 9 gets none; a name with a
    // folder in it gives no picture.
    const wxString extra = R"(<Tool><Generic Bitmap="6"/></Tool>)"
                           R"(<Tool><Generic Bitmap="9"/><FixtureIDs><Fixture ID="x"/>)"
                           R"(<Fixture ID="4"/></FixtureIDs></Tool>)"
                           R"(<Tool><Generic SVG_Image_Name="../../etc/x.svg"/></Tool>)"
                           R"(<Other/>)";
    wxXmlDocument doc;
    wxStringInputStream in("<Tools>" + extra + "</Tools>");
    ASSERT_TRUE(doc.Load(in));
    for (wxXmlNode* child = doc.GetRoot()->GetChildren(); child != nullptr;)
    {
        wxXmlNode* next = child->GetNext();
        // The copy takes its whole subtree along and belongs to the section, while the document
        // keeps its own nodes. AddChild appends, so the saved tool stays first and the three
        // others follow in order.
        section.AddChild(new wxXmlNode(*child));
        child = next;
    }
    std::vector<tsToolObject*> buttons;
    // The one saved tool and the three added ones make 4; the Other element is neither counted nor
    // handed to the callback.
    EXPECT_EQ(
        tsToolObject::LoadToolsFromXml(&section, [&](tsToolObject* t) { buttons.push_back(t); }),
        4);
    ASSERT_EQ(buttons.size(), 4u);
    EXPECT_EQ(buttons[0]->GetSvgImageName(), "./Resources/lock-line.svg");
    // This is the full round trip: the bare picture name has its folder again and the IDs kept
    // their order.
    EXPECT_EQ(buttons[0]->FixtureIds, (Ints{5, 3}));
    EXPECT_EQ(buttons[1]->GetSvgImageName(), "./Resources/lock-line.svg");
    EXPECT_TRUE(buttons[1]->GetBuiltInPicture().IsOk());
    EXPECT_EQ(buttons[2]->GetSvgImageName(), "");
    EXPECT_FALSE(buttons[2]->GetBuiltInPicture().IsOk());
    EXPECT_EQ(buttons[2]->FixtureIds, (Ints{4})) << "a number-less entry is skipped";
    EXPECT_EQ(buttons[3]->GetSvgImageName(), "");

    // Any other select type writes no list, and an empty list none either.
    for (int select : {0, 3})
    {
        tsToolObject plain;
        plain.m_SelectType.SetValue(select);
        // Select type 0 gets a list it has no use for, and 3 an empty one, so each pass tests one
        // of the two reasons to write nothing.
        plain.FixtureIds = select == 0 ? Ints{1} : Ints{};
        wxXmlNode out(wxXML_ELEMENT_NODE, "Tools");
        plain.SaveToXml(&out);
        for (const wxXmlNode* c = out.GetChildren()->GetChildren(); c != nullptr; c = c->GetNext())
        {
            EXPECT_NE(c->GetName(), "FixtureIDs") << select;
        }
    }
}

TEST_F(ToolObjectTest, NextToolIdIsOneAboveTheHighestAndWrapsToAGap)
{
    EXPECT_EQ(tsToolObject::GetNextToolId(m_Context.m_Pool), 1u);
    // IDs 3 and 8 leave 1 and 2 free, yet the next is 9: gaps are used only once the highest ID
    // has reached the limit.
    AddTool(tsToolType::Fixture).m_Id.SetValue(3);
    AddTool(tsToolType::Fixture).m_Id.SetValue(8);
    EXPECT_EQ(tsToolObject::GetNextToolId(m_Context.m_Pool), 9u);
    tsToolObject& last = AddTool(tsToolType::Fixture);
    last.m_Id.SetValue(tsToolObject::kMaxId);
    // Nothing fits above the limit, so the search starts from the bottom and finds 1 unused.
    EXPECT_EQ(tsToolObject::GetNextToolId(m_Context.m_Pool), 1u);
}

// These tests need real windows: the question is a dialog that belongs to a parent frame.
class ToolConfirmationTest : public ToolObjectTest
{
protected:
    void SetUp() override
    {
        std::string why;
        if (!testing_support::EnsureWxGui(&why))
        {
            GTEST_SKIP() << why;
        }
        m_Parent = new wxFrame(nullptr, wxID_ANY, "parent");
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp, and then there is no frame.
        if (m_Parent != nullptr)
        {
            m_Parent->Destroy();
            // Destroy only marks a frame for deletion; the event loop has to run for it and its
            // dialogs to go.
            testing_support::PumpEvents(10);
        }
        ToolObjectTest::TearDown();
    }
    // The tool locks fixture 1; how often it ran is how often the lock was taken anew.
    tsToolObject& LockTool()
    {
        Spot(1);
        tsToolObject& tool = AddTool(tsToolType::Fixture);
        tool.m_Name.SetValue("Lock all");
        tool.m_FixtureAction.SetValue(static_cast<int>(tsToolFixtureAction::Lock));
        tool.m_Confirmation.SetValue(true);
        return tool;
    }
    // The layer constant needs its full name here, because inside this class plain Locked means
    // this method.
    bool Locked() { return Fixtures()[0]->GetStatus() == tsParameterLayer::Locked; }
    void Unlock() { Fixtures()[0]->ApplyLayerAction(0, -1, ReleaseAll, 0); }
    void Answer(tsToolObject& tool, int button)
    {
        // The question is fetched anew for each answer, since every confirmation opens its own
        // dialog. A failed check leaves only this helper, not the calling test.
        auto* question = dynamic_cast<kbMessageDialog*>(tool.GetQuestion());
        ASSERT_NE(question, nullptr);
        testing_support::ClickButton(question, button);
    }

    wxFrame* m_Parent = nullptr;
};

TEST_F(ToolConfirmationTest, YesRunsOnceOnTheNextTickAndCancelRunsNothing)
{
    m_Universe.Receive(1, 10);
    tsToolObject& tool = LockTool();
    // False means "not run yet" here: the tool has opened its question and waits.
    EXPECT_FALSE(tool.Execute(m_Parent));
    ASSERT_TRUE(tool.IsQuestionOpen());
    EXPECT_FALSE(Locked());
    auto* question = dynamic_cast<kbMessageDialog*>(tool.GetQuestion());
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->GetTitle(), "Warning");
    EXPECT_TRUE(question->IsShown());

    EXPECT_FALSE(tool.Execute(m_Parent)) << "a second click only raises the question";
    EXPECT_FALSE(Locked());
    tool.OnTick(50);
    EXPECT_FALSE(Locked()) << "nothing while the question is open";

    Answer(tool, wxID_YES);
    EXPECT_FALSE(Locked()) << "the tick collects the answer";
    // The click only closes the question with an answer. The tool runs in its own tick, so every
    // check of an answer needs one first.
    tool.OnTick(50);
    EXPECT_TRUE(Locked());
    EXPECT_FALSE(tool.IsQuestionOpen());
    Unlock();
    // The lock was released by hand, so a Yes that was not used up would show as a new lock after
    // this tick.
    tool.OnTick(50);
    EXPECT_FALSE(Locked()) << "Yes runs the tool once";

    EXPECT_FALSE(tool.Execute(m_Parent));
    Answer(tool, wxID_CANCEL);
    tool.OnTick(50);
    EXPECT_FALSE(Locked());
    EXPECT_FALSE(tool.IsQuestionOpen());

    // Without a parent (the web remote, the timer) the tool runs at once.
    EXPECT_TRUE(tool.Execute(nullptr));
    EXPECT_TRUE(Locked());
}

TEST_F(ToolConfirmationTest, AQuestionGoneWithItsParentRunsNothingAndTheNextClickAsksAgain)
{
    m_Universe.Receive(1, 10);
    tsToolObject& tool = LockTool();
    // The question gets a frame of its own, so that this one can go while m_Parent stays for the
    // second try.
    auto* parent = new wxFrame(nullptr, wxID_ANY, "bar");
    EXPECT_FALSE(tool.Execute(parent));
    ASSERT_NE(tool.GetQuestion(), nullptr);
    parent->Destroy(); // the question goes with it
    testing_support::PumpEvents(20);
    // The tick has to cope with a question that is gone without an answer: it counts as no, and
    // the tool is free to ask again.
    tool.OnTick(50);
    EXPECT_FALSE(tool.IsQuestionOpen());
    EXPECT_FALSE(Locked());
    EXPECT_FALSE(tool.Execute(m_Parent));
    EXPECT_NE(tool.GetQuestion(), nullptr) << "asked again";
    Answer(tool, wxID_YES);
    tool.OnTick(50);
    EXPECT_TRUE(Locked());
}

TEST_F(ToolConfirmationTest, DeletingTheToolTakesItsOpenQuestionAlong)
{
    tsToolObject& tool = LockTool();
    EXPECT_FALSE(tool.Execute(m_Parent));
    // The weak reference turns null when the window is deleted, so it can still be tested when a
    // plain pointer could not.
    wxWeakRef<wxWindow> question(tool.GetQuestion());
    ASSERT_TRUE(question);
    m_Context.m_Pool.Remove(&tool, false, true, true);
    // The dialog may be deleted only once events are handled, so they run before the check.
    testing_support::PumpEvents(20);
    EXPECT_FALSE(question);
}
} // namespace

} // namespace objects_tool_object_test
