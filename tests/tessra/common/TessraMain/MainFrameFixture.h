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
