/*
 * Checks the length and the few fixed fields that decide whether a console datagram is accepted.
 * The length is tested before any read, and the console address is written only on success.
 */
#include "Socket/tsConsoleCodec.h"

#include "Socket/tsByteReader.h"

namespace
{
constexpr std::size_t MA2MinSize = 4;
constexpr std::size_t MA3TypeOffset = 2;
constexpr std::size_t MA3AddressOffset = 8;
// The address is the last field read: offset 8 plus 4 bytes.
constexpr std::size_t MA3MinSize = 12;
} // namespace

tsConsoleError tsConsoleCodec::CheckMA2(std::span<const std::uint8_t> data, std::uint32_t sender)
{
    if (data.size() < MA2MinSize)
    {
        return tsConsoleError::TooShort;
    }
    tsByteReader r(data);
    return r.U32BE() == sender ? tsConsoleError::None : tsConsoleError::AddressMismatch;
}

tsConsoleError tsConsoleCodec::ParseMA3(std::span<const std::uint8_t> data,
                                        std::uint32_t& consoleAddress)
{
    if (data.size() < MA3MinSize)
    {
        return tsConsoleError::TooShort;
    }
    tsByteReader r(data);
    r.Seek(MA3TypeOffset);
    // Little-endian, unlike the address: bytes 08 81 give 0x8108.
    if (r.U16LE() != MA3ConsolePacket)
    {
        return tsConsoleError::OtherType;
    }
    r.Seek(MA3AddressOffset);
    consoleAddress = r.U32BE();
    return tsConsoleError::None;
}
