#pragma once
// The main window as the window tests build it: the user's settings and data in a scratch
// folder, a clock that moves only through Tick, a sink that records every message box, and the
// window destroyed after the test.
#include <wx/frame.h>

#include "TessraMain/tsMainFrame.h"
#include "support/FakeClock.h"
#include "support/ScriptedMessageSink.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"

namespace main_frame_test
{
class MainFrameFixture : public testing_support::WxGuiTest
{
protected:
    void SetUp() override
    {
        WxGuiTest::SetUp();
        testing_support::UseScratchUserFolders(m_Home);
    }
    void TearDown() override { DestroyFrame(); }

    tsMainFrame& BuildFrame(long style = wxDEFAULT_FRAME_STYLE)
    {
        m_Frame = new tsMainFrame(nullptr, wxID_ANY, "Tessra v4", wxDefaultPosition, wxDefaultSize,
                                  style, &m_Clock);
        return *m_Frame;
    }
    void DestroyFrame()
    {
        if (m_Frame != nullptr)
        {
            m_Frame->Destroy();
            m_Frame = nullptr;
            testing_support::PumpEvents(50);
        }
    }
    /// The menu command of that id, as the menu sends it.
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_Frame);
        m_Frame->ProcessWindowEvent(event);
    }
    /// The first window of type T in the tree of window (itself included), depth first.
    template <typename T> static T* FindChild(wxWindow* window)
    {
        if (auto* found = dynamic_cast<T*>(window))
        {
            return found;
        }
        for (wxWindow* child : window->GetChildren())
        {
            if (T* found = FindChild<T>(child))
            {
                return found;
            }
        }
        return nullptr;
    }
    /// Main-timer ticks of 50 ms each, on the fake clock.
    void Tick(int ticks)
    {
        for (int i = 0; i < ticks; ++i)
        {
            m_Clock.Advance(50);
            m_Frame->RunTick();
        }
    }

    testing_support::TempDir m_Home;
    testing_support::FakeClock m_Clock;
    testing_support::ScriptedMessageSink m_Sink;
    tsMainFrame* m_Frame = nullptr;
};
} // namespace main_frame_test
