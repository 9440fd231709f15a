// The fixture control panel and its parameter controls, headless under Xvfb with a small
// library (tests/data/ControlPanel), a scripted Control key and the tick as the clock: which
// controls each page gets, the fade rule, macros, the test runner, and the pad and slider
// driven by synthetic events down to the universe's override table; the RDM page that
// follows the fixture's matched device.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/stattext.h>

#include "FixtureLibrary/kbLibFixture.h"
#include "Object/kbSortedPool.h"
#include "Panes/tsCPButton.h"
#include "Panes/tsControlPanel.h"
#include "Panes/tsControlPanelFixture.h"
#include "Panes/tsControlPanelGroupedParameter.h"
#include "Panes/tsControlPanelIntensityParameter.h"
#include "Panes/tsControlPanelPanTiltParameter.h"
#include "Panes/tsControlPanelRdmDevice.h"
#include "Settings/tsGlobals.h"
#include "Settings/tsSettings.h"
#include "TabPanel/tsAuiNotebook.h"
#include "TessraObjects/Fixtures/tsFixtureParameter.h"
#include "TessraObjects/Fixtures/tsParameterLayer.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "TessraObjects/Rdm/tsRdmLibDevice.h"
#include "Theme/tsSlider.h"
#include "tessra/common/TessraObjects/FixtureFakes.h"
#include "tessra/common/TessraObjects/Rdm/RdmResponder.h"

namespace panes_control_panel_fixture_test
{
using namespace tsParameterLayer;
using testing_support::ClickButton;
using testing_support::PumpEvents;
using Panel = tsControlPanelFixture;

/// The control-panel library as the program's library.
class PanelLibrary
{
public:
    PanelLibrary()
    {
        m_Library.SetLibraryPath(testing_support::DataDir("ControlPanel") + "/fixture.txt");
        m_Library.SetCustomLibraryPath(wxString());
        m_Library.Load();
        // The global points into this object, so a PanelLibrary has to live as long as anything
        // that looks fixtures up through gFixtureLibrary.
        gFixtureLibrary = &m_Library;
    }
    ~PanelLibrary() { gFixtureLibrary = nullptr; }
    kbLibFixture* Find(const wxString& name) { return m_Library.FindFixture("Lab", name, ""); }

    // Declared ahead of the library, so it is constructed before it and destroyed after it, and is
    // in place for the whole of Load().
    testing_support::ScriptedMessageSink m_Sink;
    tsFixtureLibrary m_Library;
};

// Shared setup for the tests below. A fake pool and universe stand under a real panel in a real
// frame; tests reach the panel with synthetic events and read the result from parameter layers,
// from the controls, or from the universe's overrides, where -1 means that nothing is held.
class ControlPanelFixtureTest : public testing_support::WxFrameTest
{
protected:
    void SetUp() override
    {
        WxFrameTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked here
        // before anything touches the frame.
        if (IsSkipped())
        {
            return;
        }
        m_Library = std::make_unique<PanelLibrary>();
        // The callback captures this fixture object, so TearDown has to take it out again before
        // the object goes away.
        tsControlPanelParameter::SetControlKeyState([this] { return m_ControlDown; });
        gSettings.AlwaysFade = false;
        // In seconds: FadeTimeMs() turns this 3 into 3000 when a fade applies.
        gSettings.ControlFadeTime = 3;
        m_Frame->SetSize(420, 900);
        // A child of the frame, which deletes it; m_Panel is a plain pointer and must not be used
        // once the frame is gone.
        m_Panel = new Panel(m_Frame, &m_Context.m_Pool);
        m_Frame->Show();
    }
    // Also runs after a skipped SetUp, hence the null check on the frame.
    void TearDown() override
    {
        if (m_Frame != nullptr)
        {
            // Destroying a top-level window is deferred by wxWidgets, so events are pumped to let
            // the panel really go while the pool, the universe and the library still exist. Those
            // are members and die only after TearDown.
            m_Frame->Destroy();
            m_Frame = nullptr;
            PumpEvents(20);
        }
        tsControlPanelParameter::SetControlKeyState(nullptr);
        gSettings.AlwaysFade = false;
        gSettings.ControlFadeTime = 0;
    }

    // Creates a fixture of a library type, patches it and hands it to the pool. The reference is
    // good until the pool removes the fixture. The patch text counts channels from 1 and the
    // override table from 0, so a "Mover" at "s1.21" starts at override index 20.
    tsFixture& Make(const wxString& type, unsigned id, const wxString& patch)
    {
        auto* f = new tsFixture;
        f->SetLibraryFixture(m_Library->Find(type));
        f->SetId(id);
        f->SetFixtureName(wxString::Format("F%u", id));
        EXPECT_TRUE(f->GetPatch().SetPatchTexts(patch, nullptr));
        // Follows SetPatchTexts, because it is the new patch that has to be applied.
        f->UpdatePatch();
        m_Context.m_Pool.Add(f);
        return *f;
    }
    // Makes the selection exactly the given list; Select({}) leaves nothing selected. It does not
    // change what the panel shows, so tests call Show() as well.
    void Select(std::initializer_list<tsFixture*> fixtures)
    {
        m_Context.m_Pool.DeselectAll(false);
        for (tsFixture* f : fixtures)
        {
            f->SetSelected(true, false);
        }
    }
    void Show(tsFixture& fixture)
    {
        m_Panel->SetFixture(&fixture);
        m_Frame->Layout();
    }
    // Returns the controls that sit on one page, in the order of GetControls(). A control does not
    // have to name its page: the search starts at its slider, or at the pad for pan/tilt, and
    // climbs the parents until it meets the page window. For a "Mover" the Basic page gives
    // Intensity, pan/tilt and Dimmer, which is why tests take Dimmer as ControlsOn(0)[2].
    std::vector<tsControlPanelParameter*> ControlsOn(int page)
    {
        std::vector<tsControlPanelParameter*> out;
        for (const auto& c : m_Panel->GetControls())
        {
            wxWindow* w = c->GetSlider() != nullptr ? static_cast<wxWindow*>(c->GetSlider())
                                                    : nullptr;
            if (auto* pt = dynamic_cast<tsControlPanelPanTiltParameter*>(c.get()))
            {
                w = pt->GetPad();
            }
            // A control with neither slider nor pad starts at null and so belongs to no page, as
            // on a page that has not been built yet.
            for (; w != nullptr; w = w->GetParent())
            {
                if (w == m_Panel->GetPage(page))
                {
                    out.push_back(c.get());
                    break;
                }
            }
        }
        return out;
    }
    // Gives null both when no window has the id and when the window is of another type, so callers
    // that are unsure should check.
    template <class T> T* Find(int id) { return dynamic_cast<T*>(m_Panel->FindWindow(id)); }
    // Moves the speed slider and then sends the slider event itself, so the panel's handler has
    // run by the time this returns. The assertion leaves only this helper; the calling test goes
    // on.
    void SetSpeed(int speed)
    {
        auto* slider = Find<tsSlider>(Panel::SpeedId);
        ASSERT_NE(slider, nullptr);
        slider->SetValue(speed);
        wxCommandEvent event(wxEVT_SLIDER, Panel::SpeedId);
        event.SetEventObject(slider);
        slider->GetEventHandler()->ProcessEvent(event);
    }
    void Check(int id, bool on)
    {
        auto* box = Find<wxCheckBox>(id);
        ASSERT_NE(box, nullptr) << id;
        box->SetValue(on);
        // wxCheckBox::SetValue sends no event, so without this one the panel would never learn of
        // the change.
        wxCommandEvent event(wxEVT_CHECKBOX, id);
        event.SetInt(on ? 1 : 0);
        event.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(event);
    }
    wxString Status() { return m_Panel->GetStatusText()->GetLabel(); }
    // Dereferences the window it finds, so the page that holds the id must have been built; for
    // the test buttons call OpenTestPage() first.
    bool Enabled(int id) { return m_Panel->FindWindow(id)->IsEnabled(); }
    // Pages are built on demand, and the test page's buttons, choice and boxes do not exist before
    // this.
    void OpenTestPage()
    {
        m_Panel->BuildPage(Panel::PageTest);
        ASSERT_TRUE(m_Panel->IsPageBuilt(Panel::PageTest));
    }

