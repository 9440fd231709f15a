/*
 * Decodes the parameter data of RDM answers into plain structures and writes numbers back in the
 * same big-endian order. Parsers of a single record compare the size with a fixed minimum first
 * and then read field by field, so the order of the reads is the wire layout. List parsers clear
 * their output and take whole records until too few bytes are left. Text comes last in a record
 * and may be empty. No state is kept between calls, and ParseRdmAnswer uses the same size
 * constants for its own check.
 */
#include "Protocol/tsRdmParameterCodec.h"

#include <algorithm>

#include "Protocol/tsByteReader.h"

namespace
{
/// The bytes left in the reader, up to the first NUL.
std::string RdmParameterRestText(tsByteReader& r)
{
    // Takes everything that is left, so this has to be the last read of a record. Without a NUL
    // the whole rest is the text; with no bytes left it is empty.
    const std::span<const std::uint8_t> rest = r.Bytes(r.Remaining());
    const auto end = std::find(rest.begin(), rest.end(), std::uint8_t{0});
    return std::string(rest.begin(), end);
}

std::int16_t RdmParameterS16(tsByteReader& r)
{
    // Two's complement: the bytes FF F6 are read as 65526 and become -10.
    return static_cast<std::int16_t>(r.U16BE());
}
} // namespace

// The fields read add up to 19 bytes, and DeviceInfoBytes has to cover them. Bytes after those are
// ignored, and on TooShort out keeps its former content.
tsRdmParameterError tsRdmParameterCodec::ParseDeviceInfo(std::span<const std::uint8_t> data,
                                                         tsRdmDeviceInfo& out)
{
    if (data.size() < DeviceInfoBytes)
    {
        return tsRdmParameterError::TooShort;
    }
    tsByteReader r(data);
    out.protocolVersion = r.U16BE();
    out.deviceModelId = r.U16BE();
    out.productCategory = r.U16BE();
    out.softwareVersionId = r.U32BE();
    out.footprint = r.U16BE();
    out.personality = r.U8();
    out.personalityCount = r.U8();
    out.startAddress = r.U16BE();
    out.subDeviceCount = r.U16BE();
    out.sensorCount = r.U8();
    return tsRdmParameterError::None;
}

// One record is 2 + 1 + 2 + 2 + 2 = 9 bytes. Empty data give an empty list and no error, and an
// incomplete record at the end is dropped: 20 bytes yield two messages.
tsRdmParameterError tsRdmParameterCodec::ParseStatusMessages(std::span<const std::uint8_t> data,
                                                             std::vector<tsRdmStatusMessage>& out)
{
    out.clear();
    tsByteReader r(data);
    while (r.Remaining() >= StatusMessageBytes)
    {
        tsRdmStatusMessage m;
        m.subDevice = r.U16BE();
        m.type = r.U8();
        m.id = r.U16BE();
        m.data1 = r.U16BE();
        m.data2 = r.U16BE();
        out.push_back(m);
    }
    return tsRdmParameterError::None;
}

tsRdmParameterError
tsRdmParameterCodec::ParseSupportedParameters(std::span<const std::uint8_t> data,
                                              std::vector<std::uint16_t>& out)
{
    // Cleared so that a reused vector does not keep the PIDs of an earlier answer. The new ones
    // stay in the order sent, duplicates included; an odd last byte is left out.
    out.clear();
    tsByteReader r(data);
    while (r.Remaining() >= WordBytes)
    {
        out.push_back(r.U16BE());
    }
    return tsRdmParameterError::None;
}

tsRdmParameterError
tsRdmParameterCodec::ParseParameterDescription(std::span<const std::uint8_t> data,
                                               tsRdmParameterDescription& out)
{
    if (data.size() < ParameterDescriptionBytes)
    {
        return tsRdmParameterError::TooShort;
    }
    tsByteReader r(data);
    out.pid = r.U16BE();
    out.pdlSize = r.U8();
    out.dataType = r.U8();
    out.commandClass = r.U8();
    out.type = r.U8();
    out.unit = r.U8();
    out.prefix = r.U8();
    // The three limits are cast to signed whatever dataType says, so FF FF FF FF comes out as -1.
    // Together with the 8 bytes before them they make 20 fixed bytes ahead of the text.
    out.minimum = static_cast<std::int32_t>(r.U32BE());
    out.maximum = static_cast<std::int32_t>(r.U32BE());
    out.defaultValue = static_cast<std::int32_t>(r.U32BE());
    out.description = RdmParameterRestText(r);
    return tsRdmParameterError::None;
}

tsRdmParameterError tsRdmParameterCodec::ParseSelection(std::span<const std::uint8_t> data,
                                                        tsRdmSelection& out)
{
    if (data.size() < SelectionBytes)
    {
        return tsRdmParameterError::TooShort;
    }
    tsByteReader r(data);
    // Both bytes are passed on as sent; current is not compared with count.
    out.current = r.U8();
    out.count = r.U8();
    return tsRdmParameterError::None;
}

