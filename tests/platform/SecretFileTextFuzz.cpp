// Feeds arbitrary bytes to the secrets file's reader: whatever it takes from a damaged or
// edited file, writing it and reading it again must give the same entries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/SecretFileText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto entries = platform::secretfile::Parse(text);
    if (platform::secretfile::Parse(platform::secretfile::Format(entries)) != entries)
    {
        std::abort();
    }
    return 0;
}
