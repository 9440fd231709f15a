#pragma once
// The V2 gigabit switch that the reply fuzz target talks to, made once and restored between
// inputs: making one (some 470 heap blocks of properties) took most of an input's time. An input is
// a series of steps: a step byte (bits 0-1 modulo 3: read, verify, write, started when the switch
// is idle; bit 6 with a write: every property queued; bit 5: each datagram declares a length of its
// own; bit 4: a tick after the datagrams; bits 6-7: one to four datagrams), and per datagram a
// sequence byte, a 2-byte body length and the body.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <vector>

#include "../DeviceTwin.h"
#include "../FuzzInput.h"
#include "Object/kbPool.h"
#include "Protocol/tsVeknetCodec.h"
#include "TessraObjects/NetworkItems/tsNetworkItemStatus.h"
#include "TessraObjects/Switches/tsVEKSwitchZel.h"

namespace zel_v2_reply_rig
{
using Switch = tsVEKSwitchBrynZelV2;

class Rig
{
public:
    static constexpr std::uint32_t Address = 0x0A000121u;

    /// record: what the switch sends is kept.
    explicit Rig(bool record = false) : m_Services(Address, record)
    {
        m_Pristine = std::make_unique<Switch>();
        m_Pristine->SetIpAddress(Address);
        Make();
    }
    ~Rig()
    {
        Unmake();
        m_Pristine.reset();
        m_Pool.Clear(false, true);
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    Switch& Device() { return *m_Switch; }
    kbPool& Pool() { return m_Pool; }
    std::vector<std::vector<std::uint8_t>>& Sent() { return m_Services.Sent(); }
    /// How often Finish found the switch's property list changed and made it anew.
    int Remakes() const { return m_Remakes; }

    /// One input's steps. Aborts when the reassembled reply outgrows its cap.
    void Run(const std::uint8_t* data, std::size_t size)
    {
        Switch& bryn = *m_Switch;
        bryn.RefreshSender(Address, "b", 0, 0);
        bryn.SetStatus(tsNetworkItemStatus::Online);
        fuzz_input::Input in(data, size);
        while (!in.Empty())
        {
            const std::uint8_t step = in.Byte();
            if (bryn.Session().GetOperation() == tsVEKNode::Idle)
            {
                switch (step % 3)
                {
                case 0:
                    bryn.StartReadConfig();
                    break;
                case 1:
                    bryn.StartVerifyConfig();
                    break;
                default:
                    bryn.StartWriteConfig((step & 0x40) != 0);
                    break;
                }
            }
            const int datagrams = 1 + (step >> 6);
            for (int k = 0; k < datagrams && !in.Empty(); ++k)
            {
                m_Packet.assign(Switch::HeaderSize, 0);
                tsVeknetCodec::WriteHeader(m_Packet, Switch::CommandRead);
                m_Packet[8] = in.Byte() & 0x03; // few sequence numbers, so fragments join
                const std::size_t length = in.Append(m_Packet, in.Length(1400));
                const std::size_t declared = (step & 0x20) != 0 ? in.Length(1300) : length;
                m_Packet[22] = static_cast<std::uint8_t>(declared >> 8);
                m_Packet[23] = static_cast<std::uint8_t>(declared & 0xFF);
                bryn.HandleReply(m_Packet, Address);
                if (bryn.Session().TlvBuffer().size() > tsVEKNode::TlvCapacityMax)
                {
                    std::abort();
                }
            }
            if ((step & 0x10) != 0)
            {
                bryn.OnTick(600);
            }
        }
    }

    /// After an input, back to the state of a switch just made: its units gone, the rest as
    /// device_twin restores it; a switch whose property list no longer matches is made anew.
    void Finish()
    {
        m_Switch->RemoveAllSlaveUnits();
        if (!device_twin::Restore(*m_Switch, *m_Pristine))
        {
            ++m_Remakes;
            Unmake();
            Make();
        }
        m_Services.Sent().clear();
    }

private:
    void Make()
    {
        // Made in the same place each time: past what the sanitizer's allocator keeps in its
        // pools, a switch made on the heap is fresh pages from the kernel.
        m_Switch = new (m_Storage) Switch();
        m_Switch->SetIpAddress(Address);
        m_Pool.Add(m_Switch, false);
    }
    void Unmake()
    {
        m_Pool.Remove(m_Switch, false);
        m_Switch->~Switch();
        m_Switch = nullptr;
        m_Services.Sent().clear();
    }

    kbPool m_Pool;
    device_twin::Services m_Services;
    std::vector<std::uint8_t> m_Packet;
    std::unique_ptr<Switch> m_Pristine;
    alignas(Switch) std::byte m_Storage[sizeof(Switch)];
    Switch* m_Switch = nullptr;
    int m_Remakes = 0;
};
} // namespace zel_v2_reply_rig
