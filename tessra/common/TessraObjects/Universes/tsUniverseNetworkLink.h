#pragma once
// What a universe asks of the network side: sACN group membership, the receive threads'
// caches and the universe list sent to the maker's nodes. The main window implements it over
// its sockets and receive threads. Called on the user-interface thread.
#include <cstdint>

#include "Socket/tsDmxUniverseTarget.h"

class tsUniverseNetworkLink
{
public:
    virtual ~tsUniverseNetworkLink() = default;
    virtual void JoinSacnUniverse(std::uint32_t number) = 0;
    virtual void LeaveSacnUniverse(std::uint32_t number) = 0;
    /// Clears the receive thread's cache entry of that universe; when it returns no packet
    /// in hand still uses the universe.
    virtual void ForgetUniverse(tsUniverseType type, std::uint32_t number) = 0;
    virtual void SendUniverseList() = 0;
};
