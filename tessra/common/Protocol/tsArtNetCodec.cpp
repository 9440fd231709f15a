/*
 * Turns received Art-Net datagrams into structs and builds the ones to send, for DMX values, node
 * discovery and RDM. Each parser runs ParseHeader first, then checks the size before it reads
 * fixed offsets, and reports failure as a tsArtNetError. No parser compares the opcode, so the
 * caller has to take it from ParseHeader and choose the matching one. The builders cut or mask
 * input that does not fit the packet instead of failing. Nothing is shared between calls but the
 * constants.
 */
#include "Protocol/tsArtNetCodec.h"

#include <algorithm>
#include <utility>

#include "Protocol/tsByteReader.h"
#include "Protocol/tsRdmMessage.h"

namespace
{
constexpr std::array<std::uint8_t, 8> Id = {'A', 'r', 't', '-', 'N', 'e', 't', 0};
// The ID and the opcode only. The protocol version is not counted, because an ArtPollReply has
// none after its opcode.
constexpr std::size_t HeaderSize = 10;
constexpr std::size_t DmxSequenceOffset = 12;
// The sequence at 12, then the physical port, low address byte, Net and two length bytes; the
// values start at 18.
constexpr std::size_t DmxHeaderSize = 18;
constexpr std::size_t BindIndexOffset = 211;
constexpr std::size_t MaxChannels = 512;
constexpr std::size_t TodDataCountOffset = 27;
constexpr std::size_t RdmNetOffset = 21;
// The same position as TodAdCountOffset: byte 23 is the low address byte in ArtTodData and ArtRdm,
// but the number of addresses in ArtTodRequest. The Net is at 21 in all three.
constexpr std::size_t RdmAddressOffset = 23;
constexpr std::size_t TodCommandOffset = 22;
constexpr std::size_t TodAdCountOffset = 23;
constexpr std::size_t TodAddressesOffset = 24;
constexpr std::uint8_t RdmVersion = 0x01; // RDM standard V1.0
/// ArtTodData lists at most this many UIDs per packet.
constexpr std::size_t MaxTodUids = 200;

// Replaces whatever out held with the 12 bytes that start a packet. The opcode goes low byte
// first, the version high byte first. Capacity reserved by the caller survives the assign.
void PutHeader(std::vector<std::uint8_t>& out, std::uint16_t opcode)
{
    out.assign(Id.begin(), Id.end());
    out.push_back(static_cast<std::uint8_t>(opcode & 0xFF));
    out.push_back(static_cast<std::uint8_t>(opcode >> 8));
    out.push_back(static_cast<std::uint8_t>(tsArtNetCodec::ProtocolVersion >> 8));
    out.push_back(static_cast<std::uint8_t>(tsArtNetCodec::ProtocolVersion & 0xFF));
}
} // namespace

tsArtNetError tsArtNetCodec::ParseHeader(std::span<const std::uint8_t> data, tsArtNetHeader& out)
{
    if (data.size() < HeaderSize)
    {
        return tsArtNetError::TooShort;
    }
    tsByteReader r(data);
    if (!r.Expect(Id))
    {
        return tsArtNetError::BadId;
    }
    out.opcode = r.U16LE();
    return tsArtNetError::None;
}

// Parses through the view overload and copies only on success, so out is untouched by an error.
// Channels past the received length are set to 0, so no value of an earlier packet remains when
// out is used again.
tsArtNetError tsArtNetCodec::ParseArtDmx(std::span<const std::uint8_t> data, tsArtDmx& out)
{
    tsArtDmxView view;
    if (const auto e = ParseArtDmx(data, view); e != tsArtNetError::None)
    {
        return e;
    }
    out.sequence = view.sequence;
    out.portAddress = view.portAddress;
    out.length = static_cast<std::uint16_t>(view.values.size());
    std::copy(view.values.begin(), view.values.end(), out.values.begin());
    std::fill(out.values.begin() + static_cast<std::ptrdiff_t>(view.values.size()),
              out.values.end(), std::uint8_t{0});
    return tsArtNetError::None;
}

