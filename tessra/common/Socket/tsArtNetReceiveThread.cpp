/*
 * Sorts Art-Net datagrams by opcode and passes them on. Levels go through HandleDmx and the
 * universe cache straight into a universe, while poll replies and RDM packets go to m_Events. The
 * cache is shared with the thread that clears it or forgets universes, so those calls take
 * m_Handling first. Datagrams that fail a parse are counted in m_Dropped.
 */
#include "Socket/tsArtNetReceiveThread.h"

#include "Socket/tsArtNetSocket.h"
#include "Socket/tsReceiverEvents.h"

tsArtNetReceiveThread::tsArtNetReceiveThread(tsArtNetSocket& socket,
                                             tsUniverseDirectory& universes,
                                             tsReceiverEvents& events)
    : tsReceiveThread(socket, "ArtNetReceive"), m_Events(events),
      m_Cache(tsUniverseType::ArtNet, 0, tsArtNetCodec::MaxPortAddress, universes, events)
{
}

tsArtNetReceiveThread::~tsArtNetReceiveThread()
{
    // Done here and not left to the base destructor, which runs when m_Cache and this class's
    // HandleDatagram are already gone.
    StopFromDestructor();
}

void tsArtNetReceiveThread::ClearUniverseCache()
{
    std::lock_guard lock(m_Handling);
    m_Cache.Clear();
}

void tsArtNetReceiveThread::ForgetUniverse(std::uint32_t number)
{
    std::lock_guard lock(m_Handling);
    m_Cache.Forget(number);
}

void tsArtNetReceiveThread::HandleDatagram(std::span<const std::uint8_t> data,
                                           std::uint32_t sender)
{
    tsArtNetHeader header;
    if (tsArtNetCodec::ParseHeader(data, header) != tsArtNetError::None)
    {
        ++m_Dropped;
        return;
    }
    switch (header.opcode)
    {
    case tsArtNetCodec::OpPollReply:
    {
        tsArtPollReplyCopy reply;
        if (tsArtNetCodec::ParsePollReply(data, reply) != tsArtNetError::None)
        {
            ++m_Dropped;
            return;
        }
        // Every bind index goes on: a bound device's ports count for RDM on its root's item.
        m_Events.ArtPollReply(reply, sender);
        break;
    }
    case tsArtNetCodec::OpDmx:
        HandleDmx(data, sender);
        break;
    case tsArtNetCodec::OpTodData:
    case tsArtNetCodec::OpRdm:
        // Only the header has been parsed at this point; the body goes on unread, copied because
        // the span belongs to the receive buffer.
        m_Events.ArtRdmPacket(header.opcode, std::vector<std::uint8_t>(data.begin(), data.end()),
                              sender);
        break;
    // Other opcodes are well-formed but of no use here, so they are not counted as dropped.
    default:
        break;
    }
}

void tsArtNetReceiveThread::HandleDmx(std::span<const std::uint8_t> data, std::uint32_t sender)
{
    // The levels stay in the datagram: the universe copies them once, where it keeps them.
    tsArtDmxView dmx;
    if (tsArtNetCodec::ParseArtDmx(data, dmx) != tsArtNetError::None)
    {
        ++m_Dropped;
        return;
    }
    tsDmxUniverseTarget* universe = m_Cache.Resolve(dmx.portAddress, sender);
    // The datagram was valid but has no universe to go to, so m_Dropped stays as it is.
    if (universe == nullptr)
    {
        return;
    }
    universe->ReceiveArtDmx(sender, dmx.sequence, dmx.values);
}

void tsArtNetReceiveThread::LookAhead(std::span<const std::uint8_t> data, tsFetchStep step)
{
    // The opcode (little-endian at 8) tells an ArtDmx; other datagrams touch no universe.
    if (data.size() >= 10 && (data[8] | (data[9] << 8)) == tsArtNetCodec::OpDmx)
    {
        m_Cache.FetchAhead(tsArtNetCodec::PeekPortAddress(data), step);
    }
}
