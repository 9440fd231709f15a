/*
 * Reads and writes E1.31 DMX data packets layer by layer. ParseRoot finds how far the packet
 * reaches, ParseFraming starts where the root header ends and hands on the DMP layer's offset, and
 * the view form of ParseDataPacket runs both before it checks the DMP layer and points at the
 * levels. The copying form calls the view form, so both accept the same packets. No state is kept
 * between calls: the offsets in tsSacnRoot and tsSacnFraming link the steps and hold only for the
 * bytes they were read from.
 */
#include "Protocol/tsSacnCodec.h"

#include <algorithm>

#include "Protocol/tsByteReader.h"

namespace
{
constexpr std::array<std::uint8_t, 16> RootPreamble = {0x00, 0x10, 0x00, 0x00, 'A', 'S', 'C', '-',
                                                       'E',  '1',  '.',  '1',  '7', 0,   0,   0};
constexpr std::size_t RootFlagsOffset = 16;
constexpr std::size_t RootHeaderSize = 38; // through the sender CID
constexpr std::uint32_t VectorRootData = 4;
constexpr std::uint32_t VectorRootDataDraft = 3;
constexpr std::uint32_t VectorFramingData = 2;
constexpr std::size_t FramingSize = 77; // flags/length .. universe
constexpr std::size_t NameSize = 64;
constexpr std::size_t DmpHeaderSize = 11; // flags/length .. property count
constexpr std::uint8_t VectorDmpSetProperty = 0x02;
constexpr std::uint8_t DmpAddressType = 0xA1;
constexpr std::size_t MaxLevels = 512;
} // namespace

tsSacnError tsSacnCodec::ParseRoot(std::span<const std::uint8_t> data, tsSacnRoot& out)
{
    if (data.size() < RootHeaderSize)
    {
        return tsSacnError::TooShort;
    }
    tsByteReader r(data);
    if (!r.Expect(RootPreamble))
    {
        return tsSacnError::BadId;
    }
    const std::uint16_t flagsLength = r.U16BE();
    if ((flagsLength >> 12) != 0x7)
    {
        return tsSacnError::BadFlags;
    }
    const std::size_t length = flagsLength & 0x0FFFu;
    // The length counts from the flags field, not from the datagram's start: a packet with 512
    // levels has 638 bytes and declares 622. The size check above keeps the subtraction from
    // wrapping. Bytes after the declared end are tolerated, and the inner layers do not see them.
    if (length > data.size() - RootFlagsOffset)
    {
        return tsSacnError::LengthMismatch;
    }
    // Below 22 the PDU would end inside its own header, with out.end before framingOffset.
    if (length < RootHeaderSize - RootFlagsOffset)
    {
        return tsSacnError::LengthMismatch;
    }
    out.vector = r.U32BE();
    if (out.vector != VectorRootData && out.vector != VectorRootDataDraft)
    {
        return tsSacnError::BadVector;
    }
    out.framingOffset = RootHeaderSize;
    out.end = RootFlagsOffset + length;
    return tsSacnError::None;
}

// Needs a root that ParseRoot accepted for the same data, because root.end cuts the span
// unchecked.
tsSacnError tsSacnCodec::ParseFraming(std::span<const std::uint8_t> data, const tsSacnRoot& root,
                                      tsSacnFraming& out)
{
    // The root length bounds every inner layer.
    const auto pdu = data.first(root.end);
    if (pdu.size() < root.framingOffset + FramingSize)
    {
        return tsSacnError::TooShort;
    }
    tsByteReader r(pdu);
    r.Seek(root.framingOffset);
    r.Skip(2); // flags and length: the root length already bounds the packet
    if (r.U32BE() != VectorFramingData)
    {
        return tsSacnError::BadVector;
    }
    r.Skip(NameSize);
    out.priority = r.U8();
    r.Skip(2); // synchronisation address
    out.sequence = r.U8();
    out.options = r.U8();
    out.universe = r.U16BE();
    out.dmpOffset = r.Offset();
    return r.Ok() ? tsSacnError::None : tsSacnError::TooShort;
}

tsSacnError tsSacnCodec::ParseDataPacket(std::span<const std::uint8_t> data, tsSacnDmx& out)
{
    tsSacnDmxView view;
    // The view argument picks the overload that does the checks. A refused packet leaves out as it
    // was.
    if (const auto e = ParseDataPacket(data, view); e != tsSacnError::None)
    {
        return e;
    }
    out.priority = view.priority;
    out.sequence = view.sequence;
    out.options = view.options;
    out.universe = view.universe;
    out.count = static_cast<std::uint16_t>(view.values.size());
    std::copy(view.values.begin(), view.values.end(), out.values.begin());
    // A reused out may hold a longer packet's levels; those beyond the new count must not survive.
    std::fill(out.values.begin() + static_cast<std::ptrdiff_t>(view.values.size()),
              out.values.end(), std::uint8_t{0});
    return tsSacnError::None;
}

