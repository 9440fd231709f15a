#pragma once
// RDM (E1.20) messages as the devices keep them: 256 bytes from the sub-START code on, without
// the START code and without a checksum (the transport completes the frame). Building requests
// and checking answers; pure functions, no state.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tsRdm
{
constexpr std::size_t MessageBytes = 256;
/// Sub-START code up to the parameter data length byte.
constexpr std::size_t HeaderBytes = 23;
/// The length byte counts the START code as well: 24 + data length must fit one byte.
constexpr std::size_t MinimumLength = 24;
constexpr std::size_t MaxParameterData = 231;
constexpr std::size_t UidBytes = 6;

constexpr std::size_t OffsetLength = 1;
constexpr std::size_t OffsetDestination = 2;
constexpr std::size_t OffsetSource = 8;
constexpr std::size_t OffsetTransaction = 14;
constexpr std::size_t OffsetPortId = 15; ///< in a request; an answer's response type
constexpr std::size_t OffsetResponseType = 15;
constexpr std::size_t OffsetMessageCount = 16;
constexpr std::size_t OffsetSubDevice = 17;
constexpr std::size_t OffsetCommandClass = 19;
constexpr std::size_t OffsetPid = 20;
constexpr std::size_t OffsetDataLength = 22;
constexpr std::size_t OffsetData = 23;

constexpr std::uint8_t SubStartCode = 0x01;
constexpr std::uint8_t StartCode = 0xCC;

enum CommandClass : std::uint8_t
{
    GetCommand = 0x20,
    GetCommandResponse = 0x21,
    SetCommand = 0x30,
    SetCommandResponse = 0x31,
    /// Not E1.20: marks a delay entry of a device's request queue.
    DelayEntry = 0xFF,
};

enum ResponseType : std::uint8_t
{
    Ack = 0x00,
    AckTimer = 0x01,
    NackReason = 0x02,
    AckOverflow = 0x03,
};
} // namespace tsRdm

using tsRdmRequest = std::array<std::uint8_t, tsRdm::MessageBytes>;
using tsRdmUid = std::array<std::uint8_t, tsRdm::UidBytes>;

/// Fills request with a GET or SET to uid and sub-device; false (request untouched) when the
/// data do not fit the one-byte length fields.
bool BuildRdmRequest(tsRdmRequest& request, const tsRdmUid& uid, std::uint16_t subDevice,
                     std::uint8_t commandClass, std::uint16_t pid,
                     std::span<const std::uint8_t> data);

/// A delay entry: every byte 0 but the command class 0xFF and the delay in bytes 20-21.
tsRdmRequest MakeRdmDelayEntry(std::uint16_t milliseconds);
bool IsRdmDelayEntry(const tsRdmRequest& entry);
std::uint16_t GetRdmDelay(const tsRdmRequest& entry);
void SetRdmDelay(tsRdmRequest& entry, std::uint16_t milliseconds);

enum class tsRdmAnswerError
{
    None,
    TooShort,           ///< fewer bytes than the header
    BadLength,          ///< length byte below 24
    DataBeyondLength,   ///< the data length passes the message length
    DataBeyondReceived, ///< the data length passes what arrived
    MissingFields,      ///< fewer data bytes than the parameter's fixed fields
};

struct tsRdmAnswer
{
    tsRdmUid source{};
    std::uint8_t responseType = 0;
    std::uint8_t messageCount = 0;
    std::uint16_t subDevice = 0;
    std::uint8_t commandClass = 0;
    std::uint16_t pid = 0;
    std::span<const std::uint8_t> data; ///< inside the checked message
};

/// Checks the header, the length byte and the data length against what arrived, and for an
/// ACK to a GET (and ACK_TIMER, NACK_REASON) that the data hold the parameter's fixed fields.
tsRdmAnswerError ParseRdmAnswer(std::span<const std::uint8_t> message, tsRdmAnswer& answer);

/// How many of the bytes received are the message as the responder sent it: its length byte
/// counts the START code, which the message lacks, and not the checksum that follows; the rest
/// of a transport's fixed-size area is padding. All of them when the length byte is below the
/// header's (nothing says where such a message ends) or missing.
std::size_t RdmSentLength(std::span<const std::uint8_t> message);

/// The data bytes a GET answer of the PID must hold for its fixed fields (0: none needed).
std::size_t RdmGetAnswerMinimum(std::uint16_t pid);

/// The E1.20 checksum of a frame (the 16-bit sum of its bytes).
std::uint16_t RdmChecksum(std::span<const std::uint8_t> frame);

/// The request as a frame on the line: START code, message, checksum.
std::vector<std::uint8_t> FrameRdmRequest(const tsRdmRequest& request);

/// Big-endian readers over the data, 0 for a byte past their end.
std::uint16_t RdmU16(std::span<const std::uint8_t> data, std::size_t offset);
std::uint32_t RdmU32(std::span<const std::uint8_t> data, std::size_t offset);
