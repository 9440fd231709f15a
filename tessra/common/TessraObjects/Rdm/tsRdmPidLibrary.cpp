/*
 * Reads descriptions of manufacturer-specific RDM parameters from an XML file and turns typed text
 * into the bytes of a SET request. Find is the centre: it answers from the loaded entries or the
 * list of missing manufacturers, and otherwise has the file parsed and remembers the outcome. The
 * readers below it go down the XML level by level, from manufacturer to parameter to message
 * field. EncodeSet walks the SET fields of a description and lets EncodeRdmFieldValue check and
 * place each value, with the running data length carried from field to field.
 */
#include "TessraObjects/Rdm/tsRdmPidLibrary.h"

#include <algorithm>
#include <limits>
#include <span>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/xml/xml.h>

#include "Dialog/kbMessageSink.h"
#include "Object/kbObject.h"
#include "Protocol/tsRdmMessage.h"
#include "Protocol/tsRdmParameterCodec.h"
#include "Settings/tsSettings.h"

namespace
{
const wxString PidLibraryFileName = "ManufacturerSpecificPIDs.xml";

struct PidTypeWord
{
    const char* word;
    int code;
};
constexpr PidTypeWord PidTypeWords[] = {
    {"BOOL", tsRdmDataType::BitField},        {"STRING", tsRdmDataType::Ascii},
    {"UINT8", tsRdmDataType::UnsignedByte},   {"INT8", tsRdmDataType::SignedByte},
    {"UINT16", tsRdmDataType::UnsignedWord},  {"INT16", tsRdmDataType::SignedWord},
    {"UINT32", tsRdmDataType::UnsignedDWord}, {"INT32", tsRdmDataType::SignedDWord},
};

// The position in this table is the value stored for a sub-device range, so the order matters:
// ROOT_DEVICE is 0 and ONLY_SUBDEVICES is 3.
constexpr const char* PidRangeWords[] = {"ROOT_DEVICE", "ROOT_OR_SUBDEVICE",
                                         "ROOT_OR_ALL_SUBDEVICE", "ONLY_SUBDEVICES"};

void PidReadRange(const wxString& text, std::int32_t& range)
{
    // A missing attribute arrives as empty text. Both that and an unknown word leave the range as
    // it was, which for a new parameter is 0, the same as ROOT_DEVICE.
    if (text.empty())
    {
        return;
    }
    for (std::size_t i = 0; i < std::size(PidRangeWords); ++i)
    {
        if (text == PidRangeWords[i])
        {
            range = static_cast<std::int32_t>(i);
            return;
        }
    }
}

bool PidIsBlank(wxUniChar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

/// A strict decimal: leading blanks, a sign, at least one digit, nothing after. The value is
/// the signed magnitude; false when it lies beyond 32 bits either way.
bool PidReadStrictNumber(const wxString& text, std::int64_t& value)
{
    std::size_t at = 0;
    while (at < text.length() && PidIsBlank(text[at]))
    {
        ++at;
    }
    bool negative = false;
    if (at < text.length() && (text[at] == '-' || text[at] == '+'))
    {
        negative = text[at] == '-';
        ++at;
    }
    const std::size_t first = at;
    std::int64_t magnitude = 0;
    while (at < text.length() && text[at] >= '0' && text[at] <= '9')
    {
        magnitude = magnitude * 10 + (text[at].GetValue() - '0');
        // Testing after each digit keeps the sum far inside 64 bits however long the text is.
        // 4294967295 passes, 4294967296 stops here, and the caller's value stays untouched.
        if (magnitude > 0xFFFFFFFFLL)
        {
            return false;
        }
        ++at;
    }
    // Refuses text without digits, such as "" or "-", and text with anything after them, such as
    // "12 " or "1.5".
    if (at == first || at != text.length())
    {
        return false;
    }
    value = negative ? -magnitude : magnitude;
    return true;
}

// The limits of one integer type, its size in bytes and the message shown when a text breaks them.
struct PidNumberRule
{
    bool isSigned;
    std::int64_t low;
    std::int64_t high;
    std::size_t width;
    const char* wrong;
};

const PidNumberRule* PidRuleOf(int dataType)
{
    // The rows must follow the order of the type codes, because the code less UnsignedByte is the
    // index. SignedWord, for example, is 6 - 3 = 3 and gets the row from -32768 to 32767.
    static const PidNumberRule rules[] = {
        {false, 0, 255, 1, "Wrong Data. Data should range from 0 to 255."},
        {true, -128, 127, 1, "Wrong Data. Data should range from -128 to 127."},
        {false, 0, 65535, 2, "Wrong Data. Data should range from 0 to 65535."},
        {true, -32768, 32767, 2, "Wrong Data. Data should range from -32768 to 32767."},
        {false, 0, 4294967295LL, 4, "Wrong Data. Data should range from 0 to 4294967295."},
        {true, -2147483648LL, 2147483647LL, 4,
         "Wrong Data. Data should range from -2147483648 to 2147483647."},
    };
    // The codes for no type, bit field and text have no number rule and give null, as does a code
    // above SignedDWord.
    if (dataType < tsRdmDataType::UnsignedByte || dataType > tsRdmDataType::SignedDWord)
    {
        return nullptr;
    }
    return &rules[dataType - tsRdmDataType::UnsignedByte];
}

wxString PidCaption(const tsRdmManuafacturerSpecificPid& record)
{
    // The library's name is preferred; a record without a library description shows its own text.
    // The PID follows as at least four hexadecimal digits.
    const wxString name =
        record.libraryDescription != nullptr ? record.libraryDescription->name : record.description;
    return name + wxString::Format(": %04X", record.pid);
}

void PidTell(const tsRdmManuafacturerSpecificPid& record, const wxString& text)
{
    kbShowMessage(text, PidCaption(record), wxOK | wxCENTRE);
}

/// Where the next value goes: the running length, or index x width for the first value of
/// an element past the start.
std::size_t PidPlaceOf(std::int32_t index, std::int32_t dataLength, std::size_t width)
{
    // The index counts only while nothing has been written. With width 2, index 3 and length 0 the
    // value goes to byte 6; the length then becomes 8, and the next value goes to byte 8 whatever
    // its index.
    if (dataLength > 0 || index <= 0)
    {
        return static_cast<std::size_t>(std::max(dataLength, 0));
    }
    return static_cast<std::size_t>(index) * width;
}

bool PidFitsOrTell(const tsRdmManuafacturerSpecificPid& record, std::size_t place,
                   std::size_t width)
{
    // The value may end exactly at the last data byte: place 2 with width 2 fits a size of 4,
    // place 3 does not.
    if (place + width <= record.pdlSize)
    {
        return true;
    }
    PidTell(record, wxString::Format("Wrong Data. The value does not fit the %u data bytes of "
                                     "this parameter.",
                                     static_cast<unsigned>(record.pdlSize)));
    return false;
}
} // namespace

wxString NormalisePidName(const wxString& text)
{
    wxString name = text;
    name.Replace(" ", "_");
    if (name.empty())
    {
        return name;
    }
    return name.Left(1).Upper() + name.Mid(1).Lower();
}

int RdmDataTypeOfWord(const wxString& word)
{
    for (const PidTypeWord& t : PidTypeWords)
    {
        if (word == t.word)
        {
            return t.code;
        }
    }
    return tsRdmDataType::NotDefined;
}

std::int32_t ReadLenientNumber(const wxString& text)
{
    std::size_t at = 0;
    while (at < text.length() && PidIsBlank(text[at]))
    {
        ++at;
    }
    bool negative = false;
    if (at < text.length() && (text[at] == '-' || text[at] == '+'))
    {
        negative = text[at] == '-';
        ++at;
    }
    std::int64_t value = 0;
    // The cap is 2147483648, one above the largest positive result, so that a negative text can
    // still reach -2147483648. Holding the value at the cap after each digit also keeps long texts
    // from overflowing 64 bits.
    constexpr std::int64_t Cap = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    while (at < text.length() && text[at] >= '0' && text[at] <= '9')
    {
        value = std::min(value * 10 + (text[at].GetValue() - '0'), Cap);
        ++at;
    }
    if (negative)
    {
        value = -value;
    }
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

wxString ManufacturerPidLibraryPath(const wxString& fixtureLibraryLocation)
{
    if (fixtureLibraryLocation.empty())
    {
        return wxString();
    }
    // Joined plainly: a setting is no place for environment expansion.
    wxFileName file(fixtureLibraryLocation);
    // A relative setting is resolved against the current working directory. GetPath then drops the
    // file name and keeps the closing separator, so "/a/lib/main.xml" leads to
    // "/a/lib/ManufacturerSpecificPIDs.xml".
    file.MakeAbsolute();
    return file.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR) + PidLibraryFileName;
}

// Parses the whole file on each call but converts only the wanted manufacturer, which is why Find
// keeps the result. A null return covers a missing file, unreadable XML, a wrong root and an
// unlisted manufacturer alike.
std::unique_ptr<tsRdmLibManSpecific> LoadManufacturerPidLibrary(const wxString& path,
                                                                std::uint16_t manufacturerId)
{
    if (path.empty() || !wxFileName::FileExists(path))
    {
        DebugPrint("Could not find ManufacturerSpecificPIDs.xml\n");
        return nullptr;
    }
    wxXmlDocument document;
    {
        // Holds back wxWidgets' own log messages until the block ends, so a file that fails to
        // parse leaves only the trace below.
        wxLogNull quiet;
        if (!document.Load(path, "UTF-8") || document.GetRoot() == nullptr)
        {
            DebugPrint("Could not load ManufacturerSpecificPIDs.xml\n");
            return nullptr;
        }
    }
    const wxXmlNode* root = document.GetRoot();
    if (root->GetName() != "ManufacturerPIDs")
    {
        DebugPrint("Incorrect Root name\n");
        return nullptr;
    }
    DebugPrint("Manufacturer Specific PIDs version: " + root->GetAttribute("version") + "\n");
    // The ID is compared as text, not as a number: 1234 matches "1234" but not "01234" or a
    // hexadecimal form.
    const wxString wanted = wxString::Format("%d", static_cast<int>(manufacturerId));
    for (const wxXmlNode* child = root->GetChildren(); child != nullptr; child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != "Manufacturer")
        {
            continue;
        }
        // The first match ends the search, so a second element with the same ID is not read.
        if (child->GetAttribute("ID") == wanted)
        {
            DebugPrint("Found Manufacturer: " + child->GetAttribute("Name") + "\n");
            auto entry = std::make_unique<tsRdmLibManSpecific>();
            ReadManufacturerPids(*entry, *child);
            return entry;
        }
    }
    return nullptr;
}

