#pragma once
// The position tracking of the main window: the program's listener attached to the show (a
// window built alone makes its own), started when the settings want it, aged by the main
// timer, and stopped and detached before the show's pool goes. User-interface thread only.
#include <cstdint>
#include <memory>
#include <vector>

class tsPSNController;
class tsReceiverEvents;
class tsShow;

namespace platform
{
class ThreadList;
} // namespace platform

class tsMainFramePsn
{
public:
    tsMainFramePsn();
    ~tsMainFramePsn();
    tsMainFramePsn(const tsMainFramePsn&) = delete;
    tsMainFramePsn& operator=(const tsMainFramePsn&) = delete;

    void Start(tsShow& show, const std::vector<std::uint32_t>& localAddresses,
               platform::ThreadList* threads, tsReceiverEvents& events);
    /// The trackers age in the listener's periods as the main timer's time adds up.
    void Age(std::int32_t elapsedMs);
    /// Before the show's pool goes: the listener stops and lets go of the show.
    void Release(tsShow& show);

private:
    std::unique_ptr<tsPSNController> m_Owner;
    std::int32_t m_AgeingMs = 0;
};