tsRdmParameterError
tsRdmParameterCodec::ParsePersonalityDescription(std::span<const std::uint8_t> data,
                                                 tsRdmPersonalityDescription& out)
{
    // The minimum covers the number and footprint only (3 bytes), so a personality with an empty
    // description is still accepted.
    if (data.size() < PersonalityDescriptionBytes)
    {
        return tsRdmParameterError::TooShort;
    }
    tsByteReader r(data);
    out.personality = r.U8();
    out.footprint = r.U16BE();
    out.description = RdmParameterRestText(r);
    return tsRdmParameterError::None;
}

// Serves answers made of a number byte and a text, such as CURVE_DESCRIPTION and
// LOCK_STATE_DESCRIPTION, for which RdmGetAnswerMinimum names the same size.
tsRdmParameterError tsRdmParameterCodec::ParseNumberedText(std::span<const std::uint8_t> data,
                                                           tsRdmNumberedText& out)
{
    if (data.size() < NumberedTextBytes)
    {
        return tsRdmParameterError::TooShort;
    }
    tsByteReader r(data);
    out.number = r.U8();
    out.text = RdmParameterRestText(r);
    return tsRdmParameterError::None;
}

tsRdmParameterError tsRdmParameterCodec::ParseSlotInfo(std::span<const std::uint8_t> data,
                                                       std::vector<tsRdmSlotInfo>& out)
{
    out.clear();
    tsByteReader r(data);
    // Records of 2 + 1 + 2 = 5 bytes; testing for a whole one keeps the reads below inside the
    // data.
    while (r.Remaining() >= SlotInfoBytes)
    {
        tsRdmSlotInfo slot;
        slot.offset = r.U16BE();
        slot.type = r.U8();
        slot.labelId = r.U16BE();
        out.push_back(slot);
    }
    return tsRdmParameterError::None;
}

tsRdmParameterError tsRdmParameterCodec::ParseSlotDescription(std::span<const std::uint8_t> data,
                                                              tsRdmSlotDescription& out)
{
    if (data.size() < SlotDescriptionBytes)
    {
        return tsRdmParameterError::TooShort;
    }
    tsByteReader r(data);
    out.offset = r.U16BE();
    out.description = RdmParameterRestText(r);
    return tsRdmParameterError::None;
}

tsRdmParameterError tsRdmParameterCodec::ParseSlotDefaults(std::span<const std::uint8_t> data,
                                                           std::vector<tsRdmSlotDefault>& out)
{
    out.clear();
    tsByteReader r(data);
    // Here a record is 3 bytes, without the label that ParseSlotInfo reads, so the two lists are
    // not interchangeable.
    while (r.Remaining() >= SlotDefaultBytes)
    {
        tsRdmSlotDefault slot;
        slot.offset = r.U16BE();
        slot.value = r.U8();
        out.push_back(slot);
    }
    return tsRdmParameterError::None;
}

tsRdmParameterError tsRdmParameterCodec::ParseBlockAddress(std::span<const std::uint8_t> data,
                                                           tsRdmBlockAddress& out)
{
    if (data.size() < BlockAddressBytes)
    {
        return tsRdmParameterError::TooShort;
    }
    tsByteReader r(data);
    out.footprint = r.U16BE();
    out.baseAddress = r.U16BE();
    return tsRdmParameterError::None;
}

tsRdmParameterError tsRdmParameterCodec::ParseSensorDefinition(std::span<const std::uint8_t> data,
                                                               tsRdmSensorDefinition& out)
{
    if (data.size() < SensorDefinitionBytes)
    {
        return tsRdmParameterError::TooShort;
    }
    tsByteReader r(data);
    out.number = r.U8();
    out.type = r.U8();
    out.unit = r.U8();
    out.prefix = r.U8();
    // Ranges are signed because a sensor can measure below zero. With the 4 bytes before them and
    // the support byte after them, 13 bytes precede the text.
    out.rangeMinimum = RdmParameterS16(r);
    out.rangeMaximum = RdmParameterS16(r);
    out.normalMinimum = RdmParameterS16(r);
    out.normalMaximum = RdmParameterS16(r);
    out.recordedValueSupport = r.U8();
    out.description = RdmParameterRestText(r);
    return tsRdmParameterError::None;
}

tsRdmParameterError tsRdmParameterCodec::ParseSensorValue(std::span<const std::uint8_t> data,
                                                          tsRdmSensorValue& out)
{
    if (data.size() < SensorValueBytes)
    {
        return tsRdmParameterError::TooShort;
    }
    tsByteReader r(data);
    out.number = r.U8();
    // Only the sensor number and present value are read. The lowest, highest and recorded values
    // that E1.20 places after them are ignored, so an answer without them passes too.
    out.present = RdmParameterS16(r);
    return tsRdmParameterError::None;
}