void ReadManufacturerPids(tsRdmLibManSpecific& entry, const wxXmlNode& element)
{
    entry.name = element.GetAttribute("Name");
    entry.manufacturerId = ReadLenientNumber(element.GetAttribute("ID"));
    for (const wxXmlNode* child = element.GetChildren(); child != nullptr; child = child->GetNext())
    {
        auto parameter = std::make_unique<tsRdmLibManSpecificParameter>();
        ReadManufacturerPid(*parameter, *child);
        DebugPrint(wxString::Format("Added PID: %d\n", parameter->pid));
        entry.parameters.push_back(std::move(parameter));
    }
}

void ReadManufacturerPid(tsRdmLibManSpecificParameter& parameter, const wxXmlNode& element)
{
    // The PID must be written in decimal. The reader stops at the first character that is not a
    // digit, so "32769" gives 32769 while "0x8001" would give 0.
    parameter.pid = ReadLenientNumber(element.GetAttribute("Value"));
    parameter.name = NormalisePidName(element.GetAttribute("Name"));
    PidReadRange(element.GetAttribute("GetSubDeviceRange"), parameter.getSubDeviceRange);
    PidReadRange(element.GetAttribute("SetSubDeviceRange"), parameter.setSubDeviceRange);
    for (const wxXmlNode* message = element.GetChildren(); message != nullptr;
         message = message->GetNext())
    {
        // Stays null for comments, text and unknown element names, which are then skipped.
        tsRdmLibManSpecificParameterFieldList* list = nullptr;
        const wxString name = message->GetName();
        if (message->GetType() == wxXML_ELEMENT_NODE)
        {
            if (name == "GetRequest")
            {
                list = &parameter.getRequest;
            }
            else if (name == "GetResponse")
            {
                list = &parameter.getResponse;
            }
            else if (name == "SetRequest")
            {
                list = &parameter.setRequest;
            }
            else if (name == "SetResponse")
            {
                list = &parameter.setResponse;
            }
        }
        if (list == nullptr)
        {
            continue;
        }
        if (message->GetChildren() == nullptr)
        {
            // This default field has type NotDefined. EncodeSet meets it in a SET request and
            // answers with an empty byte vector, meaning a request without data.
            list->emplace_back();
            continue;
        }
        for (const wxXmlNode* f = message->GetChildren(); f != nullptr; f = f->GetNext())
        {
            tsRdmLibManSpecificParameterField field;
            ReadPidFields(field, *f);
            list->push_back(std::move(field));
        }
    }
}

