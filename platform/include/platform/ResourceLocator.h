#pragma once
// Files that ship with the programs are found beside the running executable, never through
// the current directory, the search path or the environment: what a program shows and serves
// is what was installed beside it. Thread-safe.
#include <string>

namespace platform
{
/// Folder of the running executable (resolved from /proc/self/exe), without a trailing '/'.
std::string ExecutableDir();

/// "<exe dir>/Resources".
std::string ResourceDir();

/// "<exe dir>/Web".
std::string WebDir();

/// Full path of a helper program ("Flashwick", "Quillbook") beside the executable.
std::string HelperProgram(const std::string& name);
} // namespace platform
