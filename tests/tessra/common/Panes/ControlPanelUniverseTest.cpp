// The universe keypad: key sequences and command texts down to the universe's 512 override
// values and the command line, the keyboard, the row order of both settings, and the scene
// panel's fade time.
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/spinctrl.h>
#include <wx/tokenzr.h>

#include "Panes/tsControlPanelScene.h"
#include "Panes/tsControlPanelUniverse.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Fixtures/tsParameterLayer.h"
#include "TessraObjects/Scenes/tsScene.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "support/WxTest.h"
#include "tessra/common/TessraObjects/FixtureFakes.h"

namespace panes_control_panel_universe_test
{
using testing_support::PumpEvents;
using Keypad = tsControlPanelUniverse;

/// Channel ranges (first, last inclusive) and their override; every other channel is -1.
struct Levels
{
    // Channel numbers here count from 1, as on the keypad. Where two ranges overlap, the later one
    // wins, because Expected writes them in order.
    std::vector<std::tuple<int, int, int>> ranges;

    // Builds the whole 512-entry table, so that a comparison also catches a stray write outside
    // the ranges. {1, 24, 127} fills indexes 0 to 23 and leaves 24 to 511 at -1. The ranges must
    // lie within 1 to 512, because nothing here checks them.
    std::vector<int> Expected() const
    {
        std::vector<int> values(512, -1);
        for (const auto& [first, last, value] : ranges)
        {
            for (int ch = first; ch <= last; ++ch)
            {
                values[static_cast<std::size_t>(ch - 1)] = value;
            }
        }
        return values;
    }
};

// Gives each test a fresh universe and a shown keypad that writes to it. Tests that need an
// untouched keypad table build further keypads over the same universe. The universe is a member,
// so it is still there while TearDown runs.
class ControlPanelUniverseTest : public testing_support::WxFrameTest
{
protected:
    void SetUp() override
    {
        WxFrameTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be asked for
        // here before the frame is used.
        if (IsSkipped())
        {
            return;
        }
        // This is the level a command gets when none is keyed. The 204 in the tables below comes
        // from it: 80 * 255 / 100 = 204.
        gSettings.DefaultHighlightLevel = 80;
        gSettings.UniverseControlWindow = 0;
        m_Universe.SetName("Stage Left");
        m_Frame->SetSize(360, 520);
        // The frame, as parent, owns the keypad, so no test deletes it through a smart pointer.
        m_Keypad = new Keypad(m_Frame, &m_Universe);
        m_Frame->Show();
    }
    void TearDown() override
    {
        // The settings are global and outlive the test. The row order test leaves
        // UniverseControlWindow at 1, which would turn the rows round for later tests.
        gSettings.DefaultHighlightLevel = 80;
        gSettings.UniverseControlWindow = 0;
        WxFrameTest::TearDown();
    }

    /// Presses the buttons named by blank-separated labels ("1 Thru 2 4 At 5 0 Enter").
    void Press(Keypad& keypad, const wxString& labels)
    {
        // Labels missing from this map are read as digits. A number therefore has to be spelt
        // digit by digit: "1 0" presses two buttons, while "10" would ask for the id ten past the
        // first digit.
        static const std::map<wxString, int> ids = {
            {"Thru", Keypad::ThruId},       {"At", Keypad::AtId},     {"Full", Keypad::FullId},
            {"-", Keypad::MinusId},         {"+", Keypad::PlusId},    {"<--", Keypad::BackspaceId},
            {"Release", Keypad::ReleaseId}, {"Prev", Keypad::PrevId}, {"Next", Keypad::NextId},
            {"Enter", Keypad::EnterId}};
        // With a blank as the delimiter, runs of blanks give no empty tokens.
        for (const wxString& label : wxStringTokenize(labels, " "))
        {
            const auto named = ids.find(label);
            const int id =
                named != ids.end() ? named->second : Keypad::FirstDigitId + wxAtoi(label);
            wxWindow* button = keypad.FindWindow(id);
            // A failed ASSERT leaves Press but not the calling test, which goes on to its own
            // checks.
            ASSERT_NE(button, nullptr) << label;
            // The event is handled synchronously, and as a command event it travels from the
            // button up to its parents. The results can be checked right after Press without
            // running the event loop.
            wxCommandEvent click(wxEVT_BUTTON, id);
            click.SetEventObject(button);
            button->ProcessWindowEvent(click);
        }
    }
    // Reads by index, so entry 0 is channel 1, matching the table that Levels::Expected builds.
    std::vector<int> Overrides() const
    {
        std::vector<int> values;
        for (int i = 0; i < 512; ++i)
        {
            values.push_back(m_Universe.GetChannelOverride(i));
        }
        return values;
    }

