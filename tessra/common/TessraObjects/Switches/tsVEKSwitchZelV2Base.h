#pragma once
// Base of the maker's gigabit switches on their V2 firmware. Their settings travel as TLV
// items (read 192, write 193) whose ids are the positions of the switch's categories and of
// the properties within them, so the order in which this class and the models add properties
// is part of the wire format. Up to 15 slave units (nodes hanging off the switch whose DMX
// ports the switch shows as its own, index (unit << 4) | port with unit A = 1), a port-
// mirroring setting kept in the show, and one port property per network port. The switch
// owns its units' nodes. Pool-owned; user-interface thread only.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "Object/kbBoolProperty.h"
#include "Object/kbCategoryProperty.h"
#include "Object/kbEnumProperty.h"
#include "Object/kbStringProperty.h"
#include "Object/kbUIntProperty.h"
#include "TessraObjects/Base/tsUpdatePropList.h"
#include "TessraObjects/Switches/tsSlaveNodeProperty.h"
#include "TessraObjects/Switches/tsSlaveUnitPorts.h"
#include "TessraObjects/Switches/tsSwitchMonitorProperty.h"
#include "TessraObjects/Switches/tsSwitchZelV2PortProperty.h"
#include "TessraObjects/Switches/tsVEKSwitchUnitBase.h"
#include "TessraObjects/Switches/tsVLAN.h"

class wxMenu;

