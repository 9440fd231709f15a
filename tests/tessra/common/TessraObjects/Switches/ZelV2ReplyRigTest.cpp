// The reply fuzz target's switch, made once and reset between inputs: after any input, a
// reset switch answers the next input exactly as a switch just made does (what it sends, its
// properties, its exchange, its queued changes, its status).
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Object/kbTlvStream.h"
#include "ZelV2ReplyRig.h"
#include "../RigChecks.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"

namespace objects_zel_v2_reply_rig_test
{
namespace
{
using Bytes = std::vector<std::uint8_t>;
using device_twin::Hex;
using rig_checks::Input;
using zel_v2_reply_rig::Rig;

enum Op
{
    Read = 0,
    Verify = 1,
    Write = 2
};
constexpr int QueueAll = 0x40;
constexpr int Tick = 0x10;

/// A step byte of the operation, flags and datagram count (1-4; bit 6 is also a write's
/// "queue all", so a write of every property comes with two or four datagrams).
std::uint8_t StepByte(Op op, int flags, std::size_t datagrams)
{
    const int high = static_cast<int>((datagrams == 0 ? 0 : datagrams - 1) << 6) | flags;
    for (int low = 0; low < 16; ++low)
    {
        if ((high | low) % 3 == op)
        {
            return static_cast<std::uint8_t>(high | low);
        }
    }
    return 0;
}

/// One step: the operation started when idle, then its datagrams (sequence byte and body).
void AddStep(Bytes& input, Op op, int flags, const std::vector<std::pair<int, Bytes>>& datagrams)
{
    input.push_back(StepByte(op, flags, datagrams.size()));
    for (const auto& [sequence, body] : datagrams)
    {
        input.push_back(static_cast<std::uint8_t>(sequence));
        input.push_back(static_cast<std::uint8_t>(body.size() >> 8));
        input.push_back(static_cast<std::uint8_t>(body.size() & 0xFF));
        input.insert(input.end(), body.begin(), body.end());
    }
}

/// The settings of a switch unlike a new one, as its device reports them in a read.
Bytes ChangedPayload()
{
    zel_v2_reply_rig::Switch source;
    source.ControlVlan().SetValue(10);
    source.PrimarySlavePort().SetValue(3);
    if (kbProperty* mask = source.FindProperty("Network.Subnet_Mask"))
    {
        mask->SetValueFromVariant(wxVariant(wxString("255.255.0.0")));
    }
    if (kbProperty* serial = source.FindProperty("Node_Information.Serial_Number"))
    {
        serial->SetValueFromVariant(wxVariant(4711L));
    }
    Bytes area(8192, 0);
    kbTlvStream stream = kbTlvStream::Writer(area);
    source.WriteTlv(stream, kbTlvMode::AllValues);
    area.resize(stream.Position() + 1);
    return area;
}

/// A payload as the device sends a long one: parts of at most 1200 bytes of one sequence.
std::vector<std::pair<int, Bytes>> Parts(const Bytes& payload, int sequence)
{
    std::vector<std::pair<int, Bytes>> parts;
    for (std::size_t at = 0; at < payload.size(); at += 1200)
    {
        const auto end =
            payload.begin() + static_cast<std::ptrdiff_t>(std::min(payload.size(), at + 1200));
        parts.emplace_back(sequence, Bytes(payload.begin() + static_cast<std::ptrdiff_t>(at), end));
    }
    return parts;
}

Bytes Seed(const char* name)
{
    std::ifstream in(testing_support::DataDir("fuzz/SwitchZelV2ReplyFuzz") + "/" + name,
                     std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<Input> Inputs()
{
    const Bytes changed = ChangedPayload();
    std::vector<Input> inputs;
    inputs.push_back({"nothing", {}});
    {
        Bytes in;
        AddStep(in, Read, 0, Parts(changed, 0));
        inputs.push_back({"read of changed settings", in});
    }
    {
        Bytes in;
        AddStep(in, Verify, 0, Parts(changed, 1));
        inputs.push_back({"verify that differs", in});
    }
    {
        Bytes in;
        AddStep(in, Write, QueueAll, {{0, {}}, {0, {}}});
        inputs.push_back({"write of every property, its verify awaited", in});
    }
    {
        Bytes in;
        AddStep(in, Read, 0, Parts(changed, 0));
        AddStep(in, Write, QueueAll, {{0, {}}, {0, {}}});
        AddStep(in, Read, 0, Parts(changed, 2));
        inputs.push_back({"read, write, the verify answered", in});
    }
    {
        Bytes in;
        AddStep(in, Read, 0, {{2, Bytes(changed.begin(), changed.begin() + 40)}});
        inputs.push_back({"half a reply", in});
    }
    {
        Bytes in;
        AddStep(in, Read, 0, {{0, {}}});
        for (int i = 0; i < 12; ++i)
        {
            AddStep(in, Read, Tick, {{0, {}}});
        }
        inputs.push_back({"read unanswered until the switch is lost", in});
    }
    {
        Bytes in;
        AddStep(in, Verify, Tick | 0x20, {{1, Bytes(changed.begin(), changed.begin() + 300)}});
        in.push_back(0x05);
        in.push_back(0x00);
        inputs.push_back({"a declared length past the datagram, a tick", in});
    }
    inputs.push_back({"seed control-vlan-reply", Seed("control-vlan-reply.bin")});
    inputs.push_back({"seed largest-reply", Seed("largest-reply.bin")});
    return inputs;
}

/// Everything of the switch an input can change, and what it sent.
std::string Snapshot(Rig& rig)
{
    std::ostringstream out;
    auto& bryn = rig.Device();
    out << device_twin::Describe(bryn);
    out << "sequence " << bryn.GetTlvSequenceNumber() << " writing " << bryn.IsWriting() << "\n";
    for (int slot = 0; slot < 16; ++slot)
    {
        out << (bryn.GetSlaveUnit(slot) != nullptr ? "U" : "-");
    }
    out << "\npool " << rig.Pool().GetCount() << "\n";
    for (const Bytes& datagram : rig.Sent())
    {
        out << "sent " << Hex(datagram) << "\n";
    }
    return out.str();
}

class ZelV2ReplyRigTest : public ::testing::Test
{
protected:
    void SetUp() override { testing_support::EnsureWxBase(); }
};

TEST_F(ZelV2ReplyRigTest, EveryInputLeavesItUnlikeANewOne)
{
    rig_checks::ExpectEveryInputChangesARig<Rig>(Inputs(), Snapshot);
}

TEST_F(ZelV2ReplyRigTest, AfterAnyInputTheNextFindsItAsANewOne)
{
    rig_checks::ExpectAFinishedRigAnswersAsANewOne<Rig>(Inputs(), Snapshot);
}
} // namespace
} // namespace objects_zel_v2_reply_rig_test
