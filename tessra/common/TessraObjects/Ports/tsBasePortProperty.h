#pragma once
// Base of every port property of the maker's nodes and switches: one composite grid property
// per port, with what all kinds share: the softpatch generation, RDM mode, offer flags and
// device port index, the universe code of the maker's protocol, the universe choice values of
// the grid, per-source channel values, the lookup name of the last verify and the port status.
// Owned by its device's port list; user-interface thread only, except TakeOverPort(), which
// the take-over thread reads through atomics and the take-over data's own lock.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include <wx/dialog.h>
#include <wx/string.h>
#include <wx/weakref.h>

#include "Devices/tsPortRdmTurn.h"
#include "Object/kbMultiProperty.h"
#include "Object/kbObjectWithPropertiesPool.h"
#include "Socket/tsTakeOverData.h"
#include "Socket/tsTakeOverPort.h"
#include "TessraObjects/Ports/tsPortUniverseCells.h"
#include "TessraObjects/Rdm/tsRdmUidIndex.h"

class tsRdmDevice;
class tsRdmPacketFiFo;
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

    /// One universe frame handed to the port for its output preview; spans owned by the caller.
    struct UniverseFrame
    {
        int number = -1;
        int type = -1;
        std::span<const std::uint8_t> presence; ///< 512 bytes, non-zero = channel has a value
        std::span<const std::uint8_t> values;   ///< 512 bytes
    };
    virtual void OnUniverseData(const UniverseFrame& frame) { (void)frame; }

    /// The input source's 512 values followed by its 64-byte presence mask.
    static constexpr std::size_t InputValueRecordBytes = 512 + 64;
    /// Fills the record with the input values and keeps them as the previous ones; nothing
    /// for kinds without softpatch tables.
    virtual void CopyInputValues(std::span<std::uint8_t, InputValueRecordBytes> record)
    {
        (void)record;
    }
    std::array<std::uint8_t, 512> GetPreviousInputValues() const;
    std::array<std::uint8_t, 64> GetPreviousInputMask() const;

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

    /// The output side of a port as OnUniverseData maps a frame onto its output channels.
    /// Modes as the output port numbers them (2 Single ... 7 Softpatch).
    struct OutputRouting
    {
        int mode = 0;
        std::array<int, 3> number{-1, -1, -1};
        std::array<int, 3> type{-1, -1, -1};
        int primaryOffset = 0;
        int secondaryOffset = 0;
        bool generation3 = false;
        const tsSoftpatchTables* tables = nullptr;
    };

    /// Destroys the softpatch or Dual Custom editor, if one is open.
    void CloseSoftpatchEditor();
    /// The softpatch or Dual Custom editor last opened, while it exists.
    wxDialog* GetEditor() const { return m_Editor.get(); }

    // Take-over streaming. The node hands TakeOverPort() to the take-over thread; the kinds
    // call PublishOutputActive() after every change of what IsOutputActive() answers.
    tsTakeOverPort& TakeOverPort() { return m_TakeOver; }
    void PublishOutputActive() { m_TakeOver.m_Active = IsOutputActive(); }
    void SetOutputView(bool viewed) { m_TakeOver.m_Viewed = viewed; }
    bool IsOutputViewed() const { return m_TakeOver.m_Viewed.load(); }
    /// Advances the RDM turn timer (up to 200 ms) by the main timer's elapsed time; while RDM
    /// discovery is switched on and the port's RDM is active the hold-off counts down.
    void Tick(long elapsedMs);

    // RDM on the port. Discovery replies and responses arrive on the user-interface thread;
    // the turn (RunRdmTurn) may run on another thread under the turn's lock.
    static constexpr std::size_t RdmPacketBytes = tsPortRdmTurn::PacketBytes;
    static constexpr int RdmTurnWaitMs = tsPortRdmTurn::TurnWaitMs;
    static constexpr int RdmHoldOffMs = tsPortRdmTurn::HoldOffMs;
    static constexpr int RdmLostStepMs = 5000;
    /// Devices made from discovery replies, at most, per port.
    static constexpr std::size_t MaxRdmDevices = 512;
    /// What the port hands its node to send (the node waits 500 ms for the answer).
    using RdmPacketSender = tsPortRdmTurn::PacketSender;
    void SetRdmPacketSender(RdmPacketSender sender) { m_RdmTurn.SetSender(std::move(sender)); }
    /// Queues the device for a turn; false when the queue is full or the RDM lock could not
    /// be had within 50 ms.
    bool QueueRdmDevice(tsRdmDevice* device);
    /// A discovery reply: port at 8, entry count at 9, 8-byte entries from 10 (UID, count,
    /// one more byte). Entries beyond the reply's end are not read.
    void HandleRdmDiscoveryReply(std::span<const std::uint8_t> reply);
    /// An RDM response with the message from byte 10; dropped when no device matches.
    void HandleRdmResponse(std::span<const std::uint8_t> reply);
    /// One step of the port's RDM turn over its queue; nothing leaves while the RdmMode2
    /// setting is 0.
    void RunRdmTurn();
    /// Index in the device list of the UID (6 bytes), -1 when none or short.
    int FindRdmDevice(std::span<const std::uint8_t> uid) const;
    void ClearRdmDevices();
    void RemoveLostRdmDevices();
    void RemoveRdmDevice(tsRdmDevice* device);
    static bool IsValidUid(std::span<const std::uint8_t> uid);

    const std::vector<tsRdmDevice*>& GetRdmDevices() const { return m_RdmDevices; }
    const std::vector<std::uint32_t>& GetRdmManufacturerIds() const { return m_RdmManufacturerIds; }
    const std::vector<std::uint32_t>& GetRdmDeviceIds() const { return m_RdmDeviceIds; }
    tsRdmPacketFiFo& GetRdmQueue() { return *m_RdmQueue; }
    /// The port's RDM turn: its state, timer, hold-off and lock.
    tsPortRdmTurn& RdmTurn() { return m_RdmTurn; }
    const tsPortRdmTurn& RdmTurn() const { return m_RdmTurn; }

    // Softpatch blocks (522 bytes: opcode 50 at 6-7, block index at 9, data 10-521).
    /// 0 when the kind has no tables or the index is outside the generation's layout.
    int BuildSoftpatchBlock(int blockIndex, std::span<std::uint8_t> packet, int generation);
    bool ApplySoftpatchBlock(std::span<const std::uint8_t> reply, int generation);
    bool VerifySoftpatchBlock(std::span<const std::uint8_t> reply, int generation);

    /// Leaves the old universe, parses the text and joins the new one; a text that does not
    /// parse leaves number and type as they were (and the owner outside).
    void SetUniverseFromText(const wxString& text, int& number, int& type);
    void JoinUniverse(int number, int type);
    void LeaveUniverse(int number, int type);

    void SetUniverseFromCell(const wxPGProperty* cell, int& number, int& type);

    /// Channel 0-511 of source -1 (input) or 0-3 (primary ... control); -1 clears. Sources
    /// 0-3 also reach the take-over data that the take-over thread sends.
    void SetSourceValue(int channel, int value, int source);
    bool HasSourceValue(int channel, int source) const;
    int GetSourceValue(int channel, int source) const;
    /// A consistent copy of one source's 512 values and 64-byte mask (any thread).
    void CopySourceValues(int source, std::array<std::uint8_t, 512>& values,
                          std::array<std::uint8_t, 64>& mask) const;

    /// Text for the log of one entry of a port status report; empty when nothing changed.
    wxString GetStatusReportText(std::span<const std::uint8_t> report, int entry,
                                 const wxString& label);
    void ResetPortReport() { m_LineStatus = m_BackupStatus = 0; }
    int GetLineStatus() const { return m_LineStatus; }
    int GetBackupStatus() const { return m_BackupStatus; }

    wxString GetLookupName() const { return m_LookupName; }
    int GetKind() const { return m_Kind; }
    int GetDevicePortIndex() const { return m_DevicePortIndex; }
    int GetSoftpatchGeneration() const { return m_SoftpatchGeneration; }
    void SetSoftpatchGeneration(int generation) { m_SoftpatchGeneration = generation; }
    int GetRdmMode() const { return m_RdmMode; }
    void SetRdmMode(int mode) { m_RdmMode = mode; }
    bool IsRdmActive() const { return m_RdmActive; }
    void SetRdmActive(bool active) { m_RdmActive = active; }
    /// The RDM mode last sent to the device for this port (0 off).
    int GetActiveRdmMode() const { return m_ActiveRdmMode; }
    void SetActiveRdmMode(int mode) { m_ActiveRdmMode = mode; }
    /// Holds the port's next RDM request back (a refused request waits 100 ms).
    void SetRdmWait(int ms) { m_RdmTurn.HoldOff(ms); }

    // Offers of the device on this port; set by the node for every port.
    bool m_OfferLumora = false;
    bool m_OfferStatusLed = false;
    bool m_OfferSerialLed = false;
    bool m_OfferRedundantBackup = false;

    // kbProperty
    bool SetValueFromVariant(const wxVariant& variant) override;
    int CompareValue(const kbProperty* other) const override;
    wxVariant GetVariant() const override;

