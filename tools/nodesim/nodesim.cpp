// tessra-nodesim: a headless simulated device of the maker for lab tests.
//   tessra-nodesim --model tolva|ambry [--id N] [--name TEXT] [--password TEXT]
//                  [--address A.B.C.D] [--state FILE]
// Listens on UDP 6517 (the maker's protocol) and UDP 6454 (Art-Net poll), answers as the
// model does and keeps what it is programmed with. After every datagram that changed a
// setting it rewrites FILE with the settings ("key=value" lines; never the password).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "NodeSimDevice.h"

namespace
{
volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int)
{
    g_stop = 1;
}

int OpenUdp(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
    {
        return -1;
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
    {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::uint32_t FirstAddress()
{
    ifaddrs* list = nullptr;
    std::uint32_t found = 0;
    if (::getifaddrs(&list) != 0)
    {
        return 0;
    }
    for (ifaddrs* i = list; i != nullptr && found == 0; i = i->ifa_next)
    {
        if (i->ifa_addr != nullptr && i->ifa_addr->sa_family == AF_INET)
        {
            const std::uint32_t a =
                ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
            if ((a >> 24) != 127)
            {
                found = a;
            }
        }
    }
    ::freeifaddrs(list);
    return found;
}

void WriteState(const std::string& path, const NodeSimDevice& device)
{
    if (path.empty())
    {
        return;
    }
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << device.StateText();
    }
    std::rename(temp.c_str(), path.c_str());
}
} // namespace

int main(int argc, char** argv)
{
    std::string modelKey = "tolva";
    unsigned id = 1;
    std::string name = "Sim Node";
    std::string password;
    std::string statePath;
    std::uint32_t own = 0;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string option = argv[i];
        const std::string value = argv[i + 1];
        if (option == "--model")
        {
            modelKey = value;
        }
        else if (option == "--id")
        {
            id = static_cast<unsigned>(std::strtoul(value.c_str(), nullptr, 10));
        }
        else if (option == "--name")
        {
            name = value;
        }
        else if (option == "--password")
        {
            password = value;
        }
        else if (option == "--state")
        {
            statePath = value;
        }
        else if (option == "--address")
        {
            in_addr a{};
            if (::inet_pton(AF_INET, value.c_str(), &a) == 1)
            {
                own = ntohl(a.s_addr);
            }
        }
        else
        {
            std::fprintf(stderr, "unknown option %s\n", option.c_str());
            return 2;
        }
    }
    const NodeSimModel* model = NodeSimModel::Find(modelKey);
    if (model == nullptr)
    {
        std::fprintf(stderr, "unknown model %s (tolva, ambry)\n", modelKey.c_str());
        return 2;
    }
    if (own == 0)
    {
        own = FirstAddress();
    }
    NodeSimDevice device(*model, id, name);
    device.SetPassword(password);
    const int maker = OpenUdp(6517);
    const int art = OpenUdp(6454);
    if (maker < 0 || art < 0)
    {
        std::perror("bind");
        return 1;
    }
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    WriteState(statePath, device);
    std::fprintf(stderr, "nodesim %s ID %u ready\n", model->key.c_str(), id);
    std::vector<std::uint8_t> buffer(2048);
    while (g_stop == 0)
    {
        pollfd fds[2] = {{maker, POLLIN, 0}, {art, POLLIN, 0}};
        if (::poll(fds, 2, 200) <= 0)
        {
            continue;
        }
        for (const pollfd& p : fds)
        {
            if ((p.revents & POLLIN) == 0)
            {
                continue;
            }
            sockaddr_in from{};
            socklen_t fromLength = sizeof from;
            const ssize_t n = ::recvfrom(p.fd, buffer.data(), buffer.size(), 0,
                                         reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (n <= 0 || ntohl(from.sin_addr.s_addr) == own)
            {
                continue;
            }
            const std::span<const std::uint8_t> datagram(buffer.data(), static_cast<std::size_t>(n));
            if (p.fd == art)
            {
                if (NodeSimDevice::IsArtPoll(datagram))
                {
                    const auto reply = device.ArtPollReply(own);
                    from.sin_port = htons(6454);
                    ::sendto(art, reply.data(), reply.size(), 0,
                             reinterpret_cast<sockaddr*>(&from), sizeof from);
                }
                continue;
            }
            const std::string before = device.StateText();
            for (const auto& reply : device.Handle(datagram))
            {
                ::sendto(maker, reply.data(), reply.size(), 0,
                         reinterpret_cast<sockaddr*>(&from), sizeof from);
            }
            if (device.StateText() != before)
            {
                WriteState(statePath, device);
            }
        }
    }
    ::close(maker);
    ::close(art);
    return 0;
}
