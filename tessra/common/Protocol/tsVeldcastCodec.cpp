/*
 * Converts between a Veldcast block, a 47-byte header followed by run-length items, and plain
 * channel levels. ParsePacket checks the header, turns the one-based start channel into a universe
 * and an offset, and hands the item bytes to DecodeRunLength, which writes into the frame's zeroed
 * values. BuildPacket goes the other way and fills the same header fields that ParsePacket reads.
 * Nothing is kept between calls.
 */
#include "Protocol/tsVeldcastCodec.h"

#include <algorithm>

#include "Protocol/tsByteReader.h"

namespace
{
constexpr std::uint8_t Id0 = 0x80;
constexpr std::uint8_t Id1 = 0x8F;
constexpr std::size_t StartOffset = 6;
constexpr std::size_t CountOffset = 14;
constexpr std::size_t LengthOffset = 22;
constexpr std::size_t DataOffset = 47;
constexpr std::size_t Channels = 512;
constexpr std::uint8_t RunFlag = 0x80;
constexpr std::size_t MaxItem = 0x7F;
} // namespace

tsVeldcastError tsVeldcastCodec::ParsePacket(std::span<const std::uint8_t> data,
                                             tsVeldcastFrame& out)
{
    if (data.size() < DataOffset)
    {
        return tsVeldcastError::TooShort;
    }
    tsByteReader r(data);
    if (r.U8() != Id0 || r.U8() != Id1)
    {
        return tsVeldcastError::BadId;
    }
    r.Seek(StartOffset);
    const std::uint16_t start = r.U16LE();
    r.Seek(CountOffset);
    const std::uint16_t count = r.U16LE();
    r.Seek(LengthOffset);
    const std::uint16_t from = r.U16LE();
    const std::uint16_t to = r.U16LE();
    // The size check above keeps the right-hand subtraction from wrapping. The two fields serve
    // only as a difference: 100 and 104 mean four bytes starting at offset 47.
    if (to < from || static_cast<std::size_t>(to - from) > data.size() - DataOffset)
    {
        return tsVeldcastError::LengthMismatch;
    }
    if (start == 0)
    {
        return tsVeldcastError::OutOfRange;
    }
    // Channel numbers run on across universes: start 513 gives s0 512, so universe 2 and
    // firstChannel 0.
    const std::size_t s0 = start - 1u;
    const std::size_t universe = s0 / Channels + 1;
    if (universe > MaxUniverse)
    {
        return tsVeldcastError::OutOfRange;
    }
    // The frame is first touched here, so a rejected packet leaves the caller's values as they
    // were.
    out.universe = static_cast<std::uint16_t>(universe);
    out.firstChannel = static_cast<std::uint16_t>(s0 % Channels);
    out.count = count;
    out.values.fill(0);
    // The returned number is dropped, so count stays as announced even if fewer levels fit:
    // firstChannel 510 with count 10 fills two values.
    DecodeRunLength(out.values, data.subspan(DataOffset, static_cast<std::size_t>(to - from)),
                    out.firstChannel, count);
    return tsVeldcastError::None;
}

std::size_t tsVeldcastCodec::DecodeRunLength(std::span<std::uint8_t> out,
                                             std::span<const std::uint8_t> encoded,
                                             std::size_t firstChannel, std::size_t count)
{
    std::size_t pos = firstChannel;
    std::size_t wanted = count;
    std::size_t i = 0;
    while (i < encoded.size())
    {
        const std::uint8_t control = encoded[i];
        const std::size_t len = control & MaxItem;
        const std::size_t room = pos < out.size() ? out.size() - pos : 0;
        // Limits what is written, not what is read: below, i still moves past the whole item, or
        // leftover levels would be taken for control bytes.
        const std::size_t n = std::min({len, wanted, room});
        if ((control & RunFlag) != 0)
        {
            if (encoded.size() - i < 2)
            {
                break;
            }
            std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(pos), n, encoded[i + 1]);
            i += 2;
        }
        else
        {
            // A literal cut off by the end of the input is dropped whole; items decoded before it
            // stay.
            if (encoded.size() - i - 1 < len)
            {
                break;
            }
            std::copy_n(encoded.begin() + static_cast<std::ptrdiff_t>(i + 1), n,
                        out.begin() + static_cast<std::ptrdiff_t>(pos));
            i += 1 + len;
        }
        pos += n;
        wanted -= n;
    }
    return pos - firstChannel;
}

std::vector<std::uint8_t> tsVeldcastCodec::BuildPacket(std::uint16_t startChannel,
                                                       std::span<const std::uint8_t> values)
{
    std::vector<std::uint8_t> enc;
    std::size_t i = 0;
    while (i < values.size())
    {
        std::size_t run = 1;
        while (i + run < values.size() && run < MaxItem && values[i + run] == values[i])
        {
            ++run;
        }
        // A pair stays literal, as a run would take two bytes as well. Levels 5 5 5 7 8 become
        // 0x83 5, then 0x02 7 8.
        if (run >= 3)
        {
            enc.push_back(static_cast<std::uint8_t>(RunFlag | run));
            enc.push_back(values[i]);
            i += run;
            continue;
        }
        std::size_t lit = 0;
        while (i + lit < values.size() && lit < MaxItem)
        {
            const std::size_t k = i + lit;
            // Ends the literal where a run of three begins. This cannot hold at lit 0, because run
            // was below 3, so the outer loop always advances.
            if (k + 2 < values.size() && values[k] == values[k + 1] && values[k] == values[k + 2])
            {
                break;
            }
            ++lit;
        }
        enc.push_back(static_cast<std::uint8_t>(lit));
        enc.insert(enc.end(), values.begin() + static_cast<std::ptrdiff_t>(i),
                   values.begin() + static_cast<std::ptrdiff_t>(i + lit));
        i += lit;
    }
    std::vector<std::uint8_t> out;
    out.reserve(DataOffset + enc.size());
    out.resize(DataOffset, 0);
    out[0] = Id0;
    out[1] = Id1;
    auto le16 = [&](std::size_t at, std::size_t v) {
        out[at] = static_cast<std::uint8_t>(v & 0xFF);
        out[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
    };
    le16(StartOffset, startChannel);
    le16(CountOffset, values.size());
    le16(LengthOffset, 0);
    le16(LengthOffset + 2, enc.size());
    for (std::uint8_t b : enc)
    {
        out.push_back(b);
    }
    return out;
}
