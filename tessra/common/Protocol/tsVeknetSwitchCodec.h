#pragma once
// The maker's switch datagrams, as the switch models read and fill them: the reply framing
// (code, port, block index), the global settings of the V2 settings packet and of the Zel
// configuration block (same offsets; the block adds the intensities and the units' port
// counts), the unit information reply, the port status list, the link report and the cable
// test result. Pure functions; a field the datagram does not reach reads as 0.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

enum class tsVeknetSwitchError
{
    None,
    TooShort, ///< shorter than the fields the datagram must carry
};

/// The framing of any device reply: opcode at 6-7, the device port at 8, the block index at 9.
struct tsSwitchReply
{
    std::uint16_t opcode = 0;
    std::uint8_t code = 0;  ///< the opcode's low byte, the request it answers
    bool accepted = false;  ///< the opcode's top nibble is 4 (a password check passed)
    std::uint8_t port = 0;  ///< 0 when the reply ends before byte 8
    std::uint8_t block = 0; ///< 0 when the reply ends before byte 9
    bool hasPort = false;
    bool hasBlock = false;
};

/// What the V2 settings packet and the Zel configuration block share, and what the block adds.
struct tsSwitchGlobals
{
    std::string name;      ///< UTF-8 of the 16-byte Windows-1252 field at 8
    std::uint8_t lock = 0; ///< 0 the device has no lock, 1 unlocked, 2 locked
    std::uint8_t portCount = 0;
    std::uint16_t backlight = 0; ///< little-endian, as the control VLAN
    std::uint16_t controlVlan = 0;
    std::string version; ///< UTF-8 of the 32-byte field at 32
    // Zel configuration block only.
    std::uint8_t backlightIntensity = 0;
    std::uint8_t ledsIntensity = 0;
    /// The port count of each unit slot (four bits each).
    std::array<std::uint8_t, 16> unitPortCounts{};
};

/// The unit information reply of a Zel switch: unit 0 the switch itself.
struct tsSwitchUnitInfo
{
    std::uint8_t unit = 0;
    std::array<std::uint8_t, 4> address{};
    std::string version; ///< UTF-8, cut where the reply ends
};

/// A link report (opcode 0x11) as the switches read it past the socket's fields.
struct tsSwitchLinkReport
{
    std::uint8_t count = 0;
    std::vector<std::uint8_t> states; ///< every byte from 44 to the end
};

/// The cable test result of a Dov switch.
struct tsSwitchCableTest
{
    std::uint8_t port = 0;
    std::uint16_t tx = 0;
    std::uint16_t rx = 0;
};

class tsVeknetSwitchCodec
{
public:
    static constexpr std::size_t NameAt = 8;
    static constexpr std::size_t NameBytes = 16;
    static constexpr std::size_t LockAt = 26;
    static constexpr std::size_t PortCountAt = 27;
    static constexpr std::size_t BacklightAt = 28;
    static constexpr std::size_t ControlVlanAt = 30;
    static constexpr std::size_t VersionAt = 32;
    static constexpr std::size_t VersionBytes = 32;
    /// The V2 settings reply's global part ends here.
    static constexpr std::size_t GlobalsEnd = 64;
    static constexpr std::size_t BacklightIntensityAt = 64;
    static constexpr std::size_t LedsIntensityAt = 65;
    static constexpr std::size_t UnitCountsAt = 1346;
    static constexpr std::size_t ZelBlockSize = 1354;
    static constexpr std::size_t UnitInfoAddressAt = 8;
    static constexpr std::size_t UnitInfoUnitAt = 18;
    static constexpr std::size_t UnitInfoVersionAt = 24;
    static constexpr std::size_t UnitInfoVersionBytes = 32;
    static constexpr std::size_t StatusCountAt = 8;
    static constexpr std::size_t StatusPortAt = 37;
    static constexpr std::size_t StatusEntrySize = 28;
    static constexpr std::size_t ReportCountAt = 43;
    static constexpr std::size_t ReportStatesAt = 44;
    static constexpr std::size_t CableTestTxAt = 10;
    static constexpr std::size_t CableTestRxAt = 12;
    static constexpr std::size_t PortAt = 8;

    /// TooShort under 8 bytes (the reply is then all zeros).
    static tsVeknetSwitchError ParseReply(std::span<const std::uint8_t> data, tsSwitchReply& reply);
    /// The reply's framing; zeros for a datagram shorter than 8 bytes.
    static tsSwitchReply Reply(std::span<const std::uint8_t> data);

    /// The V2 settings' globals: TooShort under 64 bytes.
    static tsVeknetSwitchError ParseGlobals(std::span<const std::uint8_t> data,
                                            tsSwitchGlobals& globals);
    /// The Zel configuration block: TooShort under 1354 bytes.
    static tsVeknetSwitchError ParseZelBlock(std::span<const std::uint8_t> data,
                                             tsSwitchGlobals& globals);
    /// Writes name (Windows-1252, cut to 16 bytes), lock, port count and backlight; with zel
    /// also the two intensities. False when the packet is too short for them.
    static bool WriteGlobals(std::span<std::uint8_t> packet, const tsSwitchGlobals& globals,
                             bool zel);

    /// TooShort when the reply ends before the unit byte (18).
    static tsVeknetSwitchError ParseUnitInfo(std::span<const std::uint8_t> data,
                                             tsSwitchUnitInfo& info);
    /// The device ports the entries of a port status list name, as far as the list reaches;
    /// TooShort when it ends before the count (8).
    static tsVeknetSwitchError ParseStatusPorts(std::span<const std::uint8_t> data,
                                                std::vector<std::uint8_t>& ports);
    /// TooShort when it ends before the count (43).
    static tsVeknetSwitchError ParseLinkReport(std::span<const std::uint8_t> data,
                                               tsSwitchLinkReport& report);
    /// TooShort when it ends before the RX field (12-13).
    static tsVeknetSwitchError ParseCableTest(std::span<const std::uint8_t> data,
                                              tsSwitchCableTest& test);
    /// The port byte (8) of a request; false when the request is too short.
    static bool WritePort(std::span<std::uint8_t> request, std::uint8_t port);
    /// The unit byte (18) of a unit information request.
    static bool WriteUnitInfoUnit(std::span<std::uint8_t> request, std::uint8_t unit);
};
