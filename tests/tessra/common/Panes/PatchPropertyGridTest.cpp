/*
 * Checks the patch cells of a property grid in both directions: patch texts set from code must
 * show up in the cells, and edits of the cells must reach the fixture's patch and the universe's
 * list of fixtures. SetUp first points the static universe services at the test's own pool and
 * list, and then makes universe 7 and node 20, which the patch texts refer to. A test adds
 * fixtures to the pool, shows them in the grid and looks the cells up by name. TearDown clears the
 * grid before the objects go and then takes the static hooks out again.
 */
#include "TessraObjects/Patch/tsPatchProperty.h"

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/propgrid/props.h>

#include "TessraObjects/Patch/tsMultiPatchProperty.h"
#include "Object/kbPool.h"
#include "Panes/tsPropertyGridWithPool.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Fixtures/tsFixtureShowContext.h"
#include "TessraObjects/Nodes/tsNodePortShell.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "TessraObjects/Universes/tsUniverseServices.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "Settings/tsGlobals.h"
#include "support/WxTest.h"

namespace
{
// The patch cells in the program's grid, over the show's own universes and nodes.
class PatchPropertyGridTest : public testing_support::WxGuiTest
{
protected:
    void SetUp() override
    {
        WxGuiTest::SetUp();
        if (IsSkipped())
        {
            return;
        }
        gSettings.LogEnable = false;
        gSettings.DefaultUniverseType = 0;
        gSettings.ArtNetHex = false;
        gSettings.OnlyAllowValidPatch = true;
        // Saved before anything is replaced. The copy below is changed in two places and keeps the
        // other services as they were.
        m_Saved = tsUniverse::Services();
        tsUniverseServices services = m_Saved;
        services.pool = &m_Pool;
        services.appendToUniverseList = [this](tsUniverse* u)
        {
            // A universe may be in the list only once. A second attempt returns false and leaves
            // the list unchanged.
            if (std::find(m_List.begin(), m_List.end(), u) != m_List.end())
            {
                return false;
            }
            m_List.push_back(u);
            return true;
        };
        tsUniverse::SetServices(services);
        tsUniverse::SetShowUniverses(&m_List);
        m_Context = std::make_unique<tsFixtureShowContext>(&m_Pool);
        tsFixtureContext::Install(m_Context.get());

        // Has to come after the services are set, so that the universe lands in this test's pool
        // and list. The arguments are the number and the type: 7 of type 0 is what the patch texts
        // call "s7".
        tsUniverse* stage = tsUniverse::FindOrCreate(7, 0);
        ASSERT_NE(stage, nullptr);
        stage->SetName("Stage");
        auto* node = new tsVEKNode;
        node->SetId(20);
        node->SetName("Rig");
        // The node's two ports have the indexes 0 and 1. In a patch text they are A and B, and in
        // the cells Port 1 and Port 2.
        node->Ports().Add(std::make_unique<tsNodePortShell>(0, tsNodePortShell::Output));
        node->Ports().Add(std::make_unique<tsNodePortShell>(1, tsNodePortShell::Output));
        m_Pool.Add(node);

        m_Frame = new wxFrame(nullptr, wxID_ANY, "patch", wxDefaultPosition, wxSize(500, 700));
        m_Grid = new tsPropertyGridWithPool(m_Frame, &m_Pool);
        gPropertyGrid = m_Grid;
        m_Frame->Show();
    }
    void TearDown() override
    {
        // The objects go while the grid that listens to them is alive.
        if (m_Grid != nullptr)
        {
            m_Grid->ClearObjects();
        }
        // A universe leaves the list before it goes, as the show's universes do.
        const kbObjectWithPropertiesPool objects = m_Pool.GetObjects();
        // Walks the copy taken above, because Remove changes the pool during the loop.
        for (kbObjectWithProperties* object : objects)
        {
            if (dynamic_cast<tsUniverse*>(object) != nullptr)
            {
                m_List.erase(std::remove(m_List.begin(), m_List.end(), object), m_List.end());
                m_Pool.Remove(object, false, true, true);
            }
        }
        m_Pool.Clear(false, true);
        // The context is a member and is destroyed only after TearDown, so the global pointer to
        // it is cleared while it still exists.
        tsFixtureContext::Install(nullptr);
        if (m_Frame != nullptr)
        {
            m_Frame->Destroy();
            // A frame is not deleted inside Destroy but later, from the event loop. Pumping events
            // lets that happen before the services are put back.
            testing_support::PumpEvents();
        }
        tsUniverse::SetShowUniverses(nullptr);
        // The context is made after the services were saved, so it tells whether m_Saved holds the
        // real ones. After a skipped SetUp this keeps an empty set from being installed.
        if (m_Context != nullptr)
        {
            tsUniverse::SetServices(m_Saved);
        }
        gSettings.OnlyAllowValidPatch = false;
    }

