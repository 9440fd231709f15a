// The program's one composition root: the main window's start-up fills every hook slot of the
// tree and its destruction empties those that reach the window; the commands it binds act.
#include <algorithm>
#include <map>
#include <string>

#include <gtest/gtest.h>
#include <wx/menu.h>

#include "Dialog/kbMessageDialog.h"
#include "MainFrameFixture.h"
#include "Object/kbPool.h"
#include "Settings/tsGlobals.h"
#include "TessraObjects/Base/tsSingleTypeList.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Fixtures/tsFixtureLibrary.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "Theme/tsDrawingResources.h"
#include "ToolBar/tsToolBar.h"
#include "ToolBar/tsToolBarItem.h"
#include "platform/HookSlot.h"
#include "platform/ThreadList.h"
#include "support/WxTest.h"
#include "OpenShow.h"

using namespace testing_support;
using platform::HookSlot;

namespace
{
// Slots whose filling code is not in the program yet, and what each waits for. A slot that
// start-up begins to fill must leave this list (the test says so).
const std::map<std::string, std::string> kWaiting = {
};

// Start-up is left to each test instead of SetUp, because the thread test has to pass its own
// thread list to tsMainFrame::StartUp. A test that needs the window calls Start() first; until
// then the helpers below have no frame to work on.
class CompositionRoot : public main_frame_test::MainFrameFixture
{
protected:
    // Events are pumped after StartUp so that work the start-up has queued is handled before a
    // test looks at the window.
    void Start()
    {
        m_Frame = tsMainFrame::StartUp(&m_Clock);
        PumpEvents(100);
    }
    // Searches the frame's children by window name. The result is null if no window has that name
    // or if it is of another class.
    tsToolBar* ToolBar() { return dynamic_cast<tsToolBar*>(m_Frame->FindWindow("ToolBar")); }
    // Hands the menu event straight to the frame, which handles it before this returns. The item's
    // greyed state is not consulted, so a disabled command would be run as well.
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_Frame);
        m_Frame->ProcessWindowEvent(event);
    }
    // Tells whether a slot is registered under exactly this name, filled or not; whether it is
    // filled is checked separately.
    static bool Listed(const std::vector<HookSlot::State>& slots, const std::string& name)
    {
        return std::any_of(slots.begin(), slots.end(),
                           [&](const HookSlot::State& s) { return s.name == name; });
    }
};
} // namespace

TEST_F(CompositionRoot, StartUpFillsEverySlotAndTheCloseEmptiesThoseOfTheWindow)
{
    Start();
    // This is a copy taken while the window lives, so the check after DestroyFrame() has to call
    // All() again to see the emptied slots.
    const std::vector<HookSlot::State> slots = HookSlot::All();
    // Slots of every layer take part: the class library, the model, the views, the sockets.
    for (const char* name :
         {"kbDrawObject::Services", "kbPropertyMessageHandler", "gFixtureLibrary",
          "tsBasePortProperty::SoftpatchEditorMaker", "tsUniverse::Services.clock",
          "tsResourceTree::Hooks.tabPanel", "tsResourceTree::Hooks.categoryCommand",
          "tsVeknetSocket::Router", "tsFilterList::CommandHandler", "tsLayout::ToolBarAccess"})
    {
        EXPECT_TRUE(Listed(slots, name)) << name << " is not registered";
    }
    // With kWaiting empty this loop makes no pass, and the next one demands that every registered
    // slot is set.
    for (const auto& [name, reason] : kWaiting)
    {
        EXPECT_TRUE(Listed(slots, name)) << name << " left the tree: drop it from the list";
    }
    for (const HookSlot::State& slot : slots)
    {
        const auto waiting = kWaiting.find(slot.name);
        if (waiting == kWaiting.end())
        {
            EXPECT_TRUE(slot.set) << slot.name << " is not installed by the main window's start-up";
        }
        else
        {
            EXPECT_FALSE(slot.set) << slot.name << " is installed now: it waited for "
                                   << waiting->second << "; take it off the waiting list";
        }
    }

    DestroyFrame();
    for (const HookSlot::State& slot : HookSlot::All())
    {
        // Slots with another lifetime may stay filled after the window is gone, so they are passed
        // over here.
        if (slot.lifetime == HookSlot::Lifetime::Window)
        {
            EXPECT_FALSE(slot.set) << slot.name << " still reaches the destroyed main window";
        }
    }
}

