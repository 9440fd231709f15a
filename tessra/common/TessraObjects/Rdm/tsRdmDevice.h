#pragma once
// One RDM responder (E1.20): a root device behind a node port or an Art-Net node, or one of
// its sub-devices. A pool object; its node or network item, its port and its type record only
// list it. The device is the record: its identity, links and the parameter values the show
// holds, loads, saves and shows. Its engine (tsRdmDeviceEngine, a member) reads the
// responder's parameters through a queue of GET and SET requests that its port sends in turn
// (the device offers itself on its ticks) and keeps the answers in the device's properties and
// fields; what is the same for its type is shared in a tsRdmLibDevice.
//
// Threads: everything runs on the user-interface thread except TakeTurnRequest and the
// engine's SetBadCommunication, which the port's RDM turn calls on the take-over thread under
// the port's lock (see tsRdmDeviceEngine).
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "Object/kbBoolProperty.h"
#include "Object/kbCategoryProperty.h"
#include "Object/kbEditEnumProperty.h"
#include "Object/kbEnumProperty.h"
#include "Object/kbObjectWithPropertiesDV.h"
#include "Object/kbStringProperty.h"
#include "Object/kbUIntProperty.h"
#include "Devices/tsPortRdmTurn.h"
#include "Protocol/tsRdmMessage.h"
#include "Protocol/tsRdmParameterCodec.h"
#include "TessraObjects/Rdm/tsRdmDeviceEngine.h"
#include "TessraObjects/Rdm/tsRdmRequestQueue.h"
#include "TessraObjects/Rdm/tsSensorProperty.h"

class kbPool;
class kbPropertyLayout;
class tsBasePortProperty;
class tsFixture;
class tsNetworkItem;
class wxBitmapBundle;
class tsRdmLibDevice;
struct tsRdmSensor;
struct tsRdmAnswer;

wxDECLARE_EVENT(tsEVT_RDM_DEVICE_UPDATED, wxCommandEvent);

/// A tsEVT_RDM_DEVICE_UPDATED event: the device as client data, and its own copy of the answer
/// (the transport's buffer is gone by the time a posted event arrives). Listeners bound for a
/// wxCommandEvent receive it as one.
class tsRdmUpdatedEvent : public wxCommandEvent
{
public:
    tsRdmUpdatedEvent(void* device, std::vector<std::uint8_t> message)
        : wxCommandEvent(tsEVT_RDM_DEVICE_UPDATED), m_Message(std::move(message))
    {
        SetClientData(device);
        SetExtraLong(-1);
    }
    wxEvent* Clone() const override { return new tsRdmUpdatedEvent(*this); }
    const std::vector<std::uint8_t>& GetMessage() const { return m_Message; }

private:
    std::vector<std::uint8_t> m_Message;
};

/// UTF-8 up to the first zero byte; bytes that are not valid UTF-8 are read as Windows-1252.
wxString DecodeRdmText(const std::uint8_t* data, std::size_t length);
/// The UTF-8 bytes of a text.
std::vector<std::uint8_t> ToUtf8(const wxString& text);

class tsRdmDevice : public kbObjectWithPropertiesDV, public tsPortRdmTurn::Device
{
public:
    static constexpr std::size_t RequestBytes = tsRdm::MessageBytes;
    using Request = tsRdmRequest;
    using Uid = tsRdmUid;

    using State = tsRdmDeviceEngine::State;
    using enum tsRdmDeviceEngine::State;
    // The engine's figures, as callers name them.
    static constexpr int LostAfterMs = tsRdmDeviceEngine::LostAfterMs;
    static constexpr int AnswerTimeoutMs = tsRdmDeviceEngine::AnswerTimeoutMs;
    static constexpr int ModeChangeDelayMs = tsRdmDeviceEngine::ModeChangeDelayMs;
    static constexpr int SubDeviceCheckMs = tsRdmDeviceEngine::SubDeviceCheckMs;
    static constexpr int RefreshTries = tsRdmDeviceEngine::RefreshTries;
    static constexpr std::size_t MaxLabelBytes = tsRdmDeviceEngine::MaxLabelBytes;
    static constexpr int MaxOverflowParts = tsRdmDeviceEngine::MaxOverflowParts;
    static constexpr std::size_t KeptResponseBytes = tsRdmDeviceEngine::KeptResponseBytes;
    using TestCounters = tsRdmDeviceEngine::TestCounters;

