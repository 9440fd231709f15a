/*
 * Answers RDM requests as one simulated fixture and keeps the state that SET requests change.
 * Answer checks framing, destination and lengths first and stays silent on a mismatch; past that
 * point it replies, with either an ACK or a NACK that carries a reason. Both kinds go through
 * Reply, which builds the header from the request and appends the checksum. The offsets are those
 * of a message without its START code, while the length byte and the checksum still count that
 * code, which explains the recurring difference of one.
 */
#include "NodeSimRdm.h"

#include <algorithm>

namespace
{
// E1.20 message layout without the START code: sub-START code, length (counting the START
// code), destination, source, transaction, port or response type, message count, sub-device,
// command class, PID, data length, data.
constexpr std::uint8_t StartCode = 0xCC;
constexpr std::uint8_t SubStartCode = 0x01;
constexpr std::size_t LengthAt = 1;
constexpr std::size_t DestinationAt = 2;
constexpr std::size_t SourceAt = 8;
constexpr std::size_t TransactionAt = 14;
constexpr std::size_t ResponseTypeAt = 15;
constexpr std::size_t SubDeviceAt = 17;
constexpr std::size_t CommandClassAt = 19;
constexpr std::size_t PidAt = 20;
constexpr std::size_t DataLengthAt = 22;
constexpr std::size_t DataAt = 23;
// One more than DataAt, because the length byte counts the absent START code. It leaves out the
// checksum, so a message without data has the length 24.
constexpr std::size_t MinimumLength = 24;

constexpr std::uint8_t GetCommand = 0x20;
constexpr std::uint8_t SetCommand = 0x30;
constexpr std::uint8_t Ack = 0x00;
constexpr std::uint8_t NackReason = 0x02;
constexpr std::uint16_t NrUnknownPid = 0x0000;
constexpr std::uint16_t NrFormatError = 0x0001;
constexpr std::uint16_t NrUnsupportedCommandClass = 0x0005;
constexpr std::uint16_t NrDataOutOfRange = 0x0006;
constexpr std::uint16_t NrSubDeviceOutOfRange = 0x0009;

// Bounds the label both in the constructor and on SET, so a GET never returns more than 32 bytes.
constexpr std::size_t LabelBytes = 32;
constexpr std::uint16_t Footprint = 4;

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

std::vector<std::uint8_t> Nack(std::uint16_t reason)
{
    std::vector<std::uint8_t> d;
    Put16(d, reason);
    return d;
}
} // namespace

NodeSimRdmResponder::NodeSimRdmResponder(const Uid& uid, const std::string& label)
    : m_Uid(uid), m_Label(label.substr(0, LabelBytes))
{
}

// Reads the request up to the PID without checking its size, so Answer must have validated it
// first. The data may have at most 231 bytes, since 24 + 231 = 255 is the most the length byte
// holds.
std::vector<std::uint8_t> NodeSimRdmResponder::Reply(std::span<const std::uint8_t> request,
                                                     std::uint8_t type,
                                                     const std::vector<std::uint8_t>& data) const
{
    // Sized once for data and checksum (growing it by insert trips a false bounds warning).
    std::vector<std::uint8_t> m(DataAt + data.size() + 2, 0);
    m[0] = SubStartCode;
    m[LengthAt] = static_cast<std::uint8_t>(MinimumLength + data.size());
    // The requester's UID becomes the destination and this responder's own UID the source.
    std::copy_n(request.begin() + SourceAt, 6, m.begin() + DestinationAt);
    std::copy(m_Uid.begin(), m_Uid.end(), m.begin() + SourceAt);
    m[TransactionAt] = request[TransactionAt];
    m[ResponseTypeAt] = type;
    m[SubDeviceAt] = request[SubDeviceAt];
    m[SubDeviceAt + 1] = request[SubDeviceAt + 1];
    // The response class is the request class plus one: GET 0x20 is answered with 0x21, SET 0x30
    // with 0x31.
    m[CommandClassAt] = static_cast<std::uint8_t>(request[CommandClassAt] + 1);
    m[PidAt] = request[PidAt];
    m[PidAt + 1] = request[PidAt + 1];
    m[DataLengthAt] = static_cast<std::uint8_t>(data.size());
    std::copy(data.begin(), data.end(), m.begin() + DataAt);
    // The sum starts from the START code although it is not in the buffer; the receiver counts it
    // too.
    unsigned sum = StartCode;
    for (std::size_t i = 0; i < DataAt + data.size(); ++i)
    {
        sum += m[i];
    }
    m[DataAt + data.size()] = static_cast<std::uint8_t>(sum >> 8);
    m[DataAt + data.size() + 1] = static_cast<std::uint8_t>(sum);
    return m;
}

