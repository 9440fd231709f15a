/*
 * Sets the calling thread's nice value from a 0 to 100 priority, where 75 becomes -10 and 25
 * becomes 9.
 */
#include "platform/ThreadPriority.h"

#include <algorithm>

#include <sys/resource.h>
#include <unistd.h>
#include <sys/syscall.h>

namespace platform
{
bool TrySetCurrentThreadPriority(int priority)
{
    priority = std::clamp(priority, 0, 100);
    // Map 0..100 onto nice 19..-20 with 50 at 0.
    const int nice = priority >= 50 ? -((priority - 50) * 20) / 50 : ((50 - priority) * 19) / 50;
    // On Linux PRIO_PROCESS with a thread id affects that thread alone.
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    return ::setpriority(PRIO_PROCESS, tid, nice) == 0;
}
} // namespace platform
