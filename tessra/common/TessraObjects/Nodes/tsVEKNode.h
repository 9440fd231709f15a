#pragma once
// One device of the maker that speaks its own protocol on UDP 6517: the nodes, switches and
// storage devices, through the three generation bases. It adds the device settings, its ports,
// the queue of edited settings (gUpdatePropList) and the walks over them (read, verify,
// program, password); its session (Devices/tsVeknetSession) keeps the one request in flight,
// resends it and joins the TLV replies. The pool owns it. User-interface thread only, except the take-over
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

#include <wx/arrstr.h>

#include "Object/kbBoolProperty.h"
#include "Object/kbCategoryProperty.h"
#include "Object/kbEnumProperty.h"
#include "Object/kbStringProperty.h"
#include "Object/kbUIntProperty.h"
#include "Devices/tsVeknetSession.h"
#include "Protocol/tsVeknetCodec.h"
#include "Socket/tsTakeOverDevice.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Nodes/tsVEKNodeComparison.h"
#include "TessraObjects/Nodes/tsVEKModelDescription.h"
#include "TessraObjects/Nodes/tsVEKNodePorts.h"

class tsBasePortProperty;
class tsVEKNode;
class tsVEKNodeDialogs;
class wxFont;
class wxWindow;
class wxXmlDocument;

/// What the maker's devices need of the program; the main window installs it, tests too.
struct tsVEKNodeServices
{
    /// An online device holds settings waiting to be programmed.
    std::function<void()> programmingPossible;
    int softpatchGeneration = 1;
    bool useQrRdmAddress = false;
    /// The devices' windows (not owned); null: messages go to the message sink and questions
    /// are answered Dismiss / Cancel at once.
    tsVEKNodeDialogs* dialogs = nullptr;
    /// The clock of the sessions made from now on (connection test times); null: the
    /// system's steady clock.
    const platform::Clock* clock = nullptr;
    /// A device came online for take-over streaming (wakes the take-over worker).
    std::function<void()> takeOverWork;
    /// Some device's "Inequalities Detected" question is open (one at a time, program-wide).
    bool comparisonOpen = false;
    /// While above 0, differences are written without a question; the main timer subtracts
    /// its interval while it is above 0 (tsVEKNodeComparison::TickProgramAllWindow).
    int programAllMs = -1;
    /// Save Template and Load Template ask the user for a file here; an empty answer is a
    /// cancel. Empty functions: the commands do nothing.
    std::function<wxString()> askTemplateSavePath;
    std::function<wxString()> askTemplateLoadPath;
    /// "Update Firmware" and "Set IP Address" of the selected devices (the main window's
    /// firmware update channel); empty: the entries do nothing.
    std::function<void()> updateFirmware;
    std::function<void()> setIpAddress;
    /// The open show is read-only: nothing is programmed from the menu; empty: never.
    std::function<bool()> showReadOnly;
    /// "Partially Save": the selected items' configuration into a partial file.
    std::function<void()> savePartialFile;
    /// Opens a universe view of the port's output in the tab panel that holds the menu's
    /// window; false when none was opened (no tab panel there).
    std::function<bool(tsVEKNode& node, int portIndex, wxWindow* menuWindow)> openPortView;
    /// Runs the add-network-item wizard in replace mode with that title; the chosen new
    /// device (the caller owns it), or null when the wizard was cancelled (the hook releases
    /// its own model then).
    std::function<tsVEKNode*(tsVEKNode& old, wxWindow* parent, const wxString& title)>
        replaceNodeWizard;
    /// The modeless "Please check the port configuration" box after a replacement; kept by
    /// the main window, since the replaced device goes away.
    std::function<void()> replaceWarning;
};

