// The simulated device of tools/nodesim must behave as the device does, or the lab tests pass
// where the program would fail: a model has the ports of the real one, and settings are taken
// only after the access password was accepted.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NodeSimDevice.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_node_sim_device_test
{

namespace
{
std::vector<std::uint8_t> Request(std::uint8_t code, std::size_t size)
{
    std::vector<std::uint8_t> p(size, 0);
    const std::uint8_t framing[] = {0x00, 0x36, 0x93, 0x16, 0x00, 0x01};
    std::copy(std::begin(framing), std::end(framing), p.begin());
    p[7] = code;
    return p;
}

std::vector<std::uint8_t> PasswordCheck(const std::string& password, std::uint8_t code = 0x90)
{
    auto p = Request(code, 22);
    p[9] = static_cast<std::uint8_t>(password.size());
    p[12] = 0x27; // 10000
    p[13] = 0x10;
    std::copy(password.begin(), password.end(), p.begin() + 14);
    return p;
}

std::vector<std::uint8_t> GlobalBlock(const std::string& name)
{
    auto p = Request(0x20, 90);
    std::copy(name.begin(), name.end(), p.begin() + 8);
    p[34] = 1;
    p[35] = 4;
    return p;
}

std::vector<std::uint8_t> PortProgram(int port)
{
    auto p = Request(0x30, 164);
    p[8] = static_cast<std::uint8_t>(port);
    p[9] = 2;
    p[11] = 2; // Single
    p[12] = 0x02;
    p[13] = 0x07;
    return p;
}

std::vector<std::uint8_t> SoftpatchWrite(int port, int block)
{
    auto p = Request(0x32, 522);
    p[8] = static_cast<std::uint8_t>(port);
    p[9] = static_cast<std::uint8_t>(block);
    p[10] = 0x55;
    return p;
}

bool Accepted(const std::vector<std::vector<std::uint8_t>>& replies)
{
    return replies.size() == 1 && (replies[0][6] & 0xF0) == 0x40;
}

TEST(NodeSimDevice, ModelsHaveThePortsOfTheDevice)
{
    struct Case
    {
        const char* key;
        int ports;
        int generation;
        bool portStatus = true;
    } cases[] = {{"tolva", 3, 2},
                 {"ambry", 8, 3},
                 {"kipvarro", 24, 3, false},
                 {"wrenlet", 2, 2},
                 {"playvaultzel", 4, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        const NodeSimModel* model = NodeSimModel::Find(c.key);
        ASSERT_NE(nullptr, model);
        EXPECT_EQ(c.generation, model->generation);
        NodeSimDevice device(*model, 1, "Sim");
        EXPECT_EQ(c.ports, device.Ports());
        // The last port answers its configuration request; one past it does not.
        auto select = Request(0x31, 10);
        select[8] = static_cast<std::uint8_t>(c.ports - 1);
        ASSERT_EQ(1u, device.Handle(select).size());
        select[8] = static_cast<std::uint8_t>(c.ports);
        EXPECT_TRUE(device.Handle(select).empty());
        const auto status = device.Handle(Request(0x1F, 10));
        ASSERT_EQ(c.portStatus ? 1u : 0u, status.size());
        if (c.portStatus)
        {
            EXPECT_EQ(c.ports, status[0][8]);
        }
        EXPECT_NE(std::string::npos,
                  device.StateText().find("ports=" + std::to_string(c.ports) + "\n"));
    }
    EXPECT_EQ(nullptr, NodeSimModel::Find("nodetolva"));
}

TEST(NodeSimDevice, SettingsAreRefusedUntilThePasswordIsAccepted)
{
    NodeSimDevice device(*NodeSimModel::Find("tolva"), 4711, "Site Name");
    device.SetPassword("pw");

    // Without a check, and after a wrong one, every kind of settings write is dropped unanswered.
    for (const char* before : {"", "wrong"})
    {
        SCOPED_TRACE(before);
        if (*before != 0)
        {
            EXPECT_FALSE(Accepted(device.Handle(PasswordCheck(before))));
        }
        EXPECT_TRUE(device.Handle(GlobalBlock("Intruder")).empty());
        EXPECT_TRUE(device.Handle(PortProgram(2)).empty());
        EXPECT_TRUE(device.Handle(SoftpatchWrite(0, 0)).empty());
        EXPECT_FALSE(Accepted(device.Handle(PasswordCheck("new", 0xA0))));
    }
    EXPECT_EQ("Site Name", device.Name());
    EXPECT_EQ(1, device.Backlight());
    EXPECT_EQ(0, device.PortBlock(2)[11]);
    EXPECT_EQ(0, device.SoftpatchBlock(0, 0)[0]);
    EXPECT_EQ(0, device.GlobalWrites() + device.PortWrites() + device.SoftpatchWrites());
    EXPECT_EQ(6, device.RefusedWrites());
    EXPECT_TRUE(device.PasswordIs("pw"));
    // Reading needs no password.
    EXPECT_EQ(1u, device.Handle(Request(0x21, 8)).size());

    // The accepted password opens the whole programming sequence.
    ASSERT_TRUE(Accepted(device.Handle(PasswordCheck("pw"))));
    EXPECT_EQ(1u, device.Handle(GlobalBlock("Show Name")).size());
    EXPECT_EQ(1u, device.Handle(PortProgram(2)).size());
    EXPECT_EQ(1u, device.Handle(SoftpatchWrite(0, 0)).size());
    EXPECT_EQ("Show Name", device.Name());
    EXPECT_EQ(4, device.Backlight());
    EXPECT_EQ(2, device.PortBlock(2)[11]);
    EXPECT_EQ(0x55, device.SoftpatchBlock(0, 0)[0]);
    EXPECT_NE(std::string::npos, device.StateText().find("refusedWrites=6\n"));

    // A new password takes the place of the old one and must itself be checked before more
    // settings are taken.
    ASSERT_TRUE(Accepted(device.Handle(PasswordCheck("fresh", 0xA0))));
    EXPECT_TRUE(device.PasswordIs("fresh"));
    EXPECT_TRUE(device.Handle(GlobalBlock("Later")).empty());
    EXPECT_FALSE(Accepted(device.Handle(PasswordCheck("pw"))));
    ASSERT_TRUE(Accepted(device.Handle(PasswordCheck("fresh"))));
    EXPECT_EQ(1u, device.Handle(GlobalBlock("Later")).size());
    EXPECT_EQ("Later", device.Name());
}

TEST(NodeSimDevice, StateTextShowsTheWrittenSoftpatchBlocksAsHex)
{
    NodeSimDevice device(*NodeSimModel::Find("ambry"), 4712, "Patch Node");
    EXPECT_NE(std::string::npos, device.StateText().find("softpatchWrites=0\n"));
    EXPECT_EQ(std::string::npos, device.StateText().find("softpatch7."));

    ASSERT_TRUE(Accepted(device.Handle(PasswordCheck(""))));
    auto write = SoftpatchWrite(7, 14);
    write[521] = 0xA0; // the block's last byte: the line must carry all 512
    ASSERT_EQ(1u, device.Handle(write).size());
    const std::string text = device.StateText();
    EXPECT_NE(std::string::npos, text.find("softpatchWrites=1\n"));
    const std::string key = "softpatch7.14=";
    const std::size_t at = text.find(key);
    ASSERT_NE(std::string::npos, at);
    const std::string hex = text.substr(at + key.size(), text.find('\n', at) - at - key.size());
    std::string expected(1024, '0');
    expected.replace(0, 2, "55").replace(1022, 2, "A0");
    EXPECT_EQ(expected, hex);
    // A block that was only read has no line.
    auto read = SoftpatchWrite(7, 13);
    read[7] = 0x33;
    ASSERT_EQ(1u, device.Handle(read).size());
    EXPECT_EQ(std::string::npos, device.StateText().find("softpatch7.13="));
}

TEST(NodeSimDevice, AnEmptyPasswordIsAcceptedOnlyWhenTheDeviceHasNone)
{
    NodeSimDevice open(*NodeSimModel::Find("tolva"), 1, "Open");
    EXPECT_TRUE(Accepted(open.Handle(PasswordCheck(""))));
    EXPECT_EQ(1u, open.Handle(GlobalBlock("Taken")).size());
    EXPECT_EQ("Taken", open.Name());

    NodeSimDevice guarded(*NodeSimModel::Find("tolva"), 2, "Guarded");
    guarded.SetPassword("pw");
    EXPECT_FALSE(Accepted(guarded.Handle(PasswordCheck(""))));
    EXPECT_TRUE(guarded.Handle(GlobalBlock("Taken")).empty());
    EXPECT_EQ("Guarded", guarded.Name());
}
} // namespace

} // namespace objects_node_sim_device_test
