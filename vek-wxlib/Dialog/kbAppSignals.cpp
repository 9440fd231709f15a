#include "Dialog/kbAppSignals.h"

#include <atomic>
#include <csignal>

#include <wx/app.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

namespace
{
std::atomic<bool> gCloseAsked{false};

extern "C" void OnCloseSignal(int)
{
    gCloseAsked = true;
}

// The signal handler only sets a flag; the close itself runs on the event loop.
class CloseWatch final : public wxTimer
{
public:
    void Notify() override
    {
        if (!gCloseAsked.exchange(false) || wxTheApp == nullptr)
        {
            return;
        }
        if (wxWindow* top = wxTheApp->GetTopWindow())
        {
            top->Close(true);
        }
        else
        {
            wxTheApp->ExitMainLoop();
        }
    }
};
} // namespace

void kbInstallCloseOnSignal()
{
    static CloseWatch* watch = nullptr;
    if (watch == nullptr)
    {
        watch = new CloseWatch();
        watch->Start(100);
    }
    struct sigaction sa = {};
    sa.sa_handler = OnCloseSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}
