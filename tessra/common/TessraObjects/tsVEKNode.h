#pragma once
// One device of the maker that speaks its own protocol on UDP 6517: the nodes, switches and
// storage devices, through the three generation bases. It adds the device settings, its ports,
// the queue of edited settings (gUpdatePropList) and the request engine: one request in flight,
// kept for resending, a reply wait (500 ms, 300 ms after a resend), at most five resends, then
// the device is lost. The pool owns it. User-interface thread only, except the take-over
// interface, which the take-over thread uses with the network-item list locked.
#include <array>
#include <atomic>
#include <mutex>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Object/kbBoolProperty.h"
#include "Object/kbCategoryProperty.h"
#include "Object/kbEnumProperty.h"
#include "Object/kbStringProperty.h"
#include "Object/kbUIntProperty.h"
#include "Socket/tsTakeOverDevice.h"
#include "TessraObjects/tsNetworkItem.h"

class tsNodePortShell;

/// What the maker's devices need of the program; the main window installs it, tests too.
struct tsVEKNodeServices
{
    /// Sends a request to a device's dotted address (the maker's socket); empty: not sent.
    std::function<bool(std::span<const std::uint8_t>, const std::string&)> send;
    /// An online device holds settings waiting to be programmed.
    std::function<void()> programmingPossible;
    int softpatchGeneration = 1;
    bool useQrRdmAddress = false;
};

/// The families that the maker's socket and the switch code tell apart.
enum class tsVEKNodeFamily
{
    Node,
    SwitchDov,   ///< the first 8-port switch
    SwitchV2,    ///< second-generation 8-port switches
    SwitchV3,    ///< gigabit switches with slave units
    SwitchZelV2, ///< the V2 firmware line of the gigabit switches
};

class tsVEKNode : public tsNetworkItem, public tsTakeOverDevice
{
public:
    enum Operation
    {
        Idle = 0,
        Read = 1,
        Verify = 2,
        Write = 3,
        Password = 4,
        ConnectionTest = 5,
    };
    static constexpr int RequestWaitMs = 500;
    static constexpr int ResendWaitMs = 300;
    static constexpr int Resends = 5;
    static constexpr std::size_t MaxRequest = 1536;
    static constexpr std::size_t GlobalSettingsSize = 90;
    static constexpr std::size_t TlvFragmentMax = 1200;
    /// Reassembled TLV replies never grow beyond this.
    static constexpr std::size_t TlvCapacityMax = 64 * 1024;
    static constexpr int MaxNameLength = 16;

    tsVEKNode();
    ~tsVEKNode() override;

    static tsVEKNodeServices& NodeServices();

    /// A new device of the model with that "Item Type" text, or null.
    static tsVEKNode* CreateFromTypeString(const wxString& type);
    /// A new device of the model with that device-type code, or null.
    static tsVEKNode* CreateFromDeviceType(std::uint16_t code);

    /// The model's class name ("tsVEKNodeAmsel"); the base answers its own.
    virtual wxString GetModelClassName() const { return "tsVEKNode"; }
    virtual tsVEKNodeFamily GetFamily() const { return tsVEKNodeFamily::Node; }
    /// Port count of a gigabit switch as it reports it (0 for other devices).
    virtual int GetReportedPortCount() const { return GetPortCount(); }

    // Network item
    bool IsVEKNode() const override { return true; }
    bool IsDeviceModified() const override { return m_Modified != 0; }
    void OnPropertyChanged(const wxString& key) override;
    void OnTick(long elapsedMs) override;
    void UpdateStatus() override;
    void OnDetected() override;
    void OnDetectedFromFile() override;
    void OnBack() override;
    void OnLost() override;

    // Request engine
    /// Writes magic and version into the packet, keeps a copy and sends it; length 0 (or
    /// more than 1536 bytes) sends nothing.
    void SendRequest(std::span<std::uint8_t> packet, int waitMs = RequestWaitMs);
    void ResendRequest();
    /// Every datagram from the device's address; routes it by the pending operation.
    virtual void HandleReply(std::span<const std::uint8_t> packet, std::uint32_t sender);
    virtual bool ShouldResend() const { return true; }
    /// Joins a TLV reply fragment (code 0xC0); false when the fragment is refused.
    bool AppendTlvFragment(std::span<const std::uint8_t> packet);
    const std::vector<std::uint8_t>& GetTlvBuffer() const { return m_TlvBuffer; }

    // Operations (read, verify and write handling belongs to the configuration exchange)
    virtual void StartReadConfig();
    virtual void StartVerifyConfig();
    virtual void StartWriteConfig(bool queueAll);
    virtual void StartPasswordProgramming(const wxString& oldPassword, const wxString& newPassword);
    virtual void EndOperation(bool ok, int value);
    virtual void OnReadComplete();
    virtual void OnWriteComplete();
    /// The 90-byte global settings block (code 32) in a block of the given size.
    std::vector<std::uint8_t> BuildGlobalSettings(std::size_t size = GlobalSettingsSize) const;
    virtual void ProgramGlobalSettings();
    void SendGlobalSettings(std::vector<std::uint8_t> block);
    virtual void ParseConfigReply(std::span<const std::uint8_t> reply);
    virtual bool CanViewOutput() const { return false; }
    /// A switch port report (opcode 0x11) for the switch's ports; base: nothing.
    virtual void HandleSwitchPortStatus(std::span<const std::uint8_t> report) { (void)report; }
    void Identify();

