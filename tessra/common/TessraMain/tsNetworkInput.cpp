/*
 * Owns the protocol sockets and the threads that read them, and takes them through creating,
 * opening, running, pausing and stopping. CreateSockets has to come first: the later steps skip a
 * socket that is not there. Each receive thread gets its socket by reference and one of the two
 * event sinks given to the constructor; the maker's socket has no receive thread here and shares
 * its socket with the take-over thread. A show is replaced between Suspend(true) and
 * Suspend(false), while DetachShow expects the threads to have ended.
 */
#include "TessraMain/tsNetworkInput.h"

#include <wx/intl.h>

#include "Dialog/kbMessageSink.h"
#include "Object/kbColorProperty.h"
#include "Object/kbPool.h"
#include "Object/kbPoolTypeIndex.h"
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
#include "Socket/tsConsoleListener.h"
#include "TessraObjects/Consoles/tsConsoleItemList.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "platform/ThreadList.h"

namespace
{
// The Art-Net, sACN and Veldcast receivers start with 80, the console receivers with 50; the
// take-over thread is started without a value.
constexpr int kReceivePriority = 80;
constexpr int kDefaultPriority = 50;
} // namespace

tsNetworkInput::tsNetworkInput(tsReceiverEvents& events, tsConsoleEvents& consoleEvents)
    : m_Events(events), m_ConsoleEvents(consoleEvents)
{
}

// The threads work on sockets owned by this object, so they must have ended before the members are
// destroyed. The members go in reverse order of declaration, each thread object before its socket;
// keep the sockets declared first.
tsNetworkInput::~tsNetworkInput()
{
    StopThreads();
}

void tsNetworkInput::CreateSockets(const std::vector<std::uint32_t>& localAddresses,
                                   tsBaseSocket::Notify makerWaiting)
{
    m_LocalAddresses = localAddresses;
    m_Maker = std::make_unique<tsMakerSocket>(std::move(makerWaiting));
    m_ArtNet = std::make_unique<tsArtNetSocket>();
    m_Acn = std::make_unique<tsAcnSocket>(localAddresses);
    if (m_Acn->MulticastTtlFailed())
    {
        kbShowMessage(_("ACN LocalComponent multicast failed"), _("Message"), wxOK);
    }
    m_Veldcast = std::make_unique<tsVeldcastSocket>();
    m_Ma2 = std::make_unique<tsMA2Socket>();
    m_Ma3 = std::make_unique<tsMA3Socket>();
    // No packet is taken until the window is complete.
    m_Maker->SetBlocked(true);
}

bool tsNetworkInput::OpenMakerSocket()
{
    // A call before CreateSockets counts as a failed open. The addresses are the stored ones, so a
    // SetLocalAddresses made in between is taken into account.
    if (m_Maker == nullptr || !m_Maker->Open(m_LocalAddresses))
    {
        return false;
    }
    // A failed broadcast is only reported: the port is open, and the result stays true.
    if (m_Maker->BroadcastFailed())
    {
        kbShowMessage(_("Ip broadcast failed"), _("Message"), wxOK);
    }
    return true;
}

void tsNetworkInput::OpenSockets()
{
    if (m_ArtNet != nullptr && !m_ArtNet->Open())
    {
        kbShowMessage(_("Error initializing Art-Net socket"), _("Message"), wxOK);
    }
    if (m_Veldcast != nullptr && !m_Veldcast->Open())
    {
        kbShowMessage(_("Error initializing Veldcast socket"), _("Message"), wxOK);
    }
}

