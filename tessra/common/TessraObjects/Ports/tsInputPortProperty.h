#pragma once
// The property of one DMX input port of a node: mode, universe, sACN priority and alias, shown
// as one cell with four child cells, saved as one show-file element and exchanged with the
// device as a port program record (code 48, 14 bytes, 22 on a generation-3 node). Owned by its
// node's port list; user-interface thread only.
#include "Devices/tsPortSettings.h"
#include "TessraObjects/Ports/tsPortGridEditor.h"

class wxPGProperty;

/// The settings of an input port that an undo step restores: the device's input settings
/// with the port's name, alias and node generation.
struct tsInputPortSettings : tsInputSettings
{
    wxString portName;
    wxString alias;
    int nodeGeneration = 1;

    bool operator==(const tsInputPortSettings&) const = default;
};

class tsInputPortProperty : public tsPortGridEditor<tsInputPortSettings>
{
public:
    enum Mode
    {
        Disabled = -1,
        Normal = 0,
        Backup = 1,
    };
    static constexpr int RecordBytes = 14;
    static constexpr int Gen3RecordBytes = 22;

    tsInputPortProperty();
    ~tsInputPortProperty() override;

    /// Called once by the node model per input. nodeGeneration is the owner's "Node
    /// Generation" (3 = the extended record); devicePort the input's number on the device.
    void Init(kbObjectWithProperties* owner, const wxString& label, const wxString& name,
              int nodeGeneration, std::uint32_t flags, int devicePort = -1);

    tsInputPortSettings Settings() const { return m_Value; }
    int GetNodeGeneration() const { return m_Value.nodeGeneration; }

    // kbProperty
    void UpdatePGProperty(wxPGProperty* cell) override;
    wxString GetValueText(int flags = 0) const override;

    // tsBasePortProperty
    bool GetConfigDifferences(std::span<const std::uint8_t> block, bool skipRate) override;
    void ParseConfigReply(std::span<const std::uint8_t> block) override;
    int BuildProgramPacket(int devicePort, std::span<std::uint8_t> packet) override;
    bool IsActive() const override { return m_Value.mode != Disabled; }
    wxString GetShortcutText() const override;
    void SetFromShortcut(const wxString& text) override;
    int GetUniverseRole(int number, int type) const override;

private:
    // tsPortGridEditor
    wxString RootLabel() const override;
    /// The cells show the settings as they are made; Disabled hides Universe and Priority.
    void AppendCells(wxPGProperty* root) override;
    /// Only a port cell with the input's four children.
    bool TakesEditsOf(const wxPGProperty* root) const override;
    /// The Mode and Universe cells follow what was typed.
    void TakeShortcut(wxPGProperty* cell) override;
    void TakeCell(const wxString& name, wxPGProperty* cell) override;
    /// Shows Mode and Universe, and Priority only for an sACN universe (not when Disabled),
    /// then the port cell's text and label.
    void ShowCells(wxPGProperty* root) override;
    void WriteElement(wxXmlNode* element) override;
    void ReadElement(wxXmlNode* element) override;

    /// "Disabled", "Normal | 5 sACN", "Backup | Stage", or a shortcut.
    bool ReadTypedText(const wxString& text) override;

    wxString UniverseName() const;
};
