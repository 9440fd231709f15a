#pragma once
// A UDP endpoint read by one blocking receive thread and written by the user-interface
// thread; the system socket allows both at once, so there is no lock. Tests hand in a
// transport of their own.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/DatagramSocket.h"

class tsStandardBaseSocket
{
public:
    explicit tsStandardBaseSocket(int identifier = -1);
    /// Over a transport the caller made (already open); Init then only sets the ports.
    tsStandardBaseSocket(std::unique_ptr<platform::DatagramSocket> transport, int identifier);
    virtual ~tsStandardBaseSocket();
    tsStandardBaseSocket(const tsStandardBaseSocket&) = delete;
    tsStandardBaseSocket& operator=(const tsStandardBaseSocket&) = delete;

    /// Binds every local address at localPort (when bind is set); destinationPort 0 means the
    /// local port. False, with the failing step printed, when the socket could not be made.
    bool Init(std::uint16_t localPort, std::uint16_t destinationPort, bool reuse, bool bind);
    bool IsOpen() const { return m_Open; }
    int Identifier() const { return m_Identifier; }
    std::uint16_t LocalPort() const { return m_LocalPort; }
    std::uint16_t DestinationPort() const { return m_DestinationPort; }

    /// Joins the group on each given local address (loopback skipped); a failure on one
    /// interface does not stop the others. Always true.
    bool JoinMulticastGroup(const std::string& group, std::span<const std::uint32_t> localAddresses);
    bool JoinGroup(std::uint32_t group, std::uint32_t interfaceAddress);
    bool LeaveGroup(std::uint32_t group, std::uint32_t interfaceAddress);
    bool SetMulticastTtl(int ttl);

    /// Sends to every address of the list at the destination port; one failure does not stop
    /// the others. False when any send failed or an address is not a dotted IPv4 text.
    bool SendTo(std::span<const std::uint8_t> data, const std::vector<std::string>& addresses);
    bool SendToAddress(std::span<const std::uint8_t> data, const std::string& address);

    /// For the receive thread.
    platform::DatagramReceiver& Receiver() { return *m_Transport; }
    /// Wakes a blocked receive for good; the thread then ends.
    void Shutdown();

    /// "a.b.c.d" to host order; false for anything else.
    static bool ParseAddress(const std::string& text, std::uint32_t& out);

private:
    std::unique_ptr<platform::DatagramSocket> m_Transport;
    platform::UdpSocket* m_Udp = nullptr; ///< the transport when it is ours
    int m_Identifier;
    std::uint16_t m_LocalPort = 0;
    std::uint16_t m_DestinationPort = 0;
    bool m_Open = false;
};