    tsUniverse m_Universe;
    Keypad* m_Keypad = nullptr;
};

TEST_F(ControlPanelUniverseTest, KeySequencesSetTheOverridesAndTheCommandLine)
{
    const wxColour red(255, 0, 0);
    const wxColour white(255, 255, 255);
    struct Case
    {
        const char* keys;
        Levels levels;
        const char* text;
        // White goes with a command still being keyed, or with an empty line after Release. Red
        // goes with a command that has run.
        wxColour colour;
    };
    // Percentages are cut, not rounded, in both directions: 50 gives 127 out of 127.5, and 127 is
    // shown again as 49. Full runs without Enter and leaves earlier overrides alone. Next and Prev
    // drop the other channels, wrap between 512 and 1 and take over the level they find. In the
    // row with 40 and then 9, Next leads to 10, one past the lowest channel set.
    const std::vector<Case> cases = {
        {"1 Thru 2 4 At 5 0 Enter", {{{1, 24, 127}}}, "1 Thru 24 @ 50 ", red},
        {"5 Enter", {{{5, 5, 204}}}, "5 @ 80 ", red},
        {"1 Thru 1 0 - 5 At 8 0 Enter", {{{1, 4, 204}, {6, 10, 204}}}, "1 Thru 10 - 5 @ 80 ", red},
        {"1 Thru 1 0 At 5 0 Enter 2 0 Full", {{{1, 10, 127}, {20, 20, 255}}}, "20 @ Full ", red},
        {"1 + 3 + 5 At 1 0 0 Enter",
         {{{1, 1, 255}, {3, 3, 255}, {5, 5, 255}}},
         "1 + 3 + 5 @ Full ",
         red},
        // Digits beyond the bounds are refused: 513, a fourth digit, a level above 100.
        {"5 1 3", {}, "51 ", white},
        {"1 Thru 5 At 1 0 1", {}, "1 Thru 5 @ 10 ", white},
        {"1 Thru 5 At 1 0 1 Enter", {{{1, 5, 25}}}, "1 Thru 5 @ 10 ", red},
        // Thru without a channel before it is ignored.
        {"Thru 7 Enter", {{{7, 7, 204}}}, "7 @ 80 ", red},
        // Backspace takes a digit, an emptied level back to the channel, an operator.
        {"1 2 <-- Thru 5 At 5 5 <-- 0 Enter", {{{1, 5, 127}}}, "1 Thru 5 @ 50 ", red},
        {"1 + <-- 3 Enter", {{{13, 13, 204}}}, "13 @ 80 ", red},
        // Enter alone, or At with a level and no channel, re-levels what the table holds.
        {"1 Thru 3 At 5 0 Enter Enter", {{{1, 3, 204}}}, "@ 80 ", red},
        {"1 Thru 3 Enter At 2 0 Enter", {{{1, 3, 51}}}, "@ 20 ", red},
        // A command starting with Minus removes and sets nothing else.
        {"1 Thru 3 Enter - 2 Enter", {{{1, 1, 204}, {3, 3, 204}}}, "- 2 ", red},
        {"Next", {{{1, 1, 204}}}, "Highlight Channel 1 @ 80", red},
        {"Prev", {{{512, 512, 204}}}, "Highlight Channel 512 @ 80", red},
        {"5 1 2 At 5 0 Enter Next", {{{1, 1, 127}}}, "Highlight Channel 1 @ 49", red},
        {"1 At 5 0 Enter Prev", {{{512, 512, 127}}}, "Highlight Channel 512 @ 49", red},
        {"4 0 Enter 9 Enter Next", {{{10, 10, 204}}}, "Highlight Channel 10 @ 80", red},
        {"1 Thru 5 Enter Release", {}, "", white},
        // At closed without a level sets nothing, in the universe and in the keypad's own
        // table alike: Prev/Next and a later "At L" do not take the channel as set.
        {"1 At Enter", {}, "1 @ ", red},
        {"1 At Enter Next", {{{1, 1, 204}}}, "Highlight Channel 1 @ 80", red},
        {"3 Enter 1 At Enter At 5 0 Enter", {{{3, 3, 127}}}, "@ 50 ", red},
        {"1 At 5 0 Enter 1 Thru 4 At Enter", {{{1, 1, 127}}}, "1 Thru 4 @ ", red},
        {"1 Thru 4 Enter - 2 At Enter", {{{1, 1, 204}, {3, 4, 204}}}, "- 2 @ ", red},
    };
    for (const Case& c : cases)
    {
        // The keypad keeps a table of its own that Enter, Next and Prev read. Reusing one keypad
        // would let a row start from the channels of the row before.
        auto* keypad = new Keypad(m_Frame, &m_Universe);
        Press(*keypad, c.keys);
        EXPECT_EQ(Overrides(), c.levels.Expected()) << c.keys;
        EXPECT_EQ(keypad->GetCommandText(), c.text) << c.keys;
        EXPECT_EQ(keypad->GetCommandColour(), c.colour) << c.keys;
        // The next case starts from a clean universe.
        keypad->ReleaseAll();
        // Destroy deletes a child window at once, so the pointer must not be used after it and the
        // release has to come first.
        keypad->Destroy();
    }
}

TEST_F(ControlPanelUniverseTest, CommandTextsRunOnAFreshKeypadAndClearEveryOtherChannel)
{
    wxString sixty;
    for (int ch = 1; ch <= 60; ++ch)
    {
        // Builds "1 + 2 + ... + 60 @ 50": the last channel is followed by the level instead of
        // another plus.
        sixty << ch << (ch < 60 ? " + " : " @ 50");
    }
    struct Case
    {
        wxString text;
        Levels levels;
    };
    // In the row "1 24 @ 50" the second number is added to ten times the first, as a keyed digit
    // would be: 1 * 10 + 24 = 34. In the row with the odd parts, what remains is "1 > 2 @ 50". The
    // sixty channels lose their "@ 50", so the default 80 applies and they get 204.
    const std::vector<Case> cases = {
        {"1 > 24 @ 50", {{{1, 24, 127}}}},
        {"  1   >  24  @  50 ", {{{1, 24, 127}}}},
        // Numbers without an operator between them join into one channel.
        {"1 24 @ 50", {{{34, 34, 127}}}},
        {"+3 > 5 @ 100", {{{3, 5, 255}}}},
        {"10 > 20 - 15 @ 50", {{{10, 14, 127}, {16, 20, 127}}}},
        {"1 + 9 @ 10", {{{1, 1, 25}, {9, 9, 25}}}},
        // Parts that are not keypad words, and numbers that do not fit, are skipped.
        {"1 x > 0x10 99999999999999999999 -4 2 @ 50 %", {{{1, 2, 127}}}},
        {"7", {{{7, 7, 204}}}},
        {"", {}},
        // Fifty slots: the channels past the fiftieth, and the level after them, are dropped.
        {sixty, {{{1, 50, 204}}}},
    };
    for (const Case& c : cases)
    {
        // Index 99 is channel 100, which no row sets. Every row, the empty text included,
        // therefore shows that the command cleared what was there before.
        m_Universe.SetChannelOverride(99, 9);
        // This keypad is on the stack although it has a parent. It goes at the end of the loop
        // body, while the frame is still alive, and takes itself off the frame's children.
        Keypad keypad(m_Frame, &m_Universe);
        keypad.Hide();
        keypad.RunKeypadCommand(c.text);
        EXPECT_EQ(Overrides(), c.levels.Expected()) << c.text;
        EXPECT_LE(keypad.GetSlotIndex(), Keypad::SlotCount - 1);
    }
}

TEST_F(ControlPanelUniverseTest, SixtyKeyedSlotsStopAtFifty)
{
    for (int ch = 1; ch <= 60; ++ch)
    {
        // Every tenth key is 9 instead of 0. The fiftieth slot gets 9 at ch 50. Its plus is
        // refused, so the 1 of ch 51 joins it to make 91. The 2 after that would make 912, above
        // 512.
        m_Keypad->AddDigit(ch % 10 == 0 ? 9 : ch % 10);
        m_Keypad->AddOperator(Keypad::Plus);
    }
    EXPECT_EQ(m_Keypad->GetSlotIndex(), Keypad::SlotCount - 1);
    // Neither key is accepted in the last slot. Without an At there is no keyed level, which is
    // why Enter falls back to 80 and the channels get 204.
    m_Keypad->AddAt();
    m_Keypad->AddThru();
    EXPECT_EQ(m_Keypad->GetMode(), Keypad::Channel) << "a full command takes no operator";
    m_Keypad->EnterCommand();
    // The slots hold 1 to 9 and 9 again, the last one 91 (further digits were refused).
    EXPECT_EQ(Overrides(), (Levels{{{1, 9, 204}, {91, 91, 204}}}.Expected()));
    EXPECT_TRUE(m_Keypad->GetCommandText().EndsWith("8 + 9 + 91 @ 80 "))
        << m_Keypad->GetCommandText();
}

TEST_F(ControlPanelUniverseTest, KeyboardKeysWithTheirModifiersOnly)
{
    // Calls the handler directly, so the test does not depend on which window has the focus. All
    // three modifiers are set on a new event each time, so none carries over.
    auto key = [this](int code, int modifiers = wxMOD_NONE)
    {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.SetControlDown((modifiers & wxMOD_CONTROL) != 0);
        event.SetShiftDown((modifiers & wxMOD_SHIFT) != 0);
        event.SetAltDown((modifiers & wxMOD_ALT) != 0);
        m_Keypad->OnKeyDown(event);
    };
    // A key-down event reports the unshifted key. Thru is therefore '.' with Shift and At is '2'
    // with Shift. The keys spell "1 > 24 @ 50" and Enter.
    key('1');
    key('.', wxMOD_SHIFT);
    key('2');
    key('4');
    key('2', wxMOD_SHIFT);
    key('5');
    key('0');
    key(WXK_RETURN);
    EXPECT_EQ(Overrides(), (Levels{{{1, 24, 127}}}.Expected()));

    // Other modifiers do nothing.
    key('3', wxMOD_CONTROL);
    key('F', wxMOD_SHIFT);
    key('R', wxMOD_ALT);
    key('=');
    // Idle shows that not even Ctrl+3 was taken as a digit, which would have opened a new command.
    EXPECT_EQ(m_Keypad->GetMode(), Keypad::Idle);
    key('3');
    key('=', wxMOD_SHIFT);
    key('4');
    key('F');
    // F ran "3 + 4" at full without Enter. It changed those two channels and left the rest of 1 to
    // 24 at 127.
    EXPECT_EQ(Overrides(), (Levels{{{1, 2, 127}, {3, 4, 255}, {5, 24, 127}}}.Expected()));
    key(WXK_RIGHT);
    // The step starts from the lowest channel set, not from the last one keyed: 1 leads to 2. It
    // also takes channel 1's 127, although 3 and 4 stand at 255.
    EXPECT_EQ(m_Keypad->GetCommandText(), "Highlight Channel 2 @ 49");
    key(WXK_LEFT);
    key(WXK_LEFT);
    // Two steps back from 2 go to 1 and then round to 512, with the level unchanged.
    EXPECT_EQ(m_Keypad->GetCommandText(), "Highlight Channel 512 @ 49");
    key('9');
    key(WXK_BACK);
    key('-');
    // Unlike Thru, Minus can open a command without a channel before it.
    EXPECT_EQ(m_Keypad->GetMode(), Keypad::Channel);
    key('R');
    EXPECT_EQ(Overrides(), std::vector<int>(512, -1));
    EXPECT_EQ(m_Keypad->GetCommandText(), "");
}

TEST_F(ControlPanelUniverseTest, RowOrderFollowsTheSettingAndTheTitleTheUniverse)
{
    EXPECT_EQ(m_Keypad->GetTitle(), "Stage Left");
    // The buttons get their positions from the layout, so it has to run before they are compared.
    m_Frame->Layout();
    auto y = [](Keypad& keypad, int id) { return keypad.FindWindow(id)->GetPosition().y; };
    EXPECT_LT(y(*m_Keypad, 6001), y(*m_Keypad, 6004));
    EXPECT_LT(y(*m_Keypad, 6004), y(*m_Keypad, 6007));
    EXPECT_LT(y(*m_Keypad, 6007), y(*m_Keypad, 6000));
    EXPECT_LT(y(*m_Keypad, 6000), y(*m_Keypad, Keypad::EnterId));
    testing_support::SaveScreenshot("universe-keypad-upper-left", m_Frame);

    gSettings.UniverseControlWindow = 1;
    m_Keypad->Destroy();
    // The order is checked on a keypad built after the setting changed. The first three rows swap,
    // while 6000 stays below them.
    m_Keypad = new Keypad(m_Frame, &m_Universe);
    m_Frame->Layout();
    PumpEvents(20);
    EXPECT_LT(y(*m_Keypad, 6007), y(*m_Keypad, 6004));
    EXPECT_LT(y(*m_Keypad, 6004), y(*m_Keypad, 6001));
    EXPECT_LT(y(*m_Keypad, 6001), y(*m_Keypad, 6000));
    testing_support::SaveScreenshot("universe-keypad-lower-left", m_Frame);
}

TEST_F(ControlPanelUniverseTest, WithoutAUniverseOnlyTheKeypadStateChanges)
{
    tsUniverse other;
    other.SetName("Other");
    // The other universe is declared before this keypad and so outlives it.
    Keypad keypad(m_Frame, nullptr);
    Press(keypad, "1 Thru 4 Enter");
    // GetTableLevel takes the channel number, whereas GetChannelOverride takes an index. Channel 4
    // is 4 here and 3 below.
    EXPECT_EQ(keypad.GetTableLevel(4), 204);
    EXPECT_EQ(Overrides(), std::vector<int>(512, -1));
    // The table carries over to the next universe: Enter re-levels it there.
    keypad.SetUniverse(&other);
    EXPECT_EQ(keypad.GetTitle(), "Other");
    Press(keypad, "Enter");
    EXPECT_EQ(other.GetChannelOverride(3), 204);
    // After this the keypad no longer holds the universe, so Release finds nothing to write to and
    // the 204 stays.
    keypad.ForgetObject(&other);
    Press(keypad, "Release");
    EXPECT_EQ(other.GetChannelOverride(3), 204) << "a forgotten universe is not written";
}

// The scene panel plays and releases with the spin control's seconds.
class ControlPanelSceneTest : public testing_support::WxFrameTest
{
protected:
    void SetUp() override
    {
        WxFrameTest::SetUp();
        if (IsSkipped())
        {
            return;
        }
        m_Spot = new tsFixture;
        m_Spot->SetLibraryFixture(m_Library.Find("Spot", "Standard"));
        // "s1.1" is address 1 of universe 1 of type 0, the same one m_Universe refers to. The
        // fixture's two channels are indexes 0 and 1.
        EXPECT_TRUE(m_Spot->GetPatch().SetPatchTexts("s1.1", nullptr));
        m_Spot->UpdatePatch();
        m_Spot->SetId(7);
        m_Context.m_Pool.Add(m_Spot);
        m_Scene = new tsScene("Opening");
        m_Scene->SetId(1);
        // The 7 is the fixture's id from above, which ties the record to the spot. 200 and 0 are
        // the values for its two channels.
        m_Scene->AddRecord({7, {200, 0}});
        m_Context.m_Pool.Add(m_Scene, false);
        m_Panel = new tsControlPanelScene(m_Frame);
        m_Frame->Show();
    }
    void Click(int id)
    {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(m_Panel->FindWindow(id));
        m_Panel->FindWindow(id)->ProcessWindowEvent(click);
    }