    // Declared before m_Context so that it is destroyed after it: the pool's fixtures refer to
    // types that live in this library.
    std::unique_ptr<PanelLibrary> m_Library;
    fixture_fakes::FakeContext m_Context;
    // Bound from m_Context, so it has to stay below it in the declaration order.
    fixture_fakes::FakeUniverse& m_Universe = m_Context.Universe(0, 1);
    bool m_ControlDown = false;
    Panel* m_Panel = nullptr;
};

TEST_F(ControlPanelFixtureTest, PagesGetOneControlPerKindAndAreBuiltWhenShown)
{
    tsFixture& mover = Make("Mover", 1, "s1.1");
    Select({&mover});
    Show(mover);
    EXPECT_EQ(m_Panel->GetTitle()->GetLabel(), "1 F1");
    EXPECT_TRUE(m_Panel->IsPageBuilt(Panel::PageBasic));
    for (int page : {Panel::PageColour, Panel::PageBeam, Panel::PageExtra, Panel::PageTest})
    {
        EXPECT_FALSE(m_Panel->IsPageBuilt(page)) << page;
    }
    std::vector<tsControlPanelParameter*> basic = ControlsOn(Panel::PageBasic);
    // Other tests index into this order: 0 is Intensity, 1 is pan/tilt and 2 is Dimmer.
    ASSERT_EQ(basic.size(), 3u);
    EXPECT_NE(dynamic_cast<tsControlPanelIntensityParameter*>(basic[0]), nullptr);
    EXPECT_EQ(basic[0]->GetName(), "Intensity");
    auto* panTilt = dynamic_cast<tsControlPanelPanTiltParameter*>(basic[1]);
    ASSERT_NE(panTilt, nullptr);
    EXPECT_EQ(panTilt, m_Panel->GetPanTilt());
    // Dimmer, once Intensity has the intensity control, is a plain one.
    EXPECT_EQ(basic[2]->GetClassInfo()->GetClassName(), wxString("tsControlPanelParameter"));
    EXPECT_EQ(basic[2]->GetName(), "Dimmer");

    m_Panel->BuildAllPages();
    ASSERT_EQ(ControlsOn(Panel::PageColour).size(), 1u);
    EXPECT_EQ(ControlsOn(Panel::PageColour)[0]->GetName(), "Red");
    ASSERT_EQ(ControlsOn(Panel::PageBeam).size(), 1u);
    EXPECT_EQ(ControlsOn(Panel::PageBeam)[0]->GetName(), "Zoom");
    ASSERT_EQ(ControlsOn(Panel::PageExtra).size(), 1u);
    tsControlPanelParameter* gobo = ControlsOn(Panel::PageExtra)[0];
    ASSERT_NE(gobo->GetRangeChoice(), nullptr);
    EXPECT_EQ(gobo->GetRangeChoice()->GetCount(), 3u);
    EXPECT_EQ(ControlsOn(Panel::PageBasic)[1]->GetRangeChoice(), nullptr);

    // Another fixture of the type keeps the controls and shows its own values.
    tsFixture& second = Make("Mover", 2, "s1.101");
    // Set before the fixture is shown, so the 77 read below can only have come from the fixture
    // itself and not from a slider movement.
    second.FindParameterByName("Dimmer")->SetControlValue(77, 0);
    tsControlPanelParameter* dimmer = basic[2];
    Select({&second});
    Show(second);
    // The same object, not an equal one: for a fixture of the same type the controls are kept and
    // refilled, so the pointers in basic are still good here.
    EXPECT_EQ(m_Panel->GetControls()[2].get(), dimmer);
    EXPECT_TRUE(dimmer->IsControlled());
    EXPECT_EQ(dimmer->GetValue(), 77);
    EXPECT_EQ(m_Panel->GetTitle()->GetLabel(), "2 F2");

    // The pixel bar: a Dimmer intensity control, three grouped colour controls, not thirty.
    tsFixture& bar = Make("Pixel Bar", 3, "s1.201");
    Select({&bar});
    Show(bar);
    // A type without pan and tilt leaves the accessor null, so callers cannot take the pad for
    // granted.
    EXPECT_EQ(m_Panel->GetPanTilt(), nullptr);
    ASSERT_EQ(ControlsOn(Panel::PageBasic).size(), 1u);
    EXPECT_NE(dynamic_cast<tsControlPanelIntensityParameter*>(ControlsOn(Panel::PageBasic)[0]),
              nullptr);
    m_Panel->BuildPage(Panel::PageColour);
    std::vector<tsControlPanelParameter*> colour = ControlsOn(Panel::PageColour);
    ASSERT_EQ(colour.size(), 3u);
    const char* const names[] = {"All Red", "All Green", "All Blue"};
    for (std::size_t i = 0; i < 3; ++i)
    {
        auto* group = dynamic_cast<tsControlPanelGroupedParameter*>(colour[i]);
        ASSERT_NE(group, nullptr) << i;
        EXPECT_EQ(group->GetName(), names[i]);
        // Ten cells with three colours make thirty parameters, gathered into three groups of ten.
        // The sub-controls stay empty until a group is opened.
        EXPECT_EQ(group->GetCellParameters().size(), 10u);
        EXPECT_TRUE(group->GetSubControls().empty());
    }
}

// Builds controls straight from a library parameter, with no panel or fixture, because the name
// depends only on the parameter and the index: -1 puts "Master" in front, -2 leaves the name bare
// and a positive number is appended.
TEST_F(ControlPanelFixtureTest, IndexShapesTheName)
{
    kbLibParameter* dimmer = m_Library->Find("Mover")->FindParameter("Dimmer");
    const struct
    {
        int index;
        const char* name;
    } cases[] = {{-1, "Master Dimmer"}, {-2, "Dimmer"}, {3, "Dimmer 3"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(tsControlPanelParameter(nullptr, dimmer, nullptr, c.index).GetName(), c.name)
            << c.index;
    }
    // Without a library parameter there is no name to shape, and CreateControls answers null
    // instead of building an empty window.
    EXPECT_EQ(tsControlPanelParameter(nullptr, nullptr, nullptr, -1).GetName(), "");
    EXPECT_EQ(tsControlPanelParameter(nullptr, nullptr, nullptr, -1).CreateControls(m_Frame),
              nullptr);
}

TEST_F(ControlPanelFixtureTest, ShowAllOpensTheCellsAndOutlivesRebuildsButNotAReload)
{
    tsFixture& bar = Make("Pixel Bar", 1, "s1.1");
    Select({&bar});
    Show(bar);
    // The page is made the selected one as well as built, so the rebuilds below bring it back
    // without another BuildPage call.
    m_Panel->GetNotebook()->SetSelection(Panel::PageColour);
    m_Panel->BuildPage(Panel::PageColour);
    auto* red = dynamic_cast<tsControlPanelGroupedParameter*>(ControlsOn(Panel::PageColour)[0]);
    ASSERT_NE(red, nullptr);
    // The rebuild waits until the check box's handler has returned.
    {
        wxCheckBox* box = red->GetShowAllBox();
        box->SetValue(true);
        wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
        event.SetInt(1);
        event.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(event);
        // Still the old control: rebuilding inside the handler would destroy the check box whose
        // event is being processed.
        EXPECT_EQ(ControlsOn(Panel::PageColour)[0], red);
    }
    // Lets the postponed rebuild run. It replaces the controls, so the old red pointer is stale
    // afterwards and is fetched again.
    PumpEvents(50);
    red = dynamic_cast<tsControlPanelGroupedParameter*>(ControlsOn(Panel::PageColour)[0]);
    ASSERT_NE(red, nullptr);
    ASSERT_EQ(red->GetSubControls().size(), 10u);
    for (std::size_t i = 0; i < 10; ++i)
    {
        // Cells are numbered from 1 in the names, although the vector counts from 0.
        EXPECT_EQ(red->GetSubControls()[i]->GetName(), wxString::Format("Red %zu", i + 1));
    }
    // The master drives every red cell.
    red->GetSlider()->SetValue(128);
    wxCommandEvent moved(wxEVT_SLIDER, tsControlPanelParameter::SliderId);
    // Calls the handler directly, so the slider value has to be set first for it to be picked up.
    red->OnSliderMoved(moved);
    // Index 0 is the bar's Dimmer and the cells follow as red, green, blue. The red of cell n is
    // therefore at 1 + 3 * (n - 1), which gives 1 for the first cell and 28 for the tenth.
    EXPECT_EQ(m_Universe.GetChannelOverride(1), 128);  // cell 1 red (after the Dimmer)
    EXPECT_EQ(m_Universe.GetChannelOverride(2), -1);   // cell 1 green
    EXPECT_EQ(m_Universe.GetChannelOverride(28), 128); // cell 10 red
    // The cell controls follow the master, so moving the group marks each cell as held too.
    EXPECT_TRUE(red->GetSubControls()[9]->IsControlled());

    // An explicit rebuild makes new control objects, so the open state has to be kept somewhere
    // other than in the control itself.
    m_Panel->Rebuild();
    auto* again = dynamic_cast<tsControlPanelGroupedParameter*>(ControlsOn(Panel::PageColour)[0]);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->IsExpanded());
    EXPECT_EQ(again->GetSubControls().size(), 10u);

    // A library loaded again gives new parameters: the group starts closed.
    m_Panel->ForgetLibrary();
    // The order matters: first the panel lets go of the library, then the fixtures go, and only
    // then is the library they refer to replaced.
    m_Context.m_Pool.Clear(false, true);
    m_Library = std::make_unique<PanelLibrary>();
    tsFixture& fresh = Make("Pixel Bar", 2, "s1.1");
    Select({&fresh});
    Show(fresh);
    m_Panel->BuildPage(Panel::PageColour);
    auto* closed = dynamic_cast<tsControlPanelGroupedParameter*>(ControlsOn(Panel::PageColour)[0]);
    ASSERT_NE(closed, nullptr);
    EXPECT_FALSE(closed->IsExpanded());
    EXPECT_TRUE(closed->GetSubControls().empty());
}

// Release and Default fade exactly when "AlwaysFade" and the Control key differ; Fade Out
// always takes five seconds.
TEST_F(ControlPanelFixtureTest, FadeRuleOfReleaseDefaultAndFadeOut)
{
    tsFixture& mover = Make("Mover", 1, "s1.1");
    Select({&mover});
    Show(mover);
    auto* intensity = dynamic_cast<tsControlPanelIntensityParameter*>(ControlsOn(0)[0]);
    tsControlPanelParameter* dimmer = ControlsOn(0)[2];
    ASSERT_NE(intensity, nullptr);
    tsFixtureParameter* pIntensity = mover.FindParameterByName("Intensity");
    tsFixtureParameter* pDimmer = mover.FindParameterByName("Dimmer");
    const struct
    {
        bool alwaysFade;
        bool control;
        bool fades;
    } table[] = {{false, false, false}, {false, true, true}, {true, false, true}, {true, true, false}};
    for (const auto& row : table)
    {
        SCOPED_TRACE(testing::Message() << "AlwaysFade " << row.alwaysFade << " Control "
                                        << row.control);
        gSettings.AlwaysFade = row.alwaysFade;
        m_ControlDown = row.control;
        // The configured 3 seconds in milliseconds, or 0 for an immediate change.
        EXPECT_EQ(tsControlPanelParameter::FadeTimeMs(), row.fades ? 3000 : 0);

        // Release from 200.
        pDimmer->Release(ReleaseAll, 0);
        dimmer->ShowControlledValue(200, nullptr);
        // ShowControlledValue only changes what the control displays; SendValue is what puts the
        // 200 on the parameter.
        dimmer->SendValue(200);
        {
            wxCommandEvent event(wxEVT_BUTTON, tsControlPanelParameter::ButtonId);
            // ButtonId is one constant for the whole class, so the event goes to this control's
            // own button and not to whichever window an id lookup finds first.
            event.SetEventObject(dimmer->GetButton());
            dimmer->GetButton()->GetEventHandler()->ProcessEvent(event);
        }
        // The control shows itself as released at once, even while the parameter is still fading
        // underneath.
        EXPECT_FALSE(dimmer->IsControlled());
        EXPECT_EQ(pDimmer->IsControlFadeRunning(), row.fades);
        // During the fade the Controlled layer still holds a value; without one it is back to -1
        // immediately. The two states must not be confused when reading a layer right after a
        // release.
        EXPECT_EQ(pDimmer->GetLayerValue(Controlled) != -1, row.fades);

        // Default (255) from released.
        pDimmer->Release(ReleaseAll, 0);
        dimmer->ShowReleased();
        wxCommandEvent click(wxEVT_BUTTON, tsControlPanelParameter::ButtonId);
        // Toggling a released control takes it to the library default, which is 255 for Dimmer.
        dimmer->ToggleRelease(click);
        EXPECT_TRUE(dimmer->IsControlled());
        EXPECT_EQ(dimmer->GetValue(), 255);
        EXPECT_EQ(pDimmer->IsControlFadeRunning(), row.fades);
        // Only the immediate case can be checked on the universe here; with a fade the value has
        // yet to travel to 255.
        if (!row.fades)
        {
            EXPECT_EQ(m_Universe.GetChannelOverride(1), 255);
        }

        // Fade Out from Full: five seconds whatever the rule says.
        pIntensity->Release(ReleaseAll, 0);
        ClickButton(m_Panel->GetPage(0), tsControlPanelIntensityParameter::FullId);
        EXPECT_EQ(m_Universe.GetChannelOverride(0), 255);
        ClickButton(m_Panel->GetPage(0), tsControlPanelIntensityParameter::FadeOutId);
        EXPECT_TRUE(pIntensity->IsControlFadeRunning());
        // Half of the 5000 ms: 255 * (1 - 2500 / 5000) is 127.5, with a tolerance of 3 for
        // rounding.
        pIntensity->StepFades(2500);
        const int half = pIntensity->GetLayerValue(Controlled);
        EXPECT_NEAR(half, 127, 3);
        // 2500 + 2600 is 5100 ms, just past the end. The layer then holds 0 and not -1, so Fade
        // Out keeps the fixture dark instead of releasing it.
        pIntensity->StepFades(2600);
        EXPECT_EQ(pIntensity->GetLayerValue(Controlled), 0);
        EXPECT_EQ(m_Universe.GetChannelOverride(0), 0);
    }
}

// The start delay is the position in the selection modulo ten, times 500 ms. Twelve fixtures are
// enough to see the wrap: the tenth waits 4500 ms, the eleventh starts at once and the twelfth
// waits 500 ms again.
TEST_F(ControlPanelFixtureTest, RunStartsTheMacroInHalfSecondStepsOfTen)
{
    std::vector<tsFixture*> fixtures;
    for (unsigned id = 1; id <= 12; ++id)
    {
        // Twenty channels apart, so the fixtures do not overlap; the twelfth lands on s1.221.
        fixtures.push_back(&Make("Mover", id, wxString::Format("s1.%u", 1 + (id - 1) * 20)));
        fixtures.back()->SetSelected(true, false);
    }
    Show(*fixtures[0]);
    ClickButton(m_Panel->GetPage(0), Panel::RunMacroId);
    const int expected[] = {0, 500, 1000, 1500, 2000, 2500, 3000, 3500, 4000, 4500, 0, 500};
    for (std::size_t k = 0; k < 12; ++k)
    {
        SCOPED_TRACE(k);
        // No delay means that the macro is already running, so there is no delayed macro to look
        // at.
        if (expected[k] == 0)
        {
            EXPECT_NE(fixtures[k]->GetRunningMacro(), nullptr);
        }
        else
        {
            EXPECT_EQ(fixtures[k]->GetDelayedMacroMs(), expected[k]);
            EXPECT_EQ(fixtures[k]->GetDelayedMacroName(), "Blink");
        }
    }
}

// The homing interval is (101 - speed) * 50 ms and the period of a parameter test is four times
// that. Speed 50 gives 51 * 50 = 2550 ms and a period of 10200 ms; speed 100 gives 50 ms and 200
// ms, so the interval never reaches zero on this scale.
TEST_F(ControlPanelFixtureTest, SpeedGivesTheStepTimes)
{
    tsFixture& a = Make("Mover", 1, "s1.1");
    Select({&a});
    Show(a);
    OpenTestPage();
    const struct
    {
        int speed;
        int homingMs;
        int periodMs;
    } table[] = {{1, 5000, 20000}, {50, 2550, 10200}, {100, 50, 200}};
    for (const auto& row : table)
    {
        SCOPED_TRACE(row.speed);
        SetSpeed(row.speed);
        // Entry 0 is the address test, 1 the parameter test and 2 the library test.
        // wxChoice::SetSelection sends no event, so the choice takes effect when Start is pressed.
        Find<wxChoice>(Panel::TestChoiceId)->SetSelection(0);
        ClickButton(m_Panel, Panel::StartId);
        EXPECT_EQ(m_Panel->GetHomingInterval(), row.homingMs);
        // A running test has to be stopped first, because Start is disabled while one runs.
        ClickButton(m_Panel, Panel::StopId);
        Find<wxChoice>(Panel::TestChoiceId)->SetSelection(1);
        ClickButton(m_Panel, Panel::StartId);
        EXPECT_EQ(a.GetTestPeriod(), row.periodMs);
        ClickButton(m_Panel, Panel::StopId);
    }
    // A running parameter test follows the slider at once.
    ClickButton(m_Panel, Panel::StartId);
    // The choice still stands on the parameter test from the last table row. There is no Stop and
    // Start between this change and the check.
    SetSpeed(50);
    EXPECT_EQ(a.GetTestPeriod(), 10200);
    ClickButton(m_Panel, Panel::StopId);
}

TEST_F(ControlPanelFixtureTest, AddressTestCyclesPausesStepsAndReleases)
{
    tsFixture& a = Make("Mover", 1, "s1.1");
    tsFixture& b = Make("Mover", 2, "s1.21");
    tsFixture& c = Make("Mover", 3, "s1.41");
    Select({&a, &b, &c});
    Show(a);
    OpenTestPage();
    ClickButton(m_Panel, Panel::StartId);
    EXPECT_EQ(m_Panel->GetRunState(), Panel::TestRunState::Running);
    EXPECT_FALSE(Enabled(Panel::StartId));
    EXPECT_TRUE(Enabled(Panel::StopId));
    EXPECT_EQ(m_Panel->GetHomedFixture(), &a);
    EXPECT_EQ(Status(), "Homing Fixture 1 @ " + a.GetPatch().GetValueText());
    // Homing works through the RunningTest layer; -1 there means that the test has no hold on the
    // parameter.
    EXPECT_NE(a.FindParameterByName("Pan")->GetLayerValue(RunningTest), -1);

    // 2550 ms at speed 50: the next fixture on the 51st 50 ms tick, then wrap.
    for (int t = 0; t < 50; ++t)
    {
        // Fifty ticks make 2500 ms, one tick short of the interval.
        m_Panel->Tick(50);
    }
    EXPECT_EQ(m_Panel->GetHomedFixture(), &a);
    m_Panel->Tick(50);
    EXPECT_EQ(m_Panel->GetHomedFixture(), &b);
    // Moving on takes the test values off the fixture left behind, so only one fixture is homed at
    // a time.
    EXPECT_EQ(a.FindParameterByName("Pan")->GetLayerValue(RunningTest), -1);
    EXPECT_EQ(Status(), "Homing Fixture 2 @ " + b.GetPatch().GetValueText());
    // Two more intervals of 51 ticks go from the second fixture to the third and back round to the
    // first.
    for (int t = 0; t < 2 * 51; ++t)
    {
        m_Panel->Tick(50);
    }
    EXPECT_EQ(m_Panel->GetHomedFixture(), &a);

    // Pause adds exactly "[Paused] ", resuming takes exactly that away.
    const wxString line = Status();
    ClickButton(m_Panel, Panel::PauseId);
    EXPECT_EQ(m_Panel->GetRunState(), Panel::TestRunState::Paused);
    EXPECT_EQ(Status(), "[Paused] " + line);
    EXPECT_TRUE(Enabled(Panel::NextId));
    for (int t = 0; t < 100; ++t)
    {
        // 5000 ms is nearly two intervals, so a clock still running while paused would have moved
        // on.
        m_Panel->Tick(50);
    }
    EXPECT_EQ(m_Panel->GetHomedFixture(), &a);
    // Stepping wraps in both directions: back from the first fixture gives the third, and forward
    // from there the first again.
    ClickButton(m_Panel, Panel::PreviousId);
    EXPECT_EQ(m_Panel->GetHomedFixture(), &c);
    EXPECT_EQ(Status(), "[Paused] Homing Fixture 3 @ " + c.GetPatch().GetValueText());
    ClickButton(m_Panel, Panel::NextId);
    EXPECT_EQ(m_Panel->GetHomedFixture(), &a);
    ClickButton(m_Panel, Panel::PauseId);
    // Comparing with the saved line works because the steps above ended on the same fixture.
    EXPECT_EQ(Status(), line);
    EXPECT_FALSE(Enabled(Panel::NextId));

    // A new test over another selection releases every layer of the old pool.
    ClickButton(m_Panel, Panel::StopId);
    EXPECT_EQ(a.FindParameterByName("Pan")->GetLayerValue(RunningTest), -1);
    // This value is outside the test layer, on a fixture that is not in the next selection, so
    // only the release of the previous pool can clear it.
    b.FindParameterByName("Dimmer")->SetControlValue(90, 0);
    Select({&c});
    ClickButton(m_Panel, Panel::StartId);
    EXPECT_EQ(b.FindParameterByName("Dimmer")->GetLayerValue(All), -1);
    EXPECT_EQ(m_Panel->GetHomedFixture(), &c);
    // One fixture: Next releases and homes it again.
    ClickButton(m_Panel, Panel::PauseId);
    ClickButton(m_Panel, Panel::NextId);
    // With a pool of one the step wraps onto the same fixture, which must end up homed and not
    // merely released.
    EXPECT_EQ(m_Panel->GetHomedFixture(), &c);
    EXPECT_NE(c.FindParameterByName("Pan")->GetLayerValue(RunningTest), -1);
    ClickButton(m_Panel, Panel::StopId);
    EXPECT_EQ(Status(), "No Test Running");
    EXPECT_EQ(c.FindParameterByName("Pan")->GetLayerValue(RunningTest), -1);

    // With nothing selected the Address Test does not start.
    Select({});
    ClickButton(m_Panel, Panel::StartId);
    EXPECT_EQ(m_Panel->GetRunState(), Panel::TestRunState::Stopped);
    // A refused start must leave the buttons as they were, with Start still usable.
    EXPECT_TRUE(Enabled(Panel::StartId));
}

TEST_F(ControlPanelFixtureTest, RepeatBoxesActAsRadioBoxesAndInvertShowsTheMirror)
{
    tsFixture& a = Make("Mover", 1, "s1.1");
    Select({&a});
    Show(a);
    OpenTestPage();
    kbLibFixture* type = a.GetLibraryFixture();
    // The number added to RepeatBaseId, to SkipBaseId and passed to GetParameterAt is the same
    // parameter index, so the three stay in step.
    Check(Panel::RepeatBaseId + 1, true);
    Check(Panel::RepeatBaseId + 3, true);
    // Ticking the third box unticks the first through the panel's handler, and the first Skip box
    // becomes available again. Skip is disabled only for the parameter being repeated.
    EXPECT_FALSE(Find<wxCheckBox>(Panel::RepeatBaseId + 1)->GetValue());
    EXPECT_TRUE(Enabled(Panel::SkipBaseId + 1));
    EXPECT_FALSE(Enabled(Panel::SkipBaseId + 3));
    EXPECT_FALSE(type->GetParameterAt(1)->IsTestSolo());
    // The flag is kept on the library parameter, not on the fixture, so it is shared by all
    // fixtures of the type.
    EXPECT_TRUE(type->GetParameterAt(3)->IsTestSolo());
    Check(Panel::RepeatBaseId + 3, false);
    EXPECT_FALSE(type->GetParameterAt(3)->IsTestSolo());
    EXPECT_TRUE(Enabled(Panel::SkipBaseId + 3));
    Check(Panel::SkipBaseId + 2, true);
    EXPECT_TRUE(type->GetParameterAt(2)->IsSkip());
    // Cleared again so that no parameter is skipped when the test below starts.
    Check(Panel::SkipBaseId + 2, false);

    // An inverted parameter test shows 255 minus each default.
    Check(Panel::InvertId, true);
    Find<wxChoice>(Panel::TestChoiceId)->SetSelection(1);
    ClickButton(m_Panel, Panel::StartId);
    EXPECT_EQ(m_Panel->GetTestKind(), Panel::TestKind::Parameter);
    tsControlPanelParameter* dimmer = ControlsOn(0)[2];
    EXPECT_EQ(dimmer->GetValue(), 0); // default 255
    auto* panTilt = m_Panel->GetPanTilt();
    // The defaults are 128 for pan and 100 for tilt, so the mirrored values are 127 and 155.
    EXPECT_EQ(panTilt->GetPan(), 255 - 128);
    EXPECT_EQ(panTilt->GetTilt(), 255 - 100);
    // The status line is read after a tick, which is what carries the test forward.
    m_Panel->Tick(50);
    EXPECT_TRUE(Status().StartsWith("Testing "));
    ClickButton(m_Panel, Panel::StopId);
    EXPECT_EQ(Status(), "No Test Running");
    EXPECT_TRUE(a.GetTestStatusText().empty());
}

// Driven through the container: it ticks the fixture panel while the address test runs, and
// a fixture deleted mid-test is dropped before the next tick.
TEST_F(ControlPanelFixtureTest, ContainerTicksThePanelAndForgetsDeletedFixtures)
{
    tsFixture& a = Make("Mover", 1, "s1.1");
    auto* b = &Make("Mover", 2, "s1.21");
    auto* container = new tsControlPanel(m_Frame, wxID_ANY, &m_Context.m_Pool);
    // The container has its own fixture panel, separate from m_Panel, and nobody calls SetFixture
    // on it: it picks the selection up by itself during the two ticks below.
    a.SetSelected(true, true);
    b->SetSelected(true, true);
    container->Tick(50);
    container->Tick(50);
    auto* panel = container->GetFixturePanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(container->GetCurrent(), panel);
    EXPECT_EQ(panel->GetFixture(), &a);
    panel->BuildPage(Panel::PageTest);
    ClickButton(panel, Panel::StartId);
    ASSERT_EQ(panel->GetHomedFixture(), &a);
    // 2600 ms: past the first change at 2550 and well short of the second at 5100.
    for (int t = 0; t < 52; ++t)
    {
        container->Tick(50);
    }
    EXPECT_EQ(panel->GetHomedFixture(), b);
    m_Context.m_Pool.Remove(b, true, true, true);
    // The pointer is cleared by the removal itself; waiting for the next tick would leave it
    // referring to a deleted fixture.
    EXPECT_EQ(panel->GetHomedFixture(), nullptr);
    EXPECT_FALSE(panel->GetHomingPool()->Contains(b));
    // 6000 ms covers more than two intervals, ample time for the test to carry on with the one
    // fixture left.
    for (int t = 0; t < 120; ++t)
    {
        container->Tick(50);
    }
    EXPECT_EQ(panel->GetHomedFixture(), &a);
    container->DetachPool();
}

TEST_F(ControlPanelFixtureTest, PadAndSliderDriveTheChannels)
{
    tsFixture& a = Make("Mover", 1, "s1.1");
    tsFixture& b = Make("Mover", 2, "s1.21");
    Select({&a, &b});
    Show(a);
    m_Frame->Layout();
    // Gives the windows their real sizes before the pad is measured and drawn into the screenshot.
    PumpEvents(50);
    testing_support::SaveScreenshot("control_panel_fixture_basic", m_Frame);

    // The Dimmer slider: value to both fixtures at once.
    tsControlPanelParameter* dimmer = ControlsOn(0)[2];
    dimmer->GetSlider()->SetValue(180);
    {
        wxCommandEvent event(wxEVT_SLIDER, tsControlPanelParameter::SliderId);
        event.SetEventObject(dimmer->GetSlider());
        dimmer->GetSlider()->GetEventHandler()->ProcessEvent(event);
    }
    // Dimmer is the second channel of a "Mover", so the indexes are 1 for the first fixture and 20
    // + 1 for the one at s1.21.
    EXPECT_EQ(m_Universe.GetChannelOverride(1), 180);
    EXPECT_EQ(m_Universe.GetChannelOverride(21), 180);
    EXPECT_TRUE(dimmer->IsControlled());

    tsControlPanelPanTiltParameter* panTilt = m_Panel->GetPanTilt();
    ASSERT_NE(panTilt, nullptr);
    wxPanel* pad = panTilt->GetPad();
    const wxSize size = pad->GetClientSize();
    ASSERT_GT(size.x, 10);
    // Sends a mouse event straight to the pad. The event type does not set the button state, so
    // left has to be given separately; a motion event counts as a drag only when it is true.
    auto drag = [pad](wxEventType type, int x, int y, bool left)
    {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, y));
        event.m_leftDown = left;
        event.SetEventObject(pad);
        pad->GetEventHandler()->ProcessEvent(event);
    };
    // Moving without the button does nothing.
    drag(wxEVT_MOTION, 3, 3, false);
    EXPECT_EQ(m_Universe.GetChannelOverride(2), -1);
    drag(wxEVT_LEFT_DOWN, size.x / 2, size.y / 2, true);
    for (int channel : {2, 3, 4, 5, 22, 23, 24, 25}) // pan, fine pan, tilt, fine tilt
    {
        // The middle of the pad is the middle of the range on the coarse and the fine channels
        // alike; the tolerance absorbs odd pixel sizes.
        EXPECT_NEAR(m_Universe.GetChannelOverride(channel), 127, 1) << channel;
    }
    // Outside the pad on the right and above the top: the values clamp to 255 and 0 instead of
    // running over. The top edge is tilt 0.
    drag(wxEVT_MOTION, size.x + 40, -30, true);
    EXPECT_EQ(m_Universe.GetChannelOverride(2), 255);
    EXPECT_EQ(m_Universe.GetChannelOverride(4), 0);
    EXPECT_TRUE(panTilt->IsPanControlled());
    panTilt->UpdateReleaseButton(false);
    EXPECT_EQ(panTilt->GetPanButton()->GetLabelAt(0), "Pan Release");

    // Pan Release frees only pan and centres its slider.
    ClickButton(m_Panel->GetPage(0), tsControlPanelPanTiltParameter::PanButtonId);
    EXPECT_EQ(m_Universe.GetChannelOverride(2), -1);
    EXPECT_EQ(m_Universe.GetChannelOverride(4), 0);
    // A released pan slider rests at the middle, 127, even though the channel itself has no
    // override any more.
    EXPECT_EQ(panTilt->GetPanSlider()->m_Value, 127);
    EXPECT_TRUE(panTilt->IsTiltControlled());

    // A pad of no size ignores the mouse.
    pad->SetSize(0, 0);
    pad->SetMinSize(wxSize(0, 0));
    drag(wxEVT_LEFT_DOWN, 0, 0, true);
    // Pan was freed above, so -1 here shows that the click sent nothing.
    EXPECT_EQ(m_Universe.GetChannelOverride(2), -1);

    ClickButton(m_Panel->GetPage(0), tsControlPanelIntensityParameter::FullId);
    EXPECT_EQ(m_Universe.GetChannelOverride(0), 255);
    EXPECT_EQ(m_Universe.GetChannelOverride(20), 255);
    ClickButton(m_Panel->GetPage(0), tsControlPanelIntensityParameter::FadeOutId);
    // Only the first fixture's fade is stepped, through its full 5000 ms, so only its channel is
    // checked for 0.
    a.FindParameterByName("Intensity")->StepFades(5000);
    EXPECT_EQ(m_Universe.GetChannelOverride(0), 0);

    m_Panel->GetNotebook()->SetSelection(Panel::PageColour);
    // Nothing calls BuildPage here; selecting the tab is what builds the page.
    PumpEvents(50);
    EXPECT_TRUE(m_Panel->IsPageBuilt(Panel::PageColour));
    testing_support::SaveScreenshot("control_panel_fixture_colour", m_Frame);
}

