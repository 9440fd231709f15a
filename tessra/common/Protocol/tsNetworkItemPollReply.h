#pragma once
// The fields of an Art-Net poll reply that device discovery reads, taken from a copy of the
// reply. Pure; any thread.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

struct tsNetworkItemPollReply
{
    static constexpr std::size_t MinSize = 207; ///< up to the end of the MAC

    std::uint8_t netSwitch = 0;
    std::uint8_t subSwitch = 0;
    int oemCode = 0;
    std::string shortName; ///< raw bytes, at most 17
    std::string longName;  ///< raw bytes, at most 63
    std::array<std::uint8_t, 4> swIn{};
    std::array<std::uint8_t, 4> swOut{};
    std::uint16_t numPorts = 0;
    std::array<std::uint8_t, 4> portTypes{};
    std::uint32_t macLow = 0;  ///< MAC bytes 2-5, big-endian
    std::uint32_t macHigh = 0; ///< MAC bytes 0-1, big-endian
    /// Art-Net 4's BindIndex: 0 (older nodes, or a reply too short to carry it) or 1 for the
    /// root device, above 1 for the further replies of a node with more than four ports.
    std::uint8_t bindIndex = 0;
    /// Replies of bound devices above this bind index add ports to the root's item only.
    static constexpr std::uint8_t MaxShownBindIndex = 2;

    /// The 15-bit address of each of the reply's output ports that RDM can reach: the ports
    /// up to NumPorts whose PortTypes say they output DMX; -1 for the others.
    std::array<int, 4> RdmPortAddresses() const;
    /// False for a reply shorter than the fields read (it is dropped).
    static bool Parse(std::span<const std::uint8_t> reply, tsNetworkItemPollReply& out);
    /// The brand tokens of the maker and its brands, looked for anywhere in the long name.
    static bool HasBrandToken(const std::string& longName);
    /// The number after "ID:" (blanks allowed before it, stops at a non-digit); 0 when there
    /// is no "ID:" or no digit.
    static long DeviceId(const std::string& longName);
};