std::optional<std::vector<std::uint8_t>> NodeSimRdmResponder::Answer(
    std::span<const std::uint8_t> r)
{
    // 23 bytes are the whole header without the START code, so the reads up to the data length at
    // offset 22 stay in range.
    if (r.size() < MinimumLength - 1 || r[0] != SubStartCode || r[LengthAt] < MinimumLength ||
        !std::equal(m_Uid.begin(), m_Uid.end(), r.begin() + DestinationAt))
    {
        return std::nullopt;
    }
    const std::size_t pdl = r[DataLengthAt];
    // Both lengths must agree. With 2 data bytes the length byte has to be 26 and the span must
    // hold at least 25 bytes.
    if (DataAt + pdl > r.size() || MinimumLength + pdl != r[LengthAt])
    {
        return std::nullopt;
    }
    const std::uint8_t cc = r[CommandClassAt];
    if (cc != GetCommand && cc != SetCommand)
    {
        return std::nullopt;
    }
    const auto pid = static_cast<std::uint16_t>((r[PidAt] << 8) | r[PidAt + 1]);
    const auto data = r.subspan(DataAt, pdl);
    // Tested before the counters, so a request for a sub-device changes neither m_Gets nor m_Sets.
    if (r[SubDeviceAt] != 0 || r[SubDeviceAt + 1] != 0)
    {
        return Reply(r, NackReason, Nack(NrSubDeviceOutOfRange));
    }
    const bool get = cc == GetCommand;
    // Counted before the parameter is looked at, so requests that end in a NACK further down count
    // too.
    if (get)
    {
        ++m_Gets;
        if (pdl != 0)
        {
            return Reply(r, NackReason, Nack(NrFormatError));
        }
    }
    else
    {
        ++m_Sets;
    }
    std::vector<std::uint8_t> out;
    switch (pid)
    {
    case PidDeviceInfo:
        // Leaving the switch by break leads to the NACK for an unsupported command class at the
        // end.
        if (!get)
        {
            break;
        }
        Put16(out, 0x0100);                   // RDM protocol 1.0
        Put16(out, 0x5A01);                   // model
        Put16(out, 0x0101);                   // fixture, fixed
        out.insert(out.end(), {0, 1, 0, 4});  // software version 0x00010004
        Put16(out, Footprint);
        out.insert(out.end(), {1, 1});        // personality 1 of 1
        Put16(out, static_cast<std::uint32_t>(m_StartAddress));
        Put16(out, 0);                        // sub-devices
        out.push_back(0);                     // sensors
        return Reply(r, Ack, out);
    case PidSupportedParameters:
        if (!get)
        {
            break;
        }
        // Only the label is listed, because E1.20 leaves the parameters that every responder must
        // support out of this answer.
        Put16(out, PidDeviceLabel);
        return Reply(r, Ack, out);
    case PidSoftwareVersionLabel:
        if (!get)
        {
            break;
        }
        out.assign({'1', '.', '4'});
        return Reply(r, Ack, out);
    case PidDeviceLabel:
        if (get)
        {
            out.assign(m_Label.begin(), m_Label.end());
            return Reply(r, Ack, out);
        }
        if (pdl > LabelBytes)
        {
            return Reply(r, NackReason, Nack(NrFormatError));
        }
        // Replaces the whole label, so a SET without data empties it.
        m_Label.assign(data.begin(), data.end());
        return Reply(r, Ack, out);
    case PidIdentifyDevice:
        if (get)
        {
            return Reply(r, Ack, {m_Identify});
        }
        // A wrong length is a format error and a wrong value is out of range: two bytes give the
        // first, a single byte of 2 the second.
        if (pdl != 1 || data[0] > 1)
        {
            return Reply(r, NackReason, Nack(pdl != 1 ? NrFormatError : NrDataOutOfRange));
        }
        m_Identify = data[0];
        return Reply(r, Ack, out);
    case PidDmxStartAddress:
        if (get)
        {
            Put16(out, static_cast<std::uint32_t>(m_StartAddress));
            return Reply(r, Ack, out);
        }
        if (pdl != 2)
        {
            return Reply(r, NackReason, Nack(NrFormatError));
        }
        {
            const int address = (data[0] << 8) | data[1];
            // The footprint has to fit into 512 slots, so 509 is the highest address: it occupies
            // 509 to 512.
            if (address < 1 || address > 512 - Footprint + 1)
            {
                return Reply(r, NackReason, Nack(NrDataOutOfRange));
            }
            m_StartAddress = address;
        }
        return Reply(r, Ack, out);
    default:
        return Reply(r, NackReason, Nack(NrUnknownPid));
    }
    // A known parameter asked with the command class it does not take (SET of DEVICE_INFO).
    return Reply(r, NackReason, Nack(NrUnsupportedCommandClass));
}
