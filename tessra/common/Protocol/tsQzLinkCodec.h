#pragma once
// The companion application's link on the wire (UDP 8224, notes to the application on 8225):
// the 10-byte header ("qzLink", version and opcode big-endian), the poll reply, the UID list
// and its echo, the text message and the 393-byte note record. UIDs travel least significant
// byte first, fixture IDs little-endian; texts are UTF-8, zero-ended in fixed fields, and are
// cut only between characters. A datagram counts only when magic, version and its opcode's
// length are right: nothing is answered to anything else.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tsQzLink
{
constexpr std::uint16_t Port = 8224;
constexpr std::uint16_t NotePort = 8225;
constexpr std::uint16_t Version = 1;
constexpr std::size_t HeaderSize = 10;
constexpr std::size_t PollReplySize = 112;
constexpr std::size_t UidListSize = 532;
constexpr std::size_t TextMessageSize = 288;
constexpr std::size_t NoteRecordSize = 393;
constexpr std::size_t MaxUidEntries = 64;
constexpr std::size_t MaxDatagram = 1536;

constexpr std::uint16_t OpPoll = 0x0001;
constexpr std::uint16_t OpPollReply = 0x0002;
constexpr std::uint16_t OpUidList = 0x0010;
constexpr std::uint16_t OpUidListEcho = 0x8010;
constexpr std::uint16_t OpTextMessage = 0x0020;
constexpr std::uint16_t OpAnnounce = 0x0030;
constexpr std::uint16_t OpNote = 0x0031;
constexpr std::uint16_t OpNoteAck = 0x8031;

using Uid = std::array<std::uint8_t, 6>;

/// The opcode of a datagram we act on: right magic and version, and exactly the length of its
/// kind (poll and announcement: any from the header on). None for anything else.
std::optional<std::uint16_t> CheckedOpcode(std::span<const std::uint8_t> datagram);

/// "%02X%02X-%02X%02X%02X%02X" of bytes 5, 4, 3, 2, 1, 0.
std::string FormatUidText(const Uid& uid);
/// The hexadecimal pairs of a UID text in text order into bytes 5..0 ("N/A" is all zero; the
/// "-" is skipped); pending is set when the text ends with "*". False (uid zero) when the
/// text holds fewer than six pairs.
bool ParseUidText(std::string_view text, Uid& uid, bool& pending);

/// The longest start of text that fits maxBytes and ends between two UTF-8 characters.
std::string_view CutUtf8(std::string_view text, std::size_t maxBytes);

std::array<std::uint8_t, PollReplySize> BuildPollReply(std::string_view showName);

struct UidEntry
{
    Uid uid{};
    std::uint16_t fixtureId = 0;
};
/// The entries of a checked UID list: as many as byte 10 says, at most 64.
std::vector<UidEntry> ParseUidList(std::span<const std::uint8_t> datagram);
/// The received list with the echo's opcode; bytes beyond those received are zero.
std::array<std::uint8_t, UidListSize> BuildUidListEcho(std::span<const std::uint8_t> datagram);

std::array<std::uint8_t, TextMessageSize> BuildTextMessage(std::string_view text, std::uint8_t kind,
                                                           std::string_view title);

/// What a note record carries; texts UTF-8.
struct NoteRecord
{
    Uid uid{};
    std::uint16_t fixtureId = 0;
    bool pending = false; ///< the UID text ended with "*"
    std::string stamp;    ///< milliseconds since 1970 in decimal
    std::string note;
    std::string show;
    std::string user;
};
/// A checked note or acknowledgement; none when it is not one.
std::optional<NoteRecord> ParseNoteRecord(std::span<const std::uint8_t> datagram);
/// Texts are cut to their fields (stamp 14, note 255, show 63, user 31 bytes).
std::array<std::uint8_t, NoteRecordSize> BuildNoteRecord(const NoteRecord& record,
                                                         std::uint16_t opcode = OpNote);

/// A note as the program keeps it: the eight fields of a notes-log line.
struct NoteLine
{
    std::string stamp;
    std::string date;
    std::string time;
    std::string uid; ///< UID text, "N/A" for none
    std::string note;
    std::string show;
    std::string fixtureId; ///< decimal, "N/A" for none
    std::string user;
};
/// The record of a line (date and time are not sent).
NoteRecord RecordFromLine(const NoteLine& line);
/// The line of a record; date and time are the caller's, made from the stamp.
NoteLine LineFromRecord(const NoteRecord& record, std::string date, std::string time);

/// The header of the notes log, without its line end.
constexpr std::string_view LogHeader =
    "EPOCH Time,ISO Date,ISO Time,UID,Note,Showname,Fixture ID,Username";
/// One log line without its line end: a field holding a comma, a quote, CR or LF is quoted
/// (quotes doubled); a field starting with = + - @ gets an apostrophe first, so that a
/// spreadsheet does not take it for a formula.
std::string FormatCsvLine(const NoteLine& line);
} // namespace tsQzLink
