/*
 * Turns Veknet datagrams into plain structs and builds packets to send, all by fixed byte offsets.
 * WriteHeader puts magic, version and opcode in front for the builders, and ParseHeader checks
 * them for parsers such as ParseSwitchReport and ParseDeviceReply. ParseTlvFragment,
 * ParseNodeConfig, ParsePortStatusReport and DeviceReplyOf do not look at the header and leave
 * that to their caller. Device and list names are converted between UTF-8 and Windows-1252, while
 * chat texts stay as they are. The one piece of shared state is an atomic count of header reads.
 */
#include "Protocol/tsVeknetCodec.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string_view>

#include "Protocol/tsByteReader.h"
#include "platform/Cp1252.h"

namespace
{
constexpr std::size_t OpcodeOffset = 6;
constexpr std::size_t NameOffset = 8;
constexpr std::size_t TagOffset = 26;
constexpr std::size_t IdentifierOffset = 41;
constexpr std::size_t PortCountOffset = 43;

constexpr std::size_t ListCountOffset = 8;
constexpr std::size_t ListRecordsOffset = 12;
constexpr std::size_t RecordSize = 24;
constexpr std::size_t RecordNameBytes = 16;

constexpr std::size_t ChatTextOffset = 8;
constexpr std::size_t ChatNumberOffset = 267;
constexpr std::size_t ChatTypingOffset = 268;
constexpr std::size_t ChatUserOffset = 272;

constexpr std::size_t TakeOverPortOffset = 8;
constexpr std::size_t TakeOverValueOffset = 10;
constexpr std::size_t TakeOverValuesOffset = 12;
// Directly behind the 512 values: 12 + 512 = 524.
constexpr std::size_t TakeOverMaskOffset = 524;

void PutU16BE(std::span<std::uint8_t> p, std::size_t at, std::uint16_t v)
{
    p[at] = static_cast<std::uint8_t>(v >> 8);
    p[at + 1] = static_cast<std::uint8_t>(v & 0xFF);
}

// The bytes of [begin, end) that the datagram holds, cut at the first NUL.
std::string_view FieldToNul(std::span<const std::uint8_t> data, std::size_t begin, std::size_t end)
{
    // Besides giving an empty text for a missing field, this keeps the subtraction below from
    // wrapping when the datagram ends before the field.
    if (begin >= data.size())
    {
        return {};
    }
    end = std::min(end, data.size());
    const auto field = data.subspan(begin, end - begin);
    const auto nul = std::find(field.begin(), field.end(), std::uint8_t{0});
    const auto length = static_cast<std::size_t>(nul - field.begin());
    // Points into data, so a caller that keeps the text has to copy it.
    return {reinterpret_cast<const char*>(field.data()), length};
}

// Does not check the room: the caller cuts bytes to the field's width first, or the copy runs into
// the next field or past the packet.
void CopyInto(std::span<std::uint8_t> p, std::size_t at, std::string_view bytes)
{
    std::copy(bytes.begin(), bytes.end(), p.begin() + static_cast<std::ptrdiff_t>(at));
}
} // namespace

namespace
{
// Relaxed order is enough, since this is a plain tally and no other data is published through it.
std::atomic<std::uint64_t> gHeaderReads{0};
} // namespace

std::uint64_t tsVeknetCodec::HeaderReads()
{
    return gHeaderReads.load(std::memory_order_relaxed);
}

// Counts the call before any check, so refused datagrams add to HeaderReads as well. The opcode is
// written only on success; on an error the caller's value stays.
tsVeknetError tsVeknetCodec::ParseHeader(std::span<const std::uint8_t> data, std::uint16_t& opcode)
{
    gHeaderReads.fetch_add(1, std::memory_order_relaxed);
    if (data.size() < HeaderSize)
    {
        return tsVeknetError::TooShort;
    }
    tsByteReader r(data);
    if (r.U32BE() != Magic)
    {
        return tsVeknetError::BadMagic;
    }
    if (r.U16BE() != Version)
    {
        return tsVeknetError::BadVersion;
    }
    opcode = r.U16BE();
    return tsVeknetError::None;
}

