/*
 * Opens the universe picker on a show the tests fill themselves and checks what matching does to
 * the show, the imported rows and their targets. A test adds universes, calls Make with the
 * imported names, runs Match, AutoMatch or AddUniverses, then compares pickedUniverses,
 * unknowUniverses, the two lists and the boxes caught by m_Sink. SetUp swaps in a network link
 * that counts memberships. A test that opens several dialogs must destroy each one and set
 * m_Dialog to null before the next. Changed settings are global, so tests put them back at their
 * end.
 */
#include "ImportFile/tsPickUniverses.h"

#include <map>
#include <tuple>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>

#include "TessraObjects/Universes/tsUniverseNetworkLink.h"
#include "tessra/common/ImportFile/ImportShow.h"

using namespace testing_support;

namespace
{
// The mark that a matched row carries in unknowUniverses. Expected texts are built from it, so
// they hold whatever the prefix is.
const wxString& P()
{
    return tsImportRun::MatchPrefix();
}

// Keeps joins minus leaves for each universe number. A number that was joined and left again stays
// in the map with 0, so comparing the whole map also shows memberships that should not have come
// up at all.
class CountingLink final : public tsUniverseNetworkLink
{
public:
    void JoinSacnUniverse(std::uint32_t number) override { ++joins[number]; }
    void LeaveSacnUniverse(std::uint32_t number) override { --joins[number]; }
    void ForgetUniverse(tsUniverseType, std::uint32_t) override {}
    void SendUniverseList() override {}
    std::map<std::uint32_t, int> joins;
};

class tsPickUniversesTest : public import_test::ImportShowTest
{
protected:
    void SetUp() override
    {
        ImportShowTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be asked for
        // here before the services are touched.
        if (IsSkipped())
        {
            return;
        }
        // The services are copied, changed and set again, so that everything but the network link
        // stays as it was.
        tsUniverseServices services = tsUniverse::Services();
        services.network = &m_Link;
        tsUniverse::SetServices(services);
    }
    void TearDown() override
    {
        if (m_Dialog != nullptr)
        {
            // wxWidgets deletes a destroyed top-level window later, from the event loop. Pumping
            // events lets that happen before the base class takes its own things down.
            m_Dialog->Destroy();
            PumpEvents(10);
        }
        ImportShowTest::TearDown();
    }
    // Opens the dialog without a modal loop, so a test can call its methods directly. The
    // reference is good until the dialog is destroyed.
    tsPickUniverses& Make(const wxArrayString& names, const wxArrayString& targets = {})
    {
        wxArrayString t = targets;
        // Pads the targets with empty strings to one per name: three names and no targets give
        // three empty targets. A longer list would be cut.
        t.resize(names.size());
        m_Dialog = new tsPickUniverses(nullptr, "Pick Universes", names, t, m_Pool.get());
        m_Dialog->Show();
        return *m_Dialog;
    }
    static wxString Cell(wxListCtrl* list, long row, int column)
    {
        return list->GetItemText(row, column);
    }
    /// The show's universes as "Name/type/ID" texts, in list order.
    std::vector<std::string> Show() const
    {
        std::vector<std::string> out;
        for (kbObjectWithProperties* o : tsUniverse::ShowUniverseList())
        {
            // The list hands out base pointers and the cast is unchecked, so it relies on the list
            // holding tsUniverse objects alone.
            auto* u = static_cast<tsUniverse*>(o);
            // The ID is the stored one, not the number a user sees: an Art-Net universe named "5
            // Art-Net" reads "5 Art-Net/1/4".
            out.push_back(wxString::Format("%s/%d/%u", u->GetName(), u->GetUniverseType(), u->GetId())
                              .utf8_string());
        }
        return out;
    }

    CountingLink m_Link;
    tsPickUniverses* m_Dialog = nullptr;
};
} // namespace

