#pragma once
// A scripted RDM responder written from E1.20: it answers the requests a port sends with what
// the test gave it per parameter (an ACK with data, a NACK with a reason, or silence), and a
// rig of one node, one port and its devices that runs the port's turns and the devices'
// ticks as the program does, answers going back through the port.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "Object/kbPool.h"
#include "Protocol/tsRdmMessage.h"
#include "Settings/tsGlobals.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "TessraObjects/Ports/tsOutputPortProperty.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "TessraObjects/Rdm/tsRdmLibDevice.h"
#include "support/WxTest.h"

namespace rdm_test
{
using Bytes = std::vector<std::uint8_t>;

/// An answer message (from the sub-START code on) as a responder sends it.
inline Bytes Answer(const tsRdmUid& uid, std::uint16_t subDevice, std::uint8_t commandClass,
                    std::uint16_t pid, std::uint8_t responseType, const Bytes& data,
                    std::uint8_t messageCount = 0)
{
    Bytes message(tsRdm::OffsetData + data.size(), 0);
    message[0] = tsRdm::SubStartCode;
    message[tsRdm::OffsetLength] = static_cast<std::uint8_t>(tsRdm::MinimumLength + data.size());
    std::copy(uid.begin(), uid.end(), message.begin() + tsRdm::OffsetSource);
    message[tsRdm::OffsetResponseType] = responseType;
    message[tsRdm::OffsetMessageCount] = messageCount;
    message[tsRdm::OffsetSubDevice] = static_cast<std::uint8_t>(subDevice >> 8);
    message[tsRdm::OffsetSubDevice + 1] = static_cast<std::uint8_t>(subDevice);
    message[tsRdm::OffsetCommandClass] = commandClass;
    message[tsRdm::OffsetPid] = static_cast<std::uint8_t>(pid >> 8);
    message[tsRdm::OffsetPid + 1] = static_cast<std::uint8_t>(pid);
    message[tsRdm::OffsetDataLength] = static_cast<std::uint8_t>(data.size());
    std::copy(data.begin(), data.end(), message.begin() + tsRdm::OffsetData);
    return message;
}

inline Bytes GetAck(const tsRdmUid& uid, std::uint16_t pid, const Bytes& data,
                    std::uint16_t subDevice = 0)
{
    return Answer(uid, subDevice, tsRdm::GetCommandResponse, pid, tsRdm::Ack, data);
}

inline Bytes U16(std::uint16_t v)
{
    return {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

inline Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
    {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

inline Bytes Ascii(const char* text)
{
    Bytes b;
    for (const char* c = text; *c != 0; ++c)
    {
        b.push_back(static_cast<std::uint8_t>(*c));
    }
    return b;
}

/// DEVICE_INFO data (E1.20 table 10-3).
struct DeviceInfo
{
    std::uint16_t model = 0x0102;
    std::uint16_t category = 0x0101;
    std::uint32_t software = 0x00010000;
    std::uint16_t footprint = 4;
    std::uint8_t personality = 1;
    std::uint8_t personalities = 2;
    std::uint16_t address = 1;
    std::uint16_t subDevices = 0;
    std::uint8_t sensors = 1;

    Bytes Data() const
    {
        return Join({U16(0x0100), U16(model), U16(category), U16(software >> 16),
                     U16(software & 0xFFFF), U16(footprint), {personality, personalities},
                     U16(address), U16(subDevices), {sensors}});
    }
};

class Responder
{
public:
    explicit Responder(tsRdmUid uid) : m_Uid(uid) {}

    /// The GET answer data of a parameter; parameters without one are NACKed (unknown PID).
    void Set(std::uint16_t pid, Bytes data, std::optional<std::uint8_t> index = std::nullopt)
    {
        m_Data[{pid, index.value_or(NoIndex)}] = std::move(data);
    }
    void Supported(const std::vector<std::uint16_t>& pids)
    {
        Bytes data;
        for (std::uint16_t pid : pids)
        {
            data.push_back(static_cast<std::uint8_t>(pid >> 8));
            data.push_back(static_cast<std::uint8_t>(pid));
        }
        Set(0x0050, data);
    }
    void SetSilent(bool silent) { m_Silent = silent; }
    /// The parameter is refused (NACK, unknown PID) from now on.
    void Refuse(std::uint16_t pid)
    {
        std::erase_if(m_Data, [pid](const auto& entry) { return entry.first.first == pid; });
    }

    /// Requests to sub-devices from this number on are refused with the reason.
    void RefuseSubDevicesFrom(std::uint16_t first, std::uint16_t reason)
    {
        m_RefusedFrom = first;
        m_RefusedReason = reason;
    }

    /// The answer to a request (from the sub-START code on), none when silent or not ours.
    std::optional<Bytes> Answer(std::span<const std::uint8_t> request)
    {
        if (m_Silent || request.size() < tsRdm::HeaderBytes ||
            !std::equal(m_Uid.begin(), m_Uid.end(), request.begin() + tsRdm::OffsetDestination))
        {
            return std::nullopt;
        }
        const std::uint16_t pid = RdmU16(request, tsRdm::OffsetPid);
        const std::uint16_t sub = RdmU16(request, tsRdm::OffsetSubDevice);
        const std::uint8_t cc = request[tsRdm::OffsetCommandClass];
        m_Asked.push_back({cc, pid, request[tsRdm::OffsetDataLength] != 0
                                        ? request[tsRdm::OffsetData]
                                        : std::uint8_t{0}});
        if (sub != 0 && sub >= m_RefusedFrom)
        {
            return rdm_test::Answer(m_Uid, sub,
                                    cc == tsRdm::SetCommand ? tsRdm::SetCommandResponse
                                                            : tsRdm::GetCommandResponse,
                                    pid, tsRdm::NackReason, U16(m_RefusedReason));
        }
        if (cc == tsRdm::SetCommand)
        {
            return rdm_test::Answer(m_Uid, sub, tsRdm::SetCommandResponse, pid, tsRdm::Ack, {});
        }
        const std::uint8_t index = request[tsRdm::OffsetDataLength] == 1 ? request[tsRdm::OffsetData]
                                   : request[tsRdm::OffsetDataLength] == 2
                                       ? request[tsRdm::OffsetData + 1]
                                       : NoIndex;
        auto it = m_Data.find({pid, index});
        if (it == m_Data.end())
        {
            it = m_Data.find({pid, NoIndex});
        }
        if (it == m_Data.end())
        {
            return rdm_test::Answer(m_Uid, sub, tsRdm::GetCommandResponse, pid, tsRdm::NackReason,
                                    U16(0x0000));
        }
        return rdm_test::Answer(m_Uid, sub, tsRdm::GetCommandResponse, pid, tsRdm::Ack,
                                it->second);
    }

    struct Asked
    {
        std::uint8_t commandClass;
        std::uint16_t pid;
        std::uint8_t firstByte;
    };
    const std::vector<Asked>& GetAsked() const { return m_Asked; }
    std::vector<std::uint16_t> AskedPids() const
    {
        std::vector<std::uint16_t> pids;
        for (const Asked& a : m_Asked)
        {
            pids.push_back(a.pid);
        }
        return pids;
    }
    void ClearAsked() { m_Asked.clear(); }
    const tsRdmUid& GetUid() const { return m_Uid; }

private:
    static constexpr std::uint8_t NoIndex = 0xFF;
    tsRdmUid m_Uid;
    std::map<std::pair<std::uint16_t, std::uint8_t>, Bytes> m_Data;
    std::vector<Asked> m_Asked;
    bool m_Silent = false;
    std::uint16_t m_RefusedFrom = 0xFFFF;
    std::uint16_t m_RefusedReason = 0;
};

/// One node with one output port, its devices in a pool of the test's own, and responders.
class Rig : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing_support::EnsureWxBase();
        m_SavedSettings = gSettings;
        m_SavedServices = tsNetworkItem::Services();
        tsNetworkItem::Services() = tsNetworkItemServices();
        tsNetworkItem::Services().log = [this](const wxString& text, const kbObjectWithProperties*,
                                               bool) { m_Log.push_back(text); };
        m_SavedEnabled = gRdmEnabled;
        gRdmEnabled = true;
        gSettings.RdmMode2 = 1;
        gRdmLibDeviceList.Clear();
        m_Node = std::make_unique<tsVEKNode>();
        m_Node->SetName("Node A");
        // The node is the show's: the devices its port finds join the pool that holds it.
        m_Pool.Add(m_Node.get(), false);
        m_Port = std::make_unique<tsOutputPortProperty>();
        m_Port->Init(m_Node.get(), "Output 1", "Port1", 2, 0, true, 0);
        m_Port->Rdm().SetActive(true);
        m_Port->Rdm().SetMode(1);
        m_Port->Rdm().SetPacketSender(
            [this](std::span<const std::uint8_t> packet)
            {
                // Answers go back after the turn, as the node's reply arrives later.
                for (Responder* r : m_Responders)
                {
                    if (auto answer = r->Answer(packet.subspan(10)))
                    {
                        m_Pending.push_back(*answer);
                    }
                }
            });
    }
    void TearDown() override
    {
        m_Port.reset();
        m_Pool.Remove(m_Node.get(), false);
        m_Pool.Clear(false, true);
        m_Node.reset();
        gRdmLibDeviceList.Clear();
        tsNetworkItem::Services() = m_SavedServices;
        gRdmEnabled = m_SavedEnabled;
        gSettings = m_SavedSettings;
    }

    /// Deletes every device of the pool; the node stays the pool's.
    void DeleteDevices()
    {
        m_Pool.Remove(m_Node.get(), false);
        m_Pool.Clear(false, true);
        m_Pool.Add(m_Node.get(), false);
    }

    /// A device found by the port's discovery for the responder.
    tsRdmDevice* Discover(Responder& responder)
    {
        m_Responders.push_back(&responder);
        std::vector<std::uint8_t> reply(10, 0);
        reply[7] = 0xB1;
        reply[9] = 1;
        reply.insert(reply.end(), responder.GetUid().begin(), responder.GetUid().end());
        reply.push_back(7); // lost after 35 s
        reply.push_back(0);
        m_Port->Rdm().HandleDiscoveryReply(reply);
        m_Port->Rdm().Tick(tsBasePortProperty::RdmHoldOffMs);
        for (tsRdmDevice* d : m_Port->Rdm().Devices())
        {
            if (d->GetUid() == responder.GetUid())
            {
                return d;
            }
        }
        ADD_FAILURE() << "not discovered";
        return nullptr;
    }

    /// Every pool device ticks, the port takes a few turns, answers come back.
    void Step(long ms = 50)
    {
        for (kbObjectWithProperties* object : m_Pool.GetObjects())
        {
            object->OnTick(ms);
        }
        m_Port->Rdm().Tick(ms);
        for (int turn = 0; turn < 4; ++turn)
        {
            m_Port->Rdm().RunTurn();
            std::vector<Bytes> answers;
            answers.swap(m_Pending);
            for (const Bytes& a : answers)
            {
                std::vector<std::uint8_t> reply(10, 0);
                reply.insert(reply.end(), a.begin(), a.end());
                m_Port->Rdm().HandleResponse(reply);
            }
        }
    }
    void Run(int ms)
    {
        for (int t = 0; t < ms; t += 50)
        {
            Step(50);
        }
    }

    kbPool m_Pool;
    std::unique_ptr<tsVEKNode> m_Node;
    std::unique_ptr<tsOutputPortProperty> m_Port;
    std::vector<Responder*> m_Responders;
    std::vector<Bytes> m_Pending;
    std::vector<wxString> m_Log;
    tsSettings m_SavedSettings;
    tsNetworkItemServices m_SavedServices;
    bool m_SavedEnabled = false;
};
} // namespace rdm_test
