#pragma once
// A folder the test cannot write into, also when the tests run as root: the folder is made
// 0555 and, for the lifetime of the guard, the calling thread gives up the capability to
// override file permissions (capabilities are per thread, so nothing else is affected).
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>

namespace showtest
{
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(std::string path) : m_Path(std::move(path))
    {
        chmod(m_Path.c_str(), 0555);
        m_Header.version = _LINUX_CAPABILITY_VERSION_3;
        m_Header.pid = 0;
        syscall(SYS_capget, &m_Header, m_Saved);
        __user_cap_data_struct lowered[2] = {m_Saved[0], m_Saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        syscall(SYS_capset, &m_Header, lowered);
    }
    ~ReadOnlyFolder()
    {
        syscall(SYS_capset, &m_Header, m_Saved);
        chmod(m_Path.c_str(), 0700);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

private:
    std::string m_Path;
    __user_cap_header_struct m_Header{};
    __user_cap_data_struct m_Saved[2]{};
};
} // namespace showtest
