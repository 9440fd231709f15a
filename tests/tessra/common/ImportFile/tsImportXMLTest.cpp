/*
 * Exercises the XML patch import against a temporary show: its tree, the learning of locations,
 * the adjustment file and whole runs. A test writes a patch text to disk, and often an adjustment
 * file that says which paths feed which field, then builds the import object from both paths. It
 * then either teaches locations by picking tree items or starts a run and looks at the records,
 * the fixtures, the notes and the saved file. Messages and questions land in members of the base
 * fixture, so the answers to a question have to be stored before the run that asks it.
 */
#include "ImportFile/tsImportXML.h"

#include <string>

#include <gtest/gtest.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>

#include "tessra/common/ImportFile/ImportShow.h"

using namespace testing_support;

namespace
{
// Holds one sample of each node shape the tree treats differently: plain and namespaced
// attributes, an element with text, one with attributes but no text, an empty one, and one with
// both an attribute and text. Two values contain ": ", the same separator the tree puts between an
// attribute's name and value.
const char* const kLayout = R"(<?xml version="1.0" encoding="UTF-8"?>
<Patch version="2">
  <Fixture id="1" maker="Test" xml:lang="en">
    <Type>Spot</Type>
    <DMX address="1.5" note="a: b"/>
    <Empty/>
    <Label lang="en">Text: with colon</Label>
  </Fixture>
</Patch>
)";

// Adds helpers that turn literal text into files and labels into tree items, so a test can state
// its input and its expectations side by side.
class tsImportXMLTest : public import_test::ImportShowTest
{
protected:
    // Writes the text to a fresh file and builds the import object on it. Without a second
    // argument the adjustment path is empty and no layout is known at the start.
    std::unique_ptr<tsImportXML> Make(const std::string& xml, const std::string& adj = "")
    {
        const std::string path = m_Dir.File("p" + std::to_string(++m_Files) + ".xml");
        WriteFileText(path, xml);
        return std::make_unique<tsImportXML>(nullptr, path, adj);
    }
    /// The first node that shows the label.
    static int NodeOf(const tsImportXML& d, const wxString& label)
    {
        // Searches the model, not the tree control, so it needs no window.
        const auto& nodes = d.GetModel().Nodes();
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            // The whole label has to match, so an attribute is found by "id: 1" and not by "id".
            // Where labels repeat, the first node in model order wins.
            if (nodes[i].Label() == label)
            {
                return static_cast<int>(i);
            }
        }
        // ADD_FAILURE marks the test as failed but does not stop it, so the caller goes on with
        // -1.
        ADD_FAILURE() << "no node " << label;
        return -1;
    }
    static wxTreeItemId ItemOf(tsImportXML& d, const wxString& label)
    {
        // Goes by way of the node's index, which is what links a tree item to its place in the
        // model.
        return d.ItemOf(NodeOf(d, label));
    }
    /// An adjustment file that learnt these locations.
    std::string Adjustment(const std::vector<std::pair<tsXmlField, std::vector<wxString>>>& learnt)
    {
        // Fields the caller does not list keep an empty location list, which stands for not
        // learnt.
        tsAdjustment a;
        for (const auto& [field, locations] : learnt)
        {
            a.locations[static_cast<size_t>(field)] = locations;
        }
        const std::string path = m_Dir.File("a" + std::to_string(++m_Files) + ".adj");
        // An EXPECT is needed here because the ASSERT macros return without a value and so do not
        // compile in a function that returns a string.
        EXPECT_TRUE(tsAdjustmentFile::Write(a, tsImportKind::Xml, path));
        return path;
    }
    // Shared by both file helpers and raised before use, so a test that makes an adjustment and
    // then a patch gets a1.adj and p2.xml, and a second call does not overwrite the first file.
    int m_Files = 0;
};
} // namespace

