// The main window's object and information commands through its event table, with scripted
// wizard results: fixture and universe series, removal, highlight, Set Password, the show
// summary and the texts of the about box and the browser address.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/aui/auibook.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include "Canvas/tsCanvas.h"
#include "Canvas/tsFilterCanvas.h"
#include "Dialog/kbMessageDialog.h"
#include "ImportFile/tsImportRun.h"
#include "MainFrameFixture.h"
#include "Object/kbColorProperty.h"
#include "Object/kbObjectEvents.h"
#include "Object/kbPool.h"
#include "Panes/tsControlPanel.h"
#include "PropertyGridBaseClasses/kbPropertyGrid.h"
#include "Settings/tsGlobals.h"
#include "Settings/tsSettings.h"
#include "Socket/tsAcnSocket.h"
#include "TabPanel/tsTabPanel.h"
#include "TessraMain/tsObjectWizards.h"
#include "TessraObjects/Fixtures/tsGroup.h"
#include "TessraObjects/Fixtures/tsParameterLayer.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/NetworkItems/tsNetworkItemFactory.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "TessraObjects/Universes/tsUniverseAddress.h"
#include "tessra/common/TessraObjects/FixtureFakes.h"
#include "OpenShow.h"

using namespace testing_support;

namespace object_commands_test
{
// One pool event as the listener heard it: the event's int and its client data. The object is kept
// as a bare address, so a test can compare it with its own pointers after the pool has dropped the
// object, without reading through it.
struct PoolEvent
{
    int code;
    void* object;
};

/// A device of the maker that records the password changes handed to it.
class PasswordNode : public tsVEKNode
{
public:
    // The status is set by hand, so a node counts as online or offline in the test with no network
    // behind it.
    explicit PasswordNode(int status) { SetStatus(status); }
    // Replaces the real programming with a note of the pair, in the order of the calls. An empty
    // list therefore means that the command passed this node over.
    void StartPasswordProgramming(const wxString& oldPassword,
                                  const wxString& newPassword) override
    {
        calls.emplace_back(oldPassword, newPassword);
    }
    std::vector<std::pair<wxString, wxString>> calls;
};

// Common base of the command tests. A test calls Build, puts a script in the place of a wizard,
// sends a menu ID with Command, and then reads the pool, the recorded pool events and the message
// boxes. The scripts live in program-wide slots and point back to the test object, so TearDown has
// to empty them.
class ObjectCommandsTest : public main_frame_test::MainFrameFixture
{
protected:
    // The order matters: the listener leaves the pool while both still exist, then the scripts
    // that captured this test object are dropped, and the base takes the window down last. The
    // null check covers a test that ends before there is a pool.
    void TearDown() override
    {
        if (OpenPool() != nullptr)
        {
            OpenPool()->RemoveReference(&m_Listener);
        }
        tsObjectWizards::Installed() = {};
        tsMainFrame::SetPasswordPrompt({});
        MainFrameFixture::TearDown();
    }
    // Has to come first in a test, before any Script call or Command. The library path is set
    // after BuildFrame because building the window overwrites it, and the listener is bound before
    // it joins the pool, so that recording starts with the first event sent to it.
    void Build()
    {
        BuildFrame();
        // The window read the scratch settings: the test library again.
        m_Library.m_Library.SetLibraryPath(DataDir("Fixtures") + "/fixture.txt");
        m_Library.m_Library.SetCustomLibraryPath(wxString());
        m_Listener.Bind(kbEVT_POOL_CHANGED,
                        [this](wxCommandEvent& e)
                        { m_Events.push_back({e.GetInt(), e.GetClientData()}); });
        OpenPool()->AddReference(&m_Listener);
    }
    // Counts over everything recorded since Build or since the test last cleared m_Events, so a
    // test that checks a second command clears the list first.
    int Count(int code) const
    {
        int n = 0;
        for (const PoolEvent& e : m_Events)
        {
            n += e.code == code ? 1 : 0;
        }
        return n;
    }
    // Returns the objects of one type in pool order, which is why the tests may take back() as the
    // newest and index a series from its start. Derived types match too, through the dynamic_cast.
    // The list is a snapshot: it has to be fetched again after a command that adds something.
    template <typename T> std::vector<T*> PoolOf() const
    {
        std::vector<T*> found;
        for (kbObjectWithProperties* object : OpenPool()->GetObjects())
        {
            if (auto* t = dynamic_cast<T*>(object))
            {
                found.push_back(t);
            }
        }
        return found;
    }
    /// The fixture wizard answers OK with a Spot template of that ID, count, patch and group.
    void ScriptFixtureWizard(unsigned id, int count, const wxString& patch, const wxString& group)
    {
        // The arguments are captured by value because the script runs long after this function has
        // returned. Each run makes a fresh fixture, since the result owns it and gives it away;
        // one script can thus serve several commands. A new script replaces the earlier one.
        tsObjectWizards::Installed().fixture =
            [=, this](wxWindow* parent) -> std::optional<tsFixtureWizardResult>
        {
            ++m_WizardRuns;
            EXPECT_EQ(parent, m_Frame);
            tsFixtureWizardResult result;
            result.fixture = std::make_unique<tsFixture>();
            result.fixture->SetLibraryFixture(m_Library.Find("Spot"));
            result.fixture->SetId(id);
            result.fixture->SetFixtureName("Spot");
            result.count = count;
            result.patch = patch;
            result.group = group;
            return result;
        };
    }
    void ScriptUniverseWizard(int type, unsigned first, int count)
    {
        // Works like the fixture script, and also keeps the offer it was called with, so that a
        // test can check what the command proposed. The answer ignores the offer: type, first
        // number and count come from the script alone.
        tsObjectWizards::Installed().universe =
            [=, this](wxWindow*,
                      const tsUniverseWizardOffer& offer) -> std::optional<tsUniverseWizardResult>
        {
            ++m_WizardRuns;
            m_Offer = offer;
            tsUniverseWizardResult result;
            result.universe = std::make_unique<tsUniverse>();
            result.universe->SetUniverseType(type);
            result.universe->SetUniverseNumber(first);
            result.universe->SetName("Stage");
            result.universe->ApplyType();
            result.count = count;
            return result;
        };
    }

    /// The library's sink is installed last: it hears the boxes.
    ScriptedMessageSink& Sink() { return m_Library.m_Sink; }

