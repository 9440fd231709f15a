#pragma once
// The application's registry of its worker threads. Each worker is entered before its body
// can run and leaves as its last step (the exit hook every worker class offers); at the end
// the program asks all listed workers to end and waits for the list to empty, within a bound,
// so a worker that hangs is named instead of hanging the exit. Thread-safe.
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <semaphore>
#include <string>
#include <vector>

namespace platform
{
class ThreadList
{
public:
    /// Enters the worker and runs start under the list's lock, so that the worker is listed
    /// before its body runs; a start that fails (false) leaves the list as it was. requestEnd
    /// asks the worker to end and must not wait for it.
    bool StartThread(const void* worker, std::string name, const std::function<bool()>& start,
                     std::function<void()> requestEnd);
    /// The shared exit, called by the worker as its last step: takes it out of the list (the
    /// others keep their order) and wakes a waiter when the list is now empty. A worker that
    /// is not listed changes nothing.
    void RemoveThread(const void* worker);

    std::size_t Count() const;
    std::vector<std::string> Names() const;

    /// Asks every listed worker to end and waits until the list is empty, at most bound.
    /// Returns the names of the workers still listed then (empty when all ended).
    std::vector<std::string> EndAll(std::chrono::milliseconds bound);

private:
    struct Entry
    {
        const void* worker;
        std::string name;
        std::function<void()> requestEnd;
    };
    std::vector<std::string> NamesLocked() const;

    mutable std::mutex m_Lock; ///< guards the list and the waiting flag
    std::vector<Entry> m_Threads;
    std::counting_semaphore<> m_AllDone{0};
    bool m_Waiting = false;
};

/// EndAll within bound; each worker still listed then is named on standard error and the
/// process ends at once with status 1, as its thread may still use what the exit would
/// destroy. Returns when all ended.
void EndAllOrExit(ThreadList& list, std::chrono::milliseconds bound);

/// Starts a worker object through the list: its exit hook takes it out again, its RequestStop
/// is the end request. Worker: SetExitHook(std::function<void()>), RequestStop(), and start
/// returns whether its thread runs.
template <class Worker>
bool StartListed(ThreadList& list, Worker& worker, std::string name,
                 const std::function<bool()>& start)
{
    worker.SetExitHook([&list, &worker] { list.RemoveThread(&worker); });
    return list.StartThread(&worker, std::move(name), start, [&worker] { worker.RequestStop(); });
}

/// The exit hook a worker class runs as the last step of its thread.
class ExitHook
{
public:
    /// Runs on the worker as its last step. Set before the worker starts.
    void SetExitHook(std::function<void()> hook) { m_Hook = std::move(hook); }

protected:
    void RunExitHook() const
    {
        if (m_Hook)
        {
            m_Hook();
        }
    }

private:
    std::function<void()> m_Hook;
};
} // namespace platform
