/*
 * Decides at each step of an import whether the work may go on, and gives the window its turn. The
 * step methods and RunOffThread all go through Show, which holds back updates that come too soon,
 * creates the dialog once the work has lasted long enough, and records a Cancel or close request
 * in m_Stopped. That flag is not cleared again, so each step after a stop returns false.
 */
#include "ImportFile/tsImportProgressWindow.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/utils.h>

#include "Dialog/kbAppSignals.h"
#include "Dialog/tsLoadingShowDialog.h"
#include "platform/Clock.h"

namespace
{
std::uint64_t NowMs()
{
    return platform::SteadyClock::Instance().NowMs();
}
} // namespace

tsImportProgressWindow::tsImportProgressWindow(wxWindow* parent, const wxString& title,
                                               const wxString& path)
    : m_Parent(parent), m_Title(title), m_Path(path), m_StartMs(NowMs())
{
}

tsImportProgressWindow::~tsImportProgressWindow() = default;

bool tsImportProgressWindow::Show(int percent, const wxString& message, bool pulse, bool now)
{
    if (m_Stopped)
    {
        return false;
    }
    if (kbCloseRequested())
    {
        m_Stopped = true;
        return false;
    }
    const std::uint64_t nowMs = NowMs();
    // A held-back update counts as "go on"; a Cancel clicked meanwhile is noticed at the next
    // update that gets through.
    if (!now && nowMs - m_LastMs < UpdateEveryMs)
    {
        return true;
    }
    m_LastMs = nowMs;
    if (m_Dialog == nullptr && nowMs - m_StartMs >= ShowAfterMs && wxTheApp != nullptr)
    {
        m_Dialog = std::make_unique<tsLoadingShowDialog>(m_Parent, m_Path, m_Title);
        m_Dialog->Show();
    }
    if (m_Dialog != nullptr)
    {
        const bool goOn = pulse ? m_Dialog->Pulse(message) : m_Dialog->Update(percent, message);
        // A close request can arrive while the window updates, so it is asked for again here and
        // stops this step, not the next.
        m_Stopped = !goOn || kbCloseRequested();
    }
    else if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
    {
        // Before the window shows: repaints and the window manager's pings only, no input.
        loop->YieldFor(wxEVT_CATEGORY_UI);
    }
    // The window's update serves the window alone; sockets and the like wait for this.
    const tsImportServices& services = tsImportServices::Get();
    if (services.serveWhileBusy)
    {
        services.serveWhileBusy();
    }
    return !m_Stopped;
}

bool tsImportProgressWindow::Step(std::size_t done, std::size_t total, const wxString& message)
{
    // Multiplied before dividing, since 50 / 200 is 0 in whole numbers but 5000 / 200 gives 25.
    // The cap shows 200 of 200 as 99.
    const int percent =
        total == 0 ? 0 : static_cast<int>(std::min<std::size_t>(99, done * 100 / total));
    return Show(percent, message.empty() ? m_Path : message, false);
}

bool tsImportProgressWindow::StepNow(std::size_t done, std::size_t total, const wxString& message)
{
    const int percent =
        total == 0 ? 0 : static_cast<int>(std::min<std::size_t>(99, done * 100 / total));
    return Show(percent, message.empty() ? m_Path : message, false, true);
}

bool tsImportProgressWindow::Update(int done, int total, const wxString& text)
{
    // A negative count would turn into a huge size_t, so it becomes 0 first.
    return Step(static_cast<std::size_t>(std::max(0, done)),
                static_cast<std::size_t>(std::max(0, total)), text);
}

bool tsImportProgressWindow::UpdateNow(int done, int total, const wxString& text)
{
    return StepNow(static_cast<std::size_t>(std::max(0, done)),
                   static_cast<std::size_t>(std::max(0, total)), text);
}

bool tsImportProgressWindow::RunOffThread(const std::function<void()>& work,
                                          const wxString& message)
{
    std::atomic<bool> done{false};
    std::thread worker(
        [&]
        {
            work();
            done = true;
        });
    while (!done)
    {
        // The result is not used: after a Cancel the loop still waits, since the worker refers to
        // this frame's variables and a std::thread must be joined before it is destroyed.
        Show(0, message, true);
        wxMilliSleep(10);
    }
    worker.join();
    return !m_Stopped;
}
