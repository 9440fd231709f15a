#include "platform/ResourceLocator.h"

#include <cstdlib>
#include <filesystem>

namespace platform
{
namespace
{
std::string Override(const char* variable, const std::string& fallback)
{
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] == '/' ? std::string(value) : fallback;
}
} // namespace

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
    return Override("TESSRA_RESOURCE_DIR", ExecutableDir() + "/Resources");
}

std::string WebDir()
{
    return Override("TESSRA_WEB_DIR", ExecutableDir() + "/Web");
}

std::string HelperProgram(const std::string& name)
{
    return ExecutableDir() + "/" + name;
}
} // namespace platform