// Checks neither magic nor version and does not add to HeaderReads, so it suits only packets whose
// header is already known to be right. 0 stands for a packet shorter than the header.
std::uint16_t tsVeknetCodec::OpcodeOf(std::span<const std::uint8_t> packet)
{
    if (packet.size() < HeaderSize)
    {
        return 0;
    }
    tsByteReader r(packet);
    r.Seek(OpcodeOffset);
    return r.U16BE();
}

// Folds every header error into 0, so a valid header that carries opcode 0 looks the same to the
// caller. It goes through ParseHeader and is therefore counted.
std::uint16_t tsVeknetCodec::CheckHeader(std::span<const std::uint8_t> data)
{
    std::uint16_t opcode = 0;
    return ParseHeader(data, opcode) == tsVeknetError::None ? opcode : 0;
}

// Leaves the opcode bytes as they are; WriteHeader adds them. A packet that is too small is
// refused before the first byte is written.
bool tsVeknetCodec::WriteMagicAndVersion(std::span<std::uint8_t> packet)
{
    if (packet.size() < HeaderSize)
    {
        return false;
    }
    PutU16BE(packet, 0, static_cast<std::uint16_t>(Magic >> 16));
    PutU16BE(packet, 2, static_cast<std::uint16_t>(Magic & 0xFFFF));
    PutU16BE(packet, 4, Version);
    return true;
}

bool tsVeknetCodec::WriteHeader(std::span<std::uint8_t> packet, std::uint16_t opcode)
{
    if (!WriteMagicAndVersion(packet))
    {
        return false;
    }
    PutU16BE(packet, OpcodeOffset, opcode);
    return true;
}

// Reads the identifier's four hex digits as if they were decimal: 0x1234 gives 1234 and 0x0012
// gives 12. A digit from A to F makes the whole result 0, so 0x12A4 gives 0, the same as
// identifier 0. The highest result is 9999.
std::uint32_t tsVeknetCodec::ReportIdFromIdentifier(std::uint16_t identifier)
{
    char text[8] = {};
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(identifier));
    std::uint32_t id = 0;
    for (const char* c = text; *c != 0; ++c)
    {
        if (*c < '0' || *c > '9')
        {
            return 0;
        }
        id = id * 10 + static_cast<std::uint32_t>(*c - '0');
    }
    return id;
}

tsVeknetError tsVeknetCodec::ParseSwitchReport(std::span<const std::uint8_t> data,
                                               tsVeknetSwitchReport& report)
{
    std::uint16_t opcode = 0;
    if (const auto e = ParseHeader(data, opcode); e != tsVeknetError::None)
    {
        return e;
    }
    if (opcode != OpSwitchReport)
    {
        return tsVeknetError::WrongOpcode;
    }
    if (data.size() < SwitchReportMinSize)
    {
        return tsVeknetError::TooShort;
    }
    // The name ends where the tag begins, the tag where the identifier begins: neither is
    // read past its field, whether or not the device put a NUL in it.
    report.name = platform::Cp1252ToUtf8(FieldToNul(data, NameOffset, TagOffset));
    report.tag = std::string(FieldToNul(data, TagOffset, IdentifierOffset));
    tsByteReader r(data);
    r.Seek(IdentifierOffset);
    // Little-endian, unlike the header: the bytes 34 12 give 0x1234, and from that the report id
    // 1234.
    report.identifier = r.U16LE();
    report.portCount = r.U8();
    report.reportId = ReportIdFromIdentifier(report.identifier);
    // The port count is read straight after the identifier without a Seek, so the two fields have
    // to stay adjacent.
    static_assert(PortCountOffset == IdentifierOffset + 2);
    return r.Ok() ? tsVeknetError::None : tsVeknetError::TooShort;
}

tsVeknetError tsVeknetCodec::ParseChatMessage(std::span<const std::uint8_t> data,
                                              tsVeknetChatMessage& message)
{
    std::uint16_t opcode = 0;
    if (const auto e = ParseHeader(data, opcode); e != tsVeknetError::None)
    {
        return e;
    }
    if (opcode != OpChatMessage)
    {
        return tsVeknetError::WrongOpcode;
    }
    // The number and typing bytes below are indexed directly, so ChatSize has to reach past their
    // offsets.
    if (data.size() < ChatSize)
    {
        return tsVeknetError::TooShort;
    }
    message.text = std::string(FieldToNul(data, ChatTextOffset, ChatTextOffset + ChatTextBytes));
    message.number = data[ChatNumberOffset];
    message.typing = data[ChatTypingOffset];
    message.user = std::string(FieldToNul(data, ChatUserOffset, ChatUserOffset + ChatUserBytes));
    return tsVeknetError::None;
}