    fixture_fakes::TestLibrary m_Library;
    wxEvtHandler m_Listener;
    std::vector<PoolEvent> m_Events;
    // Runs of any scripted wizard, added up over the whole test. Nothing resets it, so a test that
    // expects no further run compares with the earlier total.
    int m_WizardRuns = 0;
    // What the universe wizard was offered at its last run.
    tsUniverseWizardOffer m_Offer;
};

TEST_F(ObjectCommandsTest, CommandsWithoutTheirWizardStayDisabled)
{
    Build();
    // Menu items get their state from update events, which normally arrive when the program is
    // idle. Sending them here makes IsEnabled answer for this moment and not for the last idle
    // time.
    const auto enabled = [this](int id)
    {
        m_Frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return m_Frame->GetMenuBar()->IsEnabled(id);
    };
    // Add Fixture, Add Universe, Add Network Item and Auto Generate Groups: the program
    // installs their wizards; the library commands have their code.
    for (const int id : {6050, 6051, 6058, 6052, 6021, 6023, 6056, 6088, 6022, 6090, 6091, 6028, 6016, 6024, 6025, 6017})
    {
        EXPECT_TRUE(enabled(id)) << id;
    }
    // Emptying the slot while the window is open shows that the item follows the slot at each
    // update and not a state remembered from start-up.
    tsObjectWizards::Installed().fixture = nullptr;
    EXPECT_FALSE(enabled(6050)) << "disabled while no wizard is installed";
    ScriptFixtureWizard(1, 1, "", "");
    EXPECT_TRUE(enabled(6050)) << "enabled once the program installs the wizard";
    tsObjectWizards::Installed().networkItems = nullptr;
    EXPECT_FALSE(enabled(6051)) << "Add Network Item without its wizard";
}

TEST_F(ObjectCommandsTest, FixtureSeriesIsOneBracketedUpdateOfSelectedFixtures)
{
    Build();
    ScriptFixtureWizard(10, 3, "s1.1", "Front");
    Command(6050);
    ASSERT_EQ(m_WizardRuns, 1);
    const auto fixtures = PoolOf<tsFixture>();
    ASSERT_EQ(fixtures.size(), 3u);
    // Each Spot takes four channels, so the series from s1.1 starts at 1, then 1 + 4 = 5, then 5 +
    // 4 = 9.
    const int addresses[] = {1, 5, 9};
    for (std::size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(fixtures[i]->GetId(), 10 + i);
        EXPECT_TRUE(fixtures[i]->IsSelected());
        EXPECT_TRUE(gPropertyGrid->IsShowing(fixtures[i])) << "selected, so in the grid";
        EXPECT_EQ(fixtures[i]->GetPatch().GetPartAddress(0), addresses[i]) << "one after another";
    }
    EXPECT_EQ(Count(kbPOOL_BEGIN_UPDATE), 1);
    EXPECT_EQ(Count(kbPOOL_END_UPDATE), 1);
    // The listener hears of the series through the closing event of the bracket alone. A handler
    // that waits for added events would miss these three fixtures and their group.
    EXPECT_EQ(Count(kbPOOL_OBJECT_ADDED), 0) << "no added event per fixture or for the group";
    // Stops the test here if nothing was recorded, because front() and back() on an empty vector
    // are undefined.
    ASSERT_FALSE(m_Events.empty());
    EXPECT_EQ(m_Events.front().code, kbPOOL_BEGIN_UPDATE);
    EXPECT_EQ(m_Events.back().code, kbPOOL_END_UPDATE);
    const auto groups = PoolOf<tsGroup>();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0]->GetGroupName(), "Front");
    EXPECT_EQ(groups[0]->FixtureIds, (std::vector<int>{10, 11, 12}));
    // The group gets ID 1 although the fixtures hold 10 to 12: its number does not continue
    // theirs.
    EXPECT_EQ(groups[0]->GetId(), 1u);
    EXPECT_TRUE(Sink().Shown().empty());
    // The plan view shows the series together: its start block lies left of a view centred
    // on the origin.
    auto* tabs = dynamic_cast<wxAuiNotebook*>(m_Frame->GetTabPanel());
    ASSERT_NE(tabs, nullptr);
    auto* plan = dynamic_cast<tsFilterCanvas*>(tabs->GetPage(0));
    ASSERT_NE(plan, nullptr);
    const wxSize size = plan->GetView()->GetClientSize();
    // A view without width would put both corners on one point, and the check below would then
    // fail for a reason that has nothing to do with the command.
    ASSERT_GT(size.x, 0);
    // Two opposite corners of the view in canvas coordinates give the visible area. The min and
    // max below make the check work whichever way the canvas axes run.
    const wxRealPoint a = plan->GetView()->PixelToCanvas(0, 0);
    const wxRealPoint b = plan->GetView()->PixelToCanvas(size.x, size.y);
    for (const tsFixture* f : fixtures)
    {
        EXPECT_TRUE(f->GetX() >= std::min(a.x, b.x) && f->GetX() <= std::max(a.x, b.x) &&
                    f->GetY() >= std::min(a.y, b.y) && f->GetY() <= std::max(a.y, b.y))
            << f->GetX() << "," << f->GetY() << " outside " << a.x << "," << a.y << " to "
            << b.x << "," << b.y;
    }

    // One more, alone: its own added event, and the earlier ones are no longer selected.
    m_Events.clear();
    ScriptFixtureWizard(20, 1, "", "");
    Command(6050);
    ASSERT_EQ(PoolOf<tsFixture>().size(), 4u);
    tsFixture* single = PoolOf<tsFixture>().back();
    EXPECT_EQ(single->GetId(), 20u);
    EXPECT_TRUE(single->IsSelected());
    EXPECT_TRUE(gPropertyGrid->IsShowing(single)) << "selected, so in the grid";
    EXPECT_FALSE(fixtures[0]->IsSelected());
    EXPECT_EQ(Count(kbPOOL_OBJECT_ADDED), 1);
    EXPECT_EQ(Count(kbPOOL_BEGIN_UPDATE), 0);
}

TEST_F(ObjectCommandsTest, PatchThatDoesNotFitWarnsOnceAndLeavesTheRestUnpatched)
{
    Build();
    // Four channels each from 505: the second ends at 512, the third has no room.
    ScriptFixtureWizard(1, 4, "s1.505", "");
    Command(6050);
    const auto fixtures = PoolOf<tsFixture>();
    ASSERT_EQ(fixtures.size(), 4u) << "added all the same";
    EXPECT_EQ(fixtures[0]->GetPatch().GetPartAddress(0), 505);
    EXPECT_EQ(fixtures[1]->GetPatch().GetPartAddress(0), 509);
    // An address of -1 is what a part without a patch reports. The fourth fixture would start at
    // 505 + 3 * 4 = 517, past the 512 channels of a universe.
    EXPECT_EQ(fixtures[3]->GetPatch().GetPartAddress(0), -1);
    // One box for the whole series, although the third start, 513, and the fourth, 517, both lie
    // past the end.
    ASSERT_EQ(Sink().Shown().size(), 1u);
    EXPECT_EQ(Sink().Shown()[0].text,
              "Could not patch all fixtures.\nThe last fixture is patched eventhough there is "
              "not enough space for the complete fixture.");
    EXPECT_EQ(Sink().Shown()[0].caption, "Warning");
}