    tsRdmDevice();
    ~tsRdmDevice() override;
    // Devices come by the thousand and are over-aligned: the general allocator's aligned path
    // searches its bins for each; slots of a device's size are kept and handed out again.
    static void* operator new(std::size_t size, std::align_val_t alignment);
    static void operator delete(void* memory, std::size_t size, std::align_val_t alignment) noexcept;
    /// The texts and TLV ids the first device recorded for all later ones.
    static kbPropertyLayout& GetPropertyLayout();

    /// "%02X%02X-%02X%02X%02X%02X" of the six bytes.
    static wxString FormatUid(const Uid& uid);
    /// The 48 bits, manufacturer first.
    static std::uint64_t UidNumber(const Uid& uid);

    // Identity and links, as the discovering port or node sets them.
    void SetUid(const Uid& uid);
    const Uid& GetUid() const { return m_Uid; }
    std::uint64_t GetUidNumber() const { return m_UidValue; }
    wxString GetUidText() const { return m_UidText.GetValue(); }
    wxString GetNote() const { return m_Note.GetValue(); }
    /// Sets the note and sends the property-changed event (a received note, not an edit).
    void SetNote(const wxString& note);
    void SetPortLabel(const wxString& label) { m_PortLabel.SetValue(label); }
    wxString GetPortLabel() const { return m_PortLabel.GetValue(); }
    void SetPortNumber(int number) { m_PortIndex = number; }
    int GetPortNumber() const { return m_PortIndex; }
    void SetNodeName(const wxString& name) { m_NodeName.SetValue(name); }
    wxString GetNodeName() const { return m_NodeName.GetValue(); }
    /// The node or network item and the port the device is reached through; neither is
    /// owned. A root device passes them on to its sub-devices.
    void SetOwners(kbObjectWithProperties* node, tsBasePortProperty* port);
    kbObjectWithProperties* GetNode() const { return m_Owner; }
    tsBasePortProperty* GetPort() const { return m_Port; }
    /// The port no longer lists the device (it stays with its node).
    void DetachPort();
    void SetViaArtNet(bool viaArtNet) { m_ViaArtNet = viaArtNet; }
    /// The "Ip Address" of a device reached through Art-Net: shown, read-only.
    void ShowIpAddress(const wxString& address);
    wxString GetIpAddressText() const { return m_IpAddress.GetValue(); }
    bool IsIpAddressShown() const { return !m_IpAddress.HasFlag(kbPROP_HIDDEN); }
    bool IsViaArtNet() const { return m_ViaArtNet; }
    /// The port address whose table of devices listed the device and the Port text naming
    /// it, for the device and its sub-devices.
    void SetArtNetPort(int portAddress, const wxString& label);
    /// The port address whose table listed the device (-1: none); a sub-device is reached
    /// where its root is.
    int GetArtNetPortAddress() const
    {
        return m_Root != nullptr ? m_Root->m_ArtNetPortAddress : m_ArtNetPortAddress;
    }

    // Sub-devices.
    /// The live sub-devices of a root device, in the order they were made; not owned.
    std::vector<tsRdmDevice*>& GetSubDevices() { return m_SubDevices; }
    bool IsSubDevice() const { return m_IsSubDevice; }
    int GetSubDeviceNumber() const { return m_SubDeviceNumber; }
    tsRdmDevice* GetRootDevice() const { return m_Root; }

    // Requests and answers: the device's engine.
    tsRdmDeviceEngine& Engine() { return m_Engine; }
    const tsRdmDeviceEngine& Engine() const { return m_Engine; }
    // The port's turn reaches the device through these.
    int TurnDevicePort() const override { return GetPortNumber(); }
    std::optional<Request> TakeTurnRequest() override { return m_Engine.PopNextRequest(); }