TEST_F(ControlPanelFixtureTest, ReleaseCommandStopsTestsAndClearsEveryLayer)
{
    tsFixture& a = Make("Mover", 1, "s1.1");
    Select({&a});
    Show(a);
    OpenTestPage();
    // Put on the parameter directly so that there is something to release besides the values of
    // the test.
    a.FindParameterByName("Zoom")->SetControlValue(50, 0);
    Find<wxChoice>(Panel::TestChoiceId)->SetSelection(2); // the library test
    ClickButton(m_Panel, Panel::StartId);
    EXPECT_EQ(m_Panel->GetTestKind(), Panel::TestKind::Library);
    EXPECT_EQ(Status(), "Sweep");
    // The command has to end the running test as well as release the layers, or the next step of
    // the test would write its values again.
    ClickButton(m_Panel->GetPage(0), Panel::ReleaseId);
    EXPECT_EQ(m_Panel->GetRunState(), Panel::TestRunState::Stopped);
    EXPECT_TRUE(a.GetTestStatusText().empty());
    EXPECT_EQ(a.FindParameterByName("Zoom")->GetLayerValue(All), -1);
    for (const auto& control : m_Panel->GetControls())
    {
        EXPECT_FALSE(control->IsControlled()) << control->GetName();
    }
    // On sets the defaults on the Controlled layer; Lock takes the universe's values.
    ClickButton(m_Panel->GetPage(0), Panel::OnId);
    EXPECT_EQ(a.FindParameterByName("Dimmer")->GetLayerValue(Controlled), 255);
    EXPECT_EQ(m_Universe.GetChannelOverride(7), 40); // Zoom default
}
TEST_F(ControlPanelFixtureTest, GrabShowsLiveValuesOnlyOnUncontrolledControls)
{
    tsFixture& a = Make("Mover", 1, "s1.1");
    Select({&a});
    Show(a);
    m_Panel->BuildAllPages();
    tsControlPanelParameter* dimmer = ControlsOn(0)[2];
    tsControlPanelParameter* zoom = ControlsOn(Panel::PageBeam)[0];
    // Marks the control as held at 50 without sending anything, which is enough for Grab to leave
    // it alone.
    dimmer->ShowControlledValue(50, nullptr);
    // Receive counts channels from 1 while GetChannelOverride counts from 0: Dimmer is 2 here and
    // 1 there, Zoom 8 and 7.
    m_Universe.Receive(2, 99); // Dimmer
    m_Universe.Receive(8, 77); // Zoom
    ClickButton(m_Panel->GetPage(0), Panel::GrabId);
    EXPECT_EQ(zoom->GetSlider()->m_Value, 77);
    EXPECT_FALSE(zoom->IsControlled());
    // Stays at 50 although 99 was received, because the control is held.
    EXPECT_EQ(dimmer->GetSlider()->m_Value, 50);
    EXPECT_EQ(m_Universe.GetChannelOverride(7), -1); // nothing sent

    // Lock takes the received values into the Locked layer and shows them as held.
    ClickButton(m_Panel->GetPage(0), Panel::LockId);
    EXPECT_EQ(a.FindParameterByName("Zoom")->GetLayerValue(Locked), 77);
    EXPECT_TRUE(zoom->IsControlled());
    EXPECT_EQ(zoom->GetValue(), 77);

    // With no fixture among the selection Grab changes nothing.
    Select({});
    m_Universe.Receive(8, 12);
    // Puts the slider back to 0, so a Grab that still worked would show up as the 12 just
    // received.
    zoom->ShowReleased();
    ClickButton(m_Panel->GetPage(0), Panel::GrabId);
    EXPECT_EQ(zoom->GetSlider()->m_Value, 0);
}

