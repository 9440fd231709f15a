#pragma once
// The maker's protocol on UDP 6517: the 8-byte header (magic, version, opcode, big-endian),
// the packets the station sends (poll, lists, chat, take-over) and the fields it reads of
// what devices and other stations send. Pure functions; any thread.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Protocol/tsVeknetCodes.h"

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

    bool operator==(const tsVeknetListRecord&) const = default;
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

/// One fragment of a TLV reply (code 0xC0): its reply's sequence number and its payload,
/// a view into the datagram.
struct tsVeknetTlvFragment
{
    std::uint16_t sequence = 0;
    std::span<const std::uint8_t> payload;
};

/// The header of a device's reply and the port fields most replies about a port carry: the
/// port index at 8 and, in a softpatch block, the block number at 9.
struct tsVeknetDeviceReply
{
    std::uint16_t opcode = 0;
    std::uint8_t code = 0;   ///< the opcode's low byte: the request it answers
    std::uint16_t flags = 0; ///< the opcode's top nibble: 0x4000 accepted/refused, 0x8000 reply
    std::optional<std::uint8_t> port;
    std::optional<std::uint8_t> block;
};

/// The fields of a node's configuration reply (code 0x21) that its global settings read.
struct tsVeknetNodeConfig
{
    std::string name;          ///< UTF-8, from the 17-byte field at 8
    std::uint8_t flags = 0;    ///< 25: bit 0 third generation, bit 1 RDM capable
    std::uint8_t lock = 0;     ///< 34: 2 locked, 1 unlocked
    std::uint8_t backlight = 0; ///< 35
    std::string version;       ///< UTF-8, from 36 to the datagram's end (third generation)
    /// The models' fields after the common ones, each present when the datagram reaches it.
    std::optional<std::uint32_t> ledAddress;        ///< 90, big-endian (Wrenlet)
    std::string versionBeforeLed;                   ///< 36 up to 90 (Wrenlet)
    std::optional<std::uint8_t> backlightIntensity; ///< 94 (third-generation nodes)
    std::optional<std::uint8_t> ledsIntensity;      ///< 95
    std::optional<std::uint8_t> moduleFront;        ///< 96: bay A low nibble, B high
    std::optional<std::uint8_t> moduleBack;         ///< 97: bay D low nibble, C high
};

/// A node's global settings block (code 0x20).
struct tsVeknetNodeGlobals
{
    std::string name; ///< UTF-8; sent in Windows-1252, at most 16 bytes
    std::uint8_t flags = 0;
    std::optional<std::uint8_t> lock; ///< none: left 0 (a model without the setting)
    std::uint8_t backlight = 0;
    std::optional<std::uint32_t> ledAddress;        ///< 90, big-endian; the block must reach it
    std::optional<std::uint8_t> backlightIntensity; ///< 94
    std::optional<std::uint8_t> ledsIntensity;      ///< 95
};

/// One entry of a port status report (code 0x1F): its place in the report and its port.
struct tsVeknetPortStatusEntry
{
    std::size_t entry = 0;
    std::uint8_t port = 0;
};

class tsVeknetCodec
{
public:
    static constexpr std::uint32_t Magic = 0x00369316;
    static constexpr std::uint16_t Version = 1;
    static constexpr std::size_t HeaderSize = 8;
    static constexpr std::size_t MaxDatagram = 1536;

    static constexpr std::uint16_t OpPoll = tsVeknetCodes::CodePoll;
    static constexpr std::uint16_t OpSwitchReport = tsVeknetCodes::CodePollAnswer;
    static constexpr std::uint16_t OpVlanList = 0x43;
    static constexpr std::uint16_t OpUniverseList = 0x44;
    static constexpr std::uint16_t OpUniverseListRequest = 0x45;
    static constexpr std::uint16_t OpTakeOver = tsVeknetCodes::CodeTakeOver;
    static constexpr std::uint16_t OpOutputRequest = tsVeknetCodes::CodeOutputData;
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
    /// How many headers ParseHeader has read since the process started (a test seam: the
    /// tests count the reads per datagram). Any thread.
    static std::uint64_t HeaderReads();
    /// The opcode field of a packet the station built (nothing checked); 0 when shorter than
    /// the header.
    static std::uint16_t OpcodeOf(std::span<const std::uint8_t> packet);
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

    /// Sequence at 8, payload length at 22, payload from 24; TooShort when the datagram
    /// does not carry the length it gives.
    static tsVeknetError ParseTlvFragment(std::span<const std::uint8_t> data,
                                          tsVeknetTlvFragment& fragment);

