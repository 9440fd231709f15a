#pragma once
// The property of one DMX output of a node (or a merge unit of a switch): output mode, up to
// three source universes, rate, resend universe, hold, RDM mode, alias and softpatch tables;
// its show-file element and its 164-byte port block of the maker's protocol. Owned by its
// device's port list; user-interface thread only.
#include <optional>

#include <wx/arrstr.h>

#include "Devices/tsPortSettings.h"
#include "TessraObjects/Ports/tsOutputPortKind.h"

/// Every setting of an output port: the device's output settings with the port's name,
/// alias, softpatch generation and RDM mode; also its undo copy.
struct tsOutputPortSettings : tsOutputSettings
{
    wxString portName;
    wxString alias;
    int generation = 0;
    int rdmMode = -1;

    bool operator==(const tsOutputPortSettings&) const = default;
};

/// The output cells follow the mode cell.
class tsOutputPortProperty : public tsOutputPortKind<tsOutputPortSettings, 1>
{
public:
    using Mode = tsOutputSettings::Mode;
    using enum tsOutputSettings::Mode;
    static constexpr int BlockBytes = 164;
    /// Child cells in the order the grid addresses them: the mode, the output cells, the
    /// alias.
    enum Cell
    {
        CellOutputMode = 0,
        CellAlias = CellAfterOutputs,
        CellCount,
    };

    tsOutputPortProperty();
    ~tsOutputPortProperty() override;

    void Init(kbObjectWithProperties* owner, const wxString& label, const wxString& name,
              int generation, std::uint32_t flags, bool outputActive, int devicePort);

    /// Whether the mode is offered at the port's softpatch generation.
    static bool IsModeOffered(int mode, int generation);
    static wxString ModeLabel(int mode);
    static wxString ModeXmlName(int mode);
    /// The mode a show file names; -1 for a name of no mode.
    static int ModeFromXmlName(const wxString& name);
    /// The block's mode code of a mode, and back (codes above 9 read as Disabled).
    static int ModeToDeviceCode(int mode, int generation);
    static int ModeFromDeviceCode(int code);
    static wxString ShortcutLetter(int mode);
    /// The mode whose label the text is (any case); -1 for none.
    static int ModeOfLabel(const wxString& text);

    /// The output fields of a value text, after its mode: the source universes, and what
    /// follows them: "Resend as" a universe (unset when the text names none) and " Backup".
    struct OutputTextFields
    {
        wxArrayString sources;
        std::optional<wxString> resend;
        bool backup = false;
    };
    static OutputTextFields ReadOutputFields(const wxArrayString& fields, size_t from);
    /// Whether every part from that one on names a universe a port can take.
    static bool ReadsUniverses(const wxArrayString& parts, size_t from);

    static wxString CellName(int cell);

    // kbProperty
    void UpdatePGProperty(wxPGProperty* cell) override;
    wxString GetValueText(int flags = 0) const override;
    wxString GetSubValueText(int index) const override;

    // tsBasePortProperty
    bool GetConfigDifferences(std::span<const std::uint8_t> block, bool skipRate) override;
    void ParseConfigReply(std::span<const std::uint8_t> block) override;
    int BuildProgramPacket(int devicePort, std::span<std::uint8_t> packet) override;
    bool UsesSoftpatch() const override { return m_Value.mode >= Softpatch; }
    bool IsActive() const override { return m_Value.mode != Disabled; }
    wxString GetShortcutText() const override;
    void SetFromShortcut(const wxString& text) override;
    int GetUniverseRole(int number, int type) const override;
    tsUniverse* GetUniverse(int index) const override;
    bool IsOutput() const override { return true; }

private:
    // tsPortGridEditor
    wxString RootLabel() const override;
    void AppendCells(wxPGProperty* root) override;
    /// The port's cell shows the value text even when its children are not the output's.
    void TakeShortcut(wxPGProperty* cell) override;
    void TakeCell(const wxString& name, wxPGProperty* cell) override;
    /// Applies the visibility rules and writes every setting into its cell.
    void ShowCells(wxPGProperty* root) override;
    void WriteElement(wxXmlNode* element) override;
    void ReadElement(wxXmlNode* element) override;

    bool ReadTypedText(const wxString& text) override;
    /// Whether the shortcut's parts are all of a form it takes.
    bool ReadsShortcut(const wxArrayString& parts) const;
    void ApplyShortcut(const wxArrayString& parts);

    void SetUniverseSlot(int index, const wxString& text);
    wxString UniverseText(int number, int type, bool longName) const;
    /// The source universes the mode uses, each after the separator.
    wxString SourcesText(const char* separator, bool longNames) const;
    wxString ValueText(bool longNames) const;
};