/// A fixture's matched device that offers status messages, seen through the container.
class ControlPanelFixtureRdmTest : public ControlPanelFixtureTest
{
protected:
    void SetUp() override
    {
        ControlPanelFixtureTest::SetUp();
        // The base SetUp may have returned early, and then there is no frame to put a container
        // in.
        if (IsSkipped())
        {
            return;
        }
        gRdmLibDeviceList.Clear();
        m_Device = new tsRdmDevice();
        const tsRdmUid uid{0x00, 0x70, 0, 0, 0, 9};
        m_Device->SetUid(uid);
        rdm_test::DeviceInfo info;
        m_Device->Engine().HandleResponse(rdm_test::GetAck(uid, 0x0060, info.Data()));
        // The reply lists parameter 0x0030, the one SendUpdate later answers for, and that is what
        // makes the device count as offering status messages.
        m_Device->Engine().HandleResponse(rdm_test::GetAck(uid, 0x0050, {0x00, 0x30}));
        // Empties the queue of requests that the two replies may have caused, since no responder
        // is there to answer them.
        while (m_Device->Engine().PopNextRequest())
        {
        }
        // The device shares the pool with the fixtures, so removing it there reaches the panels in
        // the same way as a removed fixture.
        m_Context.m_Pool.Add(m_Device, false);
        m_Container = new tsControlPanel(m_Frame, wxID_ANY, &m_Context.m_Pool);
        m_Container->SetSize(420, 900);
        m_Container->Show();
    }
    void TearDown() override
    {
        if (m_Container != nullptr)
        {
            // Done before the base class destroys the frame and the container with it. The
            // container is null after a skipped SetUp.
            m_Container->DetachPool();
        }
        ControlPanelFixtureTest::TearDown();
        // The list is global, so whatever this device added would otherwise carry over into the
        // next test.
        gRdmLibDeviceList.Clear();
    }
    // Each side keeps its own pointer to the other, so both have to be set for the match to be
    // complete.
    void Match(tsFixture& fixture)
    {
        m_Device->SetMatchedFixture(&fixture);
        fixture.SetMatchedRdmDevice(m_Device);
    }
    // Goes through the container and not through m_Panel, and updates at once without waiting for
    // a tick.
    void ShowSelected(tsFixture& fixture)
    {
        Select({&fixture});
        m_Container->UpdateForSelection();
    }
    /// The device reports a status message through the container; the embedded panel's
    /// status line shows it when the update reaches it.
    void SendUpdate()
    {
        // The message is put on the device before the event is sent, as the reply inside the event
        // has an empty payload.
        m_Device->Engine().SetStatusMessage(0x04, 0x8001, 0, 0);
        tsRdmUpdatedEvent update(m_Device, rdm_test::GetAck(m_Device->GetUid(), 0x0030, {}));
        m_Container->ProcessWindowEvent(update);
    }
    // Gives "(none)" when there is no RDM panel or it has no status line, so a test can tell a
    // missing line from an empty one. The fixture panel itself must exist.
    wxString EmbeddedStatus()
    {
        tsControlPanelRdmDevice* rdm = m_Container->GetFixturePanel()->GetRdmPanel();
        return rdm != nullptr && rdm->GetStatusText() != nullptr ? rdm->GetStatusText()->GetLabel()
                                                                 : wxString("(none)");
    }

