// The application's list of worker threads: entered before the body runs, left by the
// worker's own exit, and the bounded wait for all of them at the end.
#include "platform/ThreadList.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

namespace
{
using namespace std::chrono_literals;

// A worker of the shape the program's worker classes have: a body that runs until asked to
// end (or ignores the request, as a hung one does), then its exit hook.
class Worker : public platform::ExitHook
{
public:
    explicit Worker(bool hangs = false) : m_Hangs(hangs) {}
    ~Worker()
    {
        Release();
        if (m_Thread.joinable())
        {
            m_Thread.join();
        }
    }
    bool Start(const platform::ThreadList* list = nullptr)
    {
        m_Thread = std::thread([this, list] {
            m_ListedAtStart = list != nullptr ? static_cast<int>(list->Count()) : -1;
            std::unique_lock lock(m_Mutex);
            m_Wake.wait(lock, [this] { return m_Released || (m_Stop && !m_Hangs); });
            lock.unlock();
            RunExitHook();
        });
        return true;
    }
    void RequestStop()
    {
        {
            std::lock_guard lock(m_Mutex);
            m_Stop = true;
        }
        m_Wake.notify_all();
    }
    /// Lets even a hung worker go, so the test ends clean.
    void Release()
    {
        {
            std::lock_guard lock(m_Mutex);
            m_Released = true;
        }
        m_Wake.notify_all();
    }
    void Join() { m_Thread.join(); }
    std::atomic<int> m_ListedAtStart{-2};

private:
    const bool m_Hangs;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_Stop = false;
    bool m_Released = false;
    std::thread m_Thread;
};

bool Start(platform::ThreadList& list, Worker& worker, const char* name)
{
    return platform::StartListed(list, worker, name, [&] { return worker.Start(&list); });
}
} // namespace

TEST(ThreadList, AWorkerIsListedBeforeItRunsAndEndsThroughTheListAtTheExit)
{
    platform::ThreadList list;
    Worker clock, receive;
    ASSERT_TRUE(Start(list, clock, "Clock"));
    ASSERT_TRUE(Start(list, receive, "Art-Net receive"));
    EXPECT_EQ(list.Names(), (std::vector<std::string>{"Clock", "Art-Net receive"}));
    // Each body found itself listed as its first step.
    while (clock.m_ListedAtStart == -2 || receive.m_ListedAtStart == -2)
    {
        std::this_thread::yield();
    }
    EXPECT_GE(clock.m_ListedAtStart, 1);
    EXPECT_EQ(receive.m_ListedAtStart, 2);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(list.EndAll(5s).empty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(list.Count(), 0u);
    // The usual joins find them ended.
    clock.Join();
    receive.Join();
    // Nothing listed: nothing to wait for.
    EXPECT_TRUE(list.EndAll(0ms).empty());
}

TEST(ThreadList, AFailedStartAndAnUnlistedExitLeaveTheListAsItWas)
{
    platform::ThreadList list;
    Worker a, b;
    ASSERT_TRUE(Start(list, a, "A"));
    EXPECT_FALSE(list.StartThread(&b, "B", [] { return false; }, [] {}));
    list.RemoveThread(&b);
    EXPECT_EQ(list.Names(), std::vector<std::string>{"A"});
    EXPECT_TRUE(list.EndAll(5s).empty());
}

TEST(ThreadList, WorkersEndingTogetherAllLeaveInAnyOrder)
{
    platform::ThreadList list;
    Worker workers[3];
    for (Worker& w : workers)
    {
        ASSERT_TRUE(Start(list, w, "W"));
    }
    for (Worker& w : workers)
    {
        w.RequestStop();
    }
    for (Worker& w : workers)
    {
        w.Join();
    }
    EXPECT_EQ(list.Count(), 0u);
    // The exits posted nobody: a later wait returns at once, and a new worker is waited for.
    Worker late;
    ASSERT_TRUE(Start(list, late, "Late"));
    EXPECT_TRUE(list.EndAll(5s).empty());
}

TEST(ThreadList, AWorkerThatDoesNotEndWithinTheBoundIsNamed)
{
    platform::ThreadList list;
    Worker ends, hangs(true);
    ASSERT_TRUE(Start(list, ends, "Clock"));
    ASSERT_TRUE(Start(list, hangs, "Take-over"));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(list.EndAll(200ms), std::vector<std::string>{"Take-over"});
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
    // Once it does end, the list empties and the next wait has nothing to wait for.
    hangs.Release();
    hangs.Join();
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_TRUE(list.EndAll(0ms).empty());
}

TEST(ThreadListDeathTest, TheProgramStillExitsWhenAWorkerDoesNotEnd)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            platform::ThreadList list;
            Worker hangs(true);
            Start(list, hangs, "Take-over");
            platform::EndAllOrExit(list, 200ms);
            std::exit(0); // not reached
        },
        testing::ExitedWithCode(1), "Thread \"Take-over\" did not end within 200 ms");
    // And with every worker ending, it returns.
    platform::ThreadList list;
    Worker ends;
    Start(list, ends, "Clock");
    platform::EndAllOrExit(list, 5s);
    EXPECT_EQ(list.Count(), 0u);
}
