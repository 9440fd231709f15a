// The maker reply fuzz target's known devices, made once and restored after every input:
// after any input, the next one finds every known device, and makes every switch, exactly
// as a rig just made does (what they send, their properties, exchange, queued changes and
// status, and what the pool holds).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MakerReplyRig.h"
#include "Protocol/tsVeknetCodes.h"
#include "RigChecks.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"

namespace objects_maker_reply_rig_test
{
namespace
{
using Bytes = std::vector<std::uint8_t>;
using maker_reply_rig::Rig;
using rig_checks::Input;

/// One step: from the sender pick, the opcode and body, then a tick of the pool or not.
void AddStep(Bytes& input, int pick, std::uint16_t opcode, const Bytes& body, bool tick)
{
    input.push_back(static_cast<std::uint8_t>(pick));
    input.push_back(static_cast<std::uint8_t>(opcode >> 8));
    input.push_back(static_cast<std::uint8_t>(opcode & 0xFF));
    input.push_back(static_cast<std::uint8_t>(body.size() >> 8));
    input.push_back(static_cast<std::uint8_t>(body.size() & 0xFF));
    input.insert(input.end(), body.begin(), body.end());
    input.push_back(tick ? 0 : 1);
}

/// Every seed, and the first half of each (an exchange cut off where it stands).
std::vector<Input> Inputs()
{
    std::vector<Input> inputs;
    inputs.push_back({"nothing", {}});
    const std::string folder = testing_support::DataDir("fuzz/MakerReplyFuzz");
    std::vector<std::filesystem::path> seeds;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        seeds.push_back(entry.path());
    }
    std::sort(seeds.begin(), seeds.end());
    // Told their settings changed, the devices verify them: the seeds' replies then answer
    // a pending exchange.
    Bytes changed;
    for (int pick = 0; pick < static_cast<int>(maker_reply_rig::Known); ++pick)
    {
        AddStep(changed, pick, 0x8000 | tsVeknetCodes::CodeConfigChanged, {}, false);
    }
    for (const auto& path : seeds)
    {
        std::ifstream in(path, std::ios::binary);
        Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string name = path.filename().string();
        const auto half = bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2);
        inputs.push_back({name + " (first half)", Bytes(bytes.begin(), half)});
        Bytes asked = changed;
        asked.insert(asked.end(), half, bytes.end());
        inputs.push_back({name + " (second half, to devices verifying)", asked});
        inputs.push_back({name, std::move(bytes)});
    }
    {
        // Every known device heard once, then ticked for a minute without a word.
        Bytes in;
        for (int pick = 0; pick < static_cast<int>(maker_reply_rig::Known); ++pick)
        {
            AddStep(in, pick, 0x8001, Bytes(16, static_cast<std::uint8_t>(pick)), false);
        }
        for (int i = 0; i < 60; ++i)
        {
            AddStep(in, 0, 0x0000, {}, true);
        }
        inputs.push_back({"every device heard, then a minute of silence", in});
    }
    return inputs;
}

/// The known devices, what the pool holds and what was sent.
std::string Snapshot(Rig& rig)
{
    std::ostringstream out;
    for (std::size_t pick = 0; pick < maker_reply_rig::Known; ++pick)
    {
        out << device_twin::Describe(*rig.Device(pick));
    }
    out << "pool " << rig.Pool().GetCount() << "\n";
    for (kbObjectWithProperties* object : rig.Pool().GetObjects())
    {
        if (const auto* node = dynamic_cast<const tsVEKNode*>(object))
        {
            out << device_twin::Describe(*node);
        }
        else
        {
            out << wxString(object->GetClassInfo()->GetClassName()).ToStdString() << "\n";
        }
    }
    for (const Bytes& datagram : rig.Sent())
    {
        out << "sent " << device_twin::Hex(datagram) << "\n";
    }
    return out.str();
}

class MakerReplyRigTest : public ::testing::Test
{
protected:
    void SetUp() override { testing_support::EnsureWxBase(); }
};

TEST_F(MakerReplyRigTest, EveryInputLeavesItUnlikeANewOne)
{
    rig_checks::ExpectEveryInputChangesARig<Rig>(Inputs(), Snapshot);
}

TEST_F(MakerReplyRigTest, AfterAnyInputTheNextFindsItAsANewOne)
{
    rig_checks::ExpectAFinishedRigAnswersAsANewOne<Rig>(Inputs(), Snapshot);
}

// The snapshots above prove the switches' restore only where an input leaves a switch unlike
// a new one; here every switch taken back after an input is compared with an untouched one,
// and handed out again rather than made anew.
TEST_F(MakerReplyRigTest, SwitchesOfReportsAreTakenBackAsNewOnesAndHandedOutAgain)
{
    int withSwitches = 0;
    for (const Input& input : Inputs())
    {
        Rig rig(true);
        rig.Run(input.bytes.data(), input.bytes.size());
        rig.Finish();
        const int made = rig.SwitchesMade();
        withSwitches += made > 0 ? 1 : 0;
        ASSERT_EQ(rig.Spares().size(), static_cast<std::size_t>(made)) << input.name;
        for (const auto& [spare, twin] : rig.Spares())
        {
            EXPECT_EQ(device_twin::Describe(*spare), device_twin::Describe(*twin)) << input.name;
        }
        rig.Run(input.bytes.data(), input.bytes.size());
        rig.Finish();
        EXPECT_EQ(rig.SwitchesMade(), made) << input.name;
    }
    EXPECT_GT(withSwitches, 0);
}
} // namespace
} // namespace objects_maker_reply_rig_test
