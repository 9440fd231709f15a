/*
 * Keeps one shared record per device type and, in each record, the list of devices that use it.
 * FindOrAddType is the way in: it searches by the keys, adds a record when none fits and moves the
 * device's listing over from its previous record. It does not set the device's own pointer, so the
 * caller must store the result before asking again, or the device would be listed twice. The
 * records also note which supported parameters have been answered, by position in
 * m_SupportedParameters. Manufacturer lookups are passed on to the library in use.
 */
#include "TessraObjects/Rdm/tsRdmLibDevice.h"

#include <algorithm>

#include "TessraObjects/Rdm/tsRdmPidLibrary.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"

tsRdmLibDeviceList gRdmLibDeviceList;

namespace
{
// The width of m_ReceivedMask: positions 0 to 63 live there, position 64 is element 0 of
// m_ReceivedBeyondMask.
constexpr std::size_t MaskBits = 64;
}

// index is the place in m_Sensors, not the sensor's number field. The pointer holds only until the
// vector changes.
const tsRdmSensor* tsRdmLibDevice::GetSensor(std::uint8_t index) const
{
    return index < m_Sensors.size() ? &m_Sensors[index] : nullptr;
}

wxArrayString tsRdmLibDevice::GetSensorNames() const
{
    wxArrayString names;
    for (const tsRdmSensor& sensor : m_Sensors)
    {
        names.Add(sensor.description);
    }
    return names;
}

const kbSubNames& tsRdmLibDevice::GetSensorNameList() const
{
    // The sizes are compared first because this form of std::equal reads as many names as there
    // are sensors and would run past a shorter list.
    const bool same =
        m_SensorNameList.size() == m_Sensors.size() &&
        std::equal(m_Sensors.begin(), m_Sensors.end(), m_SensorNameList.begin(),
                   [](const tsRdmSensor& sensor, const wxString& name)
                   { return sensor.description == name; });
    if (!same)
    {
        m_SensorNameList = GetSensorNames();
    }
    return m_SensorNameList;
}

tsRdmSlot* tsRdmLibDevice::FindSlot(std::uint16_t offset)
{
    const auto it = std::find_if(m_Slots.begin(), m_Slots.end(),
                                 [offset](const tsRdmSlot& slot) { return slot.offset == offset; });
    return it != m_Slots.end() ? &*it : nullptr;
}

tsRdmManuafacturerSpecificPid* tsRdmLibDevice::FindManufacturerSpecificPid(std::uint16_t pid)
{
    const auto it = std::find_if(m_ManufacturerSpecificPids.begin(),
                                 m_ManufacturerSpecificPids.end(),
                                 [pid](const tsRdmManuafacturerSpecificPid& r)
                                 { return r.pid == pid; });
    return it != m_ManufacturerSpecificPids.end() ? &*it : nullptr;
}

// The position doubles as the bit number for MarkReceived and IsReceived, so reordering the list
// after marks were set would hand them to other PIDs.
int tsRdmLibDevice::FindSupported(std::uint32_t pid) const
{
    const auto it = std::find(m_SupportedParameters.begin(), m_SupportedParameters.end(), pid);
    return it != m_SupportedParameters.end() ? static_cast<int>(it - m_SupportedParameters.begin())
                                             : -1;
}

void tsRdmLibDevice::MarkReceived(std::uint32_t pid)
{
    // A PID outside the list marks nothing: the list's own entries stay unanswered.
    const int position = FindSupported(pid);
    if (position < 0)
    {
        return;
    }
    const auto bit = static_cast<std::size_t>(position);
    if (bit < MaskBits)
    {
        m_ReceivedMask |= std::uint64_t{1} << bit;
        return;
    }
    // Grows only as far as needed: position 70 becomes element 6, so the vector is resized to 7
    // and the new elements start as unanswered.
    if (m_ReceivedBeyondMask.size() <= bit - MaskBits)
    {
        m_ReceivedBeyondMask.resize(bit - MaskBits + 1, false);
    }
    m_ReceivedBeyondMask[bit - MaskBits] = true;
}

