#pragma once
// Sends datagrams through a tunnel endpoint: each goes to the endpoint with a 16-byte header
// naming the real destination, two numbers and the tunnel's identifier. Not started in the
// updater; the ACN library sends through one when a component has it. Caller's thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/DatagramSocket.h"

class kbTunnelSocket
{
public:
    static constexpr std::size_t HeaderSize = 16;
    static constexpr std::size_t MaxDatagram = 1300;

    /// transport: not owned, outlives the tunnel socket.
    kbTunnelSocket(platform::DatagramSender& transport, platform::Endpoint endpoint,
                   std::string identifier);

    /// The header and the n bytes; empty when they would pass MaxDatagram.
    std::vector<std::uint8_t> BuildDatagram(std::uint32_t destination, const std::uint8_t* data,
                                            std::size_t n, std::uint16_t fourth,
                                            std::uint16_t fifth) const;
    /// Bytes sent: n + 16, or 0 when refused (too long) or not sent.
    std::size_t SendTo(std::uint32_t destination, const std::uint8_t* data, std::size_t n,
                       std::uint16_t fourth, std::uint16_t fifth);

    const platform::Endpoint& Endpoint() const { return m_Endpoint; }

private:
    platform::DatagramSender& m_Transport;
    platform::Endpoint m_Endpoint;
    std::string m_Identifier;
};
