#pragma once
// Third-generation (Zel line) nodes and switches: backlight and LED intensities, the longer
// global settings block, port status reports and RDM. A slave unit tells its master switch
// of every edit first. Pool-owned; user-interface thread only.
#include "Object/kbEditEnumProperty.h"
#include "TessraObjects/Nodes/tsVEKNodeV2.h"

class tsVEKNodeV3 : public tsVEKNodeV2
{
public:
    static constexpr std::size_t GlobalSettingsV3Size = 222;

    tsVEKNodeV3();
    ~tsVEKNodeV3() override = default;

    void OnPropertyChanged(const wxString& key) override;
    void ProgramGlobalSettings() override;
    void ParseConfigReply(std::span<const std::uint8_t> reply) override;

    /// The switch that holds this node as a slave unit (not owned); null when none. The unit
    /// works on its master's show, and its edits are undone with the master's.
    tsVEKNode* GetMasterUnit() const { return m_MasterUnit; }
    void SetMasterUnit(tsVEKNode* master);
    int GetBacklightIntensity() const { return m_BacklightIntensity.GetValue(); }
    int GetLedsIntensity() const { return m_LedsIntensity.GetValue(); }
    std::vector<std::uint8_t> BuildGlobalSettingsV3() const;

    // Optional port features of a model: each sets the device's flag and that of every port
    // added so far, so a model calls them after adding its ports.
    void EnableStatusLed(bool enable);
    void EnableSerialLedType(bool enable);
    void EnableRedundantBackup(bool enable);
    bool HasStatusLed() const { return m_StatusLed; }
    bool HasSerialLedType() const { return m_SerialLedType; }
    bool HasRedundantBackup() const { return m_RedundantBackup; }

protected:
    const tsNetworkItem* Container() const override { return m_MasterUnit; }

    kbEditEnumProperty m_BacklightIntensity;
    kbEditEnumProperty m_LedsIntensity;
    tsVEKNode* m_MasterUnit = nullptr;
    bool m_StatusLed = false;
    bool m_SerialLedType = false;
    bool m_RedundantBackup = false;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsVEKNodeV3);
};