TEST_F(ObjectCommandsTest, CancelledOrLibraryLessAddFixtureAddsNothing)
{
    Build();
    // An empty optional is the wizard's Cancel. The run counter proves that the command did ask
    // and that it was the answer which stopped it.
    tsObjectWizards::Installed().fixture = [this](wxWindow*)
    {
        ++m_WizardRuns;
        return std::optional<tsFixtureWizardResult>();
    };
    Command(6050);
    EXPECT_EQ(m_WizardRuns, 1);
    EXPECT_EQ(OpenPool()->GetCount(), 0u) << "no fixture, no group";

    ScriptFixtureWizard(1, 2, "", "Group");
    // Points the program at a file that does not exist. The command looks for the library before
    // it opens the wizard, so the script installed just above is not reached and the counter stays
    // at 1.
    gSettings.FixtureLibraryLocation = m_Home.File("none/fixture.txt");
    Command(6050);
    EXPECT_EQ(m_WizardRuns, 1) << "no wizard without a library";
    EXPECT_EQ(OpenPool()->GetCount(), 0u);
    ASSERT_EQ(Sink().Shown().size(), 1u);
    const wxString text = Sink().Shown()[0].text;
    EXPECT_TRUE(text.StartsWith("You need to have a Fixture Library to add Fixtures.\n")) << text;
    // The refusal says where a library comes from.
    for (const char* way : {"Utilities > Update Fixture Library", "Utilities > Import GDTF Fixture",
                            "Quillbook", "none/fixture.txt"})
    {
        EXPECT_TRUE(text.Contains(way)) << way;
    }
    EXPECT_EQ(Sink().Shown()[0].caption, "Message");
}

TEST_F(ObjectCommandsTest, FixtureIdsStayInRangeAndNoneMakesAnEmptyGroup)
{
    Build();
    // The last ID of a series is first + count - 1. Here 99999 + 3 - 1 = 100001 passes the highest
    // ID, 100000, and the whole series is refused, together with its group, instead of being cut
    // short.
    ScriptFixtureWizard(99999, 3, "", "Top");
    Command(6050);
    EXPECT_EQ(OpenPool()->GetCount(), 0u) << "99999-100001 does not fit: nothing made";
    ASSERT_EQ(Sink().Shown().size(), 1u);
    EXPECT_EQ(Sink().Shown()[0].caption, "Message");

    // One lower fits exactly: 99998 + 3 - 1 = 100000, so the limit itself is still a valid ID.
    ScriptFixtureWizard(99998, 3, "", "");
    Command(6050);
    EXPECT_EQ(PoolOf<tsFixture>().size(), 3u);
    EXPECT_EQ(PoolOf<tsFixture>().back()->GetId(), 100000u);

    // A count of 0 with a group name is a valid answer: no fixture is made, but the group is. That
    // it is the only group also shows that the refused series left no "Top" behind.
    ScriptFixtureWizard(1, 0, "", "Later");
    Command(6050);
    EXPECT_EQ(PoolOf<tsFixture>().size(), 3u) << "no fixture for a count of 0";
    const auto groups = PoolOf<tsGroup>();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0]->GetGroupName(), "Later");
    EXPECT_TRUE(groups[0]->FixtureIds.empty());
}

