/*
 * Work arriving on receive threads leaves here as a queued event or a CallAfter lambda, which the
 * target runs later on its own thread. Universe requests take a longer path: RequestUniverse
 * records the pair in m_Pending and m_Queue and posts a wake-up, TakeRequests drains the queue in
 * batches, and RequestHandled frees the pair for asking again. m_PendingLock guards both
 * containers and the wake-up flag; the other methods keep no state but a counter.
 */
#include "TessraMain/tsWxReceiverEvents.h"

#include <wx/event.h>

#include "Socket/tsMA2DeviceEvent.h"
#include "Socket/tsMA3DeviceEvent.h"
#include "Protocol/tsArtNetCodec.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Tracking/tsPSNController.h"
#include "TessraMain/tsArtPollReplyEvent.h"
#include "Settings/tsGlobals.h"
#include "TessraMain/tsRequestUniverseEvent.h"

void tsWxReceiverEvents::RequestUniverse(std::uint32_t number, tsUniverseType type)
{
    {
        // Every packet of an unknown universe asks for it until it exists: once is enough.
        std::lock_guard lock(m_PendingLock);
        // Type and number form the key together, so universe 5 of one type does not hold back
        // universe 5 of another.
        if (!m_Pending.emplace(static_cast<int>(type), number).second)
        {
            ++m_RequestsHeldBack;
            return;
        }
        ++m_RequestsPosted;
        m_Queue.emplace_back(static_cast<int>(type), number);
        // A wake-up still under way covers this entry too: three new universes in a row give three
        // entries and one event.
        if (m_WakePosted)
        {
            return;
        }
        m_WakePosted = true;
    }
    wxQueueEvent(&m_Target, new tsRequestUniverseEvent(-1, -1));
}

std::vector<std::pair<int, std::uint32_t>> tsWxReceiverEvents::TakeRequests(std::size_t max)
{
    std::lock_guard lock(m_PendingLock);
    std::vector<std::pair<int, std::uint32_t>> taken;
    while (!m_Queue.empty() && taken.size() < max)
    {
        taken.push_back(m_Queue.front());
        m_Queue.pop_front();
    }
    // With 10 waiting and max 4, three calls return 4, 4 and 2, and only the third clears the
    // flag.
    if (m_Queue.empty())
    {
        m_WakePosted = false;
    }
    return taken;
}

void tsWxReceiverEvents::PostWake()
{
    wxQueueEvent(&m_Target, new tsRequestUniverseEvent(-1, -1));
}

void tsWxReceiverEvents::RequestHandled(int number, int type)
{
    // The wake-up's -1 would become a huge universe number in the cast below.
    if (number < 0)
    {
        return;
    }
    std::lock_guard lock(m_PendingLock);
    m_Pending.erase({type, static_cast<std::uint32_t>(number)});
}

void tsWxReceiverEvents::ForgetRequests()
{
    std::lock_guard lock(m_PendingLock);
    // Queued ones stay asked for: their wake-up event is on its way.
    m_Pending.clear();
    // Without this, a universe still in m_Queue could be queued a second time.
    for (const auto& request : m_Queue)
    {
        m_Pending.insert(request);
    }
}

void tsWxReceiverEvents::ArtPollReply(const tsArtPollReplyCopy& reply, std::uint32_t sender)
{
    wxQueueEvent(&m_Target, new tsArtPollReplyEvent(sender, std::span<const std::uint8_t>(
                                                                reply.bytes.data(), reply.length)));
}

void tsWxReceiverEvents::ArtRdmPacket(std::uint16_t opcode, std::vector<std::uint8_t> packet,
                                      std::uint32_t sender)
{
    // Other opcodes stop here, so the else branch in the lambda can only mean OpRdm.
    if (opcode != tsArtNetCodec::OpTodData && opcode != tsArtNetCodec::OpRdm)
    {
        ++m_Unhandled;
        return;
    }
    // The handlers make and change pool objects: they run on the user-interface thread.
    m_Target.CallAfter(
        [pool = m_Pool, opcode, sender, p = std::move(packet)]
        {
            // Tested when the lambda runs, so packets queued before the suspension are dropped as
            // well.
            if (gNetworkInputSuspended)
            {
                return;
            }
            if (opcode == tsArtNetCodec::OpTodData)
            {
                tsNetworkItem::HandleArtTodDataPacket(pool, p, sender);
            }
            else
            {
                tsNetworkItem::HandleArtRdmPacket(pool, p, sender);
            }
        });
}

void tsWxReceiverEvents::PsnDatagram(std::vector<std::uint8_t> datagram, std::uint32_t)
{
    m_Target.CallAfter(
        [d = std::move(datagram)]
        {
            if (gPSNController != nullptr && !gNetworkInputSuspended)
            {
                gPSNController->HandlePacket(d);
            }
        });
}

void tsWxReceiverEvents::MA2Packet(std::vector<std::uint8_t> packet, std::uint32_t sender)
{
    // The console items are found or made on the user-interface thread.
    wxQueueEvent(&m_Target, new tsMA2DeviceEvent(std::move(packet), sender));
}

void tsWxReceiverEvents::MA3Packet(std::vector<std::uint8_t> packet, std::uint32_t consoleAddress)
{
    wxQueueEvent(&m_Target, new tsMA3DeviceEvent(std::move(packet), consoleAddress));
}
