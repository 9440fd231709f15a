#pragma once
// Base of the maker's gigabit switches on their first firmware: up to 18 network ports, up to
// 15 slave units (nodes that hang off the switch and whose DMX ports the switch shows and
// programs as its own, named by a unit-coded index (unit << 4) | port with unit A = 1), the
// 1354-byte configuration block, the idle poll, the unit detection and loss, the unit
// information and port status requests and the link report. The switch owns its units' nodes.
// User-interface thread only, except the take-over interface (the take-over thread, with the
// network-item list locked), which shares a lock with every change of the units.
#include <array>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "Object/kbCategoryProperty.h"
#include "Protocol/tsVeknetCodes.h"
#include "Object/kbUIntProperty.h"
#include "TessraObjects/Switches/tsSlaveNodeProperty.h"
#include "TessraObjects/Switches/tsSlaveUnitPorts.h"
#include "TessraObjects/Switches/tsSwitchPimPortProperty.h"
#include "TessraObjects/Switches/tsVEKSwitchUnitBase.h"
#include "TessraObjects/Switches/tsVLAN.h"

class wxMenu;
class tsVEKSwitchV3;

/// The settings as the session's write walk sends them on these switches: the queued changes
/// one by one, a port's program followed by its softpatch blocks 11 to 14 (the port being
/// programmed, numbered as its unit codes it). The read and verify over the units' ports are
/// the switch's own.
class tsVEKSwitchV3Walk final : public tsVEKNodeSessionLink
{
public:
    explicit tsVEKSwitchV3Walk(tsVEKSwitchV3& owner);

    int SettingsGeneration() const override { return 3; }
    bool PortUsesSoftpatch(int port) const override;
    int BuildSoftpatchProgram(int port, int block, std::span<std::uint8_t> packet) override;

private:
    tsVEKSwitchV3& m_Switch;
};

class tsVEKSwitchV3 : public tsVEKSwitchUnitBase, public tsSwitchPortOwner<tsSwitchPimPortProperty>, public tsVlanMember
{
public:
    static constexpr std::size_t BlockSize = 1354;
    static constexpr std::uint8_t CodeBlock = tsVeknetCodes::CodeSwitchConfig;
    static constexpr std::uint8_t CodeBlockWrite = tsVeknetCodes::CodeSwitchSettings;
    static constexpr std::uint8_t CodeUnitInfo = tsVeknetCodes::CodeUnitInfo;
    static constexpr std::size_t UnitInfoSize = 56;
    static constexpr int PollIntervalMs = 5000;

    tsVEKSwitchV3();
    /// A model: its row's names, codes, network ports and pictures.
    explicit tsVEKSwitchV3(const tsZelSwitchModel& model);
    ~tsVEKSwitchV3() override;

    // tsSwitchPortOwner
    tsSwitchPimPortProperty* GetSwitchPortProperty(int index) const override;
    int GetSwitchPortCount() const override { return m_NetworkPortCount; }
    int GetPortLinkSpeed(int index) const override;
    /// x of the first region of a row of ports in the model's picture; 0 without one.
    int GetPortRowOffset(bool front) const;

    // tsVlanMember
    void RemoveVlan(tsVLAN* vlan) override;
    void SetVlanList(const kbObjectWithPropertiesPool* vlans) override;
    void LinkVlanToPorts(tsVLAN* vlan) override;

    // Slave units
    /// False when the switch already has 15 units.
    bool AddSlaveUnit(tsVEKNode* node, const wxString& name) override;
    /// The unit in a given slot (a reported unit keeps the slot it is reported in). Slots
    /// below it that have no unit yet stay empty.
    bool PlaceSlaveUnit(int slot, tsVEKNode* node, const wxString& name);
    void RemoveLastSlaveUnit() override;
    /// The node of a unit slot, or null.
    tsVEKNode* GetSlaveUnit(int slot) const override;
    tsSlaveNodeProperty& SlaveProperty(int slot)
    {
        return m_Slaves[static_cast<std::size_t>(slot)];
    }
    /// Port of a unit's node; null outside the units. Shares the units' lock.
    tsBasePortProperty* GetSlaveUnitPort(int slot, int port) const;
    int GetPortsPerUnit(int slot) const;
    void RebuildSlavePortList();

    // Port index scheme
    tsBasePortProperty* GetPortProperty(int index) const override;
    int GetUniverseRole(int number, int type) const;

    // Update list
    void AddPropertyToUpdateList(const wxString& key, const wxString& lookupName) override;
    void AddAllPropertiesToUpdateList() override;

