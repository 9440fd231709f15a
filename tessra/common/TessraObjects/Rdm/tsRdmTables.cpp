/*
 * Turns numeric RDM codes into display text, using tables held in three ways: units and prefixes
 * in gRdmTables, category groups in a static built on first use, and slot names in a compile-time
 * array. Status messages sit on top of the other lookups: the message ID picks a sentence, and its
 * data words become plain numbers, a sensor name asked of the device, or a slot description. A
 * slot description in turn comes from the device's type record, falling back on the slot label and
 * type names. Codes without an entry give a fallback text or an empty string.
 */
#include "TessraObjects/Rdm/tsRdmTables.h"

#include <array>
#include <iterator>
#include <unordered_map>

#include <wx/intl.h>

#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "TessraObjects/Rdm/tsRdmLibDevice.h"

// The constructor fills this during static initialisation, so static initialisers in other source
// files cannot count on its tables being there yet.
const tsRdmTables gRdmTables;

namespace
{
// The prefix codes have a hole between 0x0A and 0x11, but m_Prefixes is packed without one.
// PrefixGap is the distance to subtract above the hole: 0x11 - 0x0B = 6, so code 0x11 lands on
// index 11, "D".
constexpr int FirstMultiplePrefix = 0x11;
constexpr int PrefixGap = FirstMultiplePrefix - 0x0B;

// The product categories that share one high byte. A kind's position in the list is its low byte,
// so inserting or reordering kinds changes which code each text belongs to.
struct CategoryGroup
{
    int high;
    std::vector<const char*> kinds; ///< low byte 0x00, 0x01, ...
    // Used for a low byte past the end of kinds, such as 0x0109 in a group of four, which gives
    // "Fixture Other".
    const char* other;
};

const std::vector<CategoryGroup>& CategoryGroups()
{
    // Built on the first call, and the language makes that initialisation safe when several
    // threads ask at once.
    static const std::vector<CategoryGroup> groups = {
        {0x01, {"Fixture", "Fixture Fixed", "Fixture Moving Yoke", "Fixture Moving Mirror"},
         "Fixture Other"},
        {0x02,
         {"Fixture Accessory", "Fixture Accessory Color", "Fixture Accessory Yoke",
          "Fixture Accessory Mirror", "Fixture Accessory Effect", "Fixture Accessory Beam"},
         "Fixture Accessory Other"},
        {0x03,
         {"Projector", "Projector Fixed", "Projector Moving Yoke", "Projector Moving Mirror"},
         "Projector Other"},
        {0x04, {"Atmospheric", "Atmospheric Effect", "Atmospheric Pyro"}, "Atmospheric Other"},
        {0x05,
         {"Dimmer", "Dimmer AC Incandescent", "Dimmer AC Fluorescent", "Dimmer AC Cold Cathode",
          "Dimmer AC Non Dim", "Dimmer AC ELV", "Dimmer AC Other", "Dimmer DC Level",
          "Dimmer DC PWM", "Dimmer CS LED"},
         "Dimmer Other"},
        {0x06, {"Power", "Power Control", "Power Source"}, "Power Other"},
        {0x07, {"Scenic", "Scenic Drive"}, "Scenic Other"},
        {0x08, {"Data", "Data Distribution", "Data Conversion"}, "Data Other"},
        {0x09, {"AV", "AV Audio", "AV Video"}, "AV Other"},
        {0x0A,
         {"Monitor", "Monitor Alcaline Power", "Monitor DC Power", "Monitor Environmental"},
         "Monitor Other"},
        {0x70, {"Control", "Control Controller", "Contorl Backup Device"}, "Control Other"},
        {0x71, {"Test", "Test Equipment"}, "Test Other"},
    };
    return groups;
}

struct SlotName
{
    std::uint16_t id;
    const char* text;
};

// The texts are stored untranslated and double as translation keys, so rewording one also loses
// its translation until the catalogues follow. The IDs have gaps, for example 0x0209 to 0x0210,
// which is why they are searched for and not used as an index.
constexpr std::array<SlotName, 31> SlotNames = {{
    {0x0001, "Intensity"},
    {0x0002, "Intensity Master"},
    {0x0101, "Pan"},
    {0x0102, "Tilt"},
    {0x0201, "Color Wheel"},
    {0x0202, "Cyan"},
    {0x0203, "Yellow"},
    {0x0204, "Magenta"},
    {0x0205, "Red"},
    {0x0206, "Green"},
    {0x0207, "Blue"},
    {0x0208, "Color Correction"},
    {0x0209, "Color Scroll"},
    {0x0210, "Color Semaphore"},
    {0x0301, "Static Gobo Wheel"},
    {0x0302, "Rotating Gobo Wheel"},
    {0x0303, "Prism Wheel"},
    {0x0304, "Effects Wheel"},
    {0x0401, "Iris"},
    {0x0402, "Focus"},
    {0x0403, "Frost"},
    {0x0404, "Strobe"},
    {0x0405, "Zoom"},
    {0x0406, "Framing Shutter"},
    {0x0407, "Framing Shutter Rotation"},
    {0x0408, "Douser"},
    {0x0409, "Barn door"},
    {0x0501, "Lamp Control"},
    {0x0502, "Fixture Control"},
    {0x0503, "Speed Control"},
    {0x0504, "Macro Control"},
}};

wxString SensorName(std::uint16_t number, const tsRdmDevice* device)
{
    wxString name;
    if (device != nullptr)
    {
        // The low byte alone selects the sensor.
        name = device->Engine().GetSensors().GetSensorName(number & 0xFF);
    }
    // Reached both without a device and when the device has no name for the sensor: number 3 then
    // reads "Sensor 3".
    if (name.empty())
    {
        name = wxString::Format("Sensor %d", static_cast<int>(number));
    }
    return name;
}
} // namespace

