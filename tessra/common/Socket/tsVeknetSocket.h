#pragma once
// The station's endpoint of the maker's protocol on UDP 6517 (identifier 6000). It broadcasts
// the poll, the universe and VLAN lists and the chat, answers list requests, and hands every
// other datagram from another host to its router (the device side). The main window owns it;
// ReadPackets, the list and chat sends and the setters run on the user-interface thread; the
// take-over thread and the devices send through SendToDevice, which any thread may call.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Socket/tsBaseSocket.h"
#include "Protocol/tsVeknetCodec.h"
#include "platform/HookSlot.h"

class tsVeknetRouter;

class tsVeknetSocket : public tsBaseSocket
{
public:
    static constexpr int Id = 6000;
    static constexpr int Port = 6517;

    /// What the socket asks of the program; each may be left empty.
    struct Hooks
    {
        /// Broadcast addresses in send order; empty function: gBroadcastAddresses.
        std::function<std::vector<std::string>()> broadcastAddresses;
        /// The universes of the show, in pool order (name, colour, universe code).
        std::function<std::vector<tsVeknetListRecord>()> universes;
        /// The VLANs of the show (name, colour, VLAN number).
        std::function<std::vector<tsVeknetListRecord>()> vlans;
        /// The user's name for chat; empty function: the login name.
        std::function<std::string()> userName;
        std::function<void(const tsVeknetChatMessage&, std::uint32_t sender)> chatMessage;
        std::function<void(std::uint32_t sender)> chatCall;
    };

    /// notify is called on the socket's watcher thread when datagrams wait; the owner then
    /// calls ReadPackets on the user-interface thread (e.g. through CallAfter).
    explicit tsVeknetSocket(Notify notify = {});
    /// Over a transport the caller made (tests).
    tsVeknetSocket(std::unique_ptr<platform::DatagramSocket> transport, Notify notify = {});
    ~tsVeknetSocket() override;

    /// Binds UDP 6517 with address reuse; false when the port cannot be had (start-up stops).
    /// Also takes the host's own addresses, whose datagrams are never handled.
    bool Open();
    /// Open with the own addresses (host order) the caller already has.
    bool Open(std::vector<std::uint32_t> ownAddresses);

    void SetHooks(Hooks hooks) { m_Hooks = std::move(hooks); }
    /// The device side; not owned, may be null (then device datagrams are dropped).
    void SetRouter(tsVeknetRouter* router) { m_Router = router; }
    /// Host-order addresses of this host's adapters.
    void SetOwnAddresses(std::vector<std::uint32_t> addresses)
    {
        m_OwnAddresses = std::move(addresses);
    }

    /// While blocked every received datagram is dropped.
    void SetBlocked(bool blocked);
    bool IsBlocked() const { return m_Blocked; }

    /// Each returns false when a send failed (the failure is counted, not the packet).
    bool SendPoll();
    bool SendUniverseList();
    bool SendVlanList();
    bool SendUniverseRecords(std::span<const tsVeknetListRecord> universes);
    bool SendVlanRecords(std::span<const tsVeknetListRecord> vlans);
    bool SendChatMessage(const std::string& utf8Text, std::uint8_t number);
    bool SendChatTyping(bool typing);
    bool SendChatCall();
    /// A request or take-over packet to one device at port 6517; any thread.
    bool SendToDevice(std::span<const std::uint8_t> packet, const std::string& address);
    /// The address in host byte order (what a device session is handed).
    bool SendToDevice(std::span<const std::uint8_t> packet, std::uint32_t address);

    static std::uint16_t CheckHeader(std::span<const std::uint8_t> packet)
    {
        return tsVeknetCodec::CheckHeader(packet);
    }

    /// Reads and handles one waiting datagram; false when none was waiting.
    bool ReadPacket();
    /// Handles every waiting datagram.
    void ReadPackets();
    /// The handling of one received datagram (ReadPacket's second half).
    void HandleDatagram(std::span<const std::uint8_t> packet, std::uint32_t sender);

    // Counts for views and tests.
    int Polls() const { return m_Polls; }                 ///< polls issued
    int VlanLists() const { return m_VlanLists; }         ///< VLAN lists asked for
    int UniverseLists() const { return m_UniverseLists; } ///< universe lists asked for
    std::uint64_t SentDatagrams() const { return m_Sent.load(); }
    std::uint64_t FailedSends() const { return m_Failed.load(); }
    std::uint64_t DroppedDatagrams() const { return m_Dropped; }

private:
    /// A list's records and the datagrams built from them.
    struct ListPackets
    {
        bool built = false;
        std::vector<tsVeknetListRecord> records;
        std::vector<std::vector<std::uint8_t>> packets;
    };

    std::vector<std::string> BroadcastAddresses() const;
    bool Broadcast(std::span<const std::uint8_t> packet);
    bool BroadcastTo(std::span<const std::uint8_t> packet,
                     const std::vector<std::string>& addresses);
    bool SendList(std::uint16_t opcode, std::span<const tsVeknetListRecord> records,
                  ListPackets& last);
    std::string UserName() const;

    Hooks m_Hooks;
    tsVeknetRouter* m_Router = nullptr;
    // broadcastAddresses and userName have working defaults.
    platform::HookSlot m_RouterSlot{"tsVeknetSocket::Router",
                                    [this] { return m_Router != nullptr; }};
    platform::HookSlot m_UniversesSlot{"tsVeknetSocket::Hooks.universes",
                                       [this] { return bool(m_Hooks.universes); }};
    platform::HookSlot m_VlansSlot{"tsVeknetSocket::Hooks.vlans",
                                   [this] { return bool(m_Hooks.vlans); }};
    platform::HookSlot m_ChatSlot{"tsVeknetSocket::Hooks.chat", [this]
                                  { return m_Hooks.chatMessage && m_Hooks.chatCall; }};
    std::vector<std::uint32_t> m_OwnAddresses;
    ListPackets m_LastUniverses;
    ListPackets m_LastVlans;
    bool m_Blocked = false;
    int m_Polls = 0;
    int m_VlanLists = 0;
    int m_UniverseLists = 0;
    std::uint64_t m_Dropped = 0;
    std::atomic<std::uint64_t> m_Sent{0};
    std::atomic<std::uint64_t> m_Failed{0};
};
