#pragma once
// The maker's protocol on UDP 6517: the 8-byte header (magic, version, opcode, big-endian),
// the packets the station sends (poll, lists, chat, take-over) and the fields it reads of
// what devices and other stations send. Pure functions; any thread.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

enum class tsVeknetError
{
    None,
    TooShort,   ///< shorter than the header or than the fields read
    BadMagic,   ///< not 0x00369316
    BadVersion, ///< not version 1
    WrongOpcode,
};

/// One record of the universe or VLAN list.
struct tsVeknetListRecord
{
    std::string name; ///< UTF-8; sent in Windows-1252, at most 16 bytes
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint16_t code = 0; ///< universe code, or VLAN number
};

/// The fields of a switch port report (opcode 0x11) read by the socket; the switch objects
/// read the rest from the datagram.
struct tsVeknetSwitchReport
{
    std::string name; ///< UTF-8, from the NUL-terminated text at offset 8
    std::string tag;  ///< model tag at offset 26 ("SwitchDov", "SwitchZel", ...)
    std::uint16_t identifier = 0;
    std::uint32_t reportId = 0; ///< identifier as "%04X" read as decimal; 0 when it has a letter
    std::uint8_t portCount = 0;
};

/// A chat message or typing indication (opcode 0x201).
struct tsVeknetChatMessage
{
    std::string text; ///< UTF-8; empty in a typing indication
    std::uint8_t number = 0;
    std::uint8_t typing = 0; ///< 0 message, 1 typing, 2 stopped
    std::string user;        ///< UTF-8
};

class tsVeknetCodec
{
public:
    static constexpr std::uint32_t Magic = 0x00369316;
    static constexpr std::uint16_t Version = 1;
    static constexpr std::size_t HeaderSize = 8;
    static constexpr std::size_t MaxDatagram = 1536;

    static constexpr std::uint16_t OpPoll = 0x10;
    static constexpr std::uint16_t OpSwitchReport = 0x11;
    static constexpr std::uint16_t OpVlanList = 0x43;
    static constexpr std::uint16_t OpUniverseList = 0x44;
    static constexpr std::uint16_t OpUniverseListRequest = 0x45;
    static constexpr std::uint16_t OpTakeOver = 0x50;
    static constexpr std::uint16_t OpOutputRequest = 0x80;
    static constexpr std::uint16_t OpChatMessage = 0x201;
    static constexpr std::uint16_t OpChatCall = 0x202;

    static constexpr std::size_t PollSize = 10;
    static constexpr std::size_t ListSize = 972;
    static constexpr std::size_t ListRecords = 40;
    static constexpr std::size_t ChatSize = 292;
    static constexpr std::size_t ChatTextBytes = 256;
    static constexpr std::size_t ChatUserBytes = 20;
    static constexpr std::size_t SwitchReportMinSize = 44;
    static constexpr std::size_t TakeOverSize = 588;
    static constexpr std::size_t OutputRequestSize = 10;
    static constexpr std::uint16_t TakeOverValue = 5000;

    /// Checks size, magic and version, and only then reads the opcode.
    static tsVeknetError ParseHeader(std::span<const std::uint8_t> data, std::uint16_t& opcode);
    /// The opcode of a datagram with a valid header, else 0.
    static std::uint16_t CheckHeader(std::span<const std::uint8_t> data);
    /// Writes magic and version (and the opcode) into the first 8 bytes; false when shorter.
    static bool WriteHeader(std::span<std::uint8_t> packet, std::uint16_t opcode);
    static bool WriteMagicAndVersion(std::span<std::uint8_t> packet);

    static tsVeknetError ParseSwitchReport(std::span<const std::uint8_t> data,
                                           tsVeknetSwitchReport& report);
    /// "%04X" of the identifier read as a decimal number; 0 when the text has a letter.
    static std::uint32_t ReportIdFromIdentifier(std::uint16_t identifier);

    static tsVeknetError ParseChatMessage(std::span<const std::uint8_t> data,
                                          tsVeknetChatMessage& message);

    static std::vector<std::uint8_t> BuildPoll();
    static std::vector<std::uint8_t> BuildChatCall();
    /// Text cut to 256 characters and to the 256-byte field (whole characters), the user's
    /// name to 20 characters and 20 bytes.
    static std::vector<std::uint8_t>
    BuildChatMessage(const std::string& utf8Text, std::uint8_t number, const std::string& utf8User);
    static std::vector<std::uint8_t> BuildChatTyping(bool typing, const std::string& utf8User);
    /// The list packets (opcode 0x43 or 0x44) for these records: 40 records a packet, then a
    /// last packet with the rest (count 0 when the number is a multiple of 40); none for no
    /// records. Records after the count keep what the previous packet held there.
    static std::vector<std::vector<std::uint8_t>>
    BuildListPackets(std::uint16_t opcode, std::span<const tsVeknetListRecord> records);

    /// The 588-byte take-over packet: port number at 8, 5000 at 10, values at 12, mask at 524.
    static std::vector<std::uint8_t> BuildTakeOver(std::uint8_t portNumber,
                                                   std::span<const std::uint8_t, 512> values,
                                                   std::span<const std::uint8_t, 64> mask);
    /// The 10-byte request for a port's output data.
    static std::vector<std::uint8_t> BuildOutputRequest(std::uint8_t portNumber);

    /// Cuts UTF-8 text to at most maxChars characters and maxBytes bytes, on character bounds.
    static std::string CutUtf8(const std::string& text, std::size_t maxChars, std::size_t maxBytes);
};
