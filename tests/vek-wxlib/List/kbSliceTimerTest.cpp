#include "List/kbSliceTimer.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>

#include "support/WxTest.h"

using testing_support::PumpEvents;
using testing_support::PumpUntil;

namespace
{
/// Views filling at once: each has a slice timer and a number of slices still to do; every
/// slice notes its name and whether any other view's timer was armed meanwhile.
class SliceTimerTest : public testing_support::WxGuiTest
{
protected:
    struct View
    {
        std::string name;
        int slicesLeft = 0;
        wxEvtHandler owner;
        std::unique_ptr<kbSliceTimer> timer;
    };

    View& AddView(const std::string& name, int slices)
    {
        auto view = std::make_unique<View>();
        view->name = name;
        view->slicesLeft = slices;
        view->timer = std::make_unique<kbSliceTimer>(&view->owner);
        View* v = view.get();
        v->owner.Bind(wxEVT_TIMER,
                      [this, v](wxTimerEvent&)
                      {
                          m_Slices += v->name;
                          for (const auto& other : m_Views)
                          {
                              m_Overlapped =
                                  m_Overlapped || (other.get() != v && other->timer != nullptr &&
                                                   other->timer->IsRunning());
                          }
                          if (--v->slicesLeft > 0)
                          {
                              v->timer->StartAfterIdle();
                          }
                      });
        m_Views.push_back(std::move(view));
        return *v;
    }
    bool AllDone() const
    {
        for (const auto& view : m_Views)
        {
            if (view->slicesLeft > 0)
            {
                return false;
            }
        }
        return true;
    }

    std::vector<std::unique_ptr<View>> m_Views;
    std::string m_Slices;
    bool m_Overlapped = false;
};

TEST_F(SliceTimerTest, ArmsOnlyOnceTheLoopHasBeenIdle)
{
    View& view = AddView("a", 1);
    view.timer->StartAfterIdle();
    // A timer due at once would leave the loop no idle time between slices.
    EXPECT_FALSE(view.timer->IsRunning());
    wxTheApp->ProcessPendingEvents();
    EXPECT_TRUE(view.timer->IsRunning());
    ASSERT_TRUE(PumpUntil([&] { return AllDone(); }, 2000));
    EXPECT_EQ(m_Slices, "a");
}

TEST_F(SliceTimerTest, ViewsTakeTurnsOneSliceAtATime)
{
    AddView("a", 3);
    AddView("b", 2);
    AddView("c", 3);
    for (const auto& view : m_Views)
    {
        view->timer->StartAfterIdle();
    }
    ASSERT_TRUE(PumpUntil([&] { return AllDone(); }, 5000));
    // In the order they asked, each again at the back of the line.
    EXPECT_EQ(m_Slices, "abcabcac");
    EXPECT_FALSE(m_Overlapped);
}

TEST_F(SliceTimerTest, AStoppedOrDestroyedTimerHandsItsTurnOn)
{
    // Stopped while waiting, stopped while armed, destroyed while armed: the rest still run,
    // and a stopped one starts again when asked.
    struct Case
    {
        const char* what;
        bool armFirst;
        bool destroy;
    };
    for (const Case& c :
         {Case{"waiting", false, false}, Case{"armed", true, false}, Case{"destroyed", true, true}})
    {
        SCOPED_TRACE(c.what);
        m_Views.clear();
        m_Slices.clear();
        View& first = AddView("a", 1);
        AddView("b", 1);
        for (const auto& view : m_Views)
        {
            view->timer->StartAfterIdle();
        }
        if (c.armFirst)
        {
            wxTheApp->ProcessPendingEvents();
            ASSERT_TRUE(first.timer->IsRunning());
        }
        if (c.destroy)
        {
            first.timer.reset();
            first.slicesLeft = 0;
        }
        else
        {
            first.timer->Stop();
        }
        ASSERT_TRUE(PumpUntil([&] { return m_Slices == "b"; }, 2000)) << m_Slices;
        PumpEvents(20);
        EXPECT_EQ(m_Slices, "b");
        if (!c.destroy)
        {
            first.timer->StartAfterIdle();
            ASSERT_TRUE(PumpUntil([&] { return AllDone(); }, 2000));
            EXPECT_EQ(m_Slices, "ba");
        }
    }
}
} // namespace
