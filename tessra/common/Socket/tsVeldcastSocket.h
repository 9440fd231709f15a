/*
 * Gives the standard receiver socket identifier 6003 and the codec's port, which Open passes as
 * both of Init's first two arguments.
 */
#pragma once
// Veldcast on UDP 2501, listen only; read by tsVeldcastReceiveThread.
#include "Socket/tsStandardBaseSocket.h"
#include "Protocol/tsVeldcastCodec.h"

class tsVeldcastSocket : public tsStandardBaseSocket
{
public:
    static constexpr int Id = 6003;

    tsVeldcastSocket() : tsStandardBaseSocket(Id) {}
    using tsStandardBaseSocket::tsStandardBaseSocket;

    bool Open() { return Init(tsVeldcastCodec::Port, tsVeldcastCodec::Port, true, true); }
};