void ReadPidFields(tsRdmLibManSpecificParameterField& field, const wxXmlNode& element)
{
    field.type = RdmDataTypeOfWord(element.GetAttribute("Type"));
    // An unknown type word ends the reading here, so the field keeps its defaults and has no name,
    // sizes, range or labels.
    if (field.type == tsRdmDataType::NotDefined)
    {
        return;
    }
    field.name = NormalisePidName(element.GetAttribute("Name"));
    const struct
    {
        const char* attribute;
        std::int32_t* value;
    } numbers[] = {{"Max_Size", &field.maximumSize},
                   {"Min_Size", &field.minimumSize},
                   {"Multiplier", &field.multiplier}};
    for (const auto& n : numbers)
    {
        // The test is needed because an absent attribute would read as 0 and overwrite the
        // default, which is -1 for the two sizes.
        if (element.HasAttribute(n.attribute))
        {
            *n.value = ReadLenientNumber(element.GetAttribute(n.attribute));
        }
    }
    for (const wxXmlNode* child = element.GetChildren(); child != nullptr; child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE)
        {
            continue;
        }
        if (child->GetName() == "Label")
        {
            // Values and names are parallel lists: both grow together, and the same index in each
            // belongs to one label.
            field.labelValues.push_back(ReadLenientNumber(child->GetAttribute("Value")));
            field.labelNames.push_back(NormalisePidName(child->GetAttribute("Name")));
        }
        else if (child->GetName() == "Range")
        {
            // Each bound is read by itself, so a missing one keeps its earlier value, at first -1.
            // With several Range elements the last bound given wins.
            if (child->HasAttribute("Min"))
            {
                field.rangeMinimum = ReadLenientNumber(child->GetAttribute("Min"));
            }
            if (child->HasAttribute("Max"))
            {
                field.rangeMaximum = ReadLenientNumber(child->GetAttribute("Max"));
            }
        }
    }
}

