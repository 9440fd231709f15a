/*
 * Sends and receives IPv4 datagrams through one non-connected UDP socket. Open sets the options,
 * binds and, for a socket that reads, makes an eventfd beside it; Receive polls both descriptors,
 * so Shutdown can end a wait from another thread by writing to the eventfd. Received datagrams go
 * straight into the slots of the caller's DatagramBatch, many per system call. Addresses and ports
 * are in host order outside and are swapped only where they meet the system structures.
 */
#include "platform/DatagramSocket.h"

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform
{
// One buffer holds all the slots back to back: with 2048 bytes per slot, slot 3 starts at byte
// 6144.
DatagramBatch::DatagramBatch(std::size_t slots, std::size_t slotSize)
    : m_SlotSize(slotSize), m_Buffer(slots * slotSize), m_Sizes(slots), m_From(slots),
      m_Truncated(slots)
{
}

// A view into the shared buffer, not a copy: the next receive into this batch overwrites it.
std::span<const std::uint8_t> DatagramBatch::Data(std::size_t i) const
{
    return {m_Buffer.data() + i * m_SlotSize, m_Sizes[i]};
}

void DatagramBatch::Set(std::size_t i, std::size_t size, Endpoint from, bool truncated)
{
    // Capped so that Data never reaches into the next slot.
    m_Sizes[i] = size < m_SlotSize ? size : m_SlotSize;
    m_From[i] = from;
    m_Truncated[i] = truncated ? 1 : 0;
}

namespace
{
sockaddr_in ToSockaddr(std::uint32_t address, std::uint16_t port)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(address);
    sa.sin_port = htons(port);
    return sa;
}
} // namespace

UdpSocket::UdpSocket() = default;

UdpSocket::~UdpSocket()
{
    Close();
}

bool UdpSocket::Fail(const char* what)
{
    // The error text is taken before Close, whose system calls may change errno.
    m_Error = std::string(what) + ": " + std::strerror(errno);
    Close();
    return false;
}

