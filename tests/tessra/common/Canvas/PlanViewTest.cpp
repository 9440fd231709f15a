// Plan view settings: the flag word, presets and their menu labels, arrow moves, connection
// colours, the grid size, and one refresh per bulk update of the pool.
#include <gtest/gtest.h>

#include "Canvas/tsPlanViewState.h"
#include "Canvas/tsPoolRefreshGate.h"
#include "TabPanel/tsTabInfo.h"
#include "support/WxTest.h"

namespace
{
using State = tsPlanViewState;

// Starts the wx base before each test through the shared support function.
class PlanView : public ::testing::Test
{
protected:
    void SetUp() override { testing_support::EnsureWxBase(); }
};

TEST_F(PlanView, NewViewFlagsAndFreePresets)
{
    const State state(25.0F);
    // 0x17D is binary 1 0111 1101: bits 0, 2 to 6 and 8 are set, seven in all like the flags
    // listed below, and bits 1 and 7 are clear.
    EXPECT_EQ(0x17Du, state.m_Flags);
    for (State::Flag on : {State::FlagGrid, State::FlagSnap, State::FlagMousePosition,
                           State::FlagConnections, State::FlagDetails, State::FlagDrawObjects,
                           State::FlagMatrixPixels})
    {
        EXPECT_TRUE(state.Has(on)) << on;
    }
    EXPECT_FALSE(state.Has(State::FlagDragLock));
    EXPECT_FALSE(state.Has(State::FlagDisableSelectDrawObjects));
    EXPECT_FLOAT_EQ(25.0F, state.m_GridSize);
    for (int k = 0; k < 10; ++k)
    {
        EXPECT_TRUE(state.IsPresetFree(k));
        EXPECT_FLOAT_EQ(1.0F, state.m_Presets[static_cast<std::size_t>(k)].m_Zoom);
        EXPECT_FLOAT_EQ(0.0F, state.m_Presets[static_cast<std::size_t>(k)].m_X);
    }
    tsTabInfo info;
    state.FillTabInfo(info);
    EXPECT_EQ(0x17D, info.m_ViewOptions);
}

TEST_F(PlanView, SwitchCommandsInvertTheirBit)
{
    // Pins each command to its bit, since the IDs do not follow bit order: 6001 switches bit 2 and
    // 6002 bit 1.
    const struct
    {
        int id;
        std::uint32_t bit;
    } cases[] = {{6000, 1U << 0}, {6002, 1U << 1}, {6001, 1U << 2}, {6004, 1U << 3},
                 {6005, 1U << 4}, {6006, 1U << 5}, {6018, 1U << 6}, {6017, 1U << 7},
                 {6007, 1U << 8}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        State state;
        ASSERT_TRUE(state.ToggleCommand(c.id));
        // One bit flips and the rest stay: 6002 turns 0x17D into 0x17F, and 6000 turns it into
        // 0x17C. The second call brings the first value back.
        EXPECT_EQ(State::NewViewFlags ^ c.bit, state.m_Flags);
        state.ToggleCommand(c.id);
        EXPECT_EQ(State::NewViewFlags, state.m_Flags);
    }
    State state;
    // 6003 lies between two switch commands and 6035 is an arrow move; both are refused and leave
    // the flags alone.
    EXPECT_FALSE(state.ToggleCommand(6003));
    EXPECT_FALSE(state.ToggleCommand(6035));
    EXPECT_EQ(State::NewViewFlags, state.m_Flags);
}

TEST_F(PlanView, PresetLabelsAndRecall)
{
    State state;
    state.m_CentreX = 120.0;
    state.m_CentreY = -40.0;
    state.m_Zoom = 2.5F;
    // Slots count from 0 and labels from 1, so slot 2 is shown as 3, with the trailing spaces of
    // the name dropped. The preset takes the centre and zoom the view has at this moment.
    ASSERT_TRUE(state.SavePreset(2, "Stage left   ", "GenericDescription==Fixture"));
    EXPECT_FALSE(state.SavePreset(-1, "x", "")); // confirmed without a number
    EXPECT_FALSE(state.SavePreset(10, "x", ""));
    EXPECT_EQ("1 Empty", state.PresetLabel(0));
    EXPECT_EQ("3 Stage left", state.PresetLabel(2));
    EXPECT_EQ("10 Empty", state.PresetLabel(9));

    // 6026 recalls slot 2, so 6024 stands for slot 0. That one is still free and gives null, as
    // does 6034, one past slot 9.
    EXPECT_EQ(nullptr, state.PresetOfCommand(6024));
    const tsViewPreset* recalled = state.PresetOfCommand(6026);
    ASSERT_NE(nullptr, recalled);
    EXPECT_EQ("GenericDescription==Fixture", recalled->m_Filter);
    EXPECT_FLOAT_EQ(120.0F, recalled->m_X);
    EXPECT_FLOAT_EQ(-40.0F, recalled->m_Y);
    EXPECT_FLOAT_EQ(2.5F, recalled->m_Zoom);
    EXPECT_EQ(nullptr, state.PresetOfCommand(6034));

    state.SavePreset(2, "", "");
    EXPECT_EQ("3 Empty", state.PresetLabel(2)); // an empty name frees the preset
}

TEST_F(PlanView, TabInfoRoundTripKeepsPresetsTheDescriptionLeavesFree)
{
    State view;
    // 0x0A3 sets bits 1 and 7, which a new view leaves clear, so a flag word that was not carried
    // over would show.
    view.m_Flags = 0x0A3;
    view.m_GridSize = 12.5F;
    view.m_CentreX = 5.0;
    view.m_CentreY = 7.0;
    view.m_Zoom = 0.5F;
    view.SavePreset(6, "Truss", "");
    tsTabInfo info;
    info.m_Presets[1].m_Name = "stale"; // emptied before the view writes its own
    view.FillTabInfo(info);
    EXPECT_TRUE(info.m_Presets[1].IsFree());
    EXPECT_EQ("Truss", info.m_Presets[6].m_Name);

    State other;
    other.SavePreset(1, "Mine", "");
    // Presets are merged: slot 6 is named in the description and is taken over, while slot 1 is
    // free there and keeps its own preset.
    other.ApplyTabInfo(info);
    EXPECT_EQ(0x0A3u, other.m_Flags);
    EXPECT_FLOAT_EQ(12.5F, other.m_GridSize);
    EXPECT_DOUBLE_EQ(5.0, other.m_CentreX);
    EXPECT_FLOAT_EQ(0.5F, other.m_Zoom);
    EXPECT_EQ("Truss", other.m_Presets[6].m_Name);
    EXPECT_EQ("Mine", other.m_Presets[1].m_Name); // free in the description: kept
}

TEST_F(PlanView, ArrowMovesAreFiftyScaledUnits)
{
    const struct
    {
        int id;
        double dx;
        double dy;
    } cases[] = {{6035, -50, 0}, {6036, 50, 0}, {6037, 0, -50}, {6038, 0, 50}};
    for (float scale : {1.0F, 1.5F})
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE(::testing::Message() << c.id << " at " << scale);
            // Both start at 1 so that an expected 0 proves ArrowMove wrote that axis as well. At
            // scale 1.5, command 6036 gives 75 and 0.
            double dx = 1;
            double dy = 1;
            ASSERT_TRUE(State::ArrowMove(c.id, scale, dx, dy));
            EXPECT_DOUBLE_EQ(c.dx * scale, dx);
            EXPECT_DOUBLE_EQ(c.dy * scale, dy);
        }
    }
    double dx = 0;
    double dy = 0;
    EXPECT_FALSE(State::ArrowMove(6034, 1.0F, dx, dy));
}

