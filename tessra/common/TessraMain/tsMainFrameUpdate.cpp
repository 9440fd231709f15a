// The firmware update channel's place in the main window: Scan Network, the device menu's
// Update Firmware and Set IP Address, the broadcast addresses the channel sends to, and the
// firmware check of the Utilities menu.
#include "TessraMain/tsMainFrame.h"

#include <atomic>
#include <thread>

#include <wx/config.h>
#include <wx/progdlg.h>

#include "Dialog/tsFirmwareCheckDialog.h"
#include "TessraObjects/Base/tsSingleTypeList.h"

#include "Settings/tsGlobals.h"
#include "Settings/tsSettings.h"
#include "TessraMain/tsLog.h"
#include "TessraMain/tsSettingsDialog.h"
#include "TessraMain/tsUpdateSocket.h"
#include "TessraObjects/Nodes/tsVEKNode.h"

// Creates the update socket, wires it to the window and to the node services, and runs the
// firmware check. The callbacks capture the window and test m_UpdateSocket when they are called,
// so a request without a socket does nothing; none may be called once the window is gone. For the
// firmware check the download runs on a worker thread while the calling thread keeps a progress
// dialog moving.
void tsMainFrame::InstallUpdateChannel()
{
    m_UpdateSocket =
        std::make_unique<tsUpdateSocket>(this, nullptr, &m_Show->Pool(), &m_Show->NetworkItems());
    tsUpdateSocket::Hooks hooks;
    hooks.broadcasts = [this] { return GetBroadcastAddressNumbers(); };
    hooks.log = [](const wxString& text) {
        if (gLog != nullptr)
        {
            gLog->AddMessage(text);
        }
    };
    m_UpdateSocket->SetHooks(std::move(hooks));
    tsVEKNode::NodeServices().updateFirmware = [this] {
        if (m_UpdateSocket != nullptr)
        {
            m_UpdateSocket->UpdateFirmware();
        }
    };
    tsVEKNode::NodeServices().setIpAddress = [this] {
        if (m_UpdateSocket != nullptr)
        {
            m_UpdateSocket->SetIpAddress();
        }
    };
}

// The socket's broadcasts hook comes here at each call and keeps no list of its own. Without a
// settings dialog the list is empty.
std::vector<std::uint32_t> tsMainFrame::GetBroadcastAddressNumbers() const
{
    if (m_SettingsDialog == nullptr)
    {
        return {};
    }
    return m_SettingsDialog->GetInterfaceChoice().AdapterBroadcasts();
}

void tsMainFrame::OnScanNetwork(wxCommandEvent&)
{
    if (m_UpdateSocket != nullptr)
    {
        m_UpdateSocket->StartOperation(10);
    }
}

void tsMainFrame::OnCheckFirmware(wxCommandEvent&)
{
    // Preferences still open: the address just typed there is the one meant.
    if (m_SettingsDialog != nullptr && !m_SettingsDialog->TakeTypedDownloadAddresses())
    {
        return;
    }
    // Filled only after the dialog's call above, so that an address it has just taken over can
    // reach this check.
    tsFirmwareCheckOptions options;
    // Empty by default: no address is set. The certificate file serves a private server.
    options.archiveUrl = gSettings.FirmwareArchiveUrl.utf8_string();
    options.caFile = gSettings.FirmwareArchiveCaFile.utf8_string();
    options.runTransfer = [this](const auto& download) {
        // The worker uses these locals by reference, so it must be joined before this function
        // returns.
        std::atomic<bool> cancel{false};
        std::atomic<bool> finished{false};
        kbDownloadResult result;
        kbDownloadOptions transfer;
        transfer.progress = [&cancel](std::uint64_t, std::uint64_t) { return !cancel.load(); };
        std::thread worker([&] {
            kbDownloadOptions o = transfer;
            // The result is not atomic: it is written before finished is set and read only after
            // the join.
            result = download(o);
            finished = true;
        });
        {
            wxProgressDialog progress(_("Check Firmware"), _("Downloading the latest firmware..."),
                                      1000, this, wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_AUTO_HIDE);
            progress.SetName("firmwareprogress");
            while (!finished.load())
            {
                // Pulse returns false once the user aborts. That only sets the flag which the
                // progress callback reports; the loop goes on until the download itself has
                // returned.
                if (!progress.Pulse())
                {
                    cancel = true;
                }
                // About twenty pulses a second; the end of the download is noticed some 50 ms late
                // at worst.
                wxMilliSleep(50);
            }
        }
        worker.join();
        return result;
    };
    const bool fetched =
        ShowFirmwareCheckDialog(this, m_Show->NetworkItems().GetObjects(), options);
    DebugPrint(fetched ? "Firmware check: archive read\n" : "Firmware check: no archive\n");
}