bool UdpSocket::Open(const Options& options)
{
    // Opening again replaces the old socket, and each failure below closes through Fail, so no
    // half-configured socket is left open.
    Close();
    m_Fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_Fd < 0)
    {
        return Fail("socket");
    }
    const int one = 1;
    // Without reuse a second program on the port, or a restart, would take the port away.
    if (options.reuseAddress && ::setsockopt(m_Fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0)
    {
        return Fail("reuse");
    }
    if (options.broadcast && !SetBroadcast(true))
    {
        return Fail("broadcast");
    }
    if (options.reads && options.receiveBufferBytes > 0)
    {
        // The system may cap this; a smaller buffer is not an error.
        ::setsockopt(m_Fd, SOL_SOCKET, SO_RCVBUF, &options.receiveBufferBytes,
                     sizeof options.receiveBufferBytes);
    }
    const unsigned char loop = options.multicastLoop ? 1 : 0;
    ::setsockopt(m_Fd, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop);
    // The options above come before bind because address reuse has to be set by the time the port
    // is claimed.
    const sockaddr_in sa = ToSockaddr(options.bindAddress, options.port);
    if (::bind(m_Fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0)
    {
        return Fail("bind");
    }
    if (options.reads)
    {
        // Non-blocking, so that the write in Shutdown cannot hang. With reads false m_Wake stays
        // -1, and Receive then returns -1 at once.
        m_Wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (m_Wake < 0)
        {
            return Fail("eventfd");
        }
    }
    // Clears an earlier Shutdown; until a new Open, Receive keeps returning -1.
    m_ShutDown = false;
    m_Error.clear();
    return true;
}

// Each descriptor is set to -1 once closed, so a repeated call does nothing and cannot close a
// number the system has since given to something else.
void UdpSocket::Close()
{
    if (m_Fd >= 0)
    {
        ::close(m_Fd);
        m_Fd = -1;
    }
    if (m_Wake >= 0)
    {
        ::close(m_Wake);
        m_Wake = -1;
    }
}

// Tells the port the system picked when Open was given port 0; returns 0 when the socket is
// closed.
std::uint16_t UdpSocket::LocalPort() const
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (m_Fd < 0 || ::getsockname(m_Fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
    {
        return 0;
    }
    return ntohs(sa.sin_port);
}

bool UdpSocket::JoinGroup(std::uint32_t group, std::uint32_t interfaceAddress)
{
    ip_mreq mreq{};
    mreq.imr_multiaddr.s_addr = htonl(group);
    mreq.imr_interface.s_addr = htonl(interfaceAddress);
    if (::setsockopt(m_Fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &mreq, sizeof mreq) != 0)
    {
        // Saved first, since building the message could change errno.
        m_ErrorNumber = errno;
        m_Error = std::string("join: ") + std::strerror(m_ErrorNumber);
        return false;
    }
    return true;
}

bool UdpSocket::LeaveGroup(std::uint32_t group, std::uint32_t interfaceAddress)
{
    ip_mreq mreq{};
    mreq.imr_multiaddr.s_addr = htonl(group);
    mreq.imr_interface.s_addr = htonl(interfaceAddress);
    return ::setsockopt(m_Fd, IPPROTO_IP, IP_DROP_MEMBERSHIP, &mreq, sizeof mreq) == 0;
}

bool UdpSocket::SetMulticastInterface(std::uint32_t interfaceAddress)
{
    in_addr a{};
    a.s_addr = htonl(interfaceAddress);
    return ::setsockopt(m_Fd, IPPROTO_IP, IP_MULTICAST_IF, &a, sizeof a) == 0;
}

bool UdpSocket::SetBroadcast(bool on)
{
    const int value = on ? 1 : 0;
    return ::setsockopt(m_Fd, SOL_SOCKET, SO_BROADCAST, &value, sizeof value) == 0;
}

bool UdpSocket::SetMulticastTtl(int ttl)
{
    // The option is passed as one byte, so ttl has to lie in 0 to 255.
    const unsigned char t = static_cast<unsigned char>(ttl);
    return ::setsockopt(m_Fd, IPPROTO_IP, IP_MULTICAST_TTL, &t, sizeof t) == 0;
}

bool UdpSocket::SendTo(Endpoint to, std::span<const std::uint8_t> data)
{
    if (m_Fd < 0)
    {
        return false;
    }
    sockaddr_in sa = ToSockaddr(to.address, to.port);
    // Read once, as another thread may change it between the test and its use in the message.
    const std::uint32_t from = m_SendFrom;
    if (from == 0)
    {
        const ssize_t n = ::sendto(m_Fd, data.data(), data.size(), MSG_NOSIGNAL,
                                   reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
        // A datagram goes out whole or not at all; an empty one counts as sent, since 0 equals 0,
        // and an error gives -1, which matches no size.
        return n == static_cast<ssize_t>(data.size());
    }
    // The source address in IP_PKTINFO also picks the interface for 255.255.255.255, which
    // routing alone sends out of one interface only.
    iovec io{const_cast<std::uint8_t*>(data.data()), data.size()};
    // The buffer is read as a cmsghdr through the CMSG macros, hence the alignment; CMSG_SPACE
    // includes the padding, while cmsg_len below uses CMSG_LEN, which leaves the trailing padding
    // out.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr message{};
    message.msg_name = &sa;
    message.msg_namelen = sizeof sa;
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = IPPROTO_IP;
    header->cmsg_type = IP_PKTINFO;
    header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    info.ipi_spec_dst.s_addr = htonl(from);
    // Copied bytewise, because CMSG_DATA does not promise the alignment of in_pktinfo.
    std::memcpy(CMSG_DATA(header), &info, sizeof info);
    const ssize_t n = ::sendmsg(m_Fd, &message, MSG_NOSIGNAL);
    return n == static_cast<ssize_t>(data.size());
}

int UdpSocket::Receive(DatagramBatch& batch, int timeoutMs)
{
    // Emptied first, so that no early return leaves the previous call's datagrams counted.
    batch.SetCount(0);
    if (m_Fd < 0 || m_Wake < 0 || m_ShutDown)
    {
        return -1;
    }
    // Without a wait the socket is read straight away: a busy receiver drains on its own
    // pace and needs no poll per batch.
    if (timeoutMs != 0)
    {
        pollfd fds[2] = {{m_Fd, POLLIN, 0}, {m_Wake, POLLIN, 0}};
        const int ready = ::poll(fds, 2, timeoutMs);
        if (ready < 0)
        {
            // A signal ends the wait like a time-out, so the caller simply calls again.
            return errno == EINTR ? 0 : -1;
        }
        // Looked at before the data, so a shutdown wins over datagrams still queued. The eventfd
        // is never read and stays readable, so a Shutdown that falls between the flag test and
        // poll is seen too.
        if ((fds[1].revents & POLLIN) != 0)
        {
            return -1;
        }
        if (ready == 0 || (fds[0].revents & POLLIN) == 0)
        {
            return (fds[0].revents & (POLLERR | POLLNVAL)) != 0 ? -1 : 0;
        }
    }
    // Bounds the arrays on the stack; a batch with more slots is filled to 256 per call at most.
    constexpr std::size_t MaxBatch = 256;
    const std::size_t slots = batch.Capacity() < MaxBatch ? batch.Capacity() : MaxBatch;
    mmsghdr msgs[MaxBatch];
    iovec iovs[MaxBatch];
    sockaddr_in from[MaxBatch];
    for (std::size_t i = 0; i < slots; ++i)
    {
        iovs[i] = {batch.Slot(i), batch.SlotSize()};
        msgs[i] = {};
        msgs[i].msg_hdr.msg_iov = &iovs[i];
        msgs[i].msg_hdr.msg_iovlen = 1;
        msgs[i].msg_hdr.msg_name = &from[i];
        msgs[i].msg_hdr.msg_namelen = sizeof from[i];
    }
    // Does not block even after poll reported data, since the system may still drop that datagram,
    // for instance on a bad checksum. Having nothing to read then counts as 0, not as a failure.
    const int n = ::recvmmsg(m_Fd, msgs, static_cast<unsigned>(slots), MSG_DONTWAIT, nullptr);
    if (n < 0)
    {
        return (errno == EAGAIN || errno == EINTR) ? 0 : -1;
    }
    for (int i = 0; i < n; ++i)
    {
        const auto k = static_cast<std::size_t>(i);
        // msg_len is the number of bytes stored in the slot; MSG_TRUNC tells that the datagram was
        // longer.
        batch.Set(k, msgs[k].msg_len,
                  Endpoint{ntohl(from[k].sin_addr.s_addr), ntohs(from[k].sin_port)},
                  (msgs[k].msg_hdr.msg_flags & MSG_TRUNC) != 0);
    }
    batch.SetCount(static_cast<std::size_t>(n));
    return n;
}

void UdpSocket::Shutdown()
{
    // The flag stops calls that do not wait and later ones; the write wakes a thread already
    // inside poll.
    m_ShutDown = true;
    if (m_Wake >= 0)
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(m_Wake, &one, sizeof one);
    }
}
} // namespace platform
