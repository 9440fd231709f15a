/*
 * Opens the listening socket and joins its multicast group on each usable local address; only a
 * failed Init makes Open fail.
 */
#include "Socket/tsMA2Socket.h"

#include <cstdio>

#include "Socket/tsConsoleCodec.h"

bool tsMA2Socket::Open(std::span<const std::uint32_t> localAddresses)
{
    if (!Init(tsConsoleCodec::MA2Port, tsConsoleCodec::MA2Port, true, true))
    {
        return false;
    }
    if (!SetMulticastTtl(1))
    {
        std::fputs("MA2 LocalComponent multicast failed\n", stdout);
    }
    std::uint32_t group = 0;
    ParseAddress("236.4.0.0", group);
    for (std::uint32_t address : localAddresses)
    {
        // Expects host order: zero entries and loopback are skipped, and a failed join does not
        // end the loop.
        if (address != 0 && address != 0x7F000001u && !JoinGroup(group, address))
        {
            std::fputs("Failed to Subcribe to MA2\n", stdout);
        }
    }
    return true;
}
