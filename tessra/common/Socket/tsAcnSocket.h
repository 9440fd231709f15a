#pragma once
// sACN on UDP 5568. One socket receives; memberships are spread over extra sockets of 20
// groups each, as Linux lets one socket join only 20 groups. Every socket bound to the port
// on any address receives the groups any of them joined, so the extras bind an ephemeral
// port and never read; one that holds no group any more is closed. Join/Leave are for the
// user-interface thread.
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "Socket/tsStandardBaseSocket.h"

class tsAcnSocket
{
public:
    static constexpr int Id = 6002;
    static constexpr std::size_t GroupsPerSocket = 20;

    /// localAddresses: the host's IPv4 addresses (host order) to join on; loopback skipped.
    explicit tsAcnSocket(std::vector<std::uint32_t> localAddresses);
    /// Over a receive transport the caller made (tests).
    tsAcnSocket(std::unique_ptr<platform::DatagramSocket> transport,
                std::vector<std::uint32_t> localAddresses);
    ~tsAcnSocket();

    bool IsOpen() const { return m_Socket->IsOpen(); }
    /// The multicast time-to-live of 1 was refused; the owner reports it.
    bool MulticastTtlFailed() const { return m_MulticastTtlFailed; }
    tsStandardBaseSocket& Socket() { return *m_Socket; }
    void SetLocalAddresses(std::vector<std::uint32_t> localAddresses);

    /// Joins the universe's group on every local address. False for a universe outside
    /// 1-63999 (nothing joined) or when any request failed (the others are still made).
    bool JoinUniverse(std::uint32_t universe);
    bool LeaveUniverse(std::uint32_t universe);
    /// LeaveUniverse for each, the latest joined first: the system finds a group by walking
    /// its list from the latest joined, so a show's end leaves 16,000 groups in a moment
    /// (in the order joined, each leave walked all the others).
    void LeaveUniverses(const std::vector<std::uint32_t>& universes);
    std::size_t Memberships() const;
    std::size_t MembershipSockets() const;

private:
    static constexpr std::size_t NoSocket = static_cast<std::size_t>(-1);
    bool ChangeMembership(std::uint32_t universe, bool join);
    using MemberKey = std::pair<std::uint32_t, std::uint32_t>;
    struct Member
    {
        std::size_t socket = 0;
        std::uint64_t joined = 0; ///< the join's place in the order of joins
    };
    /// Drops one membership; the caller holds the lock.
    bool Leave(std::map<MemberKey, Member>::iterator member);
    /// The index in m_Extra of a socket with room for one more membership; NoSocket when
    /// none could be made.
    std::size_t SocketWithRoom();

    std::unique_ptr<tsStandardBaseSocket> m_Socket;
    /// Null where a socket lost its last membership; the slot is used again.
    std::vector<std::unique_ptr<tsStandardBaseSocket>> m_Extra;
    std::vector<std::size_t> m_ExtraCount;
    /// {group, interface} -> the socket index in m_Extra holding it
    std::map<MemberKey, Member> m_Members;
    std::uint64_t m_Joins = 0;
    std::vector<std::uint32_t> m_LocalAddresses;
    bool m_MulticastTtlFailed = false;
    mutable std::mutex m_Mutex;
};
