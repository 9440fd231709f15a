#pragma once
// Art-Net datagrams as this program reads and sends them. Pure functions on bytes: no
// sockets, clocks or toolkit, so they run in tests and fuzzers alone.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

enum class tsArtNetError
{
    None,
    TooShort,       ///< shorter than the fixed part of its header or message
    BadId,          ///< not "Art-Net" and a NUL
    LengthMismatch, ///< a declared length beyond the bytes present or above its maximum
    OutOfRange,     ///< a port address outside the universes this program keeps
};

/// One RDM UID of a table of devices: manufacturer ID and device ID as the wire carries them.
struct tsArtTodUid
{
    std::array<std::uint8_t, 6> bytes{};
    std::uint16_t manufacturer = 0;
    std::uint32_t device = 0;

    /// The UID of a manufacturer and device, its bytes in wire order.
    static tsArtTodUid Make(std::uint16_t manufacturer, std::uint32_t device)
    {
        tsArtTodUid uid;
        uid.manufacturer = manufacturer;
        uid.device = device;
        uid.bytes = {static_cast<std::uint8_t>(manufacturer >> 8),
                     static_cast<std::uint8_t>(manufacturer),
                     static_cast<std::uint8_t>(device >> 24),
                     static_cast<std::uint8_t>(device >> 16),
                     static_cast<std::uint8_t>(device >> 8),
                     static_cast<std::uint8_t>(device)};
        return uid;
    }
};

/// The UIDs of an ArtTodData, as many as both its UidCount and the datagram hold.
struct tsArtTodData
{
    std::uint16_t portAddress = 0; ///< Net << 8 | Address
    std::uint8_t declaredCount = 0;
    std::vector<tsArtTodUid> uids;
};

/// The port addresses an ArtTodRequest asks the tables of: one Net, up to 32 addresses.
struct tsArtTodRequest
{
    std::uint8_t command = 0;                 ///< 0 TodFull, 1 TodFlush
    std::vector<std::uint16_t> portAddresses; ///< Net << 8 | Address, in the order listed
};

struct tsArtNetHeader
{
    std::uint16_t opcode = 0;
};

struct tsArtDmx
{
    std::uint8_t sequence = 0;
    std::uint16_t portAddress = 0; ///< 15 bits: Net << 8 | SubUni
    std::uint16_t length = 0;      ///< channels in values, at most 512
    std::array<std::uint8_t, 512> values{};
};

/// An ArtDmx's fields with its levels left where they are in the datagram: valid only as long
/// as the datagram's bytes.
struct tsArtDmxView
{
    std::uint8_t sequence = 0;
    std::uint16_t portAddress = 0;        ///< 15 bits: Net << 8 | SubUni
    std::span<const std::uint8_t> values; ///< at most 512
};

/// What the receive path needs of a poll reply: whether it goes on to the user-interface
/// thread, and the bytes it carries there.
struct tsArtPollReplyCopy
{
    static constexpr std::size_t Size = 239;
    std::array<std::uint8_t, Size> bytes{}; ///< the reply, zero past its end
    std::size_t length = 0;                 ///< reply bytes in bytes
    std::uint8_t bindIndex = 0;             ///< 0 when the reply is too old to carry one
};

class tsArtNetCodec
{
public:
    static constexpr std::uint16_t OpPoll = 0x2000;
    static constexpr std::uint16_t OpPollReply = 0x2100;
    static constexpr std::uint16_t OpDmx = 0x5000;
    static constexpr std::uint16_t OpTodRequest = 0x8000;
    static constexpr std::uint16_t OpTodData = 0x8100;
    static constexpr std::uint16_t OpRdm = 0x8300;
    static constexpr std::uint16_t ProtocolVersion = 14;
    static constexpr std::uint16_t MaxPortAddress = 32766;
    /// Older nodes end the reply after the MAC address; the bind fields are optional.
    static constexpr std::size_t MinPollReplySize = 207;

    /// The common header: identifier and opcode.
    static tsArtNetError ParseHeader(std::span<const std::uint8_t> data, tsArtNetHeader& out);
    static tsArtNetError ParseArtDmx(std::span<const std::uint8_t> data, tsArtDmx& out);
    /// The same checks, the levels not copied (a receive path that stores them itself).
    static tsArtNetError ParseArtDmx(std::span<const std::uint8_t> data, tsArtDmxView& out);
    /// The port address of an ArtDmx, unchecked (beyond MaxPortAddress when too short): a
    /// guess for fetching ahead, never for handling.
    static unsigned PeekPortAddress(std::span<const std::uint8_t> data)
    {
        constexpr std::size_t At = 14;
        return data.size() >= At + 2 ? data[At] + 256u * data[At + 1] : 0x10000u;
    }
    static tsArtNetError ParsePollReply(std::span<const std::uint8_t> data,
                                        tsArtPollReplyCopy& out);

    static constexpr std::size_t TodRequestSize = 56;
    /// Addresses one ArtTodRequest can carry (all of one Net).
    static constexpr std::size_t MaxTodRequestAddresses = 32;
    static constexpr std::size_t TodDataUidOffset = 28;
    /// Where the RDM message (from its sub-START code) starts in an ArtRdm.
    static constexpr std::size_t RdmDataOffset = 24;

    /// The UIDs that fit the datagram; a packet too short for its header is refused.
    static tsArtNetError ParseTodData(std::span<const std::uint8_t> data, tsArtTodData& out);
    /// The addresses that both AdCount and the datagram hold; refused when too short for AdCount.
    static tsArtNetError ParseTodRequest(std::span<const std::uint8_t> data, tsArtTodRequest& out);
    /// The RDM message of an ArtRdm; refused when shorter than an RDM header.
    static tsArtNetError ParseArtRdm(std::span<const std::uint8_t> data,
                                     std::span<const std::uint8_t>& message);

    static std::vector<std::uint8_t> BuildArtPoll();
    /// A full-table request for one port address: Net from bits 8-14, Address its low byte.
    static std::vector<std::uint8_t> BuildTodRequest(std::uint16_t portAddress);
    /// Full-table requests for several port addresses: one request per Net (in the order the
    /// Nets first appear) with up to 32 of its addresses each; repeats are asked once.
    static std::vector<std::vector<std::uint8_t>>
    BuildTodRequests(std::span<const std::uint16_t> portAddresses);
    /// An ArtRdm carrying an RDM frame without its START code (message, checksum).
    static std::vector<std::uint8_t> BuildArtRdm(std::uint16_t portAddress,
                                                 std::span<const std::uint8_t> frame);
    /// An ArtTodData answering for a port address (for test peers).
    static std::vector<std::uint8_t> BuildTodData(std::uint16_t portAddress,
                                                  std::span<const tsArtTodUid> uids);
    /// An ArtDmx as a console sends it (for test peers and benchmarks).
    static std::vector<std::uint8_t> BuildArtDmx(std::uint16_t portAddress, std::uint8_t sequence,
                                                 std::span<const std::uint8_t> values);
};
