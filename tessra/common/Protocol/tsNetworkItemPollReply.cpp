/*
 * Picks the fields that discovery needs out of an Art-Net poll reply and derives values from them.
 * Parse copies fixed offsets into the struct after a single size check, and RdmPortAddresses then
 * works on that copy alone. The two static helpers search a long name and need no parsed reply.
 */
#include "Protocol/tsNetworkItemPollReply.h"

#include <algorithm>

namespace
{
// Offsets count from the first byte of the datagram.
constexpr std::size_t NetSwitchOffset = 18;
constexpr std::size_t SubSwitchOffset = 19;
constexpr std::size_t OemHiOffset = 20;
constexpr std::size_t OemOffset = 21;
constexpr std::size_t ShortNameOffset = 26;
constexpr std::size_t ShortNameBytes = 17; // byte 43 is forced to NUL
constexpr std::size_t LongNameOffset = 44;
constexpr std::size_t LongNameBytes = 63; // byte 107 is forced to NUL
constexpr std::size_t NumPortsOffset = 172;
constexpr std::size_t PortTypesOffset = 174;
constexpr std::uint8_t PortTypeOutputs = 0x80;
constexpr std::size_t SwInOffset = 186;
constexpr std::size_t SwOutOffset = 190;
constexpr std::size_t MacOffset = 201;
constexpr std::size_t PollReplyBindIndexOffset = 211; // after the four bytes of BindIp

// The caller must ensure that the field lies within the reply; Parse does so with its size check.
// A field without a zero byte is taken whole.
std::string Field(std::span<const std::uint8_t> reply, std::size_t at, std::size_t size)
{
    const auto field = reply.subspan(at, size);
    const auto nul = std::find(field.begin(), field.end(), std::uint8_t{0});
    return std::string(field.begin(), nul);
}
} // namespace

bool tsNetworkItemPollReply::Parse(std::span<const std::uint8_t> reply, tsNetworkItemPollReply& out)
{
    // The MAC ends at 201 + 6 = 207, the furthest of the unconditional reads. On failure out is
    // left untouched.
    if (reply.size() < MinSize)
    {
        return false;
    }
    out.netSwitch = reply[NetSwitchOffset];
    out.subSwitch = reply[SubSwitchOffset];
    out.oemCode = reply[OemHiOffset] * 256 + reply[OemOffset];
    out.shortName = Field(reply, ShortNameOffset, ShortNameBytes);
    out.longName = Field(reply, LongNameOffset, LongNameBytes);
    out.numPorts =
        static_cast<std::uint16_t>(reply[NumPortsOffset] << 8 | reply[NumPortsOffset + 1]);
    for (std::size_t i = 0; i < 4; ++i)
    {
        out.portTypes[i] = reply[PortTypesOffset + i];
        out.swIn[i] = reply[SwInOffset + i];
        out.swOut[i] = reply[SwOutOffset + i];
    }
    out.macHigh = static_cast<std::uint32_t>(reply[MacOffset] << 8 | reply[MacOffset + 1]);
    // Each byte is widened first: shifting a plain byte of 0x80 or more by 24 would run into the
    // sign bit of int.
    out.macLow = static_cast<std::uint32_t>(reply[MacOffset + 2]) << 24 |
                 static_cast<std::uint32_t>(reply[MacOffset + 3]) << 16 |
                 static_cast<std::uint32_t>(reply[MacOffset + 4]) << 8 |
                 static_cast<std::uint32_t>(reply[MacOffset + 5]);
    // Needs at least 212 bytes, more than MinSize asks for, hence the separate test.
    out.bindIndex = reply.size() > PollReplyBindIndexOffset ? reply[PollReplyBindIndexOffset] : std::uint8_t{0};
    return true;
}

std::array<int, 4> tsNetworkItemPollReply::RdmPortAddresses() const
{
    std::array<int, 4> out{-1, -1, -1, -1};
    // Net takes bits 8 to 14, sub-net bits 4 to 7 and the port's switch bits 0 to 3: 1, 2 and 3
    // give 0x123, or 291.
    const int base = ((netSwitch & 0x7F) << 8) | ((subSwitch & 0x0F) << 4);
    // numPorts comes off the wire and may exceed 4, so the array size limits the loop too.
    for (std::size_t k = 0; k < out.size() && k < numPorts; ++k)
    {
        if ((portTypes[k] & PortTypeOutputs) != 0)
        {
            out[k] = base | (swOut[k] & 0x0F);
        }
    }
    return out;
}

bool tsNetworkItemPollReply::HasBrandToken(const std::string& longName)
{
    // The comparison is case-sensitive.
    for (const char* token : {"Tessra", "COLTAN", "Tarn-Beam", "NRK n", "playVault"})
    {
        if (longName.find(token) != std::string::npos)
        {
            return true;
        }
    }
    return false;
}

long tsNetworkItemPollReply::DeviceId(const std::string& longName)
{
    const auto at = longName.find("ID:");
    if (at == std::string::npos)
    {
        return 0;
    }
    std::size_t i = at + 3;
    while (i < longName.size() && (longName[i] == ' ' || longName[i] == '\t'))
    {
        ++i;
    }
    bool negative = false;
    if (i < longName.size() && (longName[i] == '-' || longName[i] == '+'))
    {
        negative = longName[i] == '-';
        ++i;
    }
    long id = 0;
    // The limit is tested before each multiplication, so id stays at or below 999999999 and fits a
    // 32-bit long. Further digits are ignored.
    while (i < longName.size() && longName[i] >= '0' && longName[i] <= '9' && id < 100000000)
    {
        id = id * 10 + (longName[i] - '0');
        ++i;
    }
    return negative ? -id : id;
}
