/*
 * Assembles tracking packets from the inside out: small helpers turn values into bytes, the codec
 * wraps them in chunks, and the joined chunks become the content of the next one. The last
 * argument of Chunk is true where the content is itself made of chunks, and false for plain data.
 */
#pragma once
// Builders of PosiStageNet packets for tests.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Protocol/tsPsnCodec.h"

namespace psn_test
{
inline std::vector<std::uint8_t> Cat(std::initializer_list<std::vector<std::uint8_t>> parts)
{
    std::vector<std::uint8_t> out;
    for (const auto& p : parts)
    {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

inline std::vector<std::uint8_t> Text(const std::string& s)
{
    return {s.begin(), s.end()};
}

inline std::vector<std::uint8_t> Floats(std::initializer_list<float> fs)
{
    std::vector<std::uint8_t> out;
    for (float f : fs)
    {
        // Copies the bit pattern, then sends it lowest byte first whatever the host's order: 1.0f
        // is 0x3F800000 and becomes 00 00 80 3F.
        std::uint32_t b = 0;
        std::memcpy(&b, &f, 4);
        for (int i = 0; i < 4; ++i)
        {
            out.push_back(static_cast<std::uint8_t>(b >> (8 * i)));
        }
    }
    return out;
}

inline std::vector<std::uint8_t> U32(std::uint32_t v)
{
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}

/// An info packet; systemFirst puts the system name before the tracker list.
inline std::vector<std::uint8_t>
InfoPacket(const std::string& system, std::vector<std::pair<std::uint16_t, std::string>> trackers,
           bool systemFirst)
{
    std::vector<std::uint8_t> list;
    for (const auto& [id, name] : trackers)
    {
        // The tracker's id is used as the chunk id itself, and its name sits in a chunk 0 inside
        // it.
        const auto t = tsPsnCodec::Chunk(id, tsPsnCodec::Chunk(0, Text(name), false), true);
        list.insert(list.end(), t.begin(), t.end());
    }
    const auto header = tsPsnCodec::Chunk(0, std::vector<std::uint8_t>(12, 0), false);
    const auto sys = tsPsnCodec::Chunk(1, Text(system), false);
    const auto trk = tsPsnCodec::Chunk(2, list, true);
    return tsPsnCodec::Chunk(tsPsnCodec::InfoPacket,
                             systemFirst ? Cat({header, sys, trk}) : Cat({header, trk, sys}), true);
}

inline std::vector<std::uint8_t> DataPacket(std::uint32_t packetTime, std::uint16_t id,
                                            tsPsnVector pos, float orientationZ,
                                            std::uint32_t trackerTime)
{
    auto header = U32(packetTime);
    // Pads the four time bytes to the header's 12. The zeros that follow directly are the upper
    // half of a 64-bit little-endian time.
    header.resize(12, 0);
    // The tracker time is widened to eight bytes in the same way, by a zero word after it.
    const auto fields = Cat({tsPsnCodec::Chunk(0, Floats({pos.x, pos.y, pos.z}), false),
                             tsPsnCodec::Chunk(2, Floats({0.0f, 0.0f, orientationZ}), false),
                             tsPsnCodec::Chunk(3, Floats({1.0f}), false),
                             tsPsnCodec::Chunk(6, Cat({U32(trackerTime), U32(0)}), false)});
    const auto tracker = tsPsnCodec::Chunk(id, fields, true);
    // The tracker list is chunk 1 here but chunk 2 in an info packet.
    return tsPsnCodec::Chunk(tsPsnCodec::DataPacket,
                             Cat({tsPsnCodec::Chunk(0, header, false),
                                  tsPsnCodec::Chunk(1, tracker, true)}),
                             true);
}
} // namespace psn_test