std::vector<std::uint8_t> tsVeknetCodec::BuildPoll()
{
    std::vector<std::uint8_t> p(PollSize, 0);
    WriteHeader(p, OpPoll);
    return p;
}

std::vector<std::uint8_t> tsVeknetCodec::BuildChatCall()
{
    std::vector<std::uint8_t> p(HeaderSize, 0);
    WriteHeader(p, OpChatCall);
    return p;
}

// Keeps whole characters from the start until either limit is reached; one that would cross
// maxBytes is left out entirely. With maxBytes 4, three ASCII letters and a two-byte character
// give just the letters, because 3 + 2 exceeds 4. The length comes from the lead byte alone:
// following bytes are not checked, and a stray continuation byte counts as a character of one
// byte.
std::string tsVeknetCodec::CutUtf8(const std::string& text, std::size_t maxChars,
                                   std::size_t maxBytes)
{
    std::size_t chars = 0;
    std::size_t i = 0;
    while (i < text.size() && chars < maxChars)
    {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t len = 1;
        if (lead >= 0xF0)
        {
            len = 4;
        }
        else if (lead >= 0xE0)
        {
            len = 3;
        }
        else if (lead >= 0xC0)
        {
            len = 2;
        }
        // A text that breaks off inside a sequence must not carry i past its end.
        len = std::min(len, text.size() - i);
        if (i + len > maxBytes)
        {
            break;
        }
        i += len;
        ++chars;
    }
    return text.substr(0, i);
}

// The typing byte stays 0, which tells a message from the 1 and 2 that BuildChatTyping sets.
std::vector<std::uint8_t> tsVeknetCodec::BuildChatMessage(const std::string& utf8Text,
                                                          std::uint8_t number,
                                                          const std::string& utf8User)
{
    std::vector<std::uint8_t> p(ChatSize, 0);
    WriteHeader(p, OpChatMessage);
    // A character takes at least one byte, so the byte limit is the one that decides here. A text
    // that fills the field has no NUL behind it within the field; ParseChatMessage copes because
    // it stops at the field's end.
    CopyInto(p, ChatTextOffset, CutUtf8(utf8Text, ChatTextBytes, ChatTextBytes));
    p[ChatNumberOffset] = number;
    CopyInto(p, ChatUserOffset, CutUtf8(utf8User, ChatUserBytes, ChatUserBytes));
    return p;
}

std::vector<std::uint8_t> tsVeknetCodec::BuildChatTyping(bool typing, const std::string& utf8User)
{
    // Starts as a chat message with empty text and number 0, so both kinds share one layout and
    // opcode and differ in the typing byte.
    std::vector<std::uint8_t> p = BuildChatMessage({}, 0, utf8User);
    p[ChatTypingOffset] = typing ? 1 : 2;
    return p;
}

// Fills one buffer again and again and stores a copy whenever it holds ListRecords entries. What
// remains goes out last with its own count, which is 0 when the number of records is an exact
// multiple of ListRecords. An empty list gives no packet at all. Order is kept.
std::vector<std::vector<std::uint8_t>>
tsVeknetCodec::BuildListPackets(std::uint16_t opcode, std::span<const tsVeknetListRecord> records)
{
    std::vector<std::vector<std::uint8_t>> packets;
    if (records.empty())
    {
        return packets;
    }
    std::vector<std::uint8_t> p(ListSize, 0);
    WriteHeader(p, opcode);
    std::size_t filled = 0;
    for (const tsVeknetListRecord& record : records)
    {
        // The third record of a packet starts at 12 + 2 * 24 = 60, with its colours at 77 to 79
        // and its code at 80.
        const std::size_t at = ListRecordsOffset + filled * RecordSize;
        // The buffer still holds the previous packet's records; without this a shorter name would
        // keep the tail of an older one.
        std::fill_n(p.begin() + static_cast<std::ptrdiff_t>(at), RecordNameBytes, 0);
        std::string name = platform::Utf8ToCp1252(record.name);
        // Cut after the conversion, where a character is a single byte. Cutting the UTF-8 text
        // first could split a character and would count bytes the device never gets.
        if (name.size() > RecordNameBytes)
        {
            name.resize(RecordNameBytes); // no terminator when the name fills the field
        }
        CopyInto(p, at, name);
        p[at + 17] = record.red;
        p[at + 18] = record.green;
        p[at + 19] = record.blue;
        PutU16BE(p, at + 20, record.code);
        if (++filled == ListRecords)
        {
            p[ListCountOffset] = static_cast<std::uint8_t>(filled);
            packets.push_back(p);
            filled = 0;
        }
    }
    p[ListCountOffset] = static_cast<std::uint8_t>(filled);
    packets.push_back(p);
    return packets;
}

