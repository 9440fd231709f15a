#pragma once
// The maker's firmware update protocol on UDP 6464: every message starts with 0x1234 0x5678,
// a big-endian command and two zero bytes. Bytes in, plain structs out; no toolkit here, so
// that both programs and the fuzz build share it. Addresses are in host order (first octet in
// the most significant byte) unless a builder says otherwise.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kbUpdate
{
constexpr std::uint16_t Port = 6464;
constexpr std::size_t HeaderSize = 8;
constexpr std::size_t BlockSize = 256;
constexpr std::size_t MaxDatagram = 1536;
/// An info reply shorter than this does not reach its platform code and is dropped.
constexpr std::size_t MinInfoReply = 50;

enum Command : std::uint16_t
{
    ScanRequest = 0x10,
    InfoReply = 0x11,
    Connect = 0x20,
    ConnectAccepted = 0x21,
    Disconnect = 0x30,
    DisconnectAccepted = 0x31,
    IpSettings = 0x88,
    Erase = 0x140,
    EraseDone = 0x141,
    EraseDoneAlt = 0x142,
    WriteBlock = 0x250,
    BlockAccepted = 0x251,
    BlockAcceptedAlt = 0x252,
};

std::array<std::uint8_t, 8> BuildScanRequest();
/// target: written first octet first.
std::array<std::uint8_t, 12> BuildConnect(std::uint32_t target);
std::array<std::uint8_t, 12> BuildDisconnect(std::uint32_t target);
/// The erase parameter as it stands in the image (its bytes 36 to 39).
std::array<std::uint8_t, 12> BuildErase(std::array<std::uint8_t, 4> parameter);
/// The 256 image bytes at offset (zero past the image's end), numbered offset / 256 + 2.
std::array<std::uint8_t, 526> BuildBlock(std::span<const std::uint8_t> image, std::size_t offset);
/// address, mask and gateway in table order (first octet in the lowest byte), as the IP
/// settings dialog parses them; 0 for a dynamic configuration.
std::array<std::uint8_t, 282> BuildIpSettings(std::uint16_t serial, std::uint16_t platform,
                                              std::uint32_t address, std::uint32_t mask,
                                              std::uint32_t gateway);

/// The command of a datagram with a valid header, or nothing.
std::optional<std::uint16_t> ReplyCommand(std::span<const std::uint8_t> datagram);

/// The fields of an info reply (0x11). Texts are the raw single-byte texts of the wire.
struct InfoReplyFields
{
    std::string name;
    std::uint16_t serial = 0;
    std::uint32_t mask = 0;
    std::uint16_t platform = 0;
    /// The platform code's two bytes as they stand (compared with the image).
    std::array<std::uint8_t, 2> platformBytes{};
    /// The firmware version with a leading 0x55 0xAA taken off.
    std::string firmware;
    /// The firmware field starts with 0xFF: the device holds no firmware.
    bool noFirmware = false;
    /// 0 when the datagram is shorter than 186 bytes.
    std::uint32_t gateway = 0;
};

/// The info reply's fields, read within the datagram only; nothing when it is not a valid
/// 0x11 of at least MinInfoReply bytes.
std::optional<InfoReplyFields> ParseInfoReply(std::span<const std::uint8_t> datagram);

/// "a.b.c.d" of a host-order address.
std::string AddressText(std::uint32_t address);
} // namespace kbUpdate
