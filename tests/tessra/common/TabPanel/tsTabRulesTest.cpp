// Tab panel arithmetic without windows: flex tab placement, caption fitting, free panel names.
#include <gtest/gtest.h>

#include "TabPanel/tsTabRules.h"
#include "support/WxTest.h"

namespace
{
// A panel modelled as its captions, with "+" last, driven through the same plans.
struct ModelPanel
{
    // The plus tab is an ordinary element here, so the size handed to PlanAddPage includes it.
    std::vector<wxString> tabs{"+"};
    int flex = -1;

    void Add(const wxString& name, int index)
    {
        const tsTabRules::AddPlan plan =
            tsTabRules::PlanAddPage(index, static_cast<int>(tabs.size()), flex);
        // The deletion has to come first, because m_InsertAt counts positions after it. Replacing
        // F1 in "A *F1 +" deletes at 1 and inserts at 1; the other way round the new tab would be
        // erased.
        if (plan.m_DeleteAt >= 0)
        {
            tabs.erase(tabs.begin() + plan.m_DeleteAt);
        }
        tabs.insert(tabs.begin() + plan.m_InsertAt, name);
        flex = plan.m_FlexIndex;
    }
    wxString Text() const
    {
        wxString text;
        for (std::size_t i = 0; i < tabs.size(); ++i)
        {
            text += (static_cast<int>(i) == flex ? "*" : "") + tabs[i] + " ";
        }
        return text.Trim();
    }
};

// A fixed 7 pixels a character keeps the expected captions independent of fonts.
int Width(const wxString& text)
{
    return static_cast<int>(text.length()) * 7;
}
} // namespace

