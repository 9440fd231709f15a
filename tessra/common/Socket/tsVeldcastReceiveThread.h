#pragma once
// Reads the Veldcast socket, expands each block into 512 channels and hands it to its
// universe under the universe's lock. Start/Stop/SetPaused/ClearUniverseCache/ForgetUniverse
// are for the user-interface thread.

#include "Socket/tsReceiveThread.h"
#include "Socket/tsReceiverUniverseCache.h"
#include "Protocol/tsVeldcastCodec.h"

class tsVeldcastSocket;
class tsReceiverEvents;

class tsVeldcastReceiveThread : public tsReceiveThread
{
public:
    tsVeldcastReceiveThread(tsVeldcastSocket& socket, tsUniverseDirectory& universes,
                            tsReceiverEvents& events);
    ~tsVeldcastReceiveThread() override;

    void ClearUniverseCache();
    void ForgetUniverse(std::uint32_t number);
    std::uint64_t Dropped() const { return m_Dropped.load(); }

protected:
    void HandleDatagram(std::span<const std::uint8_t> data, std::uint32_t sender) override;

private:
    tsReceiverUniverseCache m_Cache;
    tsVeldcastFrame m_Frame;
    std::atomic<std::uint64_t> m_Dropped{0};
};
