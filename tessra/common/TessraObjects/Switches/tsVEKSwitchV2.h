#pragma once
// Base of the second-generation 8-port switches of the maker (the Pim and the Tamo): eight
// switch ports, four merge units offered as DMX outputs, a control VLAN, its own settings
// read, verify and write (codes 65 and 64) with the merge outputs' port and softpatch
// exchange, the link report of its ports and the hand-over of the VLAN list to its ports.
// Pool-owned; user-interface thread only.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "Object/kbCategoryProperty.h"
#include "Object/kbUIntProperty.h"
#include "TessraObjects/Switches/tsSwitchPimPortProperty.h"
#include "TessraObjects/Switches/tsVEKSwitchMergeBase.h"
#include "TessraObjects/Switches/tsVLAN.h"

class tsVEKSwitchV2 : public tsVEKSwitchMergeBase, public tsSwitchPortOwner<tsSwitchPimPortProperty>, public tsVlanMember
{
public:
    static constexpr std::size_t SettingsSize = 450;
    static constexpr int FirstMergeFirmware = 211;

    tsVEKSwitchV2();
    ~tsVEKSwitchV2() override;

    // tsSwitchPortOwner
    tsSwitchPimPortProperty* GetSwitchPortProperty(int index) const override;
    int GetSwitchPortCount() const override { return SwitchPorts; }
    int GetPortLinkSpeed(int index) const override;

    // tsVlanMember
    void RemoveVlan(tsVLAN* vlan) override;
    void SetVlanList(const kbObjectWithPropertiesPool* vlans) override;
    void LinkVlanToPorts(tsVLAN* vlan) override;

    // Exchange
    void StartReadConfig() override;
    void StartVerifyConfig() override;
    bool ShouldResend() const override;
    void HandleSwitchPortStatus(std::span<const std::uint8_t> report) override;
    /// The settings packet (code 64) of the current settings.
    std::vector<std::uint8_t> BuildSettingsPacket() const override;
    void ParseGlobalSettings(std::span<const std::uint8_t> reply);
    bool VerifyGlobalSettings(std::span<const std::uint8_t> reply);

    /// "2.10b" 210, "2.11" 211; none for a text without digits.
    static std::optional<int> FirmwareNumber(const wxString& version);

    const std::array<std::uint8_t, SwitchPorts>& GetLinkStates() const { return m_LinkStates; }
    std::uint32_t GetControlVlan() const { return m_ControlVlan.GetValue(); }

    void DrawObjectDetails(wxGraphicsContext* gc, float zoom, bool detail) override;
    /// Its details follow state of its own: repainted on every tick.
    std::uint64_t GetLiveStamp(float, bool) override { return AlwaysLive; }

protected:
    bool IsSwitchSettingsReply(const tsVeknetReply& reply) const override;
    void TakeSwitchSettings(std::span<const std::uint8_t> reply, bool verify) override;
    bool MergesPresent() const override { return m_MergesPresent; }
    void SendPortSelect(int portIndex) override;
    void RequestSoftpatchBlock(int portIndex, int block) override;

    /// Labels, categories and port kinds: the models call it from their constructors.
    void InitSwitch(const int (&portKinds)[SwitchPorts], std::uint32_t controlVlanFlags);

    std::array<tsSwitchPimPortProperty, SwitchPorts> m_SwitchPorts;
    kbUIntProperty m_ControlVlan;
    kbCategoryProperty m_ControlCategory;
    std::array<std::uint8_t, SwitchPorts> m_LinkStates{};
    bool m_MergesPresent = true;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsVEKSwitchV2);
};