TEST(TabRules, FlexTabPlacement)
{
    struct Step
    {
        const char* name;
        int index;
        const char* expected;
    };
    struct Case
    {
        const char* title;
        std::vector<Step> steps;
    };
    // Each step gives a name, the index passed in and the whole strip afterwards, with "*" on the
    // flex tab. An insertion at 0 into "A *F +" moves the flex index from 1 to 2, so the mark
    // stays on F.
    const std::vector<Case> cases = {
        {"normal pages go in front of plus", {{"A", -1, "A +"}, {"B", -1, "A B +"}}},
        {"the second flex view replaces the first",
         {{"A", -1, "A +"}, {"F1", -2, "A *F1 +"}, {"F2", -2, "A *F2 +"}}},
        {"a flex tab at the first position is replaced",
         {{"F1", -2, "*F1 +"}, {"F2", -2, "*F2 +"}}},
        {"a normal page goes in front of the flex tab and moves it up",
         {{"F1", -2, "*F1 +"},
          {"A", -1, "A *F1 +"},
          {"B", -1, "A B *F1 +"},
          {"F2", -2, "A B *F2 +"}}},
        {"the number of tabs counts as -1", {{"A", -1, "A +"}, {"B", 2, "A B +"}}},
        {"an explicit position before the flex tab keeps the flex index on it",
         {{"A", -1, "A +"}, {"F", -2, "A *F +"}, {"B", 0, "B A *F +"}}},
        {"an explicit position", {{"A", -1, "A +"}, {"B", 0, "B A +"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        ModelPanel panel;
        for (const Step& step : c.steps)
        {
            SCOPED_TRACE(step.name);
            panel.Add(step.name, step.index);
            EXPECT_EQ(panel.Text(), step.expected);
        }
    }
    // A panel without any tab takes the page first, also as a flex page.
    const tsTabRules::AddPlan empty = tsTabRules::PlanAddPage(-2, 0, -1);
    EXPECT_EQ(empty.m_InsertAt, 0);
    EXPECT_EQ(empty.m_FlexIndex, 0);
    EXPECT_EQ(empty.m_DeleteAt, -1);
}

TEST(TabRules, FlexIndexAfterRemovalAndClamp)
{
    // The four outcomes: no flex tab stays none, removing the flex tab itself ends it, removing
    // one before it lowers the index, and removing one after it changes nothing.
    EXPECT_EQ(tsTabRules::FlexAfterRemove(-1, 0), -1);
    EXPECT_EQ(tsTabRules::FlexAfterRemove(2, 2), -1);
    EXPECT_EQ(tsTabRules::FlexAfterRemove(2, 0), 1);
    EXPECT_EQ(tsTabRules::FlexAfterRemove(2, 3), 2);
    EXPECT_EQ(tsTabRules::ClampFlexTab(-1, 4), -1);
    EXPECT_EQ(tsTabRules::ClampFlexTab(3, 4), 3);
    // With 4 tabs the valid indexes are 0 to 3, so the count itself is already out of range.
    EXPECT_EQ(tsTabRules::ClampFlexTab(4, 4), -1);
    EXPECT_EQ(tsTabRules::ClampFlexTab(-5, 4), -1);
}

TEST(TabRules, CaptionBudget)
{
    // t = floor(W / (0.7 s)) - 30, / (n - 1), - 22; budget t (n - 1).
    EXPECT_EQ(tsTabRules::CaptionBudget(700, 1.0f, 3), ((1000 - 30) / 2 - 22) * 2);
    // At scale 2 the width counts half: 1000 becomes 500, and with a single caption beside plus
    // the budget is 448.
    EXPECT_EQ(tsTabRules::CaptionBudget(700, 2.0f, 2), (500 - 30) - 22);
    // The budget may turn negative and is not raised to zero: 14 - 30 = -16, halved to -8, less 22
    // is -30, times 2 is -60.
    EXPECT_EQ(tsTabRules::CaptionBudget(10, 1.0f, 3), ((14 - 30) / 2 - 22) * 2);
    // With plus alone n - 1 is zero, so this case must not reach the division.
    EXPECT_EQ(tsTabRules::CaptionBudget(700, 1.0f, 1), 0);
}

TEST(TabRules, CaptionsAreShortenedLongestFirst)
{
    testing_support::EnsureWxBase();
    // Two tabs + plus; a budget of 2 * ((floor(W/0.7) - 30) / 2 - 22).
    // "Universe 1" (70) + "Universe 10" (77) = 147 px.
    struct Case
    {
        const char* title;
        std::vector<wxString> names;
        int width;
        std::vector<wxString> expected;
    };
    // One shortening swaps the last three characters for two dots, or one more character once dots
    // are there, so each saves 7 pixels. At width 155, "Universe 10" drops from 77 to 70, and 70 +
    // 70 = 140 fits into 146. "AB" stays whole at any width, being no longer than the dots.
    const std::vector<Case> cases = {
        {"everything fits", {"Universe 1", "Universe 10"}, 500, {"Universe 1", "Universe 10"}},
        // W = 183: floor(261.4) - 30 = 231, / 2 = 115, - 22 = 93, budget 186 -> fits.
        {"fits", {"Universe 1", "Universe 10"}, 183, {"Universe 1", "Universe 10"}},
        // W = 155: floor(221.4) - 30 = 191, / 2 = 95, - 22 = 73, budget 146 < 147.
        {"the longer second name goes first",
         {"Universe 1", "Universe 10"},
         155,
         {"Universe 1", "Universe.."}},
        // W = 147: budget 136 < 140; one shortening (63 + 70) fits.
        {"of equal names the left one goes first",
         {"Universe 1", "Universe 2"},
         147,
         {"Univers..", "Universe 2"}},
        {"a very narrow panel leaves only dots and short names",
         {"Universe 1", "AB", "Plan"},
         10,
         {"..", "AB", ".."}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(tsTabRules::FitCaptions(c.names, c.width, 1.0f, Width), c.expected);
    }
    // The plus tab alone: nothing to fit.
    EXPECT_TRUE(tsTabRules::FitCaptions({}, 10, 1.0f, Width).empty());
}

TEST(TabRules, FreePanelName)
{
    struct Case
    {
        std::vector<wxString> names;
        const char* expected;
    };
    // The lowest unused number wins, so a gap is filled before the end is extended. In the last
    // case the answer "2" means that 1 counts as taken although no name is exactly "1", while " 2"
    // with its leading space does not take 2.
    const std::vector<Case> cases = {
        {{}, "0"},
        {{"0", "2", "abc"}, "1"},
        {{"0", "1", "2"}, "3"},
        {{"1", "frame", ""}, "0"},
        {{"0", "01", " 2", "-1", "1x"}, "2"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(tsTabRules::FreePanelName(c.names), c.expected);
    }
}
