#include "Socket/tsAcnSocket.h"

#include "Protocol/tsSacnCodec.h"

namespace
{
constexpr std::uint32_t Loopback = 0x7F000001u;
}

tsAcnSocket::tsAcnSocket(std::vector<std::uint32_t> localAddresses)
    : m_socket(std::make_unique<tsStandardBaseSocket>(Id)),
      m_localAddresses(std::move(localAddresses))
{
    m_socket->Init(tsSacnCodec::Port, tsSacnCodec::Port, true, true);
    m_socket->SetMulticastTtl(1);
}

tsAcnSocket::tsAcnSocket(std::unique_ptr<platform::DatagramSocket> transport,
                         std::vector<std::uint32_t> localAddresses)
    : m_socket(std::make_unique<tsStandardBaseSocket>(std::move(transport), Id)),
      m_localAddresses(std::move(localAddresses))
{
    m_socket->Init(tsSacnCodec::Port, tsSacnCodec::Port, true, true);
}

tsAcnSocket::~tsAcnSocket() = default;

void tsAcnSocket::SetLocalAddresses(std::vector<std::uint32_t> localAddresses)
{
    std::lock_guard lock(m_mutex);
    m_localAddresses = std::move(localAddresses);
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
    std::lock_guard lock(m_mutex);
    return m_members.size();
}

std::size_t tsAcnSocket::MembershipSockets() const
{
    std::lock_guard lock(m_mutex);
    return m_extra.size();
}

tsStandardBaseSocket* tsAcnSocket::SocketWithRoom()
{
    for (std::size_t i = 0; i < m_extra.size(); ++i)
    {
        if (m_extraCount[i] < GroupsPerSocket)
        {
            return m_extra[i].get();
        }
    }
    auto s = std::make_unique<tsStandardBaseSocket>(Id);
    if (!s->Init(0, tsSacnCodec::Port, true, false))
    {
        return nullptr;
    }
    m_extra.push_back(std::move(s));
    m_extraCount.push_back(0);
    return m_extra.back().get();
}

bool tsAcnSocket::ChangeMembership(std::uint32_t universe, bool join)
{
    if (universe < tsSacnCodec::MinUniverse || universe > tsSacnCodec::MaxUniverse)
    {
        return false;
    }
    std::lock_guard lock(m_mutex);
    const std::uint32_t group = tsSacnCodec::UniverseGroup(static_cast<std::uint16_t>(universe));
    bool all = true;
    for (std::uint32_t address : m_localAddresses)
    {
        if (address == 0 || address == Loopback)
        {
            continue;
        }
        const auto key = std::make_pair(group, address);
        const auto it = m_members.find(key);
        if (join)
        {
            if (it != m_members.end())
            {
                continue;
            }
            tsStandardBaseSocket* s = SocketWithRoom();
            if (s == nullptr || !s->JoinGroup(group, address))
            {
                all = false;
                continue;
            }
            std::size_t index = 0;
            while (m_extra[index].get() != s)
            {
                ++index;
            }
            ++m_extraCount[index];
            m_members.emplace(key, index);
        }
        else
        {
            if (it == m_members.end())
            {
                continue;
            }
            if (!m_extra[it->second]->LeaveGroup(group, address))
            {
                all = false;
            }
            --m_extraCount[it->second];
            m_members.erase(it);
        }
    }
    return all;
}
