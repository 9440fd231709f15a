// Request paths and queries from the network: splitting and decoding never read past the
// input, and an accepted path never climbs out of the root.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "WebServer/kbHttpText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const auto& pair : kbHttpText::SplitQuery(text))
    {
        if (pair.key.size() + pair.value.size() >= text.size() + 1)
        {
            std::abort();
        }
        kbHttpText::PercentDecode(pair.value);
    }
    const std::string relative = kbHttpText::CheckedRelativePath(text);
    if (!relative.empty())
    {
        const std::string wrapped = "/" + relative + "/";
        if (relative.front() == '/' || wrapped.find("/../") != std::string::npos ||
            wrapped.find("/./") != std::string::npos || relative.find('\\') != std::string::npos ||
            relative.find('%') != std::string::npos || relative.find('\0') != std::string::npos)
        {
            std::abort();
        }
    }
    kbHttpText::ContentType(text);
    return 0;
}
