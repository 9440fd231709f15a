// tessra-ref-receiver: the least a receiver of sACN or Art-Net DMX must do, as the yardstick
// of the receive benchmark. One thread drains the socket with recvmmsg every 1 ms, checks
// each datagram with the codecs and keeps the levels of its universe.
//   tessra-ref-receiver sacn|artnet --universes N [--universe FIRST] [--interface ADDR]
// sACN groups are joined on ADDR, 20 per socket. Runs until SIGTERM or SIGINT, then prints
// "received N cpu SECONDS" (its own CPU time from its start).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <time.h>

#include "BareDrain.h"
#include "Protocol/tsSacnCodec.h"
#include "platform/AdapterTable.h"

namespace
{
std::atomic<bool> gStop{false};
void OnSignal(int)
{
    gStop = true;
}

constexpr std::size_t GroupsPerSocket = 20;
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s sacn|artnet --universes N [--universe FIRST] "
                             "[--interface ADDR]\n", argv[0]);
        return 2;
    }
    const bool sacn = std::string(argv[1]) == "sacn";
    unsigned first = 1, universes = 1;
    std::uint32_t interfaceAddress = 0;
    for (int i = 2; i + 1 < argc; i += 2)
    {
        const std::string k = argv[i];
        if (k == "--universe")
            first = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
        else if (k == "--universes")
            universes = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
        else if (k == "--interface" && !platform::ParseIpv4(argv[i + 1], interfaceAddress))
        {
            std::fprintf(stderr, "bad interface %s\n", argv[i + 1]);
            return 2;
        }
    }
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);

    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    const int rcvbuf = 4 * 1024 * 1024;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(sacn ? tsSacnCodec::Port : std::uint16_t{6454});
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0)
    {
        std::perror("bind");
        return 1;
    }
    std::vector<int> members;
    if (sacn)
    {
        for (unsigned i = 0; i < universes; ++i)
        {
            if (i % GroupsPerSocket == 0)
            {
                members.push_back(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
            }
            ip_mreq m{};
            m.imr_multiaddr.s_addr =
                htonl(tsSacnCodec::UniverseGroup(static_cast<std::uint16_t>(first + i)));
            m.imr_interface.s_addr = htonl(interfaceAddress);
            if (::setsockopt(members.back(), IPPROTO_IP, IP_ADD_MEMBERSHIP, &m, sizeof m) != 0)
            {
                std::perror("join");
                return 1;
            }
        }
    }

    BareDrain drain(sacn);
    std::uint64_t received = 0, bad = 0;
    const timespec pause{0, 1000000};
    while (!gStop)
    {
        received += drain.Drain(fd, bad);
        ::nanosleep(&pause, nullptr);
    }
    rusage ru{};
    ::getrusage(RUSAGE_SELF, &ru);
    const double cpu = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
                       static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
    std::printf("received %llu bad %llu cpu %.3f\n", static_cast<unsigned long long>(received),
                static_cast<unsigned long long>(bad), cpu);
    for (int m : members)
    {
        ::close(m);
    }
    ::close(fd);
    return 0;
}
