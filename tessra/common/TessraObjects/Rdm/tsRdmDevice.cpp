#include "TessraObjects/Rdm/tsRdmDevice.h"

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include <wx/intl.h>

#include "Dialog/kbMessageSink.h"
#include "Object/kbObjectEvents.h"
#include "Object/kbPropertyLayout.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Ports/tsBasePortProperty.h"
#include "TessraObjects/Rdm/tsRdmDeviceHooks.h"
#include "TessraObjects/Rdm/tsRdmLibDevice.h"
#include "TessraObjects/Rdm/tsRdmTables.h"
#include "platform/Cp1252.h"
#include "platform/HookSlot.h"
#include "Object/kbPeerText.h"

wxDEFINE_EVENT(tsEVT_RDM_DEVICE_UPDATED, wxCommandEvent);
wxIMPLEMENT_ABSTRACT_CLASS(tsRdmDevice, kbObjectWithProperties);

namespace
{

// A device that cannot send (no port) must not gather requests without end.
constexpr std::size_t RdmMaxQueuedRequests = 512;
constexpr int RdmSecondMs = 1000;
constexpr int RdmBlinkPeriodMs = 2000;
constexpr int RdmBlinkOnMs = 500;
constexpr int RdmIdentifyOffMs = 10000;
constexpr int RdmPortLoadsAutomatically = 2;

// The note manager fills these two at start-up.
const platform::HookSlot kRdmNoteChangedSlot("tsRdmDeviceHooks::noteChanged",
                                             [] { return bool(tsRdmDeviceHooks::Get().noteChanged); });
const platform::HookSlot kRdmDeviceFoundSlot("tsRdmDeviceHooks::deviceFound",
                                             [] { return bool(tsRdmDeviceHooks::Get().deviceFound); });

wxPGChoices RdmChoices(std::initializer_list<std::pair<const char*, int>> entries)
{
    wxPGChoices choices;
    for (const auto& [label, value] : entries)
    {
        choices.Add(wxGetTranslation(label), value);
    }
    return choices;
}

/// The labels and first values every device takes, translated once: a discovery makes
/// thousands of devices, and each would look up and build the same forty texts.
struct RdmDeviceTexts
{
    const wxString elementName = L"RDM Device";
    /// As SetElementName makes it of elementName: no blanks to replace for each device.
    const wxString elementXmlName = L"RDM_Device";
    const wxString notAvailable = L"N/A";
    const wxString generic = _(L"Generic");
    const wxString uid = _(L"UID");
    const wxString manufacturer = _(L"Manufacturer");
    const wxString type = _(L"Type");
    const wxString deviceModelId = _(L"Device Model ID");
    const wxString label = _(L"Label");
    const wxString note = _(L"Note");
    const wxString version = _(L"Version");
    const wxString productCategory = _(L"Product Category");
    const wxString description = _(L"Description");
    const wxString subdeviceCount = _(L"Subdevice Count");
    const wxString isSubDevice = _(L"Is Sub Device");
    const wxString ipAddress = _(L"Ip Address");
    const wxString status = _(L"Status");
    const wxString info = _(L"Info");
    const wxString node = _(L"Node");
    const wxString port = _(L"Port");
    const wxString address = _(L"Address");
    const wxString dmxBlockAddress = _(L"DMX Block Address");
    const wxString dmxBlockFootprint = _(L"DMX Block Address Footprint");
    const wxString mode = _(L"Mode");
    const wxString footprint = _(L"Footprint");
    const wxString sensors = _(L"Sensors");
    const wxString powerOnSelfTest = _(L"Power On Self Test");
    const wxString lastStatusMessage = _(L"Last Status Message");
    const wxString fixtureId = _(L"Fixture ID");
    const wxString identifyMode = _(L"Identify Mode");
    const wxString configuration = _(L"Configuration");
    const wxString panInvert = _(L"Pan Invert");
    const wxString tiltInvert = _(L"Tilt Invert");
    const wxString panTiltSwap = _(L"Pan/Tilt Swap");
    const wxString dimmerCurve = _(L"Dimmer Curve");
    const wxString display = _(L"Display");
    const wxString displayInvert = _(L"Display Invert");
    const wxString displayLevel = _(L"Display Level");
    const wxString lamp = _(L"Lamp");
    const wxString lampState = _(L"Lamp State");
    const wxString lampOnMode = _(L"Lamp On Mode");
};

const RdmDeviceTexts& RdmTexts()
{
    static const RdmDeviceTexts texts;
    return texts;
}

/// The choice lists every device starts with, made once and shared (a property that changes
/// its entries takes its own copy first).
struct RdmDeviceChoices
{
    const wxPGChoices status = RdmChoices({{"Offline", tsRdmDevice::Offline},
                                           {"Online", tsRdmDevice::Online},
                                           {"Lost", tsRdmDevice::Lost},
                                           {"Error", tsRdmDevice::Error},
                                           {"Bad Communication", tsRdmDevice::BadCommunication}});
    const wxPGChoices notAvailable = RdmChoices({{"N/A", 0}});
    const wxPGChoices identify = RdmChoices({{"Quiet Identify", 0}, {"Loud Identify", 255}});
    const wxPGChoices displayInvert = RdmChoices({{"Normal", 0}, {"Inverted", 1}, {"Auto", 2}});
    const wxPGChoices displayLevel = RdmChoices({{"Min", 0}, {"Max", 255}});
    const wxPGChoices lampState = RdmChoices({{"Lamp Off", 0},
                                              {"Lamp On", 1},
                                              {"Lamp Strike", 2},
                                              {"Lamp Standby", 3},
                                              {"Lamp Not Present", 4},
                                              {"Lamp Error", 127}});
    const wxPGChoices lampOnMode =
        RdmChoices({{"Off", 0}, {"DMX", 1}, {"On", 2}, {"After Calibration", 3}});
};

const RdmDeviceChoices& RdmDeviceChoiceLists()
{
    // Never destroyed: devices still alive at exit may hold a reference to the entries.
    static const RdmDeviceChoices* const choices = new RdmDeviceChoices;
    return *choices;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TS_RDM_DEVICE_SLOTS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) ||                         \
    __has_feature(memory_sanitizer)
#define TS_RDM_DEVICE_SLOTS 0
#endif
#endif
#ifndef TS_RDM_DEVICE_SLOTS
#define TS_RDM_DEVICE_SLOTS 1
#endif

/// Memory for devices: slots of one size taken from blocks that are kept, a freed slot handed
/// out first. Without it each device costs the general allocator's aligned path a search of
/// its bins; a discovery makes thousands. Sanitizer builds use the general allocator, which
/// sees a use after free.
class RdmDeviceSlots
{
public:
    static constexpr std::size_t SlotsPerBlock = 64;

    void* Take(std::size_t size, std::align_val_t alignment)
    {
#if TS_RDM_DEVICE_SLOTS
        const std::lock_guard<std::mutex> lock(m_Lock);
        if (size == sizeof(tsRdmDevice) && alignment == std::align_val_t{alignof(tsRdmDevice)})
        {
            if (!m_Free.empty())
            {
                void* slot = m_Free.back();
                m_Free.pop_back();
                return slot;
            }
            if (m_Blocks.empty() || m_Used == SlotsPerBlock)
            {
                m_Blocks.push_back(static_cast<std::byte*>(
                    ::operator new(SlotsPerBlock * sizeof(tsRdmDevice), alignment)));
                m_Used = 0;
            }
            return m_Blocks.back() + sizeof(tsRdmDevice) * m_Used++;
        }
#endif
        return ::operator new(size, alignment);
    }