// The sequence is stored before the length and address checks, so after LengthMismatch or
// OutOfRange it may be new while portAddress and values are still the old ones.
tsArtNetError tsArtNetCodec::ParseArtDmx(std::span<const std::uint8_t> data, tsArtDmxView& out)
{
    tsArtNetHeader header;
    if (const auto e = ParseHeader(data, header); e != tsArtNetError::None)
    {
        return e;
    }
    if (data.size() < DmxHeaderSize)
    {
        return tsArtNetError::TooShort;
    }
    tsByteReader r(data);
    r.Seek(DmxSequenceOffset);
    out.sequence = r.U8();
    r.Skip(1); // physical port
    const std::uint8_t subUni = r.U8();
    const std::uint8_t net = r.U8();
    const std::uint16_t length = r.U16BE();
    // The declared length must be present in full: a 20-byte datagram that declares 4 values has
    // only 2 left after the header and is refused. Bytes beyond the declared length are ignored.
    if (length > MaxChannels || length > r.Remaining())
    {
        return tsArtNetError::LengthMismatch;
    }
    // Summed in a wider type so that the range check comes before the narrowing. Net 1 with low
    // byte 0x23 gives 256 + 35 = 291, which is 0x0123.
    const unsigned port = static_cast<unsigned>(subUni) + 256u * net;
    if (port > MaxPortAddress)
    {
        return tsArtNetError::OutOfRange;
    }
    out.portAddress = static_cast<std::uint16_t>(port);
    out.values = r.Bytes(length);
    return tsArtNetError::None;
}

tsArtNetError tsArtNetCodec::ParsePollReply(std::span<const std::uint8_t> data,
                                            tsArtPollReplyCopy& out)
{
    tsArtNetHeader header;
    if (const auto e = ParseHeader(data, header); e != tsArtNetError::None)
    {
        return e;
    }
    if (data.size() < MinPollReplySize)
    {
        return tsArtNetError::TooShort;
    }
    // A longer reply is cut to the size of the copy and a shorter one is padded with zeros; length
    // tells how many bytes were received and kept.
    out.length = std::min(data.size(), tsArtPollReplyCopy::Size);
    std::copy_n(data.begin(), out.length, out.bytes.begin());
    std::fill(out.bytes.begin() + static_cast<std::ptrdiff_t>(out.length), out.bytes.end(),
              std::uint8_t{0});
    // Read from the datagram itself. Replies of 211 bytes or fewer end before this field and count
    // as bind index 0.
    out.bindIndex = data.size() > BindIndexOffset ? data[BindIndexOffset] : 0;
    return tsArtNetError::None;
}

std::vector<std::uint8_t> tsArtNetCodec::BuildArtPoll()
{
    std::vector<std::uint8_t> out(Id.begin(), Id.end());
    out.push_back(static_cast<std::uint8_t>(OpPoll & 0xFF));
    out.push_back(static_cast<std::uint8_t>(OpPoll >> 8));
    out.push_back(static_cast<std::uint8_t>(ProtocolVersion >> 8));
    out.push_back(static_cast<std::uint8_t>(ProtocolVersion & 0xFF));
    out.push_back(0x03); // nodes also reply whenever their state changes
    out.push_back(0x00);
    return out;
}

std::vector<std::uint8_t> tsArtNetCodec::BuildArtDmx(std::uint16_t portAddress,
                                                     std::uint8_t sequence,
                                                     std::span<const std::uint8_t> values)
{
    // Values past 512 are dropped, and the length field states what is sent: 600 values give n =
    // 512, written as 0x02 0x00.
    const std::size_t n = std::min(values.size(), MaxChannels);
    std::vector<std::uint8_t> out(Id.begin(), Id.end());
    out.reserve(DmxHeaderSize + n);
    out.push_back(static_cast<std::uint8_t>(OpDmx & 0xFF));
    out.push_back(static_cast<std::uint8_t>(OpDmx >> 8));
    out.push_back(static_cast<std::uint8_t>(ProtocolVersion >> 8));
    out.push_back(static_cast<std::uint8_t>(ProtocolVersion & 0xFF));
    out.push_back(sequence);
    out.push_back(0);
    // Low byte first, then the Net without its top bit: 0x0123 is sent as 0x23 0x01.
    out.push_back(static_cast<std::uint8_t>(portAddress & 0xFF));
    out.push_back(static_cast<std::uint8_t>((portAddress >> 8) & 0x7F));
    out.push_back(static_cast<std::uint8_t>(n >> 8));
    out.push_back(static_cast<std::uint8_t>(n & 0xFF));
    out.insert(out.end(), values.begin(), values.begin() + static_cast<std::ptrdiff_t>(n));
    return out;
}

