// The node and switch panels: port rows made on demand and reused, their labels and states,
// the RDM modes the row buttons send and the global RDM switch they meet, Identify over the
// selection and the 8-port switch's cable tests, with a recording send of the maker's
// protocol.
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/stattext.h>

#include "Object/kbPool.h"
#include "Panes/tsCPButton.h"
#include "Panes/tsControlPanel.h"
#include "Panes/tsControlPanelVEKNode.h"
#include "Panes/tsControlPanelVEKSwitchDov.h"
#include "Settings/tsGlobals.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/NetworkItems/tsNetworkItemTexts.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "Protocol/tsVeknetCodes.h"
#include "TessraObjects/Ports/tsOutputPortProperty.h"
#include "TessraObjects/Switches/tsVEKSwitchDov.h"
#include "TessraObjects/Switches/tsVEKSwitchV3.h"
#include "support/ScriptedMessageSink.h"
#include "support/WxTest.h"

namespace panes_control_panel_vek_node_test
{
using testing_support::PumpEvents;
using Panel = tsControlPanelVEKNode;

/// Adds output ports with the given RDM mode settings to a device.
void AddPorts(tsVEKNode& node, const std::vector<int>& rdmModes)
{
    // Each mode in the list makes one port. Names and labels count from 1, while the index given
    // to Init counts from 0, and the requests checked below carry the index.
    for (std::size_t i = 0; i < rdmModes.size(); ++i)
    {
        auto port = std::make_unique<tsOutputPortProperty>();
        const wxString n = wxString::Format("%d", static_cast<int>(i + 1));
        port->Init(&node, "Output " + n, "Port" + n, 2, 0, true, static_cast<int>(i));
        // Mode 0 is the Disabled setting, which greys the buttons of the port's row. The tests use
        // 1 for a port that can be switched.
        port->Rdm().SetMode(rdmModes[i]);
        // The node owns the port from here on, and the local pointer is empty.
        node.Ports().Add(std::move(port));
    }
}

/// A node of the maker that can do RDM.
class RdmNode : public tsVEKNode
{
public:
    // Passing false gives a device that has ports and yet gets no rows in the panel.
    explicit RdmNode(bool rdm = true) { m_Rdm.SetCapable(rdm); }
};

/// A third-generation switch (it reports that class name) with plain port entries.
class PortedSwitchV3 : public tsVEKSwitchV3
{
public:
    explicit PortedSwitchV3(int ports)
    {
        // Without the capability the panel would make no rows, and the label test would have
        // nothing to read.
        m_Rdm.SetCapable(true);
        AddPorts(*this, std::vector<int>(static_cast<std::size_t>(ports), 1));
    }
};

// Puts a recorder in place of the network send, so a test clicks a button and then reads from
// m_Sent which bytes went to which address. The devices live in m_Pool, which the panels search
// for the selection.
class ControlPanelVEKNodeTest : public testing_support::WxFrameTest
{
protected:
    void SetUp() override
    {
        WxFrameTest::SetUp();
        if (IsSkipped())
        {
            return;
        }
        // Both values are global. They are saved before the lines below change them, and TearDown
        // writes them back.
        m_SavedEnabled = gRdmEnabled;
        m_SavedMode = gSettings.RdmMode2.Get();
        // The starting point is RDM allowed by the preferences but not yet switched on, so that a
        // row button has something to switch.
        gRdmEnabled = false;
        gSettings.RdmMode2 = 1;
        tsVEKNode::NodeServices().send =
            [this](std::span<const std::uint8_t> bytes, std::uint32_t address)
        {
            // The span only borrows the sender's buffer, so the bytes are copied to be read after
            // the call has returned.
            m_Sent.emplace_back(std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
                                FormatIpAddress(address).ToStdString());
            return true;
        };
        // Counts how often the panel asks for the RDM tool to be shown pressed.
        Panel::SetRdmSwitchedOn([this] { ++m_ToolShown; });
        m_Frame->SetSize(500, 700);
        m_Panel = new Panel(m_Frame, &m_Pool);
        m_Frame->Show();
    }
    void TearDown() override
    {
        WxFrameTest::TearDown();
        // This hook and the send service are static and capture the fixture. They have to be taken
        // out before the fixture goes, or a later test would call into a dead object.
        Panel::SetRdmSwitchedOn(nullptr);
        tsVEKNode::NodeServices() = tsVEKNodeServices();
        gRdmEnabled = m_SavedEnabled;
        gSettings.RdmMode2 = m_SavedMode;
        m_Pool.Clear(false, true);
    }
    // Hands the device to the pool and returns a reference for the test to go on using. The
    // address is set both as text and as a number.
    template <typename Node>
    Node& Add(std::unique_ptr<Node> node, const char* name, const char* address)
    {
        node->SetName(name);
        node->SetIpAddressText(address);
        unsigned a = 0, b = 0, c = 0, d = 0;
        std::sscanf(address, "%u.%u.%u.%u", &a, &b, &c, &d);
        node->SetIpAddress(a << 24 | b << 16 | c << 8 | d);
        // Taken before release(), after which the unique pointer is empty.
        Node& ref = *node;
        m_Pool.Add(node.release(), false);
        return ref;
    }
    // Takes the panel as a parameter because the switch test clicks on a panel other than m_Panel.
    void Click(wxWindow& panel, int id)
    {
        wxWindow* button = panel.FindWindow(id);
        ASSERT_NE(button, nullptr) << id;
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(button);
        button->ProcessWindowEvent(click);
    }
    /// Mode (byte 9) and port index (byte 8) of each RDM mode request (0xB0) sent.
    std::vector<std::pair<int, int>> SentModes() const
    {
        std::vector<std::pair<int, int>> out;
        for (const auto& [bytes, address] : m_Sent)
        {
            // The size is checked first, so that shorter messages are passed over instead of being
            // read past their end.
            if (bytes.size() > 9 && bytes[7] == 0xB0)
            {
                // The pair has the mode first, the reverse of the byte order: {3, 2} is mode 3 for
                // port index 2.
                out.emplace_back(bytes[9], bytes[8]);
            }
        }
        return out;
    }
    /// Addresses that got the request with the code (byte 7).
    std::vector<std::string> SentTo(std::uint8_t code) const
    {
        std::vector<std::string> out;
        for (const auto& [bytes, address] : m_Sent)
        {
            if (bytes.size() > 7 && bytes[7] == code)
            {
                out.push_back(address);
            }
        }
        return out;
    }

