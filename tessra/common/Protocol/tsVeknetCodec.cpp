#include "Protocol/tsVeknetCodec.h"

#include <algorithm>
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
constexpr std::size_t TakeOverMaskOffset = 524;

void PutU16BE(std::span<std::uint8_t> p, std::size_t at, std::uint16_t v)
{
    p[at] = static_cast<std::uint8_t>(v >> 8);
    p[at + 1] = static_cast<std::uint8_t>(v & 0xFF);
}

// The bytes of [begin, end) that the datagram holds, cut at the first NUL.
std::string_view FieldToNul(std::span<const std::uint8_t> data, std::size_t begin, std::size_t end)
{
    if (begin >= data.size())
    {
        return {};
    }
    end = std::min(end, data.size());
    const auto field = data.subspan(begin, end - begin);
    const auto nul = std::find(field.begin(), field.end(), std::uint8_t{0});
    const auto length = static_cast<std::size_t>(nul - field.begin());
    return {reinterpret_cast<const char*>(field.data()), length};
}

void CopyInto(std::span<std::uint8_t> p, std::size_t at, std::string_view bytes)
{
    std::copy(bytes.begin(), bytes.end(), p.begin() + static_cast<std::ptrdiff_t>(at));
}
} // namespace

tsVeknetError tsVeknetCodec::ParseHeader(std::span<const std::uint8_t> data, std::uint16_t& opcode)
{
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

std::uint16_t tsVeknetCodec::CheckHeader(std::span<const std::uint8_t> data)
{
    std::uint16_t opcode = 0;
    return ParseHeader(data, opcode) == tsVeknetError::None ? opcode : 0;
}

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
    report.identifier = r.U16LE();
    report.portCount = r.U8();
    report.reportId = ReportIdFromIdentifier(report.identifier);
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

std::vector<std::uint8_t> tsVeknetCodec::BuildChatMessage(const std::string& utf8Text,
                                                          std::uint8_t number,
                                                          const std::string& utf8User)
{
    std::vector<std::uint8_t> p(ChatSize, 0);
    WriteHeader(p, OpChatMessage);
    CopyInto(p, ChatTextOffset, CutUtf8(utf8Text, ChatTextBytes, ChatTextBytes));
    p[ChatNumberOffset] = number;
    CopyInto(p, ChatUserOffset, CutUtf8(utf8User, ChatUserBytes, ChatUserBytes));
    return p;
}

std::vector<std::uint8_t> tsVeknetCodec::BuildChatTyping(bool typing, const std::string& utf8User)
{
    std::vector<std::uint8_t> p = BuildChatMessage({}, 0, utf8User);
    p[ChatTypingOffset] = typing ? 1 : 2;
    return p;
}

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
        const std::size_t at = ListRecordsOffset + filled * RecordSize;
        std::fill_n(p.begin() + static_cast<std::ptrdiff_t>(at), RecordNameBytes, 0);
        std::string name = platform::Utf8ToCp1252(record.name);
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

std::vector<std::uint8_t> tsVeknetCodec::BuildOutputRequest(std::uint8_t portNumber)
{
    std::vector<std::uint8_t> p(OutputRequestSize, 0);
    WriteHeader(p, OpOutputRequest);
    p[TakeOverPortOffset] = portNumber;
    return p;
}
