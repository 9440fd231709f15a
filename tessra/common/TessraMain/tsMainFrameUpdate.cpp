// The firmware update channel's place in the main window: Scan Network, the device menu's
// Update Firmware and Set IP Address, and the broadcast addresses the channel sends to.
#include "TessraMain/tsMainFrame.h"

#include "Settings/tsGlobals.h"
#include "TessraMain/tsLog.h"
#include "TessraMain/tsSettingsDialog.h"
#include "TessraMain/tsUpdateSocket.h"
#include "TessraObjects/Nodes/tsVEKNode.h"

void tsMainFrame::InstallUpdateChannel()
{
    m_UpdateSocket = std::make_unique<tsUpdateSocket>(this);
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
