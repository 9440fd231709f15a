/*
 * Gives milliseconds of the monotonic clock through one shared instance; only differences between
 * readings mean anything, not the values as dates.
 */
#include "platform/Clock.h"

#include <chrono>

namespace platform
{
std::uint64_t SteadyClock::NowMs() const
{
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

SteadyClock& SteadyClock::Instance()
{
    static SteadyClock clock;
    return clock;
}
} // namespace platform
