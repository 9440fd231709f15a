/*
 * Decides whether a new connection gets a place, when an open one has run out of time and how many
 * a peer may open per second. Admit and Expired keep no state and only give verdicts, so closing
 * connections is left to the caller. AcceptPacer keeps its counts between calls.
 */
#include "WebServer/kbConnectionRules.h"

namespace kbConnectionRules
{
Admission Admit(const std::vector<Entry>& open, std::uint32_t peer, const Limits& limits)
{
    std::size_t fromPeer = 0;
    std::optional<std::size_t> oldestWaiting;
    for (std::size_t i = 0; i < open.size(); ++i)
    {
        if (open[i].peer == peer)
        {
            ++fromPeer;
        }
        if (!open[i].replying &&
            (!oldestWaiting || open[i].acceptedMs < open[*oldestWaiting].acceptedMs))
        {
            oldestWaiting = i;
        }
    }
    // Checked before any eviction, so a peer at its cap cannot push out another's connection.
    if (fromPeer >= limits.maxPerPeer)
    {
        return {};
    }
    if (open.size() < limits.maxConnections)
    {
        return {true, std::nullopt};
    }
    if (!oldestWaiting)
    {
        return {};
    }
    return {true, oldestWaiting};
}

bool Expired(const Entry& entry, std::uint64_t nowMs, const Limits& limits)
{
    // A deadline itself still counts as in time: accepted at 1000 with 5000 allowed, a request
    // expires at 6001.
    if (!entry.replying && nowMs > entry.acceptedMs + limits.requestTimeoutMs)
    {
        return true;
    }
    return nowMs > entry.lastActivityMs + limits.idleTimeoutMs;
}

bool AcceptPacer::Take(std::uint32_t peer, std::uint64_t nowMs)
{
    // A clock that steps back also starts a new window.
    if (nowMs >= m_SecondStartMs + 1000 || nowMs < m_SecondStartMs)
    {
        m_SecondStartMs = nowMs;
        m_Counts.clear();
    }
    for (auto& [address, count] : m_Counts)
    {
        if (address == peer)
        {
            return ++count <= m_Limits.perPeerPerSecond;
        }
    }
    // Bounded: a sweep of addresses in one second shares one entry beyond this many.
    if (m_Counts.size() >= 1024)
    {
        return false;
    }
    m_Counts.emplace_back(peer, 1);
    return m_Limits.perPeerPerSecond > 0;
}
} // namespace kbConnectionRules