    tsRdmDevice* m_Device = nullptr;
    tsControlPanel* m_Container = nullptr;
};

TEST_F(ControlPanelFixtureRdmTest, PageFollowsTheMatchAndUpdatesReachItOnlyWhenSelected)
{
    tsFixture& a = Make("Mover", 1, "s1.1");
    tsFixture& b = Make("Mover", 2, "s1.21");
    ShowSelected(a);
    Panel* panel = m_Container->GetFixturePanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(m_Container->GetCurrent(), panel);
    tsAuiNotebook* notebook = panel->GetNotebook();
    EXPECT_EQ(notebook->GetPageCount(), 5u);
    EXPECT_EQ(panel->GetRdmPanel(), nullptr);

    // Gaining a match inserts the page after Test, built, without taking the selection.
    notebook->SetSelection(Panel::PageColour);
    Match(a);
    // Matching alone does not touch the notebook; the page appears with the next update for the
    // selection.
    ShowSelected(a);
    ASSERT_EQ(notebook->GetPageCount(), 6u);
    EXPECT_EQ(notebook->GetPageText(Panel::PageTest), "Test");
    EXPECT_EQ(notebook->GetPageText(Panel::PageRdm), "RDM");
    EXPECT_EQ(notebook->GetPage(Panel::PageRdm), panel->GetPage(Panel::PageRdm));
    EXPECT_EQ(notebook->GetSelection(), Panel::PageColour);
    EXPECT_TRUE(panel->IsPageBuilt(Panel::PageRdm));
    tsControlPanelRdmDevice* rdm = panel->GetRdmPanel();
    ASSERT_NE(rdm, nullptr);
    EXPECT_TRUE(rdm->IsFixtureMode());
    EXPECT_EQ(rdm->GetRdmDevice(), m_Device);
    const wxString before = EmbeddedStatus();
    // Needed for the comparisons below to mean anything: "(none)" would also stay unchanged
    // without a panel.
    ASSERT_NE(before, "(none)");

    // Another page selected: the update stops at the fixture panel.
    SendUpdate();
    EXPECT_EQ(EmbeddedStatus(), before);
    notebook->SetSelection(Panel::PageRdm);
    SendUpdate();
    EXPECT_EQ(EmbeddedStatus(), "Error: Unknow");

    // A fixture of the same type without a match: the page goes, Basic is selected.
    ShowSelected(b);
    EXPECT_EQ(notebook->GetPageCount(), 5u);
    EXPECT_EQ(notebook->GetSelection(), Panel::PageBasic);
    EXPECT_EQ(panel->GetRdmPanel(), nullptr);
    EXPECT_FALSE(panel->IsPageBuilt(Panel::PageRdm));
    // The page window outlives its removal from the notebook. It is only hidden, so GetPage still
    // returns it.
    EXPECT_FALSE(panel->GetPage(Panel::PageRdm)->IsShown());
    // No check follows; the update just has to pass through while there is no RDM panel to take
    // it.
    SendUpdate();

    // Back to the matched one, then the match dissolves while it is shown.
    ShowSelected(a);
    ASSERT_EQ(notebook->GetPageCount(), 6u);
    notebook->SetSelection(Panel::PageRdm);
    m_Device->UnmatchFixture(true);
    // Arrives while the page is still open but the match is already gone, the state between
    // unmatching and the next selection update.
    SendUpdate();
    ShowSelected(a);
    EXPECT_EQ(notebook->GetPageCount(), 5u);
    EXPECT_EQ(notebook->GetSelection(), Panel::PageBasic);

    // A fixture of another type rebuilds; with the RDM page selected it is built at once for
    // the new fixture's device.
    tsFixture& bar = Make("Pixel Bar", 3, "s1.201");
    // Restores the match and selects the RDM page, so that the change of type below starts with
    // that page in front.
    Match(a);
    ShowSelected(a);
    notebook->SetSelection(Panel::PageRdm);
    m_Device->UnmatchFixture(true);
    Match(bar);
    ShowSelected(bar);
    EXPECT_EQ(panel->GetLibFixture(), bar.GetLibraryFixture());
    ASSERT_EQ(notebook->GetPageCount(), 6u);
    EXPECT_EQ(notebook->GetSelection(), Panel::PageRdm);
    // A rebuild builds the selected page only, so Basic stays unbuilt while RDM is in front.
    EXPECT_FALSE(panel->IsPageBuilt(Panel::PageBasic));
    ASSERT_NE(panel->GetRdmPanel(), nullptr);
    EXPECT_EQ(panel->GetRdmPanel()->GetRdmDevice(), m_Device);
    m_Device->UnmatchFixture(true);

    // Commands that build every page build the RDM page only with a match.
    m_Panel->SetFixture(&a);
    // This is the base class's standalone panel, and its fixture lost its match above: the page
    // counts as built, yet it has no RDM panel in it.
    m_Panel->BuildAllPages();
    EXPECT_TRUE(m_Panel->IsPageBuilt(Panel::PageRdm));
    EXPECT_EQ(m_Panel->GetRdmPanel(), nullptr);
}