tsArtNetError tsArtNetCodec::ParseTodData(std::span<const std::uint8_t> data, tsArtTodData& out)
{
    tsArtNetHeader header;
    if (const auto e = ParseHeader(data, header); e != tsArtNetError::None)
    {
        return e;
    }
    // Everything before the UID list must be there, which covers the Net, address and count bytes
    // read below. A packet without any UID still passes.
    if (data.size() < TodDataUidOffset)
    {
        return tsArtNetError::TooShort;
    }
    tsByteReader r(data);
    r.Seek(RdmNetOffset);
    const std::uint8_t net = r.U8();
    r.Seek(RdmAddressOffset);
    const std::uint8_t address = r.U8();
    out.portAddress = static_cast<std::uint16_t>(((net & 0x7F) << 8) | address);
    r.Seek(TodDataCountOffset);
    out.declaredCount = r.U8();
    // Whole UIDs only. With 20 bytes after the offset and 6 bytes per UID, 3 fit; if the packet
    // declares 10, those 3 are read and the last 2 bytes ignored. declaredCount keeps the 10, so
    // the caller can see the difference.
    const std::size_t fit = (data.size() - TodDataUidOffset) / tsRdm::UidBytes;
    const std::size_t count = std::min({std::size_t{out.declaredCount}, fit, MaxTodUids});
    out.uids.clear();
    out.uids.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
    {
        tsArtTodUid uid;
        const auto at = data.subspan(TodDataUidOffset + tsRdm::UidBytes * i, tsRdm::UidBytes);
        std::copy(at.begin(), at.end(), uid.bytes.begin());
        tsByteReader u(at);
        uid.manufacturer = u.U16BE();
        uid.device = u.U32BE();
        out.uids.push_back(uid);
    }
    // A count beyond the datagram is read as far as the datagram goes.
    return tsArtNetError::None;
}

tsArtNetError tsArtNetCodec::ParseArtRdm(std::span<const std::uint8_t> data,
                                         std::span<const std::uint8_t>& message)
{
    tsArtNetHeader header;
    if (const auto e = ParseHeader(data, header); e != tsArtNetError::None)
    {
        return e;
    }
    if (data.size() < RdmDataOffset + tsRdm::HeaderBytes)
    {
        return tsArtNetError::TooShort;
    }
    // A view into data, not a copy: it is valid only as long as the datagram's buffer. It runs to
    // the end of the datagram, and the RDM content is not checked here.
    message = data.subspan(RdmDataOffset);
    return tsArtNetError::None;
}

std::vector<std::uint8_t> tsArtNetCodec::BuildTodRequest(std::uint16_t portAddress)
{
    const std::uint16_t one[] = {portAddress};
    // One address always yields exactly one request, so front() exists.
    return std::move(BuildTodRequests(one).front());
}

// Packs the addresses into as few requests as their Nets and the limit per request allow, since a
// request carries a single Net. Duplicates are dropped after masking to 15 bits: 0x0105, 0x0203
// and 0x8105 give two requests, Net 1 with 0x05 and Net 2 with 0x03. No addresses give no
// requests.
std::vector<std::vector<std::uint8_t>>
tsArtNetCodec::BuildTodRequests(std::span<const std::uint16_t> portAddresses)
{
    std::vector<std::vector<std::uint8_t>> out;
    std::vector<std::uint8_t> nets; // of out's requests, index for index
    std::vector<std::uint16_t> asked;
    for (const std::uint16_t address : portAddresses)
    {
        const auto portAddress = static_cast<std::uint16_t>(address & 0x7FFF);
        if (std::find(asked.begin(), asked.end(), portAddress) != asked.end())
        {
            continue;
        }
        asked.push_back(portAddress);
        const auto net = static_cast<std::uint8_t>(portAddress >> 8);
        // The last request of the Net while it has room, else a new one.
        std::size_t at = out.size();
        // Searching from the back finds the newest request of the Net. Older ones of that Net are
        // full, because a new one is opened only then, so the first match decides.
        for (std::size_t i = out.size(); i-- > 0;)
        {
            if (nets[i] == net)
            {
                at = out[i][TodAdCountOffset] < MaxTodRequestAddresses ? i : out.size();
                break;
            }
        }
        if (at == out.size())
        {
            std::vector<std::uint8_t> request;
            PutHeader(request, OpTodRequest);
            // Every request has the full fixed size, whatever its count; unused address slots stay
            // 0.
            request.resize(TodRequestSize, 0);
            request[RdmNetOffset] = net;
            request[TodCommandOffset] = 0; // TodFull
            out.push_back(std::move(request));
            nets.push_back(net);
        }
        std::vector<std::uint8_t>& request = out[at];
        const std::uint8_t count = request[TodAdCountOffset];
        // The count is below MaxTodRequestAddresses here, since a full request was passed over
        // above; it is both the next free slot and the number to raise.
        request[TodAddressesOffset + count] = static_cast<std::uint8_t>(portAddress & 0xFF);
        request[TodAdCountOffset] = static_cast<std::uint8_t>(count + 1);
    }
    return out;
}

