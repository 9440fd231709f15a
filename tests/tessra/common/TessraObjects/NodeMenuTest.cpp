// The maker's devices' context menu: its entries by selection, status and generation, the
// port output views, the read-only show, Replace Node with its port transfer, and the node's
// rows of the HTML report.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/event.h>
#include <wx/menu.h>

#include "Object/kbColorProperty.h"
#include "TessraObjects/Nodes/tsVEKNodeAmbryZel.h"
#include "TessraObjects/Nodes/tsVEKNodeMenu.h"
#include "TessraObjects/Nodes/tsVEKNodeV1.h"
#include "TessraObjects/Switches/tsVEKSwitchZel.h"
#include "TessraObjects/Ports/tsBasePortProperty.h"
#include "TessraObjects/Ports/tsInputPortProperty.h"
#include "VEKNodeProgramTestKit.h"
#include "support/ScriptedMessageSink.h"
#include "support/WxTest.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_node_menu_test
{

using namespace node_program_test;

namespace
{
/// A model with one input and then one output port, both disabled when new.
class InputOutputNode : public tsVEKNodeV2
{
public:
    // The order matters to the transfer tests: the input has index 0 and the output index 1. Both
    // start disabled, so both are free to take over an old port.
    InputOutputNode()
    {
        SetItemType("VEK Tessra nodeio");
        m_In.Init(this, "Port 1", wxString(), 2, 0x200, 0);
        AddProperty(&m_In);
        m_Out.Init(this, "Port 2", wxString(), 2, 0x200, true, 1);
        AddProperty(&m_Out);
    }
    tsInputPortProperty m_In;
    tsOutputPortProperty m_Out;
};

/// Says when it is deleted.
class WatchedBidirectionalNode : public BidirectionalNodeV2
{
public:
    // The flag is held by reference and written by the destructor, so it must outlive the node,
    // also where the deletion is put off.
    explicit WatchedBidirectionalNode(bool& deleted) : BidirectionalNodeV2(2), m_Deleted(deleted) {}
    ~WatchedBidirectionalNode() override { m_Deleted = true; }

private:
    bool& m_Deleted;
};

// A plain copy of one menu item, so that a test can look at it after the menu itself is gone.
struct Entry
{
    int id;
    // The visible text only: GetItemLabelText leaves out mnemonic marks and shortcut keys.
    wxString label;
    bool enabled;
    std::vector<Entry> submenu;
};

// Copies the items in menu order and goes down into each submenu. Nothing is skipped, so a
// separator would count as an entry and shift the indexes the tests use.
std::vector<Entry> Entries(const wxMenu& menu)
{
    std::vector<Entry> entries;
    for (const wxMenuItem* item : menu.GetMenuItems())
    {
        Entry entry{item->GetId(), item->GetItemLabelText(), item->IsEnabled(), {}};
        if (const wxMenu* sub = item->GetSubMenu())
        {
            entry.submenu = Entries(*sub);
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Builds a new menu on each call, so the result shows the node's selection, status and services at
// that moment.
std::vector<Entry> MenuOf(tsVEKNode& node)
{
    wxMenu menu;
    node.AddMenuItems(&menu);
    return Entries(menu);
}

// Top level only; the ports of View Output do not appear here.
std::vector<int> Ids(const std::vector<Entry>& entries)
{
    std::vector<int> ids;
    for (const Entry& e : entries)
    {
        ids.push_back(e.id);
    }
    return ids;
}

// Compares the whole label, at the top level only. The pointer leads into the given vector, so
// with a temporary it may only be compared with null in the same expression.
const Entry* Find(const std::vector<Entry>& entries, const wxString& label)
{
    for (const Entry& e : entries)
    {
        if (e.label == label)
        {
            return &e;
        }
    }
    return nullptr;
}

/// The test devices' ports become the node's port list too (the models do it themselves).
template <class Node> Node& Listed(Node& node, int ports)
{
    for (int i = 0; i < ports; ++i)
    {
        node.Ports().Add(node.Port(i));
    }
    return node;
}

void SetText(tsVEKNode& node, const wxString& label, const wxString& text)
{
    // The cast gives null both for a missing label and for a property of another type. The
    // assertion then leaves this helper only, and the calling test goes on.
    auto* property = dynamic_cast<kbStringProperty*>(node.FindPropertyByLabel(label));
    ASSERT_NE(nullptr, property) << label;
    property->SetValue(text);
}

kbColorProperty& ColourOf(tsVEKNode& node)
{
    auto* property = dynamic_cast<kbColorProperty*>(node.FindPropertyByLabel("Color"));
    EXPECT_NE(nullptr, property);
    // ASSERT needs a function returning void, so a missing colour is reported by EXPECT and the
    // caller gets this shared property instead of a null reference.
    static kbColorProperty none;
    return property != nullptr ? *property : none;
}

// Hands the command straight to the node as a click would. No menu is built, so a command reaches
// the handler even where its entry would be disabled or absent.
void Command(tsVEKNode& node, int id, void* window = nullptr)
{
    wxCommandEvent event(wxEVT_MENU, id);
    node.OnMenuCommand(event, window);
}

class NodeMenu : public NodeProgramTestBase
{
protected:
    void SetUp() override
    {
        NodeProgramTestBase::SetUp();
        if (!testing_support::EnsureWxGui(&m_Why))
        {
            // A skip during set-up also keeps the test body from running.
            GTEST_SKIP() << m_Why; // menus need the toolkit's display
        }
    }
    std::string m_Why;
};

TEST_F(NodeMenu, EntriesFollowSelectionStatusAndGeneration)
{
    NodeV2 node(2);
    Listed(node, 2);
    // An unselected node offers only the removal of lost items.
    EXPECT_EQ(std::vector<int>{tsNetworkItem::RemoveLostCommandId}, Ids(MenuOf(node)));
    node.SetSelected(true, false);
    // The order is checked as well, since the rest of the test reads entries by index: Replace
    // Node is 1 and Partially Save is 5.
    const std::vector<int> offline{
        tsNetworkItem::RemoveLostCommandId,   tsVEKNodeMenu::ReplaceNodeCommandId,
        tsVEKNodeMenu::SaveTemplateCommandId, tsVEKNodeMenu::LoadTemplateCommandId,
        tsVEKNodeMenu::DuplicateCommandId,    tsVEKNodeMenu::PartialSaveCommandId,
        tsVEKNodeMenu::DisableRdmCommandId};
    SetText(node, "Software Version", "2.07"); // it could show its outputs, were it online
    for (int status : {tsNetworkItemStatus::LoadedFromFile, tsNetworkItemStatus::Offline,
                       tsNetworkItemStatus::Lost})
    {
        node.SetStatus(status);
        EXPECT_EQ(offline, Ids(MenuOf(node))) << status;
    }
    // Being online adds four entries behind the seven above: the three programming commands at 7
    // to 9 and View Output at 10.
    const std::vector<Entry> entries = [&] { return MenuOf(Online(node)); }();
    ASSERT_EQ(offline.size() + 4, entries.size());
    EXPECT_EQ(tsVEKNodeMenu::UpdateSettingsCommandId, entries[7].id);
    EXPECT_EQ(tsVEKNodeMenu::SetIpAddressCommandId, entries[8].id);
    EXPECT_EQ(tsVEKNodeMenu::UpdateFirmwareCommandId, entries[9].id);
    EXPECT_EQ("Replace Node", entries[1].label);
    EXPECT_FALSE(entries[1].enabled) << "no wizard in the program to choose the new model";
    tsVEKNode::NodeServices().replaceNodeWizard =
        [](tsVEKNode&, wxWindow*, const wxString&) -> tsVEKNode* { return nullptr; };
    // The entry is always listed; the wizard service decides only whether it is enabled, and it is
    // asked each time a menu is built.
    EXPECT_TRUE(MenuOf(node)[1].enabled);
    EXPECT_EQ("Partially Save", entries[5].label);
    ASSERT_EQ("View Output", entries[10].label);

    // One entry per port; a port that is no active output is listed, disabled.
    node.Port(1).Init(&node, "Port 2", wxString(), 2, 0x200, false, 1);
    const std::vector<Entry> ports = MenuOf(node)[10].submenu;
    ASSERT_EQ(2u, ports.size());
    EXPECT_EQ(tsVEKNodeMenu::FirstViewPortCommandId, ports[0].id);
    EXPECT_EQ("View Port 1", ports[0].label);
    EXPECT_TRUE(ports[0].enabled);
    // A disabled port keeps its ID, so the distance from the first ID is the port's index even
    // when some ports cannot be viewed.
    EXPECT_EQ(tsVEKNodeMenu::FirstViewPortCommandId + 1, ports[1].id);
    EXPECT_EQ("View Port 2", ports[1].label);
    EXPECT_FALSE(ports[1].enabled);

    // Multiple senders counts as online.
    node.SetStatus(tsNetworkItemStatus::MultipleSenders);
    EXPECT_NE(nullptr, Find(MenuOf(node), "View Output"));
}

// Only the second generation is judged by its firmware: 2.06 is too old, while the test above
// shows the entry with 2.07. A first generation node does not get it even with 3.10, and the third
// has it without any version text.
TEST_F(NodeMenu, ViewOutputByGeneration)
{
    struct Case
    {
        const char* what;
        std::unique_ptr<tsVEKNode> node;
        const char* version;
        bool shown;
    };
    // Filled one by one because a braced list would have to copy the cases, and a unique_ptr
    // cannot be copied.
    std::vector<Case> cases;
    cases.push_back({"first generation", std::make_unique<tsVEKNodeV1>(), "3.10", false});
    cases.push_back({"second, old firmware", std::make_unique<NodeV2>(1), "2.06", false});
    // The letter and the space in front of the number must not stop it from being read as a
    // version.
    cases.push_back({"second, new firmware", std::make_unique<NodeV2>(1), "V 2.10", true});
    cases.push_back({"third generation", std::make_unique<NodeV3>(1), "", true});
    for (Case& c : cases)
    {
        SetText(*c.node, "Software Version", c.version);
        c.node->SetSelected(true, false);
        Online(*c.node);
        EXPECT_EQ(c.shown, Find(MenuOf(*c.node), "View Output") != nullptr) << c.what;
    }
}

// The command's distance from the first view ID is the port index. The port is marked as viewed
// only if the program says that a view was opened.
TEST_F(NodeMenu, ViewPortOpensThroughTheProgramAndMarksThePort)
{
    NodeV3 node(2);
    Listed(node, 2);
    Online(node);
    std::vector<int> opened;
    bool answer = true;
    tsVEKNode::NodeServices().openPortView = [&](tsVEKNode& shown, int port, wxWindow*)
    {
        EXPECT_EQ(&node, &shown);
        opened.push_back(port);
        // Read when the service is called, so the test can turn a success into a refusal later on.
        return answer;
    };
    Command(node, tsVEKNodeMenu::FirstViewPortCommandId + 2); // a two-port node: nothing
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(node.Port(0).TakeOverPort().IsOutputViewed() || node.Port(1).TakeOverPort().IsOutputViewed());

    Command(node, tsVEKNodeMenu::FirstViewPortCommandId + 1);
    EXPECT_EQ(std::vector<int>{1}, opened);
    EXPECT_TRUE(node.Port(1).TakeOverPort().IsOutputViewed());
    EXPECT_FALSE(node.Port(0).TakeOverPort().IsOutputViewed());
    // A new menu object can clear the mark because it is kept in the port's take-over, not in the
    // menu object that set it.
    tsVEKNodeMenu(node).DetachPortView(1);
    EXPECT_FALSE(node.Port(1).TakeOverPort().IsOutputViewed());

    // No view opened (no tab panel above the menu): the port is not fetched.
    answer = false;
    Command(node, tsVEKNodeMenu::FirstViewPortCommandId);
    EXPECT_FALSE(node.Port(0).TakeOverPort().IsOutputViewed());
    tsVEKNodeMenu(node).DetachPortView(7); // beyond the ports: nothing to clear
}

// A switch with slave units lists the ports of its units in one submenu, under a heading for each
// unit. The command goes to the switch, but the view must open for the unit that has the port.
TEST_F(NodeMenu, SlaveUnitEntriesOpenTheUnitsPortViews)
{
    auto zel = std::make_unique<tsVEKSwitchBrynZel>();
    auto* unitA = new tsVEKNodeAmbryZel();
    auto* unitB = new tsVEKNodeAmbryZel();
    ASSERT_TRUE(zel->AddSlaveUnit(unitA, wxString()));
    ASSERT_TRUE(zel->AddSlaveUnit(unitB, wxString()));
    zel->SetSelected(true, false);
    Online(*zel);
    std::vector<std::pair<tsVEKNode*, int>> opened;
    tsVEKNode::NodeServices().openPortView = [&](tsVEKNode& node, int port, wxWindow*)
    {
        opened.emplace_back(&node, port);
        return true;
    };
    const std::vector<Entry> entries = MenuOf(*zel);
    int outputs = 0;
    const Entry* views = nullptr;
    for (const Entry& e : entries)
    {
        if (e.label == "View Output")
        {
            ++outputs;
            views = &e;
        }
    }
    ASSERT_EQ(1, outputs) << "one View Output entry";
    // "Slave A", its ports, "Slave B", its ports: the second port of unit B.
    const std::vector<Entry>& list = views->submenu;
    // The first heading is at 0 and unit A's ports follow, so unit B's heading is at 1 plus A's
    // port count. With four ports that would be 5, with B's first port at 6 and its second at 7.
    const std::size_t b = static_cast<std::size_t>(1 + unitA->Ports().Count());
    ASSERT_GT(list.size(), b + 2);
    EXPECT_EQ("Slave B", list[b].label);
    // The ID is taken from the entry, so the test does not depend on how IDs are dealt out among
    // the units.
    Command(*zel, list[b + 2].id);
    ASSERT_EQ(1u, opened.size());
    EXPECT_EQ(unitB, opened[0].first);
    EXPECT_EQ(1, opened[0].second);
    EXPECT_TRUE(unitB->Ports().At(1)->TakeOverPort().IsOutputViewed());
    Command(*zel, list[b].id); // a heading opens nothing
    EXPECT_EQ(1u, opened.size());
}

// In a read-only show the three programming commands end in a message before anything reaches a
// service or the network. The same commands are then repeated with the show writable.
TEST_F(NodeMenu, ReadOnlyShowProgramsNothingFromTheMenu)
{
    testing_support::ScriptedMessageSink sink;
    NodeV2 node(2);
    Online(node);
    // Counts the calls of both services, so a single zero covers firmware and address.
    int channel = 0;
    bool readOnly = true;
    tsVEKNode::NodeServices().showReadOnly = [&] { return readOnly; };
    tsVEKNode::NodeServices().updateFirmware = [&] { ++channel; };
    tsVEKNode::NodeServices().setIpAddress = [&] { ++channel; };
    for (int id : {tsVEKNodeMenu::UpdateSettingsCommandId, tsVEKNodeMenu::SetIpAddressCommandId,
                   tsVEKNodeMenu::UpdateFirmwareCommandId})
    {
        Command(node, id);
    }
    EXPECT_EQ(0, channel);
    EXPECT_TRUE(sent.empty());
    // Update Settings was refused too: no write has begun that a later tick could send.
    EXPECT_EQ(tsVEKNode::Idle, node.Session().GetOperation());
    ASSERT_EQ(3u, sink.Shown().size());
    EXPECT_EQ("Nodes can't be programmed.", sink.Shown()[0].text);

    readOnly = false;
    Command(node, tsVEKNodeMenu::SetIpAddressCommandId);
    Command(node, tsVEKNodeMenu::UpdateSettingsCommandId);
    // Only the address command uses the counted services. Update Settings starts the node's own
    // write operation, as the next check shows.
    EXPECT_EQ(1, channel);
    EXPECT_EQ(tsVEKNode::Write, node.Session().GetOperation());
    // Still the three messages of the read-only round, so the permitted commands showed none.
    EXPECT_EQ(3u, sink.Shown().size());

    // Partially Save reaches the program's partial file.
    int partial = 0;
    tsVEKNode::NodeServices().savePartialFile = [&] { ++partial; };
    Command(node, tsVEKNodeMenu::PartialSaveCommandId);
    EXPECT_EQ(1, partial);
}

// A wizard that returns null stands for Cancel: pool and selection stay as they are and the
// warning is not given.
TEST_F(NodeMenu, ReplaceCancelledLeavesEverythingAsItWas)
{
    auto* old = new BidirectionalNodeV2(2);
    old->SetName("Stage Left");
    pool.Add(old, false);
    old->SetSelected(true, false);
    wxString title;
    tsVEKNode::NodeServices().replaceNodeWizard = [&](tsVEKNode&, wxWindow*,
                                                      const wxString& t) -> tsVEKNode*
    {
        title = t;
        return nullptr;
    };
    int warnings = 0;
    tsVEKNode::NodeServices().replaceWarning = [&] { ++warnings; };
    Command(*old, tsVEKNodeMenu::ReplaceNodeCommandId);
    // The title is built from the node's item type and, in quotes, its name.
    EXPECT_EQ("Replace VEK Tessra nodetolva \"Stage Left\"", title);
    ASSERT_EQ(1u, pool.GetObjects().size());
    EXPECT_EQ(old, pool.GetObjects()[0]);
    EXPECT_TRUE(old->IsSelected());
    EXPECT_EQ(0, warnings);
}

// The new node takes over place, name, ID, note, colour and port settings, and the old one leaves
// the pool. The old node handles the command itself, so it cannot be deleted while that call is
// still running.
TEST_F(NodeMenu, ReplaceHandsPortsByKindAndRetiresTheOldNode)
{
    bool deleted = false;
    auto* old = new WatchedBidirectionalNode(deleted);
    old->SetName("Stage Left");
    old->SetId(12);
    old->SetPosition(140.0F, 260.0F, false);
    SetText(*old, "Note", "by the truss");
    ColourOf(*old).SetValue(wxColour(10, 20, 30));
    // The first letter is the direction, i or o, and the rest is the setting as a one-way port
    // would write it.
    old->Port(0).SetFromShortcut("i,n,a5");
    old->Port(1).SetFromShortcut("o,h,s7,s8");
    // The transfer goes by the direction a port works in, so both are confirmed before the command
    // is given.
    ASSERT_EQ(tsBidirectionalPortProperty::TypeInput, old->Port(0).Settings().portType);
    ASSERT_EQ(tsBidirectionalPortProperty::TypeOutput, old->Port(1).Settings().portType);
    pool.Add(old, false);
    old->SetSelected(true, false);
    InputOutputNode* made = nullptr;
    tsVEKNode::NodeServices().replaceNodeWizard = [&](tsVEKNode&, wxWindow*,
                                                      const wxString&) -> tsVEKNode*
    {
        made = new InputOutputNode();
        // Set on purpose: the replacement must fall back to LoadedFromFile below, whatever status
        // the wizard left it with.
        made->SetStatus(tsNetworkItemStatus::Online);
        return made;
    };
    int warnings = 0;
    tsVEKNode::NodeServices().replaceWarning = [&] { ++warnings; };

    Command(*old, tsVEKNodeMenu::ReplaceNodeCommandId);
    ASSERT_NE(nullptr, made);
    ASSERT_EQ(1u, pool.GetObjects().size());
    EXPECT_EQ(made, pool.GetObjects()[0]);
    EXPECT_EQ(1, warnings);
    EXPECT_EQ(tsNetworkItemStatus::LoadedFromFile, made->GetStatus());
    EXPECT_EQ("Stage Left", made->GetName());
    EXPECT_EQ(12u, made->GetId());
    EXPECT_DOUBLE_EQ(140.0, made->GetX());
    EXPECT_DOUBLE_EQ(260.0, made->GetY());
    EXPECT_EQ("by the truss", made->GetNote());
    EXPECT_EQ(wxColour(10, 20, 30), ColourOf(*made).GetValue());
    // Each port takes the old shortcut without its direction.
    EXPECT_EQ(old->Port(0).GetShortcutText().Mid(2), made->m_In.GetShortcutText());
    EXPECT_TRUE(made->m_In.GetShortcutText().StartsWith("n,"));
    // Mid(2) cuts the direction and its comma, so a text like "i,n,a5" leaves "n,a5". The old node
    // can still be read here because its deletion is waiting among the pending events.
    EXPECT_EQ(old->Port(1).GetShortcutText().Mid(2), made->m_Out.GetShortcutText());

    // The old node is out of the pool and goes once the menu handler has returned.
    EXPECT_FALSE(deleted);
    // Stands in for the event loop, which would run the waiting deletion in the program.
    wxTheApp->ProcessPendingEvents();
    EXPECT_TRUE(deleted);
}

TEST_F(NodeMenu, PortTransferByKind)
{
    // Input and output ports onto bidirectional ones: the direction goes in front.
    InputOutputNode from;
    from.m_In.SetFromShortcut("n,a5");
    from.m_Out.SetFromShortcut("s,s9");
    ASSERT_TRUE(from.m_Out.IsActive());
    // One port more than there are sources, to show that a port without a partner stays inactive.
    BidirectionalNodeV2 both(3);
    tsVEKNodeMenu(from).TransferTo(both);
    EXPECT_EQ("i," + from.m_In.GetShortcutText(), both.Port(0).GetShortcutText());
    EXPECT_EQ("o," + from.m_Out.GetShortcutText(), both.Port(1).GetShortcutText());
    EXPECT_FALSE(both.Port(2).IsActive());

    // An input does not fit an output port, a bidirectional port working as output not an
    // input port; a new port already in use is skipped; what finds no place is dropped.
    BidirectionalNodeV2 source(2);
    // Crossed against the target's order: port 0 works as output and port 1 as input, so matching
    // by index alone would go wrong.
    source.Port(0).SetFromShortcut("o,s,s3");
    source.Port(1).SetFromShortcut("i,n,s4");
    InputOutputNode target;
    target.m_Out.SetFromShortcut("s,s11");
    const wxString kept = target.m_Out.GetShortcutText();
    tsVEKNodeMenu(source).TransferTo(target);
    EXPECT_EQ(source.Port(1).GetShortcutText().Mid(2), target.m_In.GetShortcutText());
    // The only output of the target was already in use, so port 0 of the source found no place and
    // the target's own setting stands.
    EXPECT_EQ(kept, target.m_Out.GetShortcutText());

    // Same kinds take a copy of the value.
    BidirectionalNodeV2 copy(2);
    tsVEKNodeMenu(source).TransferTo(copy);
    EXPECT_EQ(source.Port(0).GetShortcutText(), copy.Port(0).GetShortcutText());
    EXPECT_EQ(source.Port(1).GetShortcutText(), copy.Port(1).GetShortcutText());

    // A copy that lands on a port of another place keeps that port's own name, or the show
    // would save two elements of the old port's name and none of the new one's.
    BidirectionalNodeV2 third(3);
    // Only the last port is in use. The two inactive ones before it take no place, so it lands on
    // port 0 of the new node.
    third.Port(2).SetFromShortcut("o,s,s9");
    BidirectionalNodeV2 onto(2);
    const wxString firstName = onto.Port(0).Settings().portName;
    // Were the two names equal, the last check could not tell a kept name from a copied one.
    ASSERT_NE(third.Port(2).Settings().portName, firstName);
    tsVEKNodeMenu(third).TransferTo(onto);
    EXPECT_EQ(third.Port(2).GetShortcutText(), onto.Port(0).GetShortcutText());
    EXPECT_EQ(firstName, onto.Port(0).Settings().portName);
}

TEST_F(NodeMenu, DuplicateTakesTheNameButNotTheIdentityOrPlace)
{
    auto* node = new NodeV2(2);
    // Read before the node is moved, as the copy is expected at the position a new node starts
    // with.
    const double defaultX = node->GetX();
    const double defaultY = node->GetY();
    // Ten characters, so the copy's name with its ending would have 17 and loses the closing
    // bracket: "Stage Left (Copy".
    node->SetName("Stage Left");
    node->SetId(12);
    node->SetPosition(300.0F, -120.0F, false);
    pool.Add(node, false);
    node->SetSelected(true, false);
    Command(*node, tsVEKNodeMenu::DuplicateCommandId);
    ASSERT_EQ(2u, pool.GetObjects().size());
    auto* copy = dynamic_cast<tsVEKNode*>(pool.GetObjects()[1]);
    ASSERT_NE(nullptr, copy);
    // A device name holds at most 16 characters: the copy's is cut as every name is.
    EXPECT_EQ(wxString("Stage Left (Copy)").Left(tsVEKNode::MaxNameLength), copy->GetName());
    // Zero rather than 12, so the two nodes do not share an ID.
    EXPECT_EQ(0u, copy->GetId());
    EXPECT_DOUBLE_EQ(defaultX, copy->GetX());
    EXPECT_DOUBLE_EQ(defaultY, copy->GetY());
    EXPECT_EQ(tsNetworkItemStatus::LoadedFromFile, copy->GetStatus());
}

TEST_F(NodeMenu, HtmlRowsListTheSettingsUnderTheNode)
{
    NodeV2 node(2);
    Listed(node, 2);
    // The angle brackets check that the name is escaped, since it would otherwise be read as a
    // tag.
    node.SetName("Stage <Left>");
    node.SetId(3);
    node.Port(0).SetFromShortcut("s,a4");
    wxArrayString lines;
    node.Model().SettingsSummary(lines);
    // With no lines the loop below would add nothing, and the comparison would pass without
    // testing the extra rows.
    ASSERT_FALSE(lines.empty());
    const wxString html = node.GetHtmlRow();
    EXPECT_TRUE(html.StartsWith("<tr><td>3</td><td>Stage &lt;Left&gt;</td><td>")) << html;
    // The qualified name calls the base version directly, which gives the node's own row without
    // the settings rows. Each of those follows with an empty first cell, where the node's row has
    // its ID.
    wxString expected = node.tsNetworkItem::GetHtmlRow();
    for (const wxString& line : lines)
    {
        expected << "<tr><td></td><td>" << line << "</td></tr>\n";
    }
    EXPECT_EQ(expected, html);
}
} // namespace

} // namespace objects_node_menu_test
