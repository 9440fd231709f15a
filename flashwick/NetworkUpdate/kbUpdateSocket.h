#pragma once
// The updater's protocol object on UDP 6464: one sender per request, ReceiveFrom, the reply
// handler's device records, the firmware image and the host's interfaces. Requests never wait
// for a reply; the update run that orders them reads and sets the state here.
// User-interface thread only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <wx/event.h>
#include <wx/string.h>
#include <wx/timer.h>

#include "Update/kbFirmwareImage.h"
#include "Update/kbUpdateCodec.h"
#include "platform/DatagramSocket.h"

class kbUpdateDevice;

class kbUpdateSocket : public wxEvtHandler
{
public:
    /// The states of the machine; the numbers are those the status line and logs know.
    enum State
    {
        Idle = 0,
        Scanning = 1,
        NextDevice = 2,
        CheckPlatform = 3,
        Connecting = 4,
        Connected = 5,
        Erasing = 6,
        Writing = 7,
        Disconnected = 8,
        WaitingAfterUpdate = 9,
        Disconnecting = 10,
        WaitingForMac = 12,
    };
    /// Timer interval of the machine; every wait is counted in these ticks.
    static constexpr int TickMs = 100;
    /// A flashed device that has not answered after this long fails the run.
    static constexpr int ComeBackLimitMs = 60000;
    /// The MAC result, and a screen image after its request, are waited for this long.
    static constexpr int ReplyWaitTicks = 50;
    /// Saves one screen image reply; the default asks for a file and writes a BMP.
    using ScreenSaver = std::function<void(wxWindow* parent, const kbUpdate::ScreenReplyFields&)>;
    struct Interface
    {
        std::uint32_t address = 0;
        std::uint32_t mask = 0;
        bool operator==(const Interface&) const = default;
    };
    /// Asks for an image file; gets the path to propose and gives the chosen path, or an
    /// empty text when the user cancelled.
    using FileChooser = std::function<wxString(wxWindow* parent, const wxString& proposed)>;

    static constexpr std::uint32_t LimitedBroadcast = 0xFFFFFFFFu;
    static constexpr std::size_t MaxInterfaces = 10;

    /// transport null: a socket bound to UDP 6464 on every local address.
    explicit kbUpdateSocket(wxWindow* parent = nullptr,
                            std::unique_ptr<platform::DatagramSocket> transport = nullptr);
    ~kbUpdateSocket() override;
    kbUpdateSocket(const kbUpdateSocket&) = delete;
    kbUpdateSocket& operator=(const kbUpdateSocket&) = delete;

    /// False when the socket could not be bound (the text says why).
    bool IsOpen() const { return m_Transport != nullptr; }
    const std::string& OpenError() const { return m_OpenError; }

    /// Sends one datagram to port 6464 of host ("a.b.c.d"); false on a send error.
    bool Send(std::span<const std::uint8_t> data, const std::string& host);
    void SendInfoRequest(std::uint32_t address);
    /// Once to 255.255.255.255, then once to each broadcast address.
    void SendInfoBurst();
    void SendConnect(std::uint32_t address);
    void SendDisconnect(std::uint32_t address);
    void SendErase(std::uint32_t address);
    /// The image's 256 bytes at offset, zeros past its end.
    void SendBlock(std::uint32_t address, std::size_t offset);
    /// One identify per selected device to 255.255.255.255; false unless idle.
    bool SendIdentify(std::uint16_t time = kbUpdate::IdentifyTime);
    /// One request to the device's address; false unless idle or without a device.
    bool SendMacAndSerial(kbUpdateDevice* device, std::array<std::uint8_t, 6> mac,
                          std::uint16_t serial);
    /// The settings for every selected device, in pool order, twice to each broadcast
    /// target; a static address counts its last octet up per further device. False unless
    /// idle, and when the addresses would pass .254.
    bool SendIpSettings(std::uint32_t address, std::uint32_t mask, std::uint32_t gateway);
    /// The selected devices the settings go to, in send order: a static address leaves out
    /// those without a serial number (every one of them would take it).
    static std::vector<kbUpdateDevice*> IpSettingsTargets(bool dynamic);
    /// False, with a warning, when the static address counted up for every target would pass
    /// .254.
    static bool IpAddressesFit(std::uint32_t address);
    /// One line per selected device, in send order: the address it is sent, or that it is left
    /// out. What the confirmation shows before SendIpSettings.
    static wxString IpSettingsPlan(std::uint32_t address);
    void SendScreenRequest(std::uint32_t address);
    /// Reads one waiting datagram into buffer: its length (0: none) and its sender.
    std::size_t ReceiveFrom(std::uint8_t* buffer, std::size_t capacity, std::uint32_t& sender);

    /// Reads and handles every waiting datagram; gives how many were read.
    int ReceivePending();
    /// The reply handler's protocol side: checks the header and acts on info replies.
    void HandleDatagram(std::span<const std::uint8_t> datagram, std::uint32_t sender);
    /// Creates or updates the record of the device that sent reply.
    void UpdateDevice(std::uint32_t sender, const kbUpdate::InfoReplyFields& reply);

    /// Asks for an image through the file chooser, loads and checks it, and starts the run
    /// (NextDevice) when it is good; false when it did not start.
    bool LoadFirmware();
    void SetFileChooser(FileChooser chooser) { m_Chooser = std::move(chooser); }
    void SetDescrambleKey(const kbDescrambleKey& key) { m_Key = key; }
    const kbFirmwareImage& Image() const { return m_Image; }
    const wxString& LastPath() const { return m_LastPath; }
    bool UnsuitableShown() const { return m_UnsuitableShown; }

