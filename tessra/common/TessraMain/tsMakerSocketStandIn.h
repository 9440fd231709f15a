#pragma once
// Holds UDP 6517 for the main window until the maker's protocol socket takes its place: it
// opens the port (so a second station on the host is noticed) and counts the sends that the
// timer asks for. User-interface thread only.
#include <memory>

namespace platform
{
class UdpSocket;
}

class tsMakerSocketStandIn
{
public:
    static constexpr int Port = 6517;

    tsMakerSocketStandIn();
    ~tsMakerSocketStandIn();

    /// False when the port is taken.
    bool Open();
    void SetBlocked(bool blocked) { m_blocked = blocked; }
    bool IsBlocked() const { return m_blocked; }

    void SendPoll() { ++m_polls; }
    void SendVlanList() { ++m_vlanLists; }
    void SendUniverseList() { ++m_universeLists; }

    int Polls() const { return m_polls; }
    int VlanLists() const { return m_vlanLists; }
    int UniverseLists() const { return m_universeLists; }

private:
    std::unique_ptr<platform::UdpSocket> m_socket;
    bool m_blocked = false;
    int m_polls = 0;
    int m_vlanLists = 0;
    int m_universeLists = 0;
};