// Style 1 counts as spreadsheet columns do, with no letter for zero: indices 0 to 25 take one
// letter, the next 26 * 26 = 676 take two, up to 701, and 702 starts three. So 29 is 26 + 3, "
// AD". Style 0 is the index plus one. The leading blank belongs to the suffix.
TEST(UniverseNameSuffix, CountsLettersPastZAndZZ)
{
    const struct
    {
        int index;
        int style;
        const char* suffix;
    } cases[] = {{0, 1, " A"},    {25, 1, " Z"},    {26, 1, " AA"},   {29, 1, " AD"},
                 {51, 1, " AZ"},  {52, 1, " BA"},   {701, 1, " ZZ"},  {702, 1, " AAA"},
                 {703, 1, " AAB"}, {0, 0, " 1"},    {29, 0, " 30"},   {702, 0, " 703"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(tsMainFrame::UniverseNameSuffix(c.index, c.style), c.suffix)
            << c.index << " style " << c.style;
    }
}

TEST_F(ObjectCommandsTest, UniverseSeriesNamesColoursAndNumbersEachUniverse)
{
    Build();
    gSettings.UniverseEnumerateStyle = 1;
    // Starts the colour counter away from zero, so that the check can tell colours taken from the
    // counter from colours taken from the position in the series.
    gNextUniverseColour = 3;
    ScriptUniverseWizard(1, 0, 30);
    Command(6052);
    const auto universes = PoolOf<tsUniverse>();
    ASSERT_EQ(universes.size(), 30u);
    EXPECT_EQ(universes[0]->GetName(), "Stage A");
    EXPECT_EQ(universes[25]->GetName(), "Stage Z");
    EXPECT_EQ(universes[26]->GetName(), "Stage AA");
    EXPECT_EQ(universes[29]->GetName(), "Stage AD");
    for (std::size_t i = 0; i < universes.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(universes[i]->GetUniverseNumber(), static_cast<int>(i));
        EXPECT_EQ(universes[i]->GetUniverseType(), 1);
        EXPECT_TRUE(universes[i]->IsSelected());
        EXPECT_TRUE(gPropertyGrid->IsShowing(universes[i])) << "selected, so in the grid";
        auto* colour = dynamic_cast<kbColorProperty*>(universes[i]->FindPropertyByLabel("Universe Color"));
        ASSERT_NE(colour, nullptr);
        // Universe i takes palette entry 3 + i, so the thirty of them use 3 to 32 and leave the
        // counter at 33 for the next universe.
        EXPECT_EQ(colour->GetValue(), GetPaletteColour(3 + static_cast<int>(i)));
    }
    EXPECT_EQ(gNextUniverseColour, 33);
    EXPECT_EQ(Count(kbPOOL_BEGIN_UPDATE), 1);
    // Unlike a fixture series, the universes send an added event each inside the bracket. A
    // handler that reacts to both kinds has to expect that difference.
    EXPECT_EQ(Count(kbPOOL_OBJECT_ADDED), 30);
    EXPECT_EQ(m_Events.back().code, kbPOOL_END_UPDATE);

    gSettings.UniverseEnumerateStyle = 0;
    // The suffix counts the position in the series, not the universe number: universes 100 to 102
    // are called Stage 1 to Stage 3. They follow the first thirty in the pool, hence indices 30 to
    // 32.
    ScriptUniverseWizard(1, 100, 3);
    Command(6052);
    const auto more = PoolOf<tsUniverse>();
    ASSERT_EQ(more.size(), 33u);
    EXPECT_EQ(more[30]->GetName(), "Stage 1");
    EXPECT_EQ(more[32]->GetName(), "Stage 3");
}

// The universe picker's Add Universes, as the program installs it: the wizard's numbers as a
// patch list counts them, each universe with the ID of its number and the program's name for
// it (never "Universe 1" on ID 2); a number the show holds gets no second universe and is named.
TEST_F(ObjectCommandsTest, AddUniversesOfThePickerGivesEachUniverseTheIdOfItsNumber)
{
    Build();
    // Goes through the function that start-up registered for the picker, so this test covers the
    // registration as well as the work behind it.
    const auto& add = tsImportServices::Get().addUniverses;
    ASSERT_TRUE(add) << "start-up installs the picker's Add Universes";
    auto* main = new tsUniverse;
    main->SetName("Main");
    main->SetUniverseType(0);
    main->SetUniverseNumber(1);
    main->ApplyType();
    OpenPool()->Add(main, true);
    PumpEvents(10);
    // The wizard answers 1 to 16 although it is offered 15 from 2 on, as a user may change the
    // proposal. Number 1 is taken by "Main", which leaves 15 new universes and 16 in the pool.
    ScriptUniverseWizard(0, 1, 16);
    const wxArrayString notes = add(m_Frame, 15, 2);
    EXPECT_EQ(m_Offer.count, 15);
    EXPECT_EQ(m_Offer.first, 2);
    EXPECT_EQ(notes, wxArrayString(1, "Universe 1: the show has \"Main\" (1 sACN) already; no "
                                      "second one was made."));
    const auto universes = PoolOf<tsUniverse>();
    ASSERT_EQ(universes.size(), 16u);
    // Starts at 1 because index 0 is "Main". From there index i holds number i + 1: index 1 is
    // universe 2 with ID 2 and the name "2 sACN".
    for (std::size_t i = 1; i < universes.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(universes[i]->GetId(), i + 1);
        EXPECT_EQ(universes[i]->GetName(), wxString::Format("%zu sACN", i + 1));
        EXPECT_TRUE(universes[i]->IsSelected());
    }
    EXPECT_FALSE(main->IsSelected());
    // Art-Net counted from 1 as the wizard's page counts it; Cancel makes nothing.
    ScriptUniverseWizard(1, 0, 2);
    // No note comes back although the show already holds an sACN universe 1: a number counts as
    // taken only within its own type. Art-Net 0 and 1 land at indices 16 and 17.
    EXPECT_TRUE(add(m_Frame, 1, 0).empty());
    const auto more = PoolOf<tsUniverse>();
    ASSERT_EQ(more.size(), 18u);
    // "1 Art-Net", or "0-0 Art-Net" with ArtNetHex: the name every Art-Net 0 gets.
    EXPECT_EQ(more[16]->GetName(), tsUniverseAddress::FormatName(1, 0));
    EXPECT_EQ(more[17]->GetUniverseNumber(), 1);
    tsObjectWizards::Installed().universe = [](wxWindow*, const tsUniverseWizardOffer&)
    { return std::optional<tsUniverseWizardResult>(); };
    // A cancelled wizard and a complete success both return an empty list, so only the unchanged
    // pool tells them apart.
    EXPECT_TRUE(add(m_Frame, 1, 0).empty());
    EXPECT_EQ(PoolOf<tsUniverse>().size(), 18u);
}

TEST_F(ObjectCommandsTest, VeldcastSeriesStopsAfterTheLastValidNumber)
{
    Build();
    // Twenty universes from 120 would run to 139. The series keeps those up to 128, which makes
    // 128 - 120 + 1 = 9, where a fixture series with too high an ID is refused as a whole.
    ScriptUniverseWizard(2, 120, 20);
    Command(6052);
    const auto universes = PoolOf<tsUniverse>();
    ASSERT_EQ(universes.size(), 9u) << "120 to 128";
    EXPECT_EQ(universes.back()->GetUniverseNumber(), 128);
    EXPECT_EQ(Count(kbPOOL_END_UPDATE), 1) << "the bracket closes also after a stop";
}

// /proc/net/igmp: a device line, then its groups in little-endian hexadecimal.
std::string IgmpText()
{
    std::ifstream igmp("/proc/net/igmp");
    std::stringstream text;
    // Copies the whole file in one step. If it could not be opened, nothing is inserted and the
    // text is empty, so every group then reads as not joined.
    text << igmp.rdbuf();
    return text.str();
}

bool Joined(const std::string& group)
{
    return IgmpText().find(group) != std::string::npos;
}

TEST_F(ObjectCommandsTest, FirstSacnUniverseOfASeriesIsJoined)
{
    // Nothing is joined on loopback: the test's own namespace gets an interface of its own,
    // which the window takes at its next one-second interface check.
    if (geteuid() != 0 ||
        std::system("ip link add tscmd0 type veth peer name tscmd1 && ip link set tscmd1 up && "
                    "ip addr add 198.18.77.1/24 dev tscmd0 && "
                    "ip link set tscmd0 up") != 0)
    {
        // Without root rights the commands are not even tried, because the condition stops at its
        // first part. A failed command skips the test as well, since the join could not be seen
        // without the interface.
        GTEST_SKIP() << "needs a network namespace of its own with root rights";
    }
    struct Interface
    {
        // A destructor and not a last line of the test, because a failed ASSERT returns early and
        // would leave the interface behind. Removing one end of a veth pair removes the other. The
        // cast discards the result of the command.
        ~Interface() { (void)!std::system("ip link del tscmd0"); }
    } remove;
    Build();
    m_Frame->Show();
    PumpEvents(100);
    Tick(20);
    // The group must be absent beforehand; otherwise the check after the command would prove
    // nothing.
    ASSERT_FALSE(Joined("0D00FFEF")) << "239.255.0.13 before";
    // sACN sends universe n to 239.255 followed by the high and low byte of n, so universe 13 is
    // 239.255.0.13. The series runs to 15, but the test looks at the first one only.
    ScriptUniverseWizard(0, 13, 3);
    Command(6052);
    ASSERT_EQ(PoolOf<tsUniverse>().size(), 3u);
    EXPECT_TRUE(Joined("0D00FFEF")) << "239.255.0.13 after; memberships "
                                    << m_Frame->GetNetworkInput().Acn()->Memberships() << "\n"
                                    << IgmpText();
}

TEST_F(ObjectCommandsTest, NetworkItemsOfTheWizardAreEachAddedAndSelected)
{
    Build();
    // The result is a plain list that owns its items; the command takes them over into the pool,
    // where the test then finds them.
    tsObjectWizards::Installed().networkItems = [](wxWindow*)
    {
        std::vector<std::unique_ptr<tsNetworkItem>> items;
        items.push_back(std::make_unique<tsNetworkItem>());
        items.push_back(std::make_unique<tsNetworkItem>());
        return items;
    };
    Command(6051);
    const auto items = PoolOf<tsNetworkItem>();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(items[0]->IsSelected() && items[1]->IsSelected());
    // The grid shows them: they were selected once pooled, when it could hear of it.
    ASSERT_NE(gPropertyGrid, nullptr);
    EXPECT_TRUE(gPropertyGrid->IsShowing(items[0]) && gPropertyGrid->IsShowing(items[1]));
    EXPECT_EQ(Count(kbPOOL_OBJECT_ADDED), 2);
    // Two items at one position would cover each other in a view, so the command has to move each
    // along.
    EXPECT_NE(items[0]->GetPosition(), items[1]->GetPosition()) << "each its own place";
}

TEST_F(ObjectCommandsTest, RemoveSelectedSendsOneRemovedEventPerObjectInPoolOrder)
{
    Build();
    auto* fixture = new tsFixture();
    auto* kept = new tsFixture();
    auto* universe = new tsUniverse();
    universe->SetUniverseNumber(5);
    universe->ApplyType();
    auto* item = new tsNetworkItem();
    for (kbObjectWithProperties* object :
         std::initializer_list<kbObjectWithProperties*>{fixture, kept, universe, item})
    {
        OpenPool()->Add(object);
    }
    Command(6056);
    EXPECT_EQ(OpenPool()->GetCount(), 4u) << "nothing selected: nothing removed";

    // Selects in the reverse of the pool order. The expected list further down follows the pool,
    // so the test fails if the command works through the objects in the order of their selection.
    for (kbObjectWithProperties* object :
         std::initializer_list<kbObjectWithProperties*>{item, universe, fixture})
    {
        object->SetSelected(true, false);
    }
    // Drops the events from adding the four objects, so that what remains comes from the removal.
    m_Events.clear();
    Command(6056);
    std::vector<void*> removed;
    for (const PoolEvent& e : m_Events)
    {
        if (e.code == kbPOOL_OBJECT_REMOVED)
        {
            // Only the address is kept and compared; the object must not be used after the command
            // has removed it.
            removed.push_back(e.object);
        }
    }
    EXPECT_EQ(removed, (std::vector<void*>{fixture, universe, item}));
    ASSERT_EQ(OpenPool()->GetCount(), 1u);
    EXPECT_EQ(OpenPool()->GetObjects()[0], kept);
    // Input is held while objects leave the pool. A flag still set here would leave the show deaf
    // to the network.
    EXPECT_FALSE(gNetworkInputSuspended) << "input runs again after the removal";
}

// Finds the highlight question by its window ID among the top-level windows. The IsShown test
// matters because wxWidgets may keep a closed dialog in that list until it is destroyed. Null
// means that no question is open.
kbMessageDialog* ShownWarning()
{
    for (wxWindow* window : wxTopLevelWindows)
    {
        auto* dialog = dynamic_cast<kbMessageDialog*>(window);
        if (dialog != nullptr && dialog->IsShown() && dialog->GetId() == 6102)
        {
            return dialog;
        }
    }
    return nullptr;
}

// Follows the switch through its stages: the command opens a question, the answer leaves a
// request, and the periodic sweep carries it out. Switching off takes none of these steps and
// works within the command itself.
TEST_F(ObjectCommandsTest, HighlightAsksActsAtTheNextSweepAndGoesOffAtOnce)
{
    Build();
    m_Frame->Show();
    PumpEvents(100);
    ASSERT_FALSE(gHighlightOn);
    Command(6028);
    kbMessageDialog* warning = ShownWarning();
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->GetTitle(), "Warning!");
    EXPECT_FALSE(gHighlightOn) << "only after the answer";

    // No: stays off.
    ClickButton(warning, wxID_NO);
    Tick(20);
    EXPECT_FALSE(gHighlightOn);

    Command(6028);
    // The dialog has to be looked up again: the pointer from the first question belongs to a box
    // that has been answered and closed.
    warning = ShownWarning();
    ASSERT_NE(warning, nullptr);
    ClickButton(warning, wxID_YES);
    EXPECT_FALSE(gHighlightOn) << "taken by the once-a-second sweep";
    Tick(20);
    EXPECT_TRUE(gHighlightOn);

    // RDM devices selected while it is on identify; off tells each selected one to stop,
    // and leaves the others alone.
    auto* chosen = new tsRdmDevice();
    auto* other = new tsRdmDevice();
    OpenPool()->Add(chosen, false);
    OpenPool()->Add(other, false);
    chosen->SetSelected(true, false);
    // Selecting a device while highlight is on may already queue requests. Clearing both queues
    // afterwards leaves only what switching off adds, so that exactly one request can be expected.
    chosen->Engine().ClearRequests();
    other->Engine().ClearRequests();
    Command(6028);
    EXPECT_FALSE(gHighlightOn) << "off at once";
    EXPECT_EQ(ShownWarning(), nullptr) << "without a question";
    const std::vector<tsRdmRequest> sent = chosen->Engine().GetQueuedRequests();
    ASSERT_EQ(sent.size(), 1u);
    // RDM sends a parameter ID with its high byte first, so the bytes 0x10 and 0x00 make 0x1000,
    // Identify Device. The data byte 0 checked next means stop.
    EXPECT_EQ((sent[0][tsRdm::OffsetPid] << 8) | sent[0][tsRdm::OffsetPid + 1], 0x1000);
    EXPECT_EQ(sent[0][tsRdm::OffsetData], 0);
    EXPECT_EQ(other->Engine().GetQueuedCount(), 0u);
}

