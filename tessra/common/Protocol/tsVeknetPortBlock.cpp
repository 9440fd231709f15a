/*
 * Turns the binary blocks of the port, softpatch, switch, status, output-data and RDM discovery
 * messages into structs and writes the programming blocks back into packets. Reading goes through
 * bounds-checked helpers that return an empty optional past the end, and writing goes through
 * PutBE, which leaves out what does not fit. Multi-byte numbers are big-endian on the wire.
 * Nothing is kept between calls, so the caller owns the buffers, and some results are views into
 * them. The writers set an opcode at most, never the magic and version, which must come from
 * elsewhere.
 */
#include "Protocol/tsVeknetPortBlock.h"

#include <algorithm>

#include "Protocol/tsByteReader.h"

namespace tsVeknetPortBlock
{
namespace
{
// Ok() is asked after the read, so an offset past the end gives nullopt and callers can tell an
// absent field from a zero one.
std::optional<std::uint8_t> U8At(std::span<const std::uint8_t> block, std::size_t at)
{
    tsByteReader r(block);
    r.Seek(at);
    const std::uint8_t v = r.U8();
    return r.Ok() ? std::optional<std::uint8_t>(v) : std::nullopt;
}

std::optional<std::uint16_t> U16At(std::span<const std::uint8_t> block, std::size_t at)
{
    tsByteReader r(block);
    r.Seek(at);
    const std::uint16_t v = r.U16BE();
    return r.Ok() ? std::optional<std::uint16_t>(v) : std::nullopt;
}

std::optional<std::uint32_t> U32At(std::span<const std::uint8_t> block, std::size_t at)
{
    tsByteReader r(block);
    r.Seek(at);
    const std::uint32_t v = r.U32BE();
    return r.Ok() ? std::optional<std::uint32_t>(v) : std::nullopt;
}

/// Writes big-endian bytes of value at the offset, nothing when they do not fit.
void PutBE(std::span<std::uint8_t> packet, std::size_t at, std::uint32_t value, std::size_t bytes)
{
    if (packet.size() < at + bytes)
    {
        return;
    }
    for (std::size_t i = 0; i < bytes; ++i)
    {
        // The highest byte goes first: 0x1388 in 2 bytes is shifted by 8, then by 0, giving 0x13,
        // 0x88.
        packet[at + i] = static_cast<std::uint8_t>((value >> (8 * (bytes - 1 - i))) & 0xFFu);
    }
}

// The width on the wire is sizeof(T), so changing the type of a program field also changes how
// many bytes are written. An empty optional leaves the packet's bytes as they were.
template <class T>
void PutField(std::span<std::uint8_t> packet, std::size_t at, const std::optional<T>& value)
{
    if (value)
    {
        PutBE(packet, at, static_cast<std::uint32_t>(*value), sizeof(T));
    }
}
} // namespace

// The high byte picks the protocol, and the number is the distance of the whole code from that
// protocol's base. With the "none" high byte the low byte is ignored.
tsVeknetUniverse DecodeUniverseCode(std::uint16_t code)
{
    using namespace UniverseCode;
    switch (code >> 8)
    {
    case HighNone:
        return {};
    case HighVeldcast:
        return {TypeVeldcast, code - BaseVeldcast};
    case HighArtNet:
        return {TypeArtNet, code - BaseArtNet};
    default:
        // Any high byte not matched above counts as sACN, so decoding has no failure result.
        return {TypeSacn, code - BaseSacn};
    }
}

// Number -1 means no universe and gives code 0 whatever the type; an unknown type gives 0 too.
std::uint16_t EncodeUniverseCode(int number, int type)
{
    using namespace UniverseCode;
    if (number == -1)
    {
        return 0;
    }
    switch (type)
    {
    case TypeSacn:
        return static_cast<std::uint16_t>(number + BaseSacn);
    case TypeArtNet:
        // An Art-Net number outside 0 to ArtNetUniverses - 1 becomes 0, the "none" code, instead
        // of running into another protocol's codes.
        return number >= 0 && number < ArtNetUniverses
                   ? static_cast<std::uint16_t>(number + BaseArtNet)
                   : std::uint16_t{0};
    case TypeVeldcast:
        return static_cast<std::uint16_t>(number + BaseVeldcast);
    default:
        return 0;
    }
}

bool UniverseCodeMatches(std::uint16_t code, int type, int number)
{
    if ((code >> 8) == UniverseCode::HighNone)
    {
        // With no universe in the code, either -1 is enough: type -1 with number 5 matches, and so
        // does a real type with number -1.
        return type == -1 || number == -1;
    }
    return DecodeUniverseCode(code) == tsVeknetUniverse{type, number};
}

// Off and on are their own codes and ignore the channel. A channel kind adds its base without a
// range check, so the channel must lie in the range DecodeControlSource accepts for the code to
// read back the same.
std::optional<std::uint16_t> EncodeControlSource(int kind, int channel)
{
    using namespace ControlCode;
    switch (kind)
    {
    case KindOff:
    case KindOn:
        return static_cast<std::uint16_t>(kind);
    case KindChannel:
        return static_cast<std::uint16_t>(channel + ChannelBase);
    case KindInverted:
        return static_cast<std::uint16_t>(channel + InvertedBase);
    default:
        return std::nullopt;
    }
}

std::optional<tsVeknetControlSource> DecodeControlSource(std::uint16_t code)
{
    using namespace ControlCode;
    if (code <= KindOn)
    {
        // Off and on carry no channel, so 1 is filled in; ControlSourceMatches therefore does not
        // compare it.
        return tsVeknetControlSource{code, 1};
    }
    if (code >= ChannelFirst && code <= ChannelLast)
    {
        return tsVeknetControlSource{KindChannel, code - ChannelBase};
    }
    if (code >= InvertedFirst && code <= InvertedLast)
    {
        return tsVeknetControlSource{KindInverted, code - InvertedBase};
    }
    return std::nullopt;
}

bool ControlSourceMatches(std::uint16_t code, int kind, int channel)
{
    const std::optional<tsVeknetControlSource> source = DecodeControlSource(code);
    if (!source)
    {
        // A code that falls in none of the known ranges cannot contradict the expected setting, so
        // it counts as a match.
        return true;
    }
    if (source->kind <= ControlCode::KindOn)
    {
        return kind == source->kind;
    }
    return kind == source->kind && channel == source->channel;
}

// Each field is read at its own offset, independent of the others, so a short block still fills
// the fields it reaches and leaves the rest empty. There is no error result; callers look at size
// and at the optionals.
tsVeknetPortReply ParsePortReply(std::span<const std::uint8_t> block)
{
    tsVeknetPortReply reply;
    reply.size = block.size();
    reply.type = U8At(block, ReplyAt::Type);
    reply.option = U8At(block, ReplyAt::Option);
    reply.mode = U8At(block, ReplyAt::Mode);
    reply.primary = U16At(block, ReplyAt::Primary);
    reply.primaryShift = U16At(block, ReplyAt::PrimaryShift);
    reply.priority = U8At(block, ReplyAt::Priority);
    if (const auto rate = U32At(block, ReplyAt::Rate))
    {
        // The same 32 bits are taken as signed: 0xFFFFFFFF becomes -1.
        reply.rate = static_cast<std::int32_t>(*rate);
    }
    reply.inputLed = U32At(block, ReplyAt::InputLed);
    reply.secondary = U16At(block, ReplyAt::Secondary);
    reply.secondaryShift = U16At(block, ReplyAt::SecondaryShift);
    reply.control = U16At(block, ReplyAt::Control);
    reply.flexOrTertiary = U16At(block, ReplyAt::FlexOrTertiary);
    tsByteReader r(block);
    r.Seek(ReplyAt::ModeTable);
    std::array<std::uint8_t, ReplyAt::ModeTableBytes> table{};
    // The table is taken whole or left empty, never partly filled.
    if (r.Remaining() >= table.size())
    {
        for (std::uint8_t& b : table)
        {
            b = r.U8();
        }
        reply.modeTable = table;
    }
    reply.resend = U16At(block, ReplyAt::Resend);
    reply.hold = U16At(block, ReplyAt::Hold);
    reply.outputLed = U32At(block, ReplyAt::OutputLed);
    return reply;
}

// Returns the length to send, or 0 with nothing written when the packet is shorter than that.
// Fields without a value keep the packet's earlier bytes, so the buffer's starting content
// matters.
std::size_t WritePortProgram(const tsVeknetPortProgram& p, std::span<std::uint8_t> packet)
{
    if (packet.size() < p.length)
    {
        return 0;
    }
    PutBE(packet, ProgramAt::Opcode, ProgramAt::Opcode48, 2);
    PutBE(packet, ProgramAt::Port, p.port, 1);
    PutField(packet, ProgramAt::Type, p.type);
    PutField(packet, ProgramAt::Option, p.option);
    PutField(packet, ProgramAt::Mode, p.mode);
    PutField(packet, ProgramAt::Primary, p.primary);
    PutField(packet, ProgramAt::PrimaryShift, p.primaryShift);
    PutField(packet, ProgramAt::Priority, p.priority);
    PutField(packet, ProgramAt::Rate, p.rate);
    PutField(packet, ProgramAt::InputLed, p.inputLed);
    PutField(packet, ProgramAt::Secondary, p.secondary);
    PutField(packet, ProgramAt::SecondaryShift, p.secondaryShift);
    PutField(packet, ProgramAt::Control, p.control);
    PutField(packet, ProgramAt::FlexOrTertiary, p.flexOrTertiary);
    if (p.modeTable && packet.size() >= ProgramAt::ModeTable + p.modeTable->size())
    {
        std::copy(p.modeTable->begin(), p.modeTable->end(),
                  packet.begin() + static_cast<std::ptrdiff_t>(ProgramAt::ModeTable));
    }
    PutField(packet, ProgramAt::Resend, p.resend);
    PutField(packet, ProgramAt::Hold, p.hold);
    PutField(packet, ProgramAt::OutputLed, p.outputLed);
    return p.length;
}

// On success data is a view into the block and lives only as long as the datagram does. When the
// block is too short, out is left untouched.
tsVeknetPortError ParseSoftpatchBlock(std::span<const std::uint8_t> block,
                                      tsVeknetSoftpatchBlock& out)
{
    if (block.size() < SoftpatchAt::Bytes)
    {
        return tsVeknetPortError::TooShort;
    }
    out.index = U8At(block, SoftpatchAt::Index).value_or(0);
    out.data = block.subspan(SoftpatchAt::Data, SoftpatchAt::DataBytes);
    return tsVeknetPortError::None;
}

// A writable view of the packet's data area for the caller to fill in place; it is empty when the
// packet cannot hold a full block.
std::span<std::uint8_t> SoftpatchData(std::span<std::uint8_t> packet)
{
    if (packet.size() < SoftpatchAt::Bytes)
    {
        return {};
    }
    return packet.subspan(SoftpatchAt::Data, SoftpatchAt::DataBytes);
}

std::size_t WriteSoftpatchHeader(std::span<std::uint8_t> packet, int blockIndex)
{
    if (packet.size() < SoftpatchAt::Bytes)
    {
        return 0;
    }
    PutBE(packet, SoftpatchAt::Opcode, SoftpatchAt::WriteOpcode, 2);
    // Only the low byte of the index is sent, so 257 would go out as 1.
    PutBE(packet, SoftpatchAt::Index, static_cast<std::uint32_t>(blockIndex) & 0xFFu, 1);
    return SoftpatchAt::Bytes;
}

tsVeknetPortError ParseSwitchPortEntry(std::span<const std::uint8_t> block, int port,
                                       tsVeknetSwitchPortEntry& out)
{
    if (block.size() < SwitchAt::Table + SwitchAt::TableBytes)
    {
        return tsVeknetPortError::TooShort;
    }
    if (port < 0 || port >= SwitchAt::Ports)
    {
        return tsVeknetPortError::OutOfRange;
    }
    const std::size_t at = SwitchAt::Entries + SwitchAt::EntryBytes * static_cast<std::size_t>(port);
    tsByteReader r(block);
    r.Seek(at);
    // These reads run in sequence, so mode, filter, the zero bytes and maNet must lie back to
    // back, as the offsets in WriteSwitchPortEntry place them.
    out.mode = r.U8();
    out.filter = r.U8();
    r.Skip(SwitchAt::ZeroBytes);
    out.maNet = r.U32BE();
    r.Seek(SwitchAt::Table);
    // The table has one byte per universe and one bit per port in it: port 2 tests 0x04 in each
    // byte.
    const auto bit = static_cast<std::uint8_t>(1u << static_cast<unsigned>(port));
    out.universes.reset();
    for (std::size_t u = 0; u < SwitchAt::TableBytes; ++u)
    {
        out.universes[u] = (r.U8() & bit) != 0;
    }
    return tsVeknetPortError::None;
}

// Changes one port in a packet that already holds the others. The table bytes are shared between
// ports, so start from the switch's current block, or the other ports' bits will be whatever the
// buffer held.
tsVeknetPortError WriteSwitchPortEntry(std::span<std::uint8_t> packet, int port,
                                       const tsVeknetSwitchPortEntry& entry)
{
    if (packet.size() < SwitchAt::Table + SwitchAt::TableBytes)
    {
        return tsVeknetPortError::TooShort;
    }
    if (port < 0 || port >= SwitchAt::Ports)
    {
        return tsVeknetPortError::OutOfRange;
    }
    const std::size_t at = SwitchAt::Entries + SwitchAt::EntryBytes * static_cast<std::size_t>(port);
    PutBE(packet, at, entry.mode, 1);
    PutBE(packet, at + SwitchAt::Filter, entry.filter, 1);
    std::fill_n(packet.begin() + static_cast<std::ptrdiff_t>(at + SwitchAt::Zeros),
                SwitchAt::ZeroBytes, std::uint8_t{0});
    PutBE(packet, at + SwitchAt::MaNet, entry.maNet, 4);
    const auto bit = static_cast<std::uint8_t>(1u << static_cast<unsigned>(port));
    auto table = packet.subspan(SwitchAt::Table, SwitchAt::TableBytes);
    for (std::size_t u = 0; u < SwitchAt::TableBytes; ++u)
    {
        // Only this port's bit changes: for port 1, 0x05 becomes 0x07 when the universe is set,
        // and 0x07 becomes 0x05 when it is not.
        table[u] = entry.universes[u] ? static_cast<std::uint8_t>(table[u] | bit)
                                      : static_cast<std::uint8_t>(table[u] & ~bit);
    }
    return tsVeknetPortError::None;
}

// The entry is a place in the report, not a port number. Only the datagram's length limits it, as
// the report's own count is not consulted, and out changes only on success.
tsVeknetPortError ParsePortStatus(std::span<const std::uint8_t> report, int entry,
                                  tsVeknetPortStatus& out)
{
    if (entry < 0)
    {
        return tsVeknetPortError::OutOfRange;
    }
    const std::optional<std::uint16_t> opcode = U16At(report, StatusAt::Opcode);
    if (!opcode)
    {
        return tsVeknetPortError::TooShort;
    }
    if ((*opcode & StatusAt::NoStatusFlag) != 0)
    {
        return tsVeknetPortError::NotThisKind;
    }
    const std::size_t base = StatusAt::Entries + StatusAt::EntryBytes * static_cast<std::size_t>(entry);
    const std::optional<std::uint8_t> line = U8At(report, base);
    const std::optional<std::uint8_t> backup = U8At(report, base + StatusAt::Backup);
    if (!line || !backup)
    {
        return tsVeknetPortError::TooShort;
    }
    out.line = *line;
    out.backup = *backup;
    return tsVeknetPortError::None;
}

tsVeknetPortError ParseOutputData(std::span<const std::uint8_t> report, tsVeknetOutputData& out)
{
    // The whole report or nothing: a short one would leave a view half old, half new.
    if (report.size() < OutputDataAt::Bytes)
    {
        return tsVeknetPortError::TooShort;
    }
    // An empty optional compares unequal to the code, so an unreadable byte is also refused here.
    if (U8At(report, OutputDataAt::Code) != OutputDataAt::DataCode)
    {
        return tsVeknetPortError::NotThisKind;
    }
    tsByteReader r(report);
    r.Seek(OutputDataAt::Sources);
    for (std::int32_t& source : out.sources)
    {
        source = static_cast<std::int32_t>(r.U32BE());
    }
    // Values and mask are views into the report, while the sources above are copied; the report
    // must outlive any use of the two views.
    out.values = report.subspan(OutputDataAt::Values, 512);
    out.mask = report.subspan(OutputDataAt::Mask, 64);
    return tsVeknetPortError::None;
}

tsVeknetPortError ParseRdmDiscovery(std::span<const std::uint8_t> reply, tsVeknetRdmDiscovery& out)
{
    // Cleared before the size check, so a failed parse leaves no entries from an earlier reply.
    out.entries.clear();
    if (reply.size() < RdmDiscoveryAt::Entries)
    {
        return tsVeknetPortError::TooShort;
    }
    tsByteReader r(reply);
    r.Seek(RdmDiscoveryAt::Port);
    out.port = r.U8();
    const std::size_t promised = r.U8();
    // The count in the reply is capped by the whole entries that fit: 10 promised with room for 3
    // and a half gives 3. This also bounds the resize below.
    const std::size_t entries = std::min<std::size_t>(
        promised, (reply.size() - RdmDiscoveryAt::Entries) / RdmDiscoveryAt::EntryBytes);
    out.entries.resize(entries);
    for (tsVeknetRdmDiscoveryEntry& entry : out.entries)
    {
        const std::size_t start = r.Offset();
        for (std::uint8_t& b : entry.uid)
        {
            b = r.U8();
        }
        entry.count = r.U8();
        entry.extra = r.U8();
        // A second reader goes over the same UID bytes to split them without moving the main one:
        // 12 34 00 00 00 05 gives manufacturer 0x1234 and device 5.
        tsByteReader uid(reply.subspan(start, entry.uid.size()));
        entry.manufacturer = uid.U16BE();
        entry.deviceId = uid.U32BE();
    }
    return tsVeknetPortError::None;
}
} // namespace tsVeknetPortBlock