tsArtNetError tsArtNetCodec::ParseTodRequest(std::span<const std::uint8_t> data,
                                             tsArtTodRequest& out)
{
    tsArtNetHeader header;
    if (const auto e = ParseHeader(data, header); e != tsArtNetError::None)
    {
        return e;
    }
    if (data.size() < TodAddressesOffset)
    {
        return tsArtNetError::TooShort;
    }
    tsByteReader r(data);
    r.Seek(RdmNetOffset);
    const auto net = static_cast<std::uint16_t>(r.U8() & 0x7F);
    // The reads run on from the Net at 21 through the command at 22 to the count at 23, which
    // leaves the reader at the first address for the Remaining check. The command is stored even
    // if the count is then refused.
    out.command = r.U8();
    const std::size_t count = r.U8();
    if (count > MaxTodRequestAddresses)
    {
        return tsArtNetError::LengthMismatch;
    }
    if (count > r.Remaining())
    {
        return tsArtNetError::TooShort;
    }
    // Cleared only after the checks, so an error leaves the old list. A count of 0 is valid and
    // gives an empty one.
    out.portAddresses.clear();
    for (const std::uint8_t address : r.Bytes(count))
    {
        // The addresses share the packet's Net: Net 1 with bytes 0x05 and 0x06 gives 0x0105 and
        // 0x0106.
        out.portAddresses.push_back(static_cast<std::uint16_t>(net << 8 | address));
    }
    return tsArtNetError::None;
}

std::vector<std::uint8_t> tsArtNetCodec::BuildArtRdm(std::uint16_t portAddress,
                                                     std::span<const std::uint8_t> frame)
{
    std::vector<std::uint8_t> out;
    // One allocation: every RDM request through a node is built here.
    out.reserve(RdmDataOffset + frame.size());
    PutHeader(out, OpRdm);
    // Zeroes the fields up to the RDM data and makes the indexed writes below valid; the frame
    // must be appended after this. It goes in unchanged, so it has to be complete already.
    out.resize(RdmDataOffset, 0);
    out[12] = RdmVersion;
    out[RdmNetOffset] = static_cast<std::uint8_t>((portAddress >> 8) & 0x7F);
    out[22] = 0; // ArProcess
    out[RdmAddressOffset] = static_cast<std::uint8_t>(portAddress & 0xFF);
    out.insert(out.end(), frame.begin(), frame.end());
    return out;
}

std::vector<std::uint8_t> tsArtNetCodec::BuildTodData(std::uint16_t portAddress,
                                                      std::span<const tsArtTodUid> uids)
{
    // Only the first 200 UIDs are sent, and both count fields state that number: 250 UIDs give 0
    // and 200 in bytes 24 and 25, and 200 in byte 27.
    const std::size_t n = std::min(uids.size(), MaxTodUids);
    std::vector<std::uint8_t> out;
    PutHeader(out, OpTodData);
    out.resize(TodDataUidOffset, 0);
    out[12] = RdmVersion;
    out[13] = 1; // physical port
    out[RdmNetOffset] = static_cast<std::uint8_t>((portAddress >> 8) & 0x7F);
    out[22] = 0; // TodFull
    out[RdmAddressOffset] = static_cast<std::uint8_t>(portAddress & 0xFF);
    out[24] = static_cast<std::uint8_t>(n >> 8); // UidTotal
    out[25] = static_cast<std::uint8_t>(n & 0xFF);
    out[26] = 0; // BlockCount
    out[TodDataCountOffset] = static_cast<std::uint8_t>(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        // Only the raw bytes are sent; manufacturer and device are not looked at, so a caller that
        // makes a tsArtTodUid has to fill bytes.
        out.insert(out.end(), uids[i].bytes.begin(), uids[i].bytes.end());
    }
    return out;
}
