#pragma once
// The port blocks of the maker's protocol: the port configuration reply and the program block
// (one layout, code 48), the softpatch block (code 50/0x33), the switch port table, the port
// status and output data reports, and the two codes carried in them (universe, control
// source). A reply is read only as far as it reaches: a field it does not hold is left empty.
// Pure functions; any thread.
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "Protocol/tsVeknetCodes.h"

namespace tsVeknetPortBlock
{
/// Offsets of the port configuration reply. Some places carry one field or another,
/// depending on the port type and the device generation.
namespace ReplyAt
{
inline constexpr std::size_t Type = 9;
inline constexpr std::size_t Option = 10;
inline constexpr std::size_t Mode = 11;
inline constexpr std::size_t Primary = 12; ///< universe code, or the Lumora area
inline constexpr std::size_t PrimaryShift = 14;
inline constexpr std::size_t Priority = 14; ///< of an input
inline constexpr std::size_t Rate = 16;
inline constexpr std::size_t InputLed = 18;
inline constexpr std::size_t Secondary = 20;
inline constexpr std::size_t SecondaryShift = 22;
inline constexpr std::size_t Control = 24;
inline constexpr std::size_t FlexOrTertiary = 26;
inline constexpr std::size_t ModeTable = 28;
inline constexpr std::size_t ModeTableBytes = 128;
inline constexpr std::size_t Resend = 156;
inline constexpr std::size_t Hold = 158;
inline constexpr std::size_t OutputLed = 160;
} // namespace ReplyAt

/// Offsets of the program block the station sends (the reply's layout, with its framing).
namespace ProgramAt
{
inline constexpr std::size_t Opcode = 6;
inline constexpr std::size_t Port = 8;
inline constexpr std::size_t Type = ReplyAt::Type;
inline constexpr std::size_t Option = ReplyAt::Option;
inline constexpr std::size_t Mode = ReplyAt::Mode;
inline constexpr std::size_t Primary = ReplyAt::Primary;
inline constexpr std::size_t PrimaryShift = ReplyAt::PrimaryShift;
inline constexpr std::size_t Priority = ReplyAt::Priority;
inline constexpr std::size_t Rate = ReplyAt::Rate;
inline constexpr std::size_t InputLed = ReplyAt::InputLed;
inline constexpr std::size_t Secondary = ReplyAt::Secondary;
inline constexpr std::size_t SecondaryShift = ReplyAt::SecondaryShift;
inline constexpr std::size_t Control = ReplyAt::Control;
inline constexpr std::size_t FlexOrTertiary = ReplyAt::FlexOrTertiary;
inline constexpr std::size_t ModeTable = ReplyAt::ModeTable;
inline constexpr std::size_t Resend = ReplyAt::Resend;
inline constexpr std::size_t Hold = ReplyAt::Hold;
inline constexpr std::size_t OutputLed = ReplyAt::OutputLed;
inline constexpr std::uint16_t Opcode48 = 48;
} // namespace ProgramAt

/// The softpatch block: 522 bytes, its 512 data bytes from 10.
namespace SoftpatchAt
{
inline constexpr std::size_t Opcode = 6;
inline constexpr std::size_t Index = 9;
inline constexpr std::size_t Data = 10;
inline constexpr std::size_t DataBytes = 512;
inline constexpr std::size_t Bytes = Data + DataBytes;
inline constexpr std::uint16_t WriteOpcode = 50;
} // namespace SoftpatchAt

/// Universe code: 16 bits, the high byte names the protocol; number = code - base.
namespace UniverseCode
{
inline constexpr int TypeSacn = 0;
inline constexpr int TypeArtNet = 1;
inline constexpr int TypeVeldcast = 2;
inline constexpr int HighNone = 0;
inline constexpr int HighVeldcast = 1;
inline constexpr int HighArtNet = 2; ///< 3 and above: sACN
inline constexpr int BaseVeldcast = 255;
inline constexpr int BaseArtNet = 512;
inline constexpr int BaseSacn = 768;
inline constexpr int ArtNetUniverses = 256;
} // namespace UniverseCode

/// Control-source code of the flex options: 0 off, 1 on, channel + 511, channel + 1023.
namespace ControlCode
{
inline constexpr int KindOff = 0;
inline constexpr int KindOn = 1;
inline constexpr int KindChannel = 2;
inline constexpr int KindInverted = 3;
inline constexpr int ChannelBase = 511;
inline constexpr int InvertedBase = 1023;
inline constexpr std::uint16_t ChannelFirst = 512;
inline constexpr std::uint16_t ChannelLast = 1023;
inline constexpr std::uint16_t InvertedFirst = 1024;
inline constexpr std::uint16_t InvertedLast = 1535;
} // namespace ControlCode

/// The switch port table: eight 16-byte entries from 26 and one bit per port in each of the
/// 256 Art-Net universe bytes from 154.
namespace SwitchAt
{
inline constexpr std::size_t Entries = 26;
inline constexpr std::size_t EntryBytes = 16;
inline constexpr std::size_t Filter = 1;
inline constexpr std::size_t Zeros = 2;
inline constexpr std::size_t ZeroBytes = 10;
inline constexpr std::size_t MaNet = 12;
inline constexpr std::size_t Table = 154;
inline constexpr std::size_t TableBytes = 256;
inline constexpr int Ports = 8;
} // namespace SwitchAt

/// The port status report: 28-byte entries from 36, line status first, backup status at 2.
namespace StatusAt
{
inline constexpr std::size_t Opcode = 6;
inline constexpr std::uint16_t NoStatusFlag = 0x4000;
inline constexpr std::size_t Entries = 36;
inline constexpr std::size_t EntryBytes = 28;
inline constexpr std::size_t Backup = 2;
} // namespace StatusAt

/// The output data report (code 0x80 at 7): four source addresses from 10, the values from
/// 26, the 64-byte channel mask from 538.
namespace OutputDataAt
{
inline constexpr std::size_t Code = 7;
inline constexpr std::uint8_t DataCode = tsVeknetCodes::CodeOutputData;
inline constexpr std::size_t Sources = 10;
inline constexpr std::size_t Values = 26;
inline constexpr std::size_t Mask = 538;
inline constexpr std::size_t Bytes = Mask + 64;
} // namespace OutputDataAt

/// The RDM discovery reply: port at 8, entry count at 9, 8-byte entries from 10 (UID, the
/// discovery count, one more byte).
namespace RdmDiscoveryAt
{
inline constexpr std::size_t Port = 8;
inline constexpr std::size_t Count = 9;
inline constexpr std::size_t Entries = 10;
inline constexpr std::size_t EntryBytes = 8;
inline constexpr std::size_t EntryCount = 6;
inline constexpr std::size_t EntryExtra = 7;
} // namespace RdmDiscoveryAt
} // namespace tsVeknetPortBlock

