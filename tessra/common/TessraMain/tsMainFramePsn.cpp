#include "TessraMain/tsMainFramePsn.h"

#include "Settings/tsGlobals.h"
#include "Settings/tsSettings.h"
#include "Show/tsShow.h"
#include "TessraObjects/Tracking/tsPSNController.h"

tsMainFramePsn::tsMainFramePsn() = default;
tsMainFramePsn::~tsMainFramePsn() = default;

void tsMainFramePsn::Start(tsShow& show, const std::vector<std::uint32_t>& localAddresses,
                           platform::ThreadList* threads, tsReceiverEvents& events)
{
    if (gPSNController == nullptr)
    {
        // The program makes it at start; a window built alone (tests) brings its own.
        m_Owner = std::make_unique<tsPSNController>();
        gPSNController = m_Owner.get();
    }
    show.SetPsn(gPSNController);
    // The tracker list follows the pool also while reception is off, so trackers of a show
    // are saved again whatever the setting.
    gPSNController->AttachPool(&show.Pool());
    if (!gSettings.EnablePSN.Get())
    {
        return;
    }
    tsPSNController::Settings psn;
    psn.port = static_cast<std::uint16_t>(gSettings.PSNPort.Get());
    psn.group = gSettings.PSNIpAddress.ToStdString();
    psn.localAddresses = localAddresses;
    psn.threads = threads;
    gPSNController->Start(psn, events);
}

void tsMainFramePsn::Age(std::int32_t elapsedMs)
{
    if (gPSNController == nullptr)
    {
        return;
    }
    m_AgeingMs += elapsedMs;
    while (m_AgeingMs >= tsPSNController::TimerPeriodMs)
    {
        m_AgeingMs -= tsPSNController::TimerPeriodMs;
        gPSNController->OnTimer(tsPSNController::TimerPeriodMs);
    }
}

void tsMainFramePsn::Release(tsShow& show)
{
    if (gPSNController != nullptr)
    {
        gPSNController->Stop();
        gPSNController->AttachPool(nullptr); // before the pool goes
    }
    if (gPSNController == m_Owner.get())
    {
        gPSNController = nullptr;
    }
    show.SetPsn(nullptr);
}
