/*
 * Interposes the C library's setsockopt: each call is compared with two process-wide atomics,
 * which a SocketOptionFault sets and its destructor puts back to -1, and a call that does not
 * match goes on to the next definition that dlsym finds.
 */
#include "support/SocketOptionFault.h"

#include <atomic>
#include <cerrno>

#include <dlfcn.h>
#include <sys/socket.h>

namespace
{
std::atomic<int> gFailLevel{-1};
std::atomic<int> gFailOption{-1};

using SetSockOpt = int (*)(int, int, int, const void*, socklen_t);

SetSockOpt Real()
{
    static const auto real = reinterpret_cast<SetSockOpt>(::dlsym(RTLD_NEXT, "setsockopt"));
    return real;
}
} // namespace

extern "C" int setsockopt(int fd, int level, int option, const void* value,
                          socklen_t length) noexcept
{
    if (level == gFailLevel.load() && option == gFailOption.load())
    {
        errno = EPERM;
        return -1;
    }
    const SetSockOpt real = Real();
    if (real == nullptr)
    {
        errno = ENOSYS;
        return -1;
    }
    return real(fd, level, option, value, length);
}

namespace testing_support
{
SocketOptionFault::SocketOptionFault(int level, int option)
{
    // The level is stored last here and cleared first in the destructor, so from the idle state a
    // half-set pair matches no call on another thread.
    gFailOption = option;
    gFailLevel = level;
}

SocketOptionFault::~SocketOptionFault()
{
    gFailLevel = -1;
    gFailOption = -1;
}
} // namespace testing_support
