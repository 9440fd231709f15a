// Port cells in a real property grid (Xvfb).
#include <memory>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/propgrid/propgrid.h>

#include "BasePortGrid.h"
#include "TessraObjects/Ports/tsBidirectionalPortProperty.h"
#include "TessraObjects/Ports/tsInputPortProperty.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_bidirectional_port_grid_test
{

namespace
{
using Port = tsBidirectionalPortProperty;
using Settings = tsBidirectionalPortSettings;

// Adds nothing to the shared fixture; the name gives the tests here their own suite.
class PortGrid : public port_show::GridShow
{
};

// Optional cells a port may offer. All are off by default, so a case names just the ones it turns
// on.
struct Offers
{
    bool statusLed = false;
    bool redundant = false;
    bool serialLed = false;
};

// Sets up a port without a parent, ready for its cells to be made. RDM mode -1 keeps the "RDM
// Mode" cell hidden; a case that wants it sets another mode afterwards. The offers are set before
// the cells are built, since they decide which of them show.
void Make(Port& port, int generation, Offers offers = {})
{
    port.Init(nullptr, "Port 1", "Port1", generation, 0, true, 0);
    port.Rdm().SetMode(-1);
    port.m_OfferStatusLed = offers.statusLed;
    port.m_OfferRedundantBackup = offers.redundant;
    port.m_OfferSerialLed = offers.serialLed;
}
} // namespace

TEST_F(PortGrid, BidirectionalCellsByTypeAndMode)
{
    struct Case
    {
        const char* name;
        int generation;
        Offers offers;
        int rdmMode;
        std::function<void(Settings&)> set;
        // Labels of the visible cells. As a set it checks which cells show, not their order.
        std::set<std::string> shown;
    };
    // Makes a setter for an output port in the given mode. The mode is captured by value because
    // the setter runs long after this call has returned.
    auto output = [](int mode)
    {
        return [mode](Settings& v)
        {
            v.portType = Port::TypeOutput;
            v.mode = mode;
        };
    };
    // The rows are best read against each other. Enabled outputs show "Resend" in generations 2
    // and 3 but not in 1, and "Tertiary" shows for HTP in generation 3 but not for priority. An
    // offer alone is not enough: the new port and the Lumora port are offered a status LED and
    // still show no cell for it.
    const std::vector<Case> cases = {
        {"new port", 2, {.statusLed = true}, -1, [](Settings&) {}, {"Type", "Alias"}},
        {"input disabled on sACN keeps the priority",
         2,
         {},
         -1,
         [](Settings& v)
         {
             v.portType = Port::TypeInput;
             // The input mode is left as Init made it, which is disabled: that hides the universe,
             // but not the priority.
             v.input.type = 0;
         },
         {"Type", "Alias", "Input Mode", "Priority"}},
        {"input normal on Art-Net",
         2,
         {},
         -1,
         [](Settings& v)
         {
             v.portType = Port::TypeInput;
             v.input.mode = 1;
             // Type 1 is Art-Net, which trades the priority cell for the unicast address.
             v.input.type = 1;
         },
         {"Type", "Alias", "Input Mode", "Universe", "Unicast IP Address"}},
        {"output disabled with backup offered",
         2,
         {.redundant = true},
         -1,
         output(0),
         {"Type", "Alias", "Output Mode", "Redundant DMX Backup"}},
        {"output single generation 1",
         1,
         {},
         -1,
         output(Port::Single),
         {"Type", "Alias", "Output Mode", "Primary", "Rate", "Hold"}},
        {"output HTP generation 3 with RDM",
         3,
         {},
         1,
         output(Port::Htp),
         {"Type", "Alias", "Output Mode", "Primary", "Secondary", "Tertiary", "Rate", "Resend",
          "RDM Mode", "Hold"}},
        {"output priority generation 3 has no tertiary",
         3,
         {},
         -1,
         output(Port::Priority),
         {"Type", "Alias", "Output Mode", "Primary", "Secondary", "Rate", "Resend", "Hold"}},
        {"output dual custom",
         1,
         {},
         -1,
         output(Port::DualCustom),
         {"Type", "Alias", "Output Mode", "Primary", "Secondary", "Dual Custom", "Rate", "Hold"}},
        {"output softpatch with status LED address",
         2,
         {.statusLed = true},
         -1,
         [](Settings& v)
         {
             v.portType = Port::TypeOutput;
             v.mode = Port::Softpatch;
             // LED mode 2 brings up the address cell, where mode 1 in the next row brings up the
             // colour cell.
             v.led.mode = 2;
         },
         {"Type", "Alias", "Output Mode", "Primary", "Secondary", "Softpatch", "Rate", "Resend",
          "Hold", "Status LED Mode", "Status LED Address"}},
        {"serial LED with merge",
         3,
         {.statusLed = true},
         -1,
         [](Settings& v)
         {
             v.portType = Port::TypeSerialLed;
             v.led.mode = 1;
         },
         {"Type", "Alias", "Serial LED Mode", "Primary", "Secondary", "Tertiary", "Hold",
          "Softpatch", "Status LED Mode", "Status LED Colour"}},
        {"lumora",
         2,
         {.statusLed = true},
         -1,
         [](Settings& v) { v.portType = Port::TypeLumora; },
         {"Type", "Alias", "Area ID"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Grid->Clear();
        Port port;
        Make(port, c.generation, c.offers);
        // Replaces the -1 from Make, so this has to follow it.
        port.Rdm().SetMode(c.rdmMode);
        c.set(port.EditSettings());
        wxPGProperty* root = port.AddPropertyToPropertyGrid(m_Grid);
        ASSERT_NE(nullptr, root);
        // The full set of cells is made for each type and mode, and those that don't apply are
        // hidden. That keeps the Cell constants valid as child indices.
        ASSERT_EQ(static_cast<unsigned int>(Port::CellCount), root->GetChildCount());
        EXPECT_EQ(c.shown, Shown(root));
        EXPECT_FALSE(root->IsExpanded());
        EXPECT_EQ(port.GetValueText(), root->GetValueAsString());
        // Takes the cells out of the grid while the port they were made from is still alive; it
        // goes at the end of this pass.
        m_Grid->Clear();
    }
}

// One port goes through a chain of edits, each starting from the state the last one left, so the
// steps can't be reordered freely.
TEST_F(PortGrid, BidirectionalEdits)
{
    tsUniverse::FindOrCreate(5, 0)->SetName("Stage");
    Port port;
    Make(port, 2);
    // Switched on so that the change to OutZero below can be seen to switch it off.
    port.Rdm().SetActive(true);
    wxPGProperty* root = port.AddPropertyToPropertyGrid(m_Grid);
    auto cell = [&](int index) { return root->Item(static_cast<unsigned int>(index)); };

    Edit(port, cell(Port::CellType), wxVariant(static_cast<long>(Port::TypeOutput)));
    EXPECT_EQ(Port::TypeOutput, port.Settings().portType);
    EXPECT_TRUE(Shown(root).count("Output Mode"));
    EXPECT_TRUE(port.TakeOverPort().IsOutputActive());

    Edit(port, cell(Port::CellOutputMode), wxVariant(static_cast<long>(Port::OutZero)));
    EXPECT_EQ(Port::OutZero, port.Settings().mode);
    // The stored rate is not the frame count: 30 is what the cell shows as "33 Fps".
    EXPECT_EQ(30, port.Settings().rate) << "out zero runs at 33 fps";
    EXPECT_FALSE(port.Rdm().IsActive());
    EXPECT_EQ("33 Fps", cell(Port::CellRate)->GetValueAsString());

    Edit(port, cell(Port::CellOutputMode), wxVariant(static_cast<long>(Port::Single)));
    // The cell takes the full text with number and protocol, while the port's own text shows just
    // the name.
    Edit(port, cell(Port::CellPrimary), wxVariant(wxString("Stage (5 sACN)")));
    EXPECT_EQ(5, port.Settings().number[0]);
    EXPECT_EQ("Output | Single | Stage", root->GetValueAsString());

    // Priority, softpatch and unicast are hidden for a single output, yet edits to them still
    // reach the settings. 300 is clamped to 255.
    Edit(port, cell(Port::CellPriority), wxVariant(wxString("300")));
    EXPECT_EQ(255, port.Settings().input.priority);
    Edit(port, cell(Port::CellSoftpatch), wxVariant(wxString("Patch A")));
    EXPECT_EQ("Patch A", port.GetSoftpatchName());
    Edit(port, cell(Port::CellUnicast), wxVariant(wxString("10.0.0.9")));
    EXPECT_EQ("10.0.0.9", port.GetUnicastAddress());
    Edit(port, cell(Port::CellAlias), wxVariant(wxString("Truss")));
    EXPECT_EQ("Port 1 (Truss)", root->GetLabel());
    EXPECT_TRUE(port.IsChangedByGrid());

    // A shortcut typed into the port's own row sets several settings at once: input, backup, sACN
    // 5. The child cells have to follow, which the input mode cell shows.
    Edit(port, root, wxVariant(wxString("i,b,s5")));
    EXPECT_EQ(Port::TypeInput, port.Settings().portType);
    EXPECT_EQ("Input | Backup | Stage", root->GetValueAsString());
    EXPECT_EQ("Backup", cell(Port::CellInputMode)->GetValueAsString());

    Edit(port, cell(Port::CellType), wxVariant(static_cast<long>(Port::TypeDisabled)));
    EXPECT_EQ("Disabled", root->GetValueAsString()) << "a disabled port shows its own text";
    EXPECT_EQ((std::set<std::string>{"Type", "Alias"}), Shown(root));

    kbStringProperty other;
    // A cell made without a grid belongs to the caller.
    std::unique_ptr<wxPGProperty> loose(other.AddPropertyToPropertyGrid(nullptr));
    // A cell that is not one of the port's own is refused.
    EXPECT_FALSE(port.SetValueFromPGProperty(loose.get(), nullptr));
}

TEST_F(PortGrid, OutputModeDisabledOfferedOnlyToPortsBuiltAsOutputs)
{
    for (bool builtAsOutput : {false, true})
    {
        SCOPED_TRACE(builtAsOutput);
        Port port;
        Make(port, 2);
        // Set before the cells are made, because the list of modes is fixed by the type the port
        // has at that moment.
        port.EditSettings().portType = builtAsOutput ? Port::TypeOutput : Port::TypeInput;
        wxPGProperty* root = port.AddPropertyToPropertyGrid(nullptr);
        const wxPGChoices& modes = root->Item(Port::CellOutputMode)->GetChoices();
        EXPECT_EQ(builtAsOutput, modes.Index(Port::Disabled) >= 0);
        EXPECT_TRUE(modes.Index(Port::Ltp) >= 0);
        // Dual custom is not on offer for this generation 2 port; the cell table above uses it
        // with generation 1.
        EXPECT_FALSE(modes.Index(Port::DualCustom) >= 0);
        // Made without a grid, so the test owns the root. Deleting it takes the children along,
        // and with them the choices that modes refers to.
        delete root;
    }
}

// Further ports are laid over the cells of the first. A cell whose value differs becomes
// unspecified, and so does the root, while cells that agree keep their value.
TEST_F(PortGrid, SeveralPortsShowWhereTheyDiffer)
{
    Port first;
    Make(first, 2);
    first.SetFromShortcut("o,h,s1,s2");
    Port same;
    Make(same, 2);
    same.SetFromShortcut("o,h,s1,s2");
    Port otherSecondary;
    Make(otherSecondary, 2);
    otherSecondary.SetFromShortcut("o,h,s1,s3");
    Port input;
    Make(input, 2);
    input.SetFromShortcut("i,n,s1");

    wxPGProperty* root = first.AddPropertyToPropertyGrid(m_Grid);
    same.UpdatePGProperty(root);
    EXPECT_FALSE(root->IsValueUnspecified());
    otherSecondary.UpdatePGProperty(root);
    EXPECT_TRUE(root->Item(Port::CellSecondary)->IsValueUnspecified());
    EXPECT_FALSE(root->Item(Port::CellPrimary)->IsValueUnspecified());
    EXPECT_TRUE(root->IsValueUnspecified());

    // Starts over with new cells, since the old ones already carry the unspecified marks. The old
    // root is gone after this and must be fetched again.
    m_Grid->Clear();
    root = first.AddPropertyToPropertyGrid(m_Grid);
    input.UpdatePGProperty(root);
    EXPECT_TRUE(root->Item(Port::CellType)->IsValueUnspecified());
    // With differing types no other cell applies to both ports, and even the alias is hidden.
    EXPECT_EQ((std::set<std::string>{"Type"}), Shown(root));
}

TEST_F(PortGrid, InputPortCells)
{
    tsUniverse::FindOrCreate(5, 0)->SetName("Stage");
    tsInputPortProperty port;
    port.Init(nullptr, "Input 1", "Input1", 2, 0, 0);
    wxPGProperty* root = port.AddPropertyToPropertyGrid(m_Grid);
    // The cells are reached by position below: 0 mode, 1 universe, 2 priority, 3 alias.
    ASSERT_EQ(4u, root->GetChildCount());
    EXPECT_EQ((std::set<std::string>{"Mode", "Alias"}), Shown(root)) << "disabled hides the rest";

    Edit(port, root, wxVariant(wxString("n,s5")));
    EXPECT_EQ("Normal | Stage", root->GetValueAsString());
    EXPECT_EQ((std::set<std::string>{"Mode", "Universe", "Priority", "Alias"}), Shown(root));
    EXPECT_EQ("Stage (5 sACN)", root->Item(1)->GetValueAsString());

    struct Case
    {
        const char* typed;
        int priority;
    };
    // A text that is no number is refused with a word, the priority kept.
    const Case cases[] = {{"300", 255}, {"-5", 0}, {"Default (100)", 100}, {"x", 100}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        // The record of message boxes keeps growing, so the count before the edit is taken off to
        // see what this edit raised.
        const std::size_t boxes = m_Boxes.Shown().size();
        Edit(port, root->Item(2), wxVariant(wxString(c.typed)));
        EXPECT_EQ(c.priority, port.Settings().priority);
        EXPECT_EQ(m_Boxes.Shown().size() - boxes, c.typed == std::string("x") ? 1u : 0u);
        if (c.typed != std::string("x"))
        {
            EXPECT_EQ(std::to_string(c.priority), root->Item(2)->GetValueAsString().ToStdString());
        }
    }

    // Art-Net 3: the type changes with the universe, and the priority cell goes away.
    Edit(port, root->Item(1), wxVariant(wxString("a3")));
    EXPECT_EQ(1, port.Settings().type);
    EXPECT_EQ((std::set<std::string>{"Mode", "Universe", "Alias"}), Shown(root))
        << "no priority for Art-Net";
    Edit(port, root->Item(3), wxVariant(wxString("Desk")));
    EXPECT_EQ("Input 1 (Desk)", root->GetLabel());

    tsInputPortProperty other;
    other.Init(nullptr, "Input 2", "Input2", 2, 0, 1);
    other.SetFromShortcut("b,a3");
    // Only the mode cell is passed, not the root. Normal against backup leaves it unspecified, and
    // the root above it follows.
    other.UpdatePGProperty(root->Item(0));
    EXPECT_TRUE(root->Item(0)->IsValueUnspecified());
    EXPECT_TRUE(root->IsValueUnspecified());
}

} // namespace objects_bidirectional_port_grid_test
