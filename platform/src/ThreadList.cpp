/*
 * Keeps a list of running workers so that shutdown can ask them all to end and wait for them. A
 * worker is entered by StartThread and must be taken out with RemoveThread when it ends; the last
 * to leave releases m_AllDone when EndAll has set m_Waiting. The lock guards the entries and that
 * flag.
 */
#include "platform/ThreadList.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace platform
{
bool ThreadList::StartThread(const void* worker, std::string name,
                             const std::function<bool()>& start, std::function<void()> requestEnd)
{
    // Held while the worker starts: its exit, should it end at once, waits for the entry.
    std::lock_guard lock(m_Lock);
    m_Threads.push_back({worker, std::move(name), std::move(requestEnd)});
    // start must not call back into this list from this thread, which already holds the lock.
    if (start())
    {
        return true;
    }
    // Still the last entry, as the lock has been held since it was added.
    m_Threads.pop_back();
    return false;
}

void ThreadList::RemoveThread(const void* worker)
{
    std::lock_guard lock(m_Lock);
    const auto it = std::find_if(m_Threads.begin(), m_Threads.end(),
                                 [worker](const Entry& e) { return e.worker == worker; });
    if (it == m_Threads.end())
    {
        return;
    }
    m_Threads.erase(it);
    if (m_Threads.empty() && m_Waiting)
    {
        m_Waiting = false;
        m_AllDone.release();
    }
}

std::size_t ThreadList::Count() const
{
    std::lock_guard lock(m_Lock);
    return m_Threads.size();
}

std::vector<std::string> ThreadList::Names() const
{
    std::lock_guard lock(m_Lock);
    return NamesLocked();
}

std::vector<std::string> ThreadList::NamesLocked() const
{
    std::vector<std::string> names;
    for (const Entry& e : m_Threads)
    {
        names.push_back(e.name);
    }
    return names;
}

std::vector<std::string> ThreadList::EndAll(std::chrono::milliseconds bound)
{
    std::vector<std::function<void()>> requests;
    {
        std::lock_guard lock(m_Lock);
        if (m_Threads.empty())
        {
            return {};
        }
        // Set under the same lock that saw the list not empty, so the last exit cannot be missed.
        m_Waiting = true;
        for (const Entry& e : m_Threads)
        {
            requests.push_back(e.requestEnd);
        }
    }
    // Outside the lock: a worker that ends at once takes it on its way out.
    for (const auto& request : requests)
    {
        request();
    }
    const bool allDone = m_AllDone.try_acquire_for(bound);
    std::lock_guard lock(m_Lock);
    if (!allDone)
    {
        if (!m_Waiting)
        {
            // The last one left between the timeout and the lock.
            m_AllDone.acquire();
        }
        // Nobody waits any longer, so late exits must not leave a release behind for the next
        // call.
        m_Waiting = false;
    }
    return NamesLocked();
}

void EndAllOrExit(ThreadList& list, std::chrono::milliseconds bound)
{
    const std::vector<std::string> stuck = list.EndAll(bound);
    if (stuck.empty())
    {
        return;
    }
    for (const std::string& name : stuck)
    {
        std::fprintf(stderr, "Thread \"%s\" did not end within %lld ms: the program exits without it\n",
                     name.c_str(), static_cast<long long>(bound.count()));
    }
    std::fflush(nullptr);
    // Skips static destructors, whose objects the stuck threads may still use; it need not flush
    // either, hence the fflush.
    std::_Exit(EXIT_FAILURE);
}
} // namespace platform
