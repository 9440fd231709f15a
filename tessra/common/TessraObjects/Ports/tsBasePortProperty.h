#pragma once
// Base of every port property of the maker's nodes and switches: one composite grid property
// per port, with what all kinds share: the softpatch generation, offer flags and device port
// index, the lookup name of the last verify, and the parts a port owns: its RDM devices, its
// per-source channel values, its status report, its take-over view, its universe link and
// its softpatch editor. Owned by its device's port list; user-interface thread only, except
// TakeOverPort(), which the take-over thread reads through atomics and the take-over data's
// own lock, and the source values and RDM turn, which have their own locks.
#include <cstdint>
#include <memory>
#include <span>

#include <wx/string.h>

#include "Object/kbMultiProperty.h"
#include "Object/kbObjectWithPropertiesPool.h"
#include "TessraObjects/Ports/tsPortRdmDevices.h"
#include "TessraObjects/Ports/tsPortSourceValues.h"
#include "TessraObjects/Ports/tsPortStatusReport.h"
#include "TessraObjects/Ports/tsPortTakeOver.h"
#include "TessraObjects/Ports/tsPortUniverseCells.h"
#include "TessraObjects/Ports/tsPortUniverseLink.h"
#include "TessraObjects/Ports/tsSoftpatchEditorHost.h"

class tsSoftpatchTables;
class tsUniverse;
class wxPGChoices;
class wxPGProperty;
class wxXmlNode;

class tsBasePortProperty : public kbMultiProperty
{
public:
    enum Kind
    {
        InputKind = 0,
        OutputKind = 1,
        BidirectionalKind = 2,
    };
    static constexpr int BlockOpcode = 48;
    static constexpr int SoftpatchWriteOpcode = 50;
    static constexpr std::size_t SoftpatchPacketBytes = 522;
    static constexpr std::size_t RdmPacketBytes = tsPortRdmTurn::PacketBytes;
    static constexpr int RdmTurnWaitMs = tsPortRdmTurn::TurnWaitMs;
    static constexpr int RdmHoldOffMs = tsPortRdmTurn::HoldOffMs;
    using UniverseFrame = tsPortSourceValues::Frame;
    using OutputRouting = tsPortSourceValues::Routing;
    using EditorStorage = tsSoftpatchEditorHost::Storage;
    using SoftpatchEditorMaker = tsSoftpatchEditorHost::Maker;

    tsBasePortProperty();
    ~tsBasePortProperty() override;

    // Device exchange. Blocks are whole port blocks of the maker's protocol (framing in bytes
    // 0-5, port at 8); a reply is read only as far as it reaches.
    /// True when the reply agrees with the settings; sets the lookup name otherwise.
    virtual bool GetConfigDifferences(std::span<const std::uint8_t> block, bool skipRate);
    virtual void ParseConfigReply(std::span<const std::uint8_t> block);
    /// Fills the programming block; the length used, 0 for none.
    virtual int BuildProgramPacket(int devicePort, std::span<std::uint8_t> packet);
    virtual bool UsesSoftpatch() const { return false; }
    virtual bool IsOutputActive() const { return m_OutputActive; }
    virtual tsSoftpatchTables* GetSoftpatchTables() { return nullptr; }
    virtual bool IsActive() const { return true; }
    virtual wxString GetShortcutText() const { return {}; }
    virtual void SetFromShortcut(const wxString& text) { (void)text; }
    /// What was typed into the port's own cell: its value text as the cell shows it (the
    /// same, or with fields changed) or a shortcut. A text the kind cannot read leaves the
    /// port as it was and says so; false then.
    bool TakeTypedText(const wxString& text);
    /// Tells the user that a typed text was not taken and the port kept its settings.
    void RefuseTypedText(const wxString& text) const;
    /// 0 not used, 1 received or resent, 3 single output, 4 one of the merged sources.
    virtual int GetUniverseRole(int number, int type) const;
    virtual tsUniverse* GetUniverse(int index) const;
    virtual bool IsOutput() const { return false; }
    virtual wxString GetAlias() const { return {}; }
    virtual wxString GetUniverseShortText() const { return {}; }
    /// Makes the port use the first universe of the list; false when it holds none.
    virtual bool AssignFromObjectList(const kbObjectWithPropertiesPool& objects)
    {
        (void)objects;
        return false;
    }
    /// Objects dropped on the port in the device view: the kinds that take one assign it as
    /// AssignFromObjectList does; false (the drop is refused) for the others.
    virtual bool AcceptDroppedObjects(const kbObjectWithPropertiesPool& objects)
    {
        return AssignFromObjectList(objects);
    }
    virtual void OnUniverseData(const UniverseFrame& frame) { (void)frame; }