class tsVEKNode : public tsNetworkItem, public tsTakeOverDevice, private tsVeknetSessionListener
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
    static constexpr int RequestWaitMs = tsVeknetSession::RequestWaitMs;
    static constexpr int ResendWaitMs = tsVeknetSession::ResendWaitMs;
    static constexpr int Resends = tsVeknetSession::Resends;
    static constexpr std::size_t MaxRequest = tsVeknetSession::MaxRequest;
    static constexpr std::size_t GlobalSettingsSize = 90;
    static constexpr std::size_t TlvCapacityMax = tsVeknetSession::TlvCapacityMax;
    static constexpr int MaxNameLength = 16;

    tsVEKNode();
    ~tsVEKNode() override;

    static tsVEKNodeServices& NodeServices();

    /// A new device of the model with that "Item Type" text, or null.
    static tsVEKNode* CreateFromTypeString(const wxString& type);
    /// A new device of the model with that device-type code, or null.
    static tsVEKNode* CreateFromDeviceType(std::uint16_t code);

    /// The model's class name ("tsVEKNodeAmsel"), from its class information.
    virtual wxString GetModelClassName() const { return GetClassInfo()->GetClassName(); }

    // Network item
    bool IsVEKNode() const override { return true; }
    /// Opens the device view (front and back pictures with the ports) in the current tab panel.
    void OpenView() override;
    bool IsDeviceModified() const override { return m_Modified != 0; }
    void OnPropertyChanged(const wxString& key) override;
    void OnTick(long elapsedMs) override;
    void UpdateStatus() override;
    void OnDetected() override;
    void OnDetectedFromFile() override;
    void OnBack() override;
    void OnLost() override;

    // Requests: the session sends, keeps and resends them
    /// Sends through the session (which writes magic and version and keeps a copy); length
    /// 0 (or more than 1536 bytes) sends nothing.
    void SendRequest(std::span<std::uint8_t> packet, int waitMs = RequestWaitMs)
    {
        m_Session.Send(packet, waitMs);
    }
    /// Every datagram from the device's address; routes it by the pending operation.
    virtual void HandleReply(std::span<const std::uint8_t> packet, std::uint32_t sender);
    virtual bool ShouldResend() const { return true; }
    const tsVeknetSession& Session() const { return m_Session; }
    const std::vector<std::uint8_t>& GetTlvBuffer() const { return m_Session.TlvBuffer(); }

    // Operations: read, verify and program (tsVEKNodeProgram.cpp)
    static constexpr std::size_t PortSelectSize = tsVeknetCodec::PortSelectSize;
    static constexpr std::size_t SoftpatchPacketSize = tsVeknetCodec::SoftpatchBlockSize;
    static constexpr std::size_t PasswordRequestSize = tsVeknetCodec::PasswordRequestSize;
    static constexpr std::size_t PasswordMaxBytes = tsVeknetCodec::PasswordMaxBytes;
    static constexpr std::size_t ConnectionTestSize = tsVeknetSession::ConnectionTestSize;
    static constexpr int ConnectionTestPackets = tsVeknetSession::ConnectionTestPackets;
    virtual void StartReadConfig();
    virtual void StartVerifyConfig();
    virtual void StartWriteConfig(bool queueAll);
    virtual void StartPasswordProgramming(const wxString& oldPassword, const wxString& newPassword);
    virtual void EndOperation(bool ok, int value);
    virtual void OnReadComplete();
    virtual void OnWriteComplete();
    /// The 90-byte global settings block (code 32) in a block of the given size.
    std::vector<std::uint8_t> BuildGlobalSettings(std::size_t size = GlobalSettingsSize) const;
    /// The fields of that block; models add theirs before building it.
    tsVeknetNodeGlobals GetGlobalSettings() const;
    virtual void ProgramGlobalSettings();
    void SendGlobalSettings(std::vector<std::uint8_t> block);
    virtual void ParseConfigReply(std::span<const std::uint8_t> reply);
    /// After a port read or compared a configuration reply: a port that found a first-
    /// generation record (and so went down to softpatch generation 1) takes the node with it.
    void TakePortGeneration(const tsBasePortProperty& port);
    /// True when the reply agrees with the settings; queues what differs.
    virtual bool VerifyConfigReply(std::span<const std::uint8_t> reply);
    /// Programs the next queued change, or ends the write.
    virtual void WriteNextChange();
    virtual void ProgramPort(tsBasePortProperty* port);
    /// The port configuration request (code 0x31) of a port.
    virtual void SendPortSelect(int portIndex);
    /// The softpatch block request (code 0x33).
    virtual void RequestSoftpatchBlock(int portIndex, int block);
    /// The port's programming packet; its length, 0 for none.
    virtual int BuildPortProgramPacket(tsBasePortProperty* port, int portIndex,
                                       std::span<std::uint8_t> packet);
    /// A softpatch programming packet (522 bytes) of one block; 0 for none.
    virtual int BuildSoftpatchPacket(tsBasePortProperty* port, int portIndex, int block,
                                     std::span<std::uint8_t> packet);
    /// The ports the configuration walks: the port properties of the category "Port", in
    /// property order.
    std::vector<tsBasePortProperty*> GetConfigPorts() const;
    virtual tsBasePortProperty* FindPortProperty(const wxString& key) const;
    /// The port's position among the configuration ports; -1 when it is not one.
    virtual int GetPortIndex(const tsBasePortProperty* port) const;

    // Password, connection test and port status
    /// The check request (code 0x90) with the password, or the password setting when empty.
    void SendPassword(const wxString& password);
    /// The prompt after a refused password during programming; one at a time per device.
    void AskPassword();
    bool IsPasswordPromptOpen() const { return m_PasswordPromptOpen; }
    /// True while a check is on its way or its prompt is open: no second check is sent then.
    bool IsPasswordCheckBusy() const;
    void StartConnectionTest();
    virtual void RequestPortStatus();
    /// Every item of the list that speaks the maker's protocol is asked for its port status.
    static void RequestPortStatusReports(const std::vector<tsNetworkItem*>& items);
    /// 22-byte check (0x90) or set (0xA0) request; the password is cut to 8 bytes.
    static std::vector<std::uint8_t> BuildPasswordRequest(std::uint8_t code,
                                                          const wxString& password);

    /// The "Inequalities Detected" question and the answers of the device's windows.
    tsVEKNodeComparison& Comparison() { return m_Comparison; }

    // Context menu (tsVEKNodeMenu, which the pool reaches through these)
    void AddMenuItems(wxMenu* menu) override;
    void OnMenuCommand(wxCommandEvent& event, void* arg) override;
    /// The rows of the HTML report: the item's row, then one per settings summary line.
    wxString GetHtmlRow() override;

    /// The model's name, its output views, its slave units and the firmware channel's info.
    tsVEKModelDescription& Model() { return m_Model; }
    const tsVEKModelDescription& Model() const { return m_Model; }

    /// A switch port report (opcode 0x11) for the switch's ports; base: nothing.
    virtual void HandleSwitchPortStatus(std::span<const std::uint8_t> report) { (void)report; }
    void Identify();

    // Ports
    /// The port list, the model's numbering of it and its port presets.
    tsVEKNodePorts& Ports() { return m_NodePorts; }
    const tsVEKNodePorts& Ports() const { return m_NodePorts; }
    /// The zoomed plan picture's settings summary, one line every 4 units; nothing for a
    /// device with a partner fixture.
    void DrawInformation(wxGraphicsContext* gc, double scale) override;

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
    int GetReplyWait() const { return m_Session.ReplyWait(); }
    int GetResendsLeft() const { return m_Session.ResendsLeft(); }
    std::size_t GetKeptLength() const { return m_Session.KeptLength(); }
    std::span<const std::uint8_t> GetKeptRequest() const { return m_Session.KeptRequest(); }
    bool IsRdmCapable() const { return m_RdmCapable; }

    // RDM over the maker's protocol (tsVEKNodeRdm.cpp): a walk over the output ports with RDM,
    // one mode (0xB0) or discovery (0xB1) request at a time, each reply moving on to the next
    // port; the ports' RDM requests (0xB2) go out between walk steps. Nothing of it is sent
    // while a read, verify, write, password change or connection test is pending: their
    // replies are matched against the one kept request.
    static constexpr std::size_t RdmModeSize = tsVeknetCodec::RdmModeSize;
    static constexpr std::size_t RdmDiscoverySize = tsVeknetCodec::RdmDiscoverySize;
    static constexpr int RdmDiscoveryPeriodMs = 30000;
    static constexpr int RdmCyclePeriodMs = 5000;
    static constexpr int RdmCycleAfterModeMs = 500;
    static constexpr int RdmRefusedWaitMs = 100;
    /// Mode 0 off, 1 on, 3 full and 4 additional discovery; other modes than 0 only while the
    /// global RDM switch is on.
    virtual void SendPortRdmMode(int mode, int portIndex);
    /// One port only: its reply ends the walk (the control panel's RDM buttons).
    void SetSinglePortRdmMode(int mode, int portIndex);
    void DisableRdmOnAllPorts();
    void EnableRdmOnAllPorts();
    void StartRdmDiscovery(bool full, bool onlyEnabledPorts);
    virtual void StartRdmCycle();
    void SendRdmDiscoveryRequest(int portIndex);
    /// A port's 270-byte RDM request.
    void SendRdmPacket(std::span<const std::uint8_t> packet);
    void ResetRdmWalk();
    static std::vector<std::uint8_t> BuildRdmModeRequest(int portIndex, int mode);
    static std::vector<std::uint8_t> BuildRdmDiscoveryRequest(int portIndex, std::uint8_t sequence);
    int GetRdmCursor() const { return m_RdmCursor; }
    bool IsRdmWalkContinuing() const { return m_RdmContinue; }
    int GetLastRdmModeSent() const { return m_LastRdmMode; }
    int GetRdmCycleCountdown() const { return m_RdmCycleMs; }
    /// An RDM reply is awaited (the ports' turns and the cycle wait for it).
    bool IsRdmReplyAwaited() const { return m_RdmAwaitMs > 0; }
    /// A mode request asked for while an operation was pending, sent once it ends.
    bool HasDeferredRdmMode() const { return m_DeferredRdmPort >= 0; }

    // tsTakeOverDevice (take-over thread, list locked)
    bool IsTakeOverOnline() const override;
    std::size_t TakeOverPortCount() const override { return m_NodePorts.List().size(); }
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
    /// True while an operation owns the request engine.
    bool IsOperationPending() const { return m_PendingOperation != Idle; }
    /// The RDM share of a tick: the timers, a deferred mode request and the ports' turns.
    void TickRdm(long elapsedMs);
    virtual void HandlePortStatusReport(std::span<const std::uint8_t> packet);
    virtual void HandlePollReply(std::span<const std::uint8_t> packet);
    virtual void HandleOtherIdleReply(std::span<const std::uint8_t> packet);
    virtual void HandlePortOutputData(std::span<const std::uint8_t> packet, std::uint32_t sender);
    void SendMessage(const wxString& caption, const wxString& text);
    void RestartRdm(bool checkSetting);
    void FinishPasswordChange(bool accepted);
    /// The read's and the verify's walk over the ports after the configuration reply.
    void WalkPortReply(std::span<const std::uint8_t> packet, bool verify);
    /// Starts a read or verify: the configuration request, or deferred for an unreachable device.
    void RequestConfig(Operation operation, bool& deferred);
    void DispatchReply(std::span<const std::uint8_t> packet, std::uint32_t sender);

    kbCategoryProperty m_NodeInfoCategory;
    kbStringProperty m_SoftwareVersion;
    kbBoolProperty m_Lock;
    kbUIntProperty m_NodeGeneration;
    kbEnumProperty m_Backlight;
    kbCategoryProperty m_PortCategory;

    int m_Modified = 0;
    tsVEKNodePorts m_NodePorts;
    bool m_LumoraOffered = false;
    int m_PendingOperation = Idle;
    int m_Step = 0;
    int m_PortCursor = 0;
    int m_SoftpatchBlock = 0;
    int m_RdmDiscoveryTimerMs = 0;
    bool m_PasswordPromptOpen = false;
    tsBasePortProperty* m_PortBeingProgrammed = nullptr;
    wxString m_NewPassword; ///< of a password change, kept until the device accepts it
    tsVEKNodeComparison m_Comparison{*this};
    bool m_VerifyDeferred = false;
    bool m_ReadDeferred = false;
    bool m_RdmCapable = false;
    int m_RdmCycleMs = 0;
    int m_LastRdmMode = 0;
    int m_RdmCursor = -1;
    bool m_RdmContinue = false;
    std::uint8_t m_RdmDiscoverySequence = 0;
    int m_RdmAwaitMs = 0;
    std::uint8_t m_RdmAwaitCode = 0; ///< the code of the RDM request last sent, 0 once answered
    int m_DeferredRdmMode = 0;
    int m_DeferredRdmPort = -1;
    std::size_t m_RdmTurnPort = 0; ///< the port whose RDM turn comes next
    std::vector<wxString> m_GlobalPrefixes;
    std::atomic<bool> m_TakeOverOnline{false};
    mutable std::mutex m_TakeOverMutex;
    std::string m_TakeOverAddress;
    std::optional<std::uint32_t> m_TakeOverAddressOf; ///< the address m_TakeOverAddress shows
    tsVEKModelDescription m_Model{*this, m_SoftwareVersion, m_NodePorts};
    /// Sends through the maker's socket (tsVeknetSession::SocketLink) to GetIpAddress().
    tsVeknetSession m_Session;

private:
    // The password prompt's answer closes the prompt, and the question names the ID as the
    // grid shows it; Duplicate and Replace Node copy colour, note and the address's flags.
    friend class tsVEKNodeComparison;
    friend class tsVEKNodeMenu;

    // tsVeknetSessionListener
    std::uint32_t SessionAddress() const override { return GetIpAddress(); }
    void OnSessionLost() override { OnLost(); }
    void OnConnectionTestDone(const tsVeknetTestResult& result) override;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsVEKNode);
};
