#pragma once
// The older-protocol console listener. Its socket (UDP bound to its port, joined to its group
// on every local address) is opened on the user-interface thread and read by
// tsMA2ReceiveThread; the packets that thread hands over come back here on the user-interface
// thread, which finds or creates the console item (tsMA2NetworkItem) and passes the packet on.
// The pool's older console items are kept in a list (not owned).
#include <span>

#include "Socket/tsConsoleListener.h"
#include "Socket/tsStandardBaseSocket.h"

class tsMA2NetworkItem;

class tsMA2Socket : public tsStandardBaseSocket, public tsConsoleListener
{
public:
    static constexpr int Id = 6007;

    tsMA2Socket() : tsStandardBaseSocket(Id) {}
    using tsStandardBaseSocket::tsStandardBaseSocket;

    /// False when the socket could not be made (no thread should then start); membership
    /// failures are printed and the other interfaces are still joined. The show's pool is
    /// its owner's to attach (AttachPool).
    bool Open(std::span<const std::uint32_t> localAddresses);

    /// A datagram that the receive thread accepted, from sender (host order). One too short
    /// for its type, or of a type not handled, is dropped before any item is made.
    void HandlePacket(std::span<const std::uint8_t> packet, std::uint32_t sender);
    /// A new item from a console's first packet, added to the pool; none when the pool
    /// refuses it.
    tsMA2NetworkItem* CreateConsoleItem(std::span<const std::uint8_t> packet);
    /// A session-name packet: the name for every listed item of that session.
    void ApplySessionName(std::span<const std::uint8_t> packet);

    const kbObjectWithPropertiesPool& GetConsoles() const { return m_Consoles; }
    tsMA2NetworkItem* FindConsole(std::uint32_t address) const;

protected:
    void OnConsoleAdded(kbObjectWithProperties* object) override;
    void OnConsoleRemoved(kbObjectWithProperties* object) override;
    void ClearLists() override { m_Consoles.clear(); }
    void FillLists(const kbObjectWithPropertiesPool& consoles) override;

private:
    kbObjectWithPropertiesPool m_Consoles;
};
