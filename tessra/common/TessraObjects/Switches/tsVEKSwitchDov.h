#pragma once
// The Dov, the first 8-port switch of the maker: eight ports with mode, Art-Net filter and
// MA-Net block, four merge outputs, its own settings exchange (a 1438-byte packet with the
// universe pass table), a UTP cable test and its link and loop report. The node-level port
// list stays empty. Pool-owned; user-interface thread only.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "Object/kbCategoryProperty.h"
#include "Protocol/tsVeknetCodes.h"
#include "TessraObjects/Switches/tsSwitchPortProperty.h"
#include "TessraObjects/Switches/tsVEKSwitchMergeBase.h"

class tsVEKSwitchDov : public tsVEKSwitchMergeBase
{
public:
    static constexpr int Loops = 4;
    static constexpr std::size_t SettingsSize = 1438;
    static constexpr std::size_t CableTestSize = 14;
    static constexpr std::uint8_t CodeCableTest = tsVeknetCodes::CodeCableTest;

    tsVEKSwitchDov();
    ~tsVEKSwitchDov() override = default;

    void StartReadConfig() override;
    void StartVerifyConfig() override;
    void StartWriteConfig(bool queueAll) override;
    bool ShouldResend() const override;
    void HandleSwitchPortStatus(std::span<const std::uint8_t> report) override;
    void DrawObjectDetails(wxGraphicsContext* gc, float zoom, bool detail) override;
    /// Its details follow state of its own: repainted on every tick.
    std::uint64_t GetLiveStamp(float, bool) override { return AlwaysLive; }

    std::vector<std::uint8_t> BuildSettingsPacket() const override;
    void ParseGlobalSettings(std::span<const std::uint8_t> reply);
    bool VerifyGlobalSettings(std::span<const std::uint8_t> reply) const;
    void StartCableTest(int portIndex);
    void HandleCableTestReply(std::span<const std::uint8_t> reply);
    /// The text of a cable test result for port index p.
    static wxString CableTestText(int portIndex, std::uint16_t tx, std::uint16_t rx);

    tsSwitchPortProperty& SwitchPort(int index)
    {
        return m_SwitchPorts[static_cast<std::size_t>(index)];
    }
    const std::array<std::uint8_t, SwitchPorts>& GetLinkBytes() const { return m_LinkBytes; }

protected:
    void HandleIdleReply(const tsVeknetReply& reply) override;
    bool IsSwitchSettingsReply(const tsVeknetReply& reply) const override;
    void TakeSwitchSettings(std::span<const std::uint8_t> reply, bool verify) override;

private:
    std::array<tsSwitchPortProperty, SwitchPorts> m_SwitchPorts;
    std::array<std::uint8_t, SwitchPorts> m_LinkBytes{};
    std::array<std::uint16_t, Loops> m_LoopWords{};
    bool m_FirstReport = true;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsVEKSwitchDov);
};
