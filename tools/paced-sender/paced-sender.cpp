// tessra-paced-sender: a steady load of many universes for the receive benchmark.
//   tessra-paced-sender sacn|artnet DEST --universes N [--universe FIRST] [--fps F]
//                       [--seconds S] [--interface ADDR]
// sACN to DEST 0 goes to each universe's group. Every universe is sent F times a second;
// the frames are spread over the second in 1 ms slices, so the receiver sees a steady
// stream rather than one burst per frame. Prints "sent N" at the end.
#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Protocol/tsArtNetCodec.h"
#include "Protocol/tsSacnCodec.h"
#include "platform/AdapterTable.h"

namespace
{
constexpr std::size_t SendBatch = 64;
// Offsets of the sequence byte, bumped per frame so a receiver sees a live stream.
constexpr std::size_t SacnSequenceOffset = 111;
constexpr std::size_t ArtSequenceOffset = 12;
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: %s sacn|artnet DEST --universes N [--universe FIRST] "
                             "[--fps F] [--seconds S] [--interface ADDR]\n", argv[0]);
        return 2;
    }
    const std::string protocol = argv[1];
    const bool sacn = protocol == "sacn";
    if (!sacn && protocol != "artnet")
    {
        std::fprintf(stderr, "unknown protocol %s\n", argv[1]);
        return 2;
    }
    std::uint32_t dest = 0;
    std::uint32_t interfaceAddress = 0;
    if (!platform::ParseIpv4(argv[2], dest))
    {
        std::fprintf(stderr, "bad address %s\n", argv[2]);
        return 2;
    }
    unsigned first = 1, universes = 1, fps = 44;
    double seconds = 10;
    for (int i = 3; i + 1 < argc; i += 2)
    {
        const std::string k = argv[i];
        const char* v = argv[i + 1];
        if (k == "--universe")
            first = static_cast<unsigned>(std::strtoul(v, nullptr, 10));
        else if (k == "--universes")
            universes = static_cast<unsigned>(std::strtoul(v, nullptr, 10));
        else if (k == "--fps")
            fps = static_cast<unsigned>(std::strtoul(v, nullptr, 10));
        else if (k == "--seconds")
            seconds = std::strtod(v, nullptr);
        else if (k == "--interface" && !platform::ParseIpv4(v, interfaceAddress))
        {
            std::fprintf(stderr, "bad interface %s\n", v);
            return 2;
        }
    }
    if (universes == 0 || fps == 0)
    {
        std::fprintf(stderr, "nothing to send\n");
        return 2;
    }

    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
    {
        std::perror("socket");
        return 1;
    }
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    const unsigned char ttl = 1;
    ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
    if (interfaceAddress != 0)
    {
        in_addr a{};
        a.s_addr = htonl(interfaceAddress);
        ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &a, sizeof a);
    }
    // A big send buffer rides out a slow slice instead of failing sends.
    const int sndbuf = 8 * 1024 * 1024;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sndbuf, sizeof sndbuf);

    std::vector<std::vector<std::uint8_t>> packets;
    std::vector<sockaddr_in> to(universes);
    const std::vector<std::uint8_t> levels(512, 0x40);
    for (unsigned i = 0; i < universes; ++i)
    {
        const auto u = static_cast<std::uint16_t>(first + i);
        packets.push_back(sacn ? tsSacnCodec::BuildDataPacket(u, 100, 0, levels)
                               : tsArtNetCodec::BuildArtDmx(u, 1, levels));
        to[i] = {};
        to[i].sin_family = AF_INET;
        to[i].sin_port = htons(sacn ? tsSacnCodec::Port : std::uint16_t{6454});
        to[i].sin_addr.s_addr = htonl(sacn && dest == 0 ? tsSacnCodec::UniverseGroup(u) : dest);
    }
    const std::size_t seqAt = sacn ? SacnSequenceOffset : ArtSequenceOffset;

    // Slice k of each second ends with (k + 1) * total / 1000 datagrams sent.
    const std::uint64_t perSecond = std::uint64_t{universes} * fps;
    const auto total = static_cast<std::uint64_t>(seconds * static_cast<double>(perSecond));
    std::uint64_t sent = 0, failed = 0, index = 0;
    const auto start = std::chrono::steady_clock::now();
    mmsghdr msgs[SendBatch];
    iovec iovs[SendBatch];
    for (std::uint64_t slice = 1; sent + failed < total; ++slice)
    {
        const std::uint64_t due = std::min(total, slice * perSecond / 1000);
        while (sent + failed < due)
        {
            const std::size_t n = static_cast<std::size_t>(
                std::min<std::uint64_t>(SendBatch, due - sent - failed));
            for (std::size_t k = 0; k < n; ++k)
            {
                const std::size_t u = static_cast<std::size_t>((index + k) % universes);
                auto& p = packets[u];
                p[seqAt] = static_cast<std::uint8_t>((index + k) / universes + 1);
                iovs[k] = {p.data(), p.size()};
                msgs[k] = {};
                msgs[k].msg_hdr.msg_name = &to[u];
                msgs[k].msg_hdr.msg_namelen = sizeof to[u];
                msgs[k].msg_hdr.msg_iov = &iovs[k];
                msgs[k].msg_hdr.msg_iovlen = 1;
            }
            const int r = ::sendmmsg(fd, msgs, static_cast<unsigned>(n), 0);
            const std::size_t done = r > 0 ? static_cast<std::size_t>(r) : 0;
            sent += done;
            // A refused datagram is counted and skipped, so the pace holds.
            if (done < n)
            {
                ++failed;
            }
            index += done + (done < n ? 1 : 0);
        }
        std::this_thread::sleep_until(start + std::chrono::milliseconds(slice));
    }
    ::close(fd);
    std::printf("sent %llu failed %llu\n", static_cast<unsigned long long>(sent),
                static_cast<unsigned long long>(failed));
    return failed == 0 ? 0 : 1;
}