    fixture_fakes::TestLibrary m_Library;
    fixture_fakes::FakeContext m_Context;
    // Initialised from m_Context, so it must stay declared after it.
    fixture_fakes::FakeUniverse& m_Universe = m_Context.Universe(0, 1);
    tsFixture* m_Spot = nullptr;
    tsScene* m_Scene = nullptr;
    tsControlPanelScene* m_Panel = nullptr;
};

TEST_F(ControlPanelSceneTest, PlayAndReleaseUseTheFadeTimeInSeconds)
{
    Click(tsControlPanelScene::PlayId);
    EXPECT_EQ(m_Spot->GetFadeTimeRemaining(), 0) << "no scene set: nothing plays";

    m_Panel->SetScene(m_Scene);
    EXPECT_EQ(m_Panel->GetTitle(), "Opening");
    EXPECT_EQ(m_Panel->GetFadeTime()->GetValue(), 5);
    EXPECT_EQ(m_Panel->GetFadeTime()->GetMin(), 0);
    EXPECT_EQ(m_Panel->GetFadeTime()->GetMax(), 60000);
    Click(tsControlPanelScene::PlayId);
    // The control counts seconds and the fixture milliseconds: 5 * 1000 = 5000. The value is read
    // straight after the click, before any of the fade has run down.
    EXPECT_EQ(m_Spot->GetFadeTimeRemaining(), 5000);
    EXPECT_EQ(m_Spot->GetStatus(), static_cast<int>(tsFixtureStatus::Controlled));
    testing_support::SaveScreenshot("scene-panel", m_Frame);

    // With no fade the overrides change within the click itself, so they can be checked without
    // moving time on. The second channel ends at 0, which is a set value and not the -1 of a
    // released one.
    m_Panel->GetFadeTime()->SetValue(0);
    Click(tsControlPanelScene::ReleaseId);
    EXPECT_EQ(m_Universe.GetChannelOverride(0), -1) << "fade 0 releases at once";
    Click(tsControlPanelScene::PlayId);
    EXPECT_EQ(m_Universe.GetChannelOverride(0), 200) << "fade 0 plays at once";
    EXPECT_EQ(m_Universe.GetChannelOverride(1), 0);

    // Another scene keeps the fade time; none keeps the scene.
    tsScene other("Finale");
    m_Panel->SetScene(&other);
    // A null scene is ignored, so the panel still points to the local scene. ForgetObject has to
    // be called before that scene goes out of scope.
    m_Panel->SetScene(nullptr);
    EXPECT_EQ(m_Panel->GetScene(), &other);
    EXPECT_EQ(m_Panel->GetTitle(), "Finale");
    EXPECT_EQ(m_Panel->GetFadeTime()->GetValue(), 0);
    m_Panel->ForgetObject(&other);
    Click(tsControlPanelScene::PlayId);
    EXPECT_EQ(m_Panel->GetScene(), nullptr);
}
} // namespace panes_control_panel_universe_test