tsSacnError tsSacnCodec::ParseDataPacket(std::span<const std::uint8_t> data, tsSacnDmxView& out)
{
    tsSacnRoot root;
    if (const auto e = ParseRoot(data, root); e != tsSacnError::None)
    {
        return e;
    }
    tsSacnFraming framing;
    if (const auto e = ParseFraming(data, root, framing); e != tsSacnError::None)
    {
        return e;
    }
    const auto pdu = data.first(root.end);
    // Covers ten header bytes and the start code after them, so the reads up to the start code
    // stay inside the PDU.
    if (pdu.size() < framing.dmpOffset + DmpHeaderSize)
    {
        return tsSacnError::TooShort;
    }
    tsByteReader r(pdu);
    r.Seek(framing.dmpOffset);
    r.Skip(2);
    if (r.U8() != VectorDmpSetProperty)
    {
        return tsSacnError::BadVector;
    }
    const std::uint8_t addressType = r.U8();
    const std::uint16_t first = r.U16BE();
    const std::uint16_t increment = r.U16BE();
    const std::uint16_t count = r.U16BE();
    // The count includes the start code: 2 means one level, 513 a full universe.
    if (addressType != DmpAddressType || first != 0 || increment != 1 || count < 2)
    {
        return tsSacnError::BadDmp;
    }
    if (count > r.Remaining())
    {
        return tsSacnError::LengthMismatch;
    }
    if (r.U8() != 0)
    {
        return tsSacnError::BadStartCode;
    }
    if (framing.universe < MinUniverse || framing.universe > MaxUniverse)
    {
        return tsSacnError::OutOfRange;
    }
    // Out of range for the standard: such a packet must never win a merge.
    if (framing.priority > MaxPriority)
    {
        return tsSacnError::BadPriority;
    }
    // A larger count is cut to 512 levels, not refused, which keeps the copying form within its
    // array.
    const std::size_t n = std::min<std::size_t>(count - 1u, MaxLevels);
    out.priority = framing.priority;
    out.sequence = framing.sequence;
    out.options = framing.options;
    out.universe = framing.universe;
    out.values = r.Bytes(n);
    return tsSacnError::None;
}

std::uint32_t tsSacnCodec::UniverseGroup(std::uint16_t universe)
{
    // Universe 257 is 0x0101 and gives 239.255.1.1. The literals are unsigned because 239 shifted
    // by 24 does not fit a signed 32-bit int.
    return (239u << 24) | (255u << 16) | universe;
}

std::vector<std::uint8_t> tsSacnCodec::BuildDataPacket(std::uint16_t universe,
                                                       std::uint8_t priority,
                                                       std::uint8_t sequence,
                                                       std::span<const std::uint8_t> values,
                                                       std::uint8_t options)
{
    // Levels past 512 are dropped. With no values the property count becomes 1, which
    // ParseDataPacket refuses as BadDmp.
    const std::size_t n = std::min(values.size(), MaxLevels);
    // 126 bytes lead up to the first level. Each layer's length runs from its own flags field to
    // the packet's end, hence total less 16, 38 and 115 below: 622, 600 and 523 for 512 levels.
    const std::size_t total = 126 + n;
    std::vector<std::uint8_t> out;
    out.reserve(total);
    auto u8 = [&](unsigned v) { out.push_back(static_cast<std::uint8_t>(v & 0xFF)); };
    auto u16 = [&](unsigned v) {
        u8(v >> 8);
        u8(v);
    };
    auto u32 = [&](unsigned v) {
        u16(v >> 16);
        u16(v & 0xFFFF);
    };
    out.insert(out.end(), RootPreamble.begin(), RootPreamble.end());
    u16(0x7000u | static_cast<unsigned>(total - 16));
    u32(VectorRootData);
    for (unsigned i = 0; i < 16; ++i)
    {
        u8(0x10 + i); // sender CID: any fixed value serves a test peer
    }
    u16(0x7000u | static_cast<unsigned>(total - 38));
    u32(VectorFramingData);
    const char name[] = "tessra test sender";
    for (std::size_t i = 0; i < NameSize; ++i)
    {
        u8(i < sizeof name ? static_cast<unsigned char>(name[i]) : 0u);
    }
    u8(priority);
    u16(0);
    u8(sequence);
    u8(options);
    u16(universe);
    u16(0x7000u | static_cast<unsigned>(total - 115));
    u8(VectorDmpSetProperty);
    u8(DmpAddressType);
    u16(0);
    u16(1);
    u16(static_cast<unsigned>(n + 1));
    u8(0);
    out.insert(out.end(), values.begin(), values.begin() + static_cast<std::ptrdiff_t>(n));
    return out;
}