    // Object model.
    void OnTick(long elapsedMs) override;
    bool HasTickWork() const override;
    long TickDueMs() const override;
    void CatchUpTicks(long restedMs) override;
    void OnPropertyChanged(const wxString& name) override;
    int Compare(kbObjectWithProperties* other) override;
    bool GetRowColour(void*, wxColour& colour) override
    {
        colour = wxColour();
        return true;
    }

    // Type record.
    tsRdmLibDevice* GetTypeRecord() const { return m_TypeRecord; }
    /// The type's description of a sensor; null without a record or that sensor.
    const tsRdmSensor* GetSensor(std::size_t index) const;
    const tsSensorProperty& GetSensorProperty() const { return m_SensorsProperty; }

    // Profile parameters (read by the profile code).
    /// Whether the device has answered the standard setting a profile can hold (the property
    /// behind it is enabled), and its current value; none for other PIDs.
    bool IsProfileSettingAnswered(std::uint16_t pid) const;
    std::optional<int> GetProfileSettingValue(std::uint16_t pid) const;
    wxString GetLabelText() const { return m_Label.GetValue(); }

    // State, read by views and tests.
    int GetStatusValue() const { return m_Status.GetValue(); }

    // Matching with a patched fixture (both sides link; neither owns the other).
    /// Links the device and the fixture, then brings address and mode in line with the
    /// fixture's patch (asking first when told to); false only when no personality fits.
    bool CheckFixtureMatch(tsFixture* fixture, bool notify, bool ask, bool force);
    /// Selects the first personality whose footprint is the fixture's channel count.
    bool SetModeFromFixture(tsFixture* fixture);
    /// Dissolves the link; the fixture keeps its UID when SaveRDMMatch is on and clearStored
    /// is not set.
    void UnmatchFixture(bool clearStored);
    tsFixture* GetMatchedFixture() const { return m_MatchedFixture; }
    void SetMatchedFixture(tsFixture* fixture) { m_MatchedFixture = fixture; }
    unsigned GetFixtureId() const { return m_FixtureId.GetValue(); }
    void SetFixtureId(unsigned id) { m_FixtureId.SetValue(id); }
    unsigned GetAddress() const { return m_Address.GetValue(); }
    void SetAddress(unsigned address) { m_Address.SetValue(address); }
    /// Matching and the manual dialog take only devices with a type record of a category
    /// below power (0x0600).
    bool IsMatchEligible() const;
    /// The mode choices' labels, in device order (read by matching and tests).
    const kbEnumProperty& GetModeProperty() const { return m_Mode; }
    kbEnumProperty& GetModeProperty() { return m_Mode; }
    /// The Fixture ID was edited: link the first fixture of that ID after releasing both
    /// sides' partners; 0 only releases.
    void MatchFixtureById(unsigned fixtureId);
    /// True, with a warning, for an ID no fixture of the show holds: the device would match
    /// nothing and the cell would fall back to 0.
    bool RefusesFixtureId(unsigned fixtureId) const;

