#pragma once
// The main program's end of the maker's firmware update protocol (UDP 6464): the scan that
// finds devices answering only there, the firmware upload and the IP settings of the selected
// devices. A 100 ms tick steps the state machine while it has work (it stops when the channel
// is idle and starts again with the next operation); replies step it too, so that blocks
// follow answers rather than ticks. User-interface thread only: the socket's watcher thread posts
// to it. A channel whose socket did not open stays idle and says so for each operation.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include <wx/event.h>
#include <wx/timer.h>

#include "Update/kbFirmwareImage.h"
#include "platform/HookSlot.h"

class kbPool;
class tsBaseSocket;
class tsSingleTypeList;
class tsVEKNode;
class wxWindow;
namespace platform
{
class DatagramSocket;
}

class tsUpdateSocket : public wxEvtHandler
{
public:
    static constexpr int Id = 6005;
    static constexpr int SocketId = 6000;
    static constexpr int TimerId = 6001;
    static constexpr int TickMs = 100;
    /// Waits without an answer of their own (states 2 with address 0, 9 and 10) end after
    /// this many ticks, and the device is skipped.
    static constexpr int WaitLimitTicks = 300;
    /// After a static address was sent: the wait before the check, then its scan requests.
    static constexpr int CheckDelayTicks = 20;
    static constexpr int CheckScans = 20;

    enum State
    {
        Idle = 0,
        Scan = 1,
        NextDeviceState = 2,
        PlatformScan = 3,
        ConnectState = 4,
        EraseStart = 5,
        EraseState = 6,
        Write = 7,
        Rescan = 8,
        RescanWait = 9,
        DisconnectState = 10,
        SetIp = 11,
        SelectFirmware = 13,
        IpSettings = 14,
    };

    /// What the user enters in the IP settings dialog; numbers in table order.
    struct IpChoice
    {
        bool dynamic = true;
        std::uint32_t address = 0;
        std::uint32_t mask = 0;
        std::uint32_t gateway = 0;
    };

    struct Hooks
    {
        /// The directed broadcast addresses of the accepted adapters, host order.
        std::function<std::vector<std::uint32_t>()> broadcasts;
        /// The chosen firmware file, empty for Cancel; empty function: a file dialog.
        std::function<wxString(const wxString& message, const wxString& defaultFile)>
            chooseFirmwareFile;
        /// False for Cancel; empty function: the IP settings dialog. Numbers of the first
        /// device in host order.
        std::function<bool(std::uint32_t address, std::uint32_t mask, std::uint32_t gateway,
                           IpChoice& choice)>
            askIpSettings;
        /// Empty function: the settings' key (built-in values by default).
        std::function<kbDescrambleKey()> descrambleKey;
        /// A log row; empty: the debug trace only.
        std::function<void(const wxString&)> log;
    };

    /// transport null: the system's UDP socket on 6464. pool and items: the open show's pool and
    /// network-item list (pool null: no device is kept or selected; items null: no device is
    /// found).
    tsUpdateSocket(wxWindow* owner, std::unique_ptr<platform::DatagramSocket> transport = nullptr,
                   kbPool* pool = nullptr, tsSingleTypeList* items = nullptr);
    ~tsUpdateSocket() override;

    void SetHooks(Hooks hooks) { m_Hooks = std::move(hooks); }
    bool IsOpen() const;
    /// The 100 ms tick runs (it sleeps while the channel is idle).
    bool IsTicking() const { return m_Timer.IsRunning(); }
    bool IsBusy() const { return m_State != Idle; }
    int GetState() const { return m_State; }

    /// Scan Network: ten scan passes.
    void StartOperation(int scanCount);
    bool UpdateFirmware();
    int SetIpAddress();

    /// One 100 ms step (the timer calls it; tests may too).
    void Tick();
    /// One datagram from sender (host order).
    void HandleDatagram(std::span<const std::uint8_t> datagram, std::uint32_t sender);
    /// Reads every datagram the watcher queued.
    void ReadPackets();

    wxString GetStatusText() const;
    const kbFirmwareImage& GetImage() const { return m_Image; }
    std::size_t GetBlockOffset() const { return m_BlockOffset; }
    tsVEKNode* GetCurrentDevice() const { return m_Current; }
    std::size_t GetListedCount() const { return m_Devices.size(); }

private:
    bool Send(std::span<const std::uint8_t> data, std::uint32_t address);
    void SendScanRequest(std::uint32_t address);
    void SendConnect();
    void SendErase();
    void SendBlock();
    void SendDisconnect();
    tsVEKNode* FindDevice(std::uint32_t address) const;
    /// The device that reported this serial number and platform before, at any address.
    tsVEKNode* FindDevice(int serial, std::uint16_t platform) const;
    void UpdateDeviceFromReply(std::uint32_t sender, std::span<const std::uint8_t> reply);
    bool SelectDevices(const wxString& caption);
    bool RefuseWhenClosedOrBusy();
    void SelectFirmwareFile();
    bool ConfigureIpSettings();
    void SendIpSettings();
    void NextDevice();
    void Fail(const wxString& text);
    void EnterState(int state);
    void SetCurrent(tsVEKNode* device);
    void ReleaseCurrent(bool restoreNote);
    void ClearList();
    void SetNote(tsVEKNode* device, const wxString& text);
    /// The device tells its views; its modified flag stays as it was.
    static void Announce(tsVEKNode* device);
    std::vector<std::uint32_t> Broadcasts() const;
    void Log(const wxString& text) const;
    void OnTimer(wxTimerEvent& event);
    void OnObjectDeleted(wxCommandEvent& event);

    wxWindow* m_Owner;
    kbPool* m_Pool;
    tsSingleTypeList* m_Items;
    std::unique_ptr<tsBaseSocket> m_Socket;
    // A toolkit timer of its own, not on the main timer's beat: its handler may open a
    // message box, which on the beat would hold the main timer for as long as it is open.
    wxTimer m_Timer;
    Hooks m_Hooks;
    platform::HookSlot m_BroadcastsSlot{"tsUpdateSocket::Hooks.broadcasts",
                                        [this] { return bool(m_Hooks.broadcasts); }};
    int m_Wait = 0;
    unsigned m_ElapsedMs = 0;
    int m_Retries = 0;
    int m_State = Idle;
    int m_PendingState = 0;
    int m_StateTicks = 0;
    IpChoice m_NewIp;
    wxString m_SavedNote;
    wxString m_LastFirmwarePath;
    kbFirmwareImage m_Image;
    std::size_t m_BlockOffset = 0;
    std::uint32_t m_Target = 0;
    bool m_UnsuitableShown = false;
    bool m_InDialog = false;
    tsVEKNode* m_Current = nullptr;
    std::deque<tsVEKNode*> m_Devices;
    /// A static address sent, until the device answers from it or from its old one.
    struct AddressCheck
    {
        int serial;
        std::uint16_t platform;
        std::uint32_t from; ///< host order
        std::uint32_t to;   ///< host order
    };
    std::vector<AddressCheck> m_AddressChecks;
};
