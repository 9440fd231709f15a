/*
 * Writes files either by replacing the whole content through a temporary file and a rename, or by
 * appending in place. Both ways first ask the fault hook, whose non-zero answer becomes the error
 * without the disk being touched. Failures come back as false, with the errno value stored where
 * the caller gave a pointer.
 */
#include "platform/FileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace platform
{
namespace
{
std::mutex gFaultMutex;
WriteFault gFault;

int Fault(const std::string& path)
{
    // The hook runs with the lock held, so it must not call SetWriteFault or the write functions:
    // the mutex is not recursive.
    std::lock_guard lock(gFaultMutex);
    return gFault ? gFault(path) : 0;
}

bool Fail(int* error, int value)
{
    if (error != nullptr)
    {
        *error = value;
    }
    return false;
}

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty())
    {
        // One write may take only part of the bytes; the rest goes round the loop again.
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
        {
            continue;
        }
        if (n <= 0)
        {
            if (n == 0)
            {
                // A write of zero sets no errno, and the callers report errno.
                errno = ENOSPC;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}
} // namespace

bool ReplaceFile(const std::string& path, std::string_view bytes, int* error)
{
    if (const int fault = Fault(path))
    {
        return Fail(error, fault);
    }
    const std::size_t cut = path.rfind('/');
    const std::string folder =
        cut == std::string::npos ? std::string(".") : path.substr(0, cut == 0 ? 1 : cut);
    const std::string base = cut == std::string::npos ? path : path.substr(cut + 1);
    std::string temp = folder + "/." + base + ".XXXXXX";
    // In the target's own folder, because rename cannot cross file systems.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
    {
        return Fail(error, errno);
    }
    struct stat old{};
    mode_t mode = 0;
    if (::stat(path.c_str(), &old) == 0)
    {
        mode = old.st_mode & 07777;
    }
    else
    {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    // mkostemp gives mode 0600, hence the fchmod; the fsync comes before the rename so the new
    // name does not point at unwritten data.
    bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // Saved now, as close may change errno.
    int saved = ok ? 0 : errno;
    if (::close(fd) != 0 && ok)
    {
        ok = false;
        saved = errno;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0)
    {
        ok = false;
        saved = errno;
    }
    if (!ok)
    {
        ::unlink(temp.c_str());
        return Fail(error, saved);
    }
    return true;
}

bool AppendToFile(const std::string& path, std::string_view bytes, int* error)
{
    if (const int fault = Fault(path))
    {
        return Fail(error, fault);
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0)
    {
        return Fail(error, errno);
    }
    bool ok = WriteAll(fd, bytes);
    int saved = ok ? 0 : errno;
    if (::close(fd) != 0 && ok)
    {
        ok = false;
        saved = errno;
    }
    return ok || Fail(error, saved);
}

std::string WriteErrorText(int error)
{
    return std::strerror(error);
}

void SetWriteFault(WriteFault fault)
{
    std::lock_guard lock(gFaultMutex);
    gFault = std::move(fault);
}
} // namespace platform