    /// Reads the host's interfaces again (at most ten, without 127.x and 224.x upward);
    /// true when the addresses, masks or broadcasts changed.
    bool RefreshInterfaces();
    /// Replaces the interfaces and rebuilds the broadcast list from them.
    void SetInterfaces(std::vector<Interface> interfaces);
    /// Only this interface's broadcast address until the next refresh.
    void ChooseInterface(const Interface& chosen);
    const std::vector<Interface>& GetInterfaces() const { return m_Interfaces; }
    const std::vector<std::uint32_t>& GetBroadcasts() const { return m_Broadcasts; }

    int GetState() const { return m_State; }
    void SetState(int state) { m_State = state; }
    /// An update run or a MAC programming is under way (a scan is not).
    bool IsBusy() const { return m_State != Idle && m_State != Scanning; }

    /// When idle: ten discovery bursts, one per tick.
    void StartScan();
    /// One timer tick: counts a wait down or performs the current state's action.
    void Tick();
    /// The line the main window shows for the current state.
    wxString GetStatusText() const;
    /// Address of the device the run or the MAC programming works on; 0 when none.
    std::uint32_t CurrentAddress() const { return m_CurrentAddress; }
    void SetCurrentAddress(std::uint32_t address) { m_CurrentAddress = address; }
    std::size_t WriteOffset() const { return m_WriteOffset; }
    int Wait() const { return m_Wait; }
    int Retries() const { return m_Retries; }

    /// Scans go only to broadcast and replies are taken only from that interface's subnet,
    /// until the interface disappears. The socket stays on every address: one bound to a
    /// unicast address hears no broadcast reply.
    void BindToInterface(std::uint32_t address, std::uint32_t broadcast);

    /// Starts the 100 ms timer and the receive thread (the program; tests tick by hand).
    void Start();
    /// Replies the receive thread queues between two drains, in all and per sender; what
    /// does not fit is dropped and counted. A device answering our requests sends a few per
    /// drain, a flood is cut to this many per drain.
    static constexpr std::size_t MaxQueued = 1024;
    static constexpr std::size_t MaxQueuedPerSender = 16;
    /// Drains are at least this far apart, so a flood cannot keep the window busy.
    static constexpr int DrainGapMs = 10;
    /// Hands a received datagram over to the queue (the receive thread); false when dropped.
    bool QueueDatagram(std::uint32_t sender, std::span<const std::uint8_t> data);
    /// Handles every queued datagram; gives how many were handled.
    std::size_t DrainQueue();
    std::uint64_t DroppedDatagrams() const { return m_Dropped.load(); }
    void SetScreenSaver(ScreenSaver saver) { m_ScreenSaver = std::move(saver); }
    /// Writes reply as a one-bit BMP to path; false when the file cannot be written.
    static bool WriteScreenImage(const kbUpdate::ScreenReplyFields& reply, const std::string& path);
    /// WriteScreenImage with a box naming the file when the write failed.
    static bool SaveScreenImage(const kbUpdate::ScreenReplyFields& reply, const wxString& path);
    /// The BMP's bytes for reply: rows padded to four bytes, the reply's row count.
    static std::vector<std::uint8_t> ScreenImageBytes(const kbUpdate::ScreenReplyFields& reply);

private:
    void FailRun(const wxString& message);
    /// A "Message" box; deferred to the application's queue once the socket runs.
    void ShowMessage(const wxString& text);
    void HandleRunReply(std::uint16_t command, std::span<const std::uint8_t> datagram,
                        std::uint32_t sender);
    bool FromChosenInterface(std::uint32_t sender) const;
    void StopReceiving();
    void OnTimer(wxTimerEvent& event);
    void OnDatagram(wxThreadEvent& event);
    void OnDrainTimer(wxTimerEvent& event);

    int m_Wait = 0;
    int m_Retries = 0;
    int m_ElapsedMs = 0;
    std::uint32_t m_CurrentAddress = 0;
    std::size_t m_WriteOffset = 0;
    std::uint64_t m_TickCount = 0;
    /// Devices asked for a screen image, with the tick their answer is due by.
    std::vector<std::pair<std::uint32_t, std::uint64_t>> m_ScreenAsked;
    std::optional<Interface> m_Chosen;
    ScreenSaver m_ScreenSaver;
    std::unique_ptr<wxTimer> m_Timer;
    std::thread m_Receiver;
    std::atomic<bool> m_Receiving{false};
    std::unique_ptr<platform::DatagramSocket> m_Transport;
    std::mutex m_QueueMutex; ///< guards the queue and its per-sender counts
    std::deque<std::pair<std::uint32_t, std::vector<std::uint8_t>>> m_Queue;
    std::vector<std::pair<std::uint32_t, std::size_t>> m_QueuedPerSender;
    std::atomic<bool> m_WakePending{false};
    std::atomic<std::uint64_t> m_Dropped{0};
    bool m_DropLogged = false;
    long long m_LastDrainMs = 0;
    std::unique_ptr<wxTimer> m_DrainTimer;
    std::string m_OpenError;
    wxWindow* m_Parent = nullptr;
    int m_State = Idle;
    kbFirmwareImage m_Image;
    kbDescrambleKey m_Key;
    FileChooser m_Chooser;
    wxString m_LastPath;
    bool m_UnsuitableShown = false;
    std::vector<Interface> m_Interfaces;
    std::vector<std::uint32_t> m_Broadcasts;
    platform::DatagramBatch m_Batch{1, kbUpdate::MaxDatagram};
};

/// The one update socket of the program while it exists (the devices' reachability reads its
/// interfaces).
extern kbUpdateSocket* gUpdateSocket;
/// Serial proposed for the next device programmed; counts on with every confirmed one.
extern int gNextSerial;
/// Platform of the device last opened in the MAC dialog; -1: none yet.
extern int gLastMacPlatform;