TEST_F(PlanView, ConnectionColoursByRole)
{
    EXPECT_EQ(wxColour(0, 0, 109), State::ConnectionColour(1));
    EXPECT_EQ(wxColour(255, 0, 0), State::ConnectionColour(2));
    EXPECT_EQ(wxColour(0, 255, 0), State::ConnectionColour(3));
    EXPECT_EQ(wxColour(0, 0, 255), State::ConnectionColour(4));
    // A role outside 1 to 4 gives a result that tests false, not some default colour.
    for (int role : {0, 5, -1})
    {
        EXPECT_FALSE(State::ConnectionColour(role)) << role;
    }
}

TEST_F(PlanView, GridSizeRefusesZeroNegativeAndNonNumbers)
{
    State state;
    EXPECT_EQ("50.00", state.GridSizeText());
    EXPECT_TRUE(state.ApplyGridSizeText(" 12.5 "));
    EXPECT_FLOAT_EQ(12.5F, state.m_GridSize);
    // After each refusal the last good size, 12.5, must remain. Common number parsers accept nan
    // and inf, and nan also passes a plain test for zero or less, so these two need a check of
    // their own.
    for (const char* text : {"abc", "", "0", "-4", "nan", "inf"})
    {
        SCOPED_TRACE(text);
        EXPECT_FALSE(state.ApplyGridSizeText(text));
        EXPECT_FLOAT_EQ(12.5F, state.m_GridSize);
    }
    tsTabInfo info;
    // The same rule holds for a size from a tab description, where 0 keeps the current 12.5, and
    // for the constructor, which falls back to 50.
    info.m_GridSize = 0.0F;
    state.ApplyTabInfo(info);
    EXPECT_FLOAT_EQ(12.5F, state.m_GridSize);
    EXPECT_FLOAT_EQ(50.0F, State(0.0F).m_GridSize);
}

TEST_F(PlanView, OneRefreshPerBulkUpdate)
{
    // The numbers here are pool events, not the view commands of the same value used in the tests
    // above.
    int refreshes = 0;
    tsPoolRefreshGate gate([&] { ++refreshes; });
    EXPECT_TRUE(gate.OnPoolEvent(6002));
    EXPECT_EQ(1, refreshes);

    // 6006 freezes the gate. The 200 events and the two after them cause no refresh, and 6007
    // thaws it with a single one, so the count goes from 1 to 2.
    gate.OnPoolEvent(6006);
    EXPECT_TRUE(gate.IsFrozen());
    for (int i = 0; i < 200; ++i)
    {
        EXPECT_FALSE(gate.OnPoolEvent(6002));
    }
    gate.OnPoolEvent(6003);
    gate.OnPoolEvent(6005);
    EXPECT_EQ(1, refreshes);
    EXPECT_TRUE(gate.OnPoolEvent(6007));
    EXPECT_EQ(2, refreshes);
    EXPECT_FALSE(gate.IsFrozen());
    // Once thawed, an event refreshes at once again.
    gate.OnPoolEvent(6003);
    EXPECT_EQ(3, refreshes);
    EXPECT_EQ(3, gate.GetRefreshCount());
}
} // namespace
