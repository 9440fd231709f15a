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
    Identify = 0x40,
    MacAndSerial = 0x80,
    MacAndSerialDone = 0x81,
    MacAndSerialFailed = 0x82,
    IpSettings = 0x88,
    Erase = 0x140,
    EraseDone = 0x141,
    EraseDoneAlt = 0x142,
    WriteBlock = 0x250,
    BlockAccepted = 0x251,
    BlockAcceptedAlt = 0x252,
    ScreenRequest = 0xF10,
    ScreenReply = 0xF11,
};

/// The identify time the updater always asks for.
constexpr std::uint16_t IdentifyTime = 5000;
/// A screen reply's pixels start here; its two colour entries follow at ScreenColours.
constexpr std::size_t ScreenPixels = 16;
constexpr std::size_t ScreenColours = 1040;
constexpr std::size_t MinScreenReply = 1048;
/// The largest pixel array a saved screen image may have.
constexpr std::size_t MaxScreenBitmap = 2048;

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

/// Asks the device named by serial and platform to show itself for time.
std::array<std::uint8_t, 14> BuildIdentify(std::uint16_t serial, std::uint16_t platform,
                                           std::uint16_t time = IdentifyTime);
/// Programs a new MAC address (first octet first) and serial number into a device of platform.
std::array<std::uint8_t, 136> BuildMacAndSerial(std::array<std::uint8_t, 6> mac,
                                                std::uint16_t serial, std::uint16_t platform);
std::array<std::uint8_t, 8> BuildScreenRequest();

/// The command of a datagram with a valid header, or nothing.
std::optional<std::uint16_t> ReplyCommand(std::span<const std::uint8_t> datagram);

/// The fields of an info reply (0x11). Texts are the raw single-byte texts of the wire.
struct InfoReplyFields
{
    std::string name;
    std::uint16_t serial = 0;
    std::uint32_t mask = 0;
    /// The address set in the device (offset 40, host order); 0 for dynamic addressing.
    std::uint32_t configuredAddress = 0;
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

/// The info reply's fields, read within the datagram only (a field past its end is empty or
/// 0); nothing when it is not a valid 0x11 of at least minimum bytes.
std::optional<InfoReplyFields> ParseInfoReply(std::span<const std::uint8_t> datagram,
                                              std::size_t minimum = MinInfoReply);

/// A screen image reply (0x0F11): the pixels in pages of eight rows, one byte per column and
/// page (bit k for row 8 x page + k), and the colour entries for bit 0 and bit 1.
struct ScreenReplyFields
{
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::span<const std::uint8_t> pixels;
    std::array<std::uint8_t, 8> colours{};
};

/// Nothing unless the reply is at least MinScreenReply bytes, its pixels lie within it and
/// its bitmap fits MaxScreenBitmap bytes. The pixels view the datagram.
std::optional<ScreenReplyFields> ParseScreenReply(std::span<const std::uint8_t> datagram);

/// "a.b.c.d" of a host-order address.
std::string AddressText(std::uint32_t address);
} // namespace kbUpdate