tsRdmTables::tsRdmTables()
{
    // The index is the unit code, so order matters and a unit without a text still needs its
    // place. There are 30 entries, 0x00 to 0x1D: 0x08 gives "Hz" and 0x15 gives "s".
    m_Units = {"",     "C",   "V (DC)", "V (AC Peak)", "V (AC RMS)", "A (DC)", "A (AC Peak)",
               "A (AC RMS)", "Hz",  "Ohm",    "W",           "Kg",         "m",      "m2",
               "m3",   "Kg/m3", "m/s",  "m/s2",        "N",          "J",      "Pa",
               "s",    "Deg", "Steradian", "Candela",   "Lumen",      "Lux",    "Ire",
               "Byte", "-"};
    // Entries 0 to 10 are the codes 0x00 to 0x0A; entries 11 to 20 are the codes 0x11 to 0x1A,
    // moved down by PrefixGap.
    m_Prefixes = {"", "d", "c", "m", "u", "n", "p", "f", "a", "z", "y",
                  "D", "H", "K", "M", "G", "T", "P", "E", "Z", "Y"};
}

wxString tsRdmTables::GetUnitName(int code) const
{
    // The sign is tested first because a negative code cast to std::size_t would become a huge
    // index.
    if (code < 0 || code >= static_cast<int>(m_Units.size()))
    {
        return wxString();
    }
    return m_Units[static_cast<std::size_t>(code)];
}

wxString tsRdmTables::GetPrefixName(int code) const
{
    if (code >= 0x00 && code <= 0x0A)
    {
        return m_Prefixes[static_cast<std::size_t>(code)];
    }
    if (code >= FirstMultiplePrefix && code <= 0x1A)
    {
        // For example 0x13 is 19, less 6 is 13, "K"; the last code, 0x1A, gives index 20, "Y".
        return m_Prefixes[static_cast<std::size_t>(code - PrefixGap)];
    }
    return wxString();
}

const wxString& GetRdmProductCategoryNameOnce(std::uint16_t category)
{
    // The returned reference stays good while more names are added, since unordered_map does not
    // move its elements when it rehashes. It ends with the thread that asked, so another thread
    // must be given a copy.
    thread_local std::unordered_map<std::uint16_t, wxString> names;
    auto it = names.find(category);
    if (it == names.end())
    {
        it = names.emplace(category, GetRdmProductCategoryName(category)).first;
    }
    return it->second;
}

wxString GetRdmProductCategoryName(std::uint16_t category)
{
    // The high byte selects the group and the low byte the kind: 0x0506 is group 0x05, kind 6,
    // "Dimmer AC Other", while 0x05FF runs past the list and gives "Dimmer Other".
    const int high = category >> 8;
    const std::size_t low = category & 0xFF;
    for (const CategoryGroup& group : CategoryGroups())
    {
        if (group.high == high)
        {
            // The names are ASCII: widened as they are, not converted through the locale
            // (each device found asks for its category).
            return wxString::FromAscii(low < group.kinds.size() ? group.kinds[low] : group.other);
        }
    }
    return wxS("Not Declared");
}