bool tsRdmLibDevice::IsReceived(std::uint32_t pid) const
{
    const int position = FindSupported(pid);
    if (position < 0)
    {
        return false;
    }
    const auto bit = static_cast<std::size_t>(position);
    if (bit < MaskBits)
    {
        return (m_ReceivedMask >> bit) & 1U;
    }
    return bit - MaskBits < m_ReceivedBeyondMask.size() && m_ReceivedBeyondMask[bit - MaskBits];
}

void tsRdmLibDevice::ClearReceived()
{
    m_ReceivedMask = 0;
    m_ReceivedBeyondMask.clear();
}

tsRdmLibDevice* tsRdmLibDeviceList::FindOrAddType(tsRdmDevice* device,
                                                  std::uint16_t manufacturerId,
                                                  std::uint16_t deviceModelId,
                                                  std::uint32_t softwareVersionId,
                                                  std::uint8_t personality)
{
    // A null device counts as no sub-device and is not listed; the record is still found or made.
    const bool subDevice = device != nullptr && device->IsSubDevice();
    tsRdmLibDevice* found = nullptr;
    for (const auto& type : m_Types)
    {
        if (type->m_ManufacturerId == manufacturerId && type->m_DeviceModelId == deviceModelId &&
            type->m_SoftwareVersionId == softwareVersionId &&
            type->m_Personality == personality && type->m_IsSubDevice == subDevice)
        {
            found = type.get();
            break;
        }
    }
    if (found == nullptr)
    {
        auto type = std::make_unique<tsRdmLibDevice>();
        type->m_ManufacturerId = manufacturerId;
        type->m_DeviceModelId = deviceModelId;
        type->m_SoftwareVersionId = softwareVersionId;
        type->m_Personality = personality;
        type->m_IsSubDevice = subDevice;
        // Taken before the move, which leaves type empty. The record stays at this address when
        // m_Types grows, since the vector moves only the owning pointers.
        found = type.get();
        m_Types.push_back(std::move(type));
        FindManufacturer(manufacturerId);
    }
    if (device != nullptr)
    {
        tsRdmLibDevice* previous = device->GetTypeRecord();
        if (previous != nullptr && previous != found)
        {
            previous->ForgetDevice(device);
            // A device that leaves can no longer fill the old record, so the record must not go on
            // naming it.
            if (previous->m_FillingDevice == device)
            {
                previous->m_FillingDevice = nullptr;
            }
        }
        // A record lists exactly the devices that hold it (a device leaves its record's list
        // when it takes another or goes), so only a device new to the record is added: no
        // search of a list that a discovery fills with thousands.
        if (previous != found)
        {
            found->m_Devices.push_back(device);
        }
    }
    return found;
}

void tsRdmLibDevice::ForgetDevice(const tsRdmDevice* device)
{
    // Listed once (see Find): the first match is the only one.
    const auto at = std::find(m_Devices.begin(), m_Devices.end(), device);
    if (at != m_Devices.end())
    {
        m_Devices.erase(at);
    }
}

void tsRdmLibDeviceList::Clear()
{
    for (const auto& type : m_Types)
    {
        // The devices let go of their record before m_Types.clear() deletes it, or they would keep
        // dangling pointers. ForgetTypeRecord must not change m_Devices, which this loop is
        // walking.
        for (tsRdmDevice* device : type->m_Devices)
        {
            device->Engine().ForgetTypeRecord();
        }
    }
    m_Types.clear();
}

tsRdmManufacturerLibrary* tsRdmLibDeviceList::GetManufacturerLibrary() const
{
    // Chosen anew at each call, so a library set or reset by SetManufacturerLibrary counts from
    // the next lookup.
    return m_Library != nullptr ? m_Library : &tsRdmPidLibrary::Get();
}

void tsRdmLibDeviceList::FindManufacturer(std::uint16_t manufacturerId)
{
    GetManufacturerLibrary()->FindManufacturer(manufacturerId);
}

const tsRdmLibManSpecificParameter* tsRdmLibDeviceList::FindManufacturerPid(
    std::uint16_t manufacturerId, std::uint16_t pid)
{
    return GetManufacturerLibrary()->FindManufacturerPid(manufacturerId, pid);
}