public:
    /// What the softpatch editor of a port works on; pointers into the port's own storage.
    struct EditorStorage
    {
        int layout = 0; ///< 1, 2 or 3 the softpatch generation's layout, 6 Dual Custom
        tsSoftpatchTables* tables = nullptr;
        int* primaryOffset = nullptr;
        int* secondaryOffset = nullptr;
        int* flexMode = nullptr;
        int* flexNumber = nullptr;
        int* flexType = nullptr;
        int* flexChannel = nullptr;
        std::array<int, 3> number{-1, -1, -1};
        std::array<int, 3> type{-1, -1, -1};
    };
    /// Builds the editor of a storage's layout on parent (nullptr for none); the dialogs sit
    /// above the document model, so the program installs the maker once at start-up.
    using SoftpatchEditorMaker = std::function<wxDialog*(wxWindow* parent, const EditorStorage& storage)>;
    static void SetSoftpatchEditorMaker(SoftpatchEditorMaker maker);
    static bool HasSoftpatchEditorMaker();

protected:
    /// Stores the channels of the frame that the routing takes into the sources 0-2, the whole
    /// frame under the port lock; nothing unless the port is output-active.
    void RouteUniverseFrame(const UniverseFrame& frame, const OutputRouting& routing);

    /// Destroys the open editor, opens the one of the layout (none for layout 0) with the
    /// fixtures' parameter names, records one undo step, shows it and tells the owner. False
    /// when no editor was opened.
    bool OpenSoftpatchEditor(wxWindow* parent, const EditorStorage& storage);
    /// The editor storage over a kind's settings: layout 6 in Dual Custom mode (6), the
    /// generation's layout in Softpatch mode (7), else 0.
    template <class Settings> EditorStorage SettingsEditorStorage(Settings& v, int outputMode) const
    {
        EditorStorage storage;
        if (outputMode == 6)
        {
            storage.layout = 6;
        }
        else if (outputMode == 7 && m_SoftpatchGeneration >= 1 && m_SoftpatchGeneration <= 3)
        {
            storage.layout = m_SoftpatchGeneration;
        }
        storage.tables = &v.tables;
        storage.primaryOffset = &v.primaryOffset;
        storage.secondaryOffset = &v.secondaryOffset;
        storage.flexMode = &v.flexMode;
        storage.flexNumber = &v.flexNumber;
        storage.flexType = &v.flexType;
        storage.flexChannel = &v.flexChannel;
        storage.number = v.number;
        storage.type = v.type;
        return storage;
    }

    int m_SoftpatchGeneration = 0;
    int m_RdmMode = -1;
    bool m_OutputActive = false;
    int m_Kind = OutputKind;
    bool m_RdmActive = false;
    int m_ActiveRdmMode = 0;
    int m_DevicePortIndex = -1;
    wxString m_LookupName;
    int m_LineStatus = 0;
    int m_BackupStatus = 0;

    /// Guards the source values against readers on other threads.
    mutable std::mutex m_PortLock;

    static constexpr int Sources = 4;
    std::array<std::uint8_t, 64> m_InputMask{};
    std::array<std::uint8_t, 512> m_InputValues{};
    std::array<std::array<std::uint8_t, 64>, Sources> m_SourceMasks{};
    std::array<std::array<std::uint8_t, 512>, Sources> m_SourceValues{};

    /// The one routine of the kinds with softpatch tables behind CopyInputValues.
    void CopyInputRecord(std::span<std::uint8_t, InputValueRecordBytes> record);

    std::array<std::uint8_t, 64> m_PreviousInputMask{};
    std::array<std::uint8_t, 512> m_PreviousInputValues{};