void tsNetworkInput::StartThreads(platform::ThreadList& threads, tsUniverseDirectory& universes,
                                  tsTakeOverDeviceList* takeOverDevices, bool ma2, bool ma3,
                                  const std::vector<std::uint32_t>& localAddresses)
{
    // A socket that did not open starts no thread (its thread would only spin on errors).
    if (m_ArtNet != nullptr)
    {
        m_ArtNetThread = std::make_unique<tsArtNetReceiveThread>(*m_ArtNet, universes, m_Events);
        // The thread is started inside the function handed over, not here, which lets StartListed
        // enter it in the list first. The member is set beforehand because that function reads it.
        platform::StartListed(threads, *m_ArtNetThread, "Art-Net receive",
                              [this] { return m_ArtNetThread->Start(kReceivePriority); });
    }
    if (m_Acn != nullptr)
    {
        m_AcnThread = std::make_unique<tsACNReceiveThread>(*m_Acn, universes, m_Events);
        platform::StartListed(threads, *m_AcnThread, "sACN receive",
                              [this] { return m_AcnThread->Start(kReceivePriority); });
    }
    if (m_Veldcast != nullptr)
    {
        m_VeldcastThread =
            std::make_unique<tsVeldcastReceiveThread>(*m_Veldcast, universes, m_Events);
        platform::StartListed(threads, *m_VeldcastThread, "Veldcast receive",
                              [this] { return m_VeldcastThread->Start(kReceivePriority); });
    }
    // The thread needs both the device list and the maker's socket; if either is missing it is
    // left out without a message.
    if (takeOverDevices != nullptr && m_Maker != nullptr)
    {
        m_TakeOverThread = std::make_unique<tsVEKNetTakeOverThread>(*m_Maker, *takeOverDevices);
        platform::StartListed(threads, *m_TakeOverThread, "Take-over",
                              [this] { return m_TakeOverThread->Start(); });
    }
    // The console sockets are opened here and not in OpenSockets, so a console protocol that was
    // not asked for opens nothing.
    if (ma2 && m_Ma2 != nullptr)
    {
        m_Ma2->Open(localAddresses);
        m_Ma2Thread = std::make_unique<tsMA2ReceiveThread>(*m_Ma2, m_ConsoleEvents);
        platform::StartListed(threads, *m_Ma2Thread, "MA2 receive",
                              [this] { return m_Ma2Thread->Start(kDefaultPriority); });
    }
    if (ma3 && m_Ma3 != nullptr)
    {
        m_Ma3->Open(localAddresses);
        m_Ma3Thread = std::make_unique<tsMA3ReceiveThread>(*m_Ma3, m_ConsoleEvents);
        platform::StartListed(threads, *m_Ma3Thread, "MA3 receive",
                              [this] { return m_Ma3Thread->Start(kDefaultPriority); });
    }
}

void tsNetworkInput::Suspend(bool suspend)
{
    // SetPaused(true) returns once the batch in hand is done, so the caches are cleared at rest.
    if (m_ArtNetThread != nullptr)
    {
        m_ArtNetThread->SetPaused(suspend);
        // The cache is emptied on pausing and not on release, so a receiver resumes with nothing
        // remembered from before the pause. Clearing before SetPaused has returned would touch the
        // cache while the thread may still be using it.
        if (suspend)
        {
            m_ArtNetThread->ClearUniverseCache();
        }
    }
    if (m_AcnThread != nullptr)
    {
        m_AcnThread->SetPaused(suspend);
        if (suspend)
        {
            m_AcnThread->ClearUniverseCache();
        }
    }
    if (m_VeldcastThread != nullptr)
    {
        m_VeldcastThread->SetPaused(suspend);
        if (suspend)
        {
            m_VeldcastThread->ClearUniverseCache();
        }
    }
    // The console and take-over threads are only paused or released; nothing of theirs is cleared
    // here.
    if (m_Ma2Thread != nullptr)
    {
        m_Ma2Thread->SetPaused(suspend);
    }
    if (m_Ma3Thread != nullptr)
    {
        m_Ma3Thread->SetPaused(suspend);
    }
    if (m_TakeOverThread != nullptr)
    {
        m_TakeOverThread->SetPaused(suspend);
    }
    if (m_Maker != nullptr)
    {
        // Suspend(false) also lifts the block that CreateSockets put on the maker's socket.
        m_Maker->SetBlocked(suspend);
    }
}

void tsNetworkInput::AttachConsoles(kbPool& pool)
{
    // The casts give both sockets one common pointer type for the list. A null pointer stays null
    // through the cast, hence the test in the loop.
    for (tsConsoleListener* listener : {static_cast<tsConsoleListener*>(m_Ma2.get()),
                                        static_cast<tsConsoleListener*>(m_Ma3.get())})
    {
        if (listener != nullptr && listener->GetPool() == nullptr)
        {
            listener->AttachPool(&pool);
        }
    }
}

void tsNetworkInput::DetachShow()
{
    for (tsConsoleListener* listener : {static_cast<tsConsoleListener*>(m_Ma2.get()),
                                        static_cast<tsConsoleListener*>(m_Ma3.get())})
    {
        if (listener != nullptr)
        {
            // Letting go matters for the next show too: AttachConsoles passes over a listener that
            // still has a pool.
            listener->DetachPool();
        }
    }
    // Held-back consoles belong to nobody else; the console threads have ended.
    DeleteHeldConsoles();
    if (m_Maker != nullptr)
    {
        m_Maker->SetRouter(nullptr);
    }
}