bool EncodeRdmFieldValue(const tsRdmManuafacturerSpecificPid& record, const wxString& text,
                         std::int32_t index, std::uint8_t* data, std::int32_t& dataLength,
                         int dataType)
{
    // A field without a type succeeds and sets the running length back to 0, which gives up the
    // bytes counted so far.
    if (dataType == tsRdmDataType::NotDefined)
    {
        dataLength = 0;
        return true;
    }
    if (dataType == tsRdmDataType::Ascii)
    {
        const std::size_t place = PidPlaceOf(index, dataLength, 1);
        // A width of 0 asks only that the place is not past the end. Without this the subtraction
        // below could wrap to a huge unsigned number; a place exactly at the end leaves no room
        // and writes no bytes.
        if (!PidFitsOrTell(record, place, 0))
        {
            return false;
        }
        const std::size_t room = record.pdlSize - place;
        // At most PDL size characters, and never a character cut in half at the end.
        const wxString cut = text.Left(record.pdlSize);
        const wxScopedCharBuffer utf8 = cut.utf8_str();
        std::size_t count = std::min(utf8.length(), room);
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back until the
        // first byte left out starts one. With room for 4 bytes, "abcé" takes 5; the cut at 4
        // falls inside "é" and moves to 3, leaving "abc". Text that fits whole is not shortened.
        while (count > 0 && count < utf8.length() &&
               (static_cast<unsigned char>(utf8.data()[count]) & 0xC0) == 0x80)
        {
            --count;
        }
        std::copy_n(reinterpret_cast<const std::uint8_t*>(utf8.data()), count, data + place);
        dataLength = static_cast<std::int32_t>(place + count);
        return true;
    }
    if (dataType == tsRdmDataType::BitField)
    {
        // Only these exact texts pass; blanks, a sign or "true" are refused. The value takes a
        // whole byte.
        if (text != "0" && text != "1")
        {
            PidTell(record, "Wrong Data. Data should be 1 or 0.");
            return false;
        }
        const std::size_t place = PidPlaceOf(index, dataLength, 1);
        if (!PidFitsOrTell(record, place, 1))
        {
            return false;
        }
        tsRdmParameterCodec::WriteNumber(std::span(data, record.pdlSize), place, 1,
                                         text == "1" ? 1 : 0);
        dataLength = static_cast<std::int32_t>(place + 1);
        return true;
    }
    const PidNumberRule* rule = PidRuleOf(dataType);
    if (rule == nullptr)
    {
        PidTell(record, "Cannot send data, the Data Type is not defined.");
        return false;
    }
    std::int64_t value = 0;
    if (!PidReadStrictNumber(text, value))
    {
        PidTell(record, rule->wrong);
        return false;
    }
    // For example, "-1" becomes 4294967295, which a UINT32 accepts and the range test below
    // refuses for a UINT8.
    if (!rule->isSigned && value < 0)
    {
        // An unsigned text with a minus reads as the two's complement of its magnitude.
        value += 0x100000000LL;
    }
    // The limits of the type are firm: a value outside them would not fit its width, so nothing is
    // written and the length stays as it was.
    if (value < rule->low || value > rule->high)
    {
        PidTell(record, rule->wrong);
        return false;
    }
    const std::size_t place = PidPlaceOf(index, dataLength, rule->width);
    if (!PidFitsOrTell(record, place, rule->width))
    {
        return false;
    }
    // The record's limits are signed numbers. For an unsigned type the same 32 bits are read
    // without sign, so a stored maximum of -1 means 4294967295 and not an impossible upper limit.
    const std::int64_t low = rule->isSigned
                                 ? std::int64_t{record.minimum}
                                 : std::int64_t{static_cast<std::uint32_t>(record.minimum)};
    const std::int64_t high = rule->isSigned
                                  ? std::int64_t{record.maximum}
                                  : std::int64_t{static_cast<std::uint32_t>(record.maximum)};
    // There is no return in this branch: with a record maximum of 100, a UINT8 value of 200 is
    // reported and still encoded.
    if (value > high || value < low)
    {
        PidTell(record, wxString::Format("%d is Out of Range. Data should range from %d to %d.",
                                         static_cast<int>(value), record.minimum, record.maximum));
    }
    // Keeps the low 32 bits, which turns a negative value into its two's complement: -2 becomes
    // 0xFFFFFFFE.
    const auto bits = static_cast<std::uint32_t>(value & 0xFFFFFFFFLL);
    tsRdmParameterCodec::WriteNumber(std::span(data, record.pdlSize), place, rule->width, bits);
    dataLength = static_cast<std::int32_t>(place + rule->width);
    return true;
}