// The span types fix both lengths at compile time, so the copies need no check of their input.
// TakeOverSize has to cover the mask's end at 524 + 64 = 588.
std::vector<std::uint8_t> tsVeknetCodec::BuildTakeOver(std::uint8_t portNumber,
                                                       std::span<const std::uint8_t, 512> values,
                                                       std::span<const std::uint8_t, 64> mask)
{
    std::vector<std::uint8_t> p(TakeOverSize, 0);
    WriteHeader(p, OpTakeOver);
    p[TakeOverPortOffset] = portNumber;
    PutU16BE(p, TakeOverValueOffset, TakeOverValue);
    std::copy(values.begin(), values.end(),
              p.begin() + static_cast<std::ptrdiff_t>(TakeOverValuesOffset));
    std::copy(mask.begin(), mask.end(),
              p.begin() + static_cast<std::ptrdiff_t>(TakeOverMaskOffset));
    return p;
}

// Uses the take-over packet's port offset; the bytes behind the port stay 0.
std::vector<std::uint8_t> tsVeknetCodec::BuildOutputRequest(std::uint8_t portNumber)
{
    std::vector<std::uint8_t> p(OutputRequestSize, 0);
    WriteHeader(p, OpOutputRequest);
    p[TakeOverPortOffset] = portNumber;
    return p;
}

namespace
{
constexpr std::size_t TlvSequenceOffset = 8;
constexpr std::size_t TlvLengthOffset = 22;
constexpr std::size_t TlvPayloadOffset = 24;
constexpr std::size_t TestSequenceOffset = 26;
constexpr std::size_t TestClockOffset = 28;
constexpr std::size_t TestClockBytes = 8;
} // namespace

// Looks at neither magic nor opcode, so the caller must already know what the datagram is. The
// fragment is written only once the sequence, the length and the whole payload are known to be
// present.
tsVeknetError tsVeknetCodec::ParseTlvFragment(std::span<const std::uint8_t> data,
                                              tsVeknetTlvFragment& fragment)
{
    tsByteReader r(data);
    r.Seek(TlvSequenceOffset);
    const std::uint16_t sequence = r.U16BE();
    r.Seek(TlvLengthOffset);
    const std::size_t length = r.U16BE();
    // The length field ends where the payload starts, 22 + 2 = 24, so Remaining is the room for
    // the payload. Bytes beyond the length are ignored, and a length of 0 gives an empty payload.
    if (!r.Ok() || length > r.Remaining())
    {
        return tsVeknetError::TooShort;
    }
    fragment.sequence = sequence;
    fragment.payload = data.subspan(TlvPayloadOffset, length);
    return tsVeknetError::None;
}

std::vector<std::uint8_t> tsVeknetCodec::BuildConnectionTest(std::uint16_t sequence,
                                                             std::uint64_t clockMs)
{
    std::vector<std::uint8_t> p(ConnectionTestSize, 0);
    WriteHeader(p, OpConnectionTest);
    PutU16BE(p, TestSequenceOffset, sequence);
    for (std::size_t i = 0; i < TestClockBytes; ++i)
    {
        // Lowest byte first, to match the two little-endian reads in ParseConnectionTestEcho:
        // 0x0102 is stored as 02 01 and six zeros.
        p[TestClockOffset + i] = static_cast<std::uint8_t>(clockMs >> (8 * i));
    }
    return p;
}

tsVeknetError tsVeknetCodec::ParseConnectionTestEcho(std::span<const std::uint8_t> data,
                                                     std::uint64_t& clockMs)
{
    std::uint16_t opcode = 0;
    if (const tsVeknetError error = ParseHeader(data, opcode); error != tsVeknetError::None)
    {
        return error;
    }
    return ParseConnectionTestEcho(data, opcode, clockMs);
}