    // The texts used here are "-" for no patch, "s7.10" for address 10 of sACN universe 7, "a2.1"
    // for address 1 of Art-Net universe 2, and "20.B.3" for address 3 on the second port of node
    // 20.
    tsFixture& Fixture(const wxString& patch)
    {
        auto* f = new tsFixture;
        m_Pool.Add(f);
        EXPECT_TRUE(f->GetPatch().SetPatchTexts(patch, nullptr)) << patch;
        return *f;
    }
    // Rebuilds the cells, so cell pointers fetched earlier must not be used afterwards. That is
    // why the helpers below look a cell up by name on each call.
    void ShowOnly(tsFixture& f)
    {
        m_Grid->ClearObjects();
        m_Grid->AddObject(&f);
        m_Grid->UpdateView();
    }
    wxPGProperty* Top(tsFixture& f) { return m_Grid->GetPropertyByName(f.GetPatch().GetName()); }
    wxPGProperty* Part(tsFixture& f)
    {
        return m_Grid->GetPropertyByName(f.GetPatch().GetName() + ".All");
    }
    // The cells are nested three deep: the patch, its part "All", and the five cells below that.
    wxPGProperty* Sub(tsFixture& f, const char* name)
    {
        return m_Grid->GetPropertyByName(f.GetPatch().GetName() + ".All." + name);
    }
    // Looks at the cell's own hidden flag, so it does not matter whether the cell is scrolled into
    // view.
    static bool Shown(const wxPGProperty* cell) { return cell->HasFlag(wxPG_PROP_HIDDEN) == 0; }
    // SetValue alone changes just the cell. ApplyEdit then passes the value on to the fixture, as
    // after an edit by the user.
    void Edit(wxPGProperty* cell, const wxVariant& value)
    {
        cell->SetValue(value);
        m_Grid->ApplyEdit(cell);
    }

