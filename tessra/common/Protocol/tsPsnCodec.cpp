/*
 * Unpacks PosiStageNet datagrams into a tsPsnPacket, and builds single chunks in the same layout.
 * Parse reads the root header itself, then goes down the nested chunks with ForEachSubChunk, which
 * relies on ReadChunk for the bounds at each level. Chunks are views into the datagram, while
 * names and values are copied into the result. The system name and the packet time are remembered
 * during the walk and given to the trackers that come after them, so chunk order matters.
 */
#include "Protocol/tsPsnCodec.h"

#include <algorithm>

#include "Protocol/tsByteReader.h"

namespace
{
constexpr std::size_t ChunkHeaderSize = 4;
constexpr std::uint16_t SubChunkFlag = 0x8000;
constexpr std::uint16_t LengthMask = 0x7FFF;

// Identifiers have a meaning only within their parent: 0x0000 is a tracker's name in an info
// packet and the header in a data packet.
constexpr std::uint16_t InfoSystemName = 0x0001;
constexpr std::uint16_t InfoTrackerList = 0x0002;
constexpr std::uint16_t InfoTrackerName = 0x0000;
constexpr std::uint16_t DataHeader = 0x0000;
constexpr std::uint16_t DataTrackerList = 0x0001;
// These are identifiers on the wire, counted up from 0 to 6, so the order must not change.
enum : std::uint16_t
{
    FieldPosition = 0,
    FieldSpeed,
    FieldOrientation,
    FieldStatus,
    FieldAcceleration,
    FieldTarget,
    FieldTimeStamp
};

// data points into the datagram and is valid no longer than that buffer.
struct PsnChunk
{
    std::uint16_t id = 0;
    bool hasSubChunks = false;
    std::span<const std::uint8_t> data;
};

// Reads the chunk header at offset; false when header or data would leave the bytes.
bool ReadChunk(std::span<const std::uint8_t> bytes, std::size_t offset, PsnChunk& out)
{
    // The first test keeps the unsigned subtraction in the second from wrapping.
    if (offset > bytes.size() || bytes.size() - offset < ChunkHeaderSize)
    {
        return false;
    }
    tsByteReader r(bytes);
    r.Seek(offset);
    out.id = r.U16LE();
    const std::uint16_t word = r.U16LE();
    // The top bit of the word is the flag and the lower 15 bits are the length: 0x800C means 12
    // bytes that hold sub-chunks.
    out.hasSubChunks = (word & SubChunkFlag) != 0;
    const std::size_t length = word & LengthMask;
    // By now id and flag are already written, so out must not be used after a false return.
    if (length > r.Remaining())
    {
        return false;
    }
    out.data = r.Bytes(length);
    return true;
}

// Walks the sub-chunks of a parent's data. A further sub-chunk is taken only while more than
// one header's worth of the parent's data remains at its start.
template <typename F> void ForEachSubChunk(std::span<const std::uint8_t> parentData, F&& fn)
{
    std::size_t offset = 0;
    bool first = true;
    // In 16 bytes of parent data, a first chunk with 8 data bytes ends at 12. As 12 + 4 is not
    // below 16, a bare header in the last four bytes is not visited. The first chunk is exempt, so
    // a parent holding a single empty chunk still yields it.
    while (true)
    {
        // Counted from the parent's header, the start must lie below the parent's length.
        if (!first && offset + ChunkHeaderSize >= parentData.size())
        {
            break;
        }
        PsnChunk c;
        // A chunk that does not fit gives no usable start for a next one, so the walk of this
        // level ends here.
        if (!ReadChunk(parentData, offset, c))
        {
            break;
        }
        fn(c);
        // Grows by at least the header size, so the loop ends even with empty chunks.
        offset += ChunkHeaderSize + c.data.size();
        first = false;
    }
}

bool ReadVector(const PsnChunk& c, tsPsnVector& v)
{
    // Three 4-byte floats; bytes beyond the twelfth are ignored.
    if (c.data.size() < 12)
    {
        return false;
    }
    tsByteReader r(c.data);
    v.x = r.F32LE();
    v.y = r.F32LE();
    v.z = r.F32LE();
    return true;
}

// Returns keep when the chunk is too short, so a bad repeat does not wipe out a value read
// earlier. Of several readable ones the last wins.
std::optional<tsPsnVector> Vector(const PsnChunk& c, std::optional<tsPsnVector> keep)
{
    tsPsnVector v;
    return ReadVector(c, v) ? std::optional<tsPsnVector>(v) : keep;
}

void ReadTrackerFields(const PsnChunk& tracker, tsPsnTrackerData& d)
{
    ForEachSubChunk(tracker.data, [&](const PsnChunk& f) {
        tsByteReader r(f.data);
        switch (f.id)
        {
        case FieldPosition:
            d.position = Vector(f, d.position);
            break;
        case FieldSpeed:
            d.speed = Vector(f, d.speed);
            break;
        case FieldOrientation:
            d.orientation = Vector(f, d.orientation);
            break;
        case FieldStatus:
            if (f.data.size() >= 4)
            {
                d.validity = r.F32LE();
            }
            break;
        case FieldAcceleration:
            d.acceleration = Vector(f, d.acceleration);
            break;
        case FieldTarget:
            d.target = Vector(f, d.target);
            break;
        case FieldTimeStamp:
            if (f.data.size() >= 4)
            {
                d.timeStamp = r.U32LE();
            }
            break;
        // Unknown fields are skipped and the walk goes on to the next one.
        default:
            break;
        }
    });
}
} // namespace