TEST_F(CompositionRoot, EveryWorkerThreadRunsInTheApplicationsListAndEndsThroughIt)
{
    // The list is local while the frame belongs to the fixture. The test therefore destroys the
    // frame itself at the end, before the list it was given goes out of scope.
    platform::ThreadList threads;
    m_Frame = tsMainFrame::StartUp(&m_Clock, &threads);
    PumpEvents(100);
    const std::vector<std::string> names = threads.Names();
    // Only these five names are required; further workers in the list do not fail the test.
    for (const char* name :
         {"Clock", "Art-Net receive", "sACN receive", "Veldcast receive", "Take-over"})
    {
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    }
    // The close's wait: every worker leaves the list well within the bound.
    m_Frame->EndWorkers();
    // The test does no waiting of its own, so the count is 0 only if EndWorkers() returned after
    // the last worker had left the list.
    EXPECT_EQ(threads.Count(), 0u);
    DestroyFrame(); // the joins find them ended
}

TEST_F(CompositionRoot, StartUpMakesTheFixtureLibraryOfTheSettings)
{
    Start();
    ASSERT_NE(gFixtureLibrary, nullptr);
    // Its download and update questions go through the window's keeper of modeless dialogs.
    EXPECT_EQ(gFixtureLibrary->GetDialogHandler(), &m_Frame->GetDialogKeeper());
}

TEST_F(CompositionRoot, CommandsWithoutTheirCodeAreGreyedAndTheOthersAct)
{
    Start();
    // wxWidgets refreshes the enabled state of menu items through update events. Forcing them here
    // makes IsEnabled() below report the current state, not an earlier one.
    m_Frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    PumpEvents(50);
    wxMenuBar* bar = m_Frame->GetMenuBar();
    struct Case
    {
        int id;
        bool enabled;
    };
    // 6093 is expected greyed because RDM is off after start-up, while 6092, which switches it on,
    // has to stay available.
    const Case menu[] = {{6056, true},  {6057, true},  {6028, true},  {6016, true},
                         {6017, true},  {6024, true},  {6025, true},  {wxID_ABOUT, true},
                         {6052, true},  {6050, true},  {6058, true},  {6051, true},
                         {6053, true},  {6055, true},
                         {6092, true},  {6093, false}, {6020, true},  {6010, true}};
    for (const Case& c : menu)
    {
        EXPECT_EQ(bar->IsEnabled(c.id), c.enabled) << "menu item " << c.id;
    }
    tsToolBar* tools = ToolBar();
    ASSERT_NE(tools, nullptr);
    // The tool bar follows the same rule: 6093 and 6094 wait for RDM, and 6027 switches it.
    const Case toolCases[] = {{6028, true},  {6020, true},  {6027, true},  {6093, false},
                              {6094, false}, {6055, true},  {6053, true}};
    for (const Case& c : toolCases)
    {
        tsToolBarItem* item = tools->FindTool(c.id);
        ASSERT_NE(item, nullptr) << c.id;
        EXPECT_EQ(item->enabled, c.enabled) << "tool " << c.id;
    }
    // The bar's own Add Tool entry runs the tool wizard the window installed.
    std::unique_ptr<wxMenu> context = tools->BuildContextMenu(wxPoint(-1, -1));
    EXPECT_TRUE(context->IsEnabled(tsToolBar::AddToolId));
}

TEST_F(CompositionRoot, HighlightGoesOnAfterYesAndOffAtOnce)
{
    Start();
    tsToolBarItem* tool = ToolBar()->FindTool(tsMainFrame::HighlightToolId);
    ASSERT_NE(tool, nullptr);

    // The tool's button runs the same command as the menu: it asks first.
    wxCommandEvent click(wxEVT_BUTTON, tsMainFrame::HighlightToolId);
    // The click goes to the frame directly, so this exercises the frame's handler for the id and
    // not the event's way up from the button.
    click.SetEventObject(m_Frame);
    m_Frame->ProcessWindowEvent(click);
    // The command has already returned while its warning is still open, so the dialog is modeless
    // and is found by its window id.
    auto* warning =
        dynamic_cast<kbMessageDialog*>(wxWindow::FindWindowById(tsMainFrame::HighlightWarningId));
    ASSERT_NE(warning, nullptr);
    EXPECT_TRUE(warning->IsShown());
    // Asking alone must not switch anything; the highlight waits for the answer.
    EXPECT_FALSE(gHighlightOn);
    ClickButton(warning, wxID_YES);
    m_Frame->ProcessClosedDialog();
    PumpEvents(50); // the answered dialog is destroyed
    // The state shows in the global flag, in tsFixture and on the tool, and the three have to
    // agree after each switch.
    EXPECT_TRUE(gHighlightOn);
    EXPECT_TRUE(tsFixture::IsHighlightOn());
    EXPECT_TRUE(tool->active);
    EXPECT_EQ(tool->faceColour, wxColour(243, 125, 33));

    // Switching off asks nothing. The lookup by id can prove that only because the first warning
    // was destroyed during the pump above.
    Command(tsMainFrame::HighlightToolId);
    EXPECT_EQ(wxWindow::FindWindowById(tsMainFrame::HighlightWarningId), nullptr);
    EXPECT_FALSE(gHighlightOn);
    EXPECT_FALSE(tsFixture::IsHighlightOn());
    EXPECT_FALSE(tool->active);
    EXPECT_EQ(tool->faceColour, ::GetTextColour());

    // No to the warning leaves it off.
    Command(tsMainFrame::HighlightToolId);
    // The dialog is looked up again because the earlier pointer refers to a destroyed window.
    warning =
        dynamic_cast<kbMessageDialog*>(wxWindow::FindWindowById(tsMainFrame::HighlightWarningId));
    ASSERT_NE(warning, nullptr);
    ClickButton(warning, wxID_NO);
    m_Frame->ProcessClosedDialog();
    EXPECT_FALSE(gHighlightOn);
}