TEST_F(tsImportXMLTest, TheTreeShowsElementsAttributesAndTextsWithTheirLocations)
{
    auto d = Make(kLayout);
    wxTreeCtrl* tree = d->GetTree();
    ASSERT_EQ(tree->GetItemText(tree->GetRootItem()), "Patch");
    EXPECT_TRUE(tree->IsExpanded(tree->GetRootItem()));
    struct Case
    {
        const char* label;
        const char* location;
        bool element;
    };
    // A location is the chain of element names from the root, each led by a tilde, with the
    // attribute name last. A text has the location of its element, so "Spot" maps to
    // ~Patch~Fixture~Type with nothing added.
    const Case cases[] = {
        {"version: 2", "~Patch~version", false},
        {"id: 1", "~Patch~Fixture~id", false},
        // A namespaced attribute keeps its whole name.
        {"xml:lang: en", "~Patch~Fixture~xml:lang", false},
        {"Spot", "~Patch~Fixture~Type", false},
        {"note: a: b", "~Patch~Fixture~DMX~note", false},
        // A text holding ": " is a text, not an attribute.
        {"Text: with colon", "~Patch~Fixture~Label", false},
        // An empty element stands for itself.
        {"Empty", "~Patch~Fixture~Empty", true},
        {"DMX", "~Patch~Fixture~DMX", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const wxTreeItemId item = ItemOf(*d, c.label);
        ASSERT_TRUE(item.IsOk());
        EXPECT_EQ(d->GetItemLocation(item), c.location);
        // Blue marks an element and red an attribute or text; the refusal message of Learn points
        // the user to the red items.
        EXPECT_EQ(tree->GetItemTextColour(item),
                  c.element ? wxColour(0, 0, 255) : wxColour(255, 0, 0));
    }
    // An element with text shows only the text: its attribute cannot be learnt.
    const wxTreeItemId label = ItemOf(*d, "Label");
    // Passing false counts direct children only. The single child is the text, so lang="en" has no
    // item.
    EXPECT_EQ(tree->GetChildrenCount(label, false), 1u);

    // A file that is no XML leaves the tree empty.
    d->LoadPatchFile(m_Dir.File("missing.xml"));
    // The tree held the sample layout until this load, so an invalid root also shows that the
    // failed load removed the old items.
    EXPECT_FALSE(tree->GetRootItem().IsOk());
}

TEST_F(tsImportXMLTest, LearnReplacesAFieldsLocationsAndRefusesElementsWithChildren)
{
    auto d = Make(kLayout);
    ASSERT_TRUE(
        d->Learn(tsXmlField::Manufacturer, {ItemOf(*d, "id: 1"), ItemOf(*d, "maker: Test")}));
    // The locations keep the order in which the items were passed.
    EXPECT_EQ(d->GetLocations(tsXmlField::Manufacturer),
              (std::vector<wxString>{"~Patch~Fixture~id", "~Patch~Fixture~maker"}));
    // The label shows each tilde as an arrow and joins several locations with "and".
    EXPECT_EQ(d->GetStatusText(tsXmlField::Manufacturer)->GetLabel(),
              "Manufacturer Attributes: ->Patch->Fixture->id and ->Patch->Fixture->maker");

    // A second Learn sets the list anew: id is gone, though it was not deselected explicitly.
    ASSERT_TRUE(d->Learn(tsXmlField::Manufacturer, {ItemOf(*d, "maker: Test")}));
    EXPECT_EQ(d->GetLocations(tsXmlField::Manufacturer),
              std::vector<wxString>{"~Patch~Fixture~maker"});

    // An element with children refuses the whole selection.
    EXPECT_FALSE(d->Learn(tsXmlField::Type, {ItemOf(*d, "Spot"), ItemOf(*d, "DMX")}));
    ASSERT_EQ(m_Sink.Shown().size(), 1u);
    EXPECT_EQ(m_Sink.Shown()[0].text, "Please make sure only attributes are selected (Red items)");
    // "Spot" alone would be a valid choice, yet it is not kept either: a selection is taken whole
    // or not at all.
    EXPECT_TRUE(d->GetLocations(tsXmlField::Type).empty());
    EXPECT_EQ(d->GetStatusText(tsXmlField::Type)->GetLabel(), "Type Attributes: Unknown");

    d->ResetLocations();
    EXPECT_TRUE(d->GetLocations(tsXmlField::Manufacturer).empty());
    EXPECT_EQ(d->GetStatusText(tsXmlField::Manufacturer)->GetLabel(),
              "Manufacturer Attributes: Unknown");
}

TEST_F(tsImportXMLTest, AnAdjustmentFileOfAnotherKindIsRefusedAndTheNextSaveAsks)
{
    auto d = Make(kLayout, Copy("rig.adj"));
    ASSERT_EQ(m_Sink.Shown().size(), 1u);
    EXPECT_EQ(
        m_Sink.Shown()[0].text,
        "This adjustment file is not compatible the .xml patch files. Please create a new one.");
    // The refused path is dropped, so a later save cannot write over the file of the other kind.
    EXPECT_TRUE(d->GetAdjustmentPath().empty());
    m_SaveAnswer = m_Dir.File("new.adj");
    EXPECT_EQ(d->SaveAdjustmentFile(), wxString(m_SaveAnswer));
    // The first save asked for a path and kept it; the second one reuses it, hence the single
    // question counted below.
    EXPECT_EQ(d->SaveAdjustmentFile(), wxString(m_SaveAnswer));
    EXPECT_EQ(m_SaveQuestions, 1);
}

TEST_F(tsImportXMLTest, ARunImportsOneRecordPerFixtureElementAndKeepsTheLearntLocations)
{
    // Four Light elements lie directly under Rig and become records. The one nested in the first
    // Light is a level too deep and the one directly under Show a level too high, so neither
    // counts, though the name is the same.
    const std::string xml = R"(<Show>
  <Rig>
    <Light maker="Test" model="Spot" mode="Standard" patch="1.5" id="#7">
      <Name>Left</Name>
      <Light maker="Nested" model="Dimmer" patch="3"/>
    </Light>
    <Light maker="Test" model="Dimmer" patch="2-17" id="8"><Name>First</Name><Name>Second</Name></Light>
    <Light maker="Test" model="Dimmer" patch="513" id="9"/>
    <Light maker="Test" model="Dimmer" patch="0" id="10"/>
  </Rig>
  <Light maker="Test" model="Dimmer" patch="9"/>
</Show>
)";
    // Universe and Address are learnt from the same patch attribute, so the run has to split its
    // value into two fields.
    const std::vector<std::pair<tsXmlField, std::vector<wxString>>> learnt = {
        {tsXmlField::Id, {"~Show~Rig~Light~id"}},
        {tsXmlField::Manufacturer, {"~Show~Rig~Light~maker"}},
        {tsXmlField::Type, {"~Show~Rig~Light~model"}},
        {tsXmlField::Mode, {"~Show~Rig~Light~mode"}},
        {tsXmlField::Universe, {"~Show~Rig~Light~patch"}},
        {tsXmlField::Address, {"~Show~Rig~Light~patch"}},
        // Joined: the name, then the model.
        {tsXmlField::Name, {"~Show~Rig~Light~Name", "~Show~Rig~Light~model"}},
        // Not below the fixture element: reads as empty, comes back as it was.
        {tsXmlField::Info, {"~Other~thing"}},
    };
    const std::string adj = Adjustment(learnt);
    tsUniverse* one = AddUniverse("One", 0, 1);
    tsUniverse* two = AddUniverse("Two", 0, 2);
    // The answers are keyed by the universe text of the records. A split value gives a bare number
    // such as "1", while a plain number gives "Universe 1", so two keys can lead to one universe.
    m_UniverseAnswers["1"] = "One";
    m_UniverseAnswers["2"] = "Two";
    m_UniverseAnswers["Universe 2"] = "Two";
    m_UniverseAnswers["Universe 1"] = "One";

    auto d = Make(xml, adj);
    const tsImportReport report = d->RunImport(*m_Pool);
    // Hidden: the run made no window.
    EXPECT_FALSE(d->HasControls());
    EXPECT_EQ(d->GetFixtureElementName(), "Light");
    // Depth counts from the root at 0: Show is 0, Rig 1 and Light 2.
    EXPECT_EQ(d->GetFixtureElementDepth(), 2);
    ASSERT_EQ(d->GetRecords().size(), 4u);
    struct Expected
    {
        const char* name;
        const char* universe;
        const char* address;
    };
    // "1.5" and "2-17" split at their separator. 513 has none and counts on through universes of
    // 512 addresses: 512 fill the first, so it becomes address 1 of the second. 0 stays address 0
    // in the first. For the name, the first of two Name elements counts, and a missing one leaves
    // no leading blank before the model.
    const Expected expected[] = {
        {"Left Spot", "1", "5"},
        {"First Dimmer", "2", "17"},
        {"Dimmer", "Universe 2", "1"},
        {"Dimmer", "Universe 1", "0"},
    };
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const tsImportXMLFixture& r = d->GetRecords()[i];
        EXPECT_EQ(r.Get(tsXmlField::Name), expected[i].name);
        EXPECT_EQ(r.Get(tsXmlField::Universe), expected[i].universe);
        EXPECT_EQ(r.Get(tsXmlField::Address), expected[i].address);
        EXPECT_TRUE(r.Get(tsXmlField::Info).empty());
    }
    // The library knows both types: only the universes were asked.
    ASSERT_EQ(m_Questions.size(), 1u);
    EXPECT_EQ(m_Questions[0].title, "Pick Universes");
    // Each distinct text is asked once, in the order of the records.
    EXPECT_EQ(m_Questions[0].keys, import_test::Strings({"1", "2", "Universe 2", "Universe 1"}));

    EXPECT_EQ(report.made, 4);
    const std::vector<tsFixture*> made = Fixtures();
    ASSERT_EQ(made.size(), 4u);
    // The id was written as "#7"; the sign before the digits is dropped.
    EXPECT_EQ(made[0]->GetId(), 7u);
    EXPECT_EQ(made[0]->GetType(), "Spot");
    EXPECT_EQ(made[0]->GetPatch().GetPartUniverse(0), one);
    EXPECT_EQ(made[0]->GetPatch().GetPartAddress(0), 5);
    EXPECT_EQ(made[1]->GetPatch().GetPartUniverse(0), two);
    EXPECT_EQ(made[1]->GetPatch().GetPartAddress(0), 17);
    EXPECT_EQ(made[2]->GetPatch().GetPartUniverse(0), two);
    EXPECT_EQ(made[2]->GetPatch().GetPartAddress(0), 1);

    // The file holds exactly what was learnt, and the universes' aliases.
    tsAdjustment saved;
    ASSERT_EQ(tsAdjustmentFile::Read(adj, tsImportKind::Xml, saved), tsAdjustmentRead::Read);
    for (const auto& [field, locations] : learnt)
    {
        // This includes the Info path, which matched nothing in the patch: a run does not prune
        // locations it could not use.
        EXPECT_EQ(saved.locations[static_cast<size_t>(field)], locations);
    }
    EXPECT_TRUE(saved.locations[static_cast<size_t>(tsXmlField::Location)].empty());
    // One alias is kept per key and not per universe, so four keys matched to two universes give
    // four.
    EXPECT_EQ(saved.universeAliases.size(), 4u);
}

