/*
 * Checks that trackers survive the trip into XML nodes and back, with the status as the one value
 * that is deliberately not restored. A tracker with distinctive values is saved under a section
 * node, whose attributes are then inspected or loaded into a new tracker. Whole lists travel from
 * one controller to another on a second pool, and both are saved again so that their texts can be
 * compared. Loading a list happens inside a bulk change of the pool, so the receiving controller's
 * list is read after that change ends.
 */
#include "TessraObjects/Tracking/tsPSNTrackerXml.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include "Object/kbPool.h"
#include "TessraObjects/Tracking/tsPSNController.h"
#include "TessraObjects/Tracking/tsPSNTracker.h"
#include "support/WxTest.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_ts_p_s_n_tracker_xml_test
{

namespace
{
// A tracker with a value of its own in every field.
std::unique_ptr<tsPSNTracker> Busy(std::uint32_t id)
{
    auto t = std::make_unique<tsPSNTracker>(id);
    // Holds a non-ASCII letter, quotes and angle brackets, which XML text must encode or escape.
    t->SetName("Sängerin \"A\" <1>");
    t->SetDescription("PSN Tracker");
    t->SetSystem("Stage & Rig");
    // The vector parts need no more than two decimals and are exact in binary, so the tests can
    // compare them for equality after a trip through text.
    t->SetPosition({1.25f, -2.5f, 3.0f});
    t->SetSpeed({0.5f, 0.0f, -0.75f});
    t->SetOrientation({90.0f, 180.0f, -45.5f});
    t->SetAcceleration({0.25f, 0.5f, 0.75f});
    t->SetTarget({10.0f, 20.0f, 30.0f});
    // Above 2^31 on purpose: the file form is signed, so this becomes 4000000000 - 4294967296 =
    // -294967296.
    t->SetTimeStamp(4000000000u);
    t->SetValidity(0.625f);
    t->SetPlanColour({10, 200, 30});
    t->SetPlan({-120.5f, 64.0f});
    t->SetStatus(static_cast<std::uint32_t>(tsPSNTrackerStatus::Moving));
    return t;
}

const wxXmlNode* Child(const wxXmlNode* node, const char* name)
{
    // Looks at direct children and takes the first match. "Position" occurs under both Data and
    // Plan_view, so the caller has to pass the right parent.
    for (const wxXmlNode* c = node->GetChildren(); c != nullptr; c = c->GetNext())
    {
        if (c->GetName() == name)
        {
            return c;
        }
    }
    return nullptr;
}

class tsPSNTrackerXmlTest : public ::testing::Test
{
protected:
    void SetUp() override { testing_support::EnsureWxBase(); }
    // The body runs before the members are destroyed, so the pool is emptied while the controller
    // is still attached.
    ~tsPSNTrackerXmlTest() override { m_Pool.Clear(true, true); }

    kbPool m_Pool;
    // Declared after the pool it points to, so it is built later and destroyed earlier.
    tsPSNController m_Psn{&m_Pool};
};
} // namespace

TEST_F(tsPSNTrackerXmlTest, ElementCarriesEveryPropertyByCategory)
{
    wxXmlNode section(wxXML_ELEMENT_NODE, "PSNTrackers");
    // The temporary tracker is gone after this statement; the nodes must hold their own copies of
    // its values.
    tsPSNTrackerXml::Save(*Busy(7), &section);
    const wxXmlNode* e = section.GetChildren();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetName(), "PSNTracker");
    const wxXmlNode* generic = Child(e, "Generic");
    const wxXmlNode* data = Child(e, "Data");
    const wxXmlNode* plan = Child(e, "Plan_view");
    ASSERT_NE(generic, nullptr);
    ASSERT_NE(data, nullptr);
    ASSERT_NE(plan, nullptr);
    // The property's label is "Tracker ID", but an XML attribute name cannot contain a space, so
    // an underscore stands in.
    EXPECT_EQ(generic->GetAttribute("Tracker_ID"), "7");
    EXPECT_EQ(generic->GetAttribute("System"), "Stage & Rig");
    EXPECT_EQ(generic->GetAttribute("Status"), "3");
    // Unsigned values above 2^31 take the object model's signed file form.
    EXPECT_EQ(data->GetAttribute("Time_Stamp"), "-294967296");
    const wxXmlNode* position = Child(data, "Position");
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->GetAttribute("x"), "1.25");
    EXPECT_EQ(position->GetAttribute("z"), "3.00");
    const wxXmlNode* planPosition = Child(plan, "Position");
    ASSERT_NE(planPosition, nullptr);
    // The plan position has two coordinates, unlike the vectors under Data.
    EXPECT_FALSE(planPosition->HasAttribute("z"));
    EXPECT_TRUE(plan->HasAttribute("Color"));
}

