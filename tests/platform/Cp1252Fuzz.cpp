// Round-trip property of the code-page conversion on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/Cp1252.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string utf8 = platform::Cp1252ToUtf8(bytes);
    if (platform::Utf8ToCp1252(utf8) != bytes)
    {
        std::abort();
    }
    // Arbitrary bytes are seldom valid UTF-8, so this drives the decoder through malformed
    // sequences; the result is dropped because only a crash or sanitizer report matters here.
    platform::Utf8ToCp1252(bytes);
    platform::FixedFieldToUtf8(bytes);
    return 0;
}