    kbPool m_Pool;
    kbObjectWithPropertiesPool m_List;
    std::unique_ptr<tsFixtureShowContext> m_Context;
    tsUniverseServices m_Saved;
    wxFrame* m_Frame = nullptr;
    tsPropertyGridWithPool* m_Grid = nullptr;
};

// The flags in the case tables are in this order, and the loops pair them by index.
const char* const kSubCells[] = {"Patch Mode", "Universe", "Node ID", "Port", "Address"};

// Each row follows the one before it, so hiding after showing is covered too.
TEST_F(PatchPropertyGridTest, SubCellsOfTheModeAreShownWithThePartsValues)
{
    tsFixture& f = Fixture("-");
    ShowOnly(f);
    ASSERT_NE(Part(f), nullptr);
    for (const char* name : kSubCells)
    {
        ASSERT_NE(Sub(f, name), nullptr) << name;
    }
    EXPECT_EQ(Part(f)->GetChildCount(), 5u);

    struct Case
    {
        const char* text;
        bool shown[5]; // mode, universe, node, port, address
        const char* partText;
        const char* universe;
        const char* node;
        const char* address;
    };
    // Cells that a mode does not use keep their last text. The second "-" row therefore still
    // expects "Stage (7 sACN)", "20 Rig" and 3 from the rows before it, so the rows cannot be
    // reordered.
    const Case cases[] = {
        {"-", {true, false, false, false, false}, "Unpatched", "- None", "", ""},
        {"s7.10", {true, true, false, false, true}, "Stage.10", "Stage (7 sACN)", "", "10"},
        {"20.B.3", {true, false, true, true, true}, "Node Id 20 Port 2.3", "Stage (7 sACN)",
         "20 Rig", "3"},
        {"-", {true, false, false, false, false}, "Unpatched", "Stage (7 sACN)", "20 Rig", "3"},
        {"a2.1", {true, true, false, false, true}, "2 Art-Net.1", "2 Art-Net (2 Art-Net)", "20 Rig",
         "1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The top cell is passed along, so the existing cells are updated in place. The first
        // round of checks covers that, and the second one, after ShowOnly, covers cells built anew
        // from the part.
        ASSERT_TRUE(f.GetPatch().SetPatchTexts(c.text, nullptr, Top(f)));
        for (size_t i = 0; i < 5; ++i)
        {
            EXPECT_EQ(Shown(Sub(f, kSubCells[i])), c.shown[i]) << kSubCells[i];
        }
        EXPECT_EQ(Part(f)->GetValueAsString(), c.partText);
        EXPECT_EQ(Sub(f, "Patch Mode")->GetValue().GetLong(), f.GetPatch().GetPart(0)->m_Mode);
        // Cells are rebuilt from the part as the grid does for a new selection.
        ShowOnly(f);
        EXPECT_EQ(Sub(f, "Universe")->GetValueAsString(), c.universe);
        EXPECT_EQ(Sub(f, "Node ID")->GetValueAsString(), c.node);
        EXPECT_EQ(Sub(f, "Address")->GetValueAsString(), c.address);
        for (size_t i = 0; i < 5; ++i)
        {
            EXPECT_EQ(Shown(Sub(f, kSubCells[i])), c.shown[i]) << "rebuilt " << kSubCells[i];
        }
    }

    // A mode without a meaning changes no visibility.
    f.GetPatch().GetPart(0)->SetSubValue(wxVariant(7L), tsPatchProperty::SubPatchMode);
    // SetSubValue changed only the part, so the cells have to be refreshed from it. They must stay
    // as the last row, a universe patch, left them.
    f.GetPatch().GetPart(0)->RefreshGridCells(Part(f));
    EXPECT_TRUE(Shown(Sub(f, "Universe")));
    EXPECT_FALSE(Shown(Sub(f, "Node ID")));
}

TEST_F(PatchPropertyGridTest, AnEditOfEachSubCellReachesThePatch)
{
    tsFixture& f = Fixture("-");
    ShowOnly(f);
    // Held through the whole test, so each edit has to change this same part and not replace it.
    tsPatchProperty& part = *f.GetPatch().GetPart(0);

    // Mode 0 patches by universe and address, mode 1 by node and port. The address cell belongs to
    // both.
    Edit(Sub(f, "Patch Mode"), wxVariant(0L));
    EXPECT_EQ(part.m_Mode, 0);
    EXPECT_TRUE(Shown(Sub(f, "Universe")));
    EXPECT_TRUE(Shown(Sub(f, "Address")));

    Edit(Sub(f, "Universe"), wxVariant("Stage (7 sACN)"));
    EXPECT_EQ(part.m_UniverseType, 0);
    EXPECT_EQ(part.m_Universe, 7);
    tsUniverse* stage = tsUniverse::Find(7, 0);
    ASSERT_NE(stage, nullptr);
    auto inStage = [&]
    {
        // The list is fetched again on each call, so the check sees the fixture join and later
        // leave.
        const kbObjectWithPropertiesPool patched = stage->GetFixtures();
        return std::find(patched.begin(), patched.end(), &f) != patched.end();
    };
    EXPECT_TRUE(inStage()) << "the choice joins its universe";

    Edit(Sub(f, "Address"), wxVariant("12"));
    EXPECT_EQ(part.m_Address, 12);
    EXPECT_EQ(Part(f)->GetValueAsString(), "Stage.12");
    Edit(Sub(f, "Address"), wxVariant("600"));
    EXPECT_EQ(part.m_Address, 12) << "refused by the range check";

    Edit(Sub(f, "Universe"), wxVariant("- None"));
    EXPECT_EQ(part.m_Universe, -1);
    EXPECT_EQ(part.m_UniverseType, -1);
    EXPECT_FALSE(inStage()) << "none takes the fixture out";
    EXPECT_EQ(Sub(f, "Universe")->GetValueAsString(), "- None");

    Edit(Sub(f, "Patch Mode"), wxVariant(1L));
    EXPECT_EQ(part.m_Mode, 1);
    EXPECT_TRUE(Shown(Sub(f, "Node ID")));
    EXPECT_FALSE(Shown(Sub(f, "Universe")));
    Edit(Sub(f, "Node ID"), wxVariant("20 Rig"));
    EXPECT_EQ(part.m_NodeId, 20);
    const wxPGChoices& ports = Sub(f, "Port")->GetChoices();
    // Stops the test here if the count is wrong, because the next lines read entry 2.
    ASSERT_EQ(ports.GetCount(), 3u) << "an empty choice and the node's two ports";
    EXPECT_EQ(ports.GetLabel(2), "Port 2");
    // The label counts from 1 and the value from 0, so the edit below passes 1 to choose Port 2.
    EXPECT_EQ(ports.GetValue(2), 1);

    Edit(Sub(f, "Port"), wxVariant(1L));
    EXPECT_EQ(part.m_Port, 1);
    // The 12 was entered while patched by universe. It has survived the choice of no universe and
    // the change of mode.
    EXPECT_EQ(Part(f)->GetValueAsString(), "Node Id 20 Port 2.12");

    // The part cell takes a patch text; the top cell a comma-separated one.
    Edit(Part(f), wxVariant("s3.4"));
    // SetUp made universe 7 only, so number 3 exists here because the typed text brought it in.
    EXPECT_EQ(part.GetDisplayText(), tsUniverse::Find(3, 0)->GetName() + ".4");
    EXPECT_EQ(Part(f)->GetValueAsString(), "s3.4") << "the typed text stays";
    EXPECT_EQ(Sub(f, "Address")->GetValueAsString(), "4");
    Edit(Top(f), wxVariant("s7.100"));
    EXPECT_EQ(part.m_Universe, 7);
    EXPECT_EQ(part.m_Address, 100);
    // An edit of the top cell rewrites the part cell, and the "s3.4" typed there gives way to the
    // display text.
    EXPECT_EQ(Part(f)->GetValueAsString(), "Stage.100");
}

// Two fixtures shown together: the cells where the second differs become unspecified.
TEST_F(PatchPropertyGridTest, CellsOfASecondFixtureThatDifferAreUnspecified)
{
    struct Case
    {
        const char* second;
        bool unspecified[6]; // part, mode, universe, node, port, address
        bool universeShown;
    };
    // If the modes differ, the part and mode cells become unspecified and the cells below are not
    // compared: "20.A.10" leaves node and port alone. If the modes agree, the differing cell is
    // marked and the part cell is not, as with the address of "s7.11".
    const Case cases[] = {
        {"s7.10", {false, false, false, false, false, false}, true},
        {"s7.11", {false, false, false, false, false, true}, true},
        {"s8.10", {false, false, true, false, false, false}, true},
        {"20.A.10", {true, true, false, false, false, false}, false},
        {"-", {true, true, false, false, false, false}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.second);
        tsFixture& a = Fixture("s7.10");
        tsFixture& b = Fixture(c.second);
        m_Grid->ClearObjects();
        // The first fixture added supplies the values and the second is merged into the same
        // cells, so looking them up through a's patch covers both.
        m_Grid->AddObject(&a);
        m_Grid->AddObject(&b);
        m_Grid->UpdateView();
        const wxPGProperty* cells[] = {Part(a),          Sub(a, "Patch Mode"), Sub(a, "Universe"),
                                       Sub(a, "Node ID"), Sub(a, "Port"),       Sub(a, "Address")};
        for (size_t i = 0; i < 6; ++i)
        {
            ASSERT_NE(cells[i], nullptr);
            EXPECT_EQ(cells[i]->IsValueUnspecified(), c.unspecified[i]) << i;
        }
        EXPECT_EQ(Shown(Sub(a, "Universe")), c.universeShown);
        // The grid listens to the fixtures, so it lets go of them before they leave the pool.
        // Without the removal each row would leave two more fixtures behind.
        m_Grid->ClearObjects();
        m_Pool.Remove(&a, false, true, true);
        m_Pool.Remove(&b, false, true, true);
    }
}

// A patch applied from code reaches the grid that shows the fixture, and no other grid view.
TEST_F(PatchPropertyGridTest, PatchTextsFromCodeRefreshTheShownFixtureOnly)
{
    tsFixture& shown = Fixture("s7.10");
    tsFixture& other = Fixture("s7.20");
    ShowOnly(shown);
    const unsigned int cells = m_Grid->GetRoot()->GetChildCount();
    ASSERT_FALSE(Sub(shown, "Address")->IsValueUnspecified());

    // No cell is passed here, so the grid has to work out for itself whether the fixture is shown.
    // This one is not, so no cell may change or be added.
    ASSERT_TRUE(other.GetPatch().SetPatchTexts("s7.30", nullptr));
    EXPECT_FALSE(Sub(shown, "Address")->IsValueUnspecified()) << "not shown: not merged";
    EXPECT_EQ(m_Grid->GetRoot()->GetChildCount(), cells);

    ASSERT_TRUE(shown.GetPatch().SetPatchTexts("s7.40", nullptr));
    // Without a cell to update, the shown address is marked unspecified and does not take the new
    // 40. Passing the top cell, as the first test does, updates the cells instead.
    EXPECT_TRUE(Sub(shown, "Address")->IsValueUnspecified()) << "the shown cell is out of date";
}
} // namespace
