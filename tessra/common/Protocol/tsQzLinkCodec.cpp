/*
 * Reads and builds the fixed-layout qzLink datagrams and converts note records to and from text
 * lines and CSV. CheckedOpcode examines the header and the size of an incoming datagram;
 * ParseNoteRecord calls it itself, ParseUidList does not. The builders start from a zeroed array,
 * write the common header and then place their fields, so unused bytes stay zero. RecordFromLine
 * and LineFromRecord link the binary record with its text form, which FormatCsvLine writes out. No
 * state is kept between calls.
 */
#include "Protocol/tsQzLinkCodec.h"

#include <algorithm>

#include "Protocol/tsByteReader.h"

namespace tsQzLink
{
namespace
{
// Offsets count from the start of the datagram. Count and uid share 10 because they belong to
// different messages. In a note record each text field starts where the one before ends: 18 + 15 =
// 33, 33 + 256 = 289, 289 + 64 = 353, 353 + 32 = 385.
constexpr std::size_t kOffCount = 10;
constexpr std::size_t kOffEntries = 20;
constexpr std::size_t kOffUid = 10;
constexpr std::size_t kOffFixture = 16;
constexpr std::size_t kOffStamp = 18;
constexpr std::size_t kOffNote = 33;
constexpr std::size_t kOffShow = 289;
constexpr std::size_t kOffUser = 353;
constexpr std::size_t kOffFlags = 385;

constexpr std::array<std::uint8_t, 6> kMagic = {'q', 'z', 'L', 'i', 'n', 'k'};

// Fills the first ten bytes, so out must hold at least that many. Version and opcode go high byte
// first, unlike the fixture ids, which are low byte first.
void WriteHeader(std::span<std::uint8_t> out, std::uint16_t opcode)
{
    std::copy(kMagic.begin(), kMagic.end(), out.begin());
    out[6] = static_cast<std::uint8_t>(Version >> 8);
    out[7] = static_cast<std::uint8_t>(Version & 0xFF);
    out[8] = static_cast<std::uint8_t>(opcode >> 8);
    out[9] = static_cast<std::uint8_t>(opcode & 0xFF);
}

// The field is zeroed already: what is not written stays the terminator and padding.
void WriteText(std::span<std::uint8_t> field, std::string_view text, std::size_t maxBytes)
{
    // Cuts between characters, so the receiver gets no broken UTF-8 at the end. Callers that need
    // a terminator pass one byte less than the field size.
    const std::string_view cut = CutUtf8(text, std::min(maxBytes, field.size()));
    // An empty text may carry no data pointer at all: copy, do not memcpy.
    std::transform(cut.begin(), cut.end(), field.begin(),
                   [](char c) { return static_cast<std::uint8_t>(c); });
}

std::string ReadText(std::span<const std::uint8_t> field)
{
    // A field without a zero byte is read to its full width.
    const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
    return std::string(field.begin(), end);
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
    {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F')
    {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f')
    {
        return c - 'a' + 10;
    }
    return -1;
}

bool NeedsQuotes(const std::string& field)
{
    return field.find_first_of(",\"\r\n") != std::string::npos;
}
} // namespace

std::optional<std::uint16_t> CheckedOpcode(std::span<const std::uint8_t> datagram)
{
    tsByteReader reader(datagram);
    if (!reader.Expect(kMagic))
    {
        return std::nullopt;
    }
    const std::uint16_t version = reader.U16BE();
    const std::uint16_t opcode = reader.U16BE();
    // One test covers both reads, so a datagram that ends within the header is refused here.
    if (!reader.Ok() || version != Version)
    {
        return std::nullopt;
    }
    switch (opcode)
    {
    case OpPoll:
    case OpAnnounce:
        return opcode;
    case OpUidList:
        return datagram.size() == UidListSize ? std::optional(opcode) : std::nullopt;
    // The exact size matters to ParseNoteRecord, which reads at fixed offsets without further
    // checks.
    case OpNote:
    case OpNoteAck:
        return datagram.size() == NoteRecordSize ? std::optional(opcode) : std::nullopt;
    default:
        return std::nullopt;
    }
}

std::string FormatUidText(const Uid& uid)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(13);
    // The bytes are stored in reverse of the printed order: 04 03 02 01 34 12 gives
    // "1234-01020304". The dash follows the second printed byte.
    for (int i = 5; i >= 0; --i)
    {
        const std::uint8_t b = uid[static_cast<std::size_t>(i)];
        text.push_back(kHex[b >> 4]);
        text.push_back(kHex[b & 0x0F]);
        if (i == 4)
        {
            text.push_back('-');
        }
    }
    return text;
}

bool ParseUidText(std::string_view text, Uid& uid, bool& pending)
{
    uid = {};
    // Set before the text is parsed, so the asterisk is reported even when the function returns
    // false.
    pending = !text.empty() && text.back() == '*';
    // Counts as valid and leaves the uid all zero.
    if (text == "N/A" || text == "N/A*")
    {
        return true;
    }
    std::size_t pos = 0;
    for (int i = 5; i >= 0; --i)
    {
        // One dash is allowed before any byte, not just in the usual place. Whatever follows the
        // sixth byte is not looked at, which lets the trailing asterisk pass.
        if (pos < text.size() && text[pos] == '-')
        {
            ++pos;
        }
        if (pos + 2 > text.size())
        {
            // Clears the bytes already stored, so a failed parse does not leave half a uid.
            uid = {};
            return false;
        }
        const int hi = HexValue(text[pos]);
        const int lo = HexValue(text[pos + 1]);
        if (hi < 0 || lo < 0)
        {
            uid = {};
            return false;
        }
        uid[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((hi << 4) | lo);
        pos += 2;
    }
    return true;
}

std::string_view CutUtf8(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
    {
        return text;
    }
    // text[end] exists because the text is longer than maxBytes. For the bytes 61 C3 A9 and a
    // limit of 2, end moves from 2 to 1 and the incomplete character is dropped whole.
    std::size_t end = maxBytes;
    // Step back over continuation bytes to the start of the character that does not fit.
    while (end > 0 && (static_cast<std::uint8_t>(text[end]) & 0xC0) == 0x80)
    {
        --end;
    }
    return text.substr(0, end);
}

std::array<std::uint8_t, PollReplySize> BuildPollReply(std::string_view showName)
{
    std::array<std::uint8_t, PollReplySize> out{};
    WriteHeader(out, OpPollReply);
    WriteText(std::span(out).subspan(48), showName, 64);
    return out;
}

std::vector<UidEntry> ParseUidList(std::span<const std::uint8_t> datagram)
{
    std::vector<UidEntry> entries;
    tsByteReader reader(datagram);
    reader.Seek(kOffCount);
    // The count byte comes from the sender, so it is capped at MaxUidEntries; the reader's state
    // stops the loop if the data ends sooner.
    const std::size_t count = std::min<std::size_t>(reader.U8(), MaxUidEntries);
    reader.Seek(kOffEntries);
    for (std::size_t i = 0; i < count && reader.Ok(); ++i)
    {
        UidEntry entry;
        const std::span<const std::uint8_t> uid = reader.Bytes(6);
        entry.fixtureId = reader.U16LE();
        // An entry that is cut short is dropped, and the complete ones before it are kept. Each
        // takes 8 bytes, so the third starts at 20 + 16 = 36.
        if (!reader.Ok())
        {
            break;
        }
        std::copy(uid.begin(), uid.end(), entry.uid.begin());
        entries.push_back(entry);
    }
    return entries;
}

std::array<std::uint8_t, UidListSize> BuildUidListEcho(std::span<const std::uint8_t> datagram)
{
    std::array<std::uint8_t, UidListSize> out{};
    const std::size_t n = std::min(datagram.size(), out.size());
    std::copy_n(datagram.begin(), n, out.begin());
    // Has to come after the copy, which brings the old header along. The bytes from 10 on go back
    // as they came, with zeros added if the input was short.
    WriteHeader(out, OpUidListEcho);
    return out;
}

std::array<std::uint8_t, TextMessageSize> BuildTextMessage(std::string_view text, std::uint8_t kind,
                                                           std::string_view title)
{
    std::array<std::uint8_t, TextMessageSize> out{};
    WriteHeader(out, OpTextMessage);
    out[10] = kind;
    // High byte first: 3000 is 0x0BB8, sent as 0B B8.
    out[11] = static_cast<std::uint8_t>(3000 >> 8);
    out[12] = static_cast<std::uint8_t>(3000 & 0xFF);
    // The text fills 16 to 271 and the title 272 to 287; each limit is one below the field size,
    // so a zero byte remains.
    WriteText(std::span(out).subspan(16, 256), text, 255);
    WriteText(std::span(out).subspan(272, 16), title, 15);
    return out;
}

std::optional<NoteRecord> ParseNoteRecord(std::span<const std::uint8_t> datagram)
{
    const std::optional<std::uint16_t> opcode = CheckedOpcode(datagram);
    if (!opcode || (*opcode != OpNote && *opcode != OpNoteAck))
    {
        return std::nullopt;
    }
    NoteRecord record;
    // CheckedOpcode has confirmed the full record size, so this and the fixed offsets below stay
    // within the datagram.
    std::copy_n(datagram.begin() + kOffUid, 6, record.uid.begin());
    tsByteReader reader(datagram);
    reader.Seek(kOffFixture);
    record.fixtureId = reader.U16LE();
    record.stamp = ReadText(datagram.subspan(kOffStamp, 15));
    record.note = ReadText(datagram.subspan(kOffNote, 256));
    record.show = ReadText(datagram.subspan(kOffShow, 64));
    record.user = ReadText(datagram.subspan(kOffUser, 32));
    // Bit 0 alone decides; the other flag bits are ignored.
    record.pending = (datagram[kOffFlags] & 1) != 0;
    return record;
}

// A note and its acknowledgement share this layout, and the caller picks the opcode, which is not
// checked here. Texts longer than their fields are shortened, so parsing the result may not give
// back the full strings.
std::array<std::uint8_t, NoteRecordSize> BuildNoteRecord(const NoteRecord& record,
                                                         std::uint16_t opcode)
{
    std::array<std::uint8_t, NoteRecordSize> out{};
    WriteHeader(out, opcode);
    std::copy(record.uid.begin(), record.uid.end(), out.begin() + kOffUid);
    out[kOffFixture] = static_cast<std::uint8_t>(record.fixtureId & 0xFF);
    out[kOffFixture + 1] = static_cast<std::uint8_t>(record.fixtureId >> 8);
    WriteText(std::span(out).subspan(kOffStamp, 15), record.stamp, 14);
    WriteText(std::span(out).subspan(kOffNote, 256), record.note, 255);
    WriteText(std::span(out).subspan(kOffShow, 64), record.show, 63);
    WriteText(std::span(out).subspan(kOffUser, 32), record.user, 31);
    out[kOffFlags] = record.pending ? 1 : 0;
    return out;
}

NoteRecord RecordFromLine(const NoteLine& line)
{
    NoteRecord record;
    record.stamp = line.stamp;
    record.note = line.note;
    record.show = line.show;
    record.user = line.user;
    // The return value is not needed: an unreadable uid is left all zero, and pending is set in
    // either case. The line's date and time have no place in the record.
    ParseUidText(line.uid, record.uid, record.pending);
    // A decimal number in 16 bits; "N/A" and anything else give 0.
    unsigned long id = 0;
    bool digits = !line.fixtureId.empty();
    for (char c : line.fixtureId)
    {
        // Testing id before it is multiplied keeps it at 655359 at most, however long the text is.
        if (c < '0' || c > '9' || id > 0xFFFF)
        {
            digits = false;
            break;
        }
        id = id * 10 + static_cast<unsigned long>(c - '0');
    }
    // The range is tested again because the last digit may have passed it: "70000" leaves the loop
    // with digits still true and gives 0.
    record.fixtureId = digits && id <= 0xFFFF ? static_cast<std::uint16_t>(id) : 0;
    return record;
}

// Date and time come from the caller, since the record carries just its stamp. The pending flag is
// not carried over, and an all-zero uid is written out as zeros, not as "N/A".
NoteLine LineFromRecord(const NoteRecord& record, std::string date, std::string time)
{
    NoteLine line;
    line.stamp = record.stamp;
    line.date = std::move(date);
    line.time = std::move(time);
    line.uid = FormatUidText(record.uid);
    line.note = record.note;
    line.show = record.show;
    line.fixtureId = std::to_string(record.fixtureId);
    line.user = record.user;
    return line;
}

// Joins the eight fields in a fixed order that readers of the file depend on. No line end is
// added.
std::string FormatCsvLine(const NoteLine& line)
{
    std::string out;
    bool first = true;
    for (const std::string* field : {&line.stamp, &line.date, &line.time, &line.uid, &line.note,
                                     &line.show, &line.fixtureId, &line.user})
    {
        if (!first)
        {
            out.push_back(',');
        }
        first = false;
        std::string value;
        // Spreadsheets take a cell that begins with one of these characters for a formula; the
        // apostrophe makes it plain text. This also applies to negative numbers.
        if (!field->empty() && std::string_view("=+-@").find(field->front()) != std::string::npos)
        {
            value.push_back('\'');
        }
        value += *field;
        // Looks at the value with its apostrophe: =1,2 becomes '=1,2 and is then quoted because of
        // the comma.
        if (!NeedsQuotes(value))
        {
            out += value;
            continue;
        }
        out.push_back('"');
        for (char c : value)
        {
            // A quote inside a quoted field is doubled, as CSV expects: a"b becomes "a""b".
            if (c == '"')
            {
                out.push_back('"');
            }
            out.push_back(c);
        }
        out.push_back('"');
    }
    return out;
}
} // namespace tsQzLink
