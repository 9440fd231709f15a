#pragma once
// One network port of the gigabit switches on their V2 firmware: mode, VLAN, link speed, a
// traffic filter for a Fixed VLAN port, the untagged and fifteen tagged VLANs of a Third Party
// Link port and an alias. One grid cell with child cells, one show-file element, and one nested
// block of the switch's TLV configuration (mode, VLAN, link speed and the trunk list; the alias
// and the filter stay in the show). The switch may make the port its main or backup link to
// its slave units, which fixes the port to the control VLAN. Owned by its switch; user-
// interface thread only.
#include <array>
#include <cstdint>

#include <wx/arrstr.h>
#include <wx/colour.h>

#include "TessraObjects/Switches/tsSwitchPortFilter.h"
#include "TessraObjects/Switches/tsSwitchVlanPortProperty.h"

/// The settings of a port of the second Zel generation that an undo step restores.
struct tsSwitchZelV2PortSettings
{
    static constexpr int TrunkEntries = 16;
    wxString alias;
    int mode = 1; ///< tsSwitchZelV2PortProperty::Mode, Auto
    int vlanId = 1;
    int linkSpeed = 0;
    std::array<int, TrunkEntries> trunk{};
    tsFilterUniverseList artNetFilter;
    int filterMode = 0; ///< tsSwitchZelV2PortProperty::FilterMode, FilterDisabled
    int filterStart = 1;
    int filterCount = 1;
};

class tsSwitchZelV2PortProperty
    : public tsSwitchVlanPortProperty<tsSwitchZelV2PortProperty, tsSwitchZelV2PortSettings>
{
public:
    enum Mode
    {
        Disabled = 0,
        Auto = 1,
        FixedVlan = 2,
        FixedTrunk = 3,
        ThirdPartyLink = 4,
        LinkAggregation = 5,
    };
    enum FilterMode
    {
        FilterDisabled = 0,
        FilterIgmp = 1,
        FilterArtNet = 2,
        FilterSacn = 3,
        FilterHaloCom = 4,
        FilterBlockMaNet = 5,
    };
    static constexpr int KindHighSpeed = 0x01;
    static constexpr int TrunkEntries = tsSwitchZelV2PortSettings::TrunkEntries;
    static constexpr int TagMode = 1;
    static constexpr int TagVlan = 2;
    static constexpr int TagLinkSpeed = 3;
    static constexpr int TagTrunk = 7;

    tsSwitchZelV2PortProperty();
    ~tsSwitchZelV2PortProperty() override;

    void Init(kbObjectWithProperties* owner, const wxString& label, int portKind,
              std::uint32_t flags, const wxArrayString& portNames);
    void SetDefaults(const wxString& label, int portKind, const wxArrayString& portNames);
    void SetDefaults(const wxString& label, int portKind, int portCount);
    void SetPortKind(int kind) { m_HighSpeed = (kind & KindHighSpeed) != 0; }
    void InitSubNames();
    void SetDevicePortIndex(int index) { m_DevicePortIndex = index; }

    // Values
    int GetMode() const { return m_Value.mode; }
    void SetMode(int mode) { m_Value.mode = mode; }
    int GetVlanId() const { return m_Value.vlanId; }
    void SetVlanId(int id) { m_Value.vlanId = id; }
    int GetLinkSpeed() const { return m_Value.linkSpeed; }
    void SetLinkSpeed(int code) { m_Value.linkSpeed = code; }
    int GetFilterMode() const { return m_Value.filterMode; }
    void SetFilter(int mode, int startUniverse, int count);
    int GetFilterStart() const { return m_Value.filterStart; }
    int GetFilterCount() const { return m_Value.filterCount; }
    const std::array<int, TrunkEntries>& GetTrunkVlans() const { return m_Value.trunk; }
    void SetTrunkVlan(int entry, int vlan);
    void SetAlias(const wxString& alias) { m_Value.alias = alias; }
    const wxString& GetPortLabel() const { return m_PortLabel; }
    bool IsHighSpeed() const { return m_HighSpeed; }
    const wxString& GetSlaveLink() const { return m_SlaveLink; }
    tsFilterUniverseList& ArtNetFilter() { return m_Value.artNetFilter; }
    wxString GetLagText() const;

    // Slave links
    /// Makes the port the switch's main or backup link to its slave units, on the VLAN of the
    /// switches' control traffic.
    void SetSlaveLink(bool main, int controlVlan);
    /// Back to Auto on the control VLAN.
    void ClearSlaveLink(int controlVlan);

    // VLANs
    /// Drops the link to the VLAN (every link with null).
    void DropVlan(tsVLAN* vlan);

    // Device picture
    int GetLinkSpeedMbps() const;
    wxColour GetPortColour() const;

    // Grid
    wxString GetValueText(int flags = 0) const override;

    // TLV
    void WriteTlv(kbTlvStream& block) override;
    void ReadTlv(const kbTlvStream& item) override;
    bool CompareTlv(const kbTlvStream& item) const override;

    static wxString ModeText(int mode);

private:
    /// A mode by its text, "Fixed VLAN 12" with its VLAN ID.
    bool ReadTypedText(const wxString& text) override;
    tsFilterUniverseList& EditedFilter() override { return m_Value.artNetFilter; }
    struct DeviceValues
    {
        int mode = Auto;
        int vlanId = 1;
        int linkSpeed = 0;
        std::array<int, TrunkEntries> trunk{};
    };
    static DeviceValues ParseBlock(const kbTlvStream& item, DeviceValues start);
    bool AppendChildCells(wxPGProperty* root) override;
    wxPGProperty* CellsRootOf(wxPGProperty* cell) const override;
    void ShowChildCells(wxPGProperty* root) override;
    void TakeChildCell(wxPGProperty* cell, const wxArrayString& parts) override;
    const wxString& XmlLabel() const override { return m_PortLabel; }
    std::span<const tsSwitchPortXml::NamedMode> XmlModes() const override;
    void WriteLeadingAttributes(wxXmlNode& port) const override;
    void ReadLeadingAttributes(const wxXmlNode& port) override;
    void WriteModeAttributes(wxXmlNode& port) const override;
    void ReadModeAttributes(const wxXmlNode& port, const wxString& mode) override;

    wxString m_PortLabel;
    wxString m_SlaveLink;
    std::vector<tsVLAN*> m_KnownVlans;
    bool m_HighSpeed = false;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsSwitchZelV2PortProperty);
};
