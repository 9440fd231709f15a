#pragma once
// One device of the maker that speaks its own protocol on UDP 6517: the nodes, switches and
// storage devices, through the three generation bases. It adds the device settings, its ports
// and its share of the queue of edited settings (tsVEKNodeUpdateQueue); its session
// (Devices/tsVeknetSession) keeps the one request in flight, resends it, joins the TLV replies
// and walks the read, verify, write and password change, asking the model through the
// device's session link (tsVEKNodeSessionLink); its RDM walk (tsVEKNodeRdmWalk) and its
// take-over side (tsVEKNodeTakeOver) are its own objects. The pool owns it. User-interface
// thread only, except the take-over side, which the take-over thread uses with the
// network-item list locked.
#include <array>
#include <atomic>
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
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Nodes/tsVEKNodeComparison.h"
#include "TessraObjects/Nodes/tsVEKModelDescription.h"
#include "TessraObjects/Nodes/tsVEKNodePorts.h"
#include "TessraObjects/Nodes/tsVEKNodeRdmWalk.h"
#include "TessraObjects/Nodes/tsVEKNodeTakeOver.h"
#include "TessraObjects/Nodes/tsVEKNodeSessionLink.h"
#include "TessraObjects/Nodes/tsVEKNodeUpdateQueue.h"

class tsBasePortProperty;
class tsVEKNode;
class tsVEKNodeDialogs;
class wxFont;
class wxWindow;
class wxXmlDocument;

/// What the maker's devices need of the program; the main window installs it, tests too.
struct tsVEKNodeServices
{
    int softpatchGeneration = 1;
    bool useQrRdmAddress = false;
    /// The devices' windows (not owned); null: messages go to the message sink and questions
    /// are answered Dismiss / Cancel at once.
    tsVEKNodeDialogs* dialogs = nullptr;
    /// The clock of the sessions made from now on (connection test times); null: the
    /// system's steady clock.
    const platform::Clock* clock = nullptr;
    /// What the sessions made from now on send through (the maker's socket): each device
    /// takes a copy as it is made and hands it to its session; empty: nothing goes out.
    tsDeviceSend send;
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

class tsVEKNode : public tsNetworkItem
{
public:
    using Operation = tsVeknetSession::Operation;
    static constexpr Operation Idle = tsVeknetSession::Idle;
    static constexpr Operation Read = tsVeknetSession::Read;
    static constexpr Operation Verify = tsVeknetSession::Verify;
    static constexpr Operation Write = tsVeknetSession::Write;
    static constexpr Operation Password = tsVeknetSession::Password;
    static constexpr Operation ConnectionTest = tsVeknetSession::ConnectionTest;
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
    /// Beside the network item's work: a connection test, a window's answer or a question,
    /// a timeout of the session or the RDM walk due now (ExchangeDueMs 0).
    bool HasTickWork() const override;
    /// The sooner of the network item's timeouts and ExchangeDueMs.
    long TickDueMs() const override;
    /// The network item's, the session's reply wait, the ports' turn timers and the RDM
    /// walk's timers move on without acting.
    void CatchUpTicks(long restedMs) override;
    /// Work for the tick started (a datagram, a command, a request sent, an RDM request
    /// queued, a window's answer): the main timer is asked for ticks unless it gives them.
    void WantTicks();
    void UpdateStatus() override;
    /// Starts the read or verify that waited for the device or for a write, if any.
    void StartDeferred();
    void OnDetected() override;
    void OnDetectedFromFile() override;
    void OnBack() override;
    void OnLost() override;
    /// Its short name: a device renamed by another station is read again (verified).
    void OnArtPollReply(std::span<const std::uint8_t> reply) override;

