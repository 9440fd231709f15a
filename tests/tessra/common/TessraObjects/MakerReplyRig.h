#pragma once
// The maker's protocol replies (UDP 6517) as the socket routes them, for the maker reply fuzz
// target and its test: a few known devices, each made once and joining the pool with its
// first reply (as discovery adds it), restored after every input (device_twin), and strangers,
// whose switch reports make switches that go with the input. An input is a series of steps:
// a sender byte, a 2-byte opcode, a 2-byte body length, the body, then a byte whose value
// modulo 8 of 0 ticks every item of the pool.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "DeviceTwin.h"
#include "FuzzInput.h"
#include "Object/kbPool.h"
#include "Protocol/tsVeknetCodec.h"
#include "TessraObjects/NetworkItems/tsNetworkItemFactory.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "TessraObjects/Nodes/tsVEKNodeDispatcher.h"

namespace maker_reply_rig
{
constexpr std::uint32_t Base = 0x0A000100u;
inline const char* const Models[] = {
    "VEK Tessra nodeamsel",      "VEK Tessra nodebrisco",
    "VEK Tessra switchmarl Dov", "VEK Tessra switchZel Aster (V2.xx)",
    "VEK Tessra PlayVault Orla", "NRK Corvan Vireo"};
constexpr std::size_t Known = std::size(Models);
// A sender byte names a known device (below the model count) or a stranger: two strangers
// rather than six, since a switch report may make a switch of a few hundred properties for
// its sender, so that the rest of the steps get the time.
constexpr std::size_t SenderPicks = 12;
constexpr std::size_t Strangers = 2;
constexpr std::size_t LargestDatagram = 1535;

class Rig
{
public:
    /// record: what the devices send is kept.
    explicit Rig(bool record = false) : m_Services(Base, record)
    {
        for (std::size_t pick = 0; pick < Known; ++pick)
        {
            m_Twins[pick].reset(Make(pick));
            m_Devices[pick].reset(Make(pick));
        }
    }
    ~Rig()
    {
        Finish();
        for (std::size_t pick = 0; pick < Known; ++pick)
        {
            m_Devices[pick].reset();
            m_Twins[pick].reset();
        }
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    kbPool& Pool() { return m_Pool; }
    /// A known device, in the pool or not.
    tsVEKNode* Device(std::size_t pick) const { return m_Devices[pick].get(); }
    std::vector<std::vector<std::uint8_t>>& Sent() { return m_Services.Sent(); }
    int Remakes() const { return m_Remakes; }

    /// One input's steps; the pool keeps what they made until Finish. Aborts when the pool
    /// holds more than one item per sender beside the known devices.
    void Run(const std::uint8_t* data, std::size_t size)
    {
        m_Dispatcher.Attach(&m_Pool);
        fuzz_input::Input in(data, size);
        while (!in.Empty())
        {
            const std::size_t pick = in.Byte() % SenderPicks;
            Join(pick);
            const std::uint32_t sender = static_cast<std::uint32_t>(
                Base + (pick < Known ? pick : Known + (pick - Known) % Strangers));
            const std::uint16_t opcode = static_cast<std::uint16_t>(in.Byte() << 8 | in.Byte());
            m_Packet.assign(tsVeknetCodec::HeaderSize, 0);
            tsVeknetCodec::WriteHeader(m_Packet, opcode);
            in.Append(m_Packet, in.Length(LargestDatagram - tsVeknetCodec::HeaderSize));
            m_Dispatcher.RoutePacket(m_Packet, opcode, sender);
            if (in.Byte() % 8 == 0)
            {
                for (kbObjectWithProperties* object : m_Pool.GetObjects())
                {
                    object->OnTick(1000);
                }
            }
            // Each sender, known or not, may have a switch made for it.
            if (m_Pool.GetCount() > Known + Known + Strangers)
            {
                std::abort();
            }
        }
    }

    /// The input's items deleted, the known devices out of the pool and as just made.
    void Finish()
    {
        m_Dispatcher.Detach();
        for (std::size_t pick = 0; pick < Known; ++pick)
        {
            if (m_Joined[pick])
            {
                m_Pool.Remove(m_Devices[pick].get(), false);
            }
        }
        m_Pool.Clear(false, true);
        for (std::size_t pick = 0; pick < Known; ++pick)
        {
            if (m_Joined[pick] && !device_twin::Restore(*m_Devices[pick], *m_Twins[pick]))
            {
                ++m_Remakes;
                m_Devices[pick].reset(Make(pick));
            }
            m_Joined[pick] = false;
        }
        m_Services.Sent().clear();
    }

private:
    static tsVEKNode* Make(std::size_t pick)
    {
        tsVEKNode* node = tsNetworkItemFactory::CreateFromTypeString(Models[pick]);
        if (node == nullptr)
        {
            std::abort();
        }
        node->SetIpAddress(static_cast<std::uint32_t>(Base + pick));
        return node;
    }
    void Join(std::size_t pick)
    {
        if (pick < Known && !m_Joined[pick])
        {
            m_Joined[pick] = true;
            m_Pool.Add(m_Devices[pick].get(), false);
        }
    }

    kbPool m_Pool;
    device_twin::Services m_Services;
    tsVEKNodeDispatcher m_Dispatcher;
    std::vector<std::uint8_t> m_Packet;
    std::array<std::unique_ptr<tsVEKNode>, Known> m_Twins;
    std::array<std::unique_ptr<tsVEKNode>, Known> m_Devices;
    std::array<bool, Known> m_Joined{};
    int m_Remakes = 0;
};
} // namespace maker_reply_rig