    /// The input source's 512 values followed by its 64-byte presence mask.
    static constexpr std::size_t InputValueRecordBytes = tsPortSourceValues::InputRecordBytes;
    /// Fills the record with the input values and keeps them as the previous ones; nothing
    /// for kinds without softpatch tables.
    virtual void CopyInputValues(std::span<std::uint8_t, InputValueRecordBytes> record)
    {
        (void)record;
    }

    // Output data report (0x80): sender addresses of the primary, secondary, tertiary and
    // control source at 10, 14, 18 and 22, values from 26, the 64-byte channel mask from 538.
    static constexpr std::uint8_t OutputDataCode = 0x80;
    static constexpr std::size_t OutputReportBytes = 538 + 64;
    /// Takes the report into the view universe (sender: the reporting node's address). False
    /// for a port that is no output, and for a report that is short or not an output report.
    bool ReceiveOutputData(std::span<const std::uint8_t> report, std::uint32_t sender);
    /// What "View Output" shows for this port; made on first use. The four source addresses
    /// are in its port report values.
    tsUniverse& GetViewUniverse();

    // The parts the port owns.
    /// The RDM devices discovered on the port, their turn and the port's RDM settings.
    tsPortRdmDevices& Rdm() { return m_Rdm; }
    const tsPortRdmDevices& Rdm() const { return m_Rdm; }
    /// Channel values per source (input -1, primary ... control 0-3).
    tsPortSourceValues& SourceValues() { return m_SourceValues; }
    const tsPortSourceValues& SourceValues() const { return m_SourceValues; }
    tsPortStatusReport& StatusReport() { return m_StatusReport; }
    const tsPortStatusReport& StatusReport() const { return m_StatusReport; }
    /// The softpatch or Dual Custom editor of the port.
    tsSoftpatchEditorHost& SoftpatchEditor() { return m_SoftpatchEditor; }
    /// The port's owner in the universes it uses.
    const tsPortUniverseLink& UniverseLink() const { return m_UniverseLink; }
    /// The node hands this to the take-over thread; the kinds call PublishOutputActive()
    /// after every change of what IsOutputActive() answers.
    tsPortTakeOver& TakeOverPort() { return m_TakeOver; }
    void PublishOutputActive() { m_TakeOver.SetOutputActive(IsOutputActive()); }

    wxString GetLookupName() const { return m_LookupName; }
    int GetKind() const { return m_Kind; }
    int GetDevicePortIndex() const { return m_DevicePortIndex; }
    int GetSoftpatchGeneration() const { return m_SoftpatchGeneration; }
    void SetSoftpatchGeneration(int generation) { m_SoftpatchGeneration = generation; }

    // Offers of the device on this port; set by the node for every port.
    bool m_OfferLumora = false;
    bool m_OfferStatusLed = false;
    bool m_OfferSerialLed = false;
    bool m_OfferRedundantBackup = false;

    // kbProperty
    bool SetValueFromVariant(const wxVariant& variant) override;
    int CompareValue(const kbProperty* other) const override;
    wxVariant GetVariant() const override;

protected:
    /// The kind's reading of a typed text that is not the port's value text unchanged: true
    /// when taken (or reported by the kind itself), false with nothing changed.
    virtual bool ReadTypedText(const wxString& text)
    {
        (void)text;
        return false;
    }

    int m_SoftpatchGeneration = 0;
    bool m_OutputActive = false;
    int m_Kind = OutputKind;
    int m_DevicePortIndex = -1;
    wxString m_LookupName;

private:
    std::unique_ptr<tsUniverse> m_ViewUniverse;
    // The take-over view before the source values, which write into its data.
    tsPortTakeOver m_TakeOver;
    tsPortSourceValues m_SourceValues{m_TakeOver.TakeOverData()};
    tsPortRdmDevices m_Rdm{*this};
    tsPortStatusReport m_StatusReport;
    tsSoftpatchEditorHost m_SoftpatchEditor;
    tsPortUniverseLink m_UniverseLink{m_Owner};
};
