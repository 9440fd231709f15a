#include "TessraMain/tsNetworkInput.h"

#include <wx/intl.h>

#include "Dialog/kbMessageSink.h"
#include "Socket/tsACNReceiveThread.h"
#include "Socket/tsAcnSocket.h"
#include "Socket/tsArtNetReceiveThread.h"
#include "Socket/tsArtNetSocket.h"
#include "Socket/tsMA2ReceiveThread.h"
#include "TessraObjects/Consoles/tsMA2Socket.h"
#include "Socket/tsMA3ReceiveThread.h"
#include "TessraObjects/Consoles/tsMA3Socket.h"
#include "Socket/tsVEKNetTakeOverThread.h"
#include "Socket/tsVeldcastReceiveThread.h"
#include "Socket/tsVeldcastSocket.h"

namespace
{
constexpr int kReceivePriority = 80;
constexpr int kDefaultPriority = 50;
} // namespace

tsNetworkInput::tsNetworkInput(tsReceiverEvents& events, tsConsoleEvents& consoleEvents)
    : m_events(events), m_consoleEvents(consoleEvents)
{
}

tsNetworkInput::~tsNetworkInput()
{
    StopThreads();
}

void tsNetworkInput::CreateSockets(const std::vector<std::uint32_t>& localAddresses,
                                   tsBaseSocket::Notify makerWaiting)
{
    m_localAddresses = localAddresses;
    m_maker = std::make_unique<tsMakerSocket>(std::move(makerWaiting));
    m_artNet = std::make_unique<tsArtNetSocket>();
    m_acn = std::make_unique<tsAcnSocket>(localAddresses);
    m_veldcast = std::make_unique<tsVeldcastSocket>();
    m_ma2 = std::make_unique<tsMA2Socket>();
    m_ma3 = std::make_unique<tsMA3Socket>();
    // No packet is taken until the window is complete.
    m_maker->SetBlocked(true);
}

bool tsNetworkInput::OpenMakerSocket()
{
    return m_maker != nullptr && m_maker->Open(m_localAddresses);
}

void tsNetworkInput::OpenSockets()
{
    if (m_artNet != nullptr && !m_artNet->Open())
    {
        kbShowMessage(_("Error initializing Art-Net socket"), _("Message"), wxOK);
    }
    if (m_veldcast != nullptr && !m_veldcast->Open())
    {
        kbShowMessage(_("Error initializing Veldcast socket"), _("Message"), wxOK);
    }
}

void tsNetworkInput::StartThreads(tsUniverseDirectory& universes,
                                  tsTakeOverDeviceList* takeOverDevices, bool ma2, bool ma3,
                                  const std::vector<std::uint32_t>& localAddresses)
{
    // A socket that did not open starts no thread (its thread would only spin on errors).
    if (m_artNet != nullptr)
    {
        m_artNetThread = std::make_unique<tsArtNetReceiveThread>(*m_artNet, universes, m_events);
        m_artNetThread->Start(kReceivePriority);
    }
    if (m_acn != nullptr)
    {
        m_acnThread = std::make_unique<tsACNReceiveThread>(*m_acn, universes, m_events);
        m_acnThread->Start(kReceivePriority);
    }
    if (m_veldcast != nullptr)
    {
        m_veldcastThread =
            std::make_unique<tsVeldcastReceiveThread>(*m_veldcast, universes, m_events);
        m_veldcastThread->Start(kReceivePriority);
    }
    if (takeOverDevices != nullptr && m_maker != nullptr)
    {
        m_takeOverThread = std::make_unique<tsVEKNetTakeOverThread>(*m_maker, *takeOverDevices);
        m_takeOverThread->Start();
    }
    if (ma2 && m_ma2 != nullptr)
    {
        m_ma2->Open(localAddresses);
        m_ma2Thread = std::make_unique<tsMA2ReceiveThread>(*m_ma2, m_consoleEvents);
        m_ma2Thread->Start(kDefaultPriority);
    }
    if (ma3 && m_ma3 != nullptr)
    {
        m_ma3->Open(localAddresses);
        m_ma3Thread = std::make_unique<tsMA3ReceiveThread>(*m_ma3, m_consoleEvents);
        m_ma3Thread->Start(kDefaultPriority);
    }
}

void tsNetworkInput::Suspend(bool suspend)
{
    // SetPaused(true) returns once the batch in hand is done, so the caches are cleared at rest.
    if (m_artNetThread != nullptr)
    {
        m_artNetThread->SetPaused(suspend);
        if (suspend)
        {
            m_artNetThread->ClearUniverseCache();
        }
    }
    if (m_acnThread != nullptr)
    {
        m_acnThread->SetPaused(suspend);
        if (suspend)
        {
            m_acnThread->ClearUniverseCache();
        }
    }
    if (m_veldcastThread != nullptr)
    {
        m_veldcastThread->SetPaused(suspend);
        if (suspend)
        {
            m_veldcastThread->ClearUniverseCache();
        }
    }
    if (m_ma2Thread != nullptr)
    {
        m_ma2Thread->SetPaused(suspend);
    }
    if (m_ma3Thread != nullptr)
    {
        m_ma3Thread->SetPaused(suspend);
    }
    if (m_takeOverThread != nullptr)
    {
        m_takeOverThread->SetPaused(suspend);
    }
    if (m_maker != nullptr)
    {
        m_maker->SetBlocked(suspend);
    }
}

void tsNetworkInput::StopThreads()
{
    for (tsReceiveThread* t : {static_cast<tsReceiveThread*>(m_artNetThread.get()),
                               static_cast<tsReceiveThread*>(m_ma2Thread.get()),
                               static_cast<tsReceiveThread*>(m_ma3Thread.get()),
                               static_cast<tsReceiveThread*>(m_acnThread.get()),
                               static_cast<tsReceiveThread*>(m_veldcastThread.get())})
    {
        if (t != nullptr)
        {
            t->Stop();
        }
    }
    // Last: it walks the network-item list, and the sockets close after it.
    if (m_takeOverThread != nullptr)
    {
        m_takeOverThread->Stop();
    }
}

bool tsNetworkInput::SendArtPoll(const std::vector<std::string>& broadcastAddresses)
{
    ++m_artPollsAsked;
    return m_artNet != nullptr && m_artNet->IsOpen() && m_artNet->SendArtPoll(broadcastAddresses);
}

void tsNetworkInput::JoinSacnUniverse(std::uint32_t number)
{
    if (m_acn != nullptr)
    {
        m_acn->JoinUniverse(number);
    }
}

void tsNetworkInput::LeaveSacnUniverse(std::uint32_t number)
{
    if (m_acn != nullptr)
    {
        m_acn->LeaveUniverse(number);
    }
}

void tsNetworkInput::ForgetUniverse(tsUniverseType type, std::uint32_t number)
{
    switch (type)
    {
    case tsUniverseType::Sacn:
        if (m_acnThread != nullptr)
        {
            m_acnThread->ForgetUniverse(number);
        }
        break;
    case tsUniverseType::ArtNet:
        if (m_artNetThread != nullptr)
        {
            m_artNetThread->ForgetUniverse(number);
        }
        break;
    case tsUniverseType::Veldcast:
        if (m_veldcastThread != nullptr)
        {
            m_veldcastThread->ForgetUniverse(number);
        }
        break;
    }
}

void tsNetworkInput::SendUniverseList()
{
    if (m_maker != nullptr)
    {
        m_maker->SendUniverseList();
    }
}
