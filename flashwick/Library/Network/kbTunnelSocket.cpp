/*
 * Builds the tunnel header and payload as one buffer and passes it to the transport in a single
 * call. An empty buffer is the sign of refusal between BuildDatagram and SendTo; it cannot be
 * confused with an empty payload, which still gives 16 header bytes.
 */
#include "Library/Network/kbTunnelSocket.h"

#include <algorithm>

#include "Object/kbObject.h"

kbTunnelSocket::kbTunnelSocket(platform::DatagramSender& transport, platform::Endpoint endpoint,
                               std::string identifier)
    : m_Transport(transport), m_Endpoint(endpoint), m_Identifier(std::move(identifier))
{
}

std::vector<std::uint8_t> kbTunnelSocket::BuildDatagram(std::uint32_t destination,
                                                        const std::uint8_t* data, std::size_t n,
                                                        std::uint16_t fourth,
                                                        std::uint16_t fifth) const
{
    // The largest payload is 1284 bytes: 1284 + 16 = 1300 passes and 1285 is refused. A null
    // pointer is accepted only with n = 0.
    if (n + HeaderSize > MaxDatagram || (data == nullptr && n != 0))
    {
        return {};
    }
    std::vector<std::uint8_t> out(HeaderSize + n, 0);
    // Numbers go out high byte first: 0x0A000001 becomes 0A 00 00 01.
    out[0] = static_cast<std::uint8_t>(destination >> 24);
    out[1] = static_cast<std::uint8_t>(destination >> 16);
    out[2] = static_cast<std::uint8_t>(destination >> 8);
    out[3] = static_cast<std::uint8_t>(destination);
    // The wire order is the reverse of the parameter order: fifth comes before fourth.
    out[4] = static_cast<std::uint8_t>(fifth >> 8);
    out[5] = static_cast<std::uint8_t>(fifth);
    out[6] = static_cast<std::uint8_t>(fourth >> 8);
    out[7] = static_cast<std::uint8_t>(fourth);
    // Cut to eight bytes; a shorter identifier leaves zeros.
    std::copy_n(m_Identifier.begin(), std::min<std::size_t>(m_Identifier.size(), 8),
                out.begin() + 8);
    if (n != 0)
    {
        std::copy_n(data, n, out.begin() + HeaderSize);
    }
    return out;
}

std::size_t kbTunnelSocket::SendTo(std::uint32_t destination, const std::uint8_t* data,
                                   std::size_t n, std::uint16_t fourth, std::uint16_t fifth)
{
    const std::vector<std::uint8_t> datagram = BuildDatagram(destination, data, n, fourth, fifth);
    if (datagram.empty())
    {
        // Sent whole or not at all: a cut tunnel datagram would be a corrupt packet.
        DebugPrint("nbytes + sizeof(tunnnelHeader) <= 1300\n");
        return 0;
    }
    return m_Transport.SendTo(m_Endpoint, datagram) ? datagram.size() : 0;
}
