#pragma once
// The manufacturer-specific parameter library: per manufacturer, per parameter, the fields of
// its GET and SET requests and responses, read from "ManufacturerSpecificPIDs.xml" beside the
// fixture library one manufacturer at a time, on first demand, and kept until exit. Also
// EncodeRdmFieldValue, which turns one field's value text into parameter data bytes.
// User-interface thread only (answers reach devices there).
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <wx/string.h>

#include "TessraObjects/Rdm/tsRdmLibDevice.h"

class wxXmlNode;

/// One field of a message.
struct tsRdmLibManSpecificParameterField
{
    std::int32_t type = 0;
    std::int32_t rangeMinimum = -1;
    std::int32_t rangeMaximum = -1;
    std::int32_t maximumSize = -1;
    std::int32_t minimumSize = -1;
    std::int32_t multiplier = 0;
    wxString name;
    std::vector<std::int32_t> labelValues;
    std::vector<wxString> labelNames;
};
using tsRdmLibManSpecificParameterFieldList = std::vector<tsRdmLibManSpecificParameterField>;

/// One parameter; an empty message element stands for one field of type 0.
struct tsRdmLibManSpecificParameter
{
    std::int32_t pid = 0;
    wxString name;
    std::int32_t getSubDeviceRange = 0;
    std::int32_t setSubDeviceRange = 0;
    tsRdmLibManSpecificParameterFieldList getRequest;
    tsRdmLibManSpecificParameterFieldList getResponse;
    tsRdmLibManSpecificParameterFieldList setRequest;
    tsRdmLibManSpecificParameterFieldList setResponse;
};

/// One manufacturer; owns its parameters (kept in file order, never moved once loaded).
struct tsRdmLibManSpecific
{
    wxString name;
    std::int32_t manufacturerId = 0;
    std::vector<std::unique_ptr<tsRdmLibManSpecificParameter>> parameters;
};

/// RDM data type codes, as the file, PARAMETER_DESCRIPTION and the dialogs number them.
namespace tsRdmDataType
{
constexpr int NotDefined = 0;
constexpr int BitField = 1;
constexpr int Ascii = 2;
constexpr int UnsignedByte = 3;
constexpr int SignedByte = 4;
constexpr int UnsignedWord = 5;
constexpr int SignedWord = 6;
constexpr int UnsignedDWord = 7;
constexpr int SignedDWord = 8;
} // namespace tsRdmDataType

/// "LED Mode" -> "Led_mode".
wxString NormalisePidName(const wxString& text);
/// The code of a "Type" word; 0 for any other.
int RdmDataTypeOfWord(const wxString& word);
/// Lenient decimal: leading blanks, a sign, digits up to the first other character; no digits
/// read as 0, values beyond 32 bits as the nearest limit.
std::int32_t ReadLenientNumber(const wxString& text);

/// "ManufacturerSpecificPIDs.xml" in the folder of the fixture library's main file.
wxString ManufacturerPidLibraryPath(const wxString& fixtureLibraryLocation);
/// The manufacturer's entry from the file at the path, or none (traces say why).
std::unique_ptr<tsRdmLibManSpecific> LoadManufacturerPidLibrary(const wxString& path,
                                                                std::uint16_t manufacturerId);
void ReadManufacturerPids(tsRdmLibManSpecific& entry, const wxXmlNode& element);
void ReadManufacturerPid(tsRdmLibManSpecificParameter& parameter, const wxXmlNode& element);
void ReadPidFields(tsRdmLibManSpecificParameterField& field, const wxXmlNode& element);

/// Writes the value of one field into data (sized to the record's PDL size) and advances the
/// data length. The value goes at the running data length; a caller that starts at length 0
/// with an index above 0 (one element of an array) places it at index x width. Wrong data is
/// told through the message sink and gives false; an out-of-range value is told and written.
bool EncodeRdmFieldValue(const tsRdmManuafacturerSpecificPid& record, const wxString& text,
                         std::int32_t index, std::uint8_t* data, std::int32_t& dataLength,
                         int dataType);

/// The library holder that the device types ask: loads each manufacturer once and remembers
/// the ones the file lacks. The file's folder is read from the settings at each first load.
class tsRdmPidLibrary : public tsRdmManufacturerLibrary
{
public:
    /// The library of the running program (the default of gRdmLibDeviceList).
    static tsRdmPidLibrary& Get();

    void FindManufacturer(std::uint16_t manufacturerId) override;
    const tsRdmLibManSpecificParameter* FindManufacturerPid(std::uint16_t manufacturerId,
                                                            std::uint16_t pid) override;
    std::optional<std::vector<std::uint8_t>> EncodeSet(const tsRdmManuafacturerSpecificPid& record,
                                                       const wxString& text) override;

    const tsRdmLibManSpecific* Find(std::uint16_t manufacturerId);
    /// Where the file is looked for; empty: beside the fixture library setting.
    void SetPathOverride(const wxString& path) { m_PathOverride = path; }
    /// How many times the file was read (one per manufacturer asked for the first time).
    int GetLoadCount() const { return m_Loads; }
    /// Forgets everything loaded (tests only; the program keeps entries until exit).
    void Reset();

private:
    std::vector<std::unique_ptr<tsRdmLibManSpecific>> m_Entries;
    std::vector<std::uint16_t> m_Missing;
    wxString m_PathOverride;
    int m_Loads = 0;
};
