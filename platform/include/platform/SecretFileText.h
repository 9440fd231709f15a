#pragma once
// The text of the private secrets file: one "key<TAB>hex(secret)" line per secret, lower-case
// hex so any byte of a secret stays on its line. No system calls: the store reads and writes
// the file, these only turn its text into entries and back.
#include <map>
#include <string>
#include <string_view>

namespace platform::secretfile
{
/// Entries of the text; a line without a tab, with a hex part that is not whole lower-case
/// hex, or with a key that Format could not write (empty, or holding a CR) is skipped. A line may end in CR LF. A later line of a key wins.
std::map<std::string, std::string> Parse(std::string_view text);

/// The text of the entries in key order; Parse gives them back. A key that a line cannot carry
/// (empty, or holding a tab, CR or LF) is left out.
std::string Format(const std::map<std::string, std::string>& entries);

/// Whether a key can be written (see Format).
bool IsWritableKey(std::string_view key);
} // namespace platform::secretfile