class tsVEKSwitchZelV2Base : public tsVEKSwitchUnitBase,
                             public tsSwitchPortOwner<tsSwitchZelV2PortProperty>,
                             public tsVlanMember
{
public:
    static constexpr std::uint16_t CommandRead = 192;
    static constexpr std::uint16_t CommandWrite = 193;
    static constexpr std::size_t HeaderSize = 24;
    static constexpr std::size_t PayloadMax = 1200;
    static constexpr std::size_t VerifySize = HeaderSize + PayloadMax;
    static constexpr int FirstUnitCategoryId = 202;
    static constexpr int TlvTestCommandId = 6112;

    tsVEKSwitchZelV2Base();
    /// A model: its row's names, codes, network ports (X1 and X2 the high-speed ones) and
    /// pictures.
    explicit tsVEKSwitchZelV2Base(const tsZelSwitchModel& model);
    ~tsVEKSwitchZelV2Base() override;

    // tsSwitchPortOwner
    int GetSwitchPortCount() const override { return m_NetworkPortCount; }
    int GetPortLinkSpeed(int index) const override;

    // tsVlanMember
    void RemoveVlan(tsVLAN* vlan) override;
    void SetVlanList(const kbObjectWithPropertiesPool* vlans) override;
    void LinkVlanToPorts(tsVLAN* vlan) override;

    // Ports
    tsSwitchZelV2PortProperty* GetSwitchPortProperty(int index) const override;
    void CreatePortProperties(const wxString& prefix);
    kbEnumProperty& PrimarySlavePort() { return m_PrimarySlavePort; }
    kbEnumProperty& BackupSlavePort() { return m_BackupSlavePort; }
    kbUIntProperty& ControlVlan() { return m_ControlVlan; }
    /// The VLAN of the switches' control traffic, which the slave-link ports take.
    int GetControlVlanId() const { return static_cast<int>(m_ControlVlan.GetValue()); }
    tsSwitchMonitorProperty& PortMirror() { return m_PortMirror; }
    void UpdateSlaveLinks();

    // Slave units
    /// False at 15 units.
    bool AddSlaveUnit(tsVEKNode* node, const wxString& name) override;
    void RemoveLastSlaveUnit() override;
    void RemoveAllSlaveUnits() { RemoveSlaveUnits(); }
    tsVEKNode* GetSlaveUnit(int slot) const override;
    void UpdateSlaveUnitStatus();

    // Port index scheme
    tsBasePortProperty* GetPortProperty(int index) const override;
    int GetUniverseRole(int number, int type) const;

    // Update list
    void AddPropertyToUpdateList(const wxString& key, const wxString& lookupName) override;
    void AddAllPropertiesToUpdateList() override;

    // TLV exchange
    void StartReadConfig() override;
    void StartVerifyConfig() override;
    void StartWriteConfig(bool queueAll) override;
    void WriteNextChange() override;
    void EndOperation(bool ok, int value) override;
    void OnReadComplete() override;
    void OnWriteComplete() override;
    bool ShouldResend() const override;
    void RequestPortStatus() override;
    void OnTick(long elapsedMs) override;
    bool IsWriting() const { return m_Writing; }
    void ForgetExchange() override;
    std::uint16_t GetTlvSequenceNumber() const { return m_TlvSequenceNumber; }
    /// The read request (verify: the 1224-byte verify request).
    std::vector<std::uint8_t> BuildReadRequest(bool verify);
    /// The write requests of the properties, each at most 1200 payload bytes of whole
    /// categories (a category too big alone is split between its properties).
    std::vector<std::vector<std::uint8_t>> BuildWriteRequests(const std::vector<kbProperty*>& queued);
    /// True once the top level of a TLV stream reaches its end byte with no item cut short.
    static bool IsTlvStreamComplete(std::span<const std::uint8_t> bytes);

    // Views and menus
    void AddMenuItems(wxMenu* menu) override;
    void OnMenuCommand(wxCommandEvent& event, void* arg) override;
    void OnPropertyChanged(const wxString& key) override;
    void DrawObjectDetails(wxGraphicsContext* gc, float zoom, bool detail) override;
    /// It draws no details.
    std::uint64_t GetLiveStamp(float, bool) override { return 0; }
    void DrawPorts(wxGraphicsContext* gc, const wxFont& font, const tsClickRegion& region,
                   double scale, bool after) override;
    /// The saved units, then the ports' links to them.
    void LoadChildrenFromXml(wxXmlNode* element) override;

protected:
    void HandleReadReply(const tsVeknetReply& reply) override;
    void HandleVerifyReply(const tsVeknetReply& reply) override;
    void HandleWriteReply(const tsVeknetReply& reply) override;

    /// Labels and port kinds of the model's network ports, in port order.
    void InitNetworkPorts(const wxArrayString& labels, const std::vector<int>& kinds);

private:
    /// The reassembled reply, once whole; empty while more of it is awaited.
    bool TlvReplyComplete() const;
    void ResetTlvReply();
    /// A read's or verify's request, its reply awaited afresh.
    void SendReadRequest(Operation operation);
    void FillTlvHeader(std::span<std::uint8_t> packet, std::uint16_t command, bool sequenceBigEndian,
                       std::uint16_t kind, std::size_t length, bool lengthBigEndian) const;
    /// Keeps the slave units' queued ports over a completed exchange.
    std::vector<tsUpdateProp> TakeUnitEntries();
    void RestoreUnitEntries(std::vector<tsUpdateProp> entries);

    kbCategoryProperty m_SettingsCategory;
    kbCategoryProperty m_NetworkPortsCategory;
    kbUIntProperty m_ControlVlan;
    kbUIntProperty m_SerialNumber;
    kbUIntProperty m_UdpControlPort;
    kbCategoryProperty m_NetworkCategory;
    std::array<tsSwitchZelV2PortProperty, MaxNetworkPorts> m_SwitchPorts;
    tsSwitchMonitorProperty m_PortMirror;
    kbEnumProperty m_PrimarySlavePort;
    kbEnumProperty m_BackupSlavePort;
    kbBoolProperty m_IpDynamicMode;
    kbStringProperty m_SubnetMask;
    kbStringProperty m_Gateway;
    std::uint16_t m_TlvSequenceNumber = 0;
    std::array<std::uint8_t, MaxNetworkPorts> m_LinkSpeeds{};
    bool m_Writing = false;
    /// The write's properties, queued again when its verify finds them not taken.
    std::vector<kbProperty*> m_Written;
    bool m_VerifyAfterWrite = false;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsVEKSwitchZelV2Base);
};