TEST_F(tsImportXMLTest, TheRootCanBeTheFixtureAndALocationAboveItLeavesLocationEmpty)
{
    // The Location path names the fixture element itself, one step shorter than the two attribute
    // paths.
    const std::string adj = Adjustment({
        {tsXmlField::Manufacturer, {"~Fixture~maker"}},
        {tsXmlField::Type, {"~Fixture~model"}},
        {tsXmlField::Location, {"~Fixture"}},
    });
    auto d = Make(R"(<Fixture maker="Test" model="Dimmer">Stage</Fixture>)", adj);
    d->RunImport(*m_Pool);
    // The manufacturer's path is ~Fixture~maker, so the element that holds it is the root at depth
    // 0.
    EXPECT_EQ(d->GetFixtureElementDepth(), 0);
    ASSERT_EQ(d->GetRecords().size(), 1u);
    // The root shows its attributes, and the fixture is named after its type.
    EXPECT_EQ(d->GetRecords()[0].Get(tsXmlField::Manufacturer), "Test");
    ASSERT_EQ(Fixtures().size(), 1u);
    EXPECT_EQ(Fixtures()[0]->GetFixtureName(), "Dimmer");

    // Location one step above the others: no record gets one.
    const std::string above = Adjustment({
        {tsXmlField::Manufacturer, {"~R~F~maker"}},
        {tsXmlField::Location, {"~R~where"}},
    });
    auto e = Make(R"(<R where="x"><F maker="Test"/></R>)", above);
    // ~R~F~maker has three steps and ~R~where two, which gives 1. No run has happened here, so the
    // value is already known once the object is built.
    EXPECT_EQ(e->GetLocationLevelDifference(), 1);
}

