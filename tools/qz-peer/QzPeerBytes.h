#pragma once
// The companion link's datagrams as the companion application builds and reads them, written
// from the byte layout alone so that the peer checks the program rather than sharing its code.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qzpeer
{
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t OpPoll = 0x0001;
constexpr std::uint16_t OpPollReply = 0x0002;
constexpr std::uint16_t OpUidList = 0x0010;
constexpr std::uint16_t OpUidListEcho = 0x8010;
constexpr std::uint16_t OpText = 0x0020;
constexpr std::uint16_t OpAnnounce = 0x0030;
constexpr std::uint16_t OpNote = 0x0031;
constexpr std::uint16_t OpNoteAck = 0x8031;

constexpr std::size_t HeaderSize = 10;
constexpr std::size_t PollReplySize = 112;
constexpr std::size_t UidListSize = 532;
constexpr std::size_t UidListEntries = 64;
constexpr std::size_t TextSize = 288;
constexpr std::size_t NoteSize = 393;

/// What every built datagram starts with; magic and version can be made wrong on purpose.
struct Header
{
    std::string magic = "qzLink"; ///< six bytes at most, zero-padded
    std::uint16_t version = 1;
};

/// Six UID bytes, least significant first, and whether the text carried the pending "*".
struct Uid
{
    std::uint8_t bytes[6] = {};
    bool pending = false;
};

/// "1234-00000001", "1234-00000001*" or "N/A" (all zero); nothing on any other text.
std::optional<Uid> ParseUid(const std::string& text);
/// "%02X%02X-%02X%02X%02X%02X" of bytes 5, 4, 3, 2, 1, 0.
std::string FormatUid(const std::uint8_t* bytes);

struct UidEntry
{
    Uid uid;
    std::uint16_t fixture = 0;
};

struct Note
{
    Uid uid;
    std::uint16_t fixture = 0;
    std::string stamp; ///< decimal milliseconds, 14 digits at most
    std::string text;
    std::string show;
    std::string user;
};

Bytes BuildPoll(const Header& header);
Bytes BuildAnnounce(const Header& header);
/// count: what byte 10 says, the real entry count unless a test lies about it.
Bytes BuildUidList(const Header& header, const std::vector<UidEntry>& entries, std::uint8_t count);
Bytes BuildNote(const Header& header, const Note& note, std::uint16_t opcode = OpNote);

/// The opcode of a received datagram; bytes past its end count as zero.
std::uint16_t Opcode(std::span<const std::uint8_t> datagram);
/// The same datagram under another opcode (an acknowledgement of a note).
Bytes WithOpcode(std::span<const std::uint8_t> datagram, std::uint16_t opcode);

/// One line for a received datagram: opcode, length, sender, header and the decoded fields.
std::string Describe(std::span<const std::uint8_t> datagram, const std::string& from, bool withHex);

/// Hexadecimal text ("0a1b...") to bytes; nothing on odd length or a stray character.
/// Spaces and colons between bytes are allowed.
std::optional<Bytes> ParseHex(const std::string& text);
std::string ToHex(std::span<const std::uint8_t> data);
/// A text cut to at most max bytes without splitting a UTF-8 character.
std::string CutUtf8(const std::string& text, std::size_t max);
} // namespace qzpeer
