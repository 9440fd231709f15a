#include "TessraMain/tsMakerSocketStandIn.h"

#include "platform/DatagramSocket.h"

tsMakerSocketStandIn::tsMakerSocketStandIn() = default;
tsMakerSocketStandIn::~tsMakerSocketStandIn() = default;

bool tsMakerSocketStandIn::Open()
{
    m_socket = std::make_unique<platform::UdpSocket>();
    platform::UdpSocket::Options options;
    options.port = Port;
    // Without address reuse a second program on the same host fails here, as it must.
    options.reuseAddress = false;
    if (!m_socket->Open(options))
    {
        m_socket.reset();
        return false;
    }
    return true;
}
