#pragma once
// One Ethernet port of the second-generation 8-port switches and of the gigabit switches:
// mode, VLAN, loop partner, port type, auto trunking and alias, one grid cell with child
// cells, saved as one show-file element and exchanged as a 16-byte (8-port switches) or
// 8-byte (gigabit switches) entry of the switch's settings packet. A Trunk/Loop port is paired
// with a partner port of the same switch and both record the pairing. The port links its
// switch to the pool VLAN of its VLAN ID. Owned by its switch; user-interface thread only.
#include <cstdint>
#include <span>

#include <wx/arrstr.h>
#include <wx/colour.h>

#include "TessraObjects/Switches/tsSwitchPortFilter.h"
#include "TessraObjects/Switches/tsSwitchVlanPortProperty.h"

/// The settings of a port of the oldest switch generation that an undo step restores.
struct tsSwitchPimPortSettings
{
    wxString alias;
    int mode = 0; ///< tsSwitchPimPortProperty::Mode, Normal
    int loopPartner = -1;
    int vlanId = 1;
    int portType = 0;
    std::uint8_t autoTrunking = 1;
    tsFilterUniverseList legacyFilter;
};

class tsSwitchPimPortProperty
    : public tsSwitchVlanPortProperty<tsSwitchPimPortProperty, tsSwitchPimPortSettings>
{
public:
    enum Mode
    {
        Disabled = -1,
        Normal = 0,
        TrunkLoop = 1,
        Igmp = 2,
        Monitor = 3,
        LinkAggregation = 4,
    };
    // Bits of the port-kind word.
    static constexpr int KindFiber = 0x01;
    static constexpr int KindNoVlan = 0x04;
    static constexpr int KindStored = 0x08;
    static constexpr int KindFixedSpeed = 0x10;
    static constexpr int KindIgmp = 0x80;

    static constexpr std::size_t EntryOffset = 64;
    static constexpr std::size_t EntrySize = 16;
    static constexpr std::size_t ZelEntrySize = 8;

    tsSwitchPimPortProperty();
    ~tsSwitchPimPortProperty() override;

    /// Names "Port 1" ... one per port.
    void Init(kbObjectWithProperties* owner, const wxString& label, int kindWord,
              std::uint32_t flags, int portCount);
    void Init(kbObjectWithProperties* owner, const wxString& label, int kindWord,
              std::uint32_t flags, const wxArrayString& portNames);
    void SetDefaults(const wxString& label, int kindWord, const wxArrayString& names);
    void SetPortKind(int word);
    void InitSubNames();
    void SetDevicePortIndex(int index) { m_DevicePortIndex = index; }

    // Values
    int GetMode() const { return m_Value.mode; }
    void SetMode(int mode) { m_Value.mode = mode; }
    int GetLoopPartner() const { return m_Value.loopPartner; }
    int GetVlanId() const { return m_Value.vlanId; }
    void SetVlanId(int id) { m_Value.vlanId = id; }
    int GetPortType() const { return m_Value.portType; }
    void SetPortType(int type) { m_Value.portType = type; }
    bool GetAutoTrunking() const { return m_Value.autoTrunking != 0; }
    void SetAlias(const wxString& alias) { m_Value.alias = alias; }
    const wxString& GetPortName() const { return m_PortName; }
    const wxArrayString& GetPortNames() const { return PortNames(); }
    bool HasVlans() const override { return !m_NoVlan; }
    bool HasFixedSpeed() const { return m_FixedSpeed; }
    tsFilterUniverseList& LegacyFilter() { return m_Value.legacyFilter; }

    // Loop partners
    /// The loop-partner rule: warns (when ask), resets the old partner, pairs the new one;
    /// false when the user cancels the warning.
    bool SetModeAndPartner(int mode, int partner, bool ask);
    void SetLoopPartner(int index);
    void ResetToNormal();
    wxString GetLagText() const;

    // VLANs
    /// Drops the link to the VLAN (all links with null); the switch leaves the VLAN's members
    /// when no other of its ports links it.
    void DropVlan(tsVLAN* vlan);

    // Grid
    wxString GetValueText(int flags = 0) const override;
    void SetFromShortcut(const wxString& text) override;

protected:
    /// The shortcut reading says itself what it cannot read.
    bool ReadTypedText(const wxString& text) override
    {
        SetFromShortcut(text);
        return true;
    }

public:
    bool AssignFromObjectList(const kbObjectWithPropertiesPool& objects) override;

    // Entries of the switches' settings packets (offsets from the datagram's start).
    void WriteConfigEntry(std::span<std::uint8_t> packet, int index) const;
    void ReadConfigEntry(std::span<const std::uint8_t> reply, int index);
    bool VerifyConfigEntry(std::span<const std::uint8_t> reply, int index) const;
    void WriteZelConfigEntry(std::span<std::uint8_t> packet, int index) const;
    void ReadZelConfigEntry(std::span<const std::uint8_t> reply, int index);
    /// Queues each difference with the switch; true when the entry matches.
    bool VerifyZelConfigEntry(std::span<const std::uint8_t> reply, int index);

    // Device pictures
    wxColour GetVlanColour(const wxColour& defaultColour) const;
    wxColour GetPortColour() const;
    int GetLinkSpeedMbps() const;

    static wxString ModeText(int mode);
    static wxString PortTypeText(int type);

private:
    tsFilterUniverseList& EditedFilter() override { return m_Value.legacyFilter; }
    /// The port name at an index, empty for an index that names no port.
    wxString NameAt(int index) const;
    void VlanNamed(const wxString& name) override { m_VlanName = name; }
    bool AppendChildCells(wxPGProperty* root) override;
    void ShowChildCells(wxPGProperty* root) override;
    void TakeChildCell(wxPGProperty* cell, const wxArrayString& parts) override;
    const wxString& XmlLabel() const override { return m_PortName; }
    std::span<const tsSwitchPortXml::NamedMode> XmlModes() const override;
    void ReadLeadingAttributes(const wxXmlNode& port) override;
    void WriteModeAttributes(wxXmlNode& port) const override;
    void ReadModeAttributes(const wxXmlNode& port, const wxString& mode) override;
    /// The VLAN step of the two-part shortcuts.
    void TakeVlanFromText(const wxString& text);
    /// The value text form ("Normal | 100 | Auto", "Trunk/Loop | Partner: Port 2 | Auto"):
    /// false, with nothing changed, when a part cannot be read.
    bool SetFromValueText(const wxString& text);
    /// The mode, port type and VLAN or loop partner of a settings entry of either size.
    void WriteEntryValues(std::span<std::uint8_t> entry) const;
    /// Takes an entry's VLAN or loop partner for the mode just read; a partner of 0 clears
    /// the port's when noPartnerClears.
    void ReadEntryValue(int value, bool noPartnerClears);
    static bool ReadNumber(const wxString& text, double& number);

    wxString m_PortName;
    wxString m_VlanName;
    int m_PortCount = 8;
    bool m_FiberOffered = false;
    bool m_NoVlan = false;
    bool m_Stored = false;
    bool m_FixedSpeed = false;
    bool m_IgmpOffered = false;

};