    void Give(void* memory, std::size_t size, std::align_val_t alignment) noexcept
    {
#if TS_RDM_DEVICE_SLOTS
        if (size == sizeof(tsRdmDevice) && alignment == std::align_val_t{alignof(tsRdmDevice)})
        {
            const std::lock_guard<std::mutex> lock(m_Lock);
            try
            {
                m_Free.push_back(memory);
            }
            catch (const std::bad_alloc&)
            {
                // The slot stays unused rather than lost to a throw from a delete.
            }
            return;
        }
#endif
        ::operator delete(memory, alignment);
    }

#if TS_RDM_DEVICE_SLOTS
private:
    std::mutex m_Lock;
    std::vector<std::byte*> m_Blocks;
    std::size_t m_Used = 0;
    std::vector<void*> m_Free;
#endif
};

RdmDeviceSlots& DeviceSlots()
{
    // Never destroyed: a device deleted during exit still gives its slot back.
    static RdmDeviceSlots* const slots = new RdmDeviceSlots;
    return *slots;
}

// At namespace scope: asked for some sixty times per device made, with no guard to test.
const wxString kRdmNoText;

/// A property's label: none for a device that takes the recorded texts.
const wxString& RdmLabel(bool laid, const wxString RdmDeviceTexts::* text)
{
    return laid ? kRdmNoText : RdmTexts().*text;
}

} // namespace

void tsRdmSensorReadings::SetNames(const wxArrayString& names)
{
    for (std::size_t i = 0; i < m_Sensors.size() && i < names.size(); ++i)
    {
        if (m_Sensors[i].name != names[i])
        {
            m_Sensors[i].name = names[i];
        }
    }
}

void tsRdmSensorReadings::SetReading(std::size_t index, int reading)
{
    if (index < m_Sensors.size())
    {
        m_Sensors[index].reading = reading;
    }
}

const wxString& tsRdmSensorReadings::GetSensorName(std::size_t index) const
{
    static const wxString none;
    return index < m_Sensors.size() ? m_Sensors[index].name : none;
}

int tsRdmSensorReadings::GetReading(std::size_t index) const
{
    return index < m_Sensors.size() ? m_Sensors[index].reading : 0;
}

wxString DecodeRdmText(const std::uint8_t* data, std::size_t length)
{
    if (data == nullptr || length == 0)
    {
        return wxString();
    }
    const auto* end = std::find(data, data + length, std::uint8_t{0});
    const auto size = static_cast<std::size_t>(end - data);
    if (size == 0)
    {
        return wxString();
    }
    const char* text = reinterpret_cast<const char*>(data);
    // Most labels are ASCII, the same in UTF-8: widened as they are, without the decoder
    // (a discovery reads thousands).
    if (std::all_of(data, end, [](std::uint8_t byte) { return byte >= 0x20 && byte < 0x7F; }))
    {
        // Widened here: wxString::FromAscii costs a thousand instructions for a short label.
        wchar_t wide[64];
        if (size <= std::size(wide))
        {
            std::copy(data, end, wide);
            return wxString(wide, size);
        }
        return wxString::FromAscii(text, size);
    }
    // Controls in a label are shown escaped, never as they came.
    const wxString utf8 = wxString::FromUTF8(text, size);
    if (!utf8.empty())
    {
        return kbEscapePeerText(utf8);
    }
    // Older responders send their code page: read it rather than show nothing.
    return kbEscapePeerText(wxString::FromUTF8(platform::Cp1252ToUtf8(std::string_view(text, size))));
}

std::vector<std::uint8_t> ToUtf8(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
    return std::vector<std::uint8_t>(bytes, bytes + utf8.length());
}

tsRdmDevice::tsRdmDevice() : tsRdmDevice(GetPropertyLayout().IsRecorded()) {}

