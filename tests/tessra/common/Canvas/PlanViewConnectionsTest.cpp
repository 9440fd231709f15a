// The plan view's node-to-universe lines with real nodes and universes: the role comes from the
// node's port properties (first port that uses the universe), the universe is matched by its
// stored number and type, and a line needs its node or its universe selected.
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "Canvas/tsCanvas.h"
#include "TessraObjects/Ports/tsOutputPortProperty.h"
#include "Object/kbPool.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "support/WxTest.h"
#include "tessra/common/Canvas/PlanViewTestKit.h"

namespace
{
using Mode = tsOutputPortProperty::Mode;

// One output port as the test sets it: a mode and the primary universe, or only a resend one.
struct PortSetting
{
    int mode;
    int number;
    int type;
    // The value -1 means no resend universe, so a port listed with three values has just its
    // primary one.
    int resendNumber = -1;
    int resendType = -1;
};

// Uses the plain canvas with real nodes and universes. A test adds them through AddNode and
// AddUniverse, selects some and reads the lines from CollectConnections.
class PlanViewConnections : public planviewtest::PlanViewFrame<tsCanvas>
{
protected:
    void SetUp() override
    {
        // The role source is static and shared by every canvas, so it is cleared before and after
        // each test; one left installed would answer for the ports in the next test.
        tsCanvas::SetUniverseRole({});
        PlanViewFrame::SetUp();
    }
    void TearDown() override
    {
        PlanViewFrame::TearDown();
        tsCanvas::SetUniverseRole({});
    }

