/*
 * Turns byte buffers into readable test failures, and hex text into byte buffers. BytesEqual looks
 * for the first mismatch and puts both buffers through HexDump only when there is one. Hex throws
 * on malformed text, so a typo in test data can't pass as different bytes.
 */
#include "support/ByteAssert.h"

#include <cstdio>
#include <stdexcept>

namespace testing_support
{
std::string HexDump(std::span<const std::uint8_t> bytes)
{
    std::string out;
    char buf[24];
    for (std::size_t i = 0; i < bytes.size(); ++i)
    {
        if (i % 16 == 0)
        {
            // A new row starts at every 16th byte with its offset in hex: byte 16 gives a line
            // break and "0010:". The first row gets no line break.
            std::snprintf(buf, sizeof buf, "%s%04zx:", i == 0 ? "" : "\n", i);
            out += buf;
        }
        std::snprintf(buf, sizeof buf, " %02x", bytes[i]);
        out += buf;
    }
    return out;
}

::testing::AssertionResult BytesEqual(std::span<const std::uint8_t> expected,
                                      std::span<const std::uint8_t> actual)
{
    std::size_t first = 0;
    while (first < expected.size() && first < actual.size() && expected[first] == actual[first])
    {
        ++first;
    }
    // The loop also stops at the end of the shorter span, so both lengths count: 3 bytes against
    // the same 3 plus one more fail at offset 3.
    if (first == expected.size() && first == actual.size())
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "bytes differ at offset " << first << " (expected " << expected.size()
           << " bytes, got " << actual.size() << ")\nexpected:\n"
           << HexDump(expected) << "\nactual:\n"
           << HexDump(actual);
}

std::vector<std::uint8_t> Hex(const std::string& text)
{
    std::vector<std::uint8_t> out;
    // -1 means no high digit is waiting. Whitespace leaves it alone, so "4 1" gives 0x41.
    int pending = -1;
    for (char c : text)
    {
        int v = -1;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else if (c == ' ' || c == '\n' || c == '\t')
            continue;
        else
            throw std::invalid_argument("not a hex digit in test bytes");
        if (pending < 0)
        {
            pending = v;
        }
        else
        {
            out.push_back(static_cast<std::uint8_t>(pending * 16 + v));
            pending = -1;
        }
    }
    if (pending >= 0)
    {
        throw std::invalid_argument("odd number of hex digits in test bytes");
    }
    return out;
}
} // namespace testing_support