// Selects a fixture and three nodes. The offline node stands between the two online ones, so a
// command that gave up at the first node it cannot program would never reach m_Second. The fixture
// shows that a selection with other objects in it does no harm.
class SetPasswordTest : public ObjectCommandsTest
{
protected:
    void SetUp() override
    {
        ObjectCommandsTest::SetUp();
        Build();
        m_First = new PasswordNode(tsNetworkItemStatus::Online);
        m_Stopped = new PasswordNode(tsNetworkItemStatus::Offline);
        m_Second = new PasswordNode(tsNetworkItemStatus::Online);
        m_Fixture = new tsFixture();
        for (kbObjectWithProperties* object : std::initializer_list<kbObjectWithProperties*>{
                 m_Fixture, m_First, m_Stopped, m_Second})
        {
            OpenPool()->Add(object);
            object->SetSelected(true, false);
        }
        gSettings.Password = "access";
    }
    // Installs a prompt that hands out the given answers one by one; a question beyond the last of
    // them is answered with Cancel. It does not reset m_Asked, so a test that calls it again has
    // to do that first.
    void Answer(std::vector<std::optional<std::pair<wxString, wxString>>> answers)
    {
        m_Answers = std::move(answers);
        tsMainFrame::SetPasswordPrompt(
            [this](wxWindow* parent) -> std::optional<std::pair<wxString, wxString>>
            {
                EXPECT_EQ(parent, m_Frame);
                // Counts every question, even one for which no answer is left, so m_Asked also
                // reveals a question too many.
                const std::size_t n = m_Asked++;
                return n < m_Answers.size() ? m_Answers[n] : std::nullopt;
            });
    }

    PasswordNode* m_First = nullptr;
    PasswordNode* m_Stopped = nullptr;
    PasswordNode* m_Second = nullptr;
    tsFixture* m_Fixture = nullptr;
    std::vector<std::optional<std::pair<wxString, wxString>>> m_Answers;
    std::size_t m_Asked = 0;
};

using Calls = std::vector<std::pair<wxString, wxString>>;

// The one answer goes to both online nodes. Had the command asked again for the second, the prompt
// would have cancelled and m_Second would have no call.
TEST_F(SetPasswordTest, OneQuestionForEveryOnlineDeviceAndNothingForTheStoppedOne)
{
    Answer({std::pair<wxString, wxString>("access", "8charsOK")});
    Command(6088);
    EXPECT_EQ(m_Asked, 1u);
    EXPECT_EQ(m_First->calls, (Calls{{"access", "8charsOK"}}));
    EXPECT_EQ(m_Second->calls, (Calls{{"access", "8charsOK"}}));
    EXPECT_TRUE(m_Stopped->calls.empty());
    EXPECT_EQ(gSettings.Password, "access") << "changed only when a device accepts";
    EXPECT_TRUE(Sink().Shown().empty());
}