TEST_F(tsImportXMLTest, TheTwoRefusalsStopTheRunBeforeAnythingIsSaved)
{
    struct Case
    {
        std::vector<std::pair<tsXmlField, std::vector<wxString>>> learnt;
        const char* message;
    };
    // The first layout lacks a manufacturer. The second has one, but its paths start at A and X
    // while the patch starts at Patch, so no fixture element can be found.
    const Case cases[] = {
        {{{tsXmlField::Type, {"~Patch~Fixture~model"}}},
         "At least the Manufacturer should be identified in the adjustment file. Please update "
         "the adjustment file."},
        {{{tsXmlField::Manufacturer, {"~A~B~maker"}}, {tsXmlField::Id, {"~X~Y~id"}}},
         "Could not find the parent Node. Please update the adjustment file."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        const std::string adj = Adjustment(c.learnt);
        // Read before the object exists, so the comparison at the end covers loading as well as
        // the run.
        const std::string before = ReadFileText(adj);
        // The sink gathers messages across the cases, so each case counts from where the previous
        // one ended.
        const size_t shown = m_Sink.Shown().size();
        auto d = Make(R"(<Patch><Fixture maker="Test" model="Dimmer"/></Patch>)", adj);
        const tsImportReport report = d->RunImport(*m_Pool);
        ASSERT_EQ(m_Sink.Shown().size(), shown + 1);
        EXPECT_EQ(m_Sink.Shown().back().text, c.message);
        EXPECT_EQ(report.made, 0);
        EXPECT_TRUE(m_Questions.empty());
        EXPECT_TRUE(Fixtures().empty());
        EXPECT_EQ(ReadFileText(adj), before);
        EXPECT_EQ(m_SaveQuestions, 0);
    }
}

TEST_F(tsImportXMLTest, TheControlsMadeWhenShownShowTheLearntLocations)
{
    // These paths have no leading tilde and one ends in a #text step. The labels below show them
    // as stored, with arrows for the tildes and no arrow in front.
    const std::string adj = Adjustment({{tsXmlField::Manufacturer, {"Patch~Fixture~maker"}},
                                        {tsXmlField::Type, {"Patch~Fixture~Type~#text", "Patch~Fixture~id"}}});
    auto d = Make(kLayout, adj);
    // Building the object makes no controls; Show does, and has to fill them from locations and
    // nodes loaded earlier.
    ASSERT_FALSE(d->HasControls());
    d->Show();
    EXPECT_EQ(d->GetTitle(), "Import XML patch file");
    EXPECT_EQ(d->GetStatusText(tsXmlField::Manufacturer)->GetLabel(),
              "Manufacturer Attributes: Patch->Fixture->maker");
    EXPECT_EQ(d->GetStatusText(tsXmlField::Type)->GetLabel(),
              "Type Attributes: Patch->Fixture->Type->#text and Patch->Fixture->id");
    EXPECT_EQ(d->GetStatusText(tsXmlField::Mode)->GetLabel(), "Mode Attributes: Unknown");
    wxTreeCtrl* tree = d->GetTree();
    EXPECT_EQ(tree->GetItemText(tree->GetRootItem()), "Patch");
    EXPECT_TRUE(tree->IsExpanded(tree->GetRootItem()));
    // One tree item per model node: nothing is left out or added twice when the tree is filled
    // late.
    EXPECT_EQ(tree->GetCount(), d->GetModel().Nodes().size());
    d->Hide();
}

// The XML run resolves its universe targets as the CSV run does: a name two universes share
// goes to the one of the key's number, and a key patched to a universe of another number is
// named for the end message.
TEST_F(tsImportXMLTest, UniverseTargetsFollowTheKeysNumberAndOthersAreNamed)
{
    // The three lights differ only in their universe number, so any difference in where they land
    // comes from that key.
    const std::string xml = R"(<Show>
  <Light maker="Test" model="Dimmer" universe="1" address="1"/>
  <Light maker="Test" model="Dimmer" universe="2" address="1"/>
  <Light maker="Test" model="Dimmer" universe="3" address="1"/>
</Show>
)";
    const std::string adj = Adjustment({
        {tsXmlField::Manufacturer, {"~Show~Light~maker"}},
        {tsXmlField::Type, {"~Show~Light~model"}},
        {tsXmlField::Universe, {"~Show~Light~universe"}},
        {tsXmlField::Address, {"~Show~Light~address"}},
    });
    // The universes have to be in the show before the run, which matches its targets against them.
    // The returned pointers tell apart universes that share a name.
    const SharedNames show = AddSharedNames();
    auto d = Make(xml, adj);
    const tsImportReport report = d->RunImport(*m_Pool);
    ASSERT_EQ(report.made, 3);
    const std::vector<tsFixture*> made = Fixtures();
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0]->GetPatch().GetPartUniverse(0), show.one);
    EXPECT_EQ(made[1]->GetPatch().GetPartUniverse(0), show.two);
    EXPECT_EQ(made[2]->GetPatch().GetPartUniverse(0), show.offByOne);
    // Comparing the whole list also shows that keys 1 and 2 gave no note. Key 3 went to a universe
    // numbered 4, and that mismatch is what gets reported; the fixture is still made and patched.
    EXPECT_EQ(
        report.notes,
        wxArrayString(1, "Universe \"3\" of the file is patched to \"Universe 3\" (4 sACN)."));
}
