#include "Protocol/tsArtNetCodec.h"

#include <algorithm>

#include "Protocol/tsByteReader.h"

namespace
{
constexpr std::array<std::uint8_t, 8> Id = {'A', 'r', 't', '-', 'N', 'e', 't', 0};
constexpr std::size_t HeaderSize = 10;
constexpr std::size_t DmxSequenceOffset = 12;
constexpr std::size_t DmxHeaderSize = 18;
constexpr std::size_t BindIndexOffset = 211;
constexpr std::size_t MaxChannels = 512;
} // namespace

tsArtNetError tsArtNetCodec::ParseHeader(std::span<const std::uint8_t> data, tsArtNetHeader& out)
{
    if (data.size() < HeaderSize)
    {
        return tsArtNetError::TooShort;
    }
    tsByteReader r(data);
    if (!r.Expect(Id))
    {
        return tsArtNetError::BadId;
    }
    out.opcode = r.U16LE();
    return tsArtNetError::None;
}

tsArtNetError tsArtNetCodec::ParseArtDmx(std::span<const std::uint8_t> data, tsArtDmx& out)
{
    tsArtNetHeader header;
    if (const auto e = ParseHeader(data, header); e != tsArtNetError::None)
    {
        return e;
    }
    if (data.size() < DmxHeaderSize)
    {
        return tsArtNetError::TooShort;
    }
    tsByteReader r(data);
    r.Seek(DmxSequenceOffset);
    out.sequence = r.U8();
    r.Skip(1); // physical port
    const std::uint8_t subUni = r.U8();
    const std::uint8_t net = r.U8();
    const std::uint16_t length = r.U16BE();
    if (length > MaxChannels || length > r.Remaining())
    {
        return tsArtNetError::LengthMismatch;
    }
    const unsigned port = static_cast<unsigned>(subUni) + 256u * net;
    if (port > MaxPortAddress)
    {
        return tsArtNetError::OutOfRange;
    }
    out.portAddress = static_cast<std::uint16_t>(port);
    out.length = length;
    const auto values = r.Bytes(length);
    std::copy(values.begin(), values.end(), out.values.begin());
    std::fill(out.values.begin() + length, out.values.end(), std::uint8_t{0});
    return tsArtNetError::None;
}

tsArtNetError tsArtNetCodec::ParsePollReply(std::span<const std::uint8_t> data,
                                            tsArtPollReplyCopy& out)
{
    tsArtNetHeader header;
    if (const auto e = ParseHeader(data, header); e != tsArtNetError::None)
    {
        return e;
    }
    if (data.size() < MinPollReplySize)
    {
        return tsArtNetError::TooShort;
    }
    out.length = std::min(data.size(), tsArtPollReplyCopy::Size);
    std::copy_n(data.begin(), out.length, out.bytes.begin());
    std::fill(out.bytes.begin() + static_cast<std::ptrdiff_t>(out.length), out.bytes.end(),
              std::uint8_t{0});
    out.bindIndex = data.size() > BindIndexOffset ? data[BindIndexOffset] : 0;
    return tsArtNetError::None;
}

std::vector<std::uint8_t> tsArtNetCodec::BuildArtPoll()
{
    std::vector<std::uint8_t> out(Id.begin(), Id.end());
    out.push_back(static_cast<std::uint8_t>(OpPoll & 0xFF));
    out.push_back(static_cast<std::uint8_t>(OpPoll >> 8));
    out.push_back(static_cast<std::uint8_t>(ProtocolVersion >> 8));
    out.push_back(static_cast<std::uint8_t>(ProtocolVersion & 0xFF));
    out.push_back(0x03); // nodes also reply whenever their state changes
    out.push_back(0x00);
    return out;
}

std::vector<std::uint8_t> tsArtNetCodec::BuildArtDmx(std::uint16_t portAddress,
                                                     std::uint8_t sequence,
                                                     std::span<const std::uint8_t> values)
{
    const std::size_t n = std::min(values.size(), MaxChannels);
    std::vector<std::uint8_t> out(Id.begin(), Id.end());
    out.reserve(DmxHeaderSize + n);
    out.push_back(static_cast<std::uint8_t>(OpDmx & 0xFF));
    out.push_back(static_cast<std::uint8_t>(OpDmx >> 8));
    out.push_back(static_cast<std::uint8_t>(ProtocolVersion >> 8));
    out.push_back(static_cast<std::uint8_t>(ProtocolVersion & 0xFF));
    out.push_back(sequence);
    out.push_back(0);
    out.push_back(static_cast<std::uint8_t>(portAddress & 0xFF));
    out.push_back(static_cast<std::uint8_t>((portAddress >> 8) & 0x7F));
    out.push_back(static_cast<std::uint8_t>(n >> 8));
    out.push_back(static_cast<std::uint8_t>(n & 0xFF));
    out.insert(out.end(), values.begin(), values.begin() + static_cast<std::ptrdiff_t>(n));
    return out;
}