tsRdmParameterError tsRdmParameterCodec::ParseClock(std::span<const std::uint8_t> data,
                                                    tsRdmClock& out)
{
    if (data.size() < ClockBytes)
    {
        return tsRdmParameterError::TooShort;
    }
    tsByteReader r(data);
    // The fields are copied without a calendar check; a caller that needs a real date has to test
    // the ranges itself.
    out.year = r.U16BE();
    out.month = r.U8();
    out.day = r.U8();
    out.hour = r.U8();
    out.minute = r.U8();
    out.second = r.U8();
    return tsRdmParameterError::None;
}

tsRdmParameterError tsRdmParameterCodec::ParseByte(std::span<const std::uint8_t> data,
                                                   std::uint8_t& out)
{
    if (data.size() < ByteBytes)
    {
        return tsRdmParameterError::TooShort;
    }
    tsByteReader r(data);
    out = r.U8();
    return tsRdmParameterError::None;
}

tsRdmParameterError tsRdmParameterCodec::ParseWord(std::span<const std::uint8_t> data,
                                                   std::uint16_t& out)
{
    if (data.size() < WordBytes)
    {
        return tsRdmParameterError::TooShort;
    }
    tsByteReader r(data);
    out = r.U16BE();
    return tsRdmParameterError::None;
}

tsRdmParameterError tsRdmParameterCodec::ParseDword(std::span<const std::uint8_t> data,
                                                    std::uint32_t& out)
{
    if (data.size() < DwordBytes)
    {
        return tsRdmParameterError::TooShort;
    }
    tsByteReader r(data);
    out = r.U32BE();
    return tsRdmParameterError::None;
}

// Has no minimum and so no error result: empty data, or data starting with NUL, give an empty
// string.
std::string tsRdmParameterCodec::ParseText(std::span<const std::uint8_t> data)
{
    tsByteReader r(data);
    return RdmParameterRestText(r);
}

// Decodes one value whose type is known only at run time, with dataType coded as in a parameter
// description. Text takes all the data up to a NUL; a number takes the first 1, 2 or 4 bytes and
// ignores the rest.
tsRdmParameterError tsRdmParameterCodec::ParseTypedValue(std::span<const std::uint8_t> data,
                                                         std::uint8_t dataType,
                                                         tsRdmTypedValue& out)
{
    // Reset before the size check, so unlike the other single-record parsers this one does not
    // keep old content on TooShort.
    out = tsRdmTypedValue{};
    if (dataType == DataTypeAscii)
    {
        out.isText = true;
        out.text = ParseText(data);
        return tsRdmParameterError::None;
    }
    // Four bytes cover both dword types and any type not listed. This switch and the one below
    // must agree: a type added only there would be checked for 4 bytes, whatever it reads.
    std::size_t width = DwordBytes;
    switch (dataType)
    {
    case DataTypeBitField:
    case DataTypeUnsignedByte:
    case DataTypeSignedByte:
        width = ByteBytes;
        break;
    case DataTypeUnsignedWord:
    case DataTypeSignedWord:
        width = WordBytes;
        break;
    default:
        break;
    }
    if (data.size() < width)
    {
        return tsRdmParameterError::TooShort;
    }
    tsByteReader r(data);
    switch (dataType)
    {
    case DataTypeBitField:
    case DataTypeUnsignedByte:
        out.number = r.U8();
        break;
    case DataTypeSignedByte:
        // The cast comes before the widening so that the sign survives: FE gives -2 here, but 254
        // as an unsigned byte.
        out.number = static_cast<std::int8_t>(r.U8());
        break;
    case DataTypeUnsignedWord:
        out.number = r.U16BE();
        break;
    case DataTypeSignedWord:
        out.number = static_cast<std::int16_t>(r.U16BE());
        break;
    case DataTypeUnsignedDword:
        out.number = r.U32BE();
        break;
    default:
        // Signed dwords and unlisted types end up here, read as signed 32-bit numbers.
        out.number = static_cast<std::int32_t>(r.U32BE());
        break;
    }
    return tsRdmParameterError::None;
}

// The counterpart of RdmU16: 0x1234 becomes 12 34.
std::array<std::uint8_t, 2> tsRdmParameterCodec::MakeWord(std::uint16_t value)
{
    return {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value & 0xFF)};
}

bool tsRdmParameterCodec::WriteNumber(std::span<std::uint8_t> data, std::size_t offset,
                                      std::size_t width, std::uint32_t value)
{
    // Testing offset first keeps data.size() - offset from wrapping, and not forming offset +
    // width avoids an overflow there. The limit of 4 keeps the shifts below 32 bits. On false
    // nothing has been written.
    if (width == 0 || width > 4 || offset > data.size() || width > data.size() - offset)
    {
        return false;
    }
    for (std::size_t i = 0; i < width; ++i)
    {
        // Highest byte first: width 3 and value 0x123456 shift by 16, 8 and 0 and write 12 34 56.
        // Bits above the width are dropped, so 0x1FF in one byte becomes FF.
        data[offset + i] = static_cast<std::uint8_t>(value >> (8 * (width - 1 - i)));
    }
    return true;
}
