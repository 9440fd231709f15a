/*
 * Builds RDM requests in a fixed 256-byte buffer, checks the answers to them, and turns a request
 * into the bytes for the line. BuildRdmRequest leaves out START code and checksum; FrameRdmRequest
 * adds both at the end. On the way back ParseRdmAnswer proves the lengths before it hands out a
 * view of the data, taking a GET parameter's least size from RdmGetAnswerMinimum. Delay entries
 * use the request type too, and only the command class byte tells them apart.
 */
#include "Protocol/tsRdmMessage.h"

#include <algorithm>

#include "Protocol/tsRdmParameterCodec.h"

bool BuildRdmRequest(tsRdmRequest& request, const tsRdmUid& uid, std::uint16_t subDevice,
                     std::uint8_t commandClass, std::uint16_t pid,
                     std::span<const std::uint8_t> data)
{
    if (data.size() > tsRdm::MaxParameterData)
    {
        return false;
    }
    // Clearing first leaves source UID, transaction number, port ID and message count at 0, since
    // none of them is set here. It also means data must not point into request, or it would be
    // wiped before it is copied.
    request.fill(0);
    request[0] = tsRdm::SubStartCode;
    // MaxParameterData keeps this within one byte: 24 + 231 = 255. A GET without data gets 24.
    request[tsRdm::OffsetLength] = static_cast<std::uint8_t>(tsRdm::MinimumLength + data.size());
    std::copy(uid.begin(), uid.end(), request.begin() + tsRdm::OffsetDestination);
    request[tsRdm::OffsetSubDevice] = static_cast<std::uint8_t>(subDevice >> 8);
    request[tsRdm::OffsetSubDevice + 1] = static_cast<std::uint8_t>(subDevice & 0xFF);
    request[tsRdm::OffsetCommandClass] = commandClass;
    request[tsRdm::OffsetPid] = static_cast<std::uint8_t>(pid >> 8);
    request[tsRdm::OffsetPid + 1] = static_cast<std::uint8_t>(pid & 0xFF);
    request[tsRdm::OffsetDataLength] = static_cast<std::uint8_t>(data.size());
    std::copy(data.begin(), data.end(), request.begin() + tsRdm::OffsetData);
    return true;
}

tsRdmRequest MakeRdmDelayEntry(std::uint16_t milliseconds)
{
    tsRdmRequest entry{};
    entry[tsRdm::OffsetCommandClass] = tsRdm::DelayEntry;
    SetRdmDelay(entry, milliseconds);
    return entry;
}

bool IsRdmDelayEntry(const tsRdmRequest& entry)
{
    return entry[tsRdm::OffsetCommandClass] == tsRdm::DelayEntry;
}

// The delay is the queue's own bookkeeping, never sent: kept in the computer's byte order.
std::uint16_t GetRdmDelay(const tsRdmRequest& entry)
{
    std::uint16_t value = 0;
    std::copy_n(entry.begin() + tsRdm::OffsetPid, sizeof value,
                reinterpret_cast<std::uint8_t*>(&value));
    return value;
}

// Overwrites the PID bytes and leaves the command class alone, so use it on an entry from
// MakeRdmDelayEntry; on a real request it would replace the PID.
void SetRdmDelay(tsRdmRequest& entry, std::uint16_t milliseconds)
{
    std::copy_n(reinterpret_cast<const std::uint8_t*>(&milliseconds), sizeof milliseconds,
                entry.begin() + tsRdm::OffsetPid);
}

std::uint16_t RdmU16(std::span<const std::uint8_t> data, std::size_t offset)
{
    if (offset + 2 > data.size())
    {
        return 0;
    }
    return static_cast<std::uint16_t>((data[offset] << 8) | data[offset + 1]);
}

std::uint32_t RdmU32(std::span<const std::uint8_t> data, std::size_t offset)
{
    if (offset + 4 > data.size())
    {
        return 0;
    }
    return (static_cast<std::uint32_t>(RdmU16(data, offset)) << 16) | RdmU16(data, offset + 2);
}

std::size_t RdmSentLength(std::span<const std::uint8_t> message)
{
    if (message.size() <= tsRdm::OffsetLength ||
        message[tsRdm::OffsetLength] < tsRdm::MinimumLength)
    {
        return message.size();
    }
    // A length byte L stands for L - 1 message bytes, and 2 checksum bytes follow them, which
    // makes L + 1. With 24 in a 257-byte area the result is 25.
    return std::min<std::size_t>(message.size(), message[tsRdm::OffsetLength] + 1u);
}

