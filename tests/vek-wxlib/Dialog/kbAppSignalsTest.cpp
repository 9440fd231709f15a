#include "Dialog/kbAppSignals.h"

#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include "Dialog/kbMessageDialog.h"
#include "Dialog/kbMessageSink.h"
#include "support/WxTest.h"

using testing_support::PumpEvents;
using testing_support::PumpUntil;

namespace
{
// The watch as the program runs it, but every 10 ms.
class Watch final : public wxTimer
{
public:
    void Notify() override { kbCloseWatchStep(); }
};

// A top window that records when its close came and goes through the deferred destroy, as the
// main window does.
class CloseOnSignal : public testing_support::WxGuiTest
{
protected:
    void SetUp() override
    {
        WxGuiTest::SetUp();
        if (IsSkipped())
        {
            return;
        }
        // The watch learns of modal loops from their start on, as at program start.
        kbInstallCloseOnSignal();
        m_Previous = wxTheApp->GetTopWindow();
        m_Top = new wxFrame(nullptr, wxID_ANY, "top");
        m_Top->Bind(wxEVT_CLOSE_WINDOW,
                    [this](wxCloseEvent& event)
                    {
                        m_Events.push_back(wxString::Format("close, %d open, can veto %d",
                                                            kbOpenModalCount(),
                                                            event.CanVeto() ? 1 : 0)
                                               .ToStdString());
                        m_Top->Destroy();
                        m_Top = nullptr;
                    });
        m_Top->Show();
        wxTheApp->SetTopWindow(m_Top);
        PumpEvents(20);
    }
    void TearDown() override
    {
        kbClearCloseRequest();
        if (m_Top != nullptr)
        {
            m_Top->Destroy();
        }
        wxTheApp->SetTopWindow(m_Previous);
        PumpEvents(20);
    }

    wxWindow* m_Previous = nullptr;
    wxFrame* m_Top = nullptr;
    std::vector<std::string> m_Events;
};
} // namespace

TEST_F(CloseOnSignal, ModalLoopsEndInnermostFirstAndOnlyThenTheWindowCloses)
{
    Watch watch;
    watch.Start(10);
    // Two boxes on the stack, one opened from the other, as a command's question does.
    int inner = 0;
    int outer = 0;
    {
        kbMessageDialog outerBox(m_Top, wxID_ANY, "Exit", "Save Changes?",
                                 wxYES_NO | wxCANCEL);
        outerBox.CallAfter(
            [&]
            {
                kbMessageDialog innerBox(&outerBox, wxID_ANY, "Message", "Inner", wxOK);
                innerBox.CallAfter([] { kbRequestClose(); });
                inner = innerBox.ShowModal();
                m_Events.push_back("inner returned");
            });
        outer = outerBox.ShowModal();
        m_Events.push_back("outer returned");
    }
    EXPECT_TRUE(PumpUntil([&] { return m_Top == nullptr; }, 2000));
    watch.Stop();
    EXPECT_EQ(inner, wxID_CANCEL);
    EXPECT_EQ(outer, wxID_CANCEL);
    EXPECT_EQ(m_Events, (std::vector<std::string>{"inner returned", "outer returned",
                                                  "close, 0 open, can veto 0"}));
    EXPECT_FALSE(kbCloseRequested());
}

TEST_F(CloseOnSignal, OnceAskedNewBoxesAnswerAtOnceAndLongWorkHoldsTheClose)
{
    kbRequestClose();
    // A box opened after the signal never runs a loop: the sink's caller gets the answer that
    // the title bar's close box gives.
    EXPECT_EQ(kbShowMessage("Keep Layouts?", "Layouts", wxYES_NO), wxNO);
    EXPECT_EQ(kbShowMessage("Save Changes?", "Exit", wxYES_NO | wxCANCEL), wxCANCEL);
    EXPECT_EQ(kbOpenModalCount(), 0);
    {
        const kbCloseDeferral loading;
        EXPECT_FALSE(kbCloseWatchStep());
        EXPECT_TRUE(kbCloseRequested());
        EXPECT_TRUE(m_Events.empty());
    }
    EXPECT_TRUE(kbCloseWatchStep());
    EXPECT_EQ(m_Events, (std::vector<std::string>{"close, 0 open, can veto 0"}));
    EXPECT_FALSE(kbCloseRequested());
    EXPECT_FALSE(kbCloseWatchStep());
}

// During the start-up a box still ends on the signal, but the window, not built yet, closes
// only once the start-up is over.
TEST_F(CloseOnSignal, StartUpBoxesEndAndTheWindowClosesAfterwards)
{
    Watch watch;
    watch.Start(10);
    int answer = 0;
    {
        const kbCloseDeferral starting(true);
        kbMessageDialog box(m_Top, wxID_ANY, "Message", "Problem starting", wxOK);
        box.CallAfter([] { kbRequestClose(); });
        answer = box.ShowModal();
        PumpEvents(50);
        EXPECT_TRUE(m_Events.empty());
        EXPECT_TRUE(kbCloseRequested());
    }
    EXPECT_EQ(answer, wxID_CANCEL);
    EXPECT_TRUE(PumpUntil([&] { return m_Top == nullptr; }, 2000));
    watch.Stop();
    EXPECT_EQ(m_Events, (std::vector<std::string>{"close, 0 open, can veto 0"}));
}

TEST_F(CloseOnSignal, SigtermAndSigintAskForTheClose)
{
    for (const int signal : {SIGTERM, SIGINT})
    {
        SCOPED_TRACE(signal);
        ASSERT_FALSE(kbCloseRequested());
        std::raise(signal);
        EXPECT_TRUE(kbCloseRequested());
        kbClearCloseRequest();
    }
}