TEST_F(ControlPanelFixtureRdmTest, MatchedDeviceDeletedWhileShownLeavesNothingDangling)
{
    tsFixture& a = Make("Mover", 1, "s1.1");
    Match(a);
    ShowSelected(a);
    Panel* panel = m_Container->GetFixturePanel();
    ASSERT_NE(panel, nullptr);
    tsAuiNotebook* notebook = panel->GetNotebook();
    ASSERT_EQ(notebook->GetPageCount(), 6u);
    notebook->SetSelection(Panel::PageRdm);
    tsControlPanelRdmDevice* rdm = panel->GetRdmPanel();
    ASSERT_NE(rdm, nullptr);
    ASSERT_EQ(rdm->GetRdmDevice(), m_Device);

    m_Context.m_Pool.Remove(m_Device, true, true, true);
    // The pool has deleted the device, so the pointer is dropped before anything can use it.
    m_Device = nullptr;
    EXPECT_EQ(a.GetMatchedRdmDevice(), nullptr);
    // The page and its panel stay until the next selection update; only the device pointer inside
    // is cleared. Code in the RDM panel must therefore cope with having no device.
    EXPECT_EQ(panel->GetRdmPanel(), rdm);
    EXPECT_EQ(rdm->GetRdmDevice(), nullptr);
    // Runs the panel's button update with no device behind it, the moment at which a kept pointer
    // would be followed.
    wxUpdateUIEvent event(tsControlPanelRdmDevice::TestButtonId);
    rdm->ProcessWindowEvent(event);
    PumpEvents(5);

    // Now the update notices that the match is gone and takes the page away, falling back to
    // Basic.
    ShowSelected(a);
    EXPECT_EQ(notebook->GetPageCount(), 5u);
    EXPECT_EQ(notebook->GetSelection(), Panel::PageBasic);
    EXPECT_EQ(panel->GetRdmPanel(), nullptr);
}
} // namespace panes_control_panel_fixture_test