/// A universe as the model numbers it: type 0 sACN, 1 Art-Net, 2 Veldcast, -1 none.
struct tsVeknetUniverse
{
    int type = -1;
    int number = -1;
    bool operator==(const tsVeknetUniverse&) const = default;
};

/// A flex option's control source: kind 0 off, 1 on, 2 a channel, 3 a channel inverted.
struct tsVeknetControlSource
{
    int kind = 0;
    int channel = 1;
};

/// The fields of a port configuration reply, each only when the reply reaches it; the raw
/// codes, which the port kinds read by their type.
struct tsVeknetPortReply
{
    std::size_t size = 0;
    std::optional<std::uint8_t> type;
    std::optional<std::uint8_t> option;
    std::optional<std::uint8_t> mode;
    std::optional<std::uint16_t> primary;
    std::optional<std::uint16_t> primaryShift;
    std::optional<std::uint8_t> priority;
    std::optional<std::int32_t> rate;
    std::optional<std::uint32_t> inputLed;
    std::optional<std::uint16_t> secondary;
    std::optional<std::uint16_t> secondaryShift;
    std::optional<std::uint16_t> control;
    std::optional<std::uint16_t> flexOrTertiary;
    std::optional<std::array<std::uint8_t, tsVeknetPortBlock::ReplyAt::ModeTableBytes>> modeTable;
    std::optional<std::uint16_t> resend;
    std::optional<std::uint16_t> hold;
    std::optional<std::uint32_t> outputLed;
};

/// What a port kind writes into its program block; only the fields set are written, the
/// others keep what the packet holds.
struct tsVeknetPortProgram
{
    std::size_t length = 0; ///< bytes of the record
    std::uint8_t port = 0;
    std::optional<std::uint8_t> type;
    std::optional<std::uint8_t> option;
    std::optional<std::uint8_t> mode;
    std::optional<std::uint16_t> primary;
    std::optional<std::uint16_t> primaryShift;
    std::optional<std::uint8_t> priority;
    std::optional<std::uint32_t> rate;
    std::optional<std::uint32_t> inputLed;
    std::optional<std::uint16_t> secondary;
    std::optional<std::uint16_t> secondaryShift;
    std::optional<std::uint16_t> control;
    std::optional<std::uint16_t> flexOrTertiary;
    std::optional<std::array<std::uint8_t, tsVeknetPortBlock::ReplyAt::ModeTableBytes>> modeTable;
    std::optional<std::uint16_t> resend;
    std::optional<std::uint16_t> hold;
    std::optional<std::uint32_t> outputLed;
};