// For a caller that has already read the header: it takes the opcode as given and adds nothing to
// HeaderReads. The clock is expected at the offset where BuildConnectionTest writes it, and
// clockMs changes only on success.
tsVeknetError tsVeknetCodec::ParseConnectionTestEcho(std::span<const std::uint8_t> data,
                                                     std::uint16_t opcode, std::uint64_t& clockMs)
{
    if (opcode != OpConnectionTestEcho)
    {
        return tsVeknetError::WrongOpcode;
    }
    tsByteReader r(data);
    r.Seek(TestClockOffset);
    const std::uint64_t low = r.U32LE();
    const std::uint64_t high = r.U32LE();
    if (!r.Ok())
    {
        return tsVeknetError::TooShort;
    }
    // Both halves are 64 bits wide before the shift; shifting a 32-bit value by 32 would be
    // undefined.
    clockMs = low | (high << 32);
    return tsVeknetError::None;
}

namespace
{
using tsVeknetCodes::CodeGlobalSettings;
using tsVeknetCodes::CodeIdentify;
using tsVeknetCodes::CodePortSelect;
using tsVeknetCodes::CodeRdmDiscovery;
using tsVeknetCodes::CodeRdmMode;
using tsVeknetCodes::CodeSoftpatchBlock;
constexpr std::size_t ConfigNameOffset = 8;
// One byte wider than GlobalsNameBytes: a name that BuildNodeGlobals writes in full, at 8 to 23,
// still has a zero at 24 before the flags at 25.
constexpr std::size_t ConfigNameField = 17;
constexpr std::size_t ConfigFlagsOffset = 25;
constexpr std::size_t ConfigLockOffset = 34;
constexpr std::size_t ConfigBacklightOffset = 35;
constexpr std::size_t ConfigVersionOffset = 36;
constexpr std::size_t GlobalsNameBytes = 16;
constexpr std::size_t PasswordCountOffset = 9;
constexpr std::size_t PasswordKeyOffset = 10;
constexpr std::uint32_t PasswordKey = 10000;
constexpr std::size_t PasswordOffset = 14;
constexpr std::size_t IdentifyValueOffset = 8;
constexpr std::uint32_t IdentifyValue = 10000;
constexpr std::size_t StatusCountOffset = 8;
constexpr std::size_t StatusFirstEntry = 37;
constexpr std::size_t StatusEntrySize = 28;
constexpr std::size_t LedAddressOffset = 90;
constexpr std::size_t BacklightIntensityOffset = 94;
constexpr std::size_t LedsIntensityOffset = 95;
constexpr std::size_t ModuleFrontOffset = 96;
constexpr std::size_t ModuleBackOffset = 97;

// Keeps a field that the reply is too short for apart from one that is present and holds 0.
std::optional<std::uint8_t> ByteAt(std::span<const std::uint8_t> data, std::size_t at)
{
    return at < data.size() ? std::optional<std::uint8_t>(data[at]) : std::nullopt;
}

void PutU32BE(std::span<std::uint8_t> p, std::size_t at, std::uint32_t v)
{
    PutU16BE(p, at, static_cast<std::uint16_t>(v >> 16));
    PutU16BE(p, at + 2, static_cast<std::uint16_t>(v & 0xFFFF));
}

/// A text of the device's code page that ends at a zero byte, the field's or the data's end.
std::string FieldText(std::span<const std::uint8_t> data, std::size_t offset, std::size_t width)
{
    if (data.size() <= offset)
    {
        return {};
    }
    // The width may exceed what is left of the data; ParseNodeConfig passes data.size() to mean
    // everything up to the end.
    const auto field = data.subspan(offset, std::min(width, data.size() - offset));
    return platform::FixedFieldToUtf8(
        std::string_view(reinterpret_cast<const char*>(field.data()), field.size()));
}

} // namespace

// On a bad header the reply is left alone; otherwise it is replaced as a whole, so nothing from an
// earlier datagram remains in it.
tsVeknetError tsVeknetCodec::ParseDeviceReply(std::span<const std::uint8_t> data,
                                              tsVeknetDeviceReply& reply)
{
    std::uint16_t opcode = 0;
    if (const tsVeknetError error = ParseHeader(data, opcode); error != tsVeknetError::None)
    {
        return error;
    }
    reply = DeviceReplyOf(data, opcode);
    return tsVeknetError::None;
}

