/*
 * Broadcasts the station's polls, universe and VLAN lists and chat, and sorts the datagrams that
 * arrive. ReadPackets drains the socket through HandleDatagram, which filters by sender and
 * header, answers list requests, passes chat to the hooks and leaves other opcodes to the router.
 * Outgoing packets pass through SendToDevice, where successes and failures are counted. Open comes
 * before reading, since it stores the own addresses that the filter compares with.
 */
#include "Socket/tsVeknetSocket.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <pwd.h>
#include <unistd.h>

#include "Object/kbObject.h"
#include "Socket/tsLocalNetwork.h"
#include "Socket/tsVeknetRouter.h"

namespace
{
constexpr std::uint32_t LocalHost = 0x7F000001u;
}

tsVeknetSocket::tsVeknetSocket(Notify notify) : tsBaseSocket(std::move(notify), Id) {}

tsVeknetSocket::tsVeknetSocket(std::unique_ptr<platform::DatagramSocket> transport, Notify notify)
    : tsBaseSocket(std::move(transport), std::move(notify), Id)
{
}

tsVeknetSocket::~tsVeknetSocket()
{
    // Done here, while the hooks and cached lists of this class still exist; the base destructor
    // runs after they are gone.
    Close();
}

bool tsVeknetSocket::Open()
{
    return Open(GetLocalHostOrderAddresses());
}

bool tsVeknetSocket::Open(std::vector<std::uint32_t> ownAddresses)
{
    if (!Init(Port, Port, true))
    {
        return false;
    }
    m_OwnAddresses = std::move(ownAddresses);
    return true;
}

void tsVeknetSocket::SetBlocked(bool blocked)
{
    // HandleDatagram drops what arrives while this is set, but the datagrams are still read, so
    // they do not pile up in the socket. The send methods here do not look at it.
    m_Blocked = blocked;
    DebugPrint(blocked ? "Socket Block On!\n" : "Socket Block Off!\n");
}

std::vector<std::string> tsVeknetSocket::BroadcastAddresses() const
{
    // A hook replaces the shared list altogether, even when it returns no addresses.
    if (m_Hooks.broadcastAddresses)
    {
        return m_Hooks.broadcastAddresses();
    }
    if (const auto list = gBroadcastAddresses.Snapshot())
    {
        return *list;
    }
    // With no addresses a broadcast sends nothing and reports success.
    return {};
}

bool tsVeknetSocket::Broadcast(std::span<const std::uint8_t> packet)
{
    return BroadcastTo(packet, BroadcastAddresses());
}

bool tsVeknetSocket::BroadcastTo(std::span<const std::uint8_t> packet,
                                 const std::vector<std::string>& addresses)
{
    // Every address is tried; one unreachable network does not stop the others.
    bool all = true;
    for (const std::string& address : addresses)
    {
        // The send stands left of the &&; the other way round, the first failure would skip all
        // later addresses.
        all = SendToDevice(packet, address) && all;
    }
    return all;
}

bool tsVeknetSocket::SendToDevice(std::span<const std::uint8_t> packet, std::uint32_t address)
{
    if (SendTo(packet, address))
    {
        // Counted per address: a poll that reaches three networks adds 3 here and 1 to m_Polls.
        ++m_Sent;
        return true;
    }
    ++m_Failed;
    return false;
}

bool tsVeknetSocket::SendToDevice(std::span<const std::uint8_t> packet, const std::string& address)
{
    if (SendTo(packet, address))
    {
        ++m_Sent;
        return true;
    }
    ++m_Failed;
    return false;
}

bool tsVeknetSocket::SendPoll()
{
    ++m_Polls;
    return Broadcast(tsVeknetCodec::BuildPoll());
}

// The opcode is not part of the comparison, so a ListPackets must serve one opcode only; universes
// and VLANs have their own.
bool tsVeknetSocket::SendList(std::uint16_t opcode, std::span<const tsVeknetListRecord> records,
                              ListPackets& last)
{
    // The lists go out every few seconds and rarely change: the datagrams of the last list are
    // sent again while its records are the same.
    if (!last.built || !std::ranges::equal(records, last.records))
    {
        last.records.assign(records.begin(), records.end());
        last.packets = tsVeknetCodec::BuildListPackets(opcode, records);
        last.built = true;
    }
    if (last.packets.empty())
    {
        return true;
    }
    // Fetched once, so that all datagrams of one list go to the same networks: 3 datagrams and 2
    // addresses make 6 sends.
    const std::vector<std::string> addresses = BroadcastAddresses();
    bool all = true;
    for (const auto& packet : last.packets)
    {
        all = BroadcastTo(packet, addresses) && all;
    }
    return all;
}