TEST_F(CompositionRoot, RemoveSelectedDeletesOnlyTheSelectedObjects)
{
    Start();
    ASSERT_NE(OpenPool(), nullptr);
    tsUniverse* kept = tsUniverse::FindOrCreate(1, 1);
    tsUniverse* removed = tsUniverse::FindOrCreate(2, 1);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(removed, nullptr);
    PumpEvents(20);

    Command(6056); // nothing selected: nothing goes
    // The count of 2 also shows that start-up left the pool empty and that FindOrCreate put both
    // universes into it.
    EXPECT_EQ(OpenPool()->GetCount(), 2u);

    removed->SetSelected(true, true);
    Command(6056);
    EXPECT_EQ(OpenPool()->GetCount(), 1u);
    EXPECT_TRUE(OpenPool()->Contains(kept));
    // The object is gone by now, so the test uses the old pointer only as a value to search for
    // and never dereferences it.
    EXPECT_FALSE(OpenUniverses()->Contains(removed));
    EXPECT_EQ(tsUniverse::Find(2, 1), nullptr);
    // The network input runs again afterwards.
    EXPECT_TRUE(m_Frame->IsMainTimerRunning());
    EXPECT_FALSE(gNetworkInputSuspended);
}

// GetShowSummary is static and needs only a pool, so these tests run without a main window.
class ShowSummary : public WxGuiTest
{
};

TEST_F(ShowSummary, CountsUniversesByTypeItemsAndFixtures)
{
    // A null pool gives the complete text with zeros, not an empty string.
    EXPECT_EQ(tsMainFrame::GetShowSummary(nullptr),
              "0 Universe(s):\n - 0 Art-Net Universe(s)\n - 0 sACN Universe(s)\n"
              " - 0 Veldcast Universe(s)\n\n0 Network item(s)\n - VEK lighting items: 0\n\n"
              "0 Fixture(s)\n\t(0 Parameters)");
    kbPool pool;
    // Type 1 counts as Art-Net, 0 as sACN and 2 as Veldcast, so these four pairs give 2, 1 and 1
    // of a total of 4.
    for (const auto& [type, number] :
         {std::pair{1, 1}, std::pair{1, 2}, std::pair{0, 5}, std::pair{2, 9}})
    {
        auto* u = new tsUniverse();
        u->SetUniverseType(type);
        u->SetUniverseNumber(static_cast<std::uint32_t>(number));
        pool.Add(u, false);
    }
    // Both items count towards the total of 2, but only the "Brisco" one also counts as a VEK
    // lighting item, which gives 1.
    auto* foreign = new tsNetworkItem();
    foreign->SetItemType("Unknown"); // a device not of the maker
    pool.Add(foreign, false);
    auto* own = new tsNetworkItem();
    own->SetItemType("Brisco");
    pool.Add(own, false);
    const wxString summary = tsMainFrame::GetShowSummary(&pool);
    // Only the beginning is compared, which leaves the fixture lines out; the null case above
    // covers their wording.
    EXPECT_TRUE(summary.StartsWith("4 Universe(s):\n - 2 Art-Net Universe(s)\n"
                                   " - 1 sACN Universe(s)\n - 1 Veldcast Universe(s)\n\n"
                                   "2 Network item(s)\n - VEK lighting items: 1\n\n"))
        << summary;
    // This pool is the test's own and not the open show's, so the test empties it itself.
    pool.Clear(false, true);
}
