/*
 * Wraps one datagram transport for sending to IPv4 addresses given as text and for multicast
 * membership. One constructor makes a UDP socket and keeps a second, typed pointer to it; the
 * other takes the caller's transport and leaves that pointer null, which decides how Init, the
 * membership calls and the TTL behave. Init comes before sending, since it sets the destination
 * port that SendTo puts on its datagrams.
 */
#include "Socket/tsStandardBaseSocket.h"

#include <cstdio>
#include <cstring>

#include <arpa/inet.h>

#include "Object/kbObject.h"

tsStandardBaseSocket::tsStandardBaseSocket(int identifier)
    : m_Transport(std::make_unique<platform::UdpSocket>()), m_Identifier(identifier)
{
    // Points into m_Transport without owning it, so m_Transport must not be replaced while this is
    // in use.
    m_Udp = static_cast<platform::UdpSocket*>(m_Transport.get());
}

tsStandardBaseSocket::tsStandardBaseSocket(std::unique_ptr<platform::DatagramSocket> transport,
                                           int identifier)
    : m_Transport(std::move(transport)), m_Identifier(identifier)
{
}

tsStandardBaseSocket::~tsStandardBaseSocket() = default;

bool tsStandardBaseSocket::Init(std::uint16_t localPort, std::uint16_t destinationPort, bool reuse,
                                bool bind)
{
    m_LocalPort = localPort;
    // Local port 5000 with destination 0 sends to 5000; with destination 6000 it sends to 6000.
    m_DestinationPort = destinationPort != 0 ? destinationPort : localPort;
    if (m_Udp == nullptr)
    {
        m_Open = true;
        return true;
    }
    platform::UdpSocket::Options options;
    options.port = bind ? localPort : 0;
    options.reuseAddress = reuse;
    options.broadcast = true;
    // An unbound socket only holds memberships and is never read.
    options.reads = bind;
    if (!m_Udp->Open(options))
    {
        const std::string& why = m_Udp->LastError();
        // Chosen by how LastError begins, so these prefixes must match the wording of UdpSocket; a
        // text with any other start is printed as a bind failure.
        const char* text = why.starts_with("socket")      ? "Failed Creating Socket\n"
                           : why.starts_with("reuse")     ? "Failed to ReUse the Address\n"
                           : why.starts_with("broadcast") ? "Failed Setting Broadcast\n"
                                                          : "Failed to bind Socket\n";
        DebugPrint(text);
        return false;
    }
    m_Open = true;
    return true;
}

bool tsStandardBaseSocket::JoinMulticastGroup(const std::string& group,
                                              std::span<const std::uint32_t> localAddresses)
{
    // A TTL of 1 keeps multicast datagrams on the local network, as routers do not pass them on.
    SetMulticastTtl(1);
    std::uint32_t g = 0;
    if (!ParseAddress(group, g))
    {
        return true;
    }
    for (std::uint32_t address : localAddresses)
    {
        if (address != 0 && address != 0x7F000001u)
        {
            JoinGroup(g, address);
        }
    }
    return true;
}

bool tsStandardBaseSocket::JoinGroup(std::uint32_t group, std::uint32_t interfaceAddress)
{
    if (m_Udp == nullptr)
    {
        return false;
    }
    if (!m_Udp->JoinGroup(group, interfaceAddress))
    {
        // A refused membership leaves a universe deaf: say so, once per group and interface.
        const int number = m_Udp->LastErrorNumber();
        DebugPrint(wxString::Format("Failed to set option: %d\n", number) +
                   wxString::FromUTF8(std::strerror(number)) + "\n");
        return false;
    }
    return true;
}

bool tsStandardBaseSocket::LeaveGroup(std::uint32_t group, std::uint32_t interfaceAddress)
{
    return m_Udp != nullptr && m_Udp->LeaveGroup(group, interfaceAddress);
}

bool tsStandardBaseSocket::SetMulticastTtl(int ttl)
{
    // A caller's transport has no TTL to set, which counts as success here, whereas JoinGroup and
    // LeaveGroup answer false for it.
    return m_Udp == nullptr || m_Udp->SetMulticastTtl(ttl);
}

bool tsStandardBaseSocket::SendTo(std::span<const std::uint8_t> data,
                                  const std::vector<std::string>& addresses)
{
    bool all = true;
    for (const std::string& text : addresses)
    {
        std::uint32_t address = 0;
        // The || skips the send when the text does not parse. An empty list sends nothing and
        // gives true.
        if (!ParseAddress(text, address) ||
            !m_Transport->SendTo({address, m_DestinationPort}, data))
        {
            all = false;
        }
    }
    return all;
}

bool tsStandardBaseSocket::SendToAddress(std::span<const std::uint8_t> data,
                                         const std::string& address)
{
    return SendTo(data, {address});
}

void tsStandardBaseSocket::Shutdown()
{
    m_Transport->Shutdown();
}

bool tsStandardBaseSocket::ParseAddress(const std::string& text, std::uint32_t& out)
{
    in_addr a{};
    if (::inet_pton(AF_INET, text.c_str(), &a) != 1)
    {
        return false;
    }
    out = ntohl(a.s_addr);
    return true;
}
