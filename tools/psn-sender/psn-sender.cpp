// tessra-psn-sender: a PosiStageNet tracking system in miniature, for tests.
//   tessra-psn-sender [DEST] [options]
//   DEST: the group or host (default 236.10.10.10)
//   --port P       UDP port (default 56565)
//   --trackers N   trackers 1..N, or from --first-id on (default 1)
//   --first-id K   the first tracker ID (default 1)
//   --system TEXT  the system name (default "Lab Tracking")
//   --name TEXT    tracker k is named "TEXT k" (default "Performer")
//   --rate HZ      data packets a second (default 30)
//   --seconds S    how long to send (default 5; 0: until killed)
//   --still        the trackers stay where they are (online, not moving)
// Info packets (system and tracker names) go out once a second, data packets (position,
// speed, orientation, validity, time stamp) at the rate; trackers are spread over as many
// datagrams as keep each below 1500 bytes. Tracker k stands at x = k and, unless still,
// walks along y at 1 unit a second. Ends with exit code 0 and a line of counts.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Protocol/tsPsnCodec.h"
#include "platform/AdapterTable.h"
#include "platform/DatagramSocket.h"

namespace
{
constexpr std::size_t MaxDatagram = 1500;

using Bytes = std::vector<std::uint8_t>;

void Append(Bytes& out, const Bytes& part)
{
    out.insert(out.end(), part.begin(), part.end());
}

void PutU32(Bytes& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
    {
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

void PutU64(Bytes& out, std::uint64_t v)
{
    PutU32(out, static_cast<std::uint32_t>(v));
    PutU32(out, static_cast<std::uint32_t>(v >> 32));
}

Bytes Floats(std::initializer_list<float> values)
{
    Bytes out;
    for (float f : values)
    {
        std::uint32_t b = 0;
        std::memcpy(&b, &f, 4);
        PutU32(out, b);
    }
    return out;
}

// The packet header chunk: time stamp, version 2.3, frame number and the frame's packet count.
Bytes Header(std::uint64_t timeUs, std::uint8_t frame, std::uint8_t packets)
{
    Bytes h;
    PutU64(h, timeUs);
    h.push_back(2);
    h.push_back(3);
    h.push_back(frame);
    h.push_back(packets);
    return tsPsnCodec::Chunk(0x0000, h, false);
}

struct Tracker
{
    std::uint16_t id;
    std::string name;
};

// Tracker chunks grouped so that each datagram stays below the limit with its other chunks.
std::vector<std::vector<Bytes>> Group(const std::vector<Bytes>& chunks, std::size_t fixed)
{
    std::vector<std::vector<Bytes>> groups(1);
    std::size_t size = fixed;
    for (const Bytes& c : chunks)
    {
        if (!groups.back().empty() && size + c.size() > MaxDatagram)
        {
            groups.emplace_back();
            size = fixed;
        }
        groups.back().push_back(c);
        size += c.size();
    }
    return groups;
}

std::vector<Bytes> InfoPackets(const std::string& system, const std::vector<Tracker>& trackers,
                               std::uint64_t timeUs, std::uint8_t frame)
{
    std::vector<Bytes> chunks;
    for (const Tracker& t : trackers)
    {
        chunks.push_back(tsPsnCodec::Chunk(
            t.id, tsPsnCodec::Chunk(0x0000, Bytes(t.name.begin(), t.name.end()), false), true));
    }
    const Bytes name = tsPsnCodec::Chunk(0x0001, Bytes(system.begin(), system.end()), false);
    const auto groups = Group(chunks, 4 + 16 + name.size() + 4);
    std::vector<Bytes> out;
    for (const auto& group : groups)
    {
        Bytes list;
        for (const Bytes& c : group)
        {
            Append(list, c);
        }
        Bytes body = Header(timeUs, frame, static_cast<std::uint8_t>(groups.size()));
        Append(body, name);
        Append(body, tsPsnCodec::Chunk(0x0002, list, true));
        out.push_back(tsPsnCodec::Chunk(tsPsnCodec::InfoPacket, body, true));
    }
    return out;
}

std::vector<Bytes> DataPackets(const std::vector<Tracker>& trackers, double seconds, bool still,
                               std::uint64_t timeUs, std::uint8_t frame)
{
    std::vector<Bytes> chunks;
    for (const Tracker& t : trackers)
    {
        const float x = static_cast<float>(t.id);
        const float y = still ? 0.0f : static_cast<float>(seconds);
        const float speed = still ? 0.0f : 1.0f;
        Bytes stamp;
        PutU64(stamp, timeUs);
        Bytes fields;
        Append(fields, tsPsnCodec::Chunk(0x0000, Floats({x, y, 0.0f}), false));
        Append(fields, tsPsnCodec::Chunk(0x0001, Floats({0.0f, speed, 0.0f}), false));
        Append(fields, tsPsnCodec::Chunk(0x0002, Floats({0.0f, 0.0f, 1.5707964f}), false));
        Append(fields, tsPsnCodec::Chunk(0x0003, Floats({1.0f}), false));
        Append(fields, tsPsnCodec::Chunk(0x0006, stamp, false));
        chunks.push_back(tsPsnCodec::Chunk(t.id, fields, true));
    }
    const auto groups = Group(chunks, 4 + 16 + 4);
    std::vector<Bytes> out;
    for (const auto& group : groups)
    {
        Bytes list;
        for (const Bytes& c : group)
        {
            Append(list, c);
        }
        Bytes body = Header(timeUs, frame, static_cast<std::uint8_t>(groups.size()));
        Append(body, tsPsnCodec::Chunk(0x0001, list, true));
        out.push_back(tsPsnCodec::Chunk(tsPsnCodec::DataPacket, body, true));
    }
    return out;
}

bool Number(const char* text, unsigned long maximum, unsigned long& out)
{
    char* end = nullptr;
    const unsigned long v = std::strtoul(text, &end, 10);
    if (end == text || *end != '\0' || v > maximum)
    {
        return false;
    }
    out = v;
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    std::string dest = "236.10.10.10";
    std::string system = "Lab Tracking";
    std::string prefix = "Performer";
    unsigned long port = 56565, count = 1, firstId = 1, rate = 30, seconds = 5;
    bool still = false;
    int i = 1;
    if (i < argc && argv[i][0] != '-')
    {
        dest = argv[i++];
    }
    for (; i < argc; ++i)
    {
        const std::string k = argv[i];
        if (k == "--still")
        {
            still = true;
            continue;
        }
        if (i + 1 >= argc)
        {
            std::fprintf(stderr, "%s needs a value\n", k.c_str());
            return 2;
        }
        const char* v = argv[++i];
        bool ok = true;
        if (k == "--port")
            ok = Number(v, 65535, port) && port != 0;
        else if (k == "--trackers")
            ok = Number(v, 65535, count);
        else if (k == "--first-id")
            ok = Number(v, 65535, firstId);
        else if (k == "--rate")
            ok = Number(v, 1000, rate) && rate != 0;
        else if (k == "--seconds")
            ok = Number(v, 86400, seconds);
        else if (k == "--system")
            system = v;
        else if (k == "--name")
            prefix = v;
        else
            ok = false;
        if (!ok)
        {
            std::fprintf(stderr, "bad option %s %s\n", k.c_str(), v);
            return 2;
        }
    }
    if (firstId + count > 65536)
    {
        std::fprintf(stderr, "tracker IDs end at 65535\n");
        return 2;
    }
    std::uint32_t address = 0;
    if (!platform::ParseIpv4(dest, address))
    {
        std::fprintf(stderr, "bad address %s\n", dest.c_str());
        return 2;
    }
    std::vector<Tracker> trackers;
    for (unsigned long n = 0; n < count; ++n)
    {
        const auto id = static_cast<std::uint16_t>(firstId + n);
        trackers.push_back({id, prefix + " " + std::to_string(id)});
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
    const platform::Endpoint to{address, static_cast<std::uint16_t>(port)};

    const auto start = std::chrono::steady_clock::now();
    const auto period = std::chrono::microseconds(static_cast<long>(1000000 / rate));
    auto next = start;
    auto nextInfo = start;
    unsigned long infos = 0, datas = 0, failed = 0;
    std::uint8_t infoFrame = 0, dataFrame = 0;
    const auto send = [&](const std::vector<Bytes>& packets, unsigned long& counter)
    {
        for (const Bytes& p : packets)
        {
            if (socket.SendTo(to, p))
            {
                ++counter;
            }
            else
            {
                ++failed;
            }
        }
    };
    while (true)
    {
        const auto now = std::chrono::steady_clock::now();
        const double elapsed = std::chrono::duration<double>(now - start).count();
        if (seconds != 0 && elapsed >= static_cast<double>(seconds))
        {
            break;
        }
        const auto us = static_cast<std::uint64_t>(elapsed * 1e6);
        if (now >= nextInfo)
        {
            send(InfoPackets(system, trackers, us, infoFrame++), infos);
            nextInfo += std::chrono::seconds(1);
        }
        send(DataPackets(trackers, elapsed, still, us, dataFrame++), datas);
        next += period;
        std::this_thread::sleep_until(next);
    }
    std::printf("sent %lu info and %lu data datagrams for %zu trackers, %lu failed\n", infos, datas,
                trackers.size(), failed);
    return failed == 0 ? 0 : 1;
}
