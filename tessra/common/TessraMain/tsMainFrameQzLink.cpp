/*
 * Ties the companion link's socket and note manager to the main window. Notes changed on fixtures
 * and RDM devices, and newly found devices, go to the manager through program-wide hooks; the
 * manager sends its lines back out through the socket. Incoming data arrives as thread events on
 * the window, which pass it to the socket. Install must come before the hooks can do anything, and
 * Release must run before this object goes, because the hooks capture it.
 */
#include "TessraMain/tsMainFrameQzLink.h"

#include <wx/msgdlg.h>

#include "Dialog/kbMessageSink.h"
#include "QzLink/tsQRNoteManager.h"
#include "QzLink/tsQzLinkSocket.h"
#include "Settings/tsGlobals.h"
#include "Show/tsShow.h"
#include "TessraMain/tsLog.h"
#include "TessraMain/tsMainFrame.h"
#include "TessraMain/tsSettingsDialog.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "TessraObjects/Rdm/tsRdmDeviceHooks.h"

tsMainFrameQzLink::tsMainFrameQzLink() = default;
tsMainFrameQzLink::~tsMainFrameQzLink() = default;

void tsMainFrameQzLink::Install(wxEvtHandler& window, tsShow& show, tsSettingsDialog* settings)
{
    // The manager is made before the socket, which takes a reference to it.
    m_Notes = std::make_unique<tsQRNoteManager>(&show.Pool(), &show);
    tsQRNoteManager::Hooks hooks;
    hooks.log = [](const wxString& text)
    {
        if (gLog != nullptr)
        {
            gLog->AddMessage(text);
        }
    };
    hooks.sendNote = [this](const tsQzLink::NoteLine& line, std::uint32_t address)
    {
        // The manager lives longer than the socket at both ends, so a note sent while there is no
        // open socket is dropped here.
        if (m_Socket != nullptr && m_Socket->IsOpen())
        {
            m_Socket->SendNote(line, address);
        }
    };
    m_Notes->SetHooks(std::move(hooks));

    tsFixture::SetNoteChanged(
        [this](tsFixture& fixture)
        {
            if (m_Notes != nullptr)
            {
                m_Notes->OnFixtureNoteChanged(fixture);
            }
        });
    tsRdmDeviceHooks& rdm = tsRdmDeviceHooks::Get();
    rdm.noteChanged = [this](tsRdmDevice& device)
    {
        if (m_Notes != nullptr)
        {
            m_Notes->OnDeviceNoteChanged(device);
        }
    };
    rdm.deviceFound = [this](tsRdmDevice& device)
    {
        if (m_Notes != nullptr)
        {
            m_Notes->OnRdmDeviceFound(device);
        }
    };
    if (settings != nullptr)
    {
        settings->SetCompanionLink(m_Notes.get());
    }

    // Bound before the socket opens, so its first event already has a handler. An event still
    // queued when Release has run finds m_Socket empty and is ignored.
    window.Bind(
        wxEVT_THREAD,
        [this](wxThreadEvent& event)
        {
            if (m_Socket != nullptr)
            {
                m_Socket->HandleReceive(event.GetId());
            }
        },
        tsQzLinkSocket::DefaultId);
    m_Socket = std::make_unique<tsQzLinkSocket>(&window, tsQzLinkSocket::DefaultId, *m_Notes);
    if (!m_Socket->Open())
    {
        // The program runs on without the companion link.
        kbShowMessage(_("Error initializing qzLink socket"), _("Message"), wxOK | wxCENTRE);
    }
}

void tsMainFrameQzLink::Release(tsSettingsDialog* settings)
{
    // The hooks are emptied before the manager goes, so no later note change or found device can
    // reach it.
    tsFixture::SetNoteChanged(nullptr);
    tsRdmDeviceHooks& rdm = tsRdmDeviceHooks::Get();
    rdm.noteChanged = nullptr;
    rdm.deviceFound = nullptr;
    if (settings != nullptr)
    {
        settings->SetCompanionLink(nullptr);
    }
    // The socket first: it calls the manager; the manager writes what is left to the log.
    m_Socket.reset();
    m_Notes.reset();
}

void tsMainFrameQzLink::RunPass()
{
    if (m_Notes != nullptr)
    {
        // The manager gets the time added up by Age since the last pass: 100 ticks of 50 ms arrive
        // as one call with 5000.
        m_Notes->OnTimer(m_ElapsedMs);
        m_Notes->MatchRdmDevices();
    }
    // Cleared without a manager too, so that passes before Install do not pile up time for the
    // first one after it.
    m_ElapsedMs = 0;
}