// Takes the opcode from the caller and checks no header. The code is the opcode's low byte, so
// 0x1234 gives code 0x34. When the datagram ends before the port or block byte, that field keeps
// its default and no error is reported.
tsVeknetDeviceReply tsVeknetCodec::DeviceReplyOf(std::span<const std::uint8_t> data,
                                                 std::uint16_t opcode)
{
    tsVeknetDeviceReply reply;
    reply.opcode = opcode;
    reply.code = static_cast<std::uint8_t>(opcode & 0xFF);
    reply.flags = static_cast<std::uint16_t>(opcode & tsVeknetCodes::FlagsMask);
    if (data.size() > DevicePortOffset)
    {
        reply.port = data[DevicePortOffset];
    }
    if (data.size() > DeviceBlockOffset)
    {
        reply.block = data[DeviceBlockOffset];
    }
    return reply;
}

// A refused header gives 0, and so does a valid opcode whose low byte is 0.
std::uint8_t tsVeknetCodec::ReplyCode(std::span<const std::uint8_t> data)
{
    return static_cast<std::uint8_t>(CheckHeader(data) & 0xFF);
}

// Does not check the header. NodeConfigMinSize has to cover the bytes indexed directly, up to
// ConfigBacklightOffset. The fields from offset 90 on depend on the reply's length and are
// optional, so a shorter reply is still accepted without them.
tsVeknetError tsVeknetCodec::ParseNodeConfig(std::span<const std::uint8_t> data,
                                             tsVeknetNodeConfig& config)
{
    if (data.size() < NodeConfigMinSize)
    {
        return tsVeknetError::TooShort;
    }
    config.name = FieldText(data, ConfigNameOffset, ConfigNameField);
    config.flags = data[ConfigFlagsOffset];
    config.lock = data[ConfigLockOffset];
    config.backlight = data[ConfigBacklightOffset];
    // Read twice with different limits: this one may run to the end of the data, while
    // versionBeforeLed stops after 90 - 36 = 54 bytes, before the LED fields can be taken for
    // text.
    config.version = FieldText(data, ConfigVersionOffset, data.size());
    config.versionBeforeLed =
        FieldText(data, ConfigVersionOffset, LedAddressOffset - ConfigVersionOffset);
    tsByteReader r(data);
    r.Seek(LedAddressOffset);
    const std::uint32_t led = r.U32BE();
    // All four bytes must be there: a reply of 93 bytes has no address, one of 94 has.
    config.ledAddress = r.Ok() ? std::optional<std::uint32_t>(led) : std::nullopt;
    config.backlightIntensity = ByteAt(data, BacklightIntensityOffset);
    config.ledsIntensity = ByteAt(data, LedsIntensityOffset);
    config.moduleFront = ByteAt(data, ModuleFrontOffset);
    config.moduleBack = ByteAt(data, ModuleBackOffset);
    return tsVeknetError::None;
}

// Writes the fields at the offsets ParseNodeConfig reads them from. The size can enlarge the block
// but not take it below NodeGlobalsSize. An optional field from offset 90 on is written only if it
// is set and the block reaches that far; otherwise its bytes, if present, stay 0.
std::vector<std::uint8_t> tsVeknetCodec::BuildNodeGlobals(const tsVeknetNodeGlobals& globals,
                                                          std::size_t size)
{
    std::vector<std::uint8_t> block(std::max(size, NodeGlobalsSize), 0);
    WriteHeader(block, CodeGlobalSettings);
    std::string name = platform::Utf8ToCp1252(globals.name);
    name.resize(std::min(name.size(), GlobalsNameBytes));
    std::copy(name.begin(), name.end(),
              block.begin() + static_cast<std::ptrdiff_t>(ConfigNameOffset));
    block[ConfigFlagsOffset] = globals.flags;
    // Without a lock value the byte goes out as 0, the same as a lock of 0.
    if (globals.lock)
    {
        block[ConfigLockOffset] = *globals.lock;
    }
    block[ConfigBacklightOffset] = globals.backlight;
    if (globals.ledAddress && block.size() >= LedAddressOffset + 4)
    {
        PutU32BE(block, LedAddressOffset, *globals.ledAddress);
    }
    if (globals.backlightIntensity && block.size() > BacklightIntensityOffset)
    {
        block[BacklightIntensityOffset] = *globals.backlightIntensity;
    }
    if (globals.ledsIntensity && block.size() > LedsIntensityOffset)
    {
        block[LedsIntensityOffset] = *globals.ledsIntensity;
    }
    return block;
}

