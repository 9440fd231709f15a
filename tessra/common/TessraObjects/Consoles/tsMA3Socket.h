#pragma once
// The newer-protocol console listener. Its socket (UDP bound to its port, joined to its group
// on every local address) is opened on the user-interface thread and read by
// tsMA3ReceiveThread; the packets that thread hands over come back here on the user-interface
// thread. A console not known yet is held back in gConsoleList and enters the pool only when
// it is heard again more than 5 s later. Two lists of the pool's console items are kept (not
// owned): newer-protocol items, and the older-protocol ones found when the lists are filled.
#include <span>

#include "Socket/tsConsoleListener.h"
#include "Socket/tsStandardBaseSocket.h"

class tsMANetworkItem;
class tsMA3NetworkItem;

class tsMA3Socket : public tsStandardBaseSocket, public tsConsoleListener
{
public:
    static constexpr int Id = 6008;
    static constexpr std::int64_t HoldBackMs = 5000;

    tsMA3Socket() : tsStandardBaseSocket(Id) {}
    using tsStandardBaseSocket::tsStandardBaseSocket;

    /// False when the socket could not be made (no thread should then start); membership
    /// failures are printed and the other interfaces are still joined. The show's pool is
    /// its owner's to attach (AttachPool).
    bool Open(std::span<const std::uint32_t> localAddresses);

    /// A datagram that the receive thread accepted, from the console at consoleAddress (host
    /// order, from the packet). One of another type or too short for its fields is dropped.
    void HandlePacket(std::span<const std::uint8_t> packet, std::uint32_t consoleAddress);
    /// A new item from a console's first packet, held back in gConsoleList; none (and
    /// nothing kept) when the list holds that address already.
    tsMA3NetworkItem* CreateConsoleItem(std::span<const std::uint8_t> packet);

    const kbObjectWithPropertiesPool& GetNewerConsoles() const { return m_Newer; }
    const kbObjectWithPropertiesPool& GetOlderConsoles() const { return m_Older; }
    /// The listed item (either list) with the address, or none.
    tsMANetworkItem* FindConsole(std::uint32_t address) const;

protected:
    void OnConsoleAdded(kbObjectWithProperties* object) override;
    void OnConsoleRemoved(kbObjectWithProperties* object) override;
    void ClearLists() override;
    void FillLists(const kbObjectWithPropertiesPool& consoles) override;

private:
    kbObjectWithPropertiesPool m_Newer;
    kbObjectWithPropertiesPool m_Older;
};
