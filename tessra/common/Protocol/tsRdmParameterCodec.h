#pragma once
// The parameter data of RDM (E1.20) answers that the devices read, as plain structs in host
// order, and the few SET data the model sends. Every parser checks the data length against the
// parameter's fixed fields first: a short answer is refused and nothing is read from it. Lists
// are read record by record; an incomplete last record is left out. Texts are the bytes as sent
// up to the first NUL (responders send UTF-8 or, the older ones, Windows-1252: the reader of the
// text picks). Pure functions, no state.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

enum class tsRdmParameterError
{
    None,
    TooShort, ///< fewer data bytes than the parameter's fixed fields
};

/// DEVICE_INFO (0x0060).
struct tsRdmDeviceInfo
{
    std::uint16_t protocolVersion = 0;
    std::uint16_t deviceModelId = 0;
    std::uint16_t productCategory = 0;
    std::uint32_t softwareVersionId = 0;
    std::uint16_t footprint = 0;
    std::uint8_t personality = 0;
    std::uint8_t personalityCount = 0;
    std::uint16_t startAddress = 0; ///< 0xFFFF: the device has no address
    std::uint16_t subDeviceCount = 0;
    std::uint8_t sensorCount = 0;

    bool operator==(const tsRdmDeviceInfo&) const = default;
};

/// One record of STATUS_MESSAGES (0x0030).
struct tsRdmStatusMessage
{
    std::uint16_t subDevice = 0;
    std::uint8_t type = 0;
    std::uint16_t id = 0;
    std::uint16_t data1 = 0;
    std::uint16_t data2 = 0;

    bool operator==(const tsRdmStatusMessage&) const = default;
};

/// PARAMETER_DESCRIPTION (0x0051) of a manufacturer-specific parameter.
struct tsRdmParameterDescription
{
    std::uint16_t pid = 0;
    std::uint8_t pdlSize = 0;
    std::uint8_t dataType = 0;
    std::uint8_t commandClass = 0;
    std::uint8_t type = 0;
    std::uint8_t unit = 0;
    std::uint8_t prefix = 0;
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    std::int32_t defaultValue = 0;
    std::string description;

    bool operator==(const tsRdmParameterDescription&) const = default;
};

/// The answers that name the current one of a count: DMX_PERSONALITY (0x00E0), CURVE (0x0343)
/// and LOCK_STATE (0x0641).
struct tsRdmSelection
{
    std::uint8_t current = 0;
    std::uint8_t count = 0;

    bool operator==(const tsRdmSelection&) const = default;
};

/// DMX_PERSONALITY_DESCRIPTION (0x00E1).
struct tsRdmPersonalityDescription
{
    std::uint8_t personality = 0;
    std::uint16_t footprint = 0;
    std::string description;

    bool operator==(const tsRdmPersonalityDescription&) const = default;
};

/// The description of one entry by its number: CURVE_DESCRIPTION (0x0344) and
/// LOCK_STATE_DESCRIPTION (0x0642).
struct tsRdmNumberedText
{
    std::uint8_t number = 0;
    std::string text;

    bool operator==(const tsRdmNumberedText&) const = default;
};

/// One record of SLOT_INFO (0x0120).
struct tsRdmSlotInfo
{
    std::uint16_t offset = 0;
    std::uint8_t type = 0;
    std::uint16_t labelId = 0;

    bool operator==(const tsRdmSlotInfo&) const = default;
};

/// SLOT_DESCRIPTION (0x0121).
struct tsRdmSlotDescription
{
    std::uint16_t offset = 0;
    std::string description;

    bool operator==(const tsRdmSlotDescription&) const = default;
};

/// One record of DEFAULT_SLOT_VALUE (0x0122).
struct tsRdmSlotDefault
{
    std::uint16_t offset = 0;
    std::uint8_t value = 0;

    bool operator==(const tsRdmSlotDefault&) const = default;
};

/// DMX_BLOCK_ADDRESS (0x0140).
struct tsRdmBlockAddress
{
    std::uint16_t footprint = 0;
    std::uint16_t baseAddress = 0;

    bool operator==(const tsRdmBlockAddress&) const = default;
};

/// SENSOR_DEFINITION (0x0200).
struct tsRdmSensorDefinition
{
    std::uint8_t number = 0;
    std::uint8_t type = 0;
    std::uint8_t unit = 0;
    std::uint8_t prefix = 0;
    std::int16_t rangeMinimum = 0;
    std::int16_t rangeMaximum = 0;
    std::int16_t normalMinimum = 0;
    std::int16_t normalMaximum = 0;
    std::uint8_t recordedValueSupport = 0;
    std::string description;

    bool operator==(const tsRdmSensorDefinition&) const = default;
};

/// SENSOR_VALUE (0x0201): the sensor and its present value; the lowest, highest and recorded
/// values that follow are not read.
struct tsRdmSensorValue
{
    std::uint8_t number = 0;
    std::int16_t present = 0;

    bool operator==(const tsRdmSensorValue&) const = default;
};

/// REAL_TIME_CLOCK (0x0603).
struct tsRdmClock
{
    std::uint16_t year = 0;
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;

    bool operator==(const tsRdmClock&) const = default;
};

/// A manufacturer-specific parameter's value, read as its PARAMETER_DESCRIPTION data type.
struct tsRdmTypedValue
{
    bool isText = false;
    std::int64_t number = 0; ///< with the type's sign
    std::string text;

    bool operator==(const tsRdmTypedValue&) const = default;
};