private:
    std::unique_ptr<tsUniverse> m_ViewUniverse;

    void ForgetRdmDevice(tsRdmDevice* device);

    /// The turn's lock guards the queue too, between the two threads.
    tsPortRdmTurn m_RdmTurn;
    std::vector<std::uint32_t> m_RdmManufacturerIds;
    std::vector<std::uint32_t> m_RdmDeviceIds;
    std::vector<tsRdmDevice*> m_RdmDevices;
    tsRdmUidIndex m_RdmUidIndex;
    std::unique_ptr<tsRdmPacketFiFo> m_RdmQueue;

    /// A weak reference: the grid's window may destroy the editor with itself first.
    wxWeakRef<wxDialog> m_Editor;

    void StoreSourceValue(int channel, int value, int source);

    /// The port as the take-over thread sees it.
    class TakeOver : public tsTakeOverPort
    {
    public:
        explicit TakeOver(tsPortRdmTurn& turn) : m_RdmTurn(turn) {}
        bool IsOutputActive() const override { return m_Active.load(); }
        tsTakeOverData& TakeOverData() override { return m_Data; }
        bool IsOutputViewed() const override { return m_Viewed.load(); }
        /// The port's RDM turn, reached without the grid property.
        tsPortRdmTurn& RdmTurn() { return m_RdmTurn; }

        std::atomic<bool> m_Active{false};
        std::atomic<bool> m_Viewed{false};
        tsTakeOverData m_Data;

    private:
        tsPortRdmTurn& m_RdmTurn;
    };
    TakeOver m_TakeOver{m_RdmTurn};
};
