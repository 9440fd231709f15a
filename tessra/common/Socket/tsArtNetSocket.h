#pragma once
// Art-Net on UDP 6454: opened and polled by the user-interface thread, read by
// tsArtNetReceiveThread.
#include <string>
#include <vector>

#include "Socket/tsStandardBaseSocket.h"

class tsArtNetSocket : public tsStandardBaseSocket
{
public:
    static constexpr std::uint16_t Port = 6454;
    static constexpr int Id = 6001;

    tsArtNetSocket() : tsStandardBaseSocket(Id) {}
    using tsStandardBaseSocket::tsStandardBaseSocket;

    bool Open() { return Init(Port, Port, true, true); }
    /// The ArtPoll to every broadcast address; false when any send failed.
    bool SendArtPoll(const std::vector<std::string>& broadcastAddresses);
};
