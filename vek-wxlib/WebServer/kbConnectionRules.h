#pragma once
// Who may hold a connection of the web server, and for how long: a whole-request deadline
// (a client that trickles its request a byte at a time is still cut off), an idle deadline
// for a reply the peer stops reading, a cap per peer address and a cap for all. Pure
// decisions over a list of connections, so the server and its tests share them exactly.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace kbConnectionRules
{
struct Limits
{
    std::size_t maxRequestBytes = 16384; ///< request line and header lines together
    std::size_t maxHeaderLines = 100;
    std::uint64_t requestTimeoutMs = 5000; ///< from accept to the end of the request
    std::uint64_t idleTimeoutMs = 10000;   ///< no byte in or out for this long closes
    std::size_t maxConnections = 128;
    std::size_t maxPerPeer = 16; ///< a phone's browser opens 6 at most
};

/// What the rules need to know of one open connection.
struct Entry
{
    std::uint32_t peer = 0; ///< IPv4 address, host order
    std::uint64_t acceptedMs = 0;
    std::uint64_t lastActivityMs = 0;
    bool replying = false; ///< the request is complete and its answer is under way
};

struct Admission
{
    bool accept = false;
    /// Index of a connection to close first to make room, when accepting needs one.
    std::optional<std::size_t> evict;
};

/// A new connection from peer: refused when that peer already holds its cap; when all
/// places are taken, the longest-waiting connection that has not finished its request
/// (from any peer) gives way; refused when every one is replying.
Admission Admit(const std::vector<Entry>& open, std::uint32_t peer, const Limits& limits);

/// True when the connection is past one of its deadlines at nowMs.
bool Expired(const Entry& entry, std::uint64_t nowMs, const Limits& limits);

/// How fast a listener takes connections: a flood of connects must not hold the interface
/// thread in its accept loop, nor one peer's flood take the turns of others.
struct AcceptLimits
{
    std::size_t perTurn = 16;          ///< accepts per listener notification
    std::size_t perPeerPerSecond = 64; ///< beyond them a peer's connections are closed at once
};

/// Counts the connections of each peer in the current second.
class AcceptPacer
{
public:
    explicit AcceptPacer(AcceptLimits limits = {}) : m_Limits(limits) {}
    const AcceptLimits& Limits() const { return m_Limits; }
    /// True when peer may have one more connection at nowMs (and counts it).
    bool Take(std::uint32_t peer, std::uint64_t nowMs);

private:
    AcceptLimits m_Limits;
    std::uint64_t m_SecondStartMs = 0;
    std::vector<std::pair<std::uint32_t, std::size_t>> m_Counts; ///< this second's
};
} // namespace kbConnectionRules
