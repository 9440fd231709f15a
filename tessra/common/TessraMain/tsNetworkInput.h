#pragma once
// The main program's network input: the protocol sockets and their receive threads. It opens
// them in the start-up order, pauses them while a show is replaced and stops them in the close
// order; Stop wakes blocked receives, so nothing waits on a quiet network. It is the universes'
// network link: sACN memberships, the receive caches and the maker's universe list.
// User-interface thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Socket/tsVeknetSocket.h"
#include "TessraObjects/Universes/tsUniverseNetworkLink.h"

class tsACNReceiveThread;
class tsAcnSocket;
class tsArtNetReceiveThread;
class tsArtNetSocket;
class tsConsoleEvents;
class tsMA2ReceiveThread;
class tsMA2Socket;
class tsMA3ReceiveThread;
class tsMA3Socket;
class tsReceiverEvents;
class tsTakeOverDeviceList;
class tsUniverseDirectory;
class tsVeldcastReceiveThread;
class tsVeldcastSocket;
class tsVEKNetTakeOverThread;

/// The maker's protocol socket as the window uses it.
using tsMakerSocket = tsVeknetSocket;

class tsNetworkInput : public tsUniverseNetworkLink
{
public:
    /// The event sinks are not owned and must outlive this object.
    tsNetworkInput(tsReceiverEvents& events, tsConsoleEvents& consoleEvents);
    ~tsNetworkInput() override;
    tsNetworkInput(const tsNetworkInput&) = delete;
    tsNetworkInput& operator=(const tsNetworkInput&) = delete;

    /// Makes the sockets; only sACN binds here. localAddresses: host order, kept as the maker's
    /// socket's own addresses. makerWaiting is called on the maker's socket's watcher thread
    /// when datagrams wait; the owner then calls Maker()->ReadPackets() on the user-interface
    /// thread.
    void CreateSockets(const std::vector<std::uint32_t>& localAddresses,
                       tsBaseSocket::Notify makerWaiting = {});
    /// False when UDP 6517 is taken (another station on this host).
    bool OpenMakerSocket();
    /// Art-Net, then Veldcast; each failure is shown and the start goes on.
    void OpenSockets();
    /// The receive threads and the take-over thread in start order; the console threads only
    /// when asked for. The directory and the device list are not owned and must outlive the
    /// threads (StopThreads); without a device list no take-over thread runs.
    void StartThreads(tsUniverseDirectory& universes, tsTakeOverDeviceList* takeOverDevices,
                      bool ma2, bool ma3, const std::vector<std::uint32_t>& localAddresses);
    /// Pauses (and clears the universe caches of) or releases every thread, and blocks or
    /// unblocks the maker's socket. Returns once no paused thread is inside a datagram.
    void Suspend(bool suspend);
    /// Art-Net, MA2, MA3, sACN, Veldcast, then the take-over thread, each waited for; safe to
    /// call twice.
    void StopThreads();

    /// False when any address failed (or the socket is not open).
    bool SendArtPoll(const std::vector<std::string>& broadcastAddresses);
    int ArtPollsAsked() const { return m_artPollsAsked; }

    // The universes' network link
    void JoinSacnUniverse(std::uint32_t number) override;
    void LeaveSacnUniverse(std::uint32_t number) override;
    void ForgetUniverse(tsUniverseType type, std::uint32_t number) override;
    void SendUniverseList() override;

    tsMakerSocket* Maker() const { return m_maker.get(); }
    tsArtNetSocket* ArtNet() const { return m_artNet.get(); }
    tsAcnSocket* Acn() const { return m_acn.get(); }
    tsVeldcastSocket* Veldcast() const { return m_veldcast.get(); }
    tsArtNetReceiveThread* ArtNetThread() const { return m_artNetThread.get(); }
    tsACNReceiveThread* AcnThread() const { return m_acnThread.get(); }
    tsVeldcastReceiveThread* VeldcastThread() const { return m_veldcastThread.get(); }
    tsMA2ReceiveThread* MA2Thread() const { return m_ma2Thread.get(); }
    tsMA2Socket* MA2Socket() const { return m_ma2.get(); }
    tsMA3Socket* MA3Socket() const { return m_ma3.get(); }
    tsMA3ReceiveThread* MA3Thread() const { return m_ma3Thread.get(); }
    tsVEKNetTakeOverThread* TakeOverThread() const { return m_takeOverThread.get(); }

private:
    tsReceiverEvents& m_events;
    tsConsoleEvents& m_consoleEvents;
    std::vector<std::uint32_t> m_localAddresses;
    std::unique_ptr<tsMakerSocket> m_maker;
    std::unique_ptr<tsArtNetSocket> m_artNet;
    std::unique_ptr<tsAcnSocket> m_acn;
    std::unique_ptr<tsVeldcastSocket> m_veldcast;
    std::unique_ptr<tsMA2Socket> m_ma2;
    std::unique_ptr<tsMA3Socket> m_ma3;
    std::unique_ptr<tsArtNetReceiveThread> m_artNetThread;
    std::unique_ptr<tsACNReceiveThread> m_acnThread;
    std::unique_ptr<tsVeldcastReceiveThread> m_veldcastThread;
    std::unique_ptr<tsMA2ReceiveThread> m_ma2Thread;
    std::unique_ptr<tsMA3ReceiveThread> m_ma3Thread;
    std::unique_ptr<tsVEKNetTakeOverThread> m_takeOverThread;
    int m_artPollsAsked = 0;
};