    // Creates one port per setting, in the given order, and that order decides which port gives
    // the line its role. Labels and names count from 1 while the index passed to Init counts from
    // 0.
    tsVEKNode* AddNode(const std::vector<PortSetting>& ports)
    {
        auto* node = new tsVEKNode();
        int index = 0;
        for (const PortSetting& p : ports)
        {
            auto port = std::make_unique<tsOutputPortProperty>();
            const wxString label = wxString::Format("Output %d", index + 1);
            port->Init(node, label, wxString::Format("Port%d", index + 1), 3, 0, true, index);
            tsOutputPortSettings& v = port->EditSettings();
            v.mode = p.mode;
            // Only the first slot of the primary universe is set; the remaining slots keep their
            // defaults.
            v.number[0] = p.number;
            v.type[0] = p.type;
            v.resendNumber = p.resendNumber;
            v.resendType = p.resendType;
            // The node takes over the port, so its settings are filled in before this move.
            node->Ports().Add(std::move(port));
            ++index;
        }
        node->SetPosition(10, 20, false);
        Show(node);
        return node;
    }
    tsUniverse* AddUniverse(std::uint32_t number, int type)
    {
        auto* universe = new tsUniverse();
        universe->SetUniverseNumber(number);
        universe->SetUniverseType(type);
        // ApplyType comes after the type has been stored, as it works from that value.
        universe->ApplyType();
        universe->SetPosition(200, 80, false);
        Show(universe);
        return universe;
    }
    void Show(kbObjectWithProperties* object)
    {
        // The object joins the pool before the view is given the list that contains it.
        m_Pool.Add(object, false);
        m_Shown.push_back(object);
        m_View->SetObjects(&m_Shown);
    }
};

TEST_F(PlanViewConnections, ThePortsOfTheNodeGiveTheLineItsColour)
{
    constexpr int sacn = 0;
    constexpr int artNet = 1;
    constexpr int veldcast = 2;
    struct Case
    {
        const char* what;
        std::vector<PortSetting> ports;
        std::uint32_t universe;
        int universeType;
        bool line;
        wxColour colour;
    };
    // A line needs both number and type to match: 7 on type 0 does not meet 7 on type 1. Single
    // output gives green, the merging modes Htp and Priority give blue, and a universe used only
    // for resending gives dark blue.
    const Case cases[] = {
        {"single output", {{Mode::Single, 7, sacn}}, 7, sacn, true, wxColour(0, 255, 0)},
        {"merged output", {{Mode::Htp, 7, artNet}}, 7, artNet, true, wxColour(0, 0, 255)},
        {"resend only", {{Mode::Disabled, -1, -1, 7, veldcast}}, 7, veldcast, true,
         wxColour(0, 0, 109)},
        {"same number, other type", {{Mode::Single, 7, sacn}}, 7, artNet, false, wxColour()},
        {"other number", {{Mode::Single, 8, sacn}}, 7, sacn, false, wxColour()},
        {"second port uses it", {{Mode::Single, 3, sacn}, {Mode::Single, 7, sacn}}, 7, sacn,
         true, wxColour(0, 255, 0)},
        {"first user wins", {{Mode::Priority, 7, sacn}, {Mode::Single, 7, sacn}}, 7, sacn, true,
         wxColour(0, 0, 255)},
        {"no ports", {}, 7, sacn, false, wxColour()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The view and the list let go of the previous case's objects before the pool is emptied,
        // so neither is left with pointers to them.
        m_View->SetObjects(nullptr);
        m_Shown.clear();
        m_Pool.Clear(false, true, false);
        tsVEKNode* node = AddNode(c.ports);
        tsUniverse* universe = AddUniverse(c.universe, c.universeType);
        // Without a selection no line would be collected, and the cases expecting none would pass
        // for the wrong reason.
        node->SetSelected(true, true);

        const std::vector<tsPlanConnection> lines = m_View->CollectConnections();
        // Asserted rather than expected, because the checks below read the first line.
        ASSERT_EQ(c.line ? 1u : 0u, lines.size());
        if (c.line)
        {
            EXPECT_EQ(node, lines[0].node);
            EXPECT_EQ(universe, lines[0].universe);
            EXPECT_EQ(c.colour, lines[0].colour);
        }
    }
}

// Two nodes use universe 300. Selecting the universe brings a line to each of them, in the order
// they were added; selecting one node brings that node's line alone.
TEST_F(PlanViewConnections, ALineNeedsItsNodeOrItsUniverseSelected)
{
    tsVEKNode* node = AddNode({{Mode::Single, 300, 1}});
    tsUniverse* universe = AddUniverse(300, 1); // Art-Net: its ID text is hexadecimal or offset
    tsVEKNode* other = AddNode({{Mode::Single, 300, 1}});
    EXPECT_TRUE(m_View->CollectConnections().empty());

    universe->SetSelected(true, true);
    const std::vector<tsPlanConnection> both = m_View->CollectConnections();
    ASSERT_EQ(2u, both.size());
    EXPECT_EQ(node, both[0].node);
    EXPECT_EQ(other, both[1].node);

    m_Pool.DeselectAll();
    other->SetSelected(true, true);
    const std::vector<tsPlanConnection> one = m_View->CollectConnections();
    ASSERT_EQ(1u, one.size());
    EXPECT_EQ(other, one[0].node);
    EXPECT_EQ(universe, one[0].universe);
}

// The installed function returns role 2, which draws red, although the node's port alone would
// give green.
TEST_F(PlanViewConnections, AnInstalledRoleSourceReplacesThePortsUntilCleared)
{
    tsVEKNode* node = AddNode({{Mode::Single, 5, 0}});
    AddUniverse(5, 0);
    node->SetSelected(true, true);
    std::vector<std::pair<int, int>> asked;
    tsCanvas::SetUniverseRole([&asked](kbObjectWithProperties*, int id, int type) {
        asked.emplace_back(id, type);
        return 2;
    });
    const std::vector<tsPlanConnection> lines = m_View->CollectConnections();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(wxColour(255, 0, 0), lines[0].colour);
    // The function was asked exactly once, with the universe's number 5 and type 0.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{5, 0}}), asked);

    // Clearing the source brings the role back to the ports. It also lets go of the function,
    // which refers to a local of this test.
    tsCanvas::SetUniverseRole({});
    const std::vector<tsPlanConnection> back = m_View->CollectConnections();
    ASSERT_EQ(1u, back.size());
    EXPECT_EQ(wxColour(0, 255, 0), back[0].colour);
}
} // namespace