// Each property is made once, with its texts and first value: a discovery makes thousands of
// devices. The first device names its properties; every later one takes the texts and ids it
// recorded (so their labels stay empty here).
tsRdmDevice::tsRdmDevice(bool laid)
    : m_Generic(this, RdmLabel(laid, &RdmDeviceTexts::generic)),
      m_UidText(this, RdmLabel(laid, &RdmDeviceTexts::uid), kRdmNoText,
                kbPROP_DISABLED | kbPROP_COLUMN, kRdmNoText),
      m_Manufacturer(this, RdmLabel(laid, &RdmDeviceTexts::manufacturer), kRdmNoText,
                     kbPROP_DISABLED | kbPROP_COLUMN, RdmTexts().notAvailable),
      m_Type(this, RdmLabel(laid, &RdmDeviceTexts::type), kRdmNoText,
             kbPROP_DISABLED | kbPROP_COLUMN, RdmTexts().notAvailable),
      m_DeviceModelIdText(this, RdmLabel(laid, &RdmDeviceTexts::deviceModelId), kRdmNoText,
                          kbPROP_DISABLED, RdmTexts().notAvailable),
      m_Label(this, RdmLabel(laid, &RdmDeviceTexts::label), kRdmNoText,
              kbPROP_DISABLED | kbPROP_COLUMN | kbPROP_TELL_OWNER, RdmTexts().notAvailable),
      m_Note(this, RdmLabel(laid, &RdmDeviceTexts::note), kRdmNoText, kbPROP_TELL_OWNER,
             kRdmNoText),
      m_Version(this, RdmLabel(laid, &RdmDeviceTexts::version), kRdmNoText,
                kbPROP_DISABLED | kbPROP_COLUMN, RdmTexts().notAvailable),
      m_ProductCategoryText(this, RdmLabel(laid, &RdmDeviceTexts::productCategory), kRdmNoText,
                            kbPROP_DISABLED | kbPROP_COLUMN, RdmTexts().notAvailable),
      m_Description(this, RdmLabel(laid, &RdmDeviceTexts::description), kRdmNoText, kbPROP_DISABLED,
                    RdmTexts().elementName),
      m_SubdeviceCount(this, RdmLabel(laid, &RdmDeviceTexts::subdeviceCount), kRdmNoText,
                       kbPROP_DISABLED | kbPROP_HIDDEN, 0),
      m_IsSubDeviceProperty(this, RdmLabel(laid, &RdmDeviceTexts::isSubDevice), kRdmNoText,
                            kbPROP_DISABLED | kbPROP_HIDDEN, false),
      m_IpAddress(this, RdmLabel(laid, &RdmDeviceTexts::ipAddress), kRdmNoText,
                  kbPROP_DISABLED | kbPROP_HIDDEN, kRdmNoText),
      m_Status(kbSharedChoices, this, RdmLabel(laid, &RdmDeviceTexts::status), kRdmNoText,
               kbPROP_DISABLED | kbPROP_NO_XML | kbPROP_COLUMN, RdmDeviceChoiceLists().status,
               Online),
      m_Info(this, RdmLabel(laid, &RdmDeviceTexts::info)),
      m_NodeName(this, RdmLabel(laid, &RdmDeviceTexts::node), kRdmNoText,
                 kbPROP_DISABLED | kbPROP_COLUMN, kRdmNoText),
      m_PortLabel(this, RdmLabel(laid, &RdmDeviceTexts::port), kRdmNoText,
                  kbPROP_HIDDEN | kbPROP_COLUMN, kRdmNoText),
      m_Address(this, RdmLabel(laid, &RdmDeviceTexts::address), kRdmNoText,
                kbPROP_DISABLED | kbPROP_COLUMN | kbPROP_TELL_OWNER, 1),
      m_DmxBlockAddress(this, RdmLabel(laid, &RdmDeviceTexts::dmxBlockAddress), kRdmNoText,
                        kbPROP_HIDDEN | kbPROP_TELL_OWNER, 0),
      m_DmxBlockFootprint(this, RdmLabel(laid, &RdmDeviceTexts::dmxBlockFootprint), kRdmNoText,
                          kbPROP_DISABLED | kbPROP_HIDDEN | kbPROP_TELL_OWNER, 0),
      m_Mode(kbSharedChoices, this, RdmLabel(laid, &RdmDeviceTexts::mode), kRdmNoText,
             kbPROP_DISABLED | kbPROP_COLUMN | kbPROP_TELL_OWNER,
             RdmDeviceChoiceLists().notAvailable, 0),
      m_FootprintProperty(this, RdmLabel(laid, &RdmDeviceTexts::footprint), kRdmNoText,
                          kbPROP_DISABLED, 1),
      m_SensorsProperty(this, RdmLabel(laid, &RdmDeviceTexts::sensors),
                        kbPROP_DISABLED | kbPROP_COLUMN),
      m_PowerOnSelfTest(this, RdmLabel(laid, &RdmDeviceTexts::powerOnSelfTest), kRdmNoText,
                        kbPROP_HIDDEN | kbPROP_TELL_OWNER, false),
      m_LastStatusMessage(this, RdmLabel(laid, &RdmDeviceTexts::lastStatusMessage), kRdmNoText,
                          kbPROP_DISABLED | kbPROP_COLUMN, kRdmNoText),
      m_FixtureId(this, RdmLabel(laid, &RdmDeviceTexts::fixtureId), kRdmNoText,
                  kbPROP_COLUMN | kbPROP_TELL_OWNER, 0),
      m_IdentifyMode(kbSharedChoices, this, RdmLabel(laid, &RdmDeviceTexts::identifyMode),
                     kRdmNoText, kbPROP_HIDDEN | kbPROP_TELL_OWNER, RdmDeviceChoiceLists().identify,
                     0),
      m_Configuration(this, RdmLabel(laid, &RdmDeviceTexts::configuration)),
      m_PanInvertProperty(this, RdmLabel(laid, &RdmDeviceTexts::panInvert), kRdmNoText,
                          kbPROP_DISABLED | kbPROP_HIDDEN | kbPROP_TELL_OWNER, false),
      m_TiltInvertProperty(this, RdmLabel(laid, &RdmDeviceTexts::tiltInvert), kRdmNoText,
                           kbPROP_DISABLED | kbPROP_HIDDEN | kbPROP_TELL_OWNER, false),
      m_PanTiltSwapProperty(this, RdmLabel(laid, &RdmDeviceTexts::panTiltSwap), kRdmNoText,
                            kbPROP_DISABLED | kbPROP_HIDDEN | kbPROP_TELL_OWNER, false),
      m_DimmerCurve(kbSharedChoices, this, RdmLabel(laid, &RdmDeviceTexts::dimmerCurve), kRdmNoText,
                    kbPROP_HIDDEN | kbPROP_TELL_OWNER, RdmDeviceChoiceLists().notAvailable, 0),
      m_Display(this, RdmLabel(laid, &RdmDeviceTexts::display)),
      m_DisplayInvertProperty(kbSharedChoices, this, RdmLabel(laid, &RdmDeviceTexts::displayInvert),
                              kRdmNoText, kbPROP_DISABLED | kbPROP_HIDDEN | kbPROP_TELL_OWNER,
                              RdmDeviceChoiceLists().displayInvert, 0),
      m_DisplayLevelProperty(kbSharedChoices, this, RdmLabel(laid, &RdmDeviceTexts::displayLevel),
                             kRdmNoText, kbPROP_DISABLED | kbPROP_HIDDEN | kbPROP_TELL_OWNER,
                             RdmDeviceChoiceLists().displayLevel, 0),
      m_Lamp(this, RdmLabel(laid, &RdmDeviceTexts::lamp)),
      m_LampStateProperty(kbSharedChoices, this, RdmLabel(laid, &RdmDeviceTexts::lampState),
                          kRdmNoText, kbPROP_DISABLED | kbPROP_HIDDEN | kbPROP_TELL_OWNER,
                          RdmDeviceChoiceLists().lampState, 0),
      m_LampOnModeProperty(kbSharedChoices, this, RdmLabel(laid, &RdmDeviceTexts::lampOnMode),
                           kRdmNoText, kbPROP_DISABLED | kbPROP_HIDDEN | kbPROP_TELL_OWNER,
                           RdmDeviceChoiceLists().lampOnMode, 0)
{
    SetElementName(RdmTexts().elementXmlName);
    SetUndoController(nullptr);
    m_Address.SetRange(0, 512);
    m_DisplayLevelProperty.SetRange(0, 255);
    m_FixtureId.RefuseEditsThat([this](unsigned id) { return RefusesFixtureId(id); });
    kbPropertyLayout& layout = GetPropertyLayout();

    // In the order they are shown.
    const std::initializer_list<kbProperty*> properties = {&m_Generic,
                                                           &m_UidText,
                                                           &m_Manufacturer,
                                                           &m_Type,
                                                           &m_DeviceModelIdText,
                                                           &m_Label,
                                                           &m_Note,
                                                           &m_Version,
                                                           &m_ProductCategoryText,
                                                           &m_Description,
                                                           &m_SubdeviceCount,
                                                           &m_IsSubDeviceProperty,
                                                           &m_IpAddress,
                                                           &m_Status,
                                                           &m_Info,
                                                           &m_NodeName,
                                                           &m_PortLabel,
                                                           &m_Address,
                                                           &m_DmxBlockAddress,
                                                           &m_DmxBlockFootprint,
                                                           &m_Mode,
                                                           &m_FootprintProperty,
                                                           &m_SensorsProperty,
                                                           &m_PowerOnSelfTest,
                                                           &m_LastStatusMessage,
                                                           &m_FixtureId,
                                                           &m_IdentifyMode,
                                                           &m_Configuration,
                                                           &m_PanInvertProperty,
                                                           &m_TiltInvertProperty,
                                                           &m_PanTiltSwapProperty,
                                                           &m_DimmerCurve,
                                                           &m_Display,
                                                           &m_DisplayInvertProperty,
                                                           &m_DisplayLevelProperty,
                                                           &m_Lamp,
                                                           &m_LampStateProperty,
                                                           &m_LampOnModeProperty};
    if (laid)
    {
        // The recorded list, on a device that lists nothing yet: it cannot be refused.
        [[maybe_unused]] const bool applied = layout.Apply(*this, properties);
        wxASSERT(applied);
    }
    else
    {
        m_Properties.reserve(properties.size());
        for (kbProperty* property : properties)
        {
            AddProperty(property);
        }
        layout.Record(*this, properties);
    }
    m_Configuration.m_Flags = kbPROP_HIDDEN;
    m_Display.m_Flags = kbPROP_HIDDEN;
    m_Lamp.m_Flags = kbPROP_HIDDEN;
}

kbPropertyLayout& tsRdmDevice::GetPropertyLayout()
{
    static kbPropertyLayout layout;
    return layout;
}

void* tsRdmDevice::operator new(std::size_t size, std::align_val_t alignment)
{
    return DeviceSlots().Take(size, alignment);
}

void tsRdmDevice::operator delete(void* memory, std::size_t size,
                                  std::align_val_t alignment) noexcept
{
    DeviceSlots().Give(memory, size, alignment);
}

