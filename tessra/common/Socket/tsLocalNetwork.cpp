/*
 * Reads the adapter table into address lists and keeps the broadcast list that threads share. The
 * table's rows are in host order, so the two listing functions swap each address into the caller's
 * array, and GetLocalHostOrderAddresses swaps it back. The broadcast list is swapped whole under a
 * mutex, while readers work on the pointer they took.
 */
#include "Socket/tsLocalNetwork.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include <arpa/inet.h>

#include "platform/AdapterTable.h"

tsBroadcastAddressList gBroadcastAddresses;

std::string IpToString(std::uint32_t hostOrderAddress)
{
    // The longest text, four three-digit octets with three dots, is 15 characters plus the
    // terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", (hostOrderAddress >> 24) & 0xFFu,
                  (hostOrderAddress >> 16) & 0xFFu, (hostOrderAddress >> 8) & 0xFFu,
                  hostOrderAddress & 0xFFu);
    return text;
}

std::size_t GetLocalIpAddresses(std::span<std::uint32_t> addresses)
{
    std::fill(addresses.begin(), addresses.end(), 0u);
    if (addresses.empty())
    {
        return 0;
    }
    const auto table = platform::GetAdapterTable();
    // The cap counts table rows, not results: with room for 2 and loopback in the first row, at
    // most one address is written.
    const std::size_t rows = std::min(addresses.size(), table.size());
    std::size_t written = 0;
    for (std::size_t i = 0; i < rows; ++i)
    {
        // Loopback is no place for multicast memberships.
        if (table[i].loopback || table[i].address == INADDR_LOOPBACK)
        {
            continue;
        }
        // written trails i once a loopback row is skipped, so the results stay packed at the
        // front.
        addresses[written++] = htonl(table[i].address);
    }
    return written;
}

std::vector<std::uint32_t> GetLocalHostOrderAddresses()
{
    std::array<std::uint32_t, 32> table{};
    const std::size_t n = GetLocalIpAddresses(table);
    std::vector<std::uint32_t> addresses;
    addresses.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        addresses.push_back(ntohl(table[i]));
    }
    return addresses;
}

std::vector<std::string> GetAdapterAddresses(std::span<std::uint32_t> addresses,
                                             std::span<std::uint32_t> masks)
{
    std::fill(addresses.begin(), addresses.end(), 0u);
    std::fill(masks.begin(), masks.end(), 0u);
    std::vector<std::string> names;
    if (addresses.empty())
    {
        return names;
    }
    // The table holds one row per address, ordered by interface, then address: the first row
    // of an interface is its first address.
    for (const auto& row : platform::GetAdapterTable())
    {
        if (names.size() >= addresses.size())
        {
            break;
        }
        // An interface with several addresses has several rows; matching on the name keeps only
        // its first.
        if (row.loopback || std::find(names.begin(), names.end(), row.name) != names.end())
        {
            continue;
        }
        const std::size_t i = names.size();
        names.push_back(row.name);
        addresses[i] = htonl(row.address);
        // masks may be shorter than addresses or empty; adapters beyond its end are still listed,
        // without a mask.
        if (i < masks.size())
        {
            masks[i] = htonl(row.mask);
        }
    }
    return names;
}

tsBroadcastAddressList::tsBroadcastAddressList() : m_List(std::make_shared<const List>()) {}

std::shared_ptr<const tsBroadcastAddressList::List> tsBroadcastAddressList::Snapshot() const
{
    std::lock_guard lock(m_Mutex);
    return m_List;
}

bool tsBroadcastAddressList::Publish(List addresses)
{
    // The list is built before locking, so readers wait only for the comparison and the pointer
    // swap.
    auto fresh = std::make_shared<const List>(std::move(addresses));
    std::lock_guard lock(m_Mutex);
    // Must come before the move, which leaves fresh null. Order counts: the same texts rearranged
    // are a change.
    const bool changed = *fresh != *m_List;
    m_List = std::move(fresh);
    return changed;
}

bool tsBroadcastAddressList::Contains(const std::string& address) const
{
    // Holding the pointer in a local keeps this list alive through the search, even if Publish
    // replaces it meanwhile.
    const auto list = Snapshot();
    return std::find(list->begin(), list->end(), address) != list->end();
}

std::vector<std::uint32_t> tsBroadcastAddressList::Numbers() const
{
    std::vector<std::uint32_t> numbers;
    for (const auto& text : *Snapshot())
    {
        std::uint32_t value = 0;
        if (platform::ParseIpv4(text, value))
        {
            numbers.push_back(value);
        }
    }
    return numbers;
}
