/*
 * Shows one RDM responder as a set of properties and turns edits of them into commands. An edit
 * arrives by name in OnPropertyChanged, which hands the matching SET to m_Engine; the tick methods
 * pass on to the same engine. Because a discovery makes devices in thousands, texts, choice lists,
 * property layout and memory slots are shared between them. The device is also listed by its node,
 * its port, its type record and, as a sub-device, its root, so the destructor must take it out of
 * each before its members go.
 */
#include "TessraObjects/Rdm/tsRdmDevice.h"

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include <wx/intl.h>

#include "Dialog/kbMessageSink.h"
#include "Object/kbFixedText.h"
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
// Abstract for the wxWidgets class information: type queries work, but a device cannot be created
// from its class name.
wxIMPLEMENT_ABSTRACT_CLASS(tsRdmDevice, kbObjectWithProperties);

namespace
{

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
        // Translated when the list is built. The shared lists below are built once, so they stay
        // in the language in use at that time.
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
    // Built by the first device made, not at program load, so the translations can be set up
    // before. A later change of language does not reach these texts.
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
    // The values are the parameter bytes that OnPropertyChanged sends unchanged, not positions in
    // the list: the second entry here is 255.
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
// GCC announces these sanitizers by macros and Clang through __has_feature, so both are asked. The
// test of __has_feature stands in an #if of its own, since a compiler without it could not parse
// the call.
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
    // A block is asked for once per 64 devices: the 65th device alive at a time starts the second
    // block.
    static constexpr std::size_t SlotsPerBlock = 64;

    void* Take(std::size_t size, std::align_val_t alignment)
    {
#if TS_RDM_DEVICE_SLOTS
        const std::lock_guard<std::mutex> lock(m_Lock);
        // Slots fit exactly one tsRdmDevice. A request of another size, as from a larger derived
        // class, goes to the general allocator, and Give makes the same test so that memory
        // returns to where it came from.
        if (size == sizeof(tsRdmDevice) && alignment == std::align_val_t{alignof(tsRdmDevice)})
        {
            if (!m_Free.empty())
            {
                // The slot freed last goes out first, and no block is touched while a freed one is
                // left.
                void* slot = m_Free.back();
                m_Free.pop_back();
                return slot;
            }
            // m_Used counts in the newest block alone. The older blocks are full by then, and
            // their slots come back through m_Free.
            if (m_Blocks.empty() || m_Used == SlotsPerBlock)
            {
                m_Blocks.push_back(static_cast<std::byte*>(
                    ::operator new(SlotsPerBlock * sizeof(tsRdmDevice), alignment)));
                m_Used = 0;
            }
            // The count is raised after the address is taken: with m_Used at 3 the fourth slot is
            // handed out and m_Used becomes 4.
            return m_Blocks.back() + sizeof(tsRdmDevice) * m_Used++;
        }
#endif
        return ::operator new(size, alignment);
    }

    void Give(void* memory, std::size_t size, std::align_val_t alignment) noexcept
    {
#if TS_RDM_DEVICE_SLOTS
        // Must stay the same condition as in Take. A slot given to the general delete would be an
        // address inside a block, which it did not hand out.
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
    // Guards the three members below, so devices may be made and deleted on different threads.
    std::mutex m_Lock;
    std::vector<std::byte*> m_Blocks;
    std::size_t m_Used = 0;
    // Freed slots from whichever block; their order says nothing about their place in memory.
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
    // The pointer to member picks one text of the shared set. Both results are objects that
    // outlive the call, so a reference can be returned without a copy.
    return laid ? kRdmNoText : RdmTexts().*text;
}

} // namespace

void tsRdmSensorReadings::SetNames(const wxArrayString& names)
{
    // Stops at the shorter list: with four sensors and two names, the last two sensors keep the
    // names they had.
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
    // A reading for a sensor beyond the list is dropped; the list does not grow here.
    if (index < m_Sensors.size())
    {
        m_Sensors[index].reading = reading;
    }
}

