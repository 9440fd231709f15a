/*
 * Builds resource, web and helper paths from the folder of the running executable, found through
 * /proc/self/exe, with / as the fallback when the link cannot be read.
 */
#include "platform/ResourceLocator.h"

#include <filesystem>

namespace platform
{

std::string ExecutableDir()
{
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
    {
        return "/";
    }
    return exe.parent_path().string();
}

std::string ResourceDir()
{
    return ExecutableDir() + "/Resources";
}

std::string WebDir()
{
    return ExecutableDir() + "/Web";
}

std::string HelperProgram(const std::string& name)
{
    return ExecutableDir() + "/" + name;
}
} // namespace platform