bool tsVeknetSocket::SendUniverseList()
{
    ++m_UniverseLists;
    if (!m_Hooks.universes)
    {
        return true;
    }
    // The local keeps the records alive while SendList works on a span of them; SendList copies
    // what it needs for later.
    const auto records = m_Hooks.universes();
    return SendUniverseRecords(records);
}

bool tsVeknetSocket::SendVlanList()
{
    ++m_VlanLists;
    if (!m_Hooks.vlans)
    {
        return true;
    }
    const auto records = m_Hooks.vlans();
    return SendVlanRecords(records);
}

bool tsVeknetSocket::SendUniverseRecords(std::span<const tsVeknetListRecord> universes)
{
    return SendList(tsVeknetCodec::OpUniverseList, universes, m_LastUniverses);
}

bool tsVeknetSocket::SendVlanRecords(std::span<const tsVeknetListRecord> vlans)
{
    return SendList(tsVeknetCodec::OpVlanList, vlans, m_LastVlans);
}

std::string tsVeknetSocket::UserName() const
{
    if (m_Hooks.userName)
    {
        return m_Hooks.userName();
    }
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_name != nullptr)
    {
        // Copied into the returned string at once, because getpwuid may reuse its storage at the
        // next call.
        return pw->pw_name;
    }
    return {};
}

bool tsVeknetSocket::SendChatMessage(const std::string& utf8Text, std::uint8_t number)
{
    return Broadcast(tsVeknetCodec::BuildChatMessage(utf8Text, number, UserName()));
}

bool tsVeknetSocket::SendChatTyping(bool typing)
{
    return Broadcast(tsVeknetCodec::BuildChatTyping(typing, UserName()));
}

bool tsVeknetSocket::SendChatCall()
{
    return Broadcast(tsVeknetCodec::BuildChatCall());
}

bool tsVeknetSocket::ReadPacket()
{
    std::array<std::uint8_t, tsVeknetCodec::MaxDatagram> buffer{};
    std::uint32_t sender = 0;
    const std::size_t n = ReceiveFrom(buffer.data(), buffer.size(), sender);
    if (n == 0)
    {
        return false;
    }
    // The span points into this stack buffer, so a router that needs the packet later has to copy
    // it.
    HandleDatagram(std::span<const std::uint8_t>(buffer.data(), n), sender);
    return true;
}

void tsVeknetSocket::ReadPackets()
{
    // ReadPacket returns true for a dropped datagram as well, so bad traffic does not end the loop
    // before the socket is drained.
    while (ReadPacket())
    {
    }
}

void tsVeknetSocket::HandleDatagram(std::span<const std::uint8_t> packet, std::uint32_t sender)
{
    if (packet.empty() || sender == 0 || sender == LocalHost || m_Blocked)
    {
        ++m_Dropped;
        return;
    }
    for (std::uint32_t own : m_OwnAddresses)
    {
        if (own == sender)
        {
            ++m_Dropped; // the station's own broadcasts
            return;
        }
    }
    // The header is checked before the opcode is looked at; nothing with a wrong magic or
    // version reaches a device or creates one.
    std::uint16_t opcode = 0;
    if (tsVeknetCodec::ParseHeader(packet, opcode) != tsVeknetError::None)
    {
        ++m_Dropped;
        return;
    }
    switch (opcode)
    {
    case tsVeknetCodec::OpUniverseListRequest:
        // The answer is broadcast to all networks rather than sent to the one that asked.
        SendUniverseList();
        return;
    case tsVeknetCodec::OpChatMessage:
    {
        tsVeknetChatMessage message;
        if (tsVeknetCodec::ParseChatMessage(packet, message) != tsVeknetError::None)
        {
            ++m_Dropped;
            return;
        }
        // A valid message without a hook is ignored and not counted as dropped, unlike one that
        // fails to parse.
        if (m_Hooks.chatMessage)
        {
            m_Hooks.chatMessage(message, sender);
        }
        return;
    }
    case tsVeknetCodec::OpChatCall:
        if (m_Hooks.chatCall)
        {
            m_Hooks.chatCall(sender);
        }
        return;
    default:
        break;
    }
    // Without a router the remaining opcodes have no receiver and count as dropped.
    if (m_Router == nullptr)
    {
        ++m_Dropped;
        return;
    }
    m_Router->RoutePacket(packet, opcode, sender);
}
