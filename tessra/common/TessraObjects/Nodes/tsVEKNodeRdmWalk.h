#pragma once
// RDM over the maker's protocol for one device: a walk over its output ports with RDM, one mode
// (0xB0) or discovery (0xB1) request at a time, each reply moving on to the next port; the 5 s
// discovery cycle, the 30 s discovery of the QR addressing, and the ports' RDM requests (0xB2),
// which go out between walk steps. Nothing of it is sent while the device has an operation
// pending (read, verify, write, password change, connection test): their replies are matched
// against the one kept request. The device owns its walk; user-interface thread only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>

struct tsVeknetReply;

class tsVEKNode;

class tsVEKNodeRdmWalk
{
public:
    static constexpr int DiscoveryPeriodMs = 30000;
    static constexpr int CyclePeriodMs = 5000;
    static constexpr int CycleAfterModeMs = 500;
    static constexpr int RefusedWaitMs = 100;

    /// Sends through the device and reads its ports and state; it does neither before the first
    /// call.
    explicit tsVEKNodeRdmWalk(tsVEKNode& device) : m_Device(device) {}
    tsVEKNodeRdmWalk(const tsVEKNodeRdmWalk&) = delete;
    tsVEKNodeRdmWalk& operator=(const tsVEKNodeRdmWalk&) = delete;

    /// The device does RDM (the models say so, or its configuration reply does).
    bool IsCapable() const { return m_Capable; }
    void SetCapable(bool capable) { m_Capable = capable; }

    /// Mode 0 off, 1 on, 3 full and 4 additional discovery; other modes than 0 only while the
    /// global RDM switch is on.
    void SendPortMode(int mode, int portIndex);
    /// One port only: its reply ends the walk (the control panel's RDM buttons).
    void SetSinglePortMode(int mode, int portIndex);
    void DisableOnAllPorts();
    void EnableOnAllPorts();
    void StartDiscovery(bool full, bool onlyEnabledPorts);
    void StartCycle();
    void SendDiscoveryRequest(int portIndex);
    /// A port's 270-byte RDM request.
    void SendPacket(std::span<const std::uint8_t> packet);
    void Reset();
    /// After a read, a write or a verify: mode 1 walks the ports again. False (nothing sent)
    /// for a device without RDM or, with checkSetting, while the preferences have RDM off.
    bool Restart(bool checkSetting);
    /// The walk's share of the device's tick: the timers, a deferred mode request and the
    /// ports' turns.
    void Tick(long elapsedMs);
    /// The time until Tick acts: the 30 s discovery, the cycle, the end of an awaited reply's
    /// wait before the ports' turns, their turns (while the device is online and idle); 0 for
    /// a mode request that waits. Never more than the discovery's period.
    long DueMs() const;
    /// A rest that ends before DueMs: the timers move on without acting.
    void CatchUp(long restedMs);
    /// The device's tick ended: what is set from now on is set after it.
    void EndTickMarks()
    {
        m_AwaitSet = false;
        m_CycleSet = false;
    }
    /// The code of the RDM request last sent; 0 once answered. The session lets its reply
    /// through even when a later request is the kept one.
    std::uint8_t AwaitedCode() const { return m_AwaitCode; }
    /// An RDM reply the session let through (awaited, or the answer to the kept request).
    void TakeReply(const tsVeknetReply& reply);

    int GetCursor() const { return m_Cursor; }
    bool IsContinuing() const { return m_Continue; }
    int GetLastModeSent() const { return m_LastMode; }
    int GetCycleCountdown() const { return m_CycleMs; }
    /// An RDM reply is awaited (the ports' turns and the cycle wait for it).
    bool IsReplyAwaited() const { return m_AwaitMs > 0; }
    /// A mode request asked for while an operation was pending, sent once it ends.
    bool HasDeferredMode() const { return m_DeferredPort >= 0; }

private:
    void HandleReply(const tsVeknetReply& reply);
    bool IsDeviceBusy() const;
    bool IsDeviceOnline() const;
    void SetAwait(int ms)
    {
        m_AwaitMs = ms;
        m_AwaitSet = true;
    }
    void SetCycle(int ms)
    {
        m_CycleMs = ms;
        m_CycleSet = true;
    }

    tsVEKNode& m_Device;
    bool m_Capable = false;
    int m_CycleMs = 0;
    int m_LastMode = 0;
    int m_Cursor = -1;
    bool m_Continue = false;
    std::uint8_t m_DiscoverySequence = 0;
    int m_AwaitMs = 0;
    std::uint8_t m_AwaitCode = 0; ///< the code of the RDM request last sent, 0 once answered
    int m_DeferredMode = 0;
    int m_DeferredPort = -1;
    std::size_t m_TurnPort = 0; ///< the port whose RDM turn comes next
    int m_DiscoveryTimerMs = 0;
    /// m_AwaitMs and m_CycleMs set since the last tick: a rest before it does not count.
    bool m_AwaitSet = false;
    bool m_CycleSet = false;
};