const wxString& tsRdmSensorReadings::GetSensorName(std::size_t index) const
{
    // The method returns a reference, so the empty name for a bad index must be an object that
    // outlives the call.
    static const wxString none;
    return index < m_Sensors.size() ? m_Sensors[index].name : none;
}

int tsRdmSensorReadings::GetReading(std::size_t index) const
{
    // An index outside the list gives 0, which looks like a true reading of 0; a caller that must
    // tell them apart has to check the index.
    return index < m_Sensors.size() ? m_Sensors[index].reading : 0;
}

wxString DecodeRdmText(const std::uint8_t* data, std::size_t length)
{
    if (data == nullptr || length == 0)
    {
        return wxString();
    }
    // The text ends at the first zero byte or at length, whichever comes first, so the data needs
    // no terminator: 'P', 'A', 'R', 0, 'x' gives "PAR".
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
        return kbAsciiText(text, size);
    }
    // Controls in a label are shown escaped, never as they came.
    const wxString utf8 = wxString::FromUTF8(text, size);
    // size is not 0 here, so an empty result means that the bytes were not valid UTF-8.
    if (!utf8.empty())
    {
        return kbEscapePeerText(utf8);
    }
    // Older responders send their code page: read it rather than show nothing.
    return kbEscapePeerText(wxString::FromUTF8(platform::Cp1252ToUtf8(std::string_view(text, size))));
}

std::vector<std::uint8_t> ToUtf8(const wxString& text)
{
    // The buffer must live until the bytes are copied below. Its length counts bytes, not
    // characters, so one accented letter adds two, and no ending zero is put into the result.
    const wxScopedCharBuffer utf8 = text.utf8_str();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
    return std::vector<std::uint8_t>(bytes, bytes + utf8.length());
}

// Whether a layout is recorded is asked once and passed on, so the labels of the properties and
// the List call at the end of the constructor go by the same answer.
tsRdmDevice::tsRdmDevice() : tsRdmDevice(GetPropertyLayout().IsRecorded()) {}

// Each property is made once, with its texts and first value: a discovery makes thousands of
// devices. The first device names its properties; every later one takes the texts and ids it
// recorded (so their labels stay empty here).
tsRdmDevice::tsRdmDevice(bool laid)
    : m_Engine(*this), m_Generic(this, RdmLabel(laid, &RdmDeviceTexts::generic)),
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
    // 0 stays in range beside the DMX addresses 1 to 512; OnPropertyChanged sends nothing for it.
    m_Address.SetRange(0, 512);
    // Keeps the level within the single byte that OnPropertyChanged sends for it.
    m_DisplayLevelProperty.SetRange(0, 255);
    // The callback holds this, which is fine because m_FixtureId is a member and goes with the
    // device.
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
    // The list is the same for each device. With laid false the property labels are filled and get
    // recorded; with laid true they are empty and the record supplies them, so a new property must
    // be added both here and among the initializers.
    layout.List(*this, properties, laid);
    // The properties in these three groups start hidden, so their headings would stand over
    // nothing. The group constructors were given no flags, hence the assignment here.
    m_Configuration.m_Flags = kbPROP_HIDDEN;
    m_Display.m_Flags = kbPROP_HIDDEN;
    m_Lamp.m_Flags = kbPROP_HIDDEN;
}

kbPropertyLayout& tsRdmDevice::GetPropertyLayout()
{
    // One layout for the class. The default constructor asks for it before the base class is
    // built, so it must not depend on any state of the object.
    static kbPropertyLayout layout;
    return layout;
}

void* tsRdmDevice::operator new(std::size_t size, std::align_val_t alignment)
{
    // These aligned forms serve new and delete expressions for a type with more than the default
    // alignment. Size and alignment are passed on because Take and Give choose by them between a
    // slot and the general allocator.
    return DeviceSlots().Take(size, alignment);
}

void tsRdmDevice::operator delete(void* memory, std::size_t size,
                                  std::align_val_t alignment) noexcept
{
    DeviceSlots().Give(memory, size, alignment);
}

