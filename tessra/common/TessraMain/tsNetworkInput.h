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
class kbPool;
namespace platform
{
class ThreadList;
}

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
    /// threads (StopThreads); without a device list no take-over thread runs. Each thread is
    /// entered in threads (which must outlive them) before it runs and leaves it as it ends.
    void StartThreads(platform::ThreadList& threads, tsUniverseDirectory& universes,
                      tsTakeOverDeviceList* takeOverDevices,
                      bool ma2, bool ma3, const std::vector<std::uint32_t>& localAddresses);
    /// Pauses (and clears the universe caches of) or releases every thread, and blocks or
    /// unblocks the maker's socket. Returns once no paused thread is inside a datagram.
    void Suspend(bool suspend);
    /// Art-Net, MA2, MA3, sACN, Veldcast, then the take-over thread, each waited for; safe to
    /// call twice.
    void StopThreads();
    /// The console listeners follow the pool's console items; one that has a pool keeps it.
    void AttachConsoles(kbPool& pool);
    /// Before the show's pool goes, with the threads stopped: the console listeners let go of
    /// it, the held-back consoles go and the maker's socket routes to no device.
    void DetachShow();

    /// The host's addresses changed: the maker's socket ignores the new own addresses and sACN
    /// joins on them from now on.
    void SetLocalAddresses(const std::vector<std::uint32_t>& localAddresses);
    const std::vector<std::uint32_t>& LocalAddresses() const { return m_LocalAddresses; }
    /// The maker's universe list as the pool holds it: every "Universe" object, pool order.
    static std::vector<tsVeknetListRecord> UniverseRecords(kbPool* pool);

    /// False when any address failed (or the socket is not open).
    bool SendArtPoll(const std::vector<std::string>& broadcastAddresses);
    int ArtPollsAsked() const { return m_ArtPollsAsked; }

    // The universes' network link
    void JoinSacnUniverse(std::uint32_t number) override;
    void LeaveSacnUniverse(std::uint32_t number) override;
    void ForgetUniverse(tsUniverseType type, std::uint32_t number) override;
    void SendUniverseList() override;

    tsMakerSocket* Maker() const { return m_Maker.get(); }
    tsArtNetSocket* ArtNet() const { return m_ArtNet.get(); }
    tsAcnSocket* Acn() const { return m_Acn.get(); }
    tsVeldcastSocket* Veldcast() const { return m_Veldcast.get(); }
    tsArtNetReceiveThread* ArtNetThread() const { return m_ArtNetThread.get(); }
    tsACNReceiveThread* AcnThread() const { return m_AcnThread.get(); }
    tsVeldcastReceiveThread* VeldcastThread() const { return m_VeldcastThread.get(); }
    tsMA2ReceiveThread* MA2Thread() const { return m_Ma2Thread.get(); }
    tsMA2Socket* MA2Socket() const { return m_Ma2.get(); }
    tsMA3Socket* MA3Socket() const { return m_Ma3.get(); }
    tsMA3ReceiveThread* MA3Thread() const { return m_Ma3Thread.get(); }
    tsVEKNetTakeOverThread* TakeOverThread() const { return m_TakeOverThread.get(); }

private:
    tsReceiverEvents& m_Events;
    tsConsoleEvents& m_ConsoleEvents;
    std::vector<std::uint32_t> m_LocalAddresses;
    std::unique_ptr<tsMakerSocket> m_Maker;
    std::unique_ptr<tsArtNetSocket> m_ArtNet;
    std::unique_ptr<tsAcnSocket> m_Acn;
    std::unique_ptr<tsVeldcastSocket> m_Veldcast;
    std::unique_ptr<tsMA2Socket> m_Ma2;
    std::unique_ptr<tsMA3Socket> m_Ma3;
    std::unique_ptr<tsArtNetReceiveThread> m_ArtNetThread;
    std::unique_ptr<tsACNReceiveThread> m_AcnThread;
    std::unique_ptr<tsVeldcastReceiveThread> m_VeldcastThread;
    std::unique_ptr<tsMA2ReceiveThread> m_Ma2Thread;
    std::unique_ptr<tsMA3ReceiveThread> m_Ma3Thread;
    std::unique_ptr<tsVEKNetTakeOverThread> m_TakeOverThread;
    int m_ArtPollsAsked = 0;
};