TEST_F(tsPSNTrackerXmlTest, LoadGivesBackEveryValueAsLoadedFromFile)
{
    const auto saved = Busy(12);
    wxXmlNode section(wxXML_ELEMENT_NODE, "PSNTrackers");
    tsPSNTrackerXml::Save(*saved, &section);
    const auto t = tsPSNTrackerXml::Load(*section.GetChildren());
    EXPECT_EQ(t->TrackerId(), 12u);
    EXPECT_EQ(t->Name(), saved->Name());
    EXPECT_EQ(t->System(), saved->System());
    EXPECT_EQ(t->Description(), "PSN Tracker");
    EXPECT_EQ(t->Position(), saved->Position());
    EXPECT_EQ(t->Speed(), saved->Speed());
    EXPECT_EQ(t->Orientation(), saved->Orientation());
    EXPECT_EQ(t->Acceleration(), saved->Acceleration());
    EXPECT_EQ(t->Target(), saved->Target());
    // The signed text -294967296 has to wrap back to the unsigned value.
    EXPECT_EQ(t->TimeStamp(), 4000000000u);
    EXPECT_FLOAT_EQ(t->Validity(), 0.625f);
    EXPECT_EQ(t->PlanColour(), saved->PlanColour());
    EXPECT_EQ(t->Plan(), saved->Plan());
    // Saved as Moving, so a loader that took the status from the file would give 3 here.
    EXPECT_EQ(t->Status(), static_cast<std::uint32_t>(tsPSNTrackerStatus::LoadedFromFile));
    EXPECT_EQ(t->Age(), 0);
    // The loaded values differ from a new tracker's defaults, yet they must not count as pending
    // changes.
    EXPECT_FALSE(t->ClearChangedFlags());
}

TEST_F(tsPSNTrackerXmlTest, EveryStatusInAFileLoadsAsLoadedFromFile)
{
    // Covers known numbers, an unknown one, an empty value and text that is no number.
    for (const char* status : {"0", "1", "2", "3", "99", "", "x"})
    {
        SCOPED_TRACE(status);
        wxXmlNode element(wxXML_ELEMENT_NODE, "PSNTracker");
        // The parent given here takes ownership, so the node is never deleted by hand. Data and
        // Plan_view are left out, which the loader has to accept.
        auto* generic = new wxXmlNode(&element, wxXML_ELEMENT_NODE, "Generic");
        generic->AddAttribute("Tracker_ID", "4");
        generic->AddAttribute("Status", status);
        const auto t = tsPSNTrackerXml::Load(element);
        EXPECT_EQ(t->TrackerId(), 4u);
        EXPECT_EQ(t->Status(), 0u);
    }
}

TEST_F(tsPSNTrackerXmlTest, SectionRoundTripsTheControllersListInOrder)
{
    // Neither sorted nor unique, so a loader that sorts by ID or merges equal IDs would fail.
    for (std::uint32_t id : {5u, 2u, 5u})
    {
        m_Psn.AddTracker(Busy(id));
    }
    wxXmlNode first(wxXML_ELEMENT_NODE, "PSNTrackers");
    tsPSNTrackerXml::SaveTrackers(m_Psn, &first);

    // Other children are skipped; two trackers with the same ID both come back.
    new wxXmlNode(&first, wxXML_ELEMENT_NODE, "Note");
    kbPool loadedPool;
    tsPSNController loaded(&loadedPool);
    // As the show reader loads: one bulk change of the pool.
    loadedPool.BeginUpdate();
    // The count covers trackers alone: the section has four children, and the note is not counted.
    EXPECT_EQ(tsPSNTrackerXml::LoadTrackers(first, loaded), 3u);
    loadedPool.EndUpdate();
    ASSERT_EQ(loaded.Trackers().size(), 3u);
    std::vector<std::uint32_t> ids;
    for (const tsPSNTracker* t : loaded.Trackers())
    {
        ids.push_back(t->TrackerId());
    }
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{5, 2, 5}));

    // Saved again, only the status differs: it is "loaded from file" now.
    for (tsPSNTracker* t : m_Psn.Trackers())
    {
        // The originals still say Moving while the loaded ones say 0; without this the two texts
        // would differ.
        t->SetStatus(0);
    }
    wxXmlNode expected(wxXML_ELEMENT_NODE, "PSNTrackers");
    tsPSNTrackerXml::SaveTrackers(m_Psn, &expected);
    wxXmlNode again(wxXML_ELEMENT_NODE, "PSNTrackers");
    tsPSNTrackerXml::SaveTrackers(loaded, &again);
    wxXmlDocument a;
    // The document deletes its root, so it gets a heap copy and not the node on the stack.
    a.SetRoot(new wxXmlNode(expected));
    wxXmlDocument b;
    b.SetRoot(new wxXmlNode(again));
    wxStringOutputStream textA;
    wxStringOutputStream textB;
    a.Save(textA);
    b.Save(textB);
    EXPECT_EQ(textA.GetString(), textB.GetString());
    // The controller drops its list before the pool is emptied, so it keeps no pointers to
    // trackers that are gone.
    loaded.AttachPool(nullptr);
    loadedPool.Clear(false, true);
}

} // namespace objects_ts_p_s_n_tracker_xml_test
