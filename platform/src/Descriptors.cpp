/*
 * Reads and raises the process's limit on open descriptors, and counts those open now through
 * /proc, so the count depends on Linux.
 */
#include "platform/Descriptors.h"

#include <dirent.h>
#include <sys/resource.h>

#include <limits>

namespace platform
{
namespace
{
std::uint64_t Value(rlim_t v)
{
    // An unlimited value becomes the largest 64-bit number, so comparing against it still works.
    return v == RLIM_INFINITY ? std::numeric_limits<std::uint64_t>::max()
                              : static_cast<std::uint64_t>(v);
}
} // namespace

DescriptorLimit CurrentDescriptorLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
    {
        return {};
    }
    return {Value(limit.rlim_cur), Value(limit.rlim_max)};
}

DescriptorLimit RaiseDescriptorLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != limit.rlim_max)
    {
        // A process may raise its soft limit up to the hard one without special rights.
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    return CurrentDescriptorLimit();
}

int OpenDescriptorCount()
{
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr)
    {
        return -1;
    }
    int count = 0;
    while (const dirent* entry = readdir(dir))
    {
        // Skips the . and .. entries.
        if (entry->d_name[0] != '.')
        {
            ++count;
        }
    }
    closedir(dir);
    // The directory's own descriptor was counted.
    return count - 1;
}
} // namespace platform
