#pragma once
// What the maker's 8-port switches of the node protocol's second generation share (the Dov,
// and the Pim and Tamo): eight switch ports, and four merge units the switch offers as DMX
// outputs, programmed port by port and softpatch block by block. Pool-owned; user-interface
// thread only.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "Object/kbCategoryProperty.h"
#include "TessraObjects/Nodes/tsVEKNodeV2.h"
#include "TessraObjects/Ports/tsOutputPortProperty.h"
#include "TessraObjects/Switches/tsVEKSwitchBase.h"

class tsVEKSwitchMergeBase : public tsVEKSwitchBase<tsVEKNodeV2>
{
public:
    static constexpr int SwitchPorts = 8;
    static constexpr int MergeOutputs = 4;
    static constexpr std::uint8_t CodeSwitchConfig = 0x41;

    tsOutputPortProperty& MergeOutput(int index)
    {
        return m_Merge[static_cast<std::size_t>(index)];
    }
    /// The role of the first merge output that uses the universe, 0 when none does.
    int GetMergeUniverseRole(int number, int type) const;
    /// The switch ports' settings, then the merge outputs'.
    void GetSettingsSummary(wxArrayString& lines) const;

    /// The settings packet of the current settings, which a write sends first.
    virtual std::vector<std::uint8_t> BuildSettingsPacket() const = 0;

protected:
    /// A reply of the write: after the password the settings packet, after the settings
    /// (settingsCode) each merge output's program block and, for one with softpatch, its
    /// blocks firstBlock to lastBlock. Without merge units the write ends with the settings.
    void HandleMergeWriteReply(std::span<const std::uint8_t> packet, std::uint8_t settingsCode,
                               int firstBlock, int lastBlock, bool mergesPresent);
    /// The configuration request (code 65) of a read or verify; an unreachable switch is
    /// marked deferred and asked once its status changes again.
    void RequestSwitchConfig(Operation operation);
    /// A read or verify moves on to the next merge output, or ends after the last.
    void NextMergeOutput(bool verify);
    /// The program block of the merge output at the port cursor.
    void SendMergeProgram();
    /// The softpatch block in hand of the merge output at the port cursor.
    void SendMergeSoftpatch();

    kbCategoryProperty m_MergeCategory;
    std::array<tsOutputPortProperty, MergeOutputs> m_Merge;
};
