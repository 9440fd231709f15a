/*
 * Joins and leaves the multicast groups of sACN universes on the host's local addresses. A join
 * looks up the group and address in m_Members, takes a socket from SocketWithRoom, and records its
 * index with a rising join number. A leave follows that index back, since a group must be left on
 * the socket that joined it. After construction, the membership tables and the address list are
 * used under m_Mutex, which SocketWithRoom and Leave expect to be held already.
 */
#include "Socket/tsAcnSocket.h"

#include <algorithm>

#include "Protocol/tsSacnCodec.h"

namespace
{
constexpr std::uint32_t Loopback = 0x7F000001u;
}

tsAcnSocket::tsAcnSocket(std::vector<std::uint32_t> localAddresses)
    : m_Socket(std::make_unique<tsStandardBaseSocket>(Id)),
      m_LocalAddresses(std::move(localAddresses))
{
    m_Socket->Init(tsSacnCodec::Port, tsSacnCodec::Port, true, true);
    m_MulticastTtlFailed = !m_Socket->SetMulticastTtl(1);
}

tsAcnSocket::tsAcnSocket(std::unique_ptr<platform::DatagramSocket> transport,
                         std::vector<std::uint32_t> localAddresses)
    : m_Socket(std::make_unique<tsStandardBaseSocket>(std::move(transport), Id)),
      m_LocalAddresses(std::move(localAddresses))
{
    // No time-to-live is set on a transport handed in, so MulticastTtlFailed stays false here.
    m_Socket->Init(tsSacnCodec::Port, tsSacnCodec::Port, true, true);
}

tsAcnSocket::~tsAcnSocket() = default;

void tsAcnSocket::SetLocalAddresses(std::vector<std::uint32_t> localAddresses)
{
    std::lock_guard lock(m_Mutex);
    m_LocalAddresses = std::move(localAddresses);
}

bool tsAcnSocket::JoinUniverse(std::uint32_t universe)
{
    return ChangeMembership(universe, true);
}

bool tsAcnSocket::LeaveUniverse(std::uint32_t universe)
{
    return ChangeMembership(universe, false);
}

std::size_t tsAcnSocket::Memberships() const
{
    std::lock_guard lock(m_Mutex);
    return m_Members.size();
}

std::size_t tsAcnSocket::MembershipSockets() const
{
    std::lock_guard lock(m_Mutex);
    return static_cast<std::size_t>(
        std::count_if(m_Extra.begin(), m_Extra.end(), [](const auto& s) { return s != nullptr; }));
}

std::size_t tsAcnSocket::SocketWithRoom()
{
    // The size stands for "no empty slot seen". With slots {20 groups, null, 5 groups} the loop
    // returns 2 and makes no socket; with {20, null, 20} it ends with freeSlot 1, and the new
    // socket goes there.
    std::size_t freeSlot = m_Extra.size();
    for (std::size_t i = 0; i < m_Extra.size(); ++i)
    {
        if (m_Extra[i] == nullptr)
        {
            freeSlot = std::min(freeSlot, i);
        }
        else if (m_ExtraCount[i] < GroupsPerSocket)
        {
            return i;
        }
    }
    auto s = std::make_unique<tsStandardBaseSocket>(Id);
    if (!s->Init(0, tsSacnCodec::Port, true, false))
    {
        return NoSocket;
    }
    // Slots are added or refilled but not removed, because each Member holds an index into m_Extra
    // that must keep meaning the same socket.
    if (freeSlot == m_Extra.size())
    {
        m_Extra.push_back(nullptr);
        m_ExtraCount.push_back(0);
    }
    m_Extra[freeSlot] = std::move(s);
    m_ExtraCount[freeSlot] = 0;
    return freeSlot;
}

bool tsAcnSocket::ChangeMembership(std::uint32_t universe, bool join)
{
    // Checked before the cast to 16 bits below, which would turn 65537 into 1 and pick another
    // universe's group.
    if (universe < tsSacnCodec::MinUniverse || universe > tsSacnCodec::MaxUniverse)
    {
        return false;
    }
    std::lock_guard lock(m_Mutex);
    const std::uint32_t group = tsSacnCodec::UniverseGroup(static_cast<std::uint16_t>(universe));
    bool all = true;
    for (std::uint32_t address : m_LocalAddresses)
    {
        if (address == 0 || address == Loopback)
        {
            continue;
        }
        const auto key = std::make_pair(group, address);
        const auto it = m_Members.find(key);
        if (join)
        {
            // A membership already held counts as success, so a join repeated after
            // SetLocalAddresses asks the system only for the new addresses.
            if (it != m_Members.end())
            {
                continue;
            }
            const std::size_t index = SocketWithRoom();
            if (index == NoSocket || !m_Extra[index]->JoinGroup(group, address))
            {
                all = false;
                continue;
            }
            ++m_ExtraCount[index];
            m_Members.emplace(key, Member{index, ++m_Joins});
        }
        else if (it != m_Members.end() && !Leave(it))
        {
            all = false;
        }
    }
    return all;
}

bool tsAcnSocket::Leave(std::map<MemberKey, Member>::iterator member)
{
    const std::size_t index = member->second.socket;
    const bool left = m_Extra[index]->LeaveGroup(member->first.first, member->first.second);
    // An emptied socket goes, so a show that shrank holds no idle sockets.
    if (--m_ExtraCount[index] == 0)
    {
        m_Extra[index].reset();
    }
    // The record goes even when the system refused the leave, in step with the count already
    // lowered. Erasing from a std::map keeps the other iterators valid, which LeaveUniverses needs
    // for the list it is working through.
    m_Members.erase(member);
    return left;
}

void tsAcnSocket::LeaveUniverses(const std::vector<std::uint32_t>& universes)
{
    std::lock_guard lock(m_Mutex);
    std::vector<std::map<MemberKey, Member>::iterator> going;
    for (std::uint32_t universe : universes)
    {
        if (universe < tsSacnCodec::MinUniverse || universe > tsSacnCodec::MaxUniverse)
        {
            continue;
        }
        const std::uint32_t group =
            tsSacnCodec::UniverseGroup(static_cast<std::uint16_t>(universe));
        for (std::uint32_t address : m_LocalAddresses)
        {
            const auto it = m_Members.find(std::make_pair(group, address));
            if (it != m_Members.end())
            {
                going.push_back(it);
            }
        }
    }
    // Join numbers are unique, so equal iterators land side by side, as std::unique needs: joins
    // 3, 7, 7, 5 sort to 7, 7, 5, 3 and leave as 7, 5, 3.
    std::sort(going.begin(), going.end(),
              [](const auto& a, const auto& b) { return a->second.joined > b->second.joined; });
    // A universe the show holds twice is left once.
    going.erase(std::unique(going.begin(), going.end()), going.end());
    for (const auto& member : going)
    {
        Leave(member);
    }
}
