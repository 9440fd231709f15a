/*
 * Opens the listening socket and joins its multicast group on each usable local address, carrying
 * on when the TTL or a join fails.
 */
#include "Socket/tsMA3Socket.h"

#include <cstdio>

#include "Socket/tsConsoleCodec.h"

bool tsMA3Socket::Open(std::span<const std::uint32_t> localAddresses)
{
    if (!Init(tsConsoleCodec::MA3Port, tsConsoleCodec::MA3Port, true, true))
    {
        return false;
    }
    if (!SetMulticastTtl(1))
    {
        std::fputs("MA3 LocalComponent multicast failed\n", stdout);
    }
    std::uint32_t group = 0;
    ParseAddress("236.4.1.0", group);
    for (std::uint32_t address : localAddresses)
    {
        // The loopback test works on host-order values, so the caller must pass them that way.
        if (address != 0 && address != 0x7F000001u && !JoinGroup(group, address))
        {
            std::fputs("Failed to Subcribe to MA3\n", stdout);
        }
    }
    return true;
}