tsRdmDevice::~tsRdmDevice()
{
    tsRdmDeviceHooks::Get().Unmatch(*this);
    UnmatchFixture(false);
    // The port's turn must no longer reach this device: it leaves the port under its lock.
    if (m_Port != nullptr)
    {
        m_Port->Rdm().Remove(this);
    }
    if (auto* item = dynamic_cast<tsNetworkItem*>(m_Owner))
    {
        item->RemoveRdmDevice(this);
    }
    SetOwnerObject(nullptr);
    m_Port = nullptr;
    if (m_TypeRecord != nullptr)
    {
        HandOverTypeRecord();
        m_TypeRecord->ForgetDevice(this);
        m_TypeRecord = nullptr;
    }
    // A sub-device leaves its root's list; a root's sub-devices forget their root.
    if (m_Root != nullptr)
    {
        std::erase(m_Root->m_SubDevices, this);
    }
    for (tsRdmDevice* sub : m_SubDevices)
    {
        sub->m_Root = nullptr;
    }
    const std::lock_guard<std::mutex> lock(m_Lock);
    m_Requests.clear();
    m_QueuedCount.store(0);
}

wxString tsRdmDevice::FormatUid(const Uid& uid)
{
    // By hand: each device found formats its UID, and a format string costs ten times more.
    static constexpr wchar_t digits[] = L"0123456789ABCDEF";
    wchar_t text[13];
    std::size_t at = 0;
    for (std::size_t i = 0; i < uid.size(); ++i)
    {
        if (i == 2)
        {
            text[at++] = L'-';
        }
        text[at++] = digits[uid[i] >> 4];
        text[at++] = digits[uid[i] & 0x0F];
    }
    return wxString(text, at);
}

std::uint64_t tsRdmDevice::UidNumber(const Uid& uid)
{
    std::uint64_t number = 0;
    for (std::uint8_t byte : uid)
    {
        number = (number << 8) | byte;
    }
    return number;
}

void tsRdmDevice::SetUid(const Uid& uid)
{
    m_Uid = uid;
    m_UidValue = UidNumber(uid);
    m_UidText.SetValue(FormatUid(uid));
}

void tsRdmDevice::ShowIpAddress(const wxString& address)
{
    m_IpAddress.SetValue(address);
    m_IpAddress.m_Flags = kbPROP_DISABLED;
}

void tsRdmDevice::SetOwners(kbObjectWithProperties* node, tsBasePortProperty* port)
{
    // A node that no longer owns the device must not keep listing it.
    const auto leave = [node](tsRdmDevice* device)
    {
        if (device->m_Owner != nullptr && device->m_Owner != node)
        {
            if (auto* item = dynamic_cast<tsNetworkItem*>(device->m_Owner))
            {
                item->RemoveRdmDevice(device);
            }
        }
        device->SetOwnerObject(node);
    };
    leave(this);
    m_Port = port;
    for (tsRdmDevice* sub : m_SubDevices)
    {
        leave(sub);
        sub->m_Port = port;
    }
}

void tsRdmDevice::SetOwnerObject(kbObjectWithProperties* owner)
{
    m_Owner = owner;
    m_OwnerItem = dynamic_cast<tsNetworkItem*>(owner);
}

void tsRdmDevice::DetachPort()
{
    m_Port = nullptr;
    for (tsRdmDevice* sub : m_SubDevices)
    {
        sub->m_Port = nullptr;
    }
}

void tsRdmDevice::SetRefresh(bool refresh)
{
    m_Refresh = refresh;
    if (refresh && m_TypeRecord == nullptr)
    {
        RequestRefresh();
        m_FillsTypeRecord = true;
    }
}

void tsRdmDevice::ForgetTypeRecord()
{
    m_TypeRecord = nullptr;
    m_FillsTypeRecord = false;
}

void tsRdmDevice::Log(const wxString& text, bool alert)
{
    if (tsNetworkItem::Services().log)
    {
        tsNetworkItem::Services().log(text, this, alert);
    }
}

// Requests --------------------------------------------------------------------------------

void tsRdmDevice::QueueRequest(const Request& request)
{
    const std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Requests.size() >= RdmMaxQueuedRequests)
    {
        DebugPrint("tsRdmDevice: request queue full\n");
        return;
    }
    m_Requests.push_back(request);
    m_QueuedCount.store(m_Requests.size());
}

bool tsRdmDevice::HasPendingRequest() const
{
    const std::lock_guard<std::mutex> lock(m_Lock);
    return !m_Requests.empty();
}

std::size_t tsRdmDevice::GetQueuedCount() const
{
    const std::lock_guard<std::mutex> lock(m_Lock);
    return m_Requests.size();
}

std::vector<tsRdmDevice::Request> tsRdmDevice::GetQueuedRequests() const
{
    const std::lock_guard<std::mutex> lock(m_Lock);
    return m_Requests.ToVector();
}

int tsRdmDevice::GetRequestState() const
{
    const std::lock_guard<std::mutex> lock(m_Lock);
    return m_RequestState;
}

int tsRdmDevice::GetAckTimeout() const
{
    const std::lock_guard<std::mutex> lock(m_Lock);
    return m_AckTimeout;
}

tsRdmDevice::TestCounters tsRdmDevice::GetTestCounters() const
{
    const std::lock_guard<std::mutex> lock(m_Lock);
    return m_Test;
}

std::optional<tsRdmDevice::Request> tsRdmDevice::PopNextRequest()
{
    const std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Requests.empty() || IsRdmDelayEntry(m_Requests.front()))
    {
        // Nothing to send now: the device may offer itself again on a later tick.
        if (m_RequestState == 1)
        {
            m_RequestState = 0;
        }
        return std::nullopt;
    }
    m_RequestState = 2;
    m_AckTimeout = AnswerTimeoutMs;
    m_Request = m_Requests.front();
    m_Requests.pop_front();
    m_QueuedCount.store(m_Requests.size());
    if (m_Test.running == 1 && m_Request[tsRdm::OffsetCommandClass] == tsRdm::GetCommand &&
        RdmU16(m_Request, tsRdm::OffsetPid) == 0x1000)
    {
        ++m_Test.sent;
        m_Test.wait = 0;
        m_Test.sinceRequest = 0;
        m_Test.requestQueued = false;
    }
    return m_Request;
}

void tsRdmDevice::QueueCommand(std::uint8_t commandClass, std::uint16_t pid,
                               const std::uint8_t* data, std::size_t length)
{
    if (m_State.load() != Online)
    {
        return;
    }
    const std::span<const std::uint8_t> bytes(data, data != nullptr ? length : 0);
    const auto build = [&](Request& request)
    {
        return BuildRdmRequest(request, m_Uid, static_cast<std::uint16_t>(m_SubDeviceNumber),
                               commandClass, pid, bytes);
    };
    bool built = false;
    bool full = false;
    {
        // Made in its place in the queue: no copy of the message on the way.
        const std::lock_guard<std::mutex> lock(m_Lock);
        full = m_Requests.size() >= RdmMaxQueuedRequests;
        if (!full)
        {
            built = build(m_Requests.PushBack());
            if (built)
            {
                m_QueuedCount.store(m_Requests.size());
            }
            else
            {
                m_Requests.PopBack();
            }
        }
    }
    if (full)
    {
        Request request{};
        built = build(request);
        if (built)
        {
            DebugPrint("tsRdmDevice: request queue full\n");
            return;
        }
    }
    if (!built)
    {
        Log(wxString::Format("RDM Device %s: request %04X with %u data bytes refused",
                             GetUidText(), pid, static_cast<unsigned>(length)),
            false);
    }
}