class tsRdmParameterCodec
{
public:
    /// Bytes of each parameter's fixed fields: a shorter answer is refused.
    static constexpr std::size_t DeviceInfoBytes = 19;
    static constexpr std::size_t StatusMessageBytes = 9; ///< one record
    static constexpr std::size_t ParameterDescriptionBytes = 20;
    static constexpr std::size_t SelectionBytes = 2;
    static constexpr std::size_t PersonalityDescriptionBytes = 3;
    static constexpr std::size_t NumberedTextBytes = 1;
    static constexpr std::size_t SlotInfoBytes = 5; ///< one record
    static constexpr std::size_t SlotDescriptionBytes = 2;
    static constexpr std::size_t SlotDefaultBytes = 3; ///< one record
    static constexpr std::size_t BlockAddressBytes = 4;
    static constexpr std::size_t SensorDefinitionBytes = 13;
    static constexpr std::size_t SensorValueBytes = 3;
    static constexpr std::size_t ClockBytes = 7;
    static constexpr std::size_t ByteBytes = 1;
    static constexpr std::size_t WordBytes = 2;
    static constexpr std::size_t DwordBytes = 4;

    /// E1.20 data types of PARAMETER_DESCRIPTION.
    static constexpr std::uint8_t DataTypeBitField = 0x01;
    static constexpr std::uint8_t DataTypeAscii = 0x02;
    static constexpr std::uint8_t DataTypeUnsignedByte = 0x03;
    static constexpr std::uint8_t DataTypeSignedByte = 0x04;
    static constexpr std::uint8_t DataTypeUnsignedWord = 0x05;
    static constexpr std::uint8_t DataTypeSignedWord = 0x06;
    static constexpr std::uint8_t DataTypeUnsignedDword = 0x07;

    static tsRdmParameterError ParseDeviceInfo(std::span<const std::uint8_t> data,
                                               tsRdmDeviceInfo& out);
    /// Zero records (no message queued) is a valid answer.
    static tsRdmParameterError ParseStatusMessages(std::span<const std::uint8_t> data,
                                                   std::vector<tsRdmStatusMessage>& out);
    static tsRdmParameterError ParseSupportedParameters(std::span<const std::uint8_t> data,
                                                        std::vector<std::uint16_t>& out);
    static tsRdmParameterError ParseParameterDescription(std::span<const std::uint8_t> data,
                                                         tsRdmParameterDescription& out);
    static tsRdmParameterError ParseSelection(std::span<const std::uint8_t> data,
                                              tsRdmSelection& out);
    static tsRdmParameterError ParsePersonalityDescription(std::span<const std::uint8_t> data,
                                                           tsRdmPersonalityDescription& out);
    static tsRdmParameterError ParseNumberedText(std::span<const std::uint8_t> data,
                                                 tsRdmNumberedText& out);
    static tsRdmParameterError ParseSlotInfo(std::span<const std::uint8_t> data,
                                             std::vector<tsRdmSlotInfo>& out);
    static tsRdmParameterError ParseSlotDescription(std::span<const std::uint8_t> data,
                                                    tsRdmSlotDescription& out);
    static tsRdmParameterError ParseSlotDefaults(std::span<const std::uint8_t> data,
                                                 std::vector<tsRdmSlotDefault>& out);
    static tsRdmParameterError ParseBlockAddress(std::span<const std::uint8_t> data,
                                                 tsRdmBlockAddress& out);
    static tsRdmParameterError ParseSensorDefinition(std::span<const std::uint8_t> data,
                                                     tsRdmSensorDefinition& out);
    static tsRdmParameterError ParseSensorValue(std::span<const std::uint8_t> data,
                                                tsRdmSensorValue& out);
    static tsRdmParameterError ParseClock(std::span<const std::uint8_t> data, tsRdmClock& out);
    /// The one-byte settings (LAMP_STATE, DISPLAY_LEVEL, PAN_INVERT, IDENTIFY_MODE, ...).
    static tsRdmParameterError ParseByte(std::span<const std::uint8_t> data, std::uint8_t& out);
    /// DMX_START_ADDRESS, and the two-byte fields of ACK_TIMER and NACK_REASON.
    static tsRdmParameterError ParseWord(std::span<const std::uint8_t> data, std::uint16_t& out);
    /// The counters (DEVICE_HOURS, LAMP_HOURS, LAMP_STRIKES, DEVICE_POWER_CYCLES).
    static tsRdmParameterError ParseDword(std::span<const std::uint8_t> data, std::uint32_t& out);
    /// A text answer (DEVICE_MODEL_DESCRIPTION, MANUFACTURER_LABEL, DEVICE_LABEL, ...): every
    /// length is valid, none gives an empty text.
    static std::string ParseText(std::span<const std::uint8_t> data);
    /// The value of a manufacturer-specific parameter: text, or a number of the type's width
    /// and sign (an unknown type reads as a signed 32-bit number).
    static tsRdmParameterError ParseTypedValue(std::span<const std::uint8_t> data,
                                               std::uint8_t dataType, tsRdmTypedValue& out);

    /// SET and GET data of a two-byte field (DMX_START_ADDRESS, STATUS_ID_DESCRIPTION's id).
    static std::array<std::uint8_t, 2> MakeWord(std::uint16_t value);
    /// Writes the low width bytes (1 to 4) of value big-endian at offset; false, nothing
    /// written, when they do not fit data.
    static bool WriteNumber(std::span<std::uint8_t> data, std::size_t offset, std::size_t width,
                            std::uint32_t value);
};
