// A fixture's value on the wire: a fixture patched to a port of one of the maker's nodes, its
// intensity set from code, leaves as the take-over stream's 0x50 packet to the node, which
// tshark on the node's host captures.
#include <cctype>
#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "FixtureFakes.h"
#include "Object/kbPool.h"
#include "Settings/tsSettings.h"
#include "Socket/tsVEKNetTakeOverThread.h"
#include "Socket/tsVeknetSocket.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Fixtures/tsFixtureShowContext.h"
#include "TessraObjects/Nodes/tsNodePortShell.h"
#include "TessraObjects/Base/tsSingleTypeList.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "TessraObjects/Nodes/tsVEKNodeTakeOverList.h"
#include "support/ByteAssert.h"
#include "support/Lab.h"
#include "support/TestPaths.h"
#include "support/WaitUntil.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_fixture_output_lab_test
{

namespace
{
using testing_support::Lab;
using testing_support::WaitUntil;

// Characters other than hex digits are skipped, so separators between the bytes make no
// difference. Text without digits gives an empty vector.
std::vector<std::uint8_t> FromHex(std::string text)
{
    std::vector<std::uint8_t> bytes;
    std::string digits;
    for (char c : text)
    {
        if (std::isxdigit(static_cast<unsigned char>(c)) != 0)
        {
            digits.push_back(c);
        }
        else if (c == '\n')
        {
            break; // the first packet only
        }
    }
    // The bound of i + 1 leaves out a last digit without a partner: "a1b" gives the single byte
    // a1.
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
    {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

TEST(FixtureOutputLab, NodePatchedIntensityLeavesAsTheTakeOverPacket)
{
    // Host 1 plays the node and captures; host 2 sends.
    Lab lab(2);
    if (!lab.Available())
    {
        GTEST_SKIP() << lab.WhyUnavailable();
    }
    if (!Lab::HasProgram("tshark"))
    {
        GTEST_SKIP() << "tshark is not installed";
    }
    gSettings.LogEnable = false;
    testing_support::TempDir dir;
    ::chmod(dir.Path().c_str(), 0777);
    const std::string pcap = dir.Path() + "/takeover.pcap";
    // The capture has to be running before the sender starts. With -c 1 tshark ends after one
    // packet, which leaves a finished file to read back.
    lab.Spawn(1, "tshark -i eth0 -f 'udp dst port 6517 and dst host " + Lab::AddressText(1) +
                     "' -c 1 -w " + pcap + " >/dev/null 2>&1");
    // tshark needs a moment before it sees packets.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));

    fixture_fakes::TestLibrary library;
    kbPool pool;
    tsSingleTypeList items(nullptr, "Network Item", &pool);
    pool.AddReference(&items);
    tsFixtureShowContext context(&pool);
    tsFixtureContext::Install(&context);

    auto* node = new tsVEKNode();
    node->SetId(20);
    // The node gets the address of host 1, the same one the capture filter names as destination.
    node->SetIpAddress(Lab::Address(1));
    node->SetIpAddressText(Lab::AddressText(1));
    // The patch 20.B.7 names port B, which is index 1, so the node needs two ports.
    node->Ports().Add(std::make_unique<tsNodePortShell>(0, tsNodePortShell::Output));
    node->Ports().Add(std::make_unique<tsNodePortShell>(1, tsNodePortShell::Output));
    node->SetStatus(tsNetworkItemStatus::Online);
    node->TakeOver().Sync();
    pool.Add(node);

    auto* fixture = new tsFixture;
    pool.Add(fixture);
    fixture->SetLibraryFixture(library.Find("Dimmer"));
    ASSERT_TRUE(fixture->GetPatch().SetPatchTexts("20.B.7", nullptr));
    fixture->UpdatePatch();
    // Set before the sending thread starts, so that the one captured packet can already carry the
    // value.
    fixture->GetParameterAt(0)->SetControlValue(200, 0);

    // The socket is opened inside host 2 because the packets have to leave from there, while the
    // thread that uses it is started outside that call.
    tsVeknetSocket socket;
    ASSERT_TRUE(lab.RunInHost(2, [&] { ASSERT_TRUE(socket.Open()); }));
    tsVEKNodeTakeOverList devices(items);
    tsVEKNetTakeOverThread thread(socket, devices);
    thread.Start();
    // The file can exist while it holds no more than its own header. The payload alone is 588
    // bytes and network headers come on top, so a size above 600 shows that the packet has been
    // written.
    const bool captured = WaitUntil(
        [&]
        {
            struct stat st
            {
            };
            return ::stat(pcap.c_str(), &st) == 0 && st.st_size > 600;
        },
        15000);
    thread.Stop();
    ASSERT_TRUE(captured);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    const std::string out = dir.Path() + "/takeover.txt";
    ASSERT_EQ(0, ::system(("tshark -r " + pcap + " -T fields -e data.data > " + out).c_str()));
    const std::vector<std::uint8_t> payload = FromHex(testing_support::ReadFileText(out));
    // 588 is a 12 byte header, 512 channel values and a 64 byte mask with one bit per channel.
    ASSERT_EQ(payload.size(), 588u);
    // Header, device port 1 (port B), 0, 5000.
    EXPECT_BYTES_EQ(testing_support::Hex("00 36 93 16 00 01 00 50 01 00 13 88"),
                    std::vector<std::uint8_t>(payload.begin(), payload.begin() + 12));
    std::vector<std::uint8_t> values(512, 0);
    values[6] = 200; // address 7
    std::vector<std::uint8_t> mask(64, 0);
    // Eight channels share a mask byte, lowest bit first: address 7 is index 6, so byte 0, bit 6,
    // which is 0x40.
    mask[0] = 0x40;
    EXPECT_BYTES_EQ(values, std::vector<std::uint8_t>(payload.begin() + 12, payload.begin() + 524));
    EXPECT_BYTES_EQ(mask, std::vector<std::uint8_t>(payload.begin() + 524, payload.end()));

    // The context is a local of this test, so it is uninstalled before its scope ends.
    tsFixtureContext::Install(nullptr);
    pool.Clear(false, true);
}
} // namespace

} // namespace objects_fixture_output_lab_test
