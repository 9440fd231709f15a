#pragma once
// One port of the first 8-port switch: mode, Art-Net filter with its universe list, MA-Net
// block and alias; one grid cell with child cells, one show-file element, and a 16-byte entry
// plus a bit in each byte of the universe pass table of the switch's settings packet. Owned
// by its switch; user-interface thread only.
#include <cstdint>
#include <span>

#include "TessraObjects/Switches/tsSwitchPortFilter.h"
#include "TessraObjects/Switches/tsSwitchPortKind.h"

/// The settings of a port of the first switch generation that an undo step restores.
struct tsSwitchPortSettings
{
    wxString portName;
    wxString alias;
    int mode = 0; ///< tsSwitchPortProperty::Mode, Normal
    tsFilterUniverseList universes;
    std::int32_t artNetFilter = 0;
    std::int32_t maNetBlock = 0;
};

class tsSwitchPortProperty : public tsSwitchPortKind<tsSwitchPortSettings>
{
public:
    enum Mode
    {
        Disabled = -1,
        Normal = 0,
        Loop = 1,
        Filter = 2,
        Monitor = 3,
    };
    static constexpr std::size_t EntryOffset = 26;
    static constexpr std::size_t EntrySize = 16;
    static constexpr std::size_t TableOffset = 154;
    static constexpr std::size_t TableSize = 256;

    tsSwitchPortProperty();
    ~tsSwitchPortProperty() override = default;

    void Init(kbObjectWithProperties* owner, const wxString& label, const wxString& name,
              std::uint32_t flags);
    void InitSubNames();

    int GetMode() const { return m_Value.mode; }
    void SetMode(int mode) { m_Value.mode = mode; }
    bool IsArtNetFilterOn() const { return m_Value.artNetFilter != 0; }
    void SetArtNetFilter(bool on) { m_Value.artNetFilter = on ? 1 : 0; }
    bool IsMaNetBlocked() const { return m_Value.maNetBlock != 0; }
    void SetMaNetBlocked(bool blocked) { m_Value.maNetBlock = blocked ? 1 : 0; }
    tsFilterUniverseList& FilterUniverses() { return m_Value.universes; }
    const tsFilterUniverseList& FilterUniverses() const { return m_Value.universes; }
    void SetAlias(const wxString& alias) { m_Value.alias = alias; }

    // Grid
    wxString GetValueText(int flags = 0) const override;
    void SetFromShortcut(const wxString& text) override;

    // The port's entry and table bits in the settings packet (offsets from the datagram's
    // start); index is the port's position 0-7.
    void WriteConfigEntry(std::span<std::uint8_t> packet, int index) const;
    void ReadConfigEntry(std::span<const std::uint8_t> reply, int index);
    bool VerifyConfigEntry(std::span<const std::uint8_t> reply, int index) const;

    static wxString ModeText(int mode);
    /// Device code of a mode (Monitor 5), and the mode of a device code.
    static int ModeCode(int mode);
    static int ModeOfCode(int code);

private:
    /// The value text ("Filter | Art-Net Block") or a shortcut.
    bool ReadTypedText(const wxString& text) override;
    tsFilterUniverseList& EditedFilter() override { return m_Value.universes; }
    bool AppendChildCells(wxPGProperty* root) override;
    void ShowChildCells(wxPGProperty* root) override;
    void TakeChildCell(wxPGProperty* cell, const wxArrayString& parts) override;
    const wxString& XmlLabel() const override { return m_Value.portName; }
    std::span<const tsSwitchPortXml::NamedMode> XmlModes() const override;
    void WriteModeAttributes(wxXmlNode& port) const override;
    void ReadModeAttributes(const wxXmlNode& port, const wxString& mode) override;

};