tsRdmPidLibrary& tsRdmPidLibrary::Get()
{
    static tsRdmPidLibrary library;
    return library;
}

const tsRdmLibManSpecific* tsRdmPidLibrary::Find(std::uint16_t manufacturerId)
{
    // Known failures are looked up first, so a manufacturer without an entry does not cause the
    // file to be parsed at each question.
    if (std::find(m_Missing.begin(), m_Missing.end(), manufacturerId) != m_Missing.end())
    {
        return nullptr;
    }
    for (const auto& entry : m_Entries)
    {
        if (entry->manufacturerId == manufacturerId)
        {
            return entry.get();
        }
    }
    ++m_Loads;
    // The path is worked out only when a load is due. A later change of the setting or override
    // therefore affects manufacturers not yet asked for, not those already loaded or noted as
    // missing.
    const wxString path = !m_PathOverride.empty()
                              ? m_PathOverride
                              : ManufacturerPidLibraryPath(gSettings.FixtureLibraryLocation);
    std::unique_ptr<tsRdmLibManSpecific> entry = LoadManufacturerPidLibrary(path, manufacturerId);
    if (!entry)
    {
        // Every kind of failed load ends up here, an absent file included. The manufacturer then
        // stays missing until Reset, even if the file appears in the meantime.
        m_Missing.push_back(manufacturerId);
        return nullptr;
    }
    // The list holds pointers to the entries, so an address returned earlier stays valid when the
    // list grows.
    m_Entries.push_back(std::move(entry));
    return m_Entries.back().get();
}

