#pragma once
// The maker's protocol replies (UDP 6517) as the socket routes them, for the maker reply fuzz
// target and its test: a few known devices, each made once and joining the pool with its
// first reply (as discovery adds it), restored after every input (device_twin), and strangers,
// whose switch reports make switches: the dispatcher takes them from the rig, which keeps each
// one after the input, restored from an untouched twin of its class, for the next report that
// makes one of that class (making and deleting them was a fifth of an input's time). An input
// is a series of steps:
// a sender byte, a 2-byte opcode, a 2-byte body length, the body, then a byte whose value
// modulo 8 of 0 ticks every item of the pool.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <span>
#include <utility>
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
        m_Dispatcher.SetSwitchMaker([this](const wxString& className)
                                    { return HandOut(className); });
    }
    ~Rig()
    {
        Finish();
        for (std::size_t pick = 0; pick < Known; ++pick)
        {
            m_Devices[pick].reset();
            m_Twins[pick].reset();
        }
        m_Switches.clear();
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    kbPool& Pool() { return m_Pool; }
    /// A known device, in the pool or not.
    tsVEKNode* Device(std::size_t pick) const { return m_Devices[pick].get(); }
    std::vector<std::vector<std::uint8_t>>& Sent() { return m_Services.Sent(); }
    int Remakes() const { return m_Remakes; }
    /// Switches made for reports so far, twins left out.
    int SwitchesMade() const { return m_SwitchesMade; }
    /// Each kept switch out of the pool, with the untouched twin of its class.
    std::vector<std::pair<const tsVEKNode*, const tsVEKNode*>> Spares() const
    {
        std::vector<std::pair<const tsVEKNode*, const tsVEKNode*>> spares;
        for (const auto& [className, kept] : m_Switches)
        {
            for (const auto& spare : kept.spare)
            {
                spares.emplace_back(spare.get(), kept.twin.get());
            }
        }
        return spares;
    }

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

    /// The input's items deleted; the known devices and the switches handed out taken out of
    /// the pool first and brought back to the state of new ones.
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
        for (const auto& [className, item] : m_HandedOut)
        {
            m_Pool.Remove(item, false);
        }
        m_Pool.Clear(false, true);
        for (const auto& [className, item] : m_HandedOut)
        {
            Kept& kept = m_Switches[className];
            std::unique_ptr<tsVEKNode> owned(item);
            if (device_twin::Restore(*owned, *kept.twin))
            {
                // Not part of the restore: a new item's address is set as it is made.
                owned->SetIpAddress(kept.twin->GetIpAddress());
                kept.spare.push_back(std::move(owned));
            }
        }
        m_HandedOut.clear();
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
    /// A kept switch of the class, or a new one; null for a class of no model.
    tsVEKNode* HandOut(const wxString& className)
    {
        Kept& kept = m_Switches[className];
        if (!kept.twin)
        {
            kept.twin.reset(tsNetworkItemFactory::CreateByClassName(className));
            if (!kept.twin)
            {
                return nullptr;
            }
        }
        tsVEKNode* item = nullptr;
        if (kept.spare.empty())
        {
            item = tsNetworkItemFactory::CreateByClassName(className);
            ++m_SwitchesMade;
        }
        else
        {
            item = kept.spare.back().release();
            kept.spare.pop_back();
        }
        m_HandedOut.emplace_back(className, item);
        return item;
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
    /// Switches of one class: an untouched twin and the ones restored from it.
    struct Kept
    {
        std::unique_ptr<tsVEKNode> twin;
        std::vector<std::unique_ptr<tsVEKNode>> spare;
    };
    std::map<wxString, Kept> m_Switches;
    /// This input's switches, in the pool until Finish.
    std::vector<std::pair<wxString, tsVEKNode*>> m_HandedOut;
    int m_SwitchesMade = 0;
};
} // namespace maker_reply_rig
