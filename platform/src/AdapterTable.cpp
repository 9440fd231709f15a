/*
 * Lists the IPv4 addresses of the machine's interfaces and converts such addresses to and from
 * dotted text. One getifaddrs list is walked twice: link-layer entries first give the hardware
 * addresses by interface name, then each IPv4 entry becomes a row that looks its own up. Addresses
 * are turned to host byte order on the way in, the form both text functions work with.
 */
#include "platform/AdapterTable.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netpacket/packet.h>

namespace platform
{
// An interface with several IPv4 addresses gives one row per address, one with none gives no row.
// When the system query fails the table is empty.
std::vector<AdapterAddress> GetAdapterTable()
{
    std::vector<AdapterAddress> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
    {
        return out;
    }
    std::map<std::string, std::string> macs;
    for (ifaddrs* it = list; it != nullptr; it = it->ifa_next)
    {
        if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != AF_PACKET)
        {
            continue;
        }
        const auto* ll = reinterpret_cast<const sockaddr_ll*>(it->ifa_addr);
        // Other lengths do not fit the text form: 18 characters hold six hex pairs, five colons
        // and the NUL.
        if (ll->sll_halen == 6)
        {
            char buf[18];
            std::snprintf(buf, sizeof buf, "%02x:%02x:%02x:%02x:%02x:%02x", ll->sll_addr[0],
                          ll->sll_addr[1], ll->sll_addr[2], ll->sll_addr[3], ll->sll_addr[4],
                          ll->sll_addr[5]);
            macs[it->ifa_name] = buf;
        }
    }
    for (ifaddrs* it = list; it != nullptr; it = it->ifa_next)
    {
        if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != AF_INET)
        {
            continue;
        }
        AdapterAddress a;
        a.name = it->ifa_name;
        a.index = if_nametoindex(it->ifa_name);
        a.address = ntohl(reinterpret_cast<const sockaddr_in*>(it->ifa_addr)->sin_addr.s_addr);
        if (it->ifa_netmask != nullptr)
        {
            a.mask = ntohl(reinterpret_cast<const sockaddr_in*>(it->ifa_netmask)->sin_addr.s_addr);
        }
        a.up = (it->ifa_flags & IFF_UP) != 0;
        a.loopback = (it->ifa_flags & IFF_LOOPBACK) != 0;
        a.supportsBroadcast = (it->ifa_flags & IFF_BROADCAST) != 0;
        a.supportsMulticast = (it->ifa_flags & IFF_MULTICAST) != 0;
        if (a.supportsBroadcast && it->ifa_broadaddr != nullptr)
        {
            a.broadcast =
                ntohl(reinterpret_cast<const sockaddr_in*>(it->ifa_broadaddr)->sin_addr.s_addr);
        }
        else
        {
            a.broadcast = a.address | ~a.mask;
        }
        if (auto m = macs.find(a.name); m != macs.end())
        {
            a.mac = m->second;
        }
        out.push_back(a);
    }
    freeifaddrs(list);
    // Ordered by interface index, then address, so the result does not hang on the order in which
    // the system listed them.
    std::stable_sort(out.begin(), out.end(), [](const AdapterAddress& x, const AdapterAddress& y) {
        return x.index != y.index ? x.index < y.index : x.address < y.address;
    });
    return out;
}

std::string Ipv4ToString(std::uint32_t address)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", (address >> 24) & 0xFF, (address >> 16) & 0xFF,
                  (address >> 8) & 0xFF, address & 0xFF);
    return buf;
}

// Takes exactly four decimal parts with single dots between them and nothing around them; address
// is written only on success.
bool ParseIpv4(const std::string& text, std::uint32_t& address)
{
    std::uint32_t result = 0;
    int parts = 0;
    std::size_t i = 0;
    while (parts < 4)
    {
        if (i >= text.size() || text[i] < '0' || text[i] > '9')
        {
            return false;
        }
        unsigned value = 0;
        std::size_t digits = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        {
            value = value * 10 + static_cast<unsigned>(text[i] - '0');
            // Tested at each digit, so value cannot overflow: 007 reads as 7, while 256 and 0007
            // are refused.
            if (++digits > 3 || value > 255)
            {
                return false;
            }
            ++i;
        }
        result = (result << 8) | value;
        ++parts;
        if (parts < 4)
        {
            if (i >= text.size() || text[i] != '.')
            {
                return false;
            }
            ++i;
        }
    }
    if (i != text.size())
    {
        return false;
    }
    address = result;
    return true;
}
} // namespace platform
