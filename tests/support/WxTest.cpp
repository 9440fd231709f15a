#include "support/WxTest.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/event.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/window.h>

#include "support/TestPaths.h"

namespace testing_support
{
namespace
{
class TestApp : public wxApp
{
public:
    bool OnInit() override { return true; }
    // A toolkit assertion is printed: its alert box would wait for a click that never comes.
    void OnAssertFailure(const wxChar* file, int line, const wxChar* func, const wxChar* cond,
                         const wxChar* msg) override
    {
        std::fprintf(stderr, "wx assertion %s failed at %s:%d in %s: %s\n",
                     wxString(cond).utf8_str().data(), wxString(file).utf8_str().data(), line,
                     wxString(func).utf8_str().data(), wxString(msg).utf8_str().data());
    }
};

bool gGuiStarted = false;
bool gGuiFailed = false;
wxEventLoopBase* gLoop = nullptr;
} // namespace

namespace
{
wxInitializer* gBaseInit = nullptr;
} // namespace

void EnsureWxBase()
{
    if (gBaseInit == nullptr && wxTheApp == nullptr)
    {
        gBaseInit = new wxInitializer();
    }
}

bool UseOwnDisplay()
{
    if (gGuiStarted || gGuiFailed || std::getenv("DISPLAY") == nullptr)
    {
        return false;
    }
    int fds[2];
    if (::pipe(fds) != 0)
    {
        return false;
    }
    const std::string fd = std::to_string(fds[1]);
    const pid_t pid = ::fork();
    if (pid < 0)
    {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (pid == 0)
    {
        // The server goes with this test process, and when its last client leaves.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::close(fds[0]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-terminate", "-nolisten", "tcp",
                 "-screen", "0", "1600x1000x24", "-dpi", "96", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    // Xvfb writes the number of the display it took once it accepts clients.
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    while (::poll(&ready, 1, 10000) == 1)
    {
        char c = 0;
        if (::read(fds[0], &c, 1) != 1 || c == '\n')
        {
            break;
        }
        number += c;
    }
    ::close(fds[0]);
    if (number.empty())
    {
        ::kill(pid, SIGTERM);
        return false;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
}

bool EnsureWxGui(std::string* why)
{
    if (gGuiStarted)
    {
        return true;
    }
    // A binary whose cases all run in one process takes a display of its own: keys sent to
    // its windows must not go to the windows of binaries running beside it.
    if (std::getenv("TESSRA_TEST_OWN_DISPLAY") != nullptr)
    {
        UseOwnDisplay();
    }
    if (gGuiFailed || std::getenv("DISPLAY") == nullptr)
    {
        if (why != nullptr)
        {
            *why = "no X display (window tests run under Xvfb from scripts/test)";
        }
        return false;
    }
    // A second start over the base one would register the toolkit's modules again and lose
    // the first application object: end the base start first.
    delete gBaseInit;
    gBaseInit = nullptr;
    setenv("GDK_BACKEND", "x11", 1);
    setenv("GDK_SCALE", "1", 1);
    setenv("GDK_DPI_SCALE", "1", 1);
    wxApp::SetInstance(new TestApp());
    int argc = 1;
    static char arg0[] = "tessra-test";
    static char* argv[] = {arg0, nullptr};
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
    {
        gGuiFailed = true;
        if (why != nullptr)
        {
            *why = "the toolkit could not start on the display";
        }
        return false;
    }
    wxInitAllImageHandlers();
    // Logged errors go to stderr: the toolkit's log window is a modal box at the next idle,
    // which a later test's event pump would wait on for ever.
    delete wxLog::SetActiveTarget(new wxLogStderr());
    gLoop = wxTheApp->GetTraits()->CreateEventLoop();
    wxEventLoopBase::SetActive(gLoop);
    gGuiStarted = true;
    return true;
}

void ClickButton(wxWindow* window, int id)
{
    wxWindow* button = window->FindWindow(id);
    ASSERT_NE(button, nullptr) << "no button " << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

wxWindow* ToolkitFocus(wxWindow* topLevel)
{
    // The toolkit is loaded by wx; the tests do not build against its headers.
    using FocusOf = void* (*)(void*);
    static const auto focusOf =
        reinterpret_cast<FocusOf>(dlsym(RTLD_DEFAULT, "gtk_window_get_focus"));
    if (focusOf == nullptr || topLevel == nullptr)
    {
        return nullptr;
    }
    void* widget = focusOf(topLevel->GetHandle());
    std::vector<wxWindow*> todo{topLevel};
    while (widget != nullptr && !todo.empty())
    {
        wxWindow* w = todo.back();
        todo.pop_back();
        if (w != topLevel && (w->GetHandle() == widget || w->GetConnectWidget() == widget))
        {
            return w;
        }
        for (wxWindow* child : w->GetChildren())
        {
            todo.push_back(child);
        }
    }
    return nullptr;
}

void PumpEvents(int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do
    {
        // Headless tests have a console application only.
        if (wxAppConsole* app = wxAppConsole::GetInstance())
        {
            app->ProcessPendingEvents();
            // Inside a modal run (a test's timer script) its loop is the one to pump.
            wxEventLoopBase* loop = wxEventLoopBase::GetActive();
            if (loop == nullptr)
            {
                loop = gLoop;
            }
            if (loop != nullptr)
            {
                while (loop->Pending())
                {
                    loop->Dispatch();
                }
                loop->ProcessIdle();
            }
        }
        if (ms > 0)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    } while (std::chrono::steady_clock::now() < end);
}

bool PumpUntil(const std::function<bool()>& pred, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!pred())
    {
        if (std::chrono::steady_clock::now() >= end)
        {
            return pred();
        }
        PumpEvents(10);
    }
    return true;
}

void WxFrameTest::SetUp()
{
    WxGuiTest::SetUp();
    if (!IsSkipped())
    {
        m_Frame = new wxFrame(nullptr, wxID_ANY, "test");
    }
}

void WxFrameTest::TearDown()
{
    if (m_Frame != nullptr)
    {
        m_Frame->Destroy();
        m_Frame = nullptr;
        PumpEvents(0);
    }
}

std::string SaveScreenshot(const std::string& name, wxWindow* window)
{
    wxRect area;
    if (window != nullptr)
    {
        area = window->GetScreenRect();
    }
    else
    {
        int w = 0;
        int h = 0;
        wxDisplaySize(&w, &h);
        area = wxRect(0, 0, w, h);
    }
    if (area.width <= 0 || area.height <= 0)
    {
        return {};
    }
    wxScreenDC screen;
    wxBitmap bitmap(area.width, area.height);
    wxMemoryDC mem(bitmap);
    mem.Blit(0, 0, area.width, area.height, &screen, area.x, area.y);
    mem.SelectObject(wxNullBitmap);
    const std::string dir = ArtifactDir();
    wxFileName::Mkdir(dir, 0755, wxPATH_MKDIR_FULL);
    const std::string path = dir + "/" + name + ".png";
    return bitmap.ConvertToImage().SaveFile(path, wxBITMAP_TYPE_PNG) ? path : std::string();
}
} // namespace testing_support