    // Requests: the session sends, keeps and resends them, and owns the walk's state
    /// Every datagram from the device's address; the session routes it (RDM, port status, the
    /// pending operation).
    virtual void HandleReply(std::span<const std::uint8_t> packet, std::uint32_t sender);
    /// A datagram whose header was read already (the dispatcher has the socket's).
    void HandleReply(const tsVeknetReply& reply);
    /// A walk's unanswered request is sent again (see tsVeknetWalkSettings).
    virtual bool ShouldResend() const { return true; }
    tsVeknetSession& Session() { return m_Session; }
    const tsVeknetSession& Session() const { return m_Session; }
    /// Back to what a device just made knows of its device: no operation under way, nothing
    /// kept, compared or programmed, not modified. Its properties stay as they are.
    void ForgetExchange() override;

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
    /// The walk's ends, as the session reports them through the device's link.
    virtual void EndOperation(bool ok, int value);
    virtual void OnReadComplete();
    virtual void OnWriteComplete();
    /// The fields of the 90-byte global settings block (code 32); models add theirs before
    /// building it (tsVeknetCodec::BuildNodeGlobals).
    tsVeknetNodeGlobals GetGlobalSettings() const;
    virtual void ProgramGlobalSettings();
    virtual void ParseConfigReply(std::span<const std::uint8_t> reply);
    /// True when the reply agrees with the settings; queues what differs.
    virtual bool VerifyConfigReply(std::span<const std::uint8_t> reply);
    /// Programs the next queued change, or ends the write.
    virtual void WriteNextChange();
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

    // Connection test and port status (the password walk is the session's)
    void StartConnectionTest();
    virtual void RequestPortStatus();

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

    // Update list: models that queue otherwise (slave-unit ports) override the two adds.
    virtual void AddPropertyToUpdateList(const wxString& key, const wxString& lookupName)
    {
        m_UpdateQueue.Add(key, lookupName);
    }
    virtual void AddAllPropertiesToUpdateList() { m_UpdateQueue.AddAll(); }
    tsVEKNodeUpdateQueue& UpdateQueue() { return m_UpdateQueue; }

    // State, for views and tests
    /// The device's RDM walk over its ports (the mode, discovery and request traffic).
    tsVEKNodeRdmWalk& Rdm() { return m_Rdm; }
    /// What the take-over thread streams to the device's ports.
    tsVEKNodeTakeOver& TakeOver() { return *m_TakeOver; }

protected:
    // Reply handlers by pending operation; models and switches override.
    virtual void HandleIdleReply(const tsVeknetReply& reply);
    virtual void HandleReadReply(const tsVeknetReply& reply);
    virtual void HandleVerifyReply(const tsVeknetReply& reply);
    virtual void HandleWriteReply(const tsVeknetReply& reply);
    virtual void HandlePortStatusReport(std::span<const std::uint8_t> packet);
    virtual void HandlePortOutputData(const tsVeknetReply& reply);
    void SendMessage(const wxString& caption, const wxString& text);
    /// The time until OnTick has more to do than the network item's: 0 for work on the next
    /// tick, TickDueNever for none. Models with timers of their own add theirs.
    virtual long ExchangeDueMs() const;
    /// At the end of a tick (the models' too): the timers set from here on are set after
    /// it, and a rest before them does not count for them (CatchUpTicks).
    void EndTickMarks();

    kbCategoryProperty m_NodeInfoCategory;
    kbStringProperty m_SoftwareVersion;
    kbBoolProperty m_Lock;
    kbUIntProperty m_NodeGeneration;
    kbEnumProperty m_Backlight;
    kbCategoryProperty m_PortCategory;

    int m_Modified = 0;
    tsVEKNodePorts m_NodePorts;
    bool m_LumoraOffered = false;
    tsBasePortProperty* m_PortBeingProgrammed = nullptr;
    tsVEKNodeComparison m_Comparison{*this};
    tsVEKModelDescription m_Model{*this, m_SoftwareVersion, m_NodePorts};
    tsVEKNodeUpdateQueue m_UpdateQueue{*this};
    tsVEKNodeRdmWalk m_Rdm{*this};
    /// Models that stream otherwise (the gigabit switches' unit ports) put theirs in their
    /// constructor, before the device joins the list the take-over thread walks.
    std::unique_ptr<tsVEKNodeTakeOver> m_TakeOver;
    tsVEKNodeSessionLink m_SessionLink{*this};
    /// Sends through what the device was handed (NodeServices().send as it was made, or
    /// UseSender) to GetIpAddress().
    tsVeknetSession m_Session;

private:
    /// Set when the main timer last found nothing for every tick (HasTickWork false).
    mutable std::atomic<bool> m_Resting{false};

    // The password prompt's answer closes the prompt, and the question names the ID as the
    // grid shows it; Duplicate and Replace Node copy colour, note and the address's flags.
    friend class tsVEKNodeComparison;
    friend class tsVEKNodeMenu;
    friend class tsVEKNodeSessionLink;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsVEKNode);
};