tsPsnError tsPsnCodec::Parse(std::span<const std::uint8_t> datagram, tsPsnPacket& out)
{
    // Results of an earlier call are cleared even when this one fails. After an error kind is
    // merely its default, so the return value has to be checked first.
    out = {};
    if (datagram.size() < ChunkHeaderSize)
    {
        return tsPsnError::TooShort;
    }
    tsByteReader r(datagram);
    const std::uint16_t rootId = r.U16LE();
    // The root's sub-chunk flag is masked off and not tested.
    const std::size_t rootLength = r.U16LE() & LengthMask;
    // The root may claim more than arrived: read only what did.
    const auto rootData = datagram.subspan(ChunkHeaderSize,
                                           std::min(rootLength, datagram.size() - ChunkHeaderSize));
    if (rootId == InfoPacket)
    {
        out.kind = tsPsnPacket::Kind::Info;
        // Copied into each tracker as it is added: trackers listed before the system name chunk
        // keep an empty system.
        std::string system;
        ForEachSubChunk(rootData, [&](const PsnChunk& c) {
            if (c.id == InfoSystemName)
            {
                system.assign(c.data.begin(), c.data.end());
            }
            else if (c.id == InfoTrackerList && c.hasSubChunks)
            {
                ForEachSubChunk(c.data, [&](const PsnChunk& tracker) {
                    if (!tracker.hasSubChunks)
                    {
                        return;
                    }
                    // Just the first sub-chunk of a tracker is looked at. When it is not a name,
                    // the tracker is left out of the result.
                    PsnChunk name;
                    if (!ReadChunk(tracker.data, 0, name) || name.id != InfoTrackerName)
                    {
                        return;
                    }
                    out.info.push_back(
                        {tracker.id, std::string(name.data.begin(), name.data.end()), system});
                });
            }
        });
        return tsPsnError::None;
    }
    if (rootId == DataPacket)
    {
        out.kind = tsPsnPacket::Kind::Data;
        // Stays 0 for trackers that come before a header chunk with at least four bytes.
        std::uint32_t packetTime = 0;
        ForEachSubChunk(rootData, [&](const PsnChunk& c) {
            if (c.id == DataHeader && !c.data.empty())
            {
                if (c.data.size() >= 4)
                {
                    tsByteReader h(c.data);
                    packetTime = h.U32LE();
                }
            }
            else if (c.id == DataTrackerList && c.hasSubChunks)
            {
                ForEachSubChunk(c.data, [&](const PsnChunk& tracker) {
                    tsPsnTrackerData d;
                    d.id = tracker.id;
                    d.packetTimeStamp = packetTime;
                    // Unlike in info packets, a tracker without sub-chunks is still reported, with
                    // hasFields false and its optional values empty.
                    d.hasFields = tracker.hasSubChunks;
                    if (d.hasFields)
                    {
                        ReadTrackerFields(tracker, d);
                    }
                    // Entries keep the order of arrival, and a repeated id gives a further entry.
                    out.data.push_back(std::move(d));
                });
            }
        });
        return tsPsnError::None;
    }
    return tsPsnError::UnknownPacket;
}

std::vector<std::uint8_t> tsPsnCodec::Chunk(std::uint16_t id, std::span<const std::uint8_t> data,
                                            bool hasSubChunks)
{
    // The length field has 15 bits, so data beyond 32767 bytes is cut off; a larger length would
    // spill into the flag bit.
    const std::size_t length = std::min<std::size_t>(data.size(), LengthMask);
    // 12 bytes with sub-chunks give 0x800C, written low byte first as 0C 80.
    const unsigned word = static_cast<unsigned>(length) | (hasSubChunks ? SubChunkFlag : 0u);
    std::vector<std::uint8_t> out;
    out.reserve(ChunkHeaderSize + length);
    out.push_back(static_cast<std::uint8_t>(id & 0xFF));
    out.push_back(static_cast<std::uint8_t>(id >> 8));
    out.push_back(static_cast<std::uint8_t>(word & 0xFF));
    out.push_back(static_cast<std::uint8_t>(word >> 8));
    for (std::size_t i = 0; i < length; ++i)
    {
        out.push_back(data[i]);
    }
    return out;
}
