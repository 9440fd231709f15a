#pragma once
// The millisecond clock seam. Production code reads a steady clock, so a change of the
// wall clock moves nothing; tests inject a clock they set by hand.
#include <cstdint>

namespace platform
{
class Clock
{
public:
    virtual ~Clock() = default;
    /// Milliseconds since an arbitrary, fixed start; never goes backwards. Thread-safe.
    virtual std::uint64_t NowMs() const = 0;
};

/// The monotonic system clock.
class SteadyClock final : public Clock
{
public:
    std::uint64_t NowMs() const override;
    /// One shared instance for code that is handed no clock.
    static SteadyClock& Instance();
};
} // namespace platform
