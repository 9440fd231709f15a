#pragma once
// The local IPv4 adapter table (what the programs read from the system's adapter list).
// Safe to call from any thread; each call reads the table afresh.
#include <cstdint>
#include <string>
#include <vector>

namespace platform
{
struct AdapterAddress
{
    std::string name;        ///< interface name, shown where the programs show a description
    unsigned index = 0;      ///< interface index of the system
    std::uint32_t address = 0;   ///< IPv4 address, host byte order
    std::uint32_t mask = 0;      ///< net mask, host byte order
    std::uint32_t broadcast = 0; ///< directed broadcast, host byte order
    bool up = false;
    bool loopback = false;
    bool supportsBroadcast = false;
    bool supportsMulticast = false;
    std::string mac;         ///< "aa:bb:cc:dd:ee:ff", empty when the system has none

    bool operator==(const AdapterAddress&) const = default;
};

/// Every IPv4 address of every interface, ordered by interface index, then address.
/// Loopback is included and flagged; callers skip it where they want real networks.
std::vector<AdapterAddress> GetAdapterTable();

/// Dotted text of a host-order address ("198.18.0.1").
std::string Ipv4ToString(std::uint32_t address);

/// Parses dotted text strictly (four decimal parts 0..255); false on anything else.
bool ParseIpv4(const std::string& text, std::uint32_t& address);
} // namespace platform
