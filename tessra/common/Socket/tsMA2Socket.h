#pragma once
// The console listener's socket: UDP bound to its port, joined to its group on every local
// address. Opened on the user-interface thread; read by tsMA2ReceiveThread.
#include <span>

#include "Socket/tsStandardBaseSocket.h"

class tsMA2Socket : public tsStandardBaseSocket
{
public:
    static constexpr int Id = 6007;

    tsMA2Socket() : tsStandardBaseSocket(Id) {}
    using tsStandardBaseSocket::tsStandardBaseSocket;

    /// False when the socket could not be made (no thread should then start); membership
    /// failures are printed and the other interfaces are still joined.
    bool Open(std::span<const std::uint32_t> localAddresses);
};