void tsRdmDevice::SendGetCommand(std::uint16_t pid, const std::uint8_t* data, std::size_t length)
{
    QueueCommand(tsRdm::GetCommand, pid, data, length);
}

void tsRdmDevice::SendSetCommand(std::uint16_t pid, const std::uint8_t* data, std::size_t length)
{
    DebugPrint("tsRdmDevice::SendSetCommand\n");
    QueueCommand(tsRdm::SetCommand, pid, data, length);
}

void tsRdmDevice::ClearRequests()
{
    std::lock_guard lock(m_Lock);
    m_Requests.clear();
    m_QueuedCount = 0;
}

void tsRdmDevice::QueueDelay(int milliseconds)
{
    QueueRequest(MakeRdmDelayEntry(static_cast<std::uint16_t>(std::clamp(milliseconds, 0, 65535))));
}

void tsRdmDevice::SetIdentify(std::uint8_t on, int durationMs)
{
    m_IdentifyCountdown = durationMs;
    SendSetCommand(0x1000, &on, 1);
}

void tsRdmDevice::SendReset(std::uint8_t resetType)
{
    SendSetCommand(0x1001, &resetType, 1);
}

void tsRdmDevice::RequestStatusMessages()
{
    if (m_TypeRecord != nullptr && m_TypeRecord->IsSupported(0x0030))
    {
        const std::uint8_t advisory = 0x02;
        SendGetCommand(0x0030, &advisory, 1);
    }
}

void tsRdmDevice::SetArtNetPort(int portAddress, const wxString& label)
{
    m_ArtNetPortAddress = portAddress;
    if (m_PortLabel.GetValueRef() != label)
    {
        m_PortLabel.SetValue(label);
        m_PropertiesChanged.store(true);
    }
    for (tsRdmDevice* sub : m_SubDevices)
    {
        sub->SetArtNetPort(portAddress, label);
    }
}

void tsRdmDevice::SetBadCommunication()
{
    // May come from the port's turn: the property follows on the next tick.
    m_State.store(BadCommunication);
    m_StatusStale.store(true);
    m_PropertiesChanged.store(true);
}

void tsRdmDevice::ShowState(int state)
{
    const int previous = m_State.exchange(state);
    const bool shown = m_Status.GetValue() == state && !m_Status.GetValueText().empty();
    if (!shown)
    {
        m_Status.SetValue(state);
    }
    if (previous != state || !shown)
    {
        // The dot of trees and lists, the Status cell and the property grid read this one
        // state: every view is told at once.
        SendEvent(kbEVT_OBJECT_REFRESH, nullptr, 0);
        m_PropertiesChanged.store(true);
    }
}

void tsRdmDevice::SetStatusMessage(std::uint8_t type, std::uint16_t id, std::uint16_t data1,
                                   std::uint16_t data2)
{
    m_HasStatusMessage = true;
    m_StatusType = type;
    m_StatusMessageId = id;
    m_StatusData1 = data1;
    m_StatusData2 = data2;
}

bool tsRdmDevice::IsPidUnanswered(std::uint32_t pid) const
{
    return m_TypeRecord != nullptr && m_TypeRecord->IsSupported(pid) &&
           !m_TypeRecord->IsReceived(pid);
}

// Connection test --------------------------------------------------------------------------

void tsRdmDevice::StartConnectionTest(int intervalMs)
{
    {
        const std::lock_guard<std::mutex> lock(m_Lock);
        if (intervalMs == -1)
        {
            m_Test.running = 0;
            return;
        }
        m_Test = TestCounters();
        m_Test.running = 1;
        m_Test.interval = intervalMs;
        m_Test.sinceRequest = intervalMs;
    }
    RunConnectionTest(0);
}

void tsRdmDevice::StopConnectionTest()
{
    const std::lock_guard<std::mutex> lock(m_Lock);
    m_Test.running = 0;
}

void tsRdmDevice::RunConnectionTest(long elapsedMs)
{
    const int e = static_cast<int>(elapsedMs);
    bool failed = false;
    bool ask = false;
    TestCounters counters;
    {
        const std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Test.wait != -1)
        {
            m_Test.wait += e;
        }
        m_Test.time += e;
        m_Test.sinceRequest += e;
        if (m_Test.wait >= m_Test.interval)
        {
            failed = true;
            m_Test.running = 0;
        }
        else if (m_Test.answered == m_Test.sent && m_Test.sinceRequest >= m_Test.interval &&
                 !m_Test.requestQueued)
        {
            ask = true;
            m_Test.requestQueued = true;
        }
        counters = m_Test;
    }
    if (failed)
    {
        Log("RDM Device " + GetUidText() +
                wxString::Format(" Connection Test Failed after %dms, %d Packet(s) Sent",
                                 counters.time, counters.sent),
            true);
    }
    else if (ask)
    {
        SendGetCommand(0x1000);
    }
}

// The tick ---------------------------------------------------------------------------------

void tsRdmDevice::OnTick(long elapsedMs)
{
    const int e = static_cast<int>(std::clamp<long>(elapsedMs, 0, 1000000));
    m_SecondTimer += e;
    if (m_Root != nullptr && !IsDisowned() && m_Root->m_LostCountdown > m_LostCountdown)
    {
        // No table of devices lists a sub-device: it is there as long as its root answers
        // and counts it.
        m_LostCountdown = m_Root->m_LostCountdown;
    }
    if (m_LostCountdown > 0)
    {
        m_LostCountdown = std::max(0, m_LostCountdown - e);
    }
    if (m_WrongPinPending.load(std::memory_order_relaxed))
    {
        ShowPendingMessages();
    }
    if (m_StatusStale.exchange(false))
    {
        ShowState(m_State.load());
        if (m_PropertiesChanged.exchange(false))
        {
            SendEvent(kbEVT_PROPERTY_CHANGED);
        }
    }
    if (m_BlinkTimer != -1)
    {
        m_BlinkTimer += e;
        if (m_BlinkTimer > RdmBlinkPeriodMs)
        {
            m_BlinkTimer = 0;
            SetIdentify(1, RdmBlinkOnMs);
        }
    }
    if (m_IdentifyCountdown != 0)
    {
        m_IdentifyCountdown -= e;
        if (m_IdentifyCountdown <= 0)
        {
            SetIdentify(0, RdmIdentifyOffMs);
            m_IdentifyCountdown = 0;
        }
    }
    if (m_SecondTimer >= RdmSecondMs)
    {
        OneSecondStep();
    }
    else if (m_CopyFromTypeRecord && m_RefreshStage == 6)
    {
        // Waiting for its type only: a second more would hold up the device's own requests.
        ApplyDeviceType();
    }
    int requestState = 0;
    bool testRunning = false;
    std::optional<std::uint16_t> unansweredGet;
    {
        const std::lock_guard<std::mutex> lock(m_Lock);
        testRunning = m_Test.running != 0;
        if (m_RequestState == 2)
        {
            if (m_AckTimeout <= 0)
            {
                m_RequestState = 0;
                if (m_Request[tsRdm::OffsetCommandClass] == tsRdm::GetCommand)
                {
                    unansweredGet = RdmU16(m_Request, tsRdm::OffsetPid);
                }
            }
            else
            {
                m_AckTimeout -= e;
            }
        }
        requestState = m_RequestState;
    }
    if (unansweredGet)
    {
        RefreshUnanswered(*unansweredGet);
    }
    if (m_QueuedMessageCount != 0)
    {
        if (m_QueuedMessageWait > 0)
        {
            m_QueuedMessageWait -= e;
        }
        if (m_QueuedMessageWait <= 0 && requestState == 0)
        {
            m_QueuedMessageWait = 0;
            --m_QueuedMessageCount;
            DebugPrint("Get Queued Messages\n");
            const std::uint8_t statusError = 0x04;
            SendGetCommand(0x0020, &statusError, 1);
        }
    }
    if (requestState == 0)
    {
        RefreshStep();
    }
    if (testRunning)
    {
        RunConnectionTest(e);
    }
    if (m_QueuedCount.load() != 0)
    {
        OfferForTurn(e);
    }
}