/// A received softpatch block.
struct tsVeknetSoftpatchBlock
{
    std::uint8_t index = 0;
    std::span<const std::uint8_t> data; ///< 512 bytes
};

/// One port's entry of the switch port table.
struct tsVeknetSwitchPortEntry
{
    std::uint8_t mode = 0;
    std::uint8_t filter = 0;
    std::uint32_t maNet = 0;
    /// The Art-Net universes whose table byte has the port's bit set.
    std::bitset<tsVeknetPortBlock::SwitchAt::TableBytes> universes;
};

/// One entry of a port status report.
struct tsVeknetPortStatus
{
    int line = 0;
    int backup = 0;
};

/// An output data report.
struct tsVeknetOutputData
{
    std::array<std::int32_t, 4> sources{};
    std::span<const std::uint8_t> values; ///< 512 bytes
    std::span<const std::uint8_t> mask;   ///< 64 bytes
};

/// One entry of an RDM discovery reply.
struct tsVeknetRdmDiscoveryEntry
{
    std::array<std::uint8_t, 6> uid{};
    std::uint16_t manufacturer = 0; ///< UID bytes 0-1
    std::uint32_t deviceId = 0;     ///< UID bytes 2-5
    int count = 0;
    std::uint8_t extra = 0;
};

/// An RDM discovery reply: the device port and the entries the reply carries.
struct tsVeknetRdmDiscovery
{
    int port = 0;
    std::vector<tsVeknetRdmDiscoveryEntry> entries;
};

enum class tsVeknetPortError
{
    None,
    TooShort,
    OutOfRange, ///< an entry or index the block has no place for
    NotThisKind, ///< another code, or a report that carries no status
};

namespace tsVeknetPortBlock
{
tsVeknetUniverse DecodeUniverseCode(std::uint16_t code);
/// 0 for none, for an unknown type and for an Art-Net number the code cannot carry.
std::uint16_t EncodeUniverseCode(int number, int type);
/// A code of high byte 0 matches any unset universe (type or number -1).
bool UniverseCodeMatches(std::uint16_t code, int type, int number);

/// Empty for a kind the code has no place for.
std::optional<std::uint16_t> EncodeControlSource(int kind, int channel);
/// Empty for a code outside the four ranges.
std::optional<tsVeknetControlSource> DecodeControlSource(std::uint16_t code);
/// A code outside the four ranges matches anything.
bool ControlSourceMatches(std::uint16_t code, int kind, int channel);

tsVeknetPortReply ParsePortReply(std::span<const std::uint8_t> block);
/// Writes opcode 48, the port and the fields set; 0 (nothing written) when the packet is
/// shorter than the record, else the record's length.
std::size_t WritePortProgram(const tsVeknetPortProgram& program, std::span<std::uint8_t> packet);

tsVeknetPortError ParseSoftpatchBlock(std::span<const std::uint8_t> block,
                                      tsVeknetSoftpatchBlock& out);
/// The 512-byte data area of a softpatch packet, empty when the packet is short.
std::span<std::uint8_t> SoftpatchData(std::span<std::uint8_t> packet);
/// Writes opcode 50 and the block index; the packet's length, 0 when it is short.
std::size_t WriteSoftpatchHeader(std::span<std::uint8_t> packet, int blockIndex);

tsVeknetPortError ParseSwitchPortEntry(std::span<const std::uint8_t> block, int port,
                                       tsVeknetSwitchPortEntry& out);
/// Writes the entry (zeros between filter and MA-Net) and the port's bit of every table
/// byte; nothing for a short packet or a port outside 0-7.
tsVeknetPortError WriteSwitchPortEntry(std::span<std::uint8_t> packet, int port,
                                       const tsVeknetSwitchPortEntry& entry);

tsVeknetPortError ParsePortStatus(std::span<const std::uint8_t> report, int entry,
                                  tsVeknetPortStatus& out);
tsVeknetPortError ParseOutputData(std::span<const std::uint8_t> report, tsVeknetOutputData& out);
/// The count byte may promise more entries than the reply carries: only whole entries are read.
tsVeknetPortError ParseRdmDiscovery(std::span<const std::uint8_t> reply, tsVeknetRdmDiscovery& out);
} // namespace tsVeknetPortBlock