void tsNetworkInput::StopThreads()
{
    // The threads are stopped one after the other in the order listed. Their objects are kept, so
    // the accessors still return them until StartThreads puts new ones in their place.
    for (tsReceiveThread* t : {static_cast<tsReceiveThread*>(m_ArtNetThread.get()),
                               static_cast<tsReceiveThread*>(m_Ma2Thread.get()),
                               static_cast<tsReceiveThread*>(m_Ma3Thread.get()),
                               static_cast<tsReceiveThread*>(m_AcnThread.get()),
                               static_cast<tsReceiveThread*>(m_VeldcastThread.get())})
    {
        if (t != nullptr)
        {
            t->Stop();
        }
    }
    // Last: it walks the network-item list, and the sockets close after it.
    if (m_TakeOverThread != nullptr)
    {
        m_TakeOverThread->Stop();
    }
}

bool tsNetworkInput::SendArtPoll(const std::vector<std::string>& broadcastAddresses)
{
    // Counted before the tests, so the number tells how often a poll was asked for, even when no
    // socket was open to send it.
    ++m_ArtPollsAsked;
    return m_ArtNet != nullptr && m_ArtNet->IsOpen() && m_ArtNet->SendArtPoll(broadcastAddresses);
}

void tsNetworkInput::JoinSacnUniverse(std::uint32_t number)
{
    // Without the sACN socket the request is dropped; it is not kept for a socket made later.
    if (m_Acn != nullptr)
    {
        m_Acn->JoinUniverse(number);
    }
}

void tsNetworkInput::LeaveSacnUniverse(std::uint32_t number)
{
    if (m_Acn != nullptr)
    {
        m_Acn->LeaveUniverse(number);
    }
}

void tsNetworkInput::ForgetUniverse(tsUniverseType type, std::uint32_t number)
{
    // The caches belong to the receive threads, so a type whose thread was never made has nothing
    // to forget. There is no default branch: a new universe type needs its own case, or its number
    // is silently ignored.
    switch (type)
    {
    case tsUniverseType::Sacn:
        if (m_AcnThread != nullptr)
        {
            m_AcnThread->ForgetUniverse(number);
        }
        break;
    case tsUniverseType::ArtNet:
        if (m_ArtNetThread != nullptr)
        {
            m_ArtNetThread->ForgetUniverse(number);
        }
        break;
    case tsUniverseType::Veldcast:
        if (m_VeldcastThread != nullptr)
        {
            m_VeldcastThread->ForgetUniverse(number);
        }
        break;
    }
}

void tsNetworkInput::SendUniverseList()
{
    if (m_Maker != nullptr)
    {
        m_Maker->SendUniverseList();
    }
}

void tsNetworkInput::SetLocalAddresses(const std::vector<std::uint32_t>& localAddresses)
{
    // Stored even when no socket exists yet, because OpenMakerSocket reads this copy.
    m_LocalAddresses = localAddresses;
    if (m_Maker != nullptr)
    {
        m_Maker->SetOwnAddresses(localAddresses);
    }
    if (m_Acn != nullptr)
    {
        m_Acn->SetLocalAddresses(localAddresses);
    }
}

std::vector<tsVeknetListRecord> tsNetworkInput::UniverseRecords(kbPool* pool)
{
    std::vector<tsVeknetListRecord> records;
    if (pool == nullptr)
    {
        return records;
    }
    // Asked every few seconds over a show of thousands: read the universes' own values, not
    // through the general filter and property lookups by name, from an index of the class
    // (a cast of every RDM device and fixture of the show each time grew with them).
    static kbPoolTypeIndex<tsUniverse> universes;
    // The index is static and outlives the call, so it is pointed at the given pool each time. It
    // has no lock, which is why this function must stay on one thread.
    universes.SetPool(pool);
    // The full count is an upper limit, as the filter below may drop some: of ten universes with
    // two view universes at most eight become records, without the vector growing on the way.
    records.reserve(universes.Get().size());
    for (tsUniverse* universe : universes.Get())
    {
        // A universe must be described as one and must not be a view universe; the others leave no
        // gap, and the rest keep the index's order.
        if (!universe->IsDescribedAsUniverse() || universe->IsViewUniverse())
        {
            continue;
        }
        tsVeknetListRecord record;
        record.name = universe->GetNameRef().utf8_string();
        const wxColour c = universe->GetUniverseColour();
        record.red = c.Red();
        record.green = c.Green();
        record.blue = c.Blue();
        record.code = universe->GetUniverseCode();
        // The record is built anew in each round, so its name can be moved out instead of copied.
        records.push_back(std::move(record));
    }
    return records;
}