    kbPool m_Pool;
    Panel* m_Panel = nullptr;
    std::vector<std::pair<std::vector<std::uint8_t>, std::string>> m_Sent;
    int m_ToolShown = 0;
    bool m_SavedEnabled = false;
    int m_SavedMode = 0;
};

TEST_F(ControlPanelVEKNodeTest, RowsAreMadeOnDemandHiddenAndReused)
{
    auto& plain = Add(std::make_unique<RdmNode>(false), "Plain", "10.0.0.9");
    // The plain node has four ports, so the missing rows below can only come from its lack of RDM
    // capability.
    AddPorts(plain, {1, 1, 1, 1});
    auto& eight = Add(std::make_unique<RdmNode>(), "Eight", "10.0.0.8");
    AddPorts(eight, {1, 1, 1, 1, 1, 1, 1, 1});
    auto& four = Add(std::make_unique<RdmNode>(), "Four", "10.0.0.4");
    AddPorts(four, {1, 1, 1, 1});

    m_Panel->SetNode(&plain);
    EXPECT_EQ(m_Panel->GetTitle(), "Plain");
    EXPECT_EQ(m_Panel->GetRowCount(), 0) << "no RDM capability: no rows";

    m_Panel->SetNode(&eight);
    EXPECT_EQ(m_Panel->GetRowCount(), 8);
    // Kept to compare later: the same pointer shows that the row was hidden and shown again, not
    // built anew.
    wxWindow* fifth = m_Panel->GetRdmSwitch(4);
    m_Panel->SetNode(&four);
    EXPECT_EQ(m_Panel->GetTitle(), "Four");
    // The count is of the rows made so far, not of those shown. Going from eight ports to four
    // hides rows 4 to 7 and keeps them for the next device.
    EXPECT_EQ(m_Panel->GetRowCount(), 8);
    for (int row = 0; row < 8; ++row)
    {
        EXPECT_EQ(m_Panel->IsRowShown(row), row < 4) << row;
    }
    EXPECT_EQ(m_Panel->GetPortLabel(3)->GetLabel(), "Port 4");
    m_Panel->SetNode(&eight);
    EXPECT_EQ(m_Panel->GetRowCount(), 8);
    EXPECT_EQ(m_Panel->GetRdmSwitch(4), fifth) << "the same row windows again";
    EXPECT_TRUE(m_Panel->IsRowShown(7));
    m_Panel->SetNode(&plain);
    EXPECT_FALSE(m_Panel->IsRowShown(0));
    m_Panel->SetNode(nullptr);
    EXPECT_EQ(m_Panel->GetNode(), &plain) << "none keeps the device";
}

TEST_F(ControlPanelVEKNodeTest, ThirdGenerationSwitchRowsRunByLetterAndLargeDevicesStopAt120)
{
    auto& zel = Add(std::make_unique<PortedSwitchV3>(20), "Zel", "10.0.0.30");
    m_Panel->SetNode(&zel);
    ASSERT_EQ(m_Panel->GetRowCount(), 20);
    // Eight ports share a letter. For row 19, 19 / 8 = 2 gives C and 19 % 8 + 1 = 4 gives the
    // number, hence "Port C-4".
    const std::vector<std::pair<int, const char*>> labels = {{0, "Port A-1"},  {7, "Port A-8"},
                                                             {8, "Port B-1"},  {15, "Port B-8"},
                                                             {16, "Port C-1"}, {19, "Port C-4"}};
    for (const auto& [row, label] : labels)
    {
        EXPECT_EQ(m_Panel->GetPortLabel(row)->GetLabel(), label);
    }
    EXPECT_FALSE(m_Panel->GetTruncationNote()->IsShown());

    auto& big = Add(std::make_unique<RdmNode>(), "Big", "10.0.0.31");
    AddPorts(big, std::vector<int>(130, 1));
    m_Panel->SetNode(&big);
    // Ten of the 130 ports get no row. The switch buttons have the id FirstRdmSwitchId plus the
    // row, so a row with index 120 would take the id of the first discovery button.
    EXPECT_EQ(m_Panel->GetRowCount(), Panel::MaxRows);
    EXPECT_EQ(m_Panel->GetPortLabel(0)->GetLabel(), "Port 1") << "relabelled for another class";
    EXPECT_EQ(m_Panel->GetPortLabel(119)->GetLabel(), "Port 120");
    EXPECT_TRUE(m_Panel->GetTruncationNote()->IsShown());
    EXPECT_EQ(m_Panel->GetTruncationNote()->GetLabel(),
              "Only the first 120 of 130 ports are shown.");
    // The last row's button is the last of its id range, not the first discovery button.
    EXPECT_EQ(m_Panel->GetRdmSwitch(119)->GetId(), Panel::FirstDiscoveryId - 1);
    testing_support::SaveScreenshot("node-panel-120-rows", m_Frame);
}

TEST_F(ControlPanelVEKNodeTest, RowButtonsSendTheModesAndMeetTheGlobalSwitch)
{
    testing_support::ScriptedMessageSink sink;
    auto& node = Add(std::make_unique<RdmNode>(), "Node", "10.0.0.5");
    // The middle port is Disabled. The ports with index 0 and 2 can be used, and the clicks below
    // go to their rows.
    AddPorts(node, {1, 0, 1});
    m_Panel->SetNode(&node);

    // A port whose RDM setting is Disabled offers nothing.
    EXPECT_FALSE(m_Panel->GetRdmSwitch(1)->IsEnabled());
    EXPECT_FALSE(m_Panel->GetDiscovery(1)->IsEnabled());
    EXPECT_FALSE(m_Panel->GetAdditionalDiscovery(1)->IsEnabled());
    EXPECT_TRUE(m_Panel->GetRdmSwitch(0)->IsEnabled());
    EXPECT_EQ(m_Panel->GetRdmSwitch(0)->GetLabelAt(0), "Enable RDM");
    // Discovery is offered only once RDM has been switched on for the port, as the check after the
    // click on Enable RDM shows.
    EXPECT_FALSE(m_Panel->GetDiscovery(0)->IsEnabled());

    // Preferences with RDM off: the row refuses as the main window does, and sends nothing.
    gSettings.RdmMode2 = 0;
    Click(*m_Panel, Panel::FirstRdmSwitchId + 0);
    // An event sent this way is not held back by a greyed button, so the refusal has to come from
    // the handler.
    Click(*m_Panel, Panel::FirstDiscoveryId + 2);
    ASSERT_EQ(sink.Shown().size(), 2u);
    EXPECT_EQ(sink.Shown()[0].text, "RDM Is disabled in the Preferences.");
    EXPECT_EQ(sink.Shown()[0].caption, "Whoops!");
    EXPECT_TRUE(SentModes().empty());
    EXPECT_FALSE(gRdmEnabled);

    // Enable RDM switches RDM communication on and has the tool shown pressed.
    gSettings.RdmMode2 = 1;
    // Besides switching RDM communication on, the click sends mode 1 for port index 0 and turns
    // the button into Disable RDM.
    Click(*m_Panel, Panel::FirstRdmSwitchId + 0);
    EXPECT_TRUE(gRdmEnabled);
    EXPECT_EQ(m_ToolShown, 1);
    EXPECT_EQ(m_Panel->GetRdmSwitch(0)->GetLabelAt(0), "Disable RDM");
    EXPECT_TRUE(m_Panel->GetDiscovery(0)->IsEnabled());
    EXPECT_TRUE(m_Panel->GetAdditionalDiscovery(0)->IsEnabled());

    // Discovery in the same state switches it on and shows the tool as well.
    gRdmEnabled = false;
    Click(*m_Panel, Panel::FirstDiscoveryId + 2);
    EXPECT_TRUE(gRdmEnabled);
    EXPECT_EQ(m_ToolShown, 2);
    Click(*m_Panel, Panel::FirstAdditionalDiscoveryId + 2);
    // The tool is asked for only when RDM communication goes from off to on. Additional discovery
    // finds it on and just sends its request.
    EXPECT_EQ(m_ToolShown, 2) << "already on";

    // Disable RDM sends 0 even while RDM communication is off.
    gRdmEnabled = false;
    // The same button as at the start, but it now reads Disable RDM, so this click sends mode 0.
    Click(*m_Panel, Panel::FirstRdmSwitchId + 0);
    EXPECT_EQ(m_Panel->GetRdmSwitch(0)->GetLabelAt(0), "Enable RDM");
    // The complete list in the order sent: enable port 0, discovery and additional discovery on
    // port 2, disable port 0. The two refused clicks left no entry.
    EXPECT_EQ(SentModes(), (std::vector<std::pair<int, int>>{{1, 0}, {3, 2}, {4, 2}, {0, 0}}));
    EXPECT_FALSE(gRdmEnabled);
    EXPECT_EQ(sink.Shown().size(), 2u);

    // A forgotten device is not touched any more.
    m_Panel->ForgetObject(&node);
    Click(*m_Panel, Panel::FirstRdmSwitchId + 0);
    EXPECT_EQ(SentModes().size(), 4u);
}

TEST_F(ControlPanelVEKNodeTest, IdentifyAndTestConnectionActOnEverySelectedDeviceOfTheMaker)
{
    auto& a = Add(std::make_unique<RdmNode>(), "A", "10.0.0.1");
    auto& b = Add(std::make_unique<RdmNode>(), "B", "10.0.0.2");
    auto& c = Add(std::make_unique<RdmNode>(), "C", "10.0.0.3");
    // Not selected, so its address must be missing from the list below.
    Add(std::make_unique<RdmNode>(), "Unselected", "10.0.0.4");
    // Selected, but a plain network item and not a node of the maker, so it must not be sent to
    // either.
    auto* other = new tsNetworkItem;
    other->SetIpAddressText("10.0.0.99");
    m_Pool.Add(other, false);
    for (kbObjectWithProperties* object :
         {static_cast<kbObjectWithProperties*>(&a), static_cast<kbObjectWithProperties*>(&b),
          static_cast<kbObjectWithProperties*>(&c), static_cast<kbObjectWithProperties*>(other)})
    {
        object->SetSelected(true, false);
    }
    m_Panel->SetNode(&b);
    Click(*m_Panel, Panel::IdentifyId);
    // The panel shows B alone, yet the request goes to the three selected nodes, in the order they
    // were added to the pool.
    EXPECT_EQ(SentTo(tsVeknetCodes::CodeIdentify),
              (std::vector<std::string>{"10.0.0.1", "10.0.0.2", "10.0.0.3"}));
    // Without a device shown the two buttons still act on the selection.
    m_Panel->ForgetObject(&b);
    // Emptied so that the three requests counted below can only come from the second click.
    // Forgetting B takes it off the panel, but it stays selected in the pool.
    m_Sent.clear();
    Click(*m_Panel, Panel::IdentifyId);
    EXPECT_EQ(SentTo(tsVeknetCodes::CodeIdentify).size(), 3u);
}

TEST_F(ControlPanelVEKNodeTest, SwitchPanelTestsTheCableOfItsButtonsPortIndex)
{
    auto* panel = new tsControlPanelVEKSwitchDov(m_Frame, &m_Pool);
    auto& dov = Add(std::make_unique<tsVEKSwitchDov>(), "Dov", "10.0.0.40");
    // Clicked before a switch is set, so there is no device to address and nothing may be sent.
    Click(*panel, tsControlPanelVEKSwitchDov::FirstTestPortId + 2);
    EXPECT_TRUE(SentTo(tsVEKSwitchDov::CodeCableTest).empty()) << "no switch shown";
    panel->SetNode(&dov);
    EXPECT_EQ(panel->FindWindow(6363)->GetLabel(), "Test Port 1");
    EXPECT_EQ(panel->FindWindow(6370)->GetLabel(), "Test Port 8");
    // The button's offset from the first id becomes the port index in byte 8, while the label is
    // one higher: offset 2 is "Test Port 3".
    Click(*panel, tsControlPanelVEKSwitchDov::FirstTestPortId + 2);
    // Identify goes by the selection and not by the switch shown. Nothing here is selected, so
    // this click sends nothing.
    Click(*panel, Panel::IdentifyId);
    ASSERT_EQ(SentTo(tsVEKSwitchDov::CodeCableTest).size(), 1u);
    for (const auto& [bytes, address] : m_Sent)
    {
        // Picks the cable test out by its code, so that other messages in the record would not be
        // checked as one.
        if (bytes[7] == tsVEKSwitchDov::CodeCableTest)
        {
            EXPECT_EQ(bytes[8], 2) << "Test Port 3 is port index 2";
            EXPECT_EQ(address, "10.0.0.40");
        }
    }
    EXPECT_TRUE(SentTo(tsVeknetCodes::CodeIdentify).empty()) << "the switch is not selected";
    panel->Destroy();
}
} // namespace panes_control_panel_vek_node_test