wxString GetRdmSlotIdName(std::uint16_t slotId)
{
    for (const SlotName& entry : SlotNames)
    {
        if (entry.id == slotId)
        {
            // Translated at each lookup, so the text follows the language in use at that moment.
            return wxGetTranslation(entry.text);
        }
    }
    return wxGetTranslation("No Definition");
}

wxString GetRdmSlotTypeName(std::uint8_t slotType)
{
    static const char* const names[] = {"Fine",  "Timing",   "Speed",         "Control",
                                        "Index", "Rotation", "Index/Rotation"};
    // Type 0 has no text and the array starts at type 1, hence the shift by one: 1 gives "Fine", 7
    // gives "Index/Rotation", 8 is out of range.
    if (slotType >= 1 && slotType <= std::size(names))
    {
        return wxGetTranslation(names[slotType - 1]);
    }
    return wxString();
}

wxString GetRdmSlotDescription(std::uint16_t slot, const tsRdmDevice* device)
{
    // A missing device and a device without a type record are treated alike, so callers may pass
    // null.
    const tsRdmLibDevice* type = device != nullptr ? device->GetTypeRecord() : nullptr;
    if (type == nullptr)
    {
        return wxString();
    }
    // The slot number is an index into the type's slots; one beyond them is shown by number and
    // without quotes.
    if (slot >= type->m_Slots.size())
    {
        return wxString::Format("parameters %d", static_cast<int>(slot));
    }
    const tsRdmSlot& record = type->m_Slots[slot];
    wxString text = record.description;
    if (text.empty())
    {
        // Without a description the text is built from the codes: label 0x0101 with type 1 gives
        // 'Pan, Fine', and with type 0 just 'Pan'.
        text = GetRdmSlotIdName(record.slotLabelId);
        const wxString typeName = GetRdmSlotTypeName(record.slotType);
        if (!typeName.empty())
        {
            text << ", " << typeName;
        }
    }
    return "'" + text + "'";
}

wxString GetRdmStatusMessageText(std::uint16_t messageId, std::uint16_t data1,
                                 std::uint16_t data2, const tsRdmDevice* device)
{
    const int d1 = data1;
    const int d2 = data2;
    // What data1 and data2 mean depends on the message: data1 may be a slot, a sensor, a phase or
    // the measured amount itself, and data2 is read for temperatures, phase amounts and degrees. A
    // new case must pick the matching helper. A null device is allowed, because both helpers
    // handle it.
    switch (messageId)
    {
    case 0x0001:
        return "Calibration failed for " + GetRdmSlotDescription(data1, device);
    case 0x0002:
        return "Sensor no found for " + GetRdmSlotDescription(data1, device);
    case 0x0003:
        return "Sensor always on for " + GetRdmSlotDescription(data1, device);
    case 0x0011:
        return "Lamp Doused";
    case 0x0012:
        return "Lamp Failed to strike";
    case 0x0021:
        return SensorName(data1, device) + wxString::Format(" over temp at %d degrees C", d2);
    case 0x0022:
        return SensorName(data1, device) + wxString::Format(" under temp at %d degrees C", d2);
    case 0x0023:
        return SensorName(data1, device) + " out of range";
    case 0x0031:
        return wxString::Format("Phase %d over voltage at %dV", d1, d2);
    case 0x0032:
        return wxString::Format("Phase %d under voltage at %dV", d1, d2);
    case 0x0033:
        return wxString::Format("Phase %d over current at %dA", d1, d2);
    case 0x0034:
        return wxString::Format("Phase %d under current at %dA", d1, d2);
    case 0x0035:
        return wxString::Format("Phase %d is at %d degrees", d1, d2);
    case 0x0036:
        return wxString::Format("Phase %d Error", d1);
    case 0x0037:
        return wxString::Format("%d Amps", d1);
    case 0x0038:
        return wxString::Format("%d Volts", d1);
    case 0x0041:
        return "No Dimmer";
    case 0x0042:
        return "Tripped Breaker";
    case 0x0043:
        return wxString::Format("%d Watts", d1);
    case 0x0044:
        return "Dimmer Failure";
    case 0x0045:
        return "Dimmer Panic";
    case 0x0050:
        return GetRdmSlotDescription(data1, device) + " Ready";
    case 0x0051:
        return GetRdmSlotDescription(data1, device) + " Not Ready";
    case 0x0052:
        return GetRdmSlotDescription(data1, device) + " Low Fluid";
    default:
        // An ID without a case gives an empty text, which lets a caller tell it from a known
        // message.
        return wxString();
    }
}