tsRdmDevice::~tsRdmDevice()
{
    // Comes first, while the device still has its port, owner and type record for whoever handles
    // the call.
    tsRdmDeviceHooks::Get().Unmatch(*this);
    UnmatchFixture(false);
    // The port's turn must no longer reach this device: it leaves the port under its lock.
    if (m_Port != nullptr)
    {
        m_Port->Rdm().Remove(this);
    }
    // The owner is held as a general object; just a network item keeps a list of devices to leave.
    // A null owner makes the cast null as well.
    if (auto* item = dynamic_cast<tsNetworkItem*>(m_Owner))
    {
        item->RemoveRdmDevice(this);
    }
    SetOwnerObject(nullptr);
    m_Port = nullptr;
    if (m_TypeRecord != nullptr)
    {
        // The order matters: the engine hands the record over while m_TypeRecord is still set and
        // the record still knows this device. After that the record forgets it and the pointer is
        // cleared.
        m_Engine.HandOverTypeRecord();
        m_TypeRecord->ForgetDevice(this);
        m_TypeRecord = nullptr;
    }
    // A sub-device leaves its root's list; a root's sub-devices forget their root.
    if (m_Root != nullptr)
    {
        // Without this the root would keep a dangling pointer, which SetOwners, DetachPort and
        // SetArtNetPort follow.
        std::erase(m_Root->m_SubDevices, this);
    }
    for (tsRdmDevice* sub : m_SubDevices)
    {
        // The sub-devices are not deleted here. With m_Root cleared, their own destructors will
        // not reach into the list of a root that is gone.
        sub->m_Root = nullptr;
    }
    // The guard is local to this body, so it releases the mutex before m_Engine, which holds that
    // mutex, is destroyed.
    const std::lock_guard<std::mutex> lock(m_Engine.m_Lock);
    m_Engine.m_Requests.clear();
    // The count is kept beside the list and must fall with it, or it would still tell of requests
    // that were just cleared.
    m_Engine.m_QueuedCount.store(0);
}

wxString tsRdmDevice::FormatUid(const Uid& uid)
{
    // By hand: each device found formats its UID, and a format string costs ten times more.
    static constexpr wchar_t digits[] = L"0123456789ABCDEF";
    // Twelve hexadecimal digits and one dash. There is no room for a terminator, and none is
    // needed since the length is passed on.
    wchar_t text[13];
    std::size_t at = 0;
    for (std::size_t i = 0; i < uid.size(); ++i)
    {
        // The dash parts the two manufacturer bytes from the four device bytes: 7F F0 00 00 00 01
        // gives "7FF0-00000001". tsRdmControllerUid writes a colon there, and its Parse does not
        // read this form.
        if (i == 2)
        {
            text[at++] = L'-';
        }
        // High half of the byte first: 0x4E gives '4' and then 'E'.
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
        // The first byte ends up highest, so numbers compare in the same order as the UIDs byte by
        // byte: 7F F0 00 00 00 01 gives 0x7FF000000001. Six bytes take 48 of the 64 bits.
        number = (number << 8) | byte;
    }
    return number;
}

void tsRdmDevice::SetUid(const Uid& uid)
{
    // The bytes, the number and the shown text are three forms of one UID and are set together.
    // Changing one alone would let Compare sort by another UID than the one on screen.
    m_Uid = uid;
    m_UidValue = UidNumber(uid);
    m_UidText.SetValue(FormatUid(uid));
}

void tsRdmDevice::ShowIpAddress(const wxString& address)
{
    m_IpAddress.SetValue(address);
    // Assigning the flags as a whole also drops kbPROP_HIDDEN, which the property was made with:
    // the row appears and stays read-only.
    m_IpAddress.m_Flags = kbPROP_DISABLED;
}

