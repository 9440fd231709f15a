#pragma once
// One port of the first 8-port switch: mode, Art-Net filter with its universe list, MA-Net
// block and alias; one grid cell with child cells, one show-file element, and a 16-byte entry
// plus a bit in each byte of the universe pass table of the switch's settings packet. Owned
// by its switch; user-interface thread only.
#include <cstdint>
#include <span>

#include "TessraObjects/Ports/tsBasePortProperty.h"
#include "TessraObjects/Switches/tsSwitchPortFilter.h"

class tsSwitchPortProperty : public tsBasePortProperty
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

    int GetMode() const { return m_Mode; }
    void SetMode(int mode) { m_Mode = mode; }
    bool IsArtNetFilterOn() const { return m_ArtNetFilter != 0; }
    void SetArtNetFilter(bool on) { m_ArtNetFilter = on ? 1 : 0; }
    bool IsMaNetBlocked() const { return m_MaNetBlock != 0; }
    void SetMaNetBlocked(bool blocked) { m_MaNetBlock = blocked ? 1 : 0; }
    tsFilterUniverseList& FilterUniverses() { return m_Universes; }
    const tsFilterUniverseList& FilterUniverses() const { return m_Universes; }
    void SetAlias(const wxString& alias) { m_Alias = alias; }

    // Grid
    wxPGProperty* AddPropertyToPropertyGrid(wxPropertyGridInterface* page) override;
    void UpdatePGProperty(wxPGProperty* cell) override;
    bool SetValueFromPGProperty(wxPGProperty* cell, kbProperty* previous) override;
    bool OnButtonClicked(wxPropertyGrid* grid, wxWindow* window, wxEvent& event) override;
    wxString GetValueText(int flags = 0) const override;
    wxString GetAlias() const override { return m_Alias; }
    void SetFromShortcut(const wxString& text) override;
    kbValueCopy* GetValueCopy() override;
    void SetValueFromCopy(const kbValueCopy* copy) override;

    // Show file
    void SaveToXml(wxXmlNode* element) override;
    bool ReadXmlAttribute(wxXmlNode* element) override;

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
    wxString RootLabel() const;

    wxString m_PortName;
    wxString m_Alias;
    int m_Mode = Normal;
    tsFilterUniverseList m_Universes;
    std::int32_t m_ArtNetFilter = 0;
    std::int32_t m_MaNetBlock = 0;
};
