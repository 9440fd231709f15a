#pragma once
// A clock that moves only when the test says so.
#include <atomic>

#include "platform/Clock.h"

namespace testing_support
{
class FakeClock final : public platform::Clock
{
public:
    explicit FakeClock(std::uint64_t start = 1000) : m_Now(start) {}
    std::uint64_t NowMs() const override { return m_Now.load(); }
    void Advance(std::uint64_t ms) { m_Now += ms; }
    void Set(std::uint64_t ms) { m_Now = ms; }

private:
    std::atomic<std::uint64_t> m_Now;
};
} // namespace testing_support