void tsRdmDevice::OneSecondStep()
{
    const int previous = m_State.load();
    if (m_LostCountdown <= 0)
    {
        if (previous != Offline && previous != Lost)
        {
            ShowState(Lost);
            Log("Lost RDM Device " + GetUidText(), true);
        }
    }
    else if (previous != BadCommunication)
    {
        ShowState(m_HasStatusMessage && m_StatusType != 0 ? Error : Online);
    }
    if (m_CopyFromTypeRecord)
    {
        ApplyDeviceType();
    }
    CheckSubDeviceCount();
    if (m_PropertiesChanged.exchange(false))
    {
        SendEvent(kbEVT_PROPERTY_CHANGED);
    }
    m_SecondTimer = 0;
}

void tsRdmDevice::OfferForTurn(long elapsedMs)
{
    // The count mirrors the queue at each change under the lock: an empty queue is seen
    // without taking it, as most devices have nothing to ask at most answers and ticks.
    if (m_QueuedCount.load(std::memory_order_acquire) == 0)
    {
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Requests.empty() || m_RequestState != 0)
        {
            return;
        }
        Request& head = m_Requests.front();
        if (IsRdmDelayEntry(head))
        {
            const int delay = GetRdmDelay(head);
            if (delay < elapsedMs)
            {
                m_Requests.pop_front();
                m_QueuedCount.store(m_Requests.size());
            }
            else
            {
                SetRdmDelay(head, static_cast<std::uint16_t>(delay - elapsedMs));
            }
            return;
        }
        if (!m_ViaArtNet && m_Port == nullptr)
        {
            return;
        }
        // Marked before the push: the port's turn may pop the device at once.
        m_RequestState = 1;
    }
    bool accepted = false;
    if (m_ViaArtNet)
    {
        accepted = m_OwnerItem != nullptr && m_OwnerItem->GetRdmDeviceQueue().Push(this);
    }
    else
    {
        accepted = m_Port->Rdm().QueueDevice(this);
    }
    if (!accepted)
    {
        // Refused (queue full, black-listed, lock busy): offered again on a later tick.
        const std::lock_guard<std::mutex> lock(m_Lock);
        if (m_RequestState == 1)
        {
            m_RequestState = 0;
        }
    }
}

// Refresh ----------------------------------------------------------------------------------

bool tsRdmDevice::PortLoadsAutomatically() const
{
    return m_Port != nullptr && !m_ViaArtNet && m_Port->Rdm().GetMode() == RdmPortLoadsAutomatically;
}

void tsRdmDevice::RefreshStep()
{
    switch (m_RefreshStage)
    {
    case 1:
        SendGetCommand(0x0060);
        m_RefreshStage = 2;
        break;
    case 3:
        if (m_TypeRecord != nullptr)
        {
            m_TypeRecord->m_SupportedParameters.clear();
            m_TypeRecord->ClearReceived();
            SendGetCommand(0x00C0);
            SendGetCommand(0x0050);
            m_RefreshStage = 4;
        }
        break;
    case 5:
        if (m_TypeRecord != nullptr &&
            (m_TypeRecord->m_FillingDevice == this || m_TypeRecord->m_SupportedRead == 1))
        {
            RefreshRequests();
        }
        break;
    default:
        break;
    }
}

void tsRdmDevice::RefreshRefused(std::uint16_t pid)
{
    // A refusal moves the refresh on only where it answers what the stage waits for: one of
    // the other refused values would leave the stage where nothing leaves it.
    if (m_RefreshStage == 2 && pid == 0x0060)
    {
        if (m_TypeRecord == nullptr)
        {
            GiveUpRefresh("DEVICE_INFO");
            return;
        }
        // Read before: its type stands, the device's own values are read again.
        m_RefreshStage = m_FillsTypeRecord ? 3 : 6;
        if (m_TypeRecord->m_SupportedRead != 0)
        {
            m_CopyFromTypeRecord = true;
        }
    }
    else if (m_RefreshStage == 4 && pid == 0x0050)
    {
        if (m_FillsTypeRecord && m_TypeRecord != nullptr)
        {
            // The list stays empty: the type offers nothing past the required parameters,
            // and the devices waiting for it go on with that.
            m_TypeRecord->m_SupportedRead = 1;
            CopyToTypeDevices();
        }
        m_RefreshStage = 5;
    }
}

void tsRdmDevice::RefreshUnanswered(std::uint16_t pid)
{
    const bool waited = (m_RefreshStage == 2 && pid == 0x0060) ||
                        (m_RefreshStage == 4 && pid == 0x0050);
    if (!waited)
    {
        return;
    }
    // A lost datagram costs the device its refresh no more: asked again a few times. A device
    // that stays silent waits for the next discovery, and its lost time tells the rest.
    if (++m_RefreshTries < RefreshTries)
    {
        m_RefreshStage = m_RefreshStage == 2 ? 1 : 3;
    }
}

void tsRdmDevice::GiveUpRefresh(const wxString& what)
{
    m_RefreshStage = 0;
    m_RefreshTries = 0;
    Log("RDM Device " + GetUidText() + " gives no " + what + ", its properties are not read",
        true);
    SetBadCommunication();
    HandOverTypeRecord();
}

void tsRdmDevice::HandOverTypeRecord()
{
    tsRdmLibDevice* type = m_TypeRecord;
    if (type == nullptr || type->m_FillingDevice != this)
    {
        return;
    }
    type->m_FillingDevice = nullptr;
    m_FillsTypeRecord = false;
    if (type->m_SupportedRead != 0)
    {
        return; // the type is read: the others copy it
    }
    for (tsRdmDevice* next : type->m_Devices)
    {
        if (next != this && next->m_RefreshStage == 6 && next->GetState() == Online)
        {
            type->m_FillingDevice = next;
            next->m_FillsTypeRecord = true;
            next->m_RefreshStage = 3;
            return;
        }
    }
}

void tsRdmDevice::ShowPendingMessages()
{
    if (!m_WrongPinPending.exchange(false))
    {
        return;
    }
    kbShowMessage(_("Wrong PIN Code"), _("Message"), wxOK | wxCENTRE);
}