TEST(tsPickUniversesParse, ReadsTheNumberOrLetterAtTheEnd)
{
    struct Case
    {
        const char* text;
        int number;
        int letter;
    };
    // Both parsers get every text, and -1 means nothing was found. Letters count from A as 1 in
    // either case, and only as a word of their own, so "Stage" has none. "U 1 A" has no number
    // because the 1 is not at the end. A minus sign or a number too large for an int gives none,
    // while a plus sign is accepted.
    const Case cases[] = {
        {"Universe 12", 12, -1}, {"U12", 12, -1}, {"12", 12, -1},     {"Universe B", -1, 2},
        {"b", -1, 2},            {"Stage", -1, -1}, {"Zone -1", -1, -1}, {"Zone +3", 3, -1},
        {"", -1, -1},            {"99999999999", -1, -1}, {"U 1 A", -1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(tsPickUniverses::ParseUniverseNumber(c.text), c.number);
        EXPECT_EQ(tsPickUniverses::ParseUniverseLetter(c.text), c.letter);
    }
}

TEST_F(tsPickUniversesTest, ListsTheShowsUniversesWithTheirIdAsEachTypeShowsIt)
{
    AddUniverse("Art zero", 1, 0);
    AddUniverse("Five", 0, 5);
    AddUniverse("Net", 2, 3);
    for (bool hex : {false, true})
    {
        SCOPED_TRACE(hex);
        // Set before the dialog opens, since each pass reads the list of a new dialog.
        gSettings.ArtNetHex = hex;
        tsPickUniverses& d = Make(wxArrayString(1, P() + "Imported"));
        wxListCtrl* list = d.GetAvailableList();
        ASSERT_EQ(list->GetItemCount(), 3);
        // The Art-Net ID 0 counts from 1 in decimal and from 0 in hex, where it takes two digits.
        // The sACN ID 5 below reads the same both ways.
        EXPECT_EQ(Cell(list, 0, 1), hex ? "00" : "1");
        EXPECT_EQ(Cell(list, 0, 2), "Art-Net");
        EXPECT_EQ(Cell(list, 1, 1), "5");
        EXPECT_EQ(Cell(list, 1, 2), "sACN");
        EXPECT_EQ(Cell(list, 2, 2), "Veldcast");
        // The prefix is not shown; the matched row is green.
        EXPECT_EQ(Cell(d.GetImportedList(), 0, 0), "Imported");
        EXPECT_EQ(d.GetImportedList()->GetItemTextColour(0), wxColour(0, 255, 0));
        m_Dialog->Destroy();
        m_Dialog = nullptr;
        PumpEvents(10);
    }
    gSettings.ArtNetHex = false;
}

// Runs the same four rows through each type and both enumeration styles. The rows ask for 5, 2, 5
// and nothing, in that order, so the test covers sorting, a repeated number and a name without
// one.
TEST_F(tsPickUniversesTest, AutoMatchOnAnEmptyShowMakesOneUniversePerNumber)
{
    struct Case
    {
        const char* name;
        int type;
        int style;
        std::vector<std::string> show;
        std::vector<wxString> targets;
    };
    // Each universe gets the ID of its number and the program's name for it, whatever the
    // enumeration style: a name that reads as another number than the ID misleads.
    const Case cases[] = {
        {"sACN numbers", 0, 0, {"2 sACN/0/2", "5 sACN/0/5"}, {"5 sACN", "2 sACN", "5 sACN", ""}},
        {"Art-Net as patch lists count it",
         1,
         0,
         {"2 Art-Net/1/1", "5 Art-Net/1/4"},
         {"5 Art-Net", "2 Art-Net", "5 Art-Net", ""}},
        {"letters", 0, 1, {"2 sACN/0/2", "5 sACN/0/5"}, {"5 sACN", "2 sACN", "5 sACN", ""}},
        {"Veldcast",
         2,
         0,
         {"2 Veldcast/2/2", "5 Veldcast/2/5"},
         {"5 Veldcast", "2 Veldcast", "5 Veldcast", ""}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClearShow();
        // Emptied after ClearShow, so that leaves caused by the clearing are wiped too. A leftover
        // entry, even with 0, would make the map comparison below fail.
        m_Link.joins.clear();
        gSettings.DefaultUniverseType = c.type;
        gSettings.UniverseEnumerateStyle = c.style;
        const bool letters = c.style == 1;
        // With letters, E stands for 5 and b for 2, so the expected universes are the same as for
        // the numbers.
        const wxArrayString names = import_test::Strings(
            {letters ? "Zone E" : "Zone 5", letters ? "b" : "U2", letters ? "Rear E" : "Rear 5", "Stage"});
        tsPickUniverses& d = Make(names);
        d.AutoMatch();
        // Two universes for three numbered rows: both rows with 5 share one, and the list runs 2,
        // 5 although 5 was asked for first.
        EXPECT_EQ(Show(), c.show);
        EXPECT_EQ(d.pickedUniverses, import_test::Strings(c.targets));
        EXPECT_TRUE(tsImportRun::HasMatchPrefix(d.unknowUniverses[0]));
        // "Stage" has no number, so it stays unmatched and unmarked. No box reports it either, as
        // the empty sink below shows.
        EXPECT_FALSE(tsImportRun::HasMatchPrefix(d.unknowUniverses[3]));
        EXPECT_EQ(d.GetAvailableList()->GetItemCount(), 2);
        if (c.type == 0)
        {
            // One membership per sACN universe.
            EXPECT_EQ(m_Link.joins, (std::map<std::uint32_t, int>{{2, 1}, {5, 1}}));
        }
        EXPECT_TRUE(m_Sink.Shown().empty());
        m_Dialog->Destroy();
        m_Dialog = nullptr;
        PumpEvents(10);
    }
    gSettings.DefaultUniverseType = 0;
    gSettings.UniverseEnumerateStyle = 0;
}

// A number the type has no universe for gets none, and a box says so.
TEST_F(tsPickUniversesTest, AutoMatchNamesTheNumbersItMadeNoUniverseFor)
{
    gSettings.DefaultUniverseType = 2;
    // Only 3 is a number this type has a universe for; 0 and 200 lie outside on either side.
    tsPickUniverses& d = Make(import_test::Strings({"0", "3", "200"}));
    d.AutoMatch();
    EXPECT_EQ(Show(), (std::vector<std::string>{"3 Veldcast/2/3"}));
    EXPECT_EQ(d.pickedUniverses, (import_test::Strings({"", "3 Veldcast", ""})));
    // Both refused numbers share one box, a line each, instead of a box per row.
    ASSERT_EQ(m_Sink.Shown().size(), 1u);
    EXPECT_EQ(m_Sink.Shown()[0].text,
              "No Veldcast universe has the number 0: none was made for it.\n"
              "No Veldcast universe has the number 200: none was made for it.");
    gSettings.DefaultUniverseType = 0;
}

// Auto Match pairs by universe ID first: the names the universe wizard gives ("Universe 1" on
// ID 2) read as another number. A name's number counts only where no universe has the ID.
TEST_F(tsPickUniversesTest, AutoMatchPairsByIdBeforeTheNumbersInTheNames)
{
    struct Case
    {
        const char* name;
        std::vector<std::tuple<const char*, int, unsigned>> show;
        std::vector<wxString> imported;
        std::vector<wxString> targets;
    };
    // In the first case the imported "2" goes to "Universe 1", which has the ID 2, and not to
    // "Universe 2" on ID 3. In the second a row that already bears the prefix is matched again by
    // its number. In the fourth all three universes count as number 1, the Art-Net one through its
    // ID 0, and the default type decides.
    const Case cases[] = {
        {"wizard names one off",
         {{"1 sACN", 0, 1}, {"Universe 1", 0, 2}, {"Universe 2", 0, 3}, {"Universe 3", 0, 4}},
         {"1", "2", "3", "4"},
         {"1 sACN", "Universe 1", "Universe 2", "Universe 3"}},
        {"a name without a number, by its ID",
         {{"Stage", 0, 3}, {"Universe 3", 0, 9}},
         {"3", P() + "Old 3"},
         {"Stage", "Stage"}},
        {"the name where no universe has the ID",
         {{"Stage", 0, 4}, {"Universe 3", 0, 9}},
         {"3"},
         {"Universe 3"}},
        {"Art-Net counted from 1, the default type first",
         {{"Art", 1, 0}, {"Net one", 2, 1}, {"sACN one", 0, 1}},
         {"1"},
         {"sACN one"}},
        {"another type where the default has none",
         {{"Art", 1, 0}, {"Art two", 1, 1}},
         {"U1", "U2", "U3"},
         {"Art", "Art two", ""}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClearShow();
        for (const auto& [name, type, id] : c.show)
        {
            AddUniverse(name, type, id);
        }
        tsPickUniverses& d = Make(import_test::Strings(c.imported));
        d.AutoMatch();
        EXPECT_EQ(d.pickedUniverses, import_test::Strings(c.targets));
        // Nothing is made in a show that has universes.
        EXPECT_EQ(tsUniverse::ShowUniverseList().size(), c.show.size());
        m_Dialog->Destroy();
        m_Dialog = nullptr;
        PumpEvents(10);
    }
}

// The names the program gives its universes, "N type", hold their number first: Auto Match
// pairs them too, and says how many rows it matched.
TEST_F(tsPickUniversesTest, AutoMatchPairsTheProgramsOwnNumberAndTypeNames)
{
    AddUniverse("2 sACN", 0, 2);
    // Art-Net ID 6 is number 7 to the user, so the ID and the name agree here.
    AddUniverse("7 Art-Net", 1, 6);
    AddUniverse("2 sACNx", 0, 5); // no type word: no number
    tsPickUniverses& d = Make(import_test::Strings({"2", "Universe 7", "9"}),
                              import_test::Strings({"", "", ""}));
    d.AutoMatch();
    EXPECT_EQ(d.pickedUniverses, (import_test::Strings({"2 sACN", "7 Art-Net", ""})));
    EXPECT_EQ(d.GetStatusLabel()->GetLabel(), "Auto Match: 2 of 3 imported universes matched");
    struct Case
    {
        const char* name;
        int number;
    };
    // Spaces around and between the parts are ignored. The number must come first and be followed
    // by one of the known type names, so "x2 sACN", "2 DMX" and a bare "sACN" all give -1.
    for (const Case c : {Case{"2 sACN", 2}, Case{" 12  Veldcast ", 12}, Case{"3 Art-Net", 3},
                         Case{"x2 sACN", -1}, Case{"2 DMX", -1}, Case{"sACN", -1}})
    {
        EXPECT_EQ(tsPickUniverses::ParseNumberAndType(c.name), c.number) << c.name;
    }
}

TEST_F(tsPickUniversesTest, MatchNeedsBothSelectionsAndAddUniversesWaitsForTheWizard)
{
    AddUniverse("Front", 0, 1);
    tsPickUniverses& d = Make(wxArrayString(1, "F"));
    // Nothing is selected yet, so this call gives the first box. The second call has only the
    // imported row and gives the other box; the third has both and makes the match.
    d.Match();
    d.GetImportedList()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    PumpEvents(10);
    EXPECT_EQ(d.GetStatusLabel()->GetLabel(), "Matched to: ");
    d.Match();
    d.GetAvailableList()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    d.Match();
    ASSERT_EQ(m_Sink.Shown().size(), 2u);
    EXPECT_EQ(m_Sink.Shown()[0].text, "No Imported Universe Selected");
    EXPECT_EQ(m_Sink.Shown()[1].text, "No Available Universe Selected");
    EXPECT_EQ(d.pickedUniverses, wxArrayString(1, "Front"));
    EXPECT_EQ(d.unknowUniverses, wxArrayString(1, P() + "F"));
    auto* add = dynamic_cast<wxButton*>(d.FindWindow(tsPickUniverses::AddUniversesId));
    ASSERT_NE(add, nullptr);
    // This test sets no addUniverses service, and without one the button is off.
    EXPECT_FALSE(add->IsEnabled());
}

TEST_F(tsPickUniversesTest, UniversesMadeStayAfterCancel)
{
    // Built by hand because Make would show the dialog without a modal loop, which this test
    // needs.
    m_Dialog = new tsPickUniverses(nullptr, "Pick Universes", wxArrayString(1, "Universe 4"),
                                   wxArrayString(1, ""), m_Pool.get());
    // The call is queued and runs once ShowModal is handling events, since EndModal needs a
    // running modal loop.
    m_Dialog->CallAfter(
        [this]
        {
            m_Dialog->AutoMatch();
            m_Dialog->EndModal(wxID_CANCEL);
        });
    EXPECT_EQ(m_Dialog->ShowModal(), wxID_CANCEL);
    // Cancel undoes neither the universe that was made nor the picked target.
    EXPECT_EQ(Show(), (std::vector<std::string>{"4 sACN/0/4"}));
    EXPECT_EQ(m_Dialog->pickedUniverses, wxArrayString(1, "4 sACN"));
}

TEST_F(tsPickUniversesTest, AddUniversesRunsTheProgramsWizardAndListsWhatItAdded)
{
    AddUniverse("Front", 0, 1);
    wxWindow* askedOver = nullptr;
    wxArrayString notes;
    std::pair<int, int> offer;
    // Stands in for the wizard: it records what it was asked, adds one universe and returns its
    // notes. The notes are captured by reference, so filling them later changes what the second
    // run returns.
    tsImportServices::Get().addUniverses = [&](wxWindow* parent, int count, int first)
    {
        askedOver = parent;
        offer = {count, first};
        AddUniverse("Added", 1, 5);
        return notes;
    };
    tsPickUniverses& d = Make(import_test::Strings({"F", "G"}), import_test::Strings({"", "Front"}));
    auto* add = dynamic_cast<wxButton*>(d.FindWindow(tsPickUniverses::AddUniversesId));
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(add->IsEnabled());
    ASSERT_EQ(d.GetAvailableList()->GetItemCount(), 1);
    d.AddUniverses();
    EXPECT_EQ(askedOver, &d);
    // F and G read as the letters 6 and 7, which the show lacks.
    EXPECT_EQ(offer, std::make_pair(2, 6));
    // The available list is filled again after the wizard returns, so the new universe can be
    // picked at once.
    ASSERT_EQ(d.GetAvailableList()->GetItemCount(), 2);
    EXPECT_EQ(Cell(d.GetAvailableList(), 1, 0), "Added");
    // The imported rows and their targets stay as they were.
    EXPECT_EQ(d.unknowUniverses, import_test::Strings({"F", "G"}));
    EXPECT_EQ(d.pickedUniverses, import_test::Strings({"", "Front"}));
    EXPECT_TRUE(m_Sink.Shown().empty());
    // What it made none for is named in a box.
    notes = import_test::Strings({"first", "second"});
    d.AddUniverses();
    ASSERT_EQ(m_Sink.Shown().size(), 1u);
    EXPECT_EQ(m_Sink.Shown()[0].text, "first\nsecond");
}

// The wizard offers the span of imported numbers the show has no universe of: its defaults then
// make exactly what the file lacks, each on the ID of its number.
TEST_F(tsPickUniversesTest, AddUniversesOffersTheImportedNumbersTheShowLacks)
{
    struct Case
    {
        const char* name;
        int type;
        std::vector<wxString> imported;
        std::pair<int, int> offer;
    };
    // Offers are count, then first number. In the gap case 3 and 8 are missing, so the span runs
    // from 3 to 8 and counts 6, although the show has 5. With nothing missing the offer falls back
    // to one universe and a first number of 0. Under the Art-Net default the two sACN universes do
    // not count, so 1 to 5 are offered.
    const Case cases[] = {
        {"1 to 16 into a show of 1",
         0,
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16"},
         {15, 2}},
        {"a gap the show fills", 0, {"U1", "U3", "U5", "Stage", "U8"}, {6, 3}},
        {"all there", 0, {"1", "5"}, {1, 0}},
        {"another default type", 1, {"1", "5"}, {5, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClearShow();
        gSettings.DefaultUniverseType = c.type;
        AddUniverse("1 sACN", 0, 1);
        AddUniverse("5 sACN", 0, 5);
        std::pair<int, int> offer;
        // Set anew on each pass, because it writes to the offer variable of that pass.
        tsImportServices::Get().addUniverses = [&](wxWindow*, int count, int first)
        {
            offer = {count, first};
            return wxArrayString();
        };
        tsPickUniverses& d = Make(import_test::Strings(c.imported));
        d.AddUniverses();
        EXPECT_EQ(offer, c.offer);
        m_Dialog->Destroy();
        m_Dialog = nullptr;
        PumpEvents(10);
    }
    gSettings.DefaultUniverseType = 0;
}
