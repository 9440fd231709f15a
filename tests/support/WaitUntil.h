#pragma once
// Polls a condition from a test thread until it holds or the time is up (lab peers, threads).
#include <chrono>
#include <thread>

namespace testing_support
{
template <typename F> bool WaitUntil(F&& condition, int ms)
{
    for (int i = 0; i < ms / 20; ++i)
    {
        if (condition())
        {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}
} // namespace testing_support