void tsRdmDevice::RefreshRequests()
{
    tsRdmLibDevice& type = *m_TypeRecord;
    const auto getIfListed = [&](std::uint16_t pid)
    {
        if (type.IsSupported(pid))
        {
            SendGetCommand(pid);
        }
    };
    if (m_FillsTypeRecord)
    {
        getIfListed(0x0081);
        getIfListed(0x0080);
        if (IsPidUnanswered(0x00E1))
        {
            for (int p = 1; p <= m_PersonalityCount; ++p)
            {
                const auto byte = static_cast<std::uint8_t>(p);
                SendGetCommand(0x00E1, &byte, 1);
            }
        }
        if (IsPidUnanswered(0x0200))
        {
            for (int s = 0; s < m_SensorCount; ++s)
            {
                const auto byte = static_cast<std::uint8_t>(s);
                SendGetCommand(0x0200, &byte, 1);
            }
        }
        getIfListed(0x0120);
        getIfListed(0x0122);
        if (IsPidUnanswered(0x0121))
        {
            for (int slot = 0; slot < m_Footprint; ++slot)
            {
                const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(slot >> 8),
                                               static_cast<std::uint8_t>(slot & 0xFF)};
                SendGetCommand(0x0121, bytes, 2);
            }
        }
        getIfListed(0x0343);
        for (const tsRdmManuafacturerSpecificPid& record : type.m_ManufacturerSpecificPids)
        {
            const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(record.pid >> 8),
                                           static_cast<std::uint8_t>(record.pid & 0xFF)};
            SendGetCommand(0x0051, bytes, 2);
        }
    }
    for (std::uint16_t pid : {0x0082, 0x1040, 0x0600, 0x0601, 0x0602, 0x0501, 0x0500, 0x0404,
                              0x0403})
    {
        getIfListed(pid);
    }
    if (PortLoadsAutomatically())
    {
        for (int s = 0; s < m_SensorCount; ++s)
        {
            const auto byte = static_cast<std::uint8_t>(s);
            SendGetCommand(0x0201, &byte, 1);
        }
        for (std::uint16_t pid : {0x0401, 0x0402, 0x0400, 0x0405})
        {
            getIfListed(pid);
        }
    }
    getIfListed(0x0641);
    m_RefreshStage = 0;
    tsRdmDeviceHooks::Get().DeviceFound(*this);
}

void tsRdmDevice::SetNote(const wxString& note)
{
    m_Note.SetValue(note);
    SendEvent(kbEVT_PROPERTY_CHANGED, nullptr, 0, wxString());
}

void tsRdmDevice::ApplyDeviceType()
{
    m_CopyFromTypeRecord = false;
    if (m_RefreshStage == 6)
    {
        m_RefreshStage = 5;
    }
    m_Mode.SetValue(0);
    if (m_TypeRecord == nullptr)
    {
        return;
    }
    const tsRdmLibDevice& type = *m_TypeRecord;
    m_Manufacturer.SetValue(type.m_ManufacturerLabel);
    if (type.m_PersonalityChoices.GetCount() != 0)
    {
        m_Mode.ShareChoices(type.m_PersonalityChoices);
    }
    if (type.m_CurveChoices.GetCount() != 0)
    {
        m_DimmerCurve.ShareChoices(type.m_CurveChoices);
    }
    bool known = false;
    for (unsigned i = 0; i < type.m_PersonalityChoices.GetCount(); ++i)
    {
        known = known || type.m_PersonalityChoices.GetValue(i) == type.m_Personality;
    }
    if (known)
    {
        m_Mode.SetValue(type.m_Personality);
        m_Mode.m_Flags &= ~kbPROP_DISABLED;
    }
    else
    {
        m_Mode.m_Flags |= kbPROP_DISABLED;
    }
    m_Type.SetValue(type.m_ModelDescription);
    m_Version.SetValue(type.m_SoftwareVersionLabel);
    m_ProductCategoryText.SetValue(GetRdmProductCategoryNameOnce(type.m_ProductCategory));
    const kbSubNames& sensorNames = type.GetSensorNameList();
    m_Sensors.SetNames(sensorNames.Get());
    m_SensorsProperty.SetNames(sensorNames);
    ShowSensors();
    m_ManufacturerSpecificValues.assign(type.m_ManufacturerSpecificPids.size(), wxS("-"));
    m_PropertiesChanged.store(true);
}

void tsRdmDevice::ShowSensors()
{
    if (m_SensorsProperty.GetValueCount() != m_Sensors.GetCount())
    {
        const kbSubNames names = m_SensorsProperty.GetSubNameList();
        m_SensorsProperty.Clear();
        for (std::size_t i = 0; i < m_Sensors.GetCount(); ++i)
        {
            m_SensorsProperty.AddSensor(m_Sensors.GetSensorName(i), m_Sensors.GetReading(i));
        }
        m_SensorsProperty.SetNames(names);
    }
}

const tsRdmSensor* tsRdmDevice::GetSensor(std::size_t index) const
{
    return m_TypeRecord != nullptr && index <= 0xFF
               ? m_TypeRecord->GetSensor(static_cast<std::uint8_t>(index))
               : nullptr;
}

void tsRdmDevice::CopyToTypeDevices()
{
    if (!m_FillsTypeRecord || m_TypeRecord == nullptr)
    {
        return;
    }
    for (tsRdmDevice* device : m_TypeRecord->m_Devices)
    {
        device->m_CopyFromTypeRecord = true;
    }
}

// Property changes -------------------------------------------------------------------------

void tsRdmDevice::SendByteSet(std::uint16_t pid, int value)
{
    const auto byte = static_cast<std::uint8_t>(value);
    SendSetCommand(pid, &byte, 1);
}

void tsRdmDevice::SendLabelSet(std::uint16_t pid, const wxString& text)
{
    std::vector<std::uint8_t> bytes = ToUtf8(text);
    if (bytes.size() > MaxLabelBytes)
    {
        // Cut at a character boundary: never in the middle of a UTF-8 sequence.
        std::size_t cut = MaxLabelBytes;
        while (cut > 0 && (bytes[cut] & 0xC0) == 0x80)
        {
            --cut;
        }
        bytes.resize(cut);
    }
    SendSetCommand(pid, bytes.data(), bytes.size());
}

void tsRdmDevice::OnPropertyChanged(const wxString& name)
{
    const auto twoBytes = [this](std::uint16_t pid, unsigned value)
    {
        const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value >> 8),
                                       static_cast<std::uint8_t>(value & 0xFF)};
        SendSetCommand(pid, bytes, 2);
    };
    if (name == "InfoAddress")
    {
        if (m_Address.GetValue() != 0)
        {
            twoBytes(0x00F0, m_Address.GetValue());
        }
    }
    else if (name == "InfoDMX Block Address")
    {
        if (m_DmxBlockAddress.GetValue() != 0)
        {
            twoBytes(0x0140, m_DmxBlockAddress.GetValue());
        }
    }
    else if (name == "InfoMode")
    {
        DebugPrint(wxString::Format("Mode Value: %d\n", m_Mode.GetValue()));
        SendByteSet(0x00E0, m_Mode.GetValue());
        QueueDelay(ModeChangeDelayMs);
        RequestRefresh();
    }
    else if (name == "InfoPower On Self Test")
    {
        SendByteSet(0x1044, m_PowerOnSelfTest.GetValue() ? 1 : 0);
    }
    else if (name == "GenericLabel")
    {
        SendLabelSet(0x0082, m_Label.GetValue());
    }
    else if (name == "InfoFixture ID")
    {
        MatchFixtureById(m_FixtureId.GetValue());
        tsRdmDeviceHooks::Get().FixtureIdChanged(*this, m_FixtureId.GetValue());
    }
    else if (name == "ConfigurationPan Invert")
    {
        SendByteSet(0x0600, m_PanInvertProperty.GetValue() ? 1 : 0);
    }
    else if (name == "ConfigurationTilt Invert")
    {
        SendByteSet(0x0601, m_TiltInvertProperty.GetValue() ? 1 : 0);
    }
    else if (name == "ConfigurationPan/Tilt Swap")
    {
        SendByteSet(0x0602, m_PanTiltSwapProperty.GetValue() ? 1 : 0);
    }
    else if (name == "ConfigurationDimmer Curve")
    {
        SendByteSet(0x0343, m_DimmerCurve.GetValue());
    }
    else if (name == "DisplayDisplay Invert")
    {
        SendByteSet(0x0500, m_DisplayInvertProperty.GetValue());
    }
    else if (name == "DisplayDisplay Level")
    {
        SendByteSet(0x0501, m_DisplayLevelProperty.GetValue());
    }
    else if (name == "LampLamp State")
    {
        SendByteSet(0x0403, m_LampStateProperty.GetValue());
    }
    else if (name == "LampLamp On Mode")
    {
        SendByteSet(0x0404, m_LampOnModeProperty.GetValue());
    }
    else if (name == "InfoIdentify Mode")
    {
        SendByteSet(0x1040, m_IdentifyMode.GetValue());
    }
    else if (name == m_Note.GetName())
    {
        if (!m_Note.GetValue().empty())
        {
            tsRdmDeviceHooks::Get().NoteChanged(*this);
        }
    }
}