    /// The connection test's 602-byte packet (code 0x01): sequence at 26 (big-endian), the
    /// sender's clock at 28 (little-endian, 8 bytes); the device echoes it as opcode 0x8001.
    static constexpr std::size_t ConnectionTestSize = 602;
    static constexpr std::uint16_t OpConnectionTest = tsVeknetCodes::CodeTest;
    static constexpr std::uint16_t OpConnectionTestEcho = 0x8001;
    static std::vector<std::uint8_t> BuildConnectionTest(std::uint16_t sequence,
                                                         std::uint64_t clockMs);
    /// The clock stamp of an echo; WrongOpcode for anything but 0x8001.
    static tsVeknetError ParseConnectionTestEcho(std::span<const std::uint8_t> data,
                                                 std::uint64_t& clockMs);
    /// The same for a datagram whose header was read already (its opcode given).
    static tsVeknetError ParseConnectionTestEcho(std::span<const std::uint8_t> data,
                                                 std::uint16_t opcode, std::uint64_t& clockMs);

    // The maker's devices (nodes and switches): requests and the replies' common fields
    static constexpr std::size_t DevicePortOffset = 8;
    static constexpr std::size_t DeviceBlockOffset = 9;
    static constexpr std::size_t NodeConfigMinSize = 36;
    static constexpr std::size_t NodeGlobalsSize = 90;
    static constexpr std::size_t PortSelectSize = 10;
    static constexpr std::size_t SoftpatchBlockSize = 522;
    static constexpr std::size_t PasswordRequestSize = 22;
    static constexpr std::size_t PasswordMaxBytes = 8;
    static constexpr std::size_t IdentifySize = 12;
    static constexpr std::size_t RdmModeSize = 14;
    static constexpr std::size_t RdmDiscoverySize = 1454;
    /// The header (TooShort, BadMagic, BadVersion as ParseHeader) and the port fields.
    static tsVeknetError ParseDeviceReply(std::span<const std::uint8_t> data,
                                          tsVeknetDeviceReply& reply);
    /// The same fields of a datagram whose header was read already (its opcode given).
    static tsVeknetDeviceReply DeviceReplyOf(std::span<const std::uint8_t> data,
                                             std::uint16_t opcode);
    /// The code of a datagram with a valid header (its opcode's low byte), else 0.
    static std::uint8_t ReplyCode(std::span<const std::uint8_t> data);
    /// TooShort below 36 bytes.
    static tsVeknetError ParseNodeConfig(std::span<const std::uint8_t> data,
                                         tsVeknetNodeConfig& config);
    /// The block in at least 90 bytes (size, when larger).
    static std::vector<std::uint8_t> BuildNodeGlobals(const tsVeknetNodeGlobals& globals,
                                                      std::size_t size = NodeGlobalsSize);
    /// The port index at 8 of a request; false when the request is too short for it.
    static bool WritePortIndex(std::span<std::uint8_t> packet, std::uint8_t port);
    /// A request with the port at 8 and a second byte at 9 (the side, the block).
    static std::vector<std::uint8_t> BuildPortRequest(std::uint8_t code, std::size_t size,
                                                      std::uint8_t port, std::uint8_t second);
    /// The port configuration request (code 0x31).
    static std::vector<std::uint8_t> BuildPortSelect(std::uint8_t port);
    /// The softpatch block request (code 0x33, 522 bytes).
    static std::vector<std::uint8_t> BuildSoftpatchRequest(std::uint8_t port, std::uint8_t block);
    /// The 22-byte password check (0x90) or set (0xA0): the byte count at 9, the key 10000 at
    /// 10, at most 8 bytes of the password (Windows-1252) at 14.
    static std::vector<std::uint8_t> BuildPasswordRequest(std::uint8_t code,
                                                          std::string_view cp1252Password);
    /// Identify (code 0x04): the value 10000 at 8, big-endian.
    static std::vector<std::uint8_t> BuildIdentify();
    /// The RDM mode (0xB0) and discovery (0xB1) requests: port at 8, mode or sequence at 9.
    static std::vector<std::uint8_t> BuildRdmMode(std::uint8_t port, std::uint8_t mode);
    static std::vector<std::uint8_t> BuildRdmDiscovery(std::uint8_t port, std::uint8_t sequence);
    /// The entries of a port status report, the count at 8 and 28-byte entries from 37, as
    /// far as the datagram reaches.
    static std::vector<tsVeknetPortStatusEntry>
    ParsePortStatusReport(std::span<const std::uint8_t> data);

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
