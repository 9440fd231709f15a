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
    if (!entry.replying && nowMs > entry.acceptedMs + limits.requestTimeoutMs)
    {
        return true;
    }
    return nowMs > entry.lastActivityMs + limits.idleTimeoutMs;
}
} // namespace kbConnectionRules
