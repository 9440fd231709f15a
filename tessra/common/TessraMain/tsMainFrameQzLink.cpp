// The companion link's place in the main window: the socket on 8224 and the note manager,
// its five-second pass, the note and device hooks of fixtures and RDM devices, and the
// settings dialog's line about the companion application.
#include "TessraMain/tsMainFrame.h"

#include <wx/msgdlg.h>

#include "Dialog/kbMessageSink.h"
#include "QzLink/tsQRNoteManager.h"
#include "QzLink/tsQzLinkSocket.h"
#include "Settings/tsGlobals.h"
#include "TessraMain/tsLog.h"
#include "TessraMain/tsSettingsDialog.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "TessraObjects/Rdm/tsRdmDeviceHooks.h"

void tsMainFrame::InstallQzLink()
{
    m_QRNoteManager = std::make_unique<tsQRNoteManager>(&m_Show->Pool());
    tsQRNoteManager::Hooks hooks;
    hooks.showName = [this] { return ShowFileName(m_Show->Path()); };
    hooks.log = [](const wxString& text)
    {
        if (gLog != nullptr)
        {
            gLog->AddMessage(text);
        }
    };
    hooks.sendNote = [this](const tsQzLink::NoteLine& line, std::uint32_t address)
    {
        if (m_QzLinkSocket != nullptr && m_QzLinkSocket->IsOpen())
        {
            m_QzLinkSocket->SendNote(line, address);
        }
    };
    m_QRNoteManager->SetHooks(std::move(hooks));

    tsFixture::SetNoteChanged(
        [this](tsFixture& fixture)
        {
            if (m_QRNoteManager != nullptr)
            {
                m_QRNoteManager->OnFixtureNoteChanged(fixture);
            }
        });
    tsRdmDeviceHooks& rdm = tsRdmDeviceHooks::Get();
    rdm.noteChanged = [this](tsRdmDevice& device)
    {
        if (m_QRNoteManager != nullptr)
        {
            m_QRNoteManager->OnDeviceNoteChanged(device);
        }
    };
    rdm.deviceFound = [this](tsRdmDevice& device)
    {
        if (m_QRNoteManager != nullptr)
        {
            m_QRNoteManager->OnRdmDeviceFound(device);
        }
    };
    if (m_SettingsDialog != nullptr)
    {
        m_SettingsDialog->SetCompanionAddressSource(
            [this] { return m_QRNoteManager != nullptr ? m_QRNoteManager->GetAppAddress() : 0; });
    }

    Bind(wxEVT_THREAD, &tsMainFrame::OnQzLinkSocket, this, tsQzLinkSocket::DefaultId);
    m_QzLinkSocket =
        std::make_unique<tsQzLinkSocket>(this, tsQzLinkSocket::DefaultId, *m_QRNoteManager);
    if (!m_QzLinkSocket->Open())
    {
        // The program runs on without the companion link.
        kbShowMessage(_("Error initializing qzLink socket"), _("Message"), wxOK | wxCENTRE);
    }
}

void tsMainFrame::ReleaseQzLink()
{
    tsFixture::SetNoteChanged(nullptr);
    tsRdmDeviceHooks& rdm = tsRdmDeviceHooks::Get();
    rdm.noteChanged = nullptr;
    rdm.deviceFound = nullptr;
    if (m_SettingsDialog != nullptr)
    {
        m_SettingsDialog->SetCompanionAddressSource(nullptr);
    }
    // The socket first: it calls the manager; the manager writes what is left to the log.
    m_QzLinkSocket.reset();
    m_QRNoteManager.reset();
}

void tsMainFrame::OnQzLinkSocket(wxThreadEvent& event)
{
    if (m_QzLinkSocket != nullptr)
    {
        m_QzLinkSocket->HandleReceive(event.GetId());
    }
}

void tsMainFrame::RunQzLinkPass(std::int32_t elapsedMs)
{
    if (m_QRNoteManager != nullptr)
    {
        m_QRNoteManager->OnTimer(elapsedMs);
        m_QRNoteManager->MatchRdmDevices();
    }
}