// The common form of the port requests; what second means depends on the code: a softpatch block,
// an RDM mode or a discovery sequence. The minimum size makes room for both bytes even when a
// smaller size is asked for.
std::vector<std::uint8_t> tsVeknetCodec::BuildPortRequest(std::uint8_t code, std::size_t size,
                                                          std::uint8_t port, std::uint8_t second)
{
    std::vector<std::uint8_t> p(std::max(size, DeviceBlockOffset + 1), 0);
    WriteHeader(p, code);
    p[DevicePortOffset] = port;
    p[DeviceBlockOffset] = second;
    return p;
}

// Changes the port of a finished packet without touching its header or the rest; a packet that
// ends before the port byte is refused unchanged.
bool tsVeknetCodec::WritePortIndex(std::span<std::uint8_t> packet, std::uint8_t port)
{
    if (packet.size() <= DevicePortOffset)
    {
        return false;
    }
    packet[DevicePortOffset] = port;
    return true;
}

std::vector<std::uint8_t> tsVeknetCodec::BuildPortSelect(std::uint8_t port)
{
    return BuildPortRequest(CodePortSelect, PortSelectSize, port, 0);
}

std::vector<std::uint8_t> tsVeknetCodec::BuildSoftpatchRequest(std::uint8_t port,
                                                               std::uint8_t block)
{
    return BuildPortRequest(CodeSoftpatchBlock, SoftpatchBlockSize, port, block);
}

// Expects the password already in Windows-1252, unlike the builders that convert names themselves.
std::vector<std::uint8_t> tsVeknetCodec::BuildPasswordRequest(std::uint8_t code,
                                                              std::string_view cp1252Password)
{
    std::vector<std::uint8_t> p(PasswordRequestSize, 0);
    WriteHeader(p, code);
    // Cut before the count is taken, so the count byte always matches the bytes that follow.
    const std::string_view bytes = cp1252Password.substr(0, PasswordMaxBytes);
    p[PasswordCountOffset] = static_cast<std::uint8_t>(bytes.size());
    PutU32BE(p, PasswordKeyOffset, PasswordKey);
    std::copy(bytes.begin(), bytes.end(), p.begin() + static_cast<std::ptrdiff_t>(PasswordOffset));
    return p;
}

std::vector<std::uint8_t> tsVeknetCodec::BuildIdentify()
{
    std::vector<std::uint8_t> p(IdentifySize, 0);
    WriteHeader(p, CodeIdentify);
    PutU32BE(p, IdentifyValueOffset, IdentifyValue);
    return p;
}

std::vector<std::uint8_t> tsVeknetCodec::BuildRdmMode(std::uint8_t port, std::uint8_t mode)
{
    return BuildPortRequest(CodeRdmMode, RdmModeSize, port, mode);
}

std::vector<std::uint8_t> tsVeknetCodec::BuildRdmDiscovery(std::uint8_t port,
                                                           std::uint8_t sequence)
{
    return BuildPortRequest(CodeRdmDiscovery, RdmDiscoverySize, port, sequence);
}

// Takes the first byte of each 28-byte entry, together with the entry's index from 0. The count
// byte is only an upper limit, as the data's end stops the loop too: 70 bytes with a count of 5
// give two entries, from offsets 37 and 65, since the third would start at 93. Data without a
// count byte gives an empty list.
std::vector<tsVeknetPortStatusEntry>
tsVeknetCodec::ParsePortStatusReport(std::span<const std::uint8_t> data)
{
    std::vector<tsVeknetPortStatusEntry> entries;
    if (data.size() <= StatusCountOffset)
    {
        return entries;
    }
    const std::size_t count = data[StatusCountOffset];
    for (std::size_t i = 0; i < count && StatusFirstEntry + StatusEntrySize * i < data.size(); ++i)
    {
        entries.push_back({i, data[StatusFirstEntry + StatusEntrySize * i]});
    }
    return entries;
}
