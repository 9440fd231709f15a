#pragma once
// Reads the Art-Net socket: DMX goes into universes under their own locks, poll replies and
// RDM packets go to the user-interface thread as copies. Start/Stop/SetPaused/ClearUniverseCache/
// ForgetUniverse are for the user-interface thread.
#include <array>

#include "Protocol/tsArtNetCodec.h"
#include "Socket/tsReceiveThread.h"
#include "Socket/tsReceiverUniverseCache.h"

class tsArtNetSocket;
class tsReceiverEvents;

class tsArtNetReceiveThread : public tsReceiveThread
{
public:
    tsArtNetReceiveThread(tsArtNetSocket& socket, tsUniverseDirectory& universes,
                          tsReceiverEvents& events);
    ~tsArtNetReceiveThread() override;

    void ClearUniverseCache();
    /// Waits for a datagram in hand, so the universe may go once this returns.
    void ForgetUniverse(std::uint32_t number);

    /// Dropped datagrams by reason (checks that failed), for views that show counts.
    std::uint64_t Dropped() const { return m_Dropped.load(); }

protected:
    void HandleDatagram(std::span<const std::uint8_t> data, std::uint32_t sender) override;
    void LookAhead(std::span<const std::uint8_t> data, tsFetchStep step) override;

private:
    void HandleDmx(std::span<const std::uint8_t> data, std::uint32_t sender);

    tsReceiverEvents& m_Events;
    tsReceiverUniverseCache m_Cache;
    std::atomic<std::uint64_t> m_Dropped{0};
};
