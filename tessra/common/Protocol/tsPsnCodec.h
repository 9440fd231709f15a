#pragma once
// PosiStageNet (version 2 chunks) as this program reads it: info packets name trackers,
// data packets carry their values. Pure functions; values stay in the protocol's units.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

enum class tsPsnError
{
    None,
    TooShort,      ///< no root chunk header
    UnknownPacket, ///< a root identifier other than info or data
};

struct tsPsnVector
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    bool operator==(const tsPsnVector&) const = default;
};

struct tsPsnTrackerInfo
{
    std::uint16_t id = 0;
    std::string name;   ///< UTF-8
    std::string system; ///< the system name as known when this tracker came in the packet
};

struct tsPsnTrackerData
{
    std::uint16_t id = 0;
    std::uint32_t packetTimeStamp = 0; ///< the packet header's value when this tracker came
    bool hasFields = false;            ///< the tracker chunk carried sub-chunks
    std::optional<tsPsnVector> position;
    std::optional<tsPsnVector> speed;
    std::optional<tsPsnVector> orientation; ///< radians
    std::optional<float> validity;
    std::optional<tsPsnVector> acceleration;
    std::optional<tsPsnVector> target;
    std::optional<std::uint32_t> timeStamp;
};

struct tsPsnPacket
{
    enum class Kind
    {
        Info,
        Data
    };
    Kind kind = Kind::Info;
    std::vector<tsPsnTrackerInfo> info;
    std::vector<tsPsnTrackerData> data;
};

class tsPsnCodec
{
public:
    static constexpr std::uint16_t InfoPacket = 0x6756;
    static constexpr std::uint16_t DataPacket = 0x6755;

    /// Chunks that claim more than the datagram (or their parent) holds end the walk at
    /// their level; what was read before them is kept.
    static tsPsnError Parse(std::span<const std::uint8_t> datagram, tsPsnPacket& out);

    /// Builders for test peers: one chunk, and the two packet kinds.
    static std::vector<std::uint8_t> Chunk(std::uint16_t id, std::span<const std::uint8_t> data,
                                           bool hasSubChunks);
};
