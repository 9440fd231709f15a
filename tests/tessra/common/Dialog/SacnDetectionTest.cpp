// The sACN universe detection: the blocks it joins and leaves on the main timer, the show's
// memberships it never drops, and its dialog's duration text and result.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/checkbox.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "Dialog/tssACNDetection.h"
#include "Object/kbPool.h"
#include "TessraObjects/Base/tsSingleTypeList.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "support/WxTest.h"

namespace sacn_detection_test
{
using Runs = std::vector<std::string>;

// The detection gets hooks that write to m_Log instead of real network calls, so joins ("+n"),
// leaves ("-n") and animation changes ("turn", "still") end up in one ordered list that the tests
// compare.
class SacnDetectionTest : public testing_support::WxFrameTest
{
protected:
    void SetUp() override
    {
        WxFrameTest::SetUp();
        // The base SetUp may have skipped the test. Nothing is built then, and TearDown makes the
        // same check before it touches the pointers, which are still null.
        if (IsSkipped())
        {
            return;
        }
        m_List = new tsSingleTypeList(nullptr, "Universe", &m_Pool);
        m_Pool.AddReference(m_List);
        tssACNDetection::Hooks hooks;
        hooks.join = [this](std::uint32_t n)
        {
            m_Log.push_back("+" + std::to_string(n));
            // Joins and leaves report success, so the tests cover only the case where the group
            // calls work.
            return true;
        };
        hooks.leave = [this](std::uint32_t n)
        {
            m_Log.push_back("-" + std::to_string(n));
            return true;
        };
        hooks.animate = [this](bool on) { m_Log.push_back(on ? "turn" : "still"); };
        m_Detection = new tssACNDetection(m_Frame, std::move(hooks), m_List);
    }
    void TearDown() override
    {
        if (!IsSkipped())
        {
            // The detection goes first because it was given m_List. The pool is cleared while it
            // still refers to the list, and the list is taken out of the pool before it is
            // deleted, so the pool is not left with a dangling pointer.
            m_Detection->Destroy();
            m_Pool.Clear(false, true, false);
            m_Pool.RemoveReference(m_List);
            delete m_List;
        }
        WxFrameTest::TearDown();
    }
    void AddUniverse(int type, int number)
    {
        auto* universe = new tsUniverse(false, 0);
        universe->SetUniverseType(type);
        universe->SetUniverseNumber(static_cast<std::uint32_t>(number));
        // The type and number are set before ApplyType, and the universe enters the pool only once
        // it is complete.
        universe->ApplyType();
        m_Pool.Add(universe, true, false);
    }
    void Run(int ms)
    {
        // Time passes only through these 50 ms ticks, so no test really waits. Run(4000) makes 80
        // calls; a length that is not a multiple of 50 is rounded up to the next tick.
        for (int t = 0; t < ms; t += 50)
        {
            m_Detection->OnTimer(50);
        }
    }
    // "+a..b" / "-a..b": the log's runs of consecutive joins or leaves, in order.
    std::vector<std::string> Taken()
    {
        std::vector<std::string> runs;
        std::size_t i = 0;
        while (i < m_Log.size())
        {
            const std::string& first = m_Log[i];
            // "turn" and "still" carry no number, so they are copied as they are and also end a
            // run of joins or leaves.
            if (first[0] != '+' && first[0] != '-')
            {
                runs.push_back(first);
                ++i;
                continue;
            }
            const int start = std::stoi(first.substr(1));
            int end = start;
            std::size_t j = i + 1;
            // A run grows only while the sign is the same and the number is exactly one higher:
            // "+1", "+2", "+4" becomes "+1..2", "+4". A gap or a wrong order therefore shows up in
            // the comparison.
            while (j < m_Log.size() && m_Log[j][0] == first[0] &&
                   std::stoi(m_Log[j].substr(1)) == end + 1)
            {
                ++end;
                ++j;
            }
            runs.push_back(first.substr(0, 1) + std::to_string(start) +
                           (end != start ? ".." + std::to_string(end) : ""));
            i = j;
        }
        // Emptying the log makes each call report only what happened since the one before.
        m_Log.clear();
        return runs;
    }
    void Press(int id)
    {
        // The click goes straight to the dialog's event handler, so no mouse input or modal loop
        // is needed.
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(m_Detection->FindWindow(id));
        m_Detection->GetEventHandler()->ProcessEvent(click);
    }

