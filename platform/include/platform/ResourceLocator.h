#pragma once
// Files that ship with the programs are found beside the running executable, never through
// the current directory or the search path. Thread-safe.
#include <string>

namespace platform
{
/// Folder of the running executable (resolved from /proc/self/exe), without a trailing '/'.
std::string ExecutableDir();

/// "<exe dir>/Resources"; TESSRA_RESOURCE_DIR overrides it for tests.
std::string ResourceDir();

/// "<exe dir>/Web"; TESSRA_WEB_DIR overrides it for tests.
std::string WebDir();

/// Full path of a helper program ("Flashwick", "Quillbook") beside the executable.
std::string HelperProgram(const std::string& name);
} // namespace platform