bool tsRdmDevice::SetParameterFromText(std::uint16_t pid, const wxString& text)
{
    if (pid >= 0x8000)
    {
        tsRdmManuafacturerSpecificPid* record =
            m_TypeRecord != nullptr ? m_TypeRecord->FindManufacturerSpecificPid(pid) : nullptr;
        tsRdmManufacturerLibrary* library = gRdmLibDeviceList.GetManufacturerLibrary();
        if (record == nullptr || record->libraryDescription == nullptr || library == nullptr)
        {
            return false;
        }
        const std::optional<std::vector<std::uint8_t>> data = library->EncodeSet(*record, text);
        if (!data || data->size() > tsRdm::MaxParameterData)
        {
            return false;
        }
        SendSetCommand(pid, data->data(), data->size());
        return true;
    }
    if (pid == 0x0082)
    {
        if (text == m_Label.GetValue())
        {
            return false;
        }
        DebugPrint("Set Label\n");
        SendLabelSet(pid, text);
        return true;
    }
    long number = 0;
    wxString trimmed = text;
    if (!trimmed.Trim(true).Trim(false).ToLong(&number))
    {
        return false;
    }
    struct Byte
    {
        std::uint16_t pid;
        int current;
        const char* line;
    };
    const Byte bytes[] = {
        {0x00E0, m_Mode.GetValue(), "Set Mode\n"},
        {0x0403, m_LampStateProperty.GetValue(), "Set Lamp State\n"},
        {0x0404, m_LampOnModeProperty.GetValue(), "Set Lamp On Mode\n"},
        {0x0500, m_DisplayInvertProperty.GetValue(), "Set Display Invert\n"},
        {0x0501, m_DisplayLevelProperty.GetValue(), "Set Display Level\n"},
        {0x0600, m_PanInvertProperty.GetValue() ? 1 : 0, "Set Pan Invert\n"},
        {0x0601, m_TiltInvertProperty.GetValue() ? 1 : 0, "Set Tilt Invert\n"},
        {0x0602, m_PanTiltSwapProperty.GetValue() ? 1 : 0, "Set Pan/Tilt Swap\n"},
    };
    if (pid == 0x00F0)
    {
        if (number < 0 || number > 0xFFFF || number == m_Address.GetValue())
        {
            return false;
        }
        DebugPrint("Set Address\n");
        const auto address = tsRdmParameterCodec::MakeWord(static_cast<std::uint16_t>(number));
        SendSetCommand(pid, address.data(), address.size());
        return true;
    }
    for (const Byte& entry : bytes)
    {
        if (entry.pid == pid)
        {
            if (number < 0 || number > 0xFF || number == entry.current)
            {
                return false;
            }
            DebugPrint(entry.line);
            SendByteSet(pid, static_cast<int>(number));
            return true;
        }
    }
    return false;
}

// Profile parameters and ordering -----------------------------------------------------------

void tsRdmDevice::AddProfileParameter(std::uint32_t pid)
{
    const auto it = std::find(m_ProfileParameterIds.begin(), m_ProfileParameterIds.end(), pid);
    if (it == m_ProfileParameterIds.end())
    {
        m_ProfileParameterIds.push_back(pid);
        m_ProfileParameterTexts.emplace_back();
        m_ProfileParameterAnswered.push_back(false);
    }
    else
    {
        // Asked again: a value read before may be stale, so only the answer to this GET
        // counts.
        m_ProfileParameterAnswered[static_cast<std::size_t>(it - m_ProfileParameterIds.begin())] =
            false;
    }
    SendGetCommand(static_cast<std::uint16_t>(pid));
}

bool tsRdmDevice::IsProfileParameterAnswered(std::uint32_t pid) const
{
    const auto it = std::find(m_ProfileParameterIds.begin(), m_ProfileParameterIds.end(), pid);
    return it != m_ProfileParameterIds.end() &&
           m_ProfileParameterAnswered[static_cast<std::size_t>(it - m_ProfileParameterIds.begin())];
}

const kbProperty* tsRdmDevice::ProfileSettingProperty(std::uint16_t pid) const
{
    switch (pid)
    {
    case 0x00F0:
        return &m_Address;
    case 0x00E0:
        return &m_Mode;
    case 0x0082:
        return &m_Label;
    case 0x0403:
        return &m_LampStateProperty;
    case 0x0404:
        return &m_LampOnModeProperty;
    case 0x0500:
        return &m_DisplayInvertProperty;
    case 0x0501:
        return &m_DisplayLevelProperty;
    case 0x0600:
        return &m_PanInvertProperty;
    case 0x0601:
        return &m_TiltInvertProperty;
    case 0x0602:
        return &m_PanTiltSwapProperty;
    default:
        return nullptr;
    }
}

bool tsRdmDevice::IsProfileSettingAnswered(std::uint16_t pid) const
{
    const kbProperty* property = ProfileSettingProperty(pid);
    return property != nullptr && !property->HasFlag(kbPROP_DISABLED);
}

std::optional<int> tsRdmDevice::GetProfileSettingValue(std::uint16_t pid) const
{
    switch (pid)
    {
    case 0x00F0:
        return static_cast<int>(m_Address.GetValue());
    case 0x00E0:
        return m_Mode.GetValue();
    case 0x0403:
        return m_LampStateProperty.GetValue();
    case 0x0404:
        return m_LampOnModeProperty.GetValue();
    case 0x0500:
        return m_DisplayInvertProperty.GetValue();
    case 0x0501:
        return m_DisplayLevelProperty.GetValue();
    case 0x0600:
        return m_PanInvertProperty.GetValue() ? 1 : 0;
    case 0x0601:
        return m_TiltInvertProperty.GetValue() ? 1 : 0;
    case 0x0602:
        return m_PanTiltSwapProperty.GetValue() ? 1 : 0;
    default:
        return std::nullopt;
    }
}

wxString tsRdmDevice::GetProfileParameterText(std::uint32_t pid) const
{
    const auto it = std::find(m_ProfileParameterIds.begin(), m_ProfileParameterIds.end(), pid);
    if (it == m_ProfileParameterIds.end())
    {
        return wxString();
    }
    return m_ProfileParameterTexts[static_cast<std::size_t>(it - m_ProfileParameterIds.begin())];
}

int tsRdmDevice::Compare(kbObjectWithProperties* other)
{
    auto* device = dynamic_cast<tsRdmDevice*>(other);
    if (other == nullptr || other->GetElementName() != "RDM_Device" || device == nullptr)
    {
        return 0;
    }
    // A strict order: equal UIDs are equal.
    if (device->m_UidValue < m_UidValue)
    {
        return 1;
    }
    return device->m_UidValue > m_UidValue ? -1 : 0;
}