TEST_F(SetPasswordTest, RefusedEntriesProgramNothing)
{
    // Eight characters are the most a password may have, and "8charsOK" above just fits. In the
    // second case both entries have nine, and the message names the old one, which fixes the order
    // of the two checks.
    const struct
    {
        const char* name;
        wxString oldPassword;
        wxString newPassword;
        const char* message; ///< none: the question was cancelled
    } cases[] = {
        {"new of 9", "access", "123456789", "New Password to long"},
        {"old tested first", "123456789", "123456789", "Old Password to long"},
        {"outside the code page", "access", wxString::FromUTF8("\xe5\xaf\x86\xe7\xa0\x81"),
         "New Password holds a character that the node cannot store"},
        {"cancel", "", "", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without this, the second case would start at answer 1 of a list that holds only answer
        // 0, and the prompt would cancel instead of giving the entry to test.
        m_Asked = 0;
        if (c.message != nullptr)
        {
            Answer({std::pair(c.oldPassword, c.newPassword)});
        }
        else
        {
            Answer({std::nullopt});
        }
        // The sink keeps the boxes of the earlier cases, so each case compares with the count
        // before its command: one more for a refusal, the same for a cancel.
        const std::size_t shown = Sink().Shown().size();
        Command(6088);
        EXPECT_EQ(m_Asked, 1u);
        EXPECT_TRUE(m_First->calls.empty() && m_Second->calls.empty());
        ASSERT_EQ(Sink().Shown().size(), shown + (c.message != nullptr ? 1 : 0));
        if (c.message != nullptr)
        {
            EXPECT_EQ(Sink().Shown().back().text, c.message);
            EXPECT_EQ(Sink().Shown().back().caption, "Message");
            EXPECT_EQ(Sink().Shown().back().text.Find(c.newPassword), wxNOT_FOUND)
                << "the message never holds the text";
        }
        EXPECT_EQ(gSettings.Password, "access");
    }
}

// The pair of empty entries is handed on to the first node but not kept for the rest, so the
// second node brings a second question. A filled-in answer, by contrast, serves all nodes that
// follow.
TEST_F(SetPasswordTest, CodePageLettersAndEmptyEntriesAreHandedOn)
{
    // Umlauts are in the device's code page; both fields empty ask again for the next device.
    const wxString umlauts = wxString::FromUTF8("\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f");
    Answer({std::pair<wxString, wxString>("", ""), std::pair(wxString("access"), umlauts)});
    Command(6088);
    EXPECT_EQ(m_Asked, 2u);
    EXPECT_EQ(m_First->calls, (Calls{{"", ""}}));
    EXPECT_EQ(m_Second->calls, (Calls{{"access", umlauts}}));
}

TEST(ShowSummaryParameters, PatchPartsOfEveryFixtureAddUp)
{
    EnsureWxBase();
    kbPool pool;
    std::vector<std::unique_ptr<tsFixture>> fixtures;
    // The first fixture has parts of 12 and 4 parameters, the second has none. The summary must
    // therefore say two fixtures and 12 + 4 + 0 = 16 parameters: a fixture without parts still
    // counts as a fixture.
    for (const std::vector<int>& sizes : {std::vector<int>{12, 4}, std::vector<int>{}})
    {
        auto& fixture = fixtures.emplace_back(std::make_unique<tsFixture>());
        wxArrayString names;
        for (std::size_t i = 0; i < sizes.size(); ++i)
        {
            names.Add(wxString::Format("Part %zu", i + 1));
        }
        fixture->GetPatch().SetParts(fixture.get(), names, sizes, 0);
        pool.Add(fixture.get(), false);
    }
    EXPECT_TRUE(tsMainFrame::GetShowSummary(&pool).EndsWith("2 Fixture(s)\n\t(16 Parameters)"))
        << tsMainFrame::GetShowSummary(&pool);
    // The unique_ptrs own the fixtures and, being declared after the pool, are destroyed before
    // it. Emptying the pool first keeps it from holding pointers to fixtures that are gone.
    pool.Clear(false, false);
}

TEST(AboutAndBrowser, TextsAndTheConfiguredPort)
{
    EnsureWxBase();
    const wxAboutDialogInfo info = tsMainFrame::AboutInfo();
    EXPECT_EQ(info.GetName(), "Tessra v4");
    // "Oct 17 2025": month, day with one blank before it, year.
    // Checked by hand rather than with std::regex, whose code trips GCC 12's
    // maybe-uninitialized warning in the sanitizer builds.
    const auto isVersion = [](const std::string& v)
    {
        const std::string head = "4.53 (";
        // The shortest valid text is the head, a date of 10 characters and the closing bracket,
        // hence 11 more than the head. The length is tested first, so that the later tests never
        // reach past the end.
        if (v.size() < head.size() + 11 || v.compare(0, head.size(), head) != 0 || v.back() != ')')
        {
            return false;
        }
        const std::string date = v.substr(head.size(), v.size() - head.size() - 1);
        const auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
        const auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
        const auto digit = [](char c) { return c >= '0' && c <= '9'; };
        // The length of the date tells the digits of the day: "Oct 7 2025" has 10 characters and
        // one digit, "Oct 17 2025" has 11 and two. Zero stands for any other length, which is
        // refused.
        const std::size_t dayDigits = date.size() == 10 ? 1 : date.size() == 11 ? 2 : 0;
        // The first digit of the day must be 1 to 9, which rules out a leading zero and a second
        // blank as padding. The blank before the year is at 4 + dayDigits, that is 5 or 6, which
        // leaves four characters for the year in both forms.
        if (dayDigits == 0 || !upper(date[0]) || !lower(date[1]) || !lower(date[2]) ||
            date[3] != ' ' || date[4] < '1' || date[4] > '9' ||
            (dayDigits == 2 && !digit(date[5])) || date[4 + dayDigits] != ' ')
        {
            return false;
        }
        return std::all_of(date.end() - 4, date.end(), digit);
    };
    EXPECT_TRUE(isVersion(info.GetVersion().ToStdString())) << info.GetVersion();
    EXPECT_NE(info.GetDescription().Find("The RDM Manufaturer Specific PID library is obtained "
                                         "from the Open Lighting Project:\n"),
              wxNOT_FOUND);
    EXPECT_EQ(tsMainFrame::WebRemoteUrl(8081, wxString()), "http://127.0.0.1:8081/");
    EXPECT_EQ(tsMainFrame::WebRemoteUrl(8081, "#tools"), "http://127.0.0.1:8081/#tools");
}
} // namespace object_commands_test