void tsRdmDevice::SetOwners(kbObjectWithProperties* node, tsBasePortProperty* port)
{
    // A node that no longer owns the device must not keep listing it.
    const auto leave = [node](tsRdmDevice* device)
    {
        // The old node is told while m_Owner still names it. When the node stays the same nothing
        // is removed, or the device would vanish from the list it belongs to.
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
    // Changes the pointer alone: neither the former port nor the new one is called here.
    m_Port = port;
    // Sub-devices follow their root to the new node and port, and each leaves its own former node
    // in the same way.
    for (tsRdmDevice* sub : m_SubDevices)
    {
        leave(sub);
        sub->m_Port = port;
    }
}

void tsRdmDevice::SetOwnerObject(kbObjectWithProperties* owner)
{
    m_Owner = owner;
    // The cast is done once and kept. Owner changes must go through this method, or m_OwnerItem
    // would still point to the former node. It is null for no owner and for an owner that is not a
    // network item.
    m_OwnerItem = dynamic_cast<tsNetworkItem*>(owner);
}

void tsRdmDevice::DetachPort()
{
    // Drops the pointers without a call to the port, so the destructor later skips its Remove step
    // for this device and its sub-devices.
    m_Port = nullptr;
    for (tsRdmDevice* sub : m_SubDevices)
    {
        sub->m_Port = nullptr;
    }
}

void tsRdmDevice::SetArtNetPort(int portAddress, const wxString& label)
{
    m_ArtNetPortAddress = portAddress;
    // The port address is stored in every case, but just a changed label marks the properties as
    // changed, so repeating the same label causes no update.
    if (m_PortLabel.GetValueRef() != label)
    {
        m_PortLabel.SetValue(label);
        m_PropertiesChanged.store(true);
        // Asked after the flag is set, so a tick that comes at once already finds the change.
        AskForTicks();
    }
    for (tsRdmDevice* sub : m_SubDevices)
    {
        // Calls itself for each sub-device, which compares its own label and asks for its own
        // ticks.
        sub->SetArtNetPort(portAddress, label);
    }
}

void tsRdmDevice::OnTick(long elapsedMs)
{
    // This and the three methods below keep no timing of their own; the engine decides on work,
    // due time and time to catch up.
    m_Engine.Tick(elapsedMs);
}

bool tsRdmDevice::HasTickWork() const
{
    return m_Engine.HasTickWork();
}

long tsRdmDevice::TickDueMs() const
{
    return m_Engine.TickDueMs();
}

void tsRdmDevice::CatchUpTicks(long restedMs)
{
    m_Engine.CatchUp(restedMs);
}

void tsRdmDevice::SetNote(const wxString& note)
{
    m_Note.SetValue(note);
    // The event carries no property and an empty name, so a listener learns that the device
    // changed but not which value.
    SendEvent(kbEVT_PROPERTY_CHANGED, nullptr, 0, wxString());
}

const tsRdmSensor* tsRdmDevice::GetSensor(std::size_t index) const
{
    // The limit must be tested before the cast to one byte: index 256 would turn into 0 and return
    // the first sensor. Without a type record there are no sensors to return.
    return m_TypeRecord != nullptr && index <= 0xFF
               ? m_TypeRecord->GetSensor(static_cast<std::uint8_t>(index))
               : nullptr;
}

// Property changes -------------------------------------------------------------------------

void tsRdmDevice::OnPropertyChanged(const wxString& name)
{
    const auto twoBytes = [this](std::uint16_t pid, unsigned value)
    {
        // RDM sends numbers with the high byte first: address 300 is 0x012C and goes out as 01 2C.
        const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value >> 8),
                                       static_cast<std::uint8_t>(value & 0xFF)};
        m_Engine.SendSetCommand(pid, bytes, 2);
    };
    // The names compared here are the group followed by the property, such as "Info" and
    // "Address". A name that matches no branch sends nothing. Just properties made with
    // kbPROP_TELL_OWNER are meant to arrive here.
    if (name == "InfoAddress")
    {
        if (m_Address.GetValue() != 0)
        {
            twoBytes(0x00F0, m_Address.GetValue());
        }
    }
    else if (name == "InfoDMX Block Address")
    {
        // 0 is the first value of this property and stands for no block address, so it is not
        // sent.
        if (m_DmxBlockAddress.GetValue() != 0)
        {
            twoBytes(0x0140, m_DmxBlockAddress.GetValue());
        }
    }
    else if (name == "InfoMode")
    {
        DebugPrint(wxString::Format("Mode Value: %d\n", m_Mode.GetValue()));
        // The order counts: the mode is sent, the delay gives the device time to switch, and the
        // refresh then reads what a mode can change, such as the footprint. Read too early, the
        // values could still be those of the old mode.
        m_Engine.SendByteSet(0x00E0, m_Mode.GetValue());
        m_Engine.QueueDelay(ModeChangeDelayMs);
        m_Engine.RequestRefresh();
    }
    else if (name == "InfoPower On Self Test")
    {
        m_Engine.SendByteSet(0x1044, m_PowerOnSelfTest.GetValue() ? 1 : 0);
    }
    else if (name == "GenericLabel")
    {
        m_Engine.SendLabelSet(0x0082, m_Label.GetValue());
    }
    else if (name == "InfoFixture ID")
    {
        // No command goes to the device for a fixture ID. The match is renewed first, so the hook
        // that follows runs with the new match in place.
        MatchFixtureById(m_FixtureId.GetValue());
        tsRdmDeviceHooks::Get().FixtureIdChanged(*this, m_FixtureId.GetValue());
    }
    else if (name == "ConfigurationPan Invert")
    {
        m_Engine.SendByteSet(0x0600, m_PanInvertProperty.GetValue() ? 1 : 0);
    }
    else if (name == "ConfigurationTilt Invert")
    {
        m_Engine.SendByteSet(0x0601, m_TiltInvertProperty.GetValue() ? 1 : 0);
    }
    else if (name == "ConfigurationPan/Tilt Swap")
    {
        m_Engine.SendByteSet(0x0602, m_PanTiltSwapProperty.GetValue() ? 1 : 0);
    }
    else if (name == "ConfigurationDimmer Curve")
    {
        // The value of the chosen entry is sent, not its place in the list, so the entries must
        // carry the numbers the device expects.
        m_Engine.SendByteSet(0x0343, m_DimmerCurve.GetValue());
    }
    else if (name == "DisplayDisplay Invert")
    {
        m_Engine.SendByteSet(0x0500, m_DisplayInvertProperty.GetValue());
    }
    else if (name == "DisplayDisplay Level")
    {
        m_Engine.SendByteSet(0x0501, m_DisplayLevelProperty.GetValue());
    }
    else if (name == "LampLamp State")
    {
        m_Engine.SendByteSet(0x0403, m_LampStateProperty.GetValue());
    }
    else if (name == "LampLamp On Mode")
    {
        m_Engine.SendByteSet(0x0404, m_LampOnModeProperty.GetValue());
    }
    else if (name == "InfoIdentify Mode")
    {
        m_Engine.SendByteSet(0x1040, m_IdentifyMode.GetValue());
    }
    else if (name == m_Note.GetName())
    {
        // Just a note with text is passed to the hook; an emptied one ends here.
        if (!m_Note.GetValue().empty())
        {
            tsRdmDeviceHooks::Get().NoteChanged(*this);
        }
    }
}

// Profile parameters and ordering -----------------------------------------------------------

const kbProperty* tsRdmDevice::ProfileSettingProperty(std::uint16_t pid) const
{
    // The numbers must stand for the same properties as in OnPropertyChanged, or a profile would
    // show one setting and send another. Block address, power on self test, dimmer curve and
    // identify mode can be edited but are not profile settings, so they give null.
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
    // The properties in the table above are made with kbPROP_DISABLED, so a cleared flag tells
    // that the parameter is in use on this device. A number outside the table counts as not
    // answered.
    return property != nullptr && !property->HasFlag(kbPROP_DISABLED);
}

std::optional<int> tsRdmDevice::GetProfileSettingValue(std::uint16_t pid) const
{
    // Gives the property's present value even when the device has not answered, for instance the
    // first value 1 for the address; IsProfileSettingAnswered tells the two apart. The label,
    // 0x0082, is a profile setting too, but as a text it has no number and gives nothing.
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

int tsRdmDevice::Compare(kbObjectWithProperties* other)
{
    auto* device = dynamic_cast<tsRdmDevice*>(other);
    // An object that is not an RDM device, or none at all, compares as equal, so it is given no
    // place before or after this one.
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
