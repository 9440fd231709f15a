// tessra-dmx-sender: a test peer that sends frames of a known pattern.
//   tessra-dmx-sender PROTOCOL DEST [options]
//   PROTOCOL: artnet | sacn | veldcast | psn
//   --universe N (first universe), --universes K, --fps F, --frames M (0: until killed),
//   --priority P (sACN), --port P (PosiStageNet, default 56565)
// Channel c of universe u in frame f carries (c * 3 + u + f) & 0xFF, so a receiver can check
// every value. psn sends an info packet naming tracker 3 "Alice" of system "Stage" and data
// packets moving it along x.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Protocol/tsArtNetCodec.h"
#include "Protocol/tsPsnCodec.h"
#include "Protocol/tsSacnCodec.h"
#include "Protocol/tsVeldcastCodec.h"
#include "platform/AdapterTable.h"
#include "platform/DatagramSocket.h"

namespace
{
std::vector<std::uint8_t> Pattern(unsigned universe, unsigned frame)
{
    std::vector<std::uint8_t> v(512);
    for (unsigned c = 0; c < 512; ++c)
    {
        v[c] = static_cast<std::uint8_t>((c * 3 + universe + frame) & 0xFF);
    }
    return v;
}

std::vector<std::uint8_t> Cat(std::initializer_list<std::vector<std::uint8_t>> parts)
{
    std::vector<std::uint8_t> out;
    for (const auto& p : parts)
    {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

std::vector<std::uint8_t> Floats(float x, float y, float z)
{
    std::vector<std::uint8_t> out;
    for (float f : {x, y, z})
    {
        std::uint32_t b = 0;
        std::memcpy(&b, &f, 4);
        for (int i = 0; i < 4; ++i)
        {
            out.push_back(static_cast<std::uint8_t>(b >> (8 * i)));
        }
    }
    return out;
}

std::vector<std::uint8_t> Text(const char* s)
{
    return {s, s + std::strlen(s)};
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: %s artnet|sacn|veldcast|psn DEST [options]\n", argv[0]);
        return 2;
    }
    const std::string protocol = argv[1];
    std::uint32_t dest = 0;
    if (!platform::ParseIpv4(argv[2], dest))
    {
        std::fprintf(stderr, "bad address %s\n", argv[2]);
        return 2;
    }
    unsigned universe = 1, universes = 1, fps = 44, frames = 0, priority = 100, psnPort = 56565;
    for (int i = 3; i + 1 < argc; i += 2)
    {
        const std::string k = argv[i];
        const unsigned v = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
        if (k == "--universe")
            universe = v;
        else if (k == "--universes")
            universes = v;
        else if (k == "--fps")
            fps = v;
        else if (k == "--frames")
            frames = v;
        else if (k == "--priority")
            priority = v;
        else if (k == "--port")
            psnPort = v;
    }
    platform::UdpSocket socket;
    platform::UdpSocket::Options options;
    options.receiveBufferBytes = 0;
    if (!socket.Open(options))
    {
        std::fprintf(stderr, "socket: %s\n", socket.LastError().c_str());
        return 1;
    }
    socket.SetMulticastTtl(1);
    const auto period = std::chrono::microseconds(1000000 / (fps == 0 ? 1 : fps));
    auto next = std::chrono::steady_clock::now();
    for (unsigned f = 0; frames == 0 || f < frames; ++f)
    {
        for (unsigned u = universe; u < universe + universes; ++u)
        {
            std::vector<std::uint8_t> d;
            platform::Endpoint to{dest, 0};
            if (protocol == "artnet")
            {
                d = tsArtNetCodec::BuildArtDmx(static_cast<std::uint16_t>(u),
                                               static_cast<std::uint8_t>(f + 1), Pattern(u, f));
                to.port = 6454;
            }
            else if (protocol == "sacn")
            {
                d = tsSacnCodec::BuildDataPacket(static_cast<std::uint16_t>(u),
                                                 static_cast<std::uint8_t>(priority),
                                                 static_cast<std::uint8_t>(f), Pattern(u, f));
                to.port = tsSacnCodec::Port;
                if (dest == 0)
                {
                    to.address = tsSacnCodec::UniverseGroup(static_cast<std::uint16_t>(u));
                }
            }
            else if (protocol == "veldcast")
            {
                d = tsVeldcastCodec::BuildPacket(static_cast<std::uint16_t>((u - 1) * 512 + 1),
                                                 Pattern(u, f));
                to.port = tsVeldcastCodec::Port;
            }
            else if (protocol == "psn")
            {
                to.port = static_cast<std::uint16_t>(psnPort);
                const auto info = tsPsnCodec::Chunk(
                    tsPsnCodec::InfoPacket,
                    Cat({tsPsnCodec::Chunk(1, Text("Stage"), false),
                         tsPsnCodec::Chunk(
                             2,
                             tsPsnCodec::Chunk(3, tsPsnCodec::Chunk(0, Text("Alice"), false), true),
                             true)}),
                    true);
                socket.SendTo(to, info);
                const auto fields =
                    tsPsnCodec::Chunk(0, Floats(static_cast<float>(f), 2.0f, 0.0f), false);
                d = tsPsnCodec::Chunk(
                    tsPsnCodec::DataPacket,
                    tsPsnCodec::Chunk(1, tsPsnCodec::Chunk(3, fields, true), true), true);
            }
            else
            {
                std::fprintf(stderr, "unknown protocol %s\n", protocol.c_str());
                return 2;
            }
            if (!socket.SendTo(to, d))
            {
                std::fprintf(stderr, "send failed\n");
            }
        }
        next += period;
        std::this_thread::sleep_until(next);
    }
    return 0;
}
