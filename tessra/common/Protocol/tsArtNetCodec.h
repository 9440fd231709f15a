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
    static constexpr std::uint16_t OpTodData = 0x8100;
    static constexpr std::uint16_t OpRdm = 0x8300;
    static constexpr std::uint16_t ProtocolVersion = 14;
    static constexpr std::uint16_t MaxPortAddress = 32766;
    /// Older nodes end the reply after the MAC address; the bind fields are optional.
    static constexpr std::size_t MinPollReplySize = 207;

    /// The common header: identifier and opcode.
    static tsArtNetError ParseHeader(std::span<const std::uint8_t> data, tsArtNetHeader& out);
    static tsArtNetError ParseArtDmx(std::span<const std::uint8_t> data, tsArtDmx& out);
    static tsArtNetError ParsePollReply(std::span<const std::uint8_t> data,
                                        tsArtPollReplyCopy& out);

    static std::vector<std::uint8_t> BuildArtPoll();
    /// An ArtDmx as a console sends it (for test peers and benchmarks).
    static std::vector<std::uint8_t> BuildArtDmx(std::uint16_t portAddress, std::uint8_t sequence,
                                                 std::span<const std::uint8_t> values);
};
