// ACN root layers from arbitrary bytes: an accepted packet's data lies within the datagram and
// its length follows the root length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "Library/acn/kbAcn.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> input(data, size);
    if (const auto pdu = kbAcn::ParseRootPdu(input))
    {
        const std::size_t rootLength = ((std::size_t{data[16]} << 8) | data[17]) & 0x0FFFu;
        if (pdu->data.data() != data + 38 || pdu->data.size() + 22 != rootLength ||
            16 + rootLength > size)
            std::abort();
    }
    return 0;
}
