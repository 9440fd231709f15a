// The multi-line summaries the RDM control panel shows for a device.
#include <wx/intl.h>

#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "TessraObjects/Rdm/tsRdmLibDevice.h"
#include "TessraObjects/Rdm/tsRdmTables.h"

namespace
{
constexpr std::uint16_t TextDeviceHoursPid = 0x0400;
constexpr std::uint16_t TextLampHoursPid = 0x0401;
constexpr std::uint16_t TextLampStrikesPid = 0x0402;
constexpr std::uint16_t TextPowerCyclesPid = 0x0405;
constexpr std::uint16_t TextDefaultSlotValuePid = 0x0122;

/// Two counters of one section: the first ends its line, the second does not.
wxString RdmCounterPairText(const tsRdmLibDevice* type, std::uint16_t firstPid,
                            const char* firstUnknown, const char* firstKnown, std::int32_t first,
                            std::uint16_t secondPid, const char* secondUnknown,
                            const char* secondKnown, std::int32_t second)
{
    // Both counters are tested on their own, so an unsupported one simply drops out. If only the
    // first is supported, the text still ends with its line break.
    wxString text;
    // Support can only be asked of the type record, so without one the result is empty rather than
    // a pair of unknown counters.
    if (type == nullptr)
    {
        return text;
    }
    if (type->IsSupported(firstPid))
    {
        // A count of -1 means not known and selects the placeholder text, while 0 is printed as a
        // real value. The known text is translated first and then used as the format, so a
        // translation must keep its single %d.
        text << (first == -1 ? wxGetTranslation(firstUnknown)
                             : wxString::Format(wxGetTranslation(firstKnown), first));
    }
    if (type->IsSupported(secondPid))
    {
        text << (second == -1 ? wxGetTranslation(secondUnknown)
                              : wxString::Format(wxGetTranslation(secondKnown), second));
    }
    return text;
}
} // namespace

wxString tsRdmDevice::GetUsageText() const
{
    // With both counters supported, 120 hours and power cycles of -1, this gives "Device Hours:
    // 120", a line break and then "Device Power Cycles: -" with its trailing blanks.
    return RdmCounterPairText(m_TypeRecord, TextDeviceHoursPid, "Device Hours: -         \n",
                              "Device Hours: %d\n", m_DeviceHours, TextPowerCyclesPid,
                              "Device Power Cycles: -         ", "Device Power Cycles: %d",
                              m_DevicePowerCycles);
}

wxString tsRdmDevice::GetLampText() const
{
    return RdmCounterPairText(m_TypeRecord, TextLampHoursPid, "Lamp Hours: -         \n",
                              "Lamp Hours: %d\n", m_LampHours, TextLampStrikesPid,
                              "Lamp Strikes: -         ", "Lamp Strikes: %d", m_LampStrikes);
}

wxString tsRdmDevice::GetSensorText() const
{
    wxString text = wxGetTranslation("Last Update: ");
    text << m_SensorsProperty.GetReadingTime() << "\n\n";
    for (std::size_t i = 0; i < m_SensorsProperty.GetValueCount(); ++i)
    {
        // The break goes before each sensor except the first, so the list has no trailing newline.
        // With no sensors, only the update time and the blank line remain.
        if (i > 0)
        {
            text << "\n";
        }
        text << m_SensorsProperty.GetSensorName(i) << ": " << m_SensorsProperty.GetReadingText(i);
    }
    return text;
}

wxString tsRdmDevice::GetSlotText() const
{
    wxString text;
    if (m_TypeRecord == nullptr)
    {
        return text;
    }
    // Support for default values belongs to the device type, not to a slot, so one query before
    // the loop is enough.
    const bool defaults = m_TypeRecord->IsSupported(TextDefaultSlotValuePid);
    for (const tsRdmSlot& slot : m_TypeRecord->m_Slots)
    {
        // Offsets count from 0 but are shown from 1, so offset 0 prints as "1:".
        text << wxString::Format("%d:\t", slot.offset + 1);
        // A slot's own description takes precedence. The table names for its label id and type are
        // only the fallback, and an empty type name also drops the comma.
        if (!slot.description.empty())
        {
            text << slot.description;
        }
        else
        {
            text << GetRdmSlotIdName(slot.slotLabelId);
            const wxString typeName = GetRdmSlotTypeName(slot.slotType);
            if (!typeName.empty())
            {
                text << ", " << typeName;
            }
        }
        // Here -1 marks a slot without a default, so a default of 0 is still shown as " (0)".
        if (defaults && slot.defaultValue != -1)
        {
            text << wxString::Format(" (%d)", slot.defaultValue);
        }
        text << "\n";
    }
    return text;
}

wxString tsRdmDevice::GetStatusMessageText() const
{
    if (!m_HasStatusMessage)
    {
        return "-";
    }
    wxString text;
    // The type only chooses the prefix. Each cleared type is its active counterpart plus 0x10, for
    // example 0x03 and 0x13 for a warning.
    switch (m_StatusType)
    {
    case 0x00:
        break;
    case 0x02:
        text = "Advisory: ";
        break;
    case 0x03:
        text = "Warning: ";
        break;
    case 0x04:
        text = "Error: ";
        break;
    case 0x12:
        text = "Advisory Cleared: ";
        break;
    case 0x13:
        text = "Warning Cleared: ";
        break;
    case 0x14:
        text = "Error Cleared: ";
        break;
    default:
        // An unlisted type replaces just the prefix, and the message text is still appended below.
        text = "-";
        break;
    }
    const wxString description =
        DecodeRdmText(m_StatusDescription.data(), m_StatusDescription.size());
    // Text held for the status wins over the lookup by message id.
    if (!description.empty())
    {
        text << description;
    }
    else if (m_StatusMessageId >= 0x8000)
    {
        text << "Unknow";
    }
    else
    {
        text << GetRdmStatusMessageText(m_StatusMessageId, m_StatusData1, m_StatusData2, this);
    }
    return text;
}
