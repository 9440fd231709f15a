// Output port cells in a real property grid (Xvfb).
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/propgrid/propgrid.h>

#include "BasePortGrid.h"
#include "TessraObjects/Ports/tsOutputPortProperty.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_output_port_grid_test
{

namespace
{
using Port = tsOutputPortProperty;

// An empty subclass gives these tests their own suite name while the grid, the node and the
// message boxes come from the shared fixture.
class OutputPortGrid : public port_show::GridShow
{
};

// RDM mode -1 stands for a port without an RDM mode and is set after Init, so the start does not
// depend on what Init chooses. Tests that need the RDM cell pass 0 or more.
void Make(Port& port, int generation, int rdmMode = -1, kbObjectWithProperties* owner = nullptr)
{
    port.Init(owner, "Output 1", "Port1", generation, 0, true, 0);
    port.Rdm().SetMode(rdmMode);
}
} // namespace

TEST_F(OutputPortGrid, CellsShownByModeAndGeneration)
{
    struct Case
    {
        const char* name;
        int generation;
        int mode;
        int rdmMode;
        std::set<std::string> shown;
    };
    // Three things decide what is shown. The mode brings the source cells: none for disabled and
    // out zero, one for single, two or more for the others. The generation adds resend and hold
    // from 2 on and the tertiary source at 3. The RDM cell needs an RDM mode of at least 0, an
    // output mode with sources and generation 2 or later, so the first and third case do not show
    // it although they set RDM mode 1.
    const std::vector<Case> cases = {
        {"disabled", 3, Port::Disabled, 1, {"Output Mode", "Alias"}},
        {"out zero, generation 1", 1, Port::OutZero, -1, {"Output Mode", "Rate", "Alias"}},
        {"single, generation 1 has no resend or hold",
         1,
         Port::Single,
         1,
         {"Output Mode", "Primary", "Rate", "Alias"}},
        {"single, generation 2 without RDM mode",
         2,
         Port::Single,
         -1,
         {"Output Mode", "Primary", "Rate", "Resend", "Hold", "Alias"}},
        {"single, generation 2 with RDM mode",
         2,
         Port::Single,
         2,
         {"Output Mode", "Primary", "Rate", "Resend", "Hold", "RDM Mode", "Alias"}},
        {"priority, generation 2 has no tertiary",
         2,
         Port::Priority,
         -1,
         {"Output Mode", "Primary", "Secondary", "Rate", "Resend", "Hold", "Alias"}},
        {"HTP, generation 3",
         3,
         Port::Htp,
         -1,
         {"Output Mode", "Primary", "Secondary", "Tertiary", "Rate", "Resend", "Hold", "Alias"}},
        {"dual custom, generation 1",
         1,
         Port::DualCustom,
         -1,
         {"Output Mode", "Primary", "Secondary", "Dual Custom", "Rate", "Alias"}},
        {"softpatch, generation 3",
         3,
         Port::Softpatch,
         0,
         {"Output Mode", "Primary", "Secondary", "Tertiary", "Softpatch", "Rate", "Resend", "Hold",
          "RDM Mode", "Alias"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Port port;
        Make(port, c.generation, c.rdmMode);
        port.EditSettings().mode = c.mode;
        wxPGProperty* root = port.AddPropertyToPropertyGrid(m_Grid);
        // The number of children is the same in each case. Cells that do not apply are hidden and
        // not left out, so the Cell constants work as fixed indexes into the root.
        ASSERT_EQ(static_cast<unsigned int>(Port::CellCount), root->GetChildCount());
        EXPECT_EQ(c.shown, Shown(root));
        EXPECT_EQ(port.GetValueText(), root->GetValueAsString());
        // Empties the grid while the port still exists, so the next case starts without these
        // cells.
        m_Grid->Clear();
    }
}

TEST_F(OutputPortGrid, ModesOfferedByGeneration)
{
    struct Case
    {
        int generation;
        bool ltp;
        bool dualCustom;
    };
    // LTP disappears at generation 3 and dual custom already at generation 2. The four modes in
    // the inner loop have to be offered at each generation.
    const Case cases[] = {{1, true, true}, {2, true, false}, {3, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.generation);
        Port port;
        Make(port, c.generation);
        wxPGProperty* root = port.AddPropertyToPropertyGrid(nullptr);
        const wxPGChoices& modes = root->Item(Port::CellOutputMode)->GetChoices();
        // Index looks for the value of a choice, not for its position, and gives a negative number
        // when the value is missing.
        EXPECT_EQ(c.ltp, modes.Index(Port::Ltp) >= 0);
        EXPECT_EQ(c.dualCustom, modes.Index(Port::DualCustom) >= 0);
        for (int mode : {Port::Disabled, Port::OutZero, Port::Single, Port::Softpatch})
        {
            EXPECT_TRUE(modes.Index(mode) >= 0) << mode;
        }
        // Without a grid nobody else owns the property, so the test deletes it. The reference to
        // its choices ends here too, which is why this comes last.
        delete root;
    }
}

TEST_F(OutputPortGrid, EditsReachThePortAndTheCells)
{
    // The universe has a name before the cells are made, so the edits below can use "Stage (5
    // sACN)" and the value text can show "Stage".
    tsUniverse::FindOrCreate(5, 0)->SetName("Stage");
    Port port;
    // The owner node is needed for the membership checks, and generation 3 with RDM mode 0 makes
    // the resend, hold and RDM cells available once the mode is Single.
    Make(port, 3, 0, &m_Node);
    wxPGProperty* root = port.AddPropertyToPropertyGrid(m_Grid);
    auto cell = [&](int index) { return root->Item(static_cast<unsigned int>(index)); };

    Edit(port, cell(Port::CellOutputMode), wxVariant(static_cast<long>(Port::Single)));
    EXPECT_EQ(Port::Single, port.Settings().mode);
    EXPECT_TRUE(Shown(root).count("Primary"));

    Edit(port, cell(Port::CellPrimary), wxVariant(wxString("Stage (5 sACN)")));
    EXPECT_EQ(5, port.Settings().number[0]);
    EXPECT_EQ(0, port.Settings().type[0]);
    EXPECT_TRUE(IsMember(5, 0));
    EXPECT_EQ("Single | Stage", root->GetValueAsString());

    // A cell also accepts the short form of a universe. The port has to leave sACN 5 before the
    // check on Art-Net 7 means anything: the node must be in the new universe and no longer in the
    // old one.
    Edit(port, cell(Port::CellPrimary), wxVariant(wxString("a7")));
    EXPECT_EQ(7, port.Settings().number[0]);
    EXPECT_EQ(1, port.Settings().type[0]);
    EXPECT_FALSE(IsMember(5, 0)) << "the old universe is left";
    EXPECT_TRUE(IsMember(7, 1));
    Edit(port, cell(Port::CellPrimary), wxVariant(wxString("not a universe")));
    EXPECT_EQ(7, port.Settings().number[0]) << "a text that does not parse keeps the universe";
    EXPECT_TRUE(IsMember(7, 1)) << "and the node stays in it";
    // Exactly one box also proves that the valid edits before this one raised no warning.
    ASSERT_EQ(1u, m_Boxes.Shown().size());
    EXPECT_EQ("Warning", m_Boxes.Shown()[0].caption);

    Edit(port, cell(Port::CellRate), wxVariant(static_cast<long>(25)));
    EXPECT_EQ(25, port.Settings().rate);
    Edit(port, cell(Port::CellHold), wxVariant(static_cast<long>(600)));
    EXPECT_EQ(600, port.Settings().hold);
    Edit(port, cell(Port::CellRdmMode), wxVariant(static_cast<long>(2)));
    EXPECT_EQ(2, port.Rdm().GetMode());
    Edit(port, cell(Port::CellResend), wxVariant(wxString("Stage (5 sACN)")));
    EXPECT_EQ(5, port.Settings().resendNumber);
    EXPECT_TRUE(root->GetValueAsString().EndsWith(" | Resend as Stage"));
    Edit(port, cell(Port::CellAlias), wxVariant(wxString("Truss")));
    EXPECT_EQ("Output 1 (Truss)", root->GetLabel());
    EXPECT_EQ("Truss", port.GetAlias());

    // Editing the root takes a shortcut for the whole port, and the cells have to follow: the mode
    // cell changes its text and the secondary source appears.
    Edit(port, root, wxVariant(wxString("p,s5,s6")));
    EXPECT_EQ(Port::Priority, port.Settings().mode);
    EXPECT_EQ("Priority", cell(Port::CellOutputMode)->GetValueAsString());
    EXPECT_TRUE(Shown(root).count("Secondary"));
    EXPECT_EQ(port.GetValueText(), root->GetValueAsString());

    // Disabling hides everything but the mode and the alias, including the cells that were filled
    // in above.
    Edit(port, cell(Port::CellOutputMode), wxVariant(static_cast<long>(Port::Disabled)));
    EXPECT_EQ((std::set<std::string>{"Output Mode", "Alias"}), Shown(root));
    EXPECT_EQ("Disabled", root->GetValueAsString());

    kbStringProperty other;
    // A cell made without a grid belongs to the caller.
    std::unique_ptr<wxPGProperty> loose(other.AddPropertyToPropertyGrid(nullptr));
    // The property belongs to a different object and is no cell of this port, so the port must
    // refuse it and not take over its value.
    EXPECT_FALSE(port.SetValueFromPGProperty(loose.get(), nullptr));
}

TEST_F(OutputPortGrid, SeveralPortsShowWhereTheyDiffer)
{
    struct Case
    {
        const char* name;
        const char* shortcut;
        int rate;
        int differingCell; ///< -1: nothing differs
    };
    // The number is the index of the one cell that differs. With -1 no index matches in the loop
    // below, so each cell has to keep a definite value.
    const Case cases[] = {
        {"same settings", "h,s1,s2", 0, -1},
        {"other secondary", "h,s1,s3", 0, Port::CellSecondary},
        {"other rate", "h,s1,s2", 25, Port::CellRate},
        {"other mode", "p,s1,s2", 0, Port::CellOutputMode},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Port first;
        Make(first, 2);
        first.SetFromShortcut("h,s1,s2");
        Port second;
        Make(second, 2);
        second.SetFromShortcut(c.shortcut);
        // Set for each case: 0 has to equal the rate that the first port never had changed,
        // otherwise "same settings" would already differ.
        second.EditSettings().rate = c.rate;
        wxPGProperty* root = first.AddPropertyToPropertyGrid(m_Grid);
        // The cells come from the first port, and the second one is laid over them. A value that
        // both share stays, and one that differs becomes unspecified, which also makes the root
        // unspecified.
        second.UpdatePGProperty(root);
        EXPECT_EQ(c.differingCell >= 0, root->IsValueUnspecified());
        for (int i = 0; i < Port::CellCount; ++i)
        {
            EXPECT_EQ(i == c.differingCell,
                      root->Item(static_cast<unsigned int>(i))->IsValueUnspecified())
                << Port::CellName(i);
        }
        // When the modes differ there is no common set of cells to offer, so only the mode itself
        // stays visible, not even the alias.
        if (c.differingCell == Port::CellOutputMode)
        {
            EXPECT_EQ((std::set<std::string>{"Output Mode"}), Shown(root));
        }
        m_Grid->Clear();
    }
}

} // namespace objects_output_port_grid_test