namespace object_commands_test
{
/// The tab panels among the window's children and its floating panes.
std::vector<tsTabPanel*> TabPanels(wxWindow* window)
{
    std::vector<tsTabPanel*> panels;
    for (wxWindow* child : window->GetChildren())
    {
        if (auto* panel = dynamic_cast<tsTabPanel*>(child))
        {
            panels.push_back(panel);
        }
        // Also descends into a tab panel already found, so nested ones are listed, each after the
        // panel that contains it.
        for (tsTabPanel* inner : TabPanels(child))
        {
            panels.push_back(inner);
        }
    }
    return panels;
}

class PanelCommandsTest : public ObjectCommandsTest
{
protected:
    void TearDown() override
    {
        // The installed tab wizard points to this test and to a variable of the test body that no
        // longer exists by now. It is removed before the window is taken down, so nothing can call
        // it any more.
        tsTabPanel::SetTabWizard(nullptr);
        ObjectCommandsTest::TearDown();
    }
    /// The tab wizard makes a page named "Page" unless told to cancel.
    void ScriptTabWizard(const bool& cancel)
    {
        // Keeps a reference to the flag and not its value, so a test can change the answer between
        // two commands without a new script. The variable must therefore outlive the last call of
        // the wizard; a literal must not be passed.
        tsTabPanel::SetTabWizard(
            [this, &cancel](tsTabPanel& panel, wxWindow*) -> wxWindow*
            {
                ++m_WizardRuns;
                return cancel ? nullptr
                              : new wxPanel(&panel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                            wxTAB_TRAVERSAL, "Page");
            });
    }
};

TEST_F(PanelCommandsTest, AddPanelFloatsANewlyNamedPanelOnlyWhenTheWizardMadeAPage)
{
    Build();
    m_Frame->Show();
    PumpEvents(100);
    m_Frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(m_Frame->GetMenuBar()->IsEnabled(6010)) << "the window installs the tab wizard";
    tsTabPanel::SetTabWizard(nullptr);
    m_Frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(m_Frame->GetMenuBar()->IsEnabled(6010)) << "without the tab wizard";
    bool cancel = true;
    ScriptTabWizard(cancel);
    m_Frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(m_Frame->GetMenuBar()->IsEnabled(6010));
    EXPECT_TRUE(m_Frame->GetMenuBar()->IsEnabled(6011));
    const std::size_t before = TabPanels(m_Frame).size();
    // The names from before the command identify the new panel later. The order in which the
    // window lists its children is not relied on.
    std::vector<wxString> names;
    for (tsTabPanel* panel : TabPanels(m_Frame))
    {
        names.push_back(panel->GetName());
    }

    Command(6010);
    PumpEvents(50);
    EXPECT_EQ(m_WizardRuns, 1);
    // The panel has to exist before the wizard can put a page into it, as the wizard receives it
    // as an argument. After a cancel it must be gone again and not stay behind empty.
    EXPECT_EQ(TabPanels(m_Frame).size(), before) << "a cancelled wizard leaves no panel";

    cancel = false;
    Command(6010);
    PumpEvents(50);
    const auto panels = TabPanels(m_Frame);
    ASSERT_EQ(panels.size(), before + 1);
    tsTabPanel* added = nullptr;
    for (tsTabPanel* panel : panels)
    {
        if (std::find(names.begin(), names.end(), panel->GetName()) == names.end())
        {
            added = panel;
        }
    }
    ASSERT_NE(added, nullptr) << "the new panel has a name of its own";
    EXPECT_NE(added->GetName(), "1000");
    EXPECT_TRUE(m_Frame->GetDockingManager().GetPane(added).IsFloating());
    // Searches below the new panel only, so a page of that name elsewhere in the window cannot
    // satisfy the check.
    EXPECT_NE(added->FindWindowByName("Page", added), nullptr);
}

/// The keyboard focus follows the pointer without a window manager: a server of its own.
class AddTabTest : public PanelCommandsTest
{
protected:
    void SetUp() override
    {
        // The display has to be in place before the base sets up, because a window stays on the
        // server on which the program connected.
        UseOwnDisplay();
        PanelCommandsTest::SetUp();
    }
    // Moves the pointer into the window first, since otherwise the focus could go back to the
    // window under it, then asks for the focus and waits until it has arrived. It reports no
    // failure itself: the caller checks with Holds.
    void FocusOn(wxWindow* window)
    {
        wxUIActionSimulator().MouseMove(window->GetScreenRect().GetPosition() + wxPoint(20, 10));
        PumpEvents(50);
        window->SetFocus();
        PumpUntil([window] { return Holds(window, wxWindow::FindFocus()); }, 1000);
    }
    /// True when inner is the window or one of its descendants.
    static bool Holds(const wxWindow* window, const wxWindow* inner)
    {
        // Climbs from the inner window to its top. With no focus at all inner is null, the loop
        // does not run and the answer is false.
        for (; inner != nullptr; inner = inner->GetParent())
        {
            if (inner == window)
            {
                return true;
            }
        }
        return false;
    }
};

TEST_F(AddTabTest, GoesToThePanelOfTheFocusAndNowhereElse)
{
    Build();
    m_Frame->Show();
    PumpEvents(100);
    bool cancel = false;
    ScriptTabWizard(cancel);
    auto* panel = dynamic_cast<tsTabPanel*>(m_Frame->GetTabPanel());
    ASSERT_NE(panel, nullptr);

    // The focus in the log pane: nothing.
    wxWindow* log = m_Frame->FindWindow(tsMainFrame::LogId);
    ASSERT_NE(log, nullptr);
    FocusOn(log);
    ASSERT_TRUE(Holds(log, wxWindow::FindFocus()));
    Command(6011);
    // Not even the wizard was opened: the command looks for the target panel before it asks for a
    // page.
    EXPECT_EQ(m_WizardRuns, 0);

    const std::size_t pages = panel->GetPageCount();
    FocusOn(panel);
    ASSERT_TRUE(Holds(panel, wxWindow::FindFocus()));
    Command(6011);
    EXPECT_EQ(m_WizardRuns, 1);
    EXPECT_EQ(panel->GetPageCount(), pages + 1);
}
} // namespace object_commands_test