    // Views.
    void FillListItem(const wxString& columnName, wxListItem& item) override;
    void SetSelected(bool select, bool notify = true, bool third = false) override;
    void AddMenuItems(wxMenu* menu) override;
    void OnMenuCommand(wxCommandEvent& event, void* arg) override;
    int GetTreeImage(int flag) override;
    wxTreeItemId AddTreeItem(wxTreeCtrl* tree, const wxTreeItemId& parent,
                             const wxTreeItemId& existing) override;
    wxArrayString GetColumnNames() override;
    wxString GetHtmlHeader() override;
    wxString GetHtmlRow() override;
    wxString GetHtmlFooter() override;
    /// Reads the selected devices of pool again (every device of it when none is selected).
    static void RefreshDevices(kbPool* pool);
    /// Exports the QR codes of pool's selected devices after asking for the style and the
    /// folder.
    static void ExportQrCodes(kbPool* pool);
    struct QrExportStyle
    {
        bool inverted = false;
        bool caption = false;
    };
    /// The export's two questions, installed by the program: the style (none: cancelled) and
    /// the folder (empty: cancelled).
    struct QrExportDialogs
    {
        std::function<std::optional<QrExportStyle>()> askStyle;
        std::function<wxString()> askFolder;
    };
    static QrExportDialogs& GetQrExportDialogs();
    /// Writes "<file name>.svg" and ".png" per device into the folder; answers the count
    /// written and lists the paths that could not be written.
    static int WriteQrCodes(const std::vector<tsRdmDevice*>& devices, const wxString& folder,
                            bool inverted, bool withCaption, wxArrayString* failed);
    wxString GetQrText() const;
    /// The port's universe short text, "@" and the address.
    wxString GetQrLocationText() const;
    /// "#<fixture ID> " when matched to a fixture, else empty.
    wxString GetQrFixturePrefix() const;
    wxString GetQrFileName() const;
    wxString GetUsageText() const;
    wxString GetLampText() const;
    wxString GetSensorText() const;
    wxString GetSlotText() const;
    wxString GetStatusMessageText() const;

private:
    friend class tsRdmDeviceEngine;

    // The engine first, ahead of the properties (most of the device's six kilobytes): a rig
    // of thousands of devices ticks through its fields twenty times a second, and each answer's
    // search and handling would otherwise start with misses into several lines and pages of
    // the object. Aligned, so that the answer's fields are one line wherever the object lands.
    alignas(64) tsRdmDeviceEngine m_Engine;
    tsRdmLibDevice* m_TypeRecord = nullptr;
    int m_SubDeviceNumber = 0;
    std::atomic<bool> m_PropertiesChanged{false};
    std::atomic<bool> m_StatusStale{false};
    Uid m_Uid{};
    std::uint64_t m_UidValue = 0;

    // Identity, links and state.
    kbObjectWithProperties* m_Owner = nullptr;
    /// m_Owner as the Art-Net item it is, or null: found once, not on every offer.
    tsNetworkItem* m_OwnerItem = nullptr;
    tsBasePortProperty* m_Port = nullptr;
    int m_PortIndex = -1;
    bool m_ViaArtNet = false;
    int m_ArtNetPortAddress = -1;

public:
    // DEVICE_INFO values and the responder's values (-1 until reported).
    std::uint16_t m_ProtocolVersion = 0;
    std::uint16_t m_DeviceModelId = 0;
    std::uint16_t m_ProductCategory = 0;
    std::uint32_t m_SoftwareVersionId = 0;
    std::uint16_t m_Footprint = 0;
    std::uint8_t m_CurrentPersonality = 0;
    std::uint8_t m_PersonalityCount = 0;
    std::uint16_t m_StartAddress = 0;
    std::uint16_t m_SubDeviceCount = 0;
    std::uint8_t m_SensorCount = 0;
    std::int32_t m_DeviceHours = -1;
    std::int32_t m_DevicePowerCycles = -1;
    std::int32_t m_LockState = -1;
    std::int32_t m_LampState = -1;
    std::int32_t m_LampHours = -1;
    std::int32_t m_LampOnMode = -1;
    std::int32_t m_LampStrikes = -1;
    std::int32_t m_DisplayLevel = -1;
    std::int32_t m_DisplayInvert = -1;
    std::int32_t m_PanInvert = -1;
    std::int32_t m_TiltInvert = -1;
    std::int32_t m_PanTiltSwap = -1;
    std::int32_t m_ClockYear = -1;
    std::int32_t m_ClockMonth = -1;
    std::int32_t m_ClockDay = -1;
    std::int32_t m_ClockHour = -1;
    std::int32_t m_ClockMinute = -1;
    std::int32_t m_ClockSecond = -1;
    std::array<std::uint8_t, 33> m_StatusDescription{};
    bool m_MatchChecked = false;
    tsFixture* m_MatchedFixture = nullptr;

private:
    /// laid: the property layout is recorded already.
    explicit tsRdmDevice(bool laid);
    void SetOwnerObject(kbObjectWithProperties* owner);

