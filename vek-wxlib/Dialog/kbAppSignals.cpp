#include "Dialog/kbAppSignals.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <iterator>
#include <vector>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/modalhook.h>
#include <wx/toplevel.h>

#include "Object/kbBeatTimer.h"

namespace
{
std::atomic<bool> gCloseAsked{false};
int gDeferrals = 0;
int gWindowDeferrals = 0;

extern "C" void OnCloseSignal(int)
{
    gCloseAsked = true;
}

// Every modal dialog passes here on its way in and out, the toolkit's own boxes included.
class ModalWatch final : public wxModalDialogHook
{
public:
    ModalWatch() { Register(); }

    const std::vector<wxDialog*>& Open() const { return m_Open; }

protected:
    int Enter(wxDialog* dialog) override
    {
        // Once the close is asked nothing new may open a loop under the window.
        if (gCloseAsked)
        {
            return wxID_CANCEL;
        }
        m_Open.push_back(dialog);
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override
    {
        const auto it = std::find(m_Open.rbegin(), m_Open.rend(), dialog);
        if (it != m_Open.rend())
        {
            m_Open.erase(std::next(it).base());
        }
    }

private:
    std::vector<wxDialog*> m_Open;
};

ModalWatch& Modals()
{
    static ModalWatch* watch = new ModalWatch(); // lives as long as the toolkit's hook list
    return *watch;
}

// It looks every 100 ms: on the beat while the main window leads one.
class CloseWatch final : public kbBeatTimer
{
public:
    void Notify() override { kbCloseWatchStep(); }
};
} // namespace

kbCloseDeferral::kbCloseDeferral(bool boxesMayEnd) : m_BoxesMayEnd(boxesMayEnd)
{
    ++(m_BoxesMayEnd ? gWindowDeferrals : gDeferrals);
}

kbCloseDeferral::~kbCloseDeferral()
{
    --(m_BoxesMayEnd ? gWindowDeferrals : gDeferrals);
}

bool kbCloseRequested()
{
    return gCloseAsked;
}

void kbRequestClose()
{
    Modals();
    gCloseAsked = true;
}

void kbClearCloseRequest()
{
    gCloseAsked = false;
}

int kbOpenModalCount()
{
    return static_cast<int>(Modals().Open().size());
}

bool kbCloseWatchStep()
{
    if (!gCloseAsked || wxTheApp == nullptr || gDeferrals > 0)
    {
        return false;
    }
    const std::vector<wxDialog*>& open = Modals().Open();
    if (!open.empty())
    {
        // The innermost first: ending an outer loop from inside an inner one would stop the
        // wrong loop. The next tick takes the next one.
        wxDialog* dialog = open.back();
        if (dialog->IsModal())
        {
            dialog->EndModal(wxID_CANCEL);
        }
        else
        {
            // A native box runs a loop of its own that ends when the box is hidden.
            dialog->Hide();
        }
        return false;
    }
    if (gWindowDeferrals > 0)
    {
        return false;
    }
    const wxEventLoopBase* main = wxTheApp->GetMainLoop();
    if (main != nullptr && wxEventLoopBase::GetActive() != main)
    {
        return false; // some other loop still unwinds
    }
    gCloseAsked = false;
    if (wxWindow* top = wxTheApp->GetTopWindow())
    {
        top->Close(true);
    }
    else
    {
        wxTheApp->ExitMainLoop();
    }
    return true;
}

void kbInstallCloseOnSignal()
{
    static CloseWatch* watch = nullptr;
    if (watch == nullptr)
    {
        Modals();
        watch = new CloseWatch();
        watch->Start(100);
    }
    struct sigaction sa = {};
    sa.sa_handler = OnCloseSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}