namespace object_commands_test
{
TEST_F(ObjectCommandsTest, UpdateIncludedFixturesReleasesDeselectsAndRebuilds)
{
    Build();
    // A library of its own, changed after the fixture was bound: the Spot gains a channel.
    const std::string library = m_Home.File("fixture.txt");
    {
        // The braces close both files at the end of the block, which writes out the copy before
        // the library is loaded from it. The test changes this copy and leaves the shared test
        // data alone.
        std::ifstream in(DataDir("Fixtures") + "/fixture.txt");
        std::ofstream out(library);
        out << in.rdbuf();
    }
    m_Library.m_Library.SetLibraryPath(library);
    // The program's library, which the command reads again.
    ASSERT_NE(gFixtureLibrary, nullptr);
    gFixtureLibrary->LoadAllFixtures();
    auto* fixture = new tsFixture();
    OpenPool()->Add(fixture);
    fixture->SetLibraryFixture(gFixtureLibrary->FindFixture("Test", "Spot", wxString()));
    ASSERT_EQ(fixture->GetParameters().size(), 4u);
    // Gives the first parameter a controlling layer and confirms it, so that finding no layer
    // after the update means something was released. The selection further down serves the check
    // for deselection in the same way.
    fixture->GetParameterAt(0)->SetControlValue(200, 0);
    ASSERT_NE(fixture->GetParameterAt(0)->GetTopLayer(tsParameterLayer::All), 0);
    fixture->SetSelected(true, true);
    {
        std::ifstream in(library);
        std::stringstream text;
        text << in.rdbuf();
        std::string changed = text.str();
        const std::string zoom = "parameter = \"Zoom\"\n";
        ASSERT_NE(changed.find(zoom), std::string::npos);
        // Puts the Zoom line back with a Focus line after it, at the first place where Zoom
        // occurs. The four parameters checked above become five.
        changed.replace(changed.find(zoom), zoom.size(), zoom + "parameter = \"Focus\"\n");
        // The unnamed stream is closed at the end of this statement, so the changed text is in the
        // file before the command reads it.
        std::ofstream(library) << changed;
    }

    Command(6022);
    EXPECT_FALSE(fixture->IsSelected());
    EXPECT_EQ(fixture->GetParameters().size(), 5u) << "rebuilt from the library read again";
    // The parameter is fetched again from the fixture, because the rebuild may have replaced the
    // objects that were there before.
    EXPECT_EQ(fixture->GetParameterAt(0)->GetTopLayer(tsParameterLayer::All), 0)
        << "no control left";
}
} // namespace object_commands_test

namespace object_commands_test
{
// What a wizard adds is the one selection: Properties shows every new object and Control the
// new fixture or universe, without another click.
TEST_F(ObjectCommandsTest, WhatAWizardAddsIsShownInPropertiesAndControl)
{
    Build();
    m_Frame->SetSize(wxDisplay(0u).GetClientArea());
    m_Frame->Show();
    PumpEvents(100);
    tsControlPanel* control = FindChild<tsControlPanel>(m_Frame);
    ASSERT_NE(control, nullptr);
    ASSERT_NE(gPropertyGrid, nullptr);
    const struct
    {
        const char* what;
        int command;
        int count;
        tsControlPanel::Kind kind;
    } cases[] = {
        {"one fixture", 6050, 1, tsControlPanel::Kind::Fixture},
        {"a fixture series", 6050, 3, tsControlPanel::Kind::Fixture},
        {"one universe", 6052, 1, tsControlPanel::Kind::Universe},
        {"a universe series", 6052, 2, tsControlPanel::Kind::Universe},
    };
    // Steps of ten keep the cases apart: fixture 30, fixtures 40 to 42, universe 50, universes 60
    // and 61. One counter serves as fixture ID and as universe number.
    unsigned nextId = 30;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A copy of the list and not a reference, so that it still shows the old state after the
        // command; what is missing from it is new.
        const std::vector<kbObjectWithProperties*> before = OpenPool()->GetObjects();
        if (c.command == 6050)
        {
            ScriptFixtureWizard(nextId, c.count, "", "");
            nextId += 10;
        }
        else
        {
            ScriptUniverseWizard(0, nextId, c.count);
            nextId += 10;
        }
        Command(c.command);
        // Lets the posted events and then the timed refresh run. The check that no refresh is
        // pending makes sure that Control is judged by its final state.
        PumpEvents(20);
        Tick(4);
        std::vector<kbObjectWithProperties*> added;
        for (kbObjectWithProperties* o : OpenPool()->GetObjects())
        {
            if (std::find(before.begin(), before.end(), o) == before.end())
            {
                added.push_back(o);
            }
        }
        ASSERT_EQ(added.size(), static_cast<size_t>(c.count));
        for (kbObjectWithProperties* o : added)
        {
            EXPECT_TRUE(o->IsSelected());
            EXPECT_TRUE(gPropertyGrid->IsShowing(o)) << "not in Properties";
        }
        // The loop above shows that the new objects are in the grid; the equal count shows that
        // the objects of the earlier cases have left it.
        EXPECT_EQ(gPropertyGrid->GetShownObjects().size(), added.size()) << "only the new ones";
        EXPECT_FALSE(control->IsRefreshPending());
        EXPECT_EQ(control->GetCurrent(), control->GetSubPanel(c.kind)) << "not in Control";
    }
}

// A click on a new fixture where the plan view draws it selects it.
/// The pointer clicks on the screen: on a display shared with tests running beside it another
/// window could take the click, so a server of its own.
class PlanClickTest : public ObjectCommandsTest
{
protected:
    void SetUp() override
    {
        // Comes before the base set-up for the same reason as in the focus tests: the window must
        // be opened on the server that the simulated mouse uses.
        UseOwnDisplay();
        ObjectCommandsTest::SetUp();
    }
};

TEST_F(PlanClickTest, AClickOnANewFixtureInThePlanSelectsIt)
{
    Build();
    m_Frame->SetSize(wxDisplay(0u).GetClientArea());
    m_Frame->Show();
    PumpEvents(100);
    ScriptFixtureWizard(40, 1, "", "");
    Command(6050);
    PumpEvents(50);
    Tick(4);
    ASSERT_EQ(PoolOf<tsFixture>().size(), 1u);
    tsFixture* fixture = PoolOf<tsFixture>().front();
    auto* tabs = dynamic_cast<wxAuiNotebook*>(m_Frame->GetTabPanel());
    ASSERT_NE(tabs, nullptr);
    auto* plan = dynamic_cast<tsFilterCanvas*>(tabs->GetPage(0));
    ASSERT_NE(plan, nullptr);
    tsCanvas* view = plan->GetView();
    const wxRealPoint at = view->CanvasToPixel(fixture->GetX(), fixture->GetY());
    const wxSize size = view->GetClientSize();
    // A point outside the view would send the click to another window. Stopping here tells a
    // fixture that is out of sight from a click that does not work.
    ASSERT_TRUE(at.x > 0 && at.y > 0 && at.x < size.x && at.y < size.y)
        << "the plan view does not show the new fixture: " << at.x << "," << at.y;
    // Adding the fixture has already selected it. Without this step the last checks would pass
    // even if the click did nothing.
    OpenPool()->DeselectAll(true);
    Tick(4);
    ASSERT_FALSE(fixture->IsSelected());
    wxUIActionSimulator mouse;
    // The simulator expects screen coordinates, so the canvas position goes to view pixels and
    // from there to the screen.
    mouse.MouseMove(view->ClientToScreen(wxPoint(static_cast<int>(at.x), static_cast<int>(at.y))));
    // Lets the view handle the movement before the button goes down, so that the click meets a
    // view that knows where the pointer is.
    PumpEvents(50);
    mouse.MouseClick();
    // Returns as soon as the fixture is selected and gives up after the limit. Its result is not
    // used, because the check below decides.
    PumpUntil([fixture] { return fixture->IsSelected(); }, 2000);
    Tick(4);
    EXPECT_TRUE(fixture->IsSelected()) << "the click did not select it";
    EXPECT_TRUE(gPropertyGrid->IsShowing(fixture));
}
} // namespace object_commands_test