std::size_t RdmGetAnswerMinimum(std::uint16_t pid)
{
    using C = tsRdmParameterCodec;
    switch (pid)
    {
    case 0x0051: // PARAMETER_DESCRIPTION
        return C::ParameterDescriptionBytes;
    case 0x0060: // DEVICE_INFO
        return C::DeviceInfoBytes;
    case 0x00E0: // DMX_PERSONALITY
    case 0x0343: // CURVE
    case 0x0641: // LOCK_STATE
        return C::SelectionBytes;
    case 0x00F0: // DMX_START_ADDRESS
        return C::WordBytes;
    case 0x0121: // SLOT_DESCRIPTION
        return C::SlotDescriptionBytes;
    case 0x00E1: // DMX_PERSONALITY_DESCRIPTION
        return C::PersonalityDescriptionBytes;
    case 0x0201: // SENSOR_VALUE: sensor number and present value
        return C::SensorValueBytes;
    case 0x0140: // DMX_BLOCK_ADDRESS
        return C::BlockAddressBytes;
    case 0x0400: // DEVICE_HOURS
    case 0x0401: // LAMP_HOURS
    case 0x0402: // LAMP_STRIKES
    case 0x0405: // DEVICE_POWER_CYCLES
        return C::DwordBytes;
    case 0x0200: // SENSOR_DEFINITION
        return C::SensorDefinitionBytes;
    case 0x0603: // REAL_TIME_CLOCK
        return C::ClockBytes;
    case 0x0344: // CURVE_DESCRIPTION
    case 0x0642: // LOCK_STATE_DESCRIPTION
        return C::NumberedTextBytes;
    case 0x0403: // LAMP_STATE
    case 0x0404: // LAMP_ON_MODE
    case 0x0500: // DISPLAY_INVERT
    case 0x0501: // DISPLAY_LEVEL
    case 0x0600: // PAN_INVERT
    case 0x0601: // TILT_INVERT
    case 0x0602: // PAN_TILT_SWAP
    case 0x1040: // IDENTIFY_MODE
    case 0x1044: // POWER_ON_SELF_TEST
        return C::ByteBytes;
    default:
        // With 0 the size test in ParseRdmAnswer cannot fail, so an unlisted PID passes with any
        // data length, even none.
        return 0;
    }
}

// The tests build on each other, so their order matters. The first four errors leave answer as it
// was; on MissingFields it is already filled, and the caller can still read its PID and source.
tsRdmAnswerError ParseRdmAnswer(std::span<const std::uint8_t> message, tsRdmAnswer& answer)
{
    if (message.size() < tsRdm::HeaderBytes)
    {
        return tsRdmAnswerError::TooShort;
    }
    const std::size_t length = message[tsRdm::OffsetLength];
    const std::size_t dataLength = message[tsRdm::OffsetDataLength];
    if (length < tsRdm::MinimumLength)
    {
        return tsRdmAnswerError::BadLength;
    }
    // The subtraction cannot wrap, because length is at least 24 here. A length byte of 26 allows
    // up to 2 data bytes.
    if (dataLength > length - tsRdm::MinimumLength)
    {
        return tsRdmAnswerError::DataBeyondLength;
    }
    if (tsRdm::OffsetData + dataLength > message.size())
    {
        return tsRdmAnswerError::DataBeyondReceived;
    }
    std::copy_n(message.begin() + tsRdm::OffsetSource, tsRdm::UidBytes, answer.source.begin());
    answer.responseType = message[tsRdm::OffsetResponseType];
    answer.messageCount = message[tsRdm::OffsetMessageCount];
    answer.subDevice = RdmU16(message, tsRdm::OffsetSubDevice);
    answer.commandClass = message[tsRdm::OffsetCommandClass];
    answer.pid = RdmU16(message, tsRdm::OffsetPid);
    // A view, not a copy: the bytes behind message must outlive every use of answer.data.
    answer.data = message.subspan(tsRdm::OffsetData, dataLength);
    const bool response = answer.commandClass == tsRdm::GetCommandResponse ||
                          answer.commandClass == tsRdm::SetCommandResponse;
    // Both types carry a 16-bit word, a time or a reason, in place of the parameter's own data, so
    // the PID's minimum does not apply.
    if (response && (answer.responseType == tsRdm::AckTimer ||
                     answer.responseType == tsRdm::NackReason))
    {
        return dataLength < 2 ? tsRdmAnswerError::MissingFields : tsRdmAnswerError::None;
    }
    // An overflowing part is checked once the parts are joined.
    if (answer.commandClass == tsRdm::GetCommandResponse && answer.responseType == tsRdm::Ack &&
        dataLength < RdmGetAnswerMinimum(answer.pid))
    {
        return tsRdmAnswerError::MissingFields;
    }
    return tsRdmAnswerError::None;
}

std::uint16_t RdmChecksum(std::span<const std::uint8_t> frame)
{
    std::uint32_t sum = 0;
    for (std::uint8_t byte : frame)
    {
        sum += byte;
    }
    return static_cast<std::uint16_t>(sum & 0xFFFF);
}

// A request with length byte 24 becomes 26 bytes: START code, 23 message bytes, 2 checksum bytes.
// Sort out delay entries with IsRdmDelayEntry first, as their length byte of 0 would be raised to
// 24 and framed like a request.
std::vector<std::uint8_t> FrameRdmRequest(const tsRdmRequest& request)
{
    // The length byte counts the START code: message bytes 0 to length - 2 follow it.
    const std::size_t length = std::clamp<std::size_t>(request[tsRdm::OffsetLength],
                                                       tsRdm::MinimumLength, tsRdm::MessageBytes);
    std::vector<std::uint8_t> frame;
    // One allocation: every request sent is framed here.
    frame.reserve(length + 2);
    frame.push_back(tsRdm::StartCode);
    frame.insert(frame.end(), request.begin(), request.begin() + static_cast<std::ptrdiff_t>(length - 1));
    // Taken once START code and message are in, before the checksum bytes join them: the sum
    // covers the former but not itself.
    const std::uint16_t checksum = RdmChecksum(frame);
    frame.push_back(static_cast<std::uint8_t>(checksum >> 8));
    frame.push_back(static_cast<std::uint8_t>(checksum & 0xFF));
    return frame;
}
