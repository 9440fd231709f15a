#pragma once
// Writing a whole file so that a full disk or a refused write never leaves half a file and
// never passes for success: the bytes go to a temporary file in the same folder, are flushed
// to disk and renamed over the old file only when every step succeeded. One place, so that
// every file the programs write checks the same things, and tests can make any of them fail.
#include <functional>
#include <string>
#include <string_view>

namespace platform
{
/// The bytes as the new contents of path (made 0666 less the umask, or the old file's mode).
/// False, with errno's value in *error and no temporary file left, when a step failed; the
/// old file is then as it was.
bool ReplaceFile(const std::string& path, std::string_view bytes, int* error = nullptr);
/// The bytes at the end of path (made when missing), checked as ReplaceFile's are; a failed
/// append may leave part of the bytes (logs only).
bool AppendToFile(const std::string& path, std::string_view bytes, int* error = nullptr);
/// "No space left on device" and the like, for a message that names the file.
std::string WriteErrorText(int error);

/// Test seam: while set, a write to a path for which it returns an errno value (not 0)
/// fails with that value before anything is written.
using WriteFault = std::function<int(const std::string& path)>;
void SetWriteFault(WriteFault fault);
} // namespace platform
