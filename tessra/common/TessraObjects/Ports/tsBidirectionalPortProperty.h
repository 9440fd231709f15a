#pragma once
// The property of a node port that the user makes an input, an output, a Lumora port or a
// serial LED port: one root cell with 23 sub-value cells, its show-file element, its port
// program record of the maker's protocol (code 48) and the shortcut texts. Owned by its node's
// port list; user-interface thread only (the take-over thread sees only TakeOverPort()).
#include <optional>

#include <wx/colour.h>

#include "Devices/tsPortSettings.h"
#include "TessraObjects/Ports/tsOutputPortKind.h"

class wxPGProperty;

/// A port's status LED: mode (1 Colour, 2 Address, 3 Universe Colour), DMX address, colour.
struct tsPortLedSettings
{
    int mode = 3;
    int address = 1;
    wxColour colour{0, 0, 0};

    bool operator==(const tsPortLedSettings&) const = default;
};

/// The settings of a bidirectional port that an undo step restores: its output settings
/// (mode the output mode), its input settings and its status LED, and beside them what the
/// port has as a serial LED port and a Lumora port.
struct tsBidirectionalPortSettings : tsOutputSettings
{
    wxString portName;
    wxString alias;
    int portType = 0;
    int serialProtocol = 0;
    /// Its mode is 0 (Disabled) until the port is made an input.
    tsInputSettings input{.mode = 0};
    int serialMode = 2;
    int generation = 0;
    int rdmMode = -1;
    int areaId = 1;
    tsPortLedSettings led;
    bool redundant = false;

    bool operator==(const tsBidirectionalPortSettings&) const = default;
};

/// The output cells follow the type, input and mode cells.
class tsBidirectionalPortProperty : public tsOutputPortKind<tsBidirectionalPortSettings, 6>
{
public:
    enum PortType
    {
        TypeDisabled = 0,
        TypeInput = 1,
        TypeOutput = 2,
        TypeLumora = 3,
        TypeSerialLed = 4,
    };
    using enum tsOutputSettings::Mode;
    /// Child cells in the order the grid addresses them; the output cells (CellPrimary to
    /// CellRdmMode) stand between the serial LED mode and the area ID.
    enum Cell
    {
        CellType = 0,
        CellInputMode,
        CellUniverse,
        CellPriority,
        CellOutputMode,
        CellSerialMode,
        CellAreaId = CellAfterOutputs,
        CellSerialProtocol,
        CellRedundant,
        CellLedMode,
        CellLedAddress,
        CellLedColour,
        CellUnicast,
        CellAlias,
        CellCount,
    };
    static_assert(CellSerialMode + 1 == static_cast<int>(CellPrimary));
    static constexpr int OutputRecordBytes = 164;
    /// An output reply of a first-generation device lacks resend, hold and status LED.
    static constexpr int Gen1OutputRecordBytes = 156;

    tsBidirectionalPortProperty();
    ~tsBidirectionalPortProperty() override;

    /// Called once by the node model per port. generation is the node's softpatch generation
    /// (0-3); outputActive tells whether the port may work as an output at all.
    void Init(kbObjectWithProperties* owner, const wxString& label, const wxString& name,
              int generation, std::uint32_t flags, bool outputActive, int devicePort);
    void Reset();

    static wxString CellName(int cell);

    wxString GetUnicastAddress() const { return m_UnicastAddress; }
    void SetUnicastAddress(const wxString& address) { m_UnicastAddress = address; }
    bool IsChangedByGrid() const { return m_GridChanged; }
    void ClearChangedByGrid() { m_GridChanged = false; }

    /// Status LED settings as the device carries them: mode in bits 24-31.
    std::uint32_t GetStatusLedValue();
    void SetStatusLedValue(std::uint32_t value);
    /// What the node picture draws for the port: -1 nothing, 0-6 the states of the picture.
    int GetIndicatorState() const;
    wxColour GetIndicatorColour() const;

    // kbProperty
    void UpdatePGProperty(wxPGProperty* cell) override;
    wxString GetValueText(int flags = 0) const override;
    wxString GetDisplayText() const override { return {}; }

    // tsBasePortProperty
    bool GetConfigDifferences(std::span<const std::uint8_t> block, bool skipRate) override;
    void ParseConfigReply(std::span<const std::uint8_t> block) override;
    int BuildProgramPacket(int devicePort, std::span<std::uint8_t> packet) override;
    bool UsesSoftpatch() const override;
    bool IsOutputActive() const override;
    bool IsActive() const override;
    wxString GetShortcutText() const override;
    void SetFromShortcut(const wxString& text) override;
    int GetUniverseRole(int number, int type) const override;
    tsUniverse* GetUniverse(int index) const override;
    bool IsOutput() const override { return m_Value.portType == TypeOutput; }
    wxString GetUniverseShortText() const override;
    bool AssignFromObjectList(const kbObjectWithPropertiesPool& objects) override;

private:
    // tsPortGridEditor
    wxString RootLabel() const override;
    void AppendCells(wxPGProperty* root) override;
    void TakeCell(const wxString& name, wxPGProperty* cell) override;
    /// Marks the port changed by the grid, then refreshes the cells.
    void ShowCells(wxPGProperty* root) override;
    void WriteElement(wxXmlNode* element) override;
    void ReadElement(wxXmlNode* element) override;

    /// Applies the visibility rules and writes every setting into its cell.
    void RefreshCells(wxPGProperty* root);
    EditorStorage SoftpatchEditorStorage() override;
    wxString UniverseName(int number, int type) const;
    void SetUniverseSlot(int index, const wxString& text);
    void ClearUniverseSlot(int index);
    /// The element's settings of the port type it names.
    void ReadPortElement(wxXmlNode* element);
    void ReadOutputChildren(wxXmlNode* element);
    int ShortcutOutputMode(const wxString& letter, bool allowDualCustom) const;
    void ApplyShortcut(const wxArrayString& parts);
    bool ReadTypedText(const wxString& text) override;
    /// Whether the shortcut's parts are all of a form it takes.
    bool ReadsShortcut(const wxArrayString& parts) const;
    /// The shortcut parts of a value text ("Output | Single | 3 sACN"), with what an output's
    /// text adds; false when the text does not start with a port type, and no parts when it
    /// does but a field does not read.
    bool ValueTextShortcut(const wxString& text, wxArrayString& parts, bool& output,
                           std::optional<wxString>& resend, bool& backup) const;
    /// The lookup name ends as the port name followed by word; false unless word is " OK".
    bool Verdict(const wxString& word);

    wxString m_UnicastAddress = "0.0.0.0";
    bool m_GridChanged = false;
    /// The port type when the cells were built: only an output then offers "Disabled".
    bool m_BuiltAsOutput = false;
};
