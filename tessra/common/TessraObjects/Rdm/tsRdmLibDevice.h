#pragma once
// What every RDM device of one type shares (labels, supported parameters, personalities,
// slots, sensors, curves, lock states, manufacturer-specific parameters), kept once in
// gRdmLibDeviceList and filled by one device of the type. Types are keyed by manufacturer,
// model, software version, current personality and whether the devices are sub-devices.
// User-interface thread only.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include <wx/arrstr.h>
#include <wx/propgrid/property.h>
#include <wx/string.h>

#include "Object/kbMultiProperty.h"

class tsRdmDevice;
struct tsRdmLibManSpecificParameter;

struct tsRdmSlot
{
    wxString description;
    std::uint16_t offset = 0;
    std::uint8_t slotType = 0;
    std::uint16_t slotLabelId = 0;
    std::int32_t defaultValue = -1;
};

struct tsRdmSensor
{
    wxString description;
    std::uint8_t number = 0;
    std::uint8_t type = 0;
    std::uint8_t unit = 0;
    std::uint8_t prefix = 0;
    std::int16_t rangeMinimum = -32768;
    std::int16_t rangeMaximum = 32767;
    std::int16_t normalMinimum = -32768;
    std::int16_t normalMaximum = 32767;
    std::uint8_t recordedValueSupport = 0;
};

/// A type's record of one manufacturer-specific parameter: what PARAMETER_DESCRIPTION said,
/// and the parameter library's description of it (none when the library has none).
struct tsRdmManuafacturerSpecificPid
{
    std::uint16_t pid = 0;
    wxString description;
    std::uint8_t pdlSize = 0;
    std::uint8_t dataType = 0;
    std::uint8_t commandClass = 0;
    std::uint8_t type = 0;
    std::uint8_t unit = 0;
    std::uint8_t prefix = 0;
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    std::int32_t defaultValue = 0;
    /// Shared with the library, which keeps it until exit.
    const tsRdmLibManSpecificParameter* libraryDescription = nullptr;
};

/// The manufacturer-specific parameter library, as the device code uses it. The program's
/// library (tsRdmPidLibrary) is the default; tests may install another.
class tsRdmManufacturerLibrary
{
public:
    virtual ~tsRdmManufacturerLibrary() = default;
    /// Loads the manufacturer's descriptions on first use.
    virtual void FindManufacturer(std::uint16_t manufacturerId) = 0;
    virtual const tsRdmLibManSpecificParameter* FindManufacturerPid(std::uint16_t manufacturerId,
                                                                    std::uint16_t pid) = 0;
    /// The SET data for the parameter from a value text; none when a field refuses it.
    virtual std::optional<std::vector<std::uint8_t>> EncodeSet(
        const tsRdmManuafacturerSpecificPid& record, const wxString& text) = 0;
};

class tsRdmLibDevice
{
public:
    const tsRdmSensor* GetSensor(std::uint8_t index) const;
    wxArrayString GetSensorNames() const;
    /// The sensors' descriptions as one list the devices of the type share (each device
    /// took a copy of its own before); made again when the sensors changed since.
    /// User-interface thread only.
    const kbSubNames& GetSensorNameList() const;
    tsRdmSlot* FindSlot(std::uint16_t offset);
    tsRdmManuafacturerSpecificPid* FindManufacturerSpecificPid(std::uint16_t pid);
    /// Position of the PID in m_SupportedParameters, or -1.
    int FindSupported(std::uint32_t pid) const;
    bool IsSupported(std::uint32_t pid) const { return FindSupported(pid) >= 0; }
    /// Marks the PID's position as answered (positions past the mask are kept apart).
    void MarkReceived(std::uint32_t pid);
    bool IsReceived(std::uint32_t pid) const;
    void ClearReceived();
    /// Takes a device out of m_Devices, keeping the others' order.
    void ForgetDevice(const tsRdmDevice* device);

    bool m_PersonalitiesComplete = false;
    std::int32_t m_SupportedRead = 0;
    std::vector<tsRdmSlot> m_Slots;
    std::vector<tsRdmSensor> m_Sensors;
    /// What GetSensorNameList last made.
    mutable kbSubNames m_SensorNameList;
    wxPGChoices m_PersonalityChoices;
    wxPGChoices m_CurveChoices;
    wxArrayString m_PersonalityNames;
    std::vector<std::int32_t> m_PersonalityFootprints;
    std::vector<std::uint32_t> m_SupportedParameters;
    wxArrayString m_LockStateNames;
    std::uint8_t m_Personality = 0;
    std::uint8_t m_PersonalityCount = 0;
    std::uint16_t m_Footprint = 0;
    std::uint16_t m_DeviceModelId = 0;
    std::uint32_t m_SoftwareVersionId = 0;
    std::uint16_t m_ManufacturerId = 0;
    std::uint16_t m_ProductCategory = 0;
    tsRdmDevice* m_FillingDevice = nullptr;
    /// In the order the devices took the record. A deque: devices go in about the order they
    /// came (a show's end deletes 60,000 of one type), and the front goes without moving the
    /// rest.
    std::deque<tsRdmDevice*> m_Devices;
    wxString m_ManufacturerLabel;
    wxString m_ModelDescription;
    wxString m_SoftwareVersionLabel;
    std::uint64_t m_ReceivedMask = 0;
    /// Answered positions from 64 on, which the mask cannot hold.
    std::vector<bool> m_ReceivedBeyondMask;
    std::vector<tsRdmManuafacturerSpecificPid> m_ManufacturerSpecificPids;
    bool m_IsSubDevice = false;
};

class tsRdmLibDeviceList
{
public:
    /// The record of the keys (and the device's sub-device flag), made when there is none;
    /// the device is listed in it once, and leaves the record it had before.
    tsRdmLibDevice* FindOrAddType(tsRdmDevice* device, std::uint16_t manufacturerId,
                                  std::uint16_t deviceModelId, std::uint32_t softwareVersionId,
                                  std::uint8_t personality);
    /// Deletes every record; the devices that used them lose their record.
    void Clear();
    std::size_t GetCount() const { return m_Types.size(); }
    const std::vector<std::unique_ptr<tsRdmLibDevice>>& GetTypes() const { return m_Types; }

    void FindManufacturer(std::uint16_t manufacturerId);
    const tsRdmLibManSpecificParameter* FindManufacturerPid(std::uint16_t manufacturerId,
                                                            std::uint16_t pid);
    /// Not owned; null restores the program's library.
    void SetManufacturerLibrary(tsRdmManufacturerLibrary* library) { m_Library = library; }
    tsRdmManufacturerLibrary* GetManufacturerLibrary() const;

private:
    std::vector<std::unique_ptr<tsRdmLibDevice>> m_Types;
    tsRdmManufacturerLibrary* m_Library = nullptr;
};

extern tsRdmLibDeviceList gRdmLibDeviceList;
