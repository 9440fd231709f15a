#pragma once
// What the two firmware-upload benches share: loopback sockets, a device that answers on its
// own thread (bare or as the simulated updater), the image written, and the bare
// request/answer round trip an uploaded block is measured against.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include <wx/filename.h>

#include "NodeSimUpdater.h"
#include "Update/kbUpdateCodec.h"
#include "platform/DatagramSocket.h"

namespace update_bench
{
inline constexpr std::uint32_t Loopback = 0x7F000001u;
inline constexpr std::uint32_t DeviceAddress = 0x7F000002u; // its own loopback address, port 6464

inline std::unique_ptr<platform::UdpSocket> Bound(std::uint32_t address, std::uint16_t port,
                                                  bool broadcast = false)
{
    auto socket = std::make_unique<platform::UdpSocket>();
    platform::UdpSocket::Options options;
    options.bindAddress = address;
    options.port = port;
    options.broadcast = broadcast;
    if (!socket->Open(options))
    {
        return nullptr;
    }
    return socket;
}

// Answers on its own thread, as a device on the network does.
class Responder
{
public:
    template <typename Answer>
    explicit Responder(Answer answer)
    {
        m_Socket = Bound(DeviceAddress, kbUpdate::Port);
        if (m_Socket)
        {
            m_Thread = std::thread([this, answer] {
                platform::DatagramBatch batch(16, kbUpdate::MaxDatagram);
                while (m_Socket->Receive(batch, 100) >= 0)
                {
                    for (std::size_t i = 0; i < batch.Count(); ++i)
                    {
                        for (const auto& reply : answer(batch.Data(i)))
                        {
                            m_Socket->SendTo(batch.From(i), reply);
                        }
                    }
                }
            });
        }
    }
    ~Responder()
    {
        if (m_Socket)
        {
            m_Socket->Shutdown();
            m_Thread.join();
        }
    }
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;
    bool Ok() const { return m_Socket != nullptr; }

private:
    std::unique_ptr<platform::UdpSocket> m_Socket;
    std::thread m_Thread;
};

// The simulated device answering as the updater on the network does.
inline Responder SimulatedDevice(std::shared_ptr<NodeSimUpdater> simulator)
{
    return Responder([simulator](std::span<const std::uint8_t> datagram) {
        std::vector<std::vector<std::uint8_t>> out;
        for (auto& reply : simulator->Handle(datagram))
        {
            out.push_back(std::move(reply.data));
        }
        return out;
    });
}

// A temporary image of that size for the platform: the signature, the platform word, and a
// pattern in between.
inline wxString WriteImage(std::uint16_t platform, std::size_t size)
{
    const wxString image = wxFileName::CreateTempFileName("bench-image");
    std::vector<char> bytes(size);
    for (std::size_t i = 0; i < bytes.size(); ++i)
    {
        bytes[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    }
    bytes[0] = char(0x55);
    bytes[1] = char(0xAA);
    bytes[30] = char(platform >> 8);
    bytes[31] = char(platform & 0xFF);
    std::ofstream(image.utf8_string(), std::ios::binary).write(bytes.data(), long(bytes.size()));
    return image;
}

// A block-sized request and a short answer, one at a time: the floor an upload is held to.
inline void BareRoundTrip(benchmark::State& state)
{
    const std::vector<std::uint8_t> answer(8, 0x55);
    Responder device([&](std::span<const std::uint8_t>) {
        return std::vector<std::vector<std::uint8_t>>{answer};
    });
    auto client = Bound(Loopback, 0);
    if (!device.Ok() || !client)
    {
        state.SkipWithError("loopback sockets");
        return;
    }
    const std::vector<std::uint8_t> request(526, 0xAA);
    platform::DatagramBatch batch(1, kbUpdate::MaxDatagram);
    for (auto _ : state)
    {
        client->SendTo({DeviceAddress, kbUpdate::Port}, request);
        while (client->Receive(batch, 1000) == 0)
        {
        }
    }
}
} // namespace update_bench
