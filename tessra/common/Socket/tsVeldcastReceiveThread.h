#pragma once
// Reads the Veldcast socket, expands each block into 512 channels and hands it to its
// universe under the universe's lock. Start/Stop/SetPaused/ClearUniverseCache/ForgetUniverse
// are for the user-interface thread.
#include <vector>

#include "Socket/tsDmxUniverseTarget.h"
#include "Socket/tsReceiveThread.h"
#include "Socket/tsVeldcastCodec.h"

class tsVeldcastSocket;
class tsReceiverEvents;

class tsVeldcastReceiveThread : public tsReceiveThread
{
public:
    static constexpr std::size_t CacheSize = tsVeldcastCodec::MaxUniverse;

    tsVeldcastReceiveThread(tsVeldcastSocket& socket, tsUniverseDirectory& universes,
                            tsReceiverEvents& events);
    ~tsVeldcastReceiveThread() override;

    void ClearUniverseCache();
    void ForgetUniverse(std::uint32_t number);
    std::uint64_t Dropped() const { return m_dropped.load(); }

protected:
    void HandleDatagram(std::span<const std::uint8_t> data, std::uint32_t sender) override;

private:
    tsUniverseDirectory& m_universes;
    tsReceiverEvents& m_events;
    std::vector<tsReceiverCacheEntry> m_cache; ///< entry i for universe i + 1
    tsVeldcastFrame m_frame;
    std::atomic<std::uint64_t> m_dropped{0};
};
