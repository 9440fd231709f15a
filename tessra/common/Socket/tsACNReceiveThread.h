#pragma once
// Reads the sACN socket and hands levels, sender, priority and sequence to the universes
// under their own locks. Start/Stop/SetPaused/ClearUniverseCache/ForgetUniverse are for the
// user-interface thread.

#include "Socket/tsReceiveThread.h"
#include "Socket/tsReceiverUniverseCache.h"
#include "Protocol/tsSacnCodec.h"

class tsAcnSocket;
class tsReceiverEvents;

class tsACNReceiveThread : public tsReceiveThread
{
public:
    tsACNReceiveThread(tsAcnSocket& socket, tsUniverseDirectory& universes,
                       tsReceiverEvents& events);
    ~tsACNReceiveThread() override;

    void ClearUniverseCache();
    void ForgetUniverse(std::uint32_t number);
    std::uint64_t Dropped() const { return m_Dropped.load(); }

protected:
    void HandleDatagram(std::span<const std::uint8_t> data, std::uint32_t sender) override;
    void LookAhead(std::span<const std::uint8_t> data, tsFetchStep step) override;

private:
    tsReceiverUniverseCache m_Cache;
    std::atomic<std::uint64_t> m_Dropped{0};
};