void tsRdmPidLibrary::FindManufacturer(std::uint16_t manufacturerId)
{
    // Called for its effect alone: it loads the entry or notes it as missing, so that later
    // lookups need no file access.
    Find(manufacturerId);
}

const tsRdmLibManSpecificParameter*
tsRdmPidLibrary::FindManufacturerPid(std::uint16_t manufacturerId, std::uint16_t pid)
{
    const tsRdmLibManSpecific* entry = Find(manufacturerId);
    if (entry == nullptr)
    {
        return nullptr;
    }
    for (const auto& parameter : entry->parameters)
    {
        // The first parameter with this PID wins. The stored number is 32 bits wide, so one that
        // is negative or above 65535 in the file matches no request.
        if (parameter->pid == pid)
        {
            return parameter.get();
        }
    }
    return nullptr;
}

std::optional<std::vector<std::uint8_t>>
tsRdmPidLibrary::EncodeSet(const tsRdmManuafacturerSpecificPid& record, const wxString& text)
{
    const tsRdmLibManSpecificParameter* description = record.libraryDescription;
    if (description == nullptr)
    {
        // No value means that nothing can be sent, here for lack of a description and below for a
        // refused text. An empty vector is a different answer: a valid request without data.
        return std::nullopt;
    }
    // The buffer needs the full PDL size, because EncodeRdmFieldValue checks its places against
    // that size and not against the vector. The unused end is cut off after the loop: a size of 4
    // with a single UINT16 field returns 2 bytes.
    std::vector<std::uint8_t> data(record.pdlSize, 0);
    std::int32_t length = 0;
    std::int32_t index = 0;
    for (const tsRdmLibManSpecificParameterField& field : description->setRequest)
    {
        // A field without a type makes the whole request empty, whatever earlier fields have
        // written.
        if (field.type == tsRdmDataType::NotDefined)
        {
            return std::vector<std::uint8_t>();
        }
        if (!EncodeRdmFieldValue(record, text, index, data.data(), length, field.type))
        {
            return std::nullopt;
        }
        ++index;
    }
    data.resize(static_cast<std::size_t>(length));
    return data;
}

void tsRdmPidLibrary::Reset()
{
    // Frees the entries, so pointers obtained from Find or FindManufacturerPid must not be used
    // afterwards. The path override is kept.
    m_Entries.clear();
    m_Missing.clear();
    m_Loads = 0;
}
