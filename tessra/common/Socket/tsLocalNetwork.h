#pragma once
// The host's IPv4 configuration as the transport needs it, and the process-wide list of
// broadcast addresses that broadcast sends walk.
//
// The free functions hold no state and ask the system afresh on every call; any thread may
// call them. Two 32-bit address forms are in use: "host order" (first octet in the most
// significant byte) and "table order" (the octets in memory in written order, so on this
// little-endian target the first octet is the least significant byte). The two listing
// functions fill table order; convert with ntohl where host order is needed.
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

/// "a.b.c.d" of a host-order address, most significant byte first.
std::string IpToString(std::uint32_t hostOrderAddress);

/// Fills addresses (its size is the capacity) with the host's IPv4 addresses in table order
/// and returns how many were written. Every entry is zeroed first. At most as many table rows
/// as the capacity are looked at, and loopback rows among them are skipped.
std::size_t GetLocalIpAddresses(std::span<std::uint32_t> addresses);

/// GetLocalIpAddresses over a table of up to 32 rows, in host order.
std::vector<std::uint32_t> GetLocalHostOrderAddresses();

/// One entry per adapter visited (at most addresses.size()): its description, which on this
/// system is the interface name. Entry i of addresses (and of masks, when given) gets the
/// adapter's first IPv4 address (and its mask) in table order. Loopback interfaces are not
/// adapters here. Both arrays are zeroed first; a failed query gives an empty list.
std::vector<std::string> GetAdapterAddresses(std::span<std::uint32_t> addresses,
                                             std::span<std::uint32_t> masks = {});

/// The broadcast address texts in send order. Rebuilt on the user-interface thread, read from
/// any thread: a rebuild publishes a new immutable list whole, so a reader never sees a list
/// half built, and a snapshot stays valid while it is held.
class tsBroadcastAddressList
{
public:
    using List = std::vector<std::string>;

    tsBroadcastAddressList();

    /// The current list; cheap, and safe to walk while a rebuild goes on.
    std::shared_ptr<const List> Snapshot() const;

    /// Replaces the list; true when it differs from the previous one (count or any entry).
    bool Publish(List addresses);

    bool Contains(const std::string& address) const;

    /// Host-order values of the current texts (those that parse), in list order.
    std::vector<std::uint32_t> Numbers() const;

private:
    mutable std::mutex m_Mutex;
    std::shared_ptr<const List> m_List;
};

/// The process-wide list; empty at program start.
extern tsBroadcastAddressList gBroadcastAddresses;