    kbPool m_Pool;
    tsSingleTypeList* m_List = nullptr;
    tssACNDetection* m_Detection = nullptr;
    std::vector<std::string> m_Log;
};

TEST_F(SacnDetectionTest, BlocksOfTwentyEachJoinedForFourSeconds)
{
    struct Case
    {
        int from;
        int to;
        std::vector<Runs> steps; // the log at the start, then after each further 4 s
    };
    // 1 to 30 holds 30 numbers, so it splits into blocks of 20 and 10. The case 40 to 10 checks
    // that a reversed range is scanned upwards from the lower end.
    const Case cases[] = {
        {1, 30, {{"+1..20"}, {"-1..20", "+21..30"}, {"-21..30"}}},
        {100, 120, {{"+100..119"}, {"-100..119", "+120"}, {"-120"}}},
        {40, 10, {{"+10..29"}, {"-10..29", "+30..40"}, {"-30..40"}}},
        {5, 5, {{"+5"}, {"-5"}}},
        {1, 60, {{"+1..20"}, {"-1..20", "+21..40"}, {"-21..40", "+41..60"}, {"-41..60"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.from) + "-" + std::to_string(c.to));
        m_Detection->StartDetection(c.from, c.to, false);
        EXPECT_EQ(Taken(), c.steps[0]);
        for (std::size_t s = 1; s < c.steps.size(); ++s)
        {
            // 3950 ms is 79 ticks, one short of the block's 4 s. The 80th tick must leave the
            // block and join the next one.
            Run(3950);
            EXPECT_EQ(Taken(), Runs{}) << "a block keeps its 4 s";
            Run(50);
            Runs want = c.steps[s];
            if (s + 1 == c.steps.size())
            {
                // After the last block there is nothing to join, so the leave is followed by the
                // animation stopping.
                want.push_back("still");
            }
            EXPECT_EQ(Taken(), want);
        }
        EXPECT_FALSE(m_Detection->IsDetecting());
        EXPECT_TRUE(m_Detection->GetJoined().empty());
        Run(8000);
        EXPECT_EQ(Taken(), Runs{}) << "nothing after the end";
    }
}

TEST_F(SacnDetectionTest, ShowUniversesKeepTheirGroups)
{
    // sACN 3 has received nothing; Art-Net 4 is another type and is scanned like any number.
    AddUniverse(0, 3);
    AddUniverse(1, 4);
    m_Detection->StartDetection(1, 25, true);
    EXPECT_EQ(Taken(), (Runs{"+3", "+1..2", "+4..20"})) << "3 renewed, never joined twice";
    // A universe found during its block joins the show: its group stays.
    AddUniverse(0, 7);
    // Universe 7 was joined as part of the running block but belongs to the show by the time the
    // block ends, so the leaves split around it as well as around 3.
    Run(4000);
    EXPECT_EQ(Taken(), (Runs{"-1..2", "-4..6", "-8..20", "+21..25"}));
    Run(4000);
    EXPECT_EQ(Taken(), (Runs{"-21..25", "still"}));
}

TEST_F(SacnDetectionTest, ANewDetectionLeavesTheRunningBlockFirst)
{
    m_Detection->StartDetection(1, 40, false);
    Run(4000);
    // The first change of block is covered elsewhere; dropping it leaves 21 to 40 as the running
    // block.
    m_Log.clear();
    m_Detection->StartDetection(100, 110, false);
    EXPECT_EQ(Taken(), (Runs{"-21..40", "still", "+100..110"}));
    m_Detection->StopDetection();
    EXPECT_EQ(Taken(), (Runs{"-100..110", "still"}));
    EXPECT_TRUE(m_Detection->GetJoined().empty());
}

TEST_F(SacnDetectionTest, DialogTellsTheDurationAndStartsOnOk)
{
    AddUniverse(0, 3);
    AddUniverse(1, 4);
    m_Detection->CreateLayout();
    ASSERT_TRUE(m_Detection->IsShown());
    EXPECT_EQ(m_Detection->GetTitle(), "Detect sACN Universes");
    EXPECT_EQ(m_Detection->GetFromCtrl()->GetValue(), 1);
    EXPECT_EQ(m_Detection->GetToCtrl()->GetValue(), 30);
    // The default range of 1 to 30 needs two blocks of 4 s each.
    EXPECT_EQ(m_Detection->GetDurationText()->GetLabel(), "This test will take 8 seconds.");
    struct Case
    {
        int from;
        int to;
        bool existing;
        const char* text;
    };
    // The time counts whole blocks: a single universe still takes 4 s, 1 to 60 is three blocks or
    // 12 s, and 40 to 10 is 31 numbers, so two blocks. The existing option raises 1 to 20 from 4 s
    // to 8 s.
    const Case cases[] = {{5, 5, false, "This test will take 4 seconds."},
                          {1, 20, false, "This test will take 4 seconds."},
                          {1, 20, true, "This test will take 8 seconds."},
                          {1, 60, false, "This test will take 12 seconds."},
                          {40, 10, false, "This test will take 8 seconds."}};
    for (const Case& c : cases)
    {
        m_Detection->GetFromCtrl()->SetValue(c.from);
        m_Detection->GetToCtrl()->SetValue(c.to);
        m_Detection->GetExistingCheck()->SetValue(c.existing);
        // Setting a wxCheckBox from code sends no event, so the text is refreshed by an explicit
        // call.
        m_Detection->UpdateDurationText();
        EXPECT_EQ(m_Detection->GetDurationText()->GetLabel(), c.text);
    }
    // OK hides the dialog with the range turned round; the next tick starts the detection.
    Press(wxID_OK);
    EXPECT_FALSE(m_Detection->IsShown());
    // The last case left 40 and 10 in the controls, so 10 here shows that the two ends were
    // swapped.
    EXPECT_EQ(m_Detection->GetFromCtrl()->GetValue(), 10);
    EXPECT_FALSE(m_Detection->IsDetecting());
    m_Detection->OnTimer(50);
    EXPECT_TRUE(m_Detection->IsDetecting());
    EXPECT_EQ(Taken(), (Runs{"+10..29", "turn"}));

    // Cancel starts nothing and leaves the running detection alone.
    m_Detection->CreateLayout();
    Press(wxID_CANCEL);
    EXPECT_FALSE(m_Detection->IsShown());
    m_Detection->OnTimer(50);
    EXPECT_EQ(Taken(), Runs{});
    // The first block, 10 to 29, is still the current one, so reopening and cancelling the dialog
    // did not restart the scan.
    EXPECT_EQ(m_Detection->GetBlockFirst(), 10);
}
} // namespace sacn_detection_test