    // Ports
    void AddPort(std::unique_ptr<tsNodePortShell> port);
    const std::vector<tsNodePortShell*>& GetPortPropertyList() const { return m_PortList; }
    tsNodePortShell* GetPortProperty(int index) const;
    int GetPortCount() const { return static_cast<int>(m_PortList.size()); }
    virtual int GetSlaveUnitCount() const { return 0; }
    /// Next port index after i with RDM on that is an output; -2 stays -2; -1 when none.
    virtual int GetNextPortIndex(int i) const;
    virtual void GetSettingsSummary(wxArrayString& lines) const;
    /// The Item Type from its twelfth character to the first blank, in lower case.
    virtual wxString GetModelName() const;
    void SetPortControlValue(int channel, int value, int portIndex);
    int GetPortPresetMask() const { return m_PortPresetMask; }

    // Update list
    virtual void AddPropertyToUpdateList(const wxString& key, const wxString& lookupName);
    virtual void AddAllPropertiesToUpdateList();
    wxString TakeNextQueuedProperty();
    void RemoveFromUpdateList(const wxString& key);
    void CollectQueuedProperties(std::vector<kbProperty*>& list);
    void RemoveAllFromUpdateList();
    virtual bool IsGlobalSetting(const wxString& key) const;

    // State, for views and tests
    int GetPendingOperation() const { return m_PendingOperation; }
    int GetStep() const { return m_Step; }
    int GetReplyWait() const { return m_ReplyWaitMs; }
    int GetResendsLeft() const { return m_ResendsLeft; }
    std::size_t GetKeptLength() const { return m_KeptLength; }
    std::span<const std::uint8_t> GetKeptRequest() const
    {
        return std::span<const std::uint8_t>(m_KeptRequest.data(), m_KeptLength);
    }
    bool HasPortStatusReport() const { return m_HasPortStatusReport; }
    bool IsRdmCapable() const { return m_RdmCapable; }

    // tsTakeOverDevice (take-over thread, list locked)
    bool IsTakeOverOnline() const override;
    std::size_t TakeOverPortCount() const override { return m_PortList.size(); }
    tsTakeOverPort* TakeOverPortAt(std::size_t index) override;
    /// Writes the port number at offset 8; models that number their ports otherwise override.
    bool PreparePortRequest(int portNumber, std::span<std::uint8_t> request) override;
    std::string TakeOverAddress() const override;
    /// Refreshes the status and address copies the take-over thread reads; called after every
    /// tick and reply, and by whoever changes them otherwise.
    void SyncTakeOverState();

protected:
    // Reply handlers by pending operation; models and switches override.
    virtual void HandleIdleReply(std::span<const std::uint8_t> packet, std::uint32_t sender);
    virtual void HandleReadReply(std::span<const std::uint8_t> packet);
    virtual void HandleVerifyReply(std::span<const std::uint8_t> packet);
    virtual void HandleWriteReply(std::span<const std::uint8_t> packet);
    virtual void HandlePasswordReply(std::span<const std::uint8_t> packet);
    virtual void HandleConnectionTestReply(std::span<const std::uint8_t> packet);
    virtual void HandleRdmReply(std::span<const std::uint8_t> packet);
    virtual void HandlePortStatusReport(std::span<const std::uint8_t> packet);
    virtual void HandlePollReply(std::span<const std::uint8_t> packet);
    virtual void HandleOtherIdleReply(std::span<const std::uint8_t> packet);
    virtual void HandlePortOutputData(std::span<const std::uint8_t> packet, std::uint32_t sender);
    void SendKept();
    /// Starts a read or verify: the configuration request, or deferred for an unreachable device.
    void RequestConfig(Operation operation, bool& deferred);
    void DispatchReply(std::span<const std::uint8_t> packet, std::uint32_t sender);

    kbCategoryProperty m_NodeInfoCategory;
    kbStringProperty m_SoftwareVersion;
    kbBoolProperty m_Lock;
    kbUIntProperty m_NodeGeneration;
    kbEnumProperty m_Backlight;
    kbCategoryProperty m_PortCategory;

    int m_PortPresetMask = 15;
    int m_Modified = 0;
    std::vector<std::unique_ptr<tsNodePortShell>> m_Ports;
    std::vector<tsNodePortShell*> m_PortList;
    bool m_LumoraOffered = false;
    bool m_ComparisonPending = false;
    int m_ComparisonValue = 0;
    int m_PendingOperation = Idle;
    int m_Step = 0;
    int m_PortCursor = 0;
    int m_SoftpatchBlock = 0;
    int m_ReplyWaitMs = 0;
    int m_ResendsLeft = 0;
    std::array<std::uint8_t, MaxRequest> m_KeptRequest{};
    std::size_t m_KeptLength = 0;
    int m_RdmDiscoveryTimerMs = 0;
    bool m_ComparisonDismissed = false;
    bool m_VerifyDeferred = false;
    bool m_ReadDeferred = false;
    bool m_HasPortStatusReport = false;
    bool m_RdmCapable = false;
    int m_RdmCycleMs = 0;
    std::vector<wxString> m_GlobalPrefixes;
    std::vector<std::uint8_t> m_TlvBuffer;
    std::uint16_t m_TlvSequence = 0;
    std::size_t m_TlvFilled = 0;
    std::atomic<bool> m_TakeOverOnline{false};
    mutable std::mutex m_TakeOverMutex;
    std::string m_TakeOverAddress;
    std::optional<std::uint32_t> m_TakeOverAddressOf; ///< the address m_TakeOverAddress shows

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsVEKNode);
};