    const kbProperty* ProfileSettingProperty(std::uint16_t pid) const;

    // Properties, in the order they are shown.
    kbCategoryProperty m_Generic;
    kbStringProperty m_UidText;
    kbStringProperty m_Manufacturer;
    kbStringProperty m_Type;
    kbStringProperty m_DeviceModelIdText;
    kbStringProperty m_Label;
    kbStringProperty m_Note;
    kbStringProperty m_Version;
    kbStringProperty m_ProductCategoryText;
    kbStringProperty m_Description;
    kbUIntProperty m_SubdeviceCount;
    kbBoolProperty m_IsSubDeviceProperty;
    kbStringProperty m_IpAddress;
    kbEditEnumProperty m_Status;
    kbCategoryProperty m_Info;
    kbStringProperty m_NodeName;
    kbStringProperty m_PortLabel;
    kbUIntProperty m_Address;
    kbUIntProperty m_DmxBlockAddress;
    kbUIntProperty m_DmxBlockFootprint;
    kbEnumProperty m_Mode;
    kbUIntProperty m_FootprintProperty;
    tsSensorProperty m_SensorsProperty;
    kbBoolProperty m_PowerOnSelfTest;
    kbStringProperty m_LastStatusMessage;
    kbUIntProperty m_FixtureId;
    kbEnumProperty m_IdentifyMode;
    kbCategoryProperty m_Configuration;
    kbBoolProperty m_PanInvertProperty;
    kbBoolProperty m_TiltInvertProperty;
    kbBoolProperty m_PanTiltSwapProperty;
    kbEnumProperty m_DimmerCurve;
    kbCategoryProperty m_Display;
    kbEnumProperty m_DisplayInvertProperty;
    kbEditEnumProperty m_DisplayLevelProperty;
    kbCategoryProperty m_Lamp;
    kbEnumProperty m_LampStateProperty;
    kbEnumProperty m_LampOnModeProperty;

    // Sub-devices and the rest.
    std::vector<tsRdmDevice*> m_SubDevices;
    tsRdmDevice* m_Root = nullptr;
    bool m_IsSubDevice = false;

    wxDECLARE_ABSTRACT_CLASS(tsRdmDevice);
    wxDECLARE_NO_COPY_CLASS(tsRdmDevice);
};

/// Discovery on the maker's nodes (full or additional) and the tables of other makers' Art-Net
/// nodes: clear first removes every device and type record; onlyRdmPorts asks only ports that
/// have RDM switched on. Answers the number of network items asked.
int StartRdmDiscovery(kbPool* pool, bool full, bool clear, bool onlyRdmPorts);
/// The discovery a user starts: as StartRdmDiscovery, and the log says that it is under way.
void StartRdmDiscoveryForUser(kbPool* pool, bool full, bool clear, bool onlyRdmPorts);
void RemoveAllLostRdmDevices(kbPool* pool);
void RequestAllStatusMessages(kbPool* pool);
/// Appends the four status dots: grey, green, orange, red.
void AddRdmStatusIcons(std::vector<wxBitmapBundle>& icons);
void UnmatchAllRdmDevices(kbPool* pool);
/// Pairs every eligible device with the first free fixture of its port's universe patched at
/// its address; removeAll first clears every match. False when some device found none.
bool RdmMatchFixtures(kbPool* pool, bool removeAll);
/// The label picture of a QR text: the code, the banner and, with the caption, its line.
wxString BuildQrSvg(const wxString& qrText, bool inverted, const wxString& caption,
                    bool withCaption);
/// A rect element with "x", "y", "width", "height" written "%.2f" (and "fill" "none").
wxString AddSvgRect(double x, double y, double width, double height, bool noFill);
/// The PNG beside a saved SVG file, with the caption drawn on; false when nothing was written.
bool SaveSvgAsPng(const wxString& svgPath, bool inverted, const wxString& caption);