    // Exchange
    void OnTick(long elapsedMs) override;
    /// Beside the node's: the poll of its block while idle, a removed unit to delete.
    long ExchangeDueMs() const override;
    void CatchUpTicks(long restedMs) override;
    void StartReadConfig() override;
    void StartVerifyConfig() override;
    void StartWriteConfig(bool queueAll) override;
    void EndOperation(bool ok, int value) override;
    void OnReadComplete() override;
    void OnWriteComplete() override;
    void ProgramGlobalSettings() override;
    bool ShouldResend() const override;
    void RequestPortStatus() override;
    /// The link report of a poll reply (code 0x11).
    void HandleSwitchPortStatus(std::span<const std::uint8_t> report) override;
    std::vector<std::uint8_t> BuildGlobalBlock() const;
    void ApplyConfigBlock(std::span<const std::uint8_t> block);
    bool CompareConfigBlock(std::span<const std::uint8_t> block);
    bool SlaveLayoutChanged(std::span<const std::uint8_t> block) const;
    void UpdateSlaveUnits(std::span<const std::uint8_t> block);
    void UpdateSlaveUnitStatus();
    void HandleUnitInfoReply(std::span<const std::uint8_t> reply);
    bool IsWriting() const { return m_Writing; }
    const std::array<std::uint8_t, MaxNetworkPorts>& GetLinkStates() const { return m_LinkStates; }
    std::uint32_t GetControlVlan() const { return m_ControlVlan.GetValue(); }

    // Views and menus
    void AddMenuItems(wxMenu* menu) override;
    void OnMenuCommand(wxCommandEvent& event, void* arg) override;
    void DrawObjectDetails(wxGraphicsContext* gc, float zoom, bool detail) override;
    /// Its details follow state of its own: repainted on every tick.
    std::uint64_t GetLiveStamp(float, bool) override { return AlwaysLive; }
    void DrawPorts(wxGraphicsContext* gc, const wxFont& font, const tsClickRegion& region,
                   double scale, bool after) override;

    // What its take-over side streams instead of its own ports (take-over thread, list locked)
    std::size_t TakeOverSlaveUnitCount() const;
    tsTakeOverPort* TakeOverSlaveUnitPort(std::size_t unit, std::size_t index);

protected:
    /// The ports of the unit's heading entry, not the count the switch reports.
    int FlatPortCount(int slot) const override;
    void HandleIdleReply(const tsVeknetReply& reply) override;
    void HandleReadReply(const tsVeknetReply& reply) override;
    void HandleVerifyReply(const tsVeknetReply& reply) override;
    void HandleWriteReply(const tsVeknetReply& reply) override;
    void HandlePortStatusReport(std::span<const std::uint8_t> packet) override;
    void HandlePortOutputData(const tsVeknetReply& reply) override;

    /// Labels and port-kind words of the model's network ports, in port order.
    void InitNetworkPorts(const wxArrayString& labels, const std::vector<int>& kinds);

private:
    void RequestBlock(Operation operation);
    void SendSlavePortSelect();
    /// Moves the walk on; false after the last unit.
    bool NextSlavePort();
    /// The first answer of a read or verify, the configuration block (opcode 0x8041), is
    /// taken or compared and the walk starts over the slave units' ports; false for another
    /// reply (dropped).
    bool BeginUnitWalk(const tsVeknetReply& reply, bool verify);
    /// The walk asks the next slave unit port, or ends after the last.
    void WalkNextUnitPort(bool verify);
    void DetachUnit(int slot);
    void DeleteUnitNode(tsVEKNode* node);
    void DeleteRetiredUnits(bool walkOver);

    kbUIntProperty m_ControlVlan;
    kbCategoryProperty m_ControlCategory;
    std::array<tsSwitchPimPortProperty, MaxNetworkPorts> m_SwitchPorts;
    std::array<tsVEKNode*, MaxSlaveUnits> m_UnitNodes{};
    int m_WalkUnit = 0;
    int m_WalkPort = 0;
    long m_PollTimerMs = 0;
    std::array<std::uint8_t, MaxNetworkPorts> m_LinkStates{};
    bool m_Writing = false;
    std::vector<tsVEKNode*> m_RetiredUnits; ///< removed units, deleted after the next walk
    /// Guards the unit nodes against the take-over thread.
    mutable std::mutex m_UnitsMutex;

    friend class tsVEKSwitchV3Walk;
    tsVEKSwitchV3Walk m_Walk{*this};

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsVEKSwitchV3);
};
