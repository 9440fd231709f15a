#include "TessraMain/tsWxReceiverEvents.h"

#include <wx/event.h>

#include "Socket/tsMA2DeviceEvent.h"
#include "Socket/tsMA3DeviceEvent.h"
#include "TessraObjects/Tracking/tsPSNController.h"
#include "TessraMain/tsArtPollReplyEvent.h"
#include "Settings/tsGlobals.h"
#include "TessraMain/tsRequestUniverseEvent.h"

void tsWxReceiverEvents::RequestUniverse(std::uint32_t number, tsUniverseType type)
{
    {
        // Every packet of an unknown universe asks for it until it exists: one event is enough.
        std::lock_guard lock(m_PendingLock);
        if (!m_Pending.emplace(static_cast<int>(type), number).second)
        {
            ++m_RequestsHeldBack;
            return;
        }
    }
    ++m_RequestsPosted;
    wxQueueEvent(&m_Target,
                 new tsRequestUniverseEvent(static_cast<int>(number), static_cast<int>(type)));
}

void tsWxReceiverEvents::RequestHandled(int number, int type)
{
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
    m_Pending.clear();
}

void tsWxReceiverEvents::ArtPollReply(const tsArtPollReplyCopy& reply, std::uint32_t sender)
{
    wxQueueEvent(&m_Target, new tsArtPollReplyEvent(sender, std::span<const std::uint8_t>(
                                                                reply.bytes.data(), reply.length)));
}

void tsWxReceiverEvents::ArtRdmPacket(std::uint16_t, std::vector<std::uint8_t>, std::uint32_t)
{
    // TODO: the network items' RDM handlers take these once the RDM side is in the program.
    ++m_Unhandled;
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
