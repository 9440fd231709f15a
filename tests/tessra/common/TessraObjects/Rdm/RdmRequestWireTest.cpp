// The requests a device builds, framed as E1.20 on the line (START code, checksum) inside
// ArtRdm datagrams in a capture file, as tshark's RDM dissector reads them.
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "RdmResponder.h"
#include "support/Lab.h"
#include "support/TestPaths.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_rdm_request_wire_test
{

namespace
{
using rdm_test::Bytes;

void PutLE(Bytes& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
    {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

void PutBE(Bytes& out, std::uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
    {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

/// An Ethernet frame with an IPv4/UDP datagram from port 6454 to port 6454.
Bytes EthernetUdp(const Bytes& payload)
{
    Bytes ip;
    PutBE(ip, 0x4500, 2);
    PutBE(ip, static_cast<std::uint32_t>(20 + 8 + payload.size()), 2);
    PutBE(ip, 0, 4);
    ip.push_back(64);
    ip.push_back(17);
    PutBE(ip, 0, 2);
    for (std::uint8_t b : {198, 18, 0, 1, 198, 18, 0, 2})
    {
        ip.push_back(b);
    }
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < ip.size(); i += 2)
    {
        sum += static_cast<std::uint32_t>((ip[i] << 8) | ip[i + 1]);
    }
    while ((sum >> 16) != 0)
    {
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    ip[10] = static_cast<std::uint8_t>(~sum >> 8);
    ip[11] = static_cast<std::uint8_t>(~sum);
    Bytes frame(6, 0);
    for (std::uint8_t b : {0x02, 0, 0, 0, 0, 0x01, 0x08, 0x00})
    {
        frame.push_back(b);
    }
    frame.insert(frame.end(), ip.begin(), ip.end());
    PutBE(frame, 6454, 2);
    PutBE(frame, 6454, 2);
    PutBE(frame, static_cast<std::uint32_t>(8 + payload.size()), 2);
    PutBE(frame, 0, 2);
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
}

/// ArtRdm (OpCode 0x8300, protocol 14, RDM version 1, process command) around a frame.
Bytes ArtRdm(const std::vector<std::uint8_t>& rdmFrame)
{
    Bytes packet = rdm_test::Ascii("Art-Net");
    packet.push_back(0);
    PutLE(packet, 0x8300, 2);
    PutBE(packet, 14, 2);
    packet.push_back(1);
    packet.resize(packet.size() + 11, 0); // filler, spare, net, command, address
    packet.insert(packet.end(), rdmFrame.begin(), rdmFrame.end());
    return packet;
}

std::string RunCommand(const std::string& command)
{
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r"))
    {
        std::array<char, 512> buffer{};
        while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr)
        {
            output += buffer.data();
        }
        ::pclose(pipe);
    }
    return output;
}
} // namespace

TEST(RdmRequestWire, GoldenRequestsDecodeInTsharksRdmDissector)
{
    testing_support::EnsureWxBase();
    if (!testing_support::Lab::HasProgram("tshark"))
    {
        GTEST_SKIP() << "tshark is not installed";
    }
    tsRdmDevice root;
    root.SetUid({0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC});
    root.SendGetCommand(0x0060);
    const std::uint8_t address[2] = {0x00, 0x01};
    root.SendSetCommand(0x00F0, address, 2);
    tsRdmDevice sub;
    sub.SetUid(root.GetUid());
    sub.SetExpectedSubDevice(3);
    sub.SendGetCommand(0x0082);
    std::vector<tsRdmRequest> requests = root.GetQueuedRequests();
    requests.push_back(sub.GetQueuedRequests().at(0));

    Bytes file;
    PutLE(file, 0xA1B2C3D4, 4);
    PutLE(file, 2, 2);
    PutLE(file, 4, 2);
    PutLE(file, 0, 8);
    PutLE(file, 65535, 4);
    PutLE(file, 1, 4); // Ethernet
    for (const tsRdmRequest& r : requests)
    {
        const Bytes frame = EthernetUdp(ArtRdm(FrameRdmRequest(r)));
        PutLE(file, 0, 8);
        PutLE(file, static_cast<std::uint32_t>(frame.size()), 4);
        PutLE(file, static_cast<std::uint32_t>(frame.size()), 4);
        file.insert(file.end(), frame.begin(), frame.end());
    }
    testing_support::TempDir dir;
    const std::string path = dir.Path() + "/requests.pcap";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));

    const std::string decoded =
        RunCommand("tshark -r " + path +
            " -T fields -e rdm.cc -e rdm.pid -e rdm.pdl -e rdm.sd -e rdm.len"
            " -e rdm.checksum.status -e rdm.pd.dmx_start_address 2>/dev/null");
    // checksum status 1: good.
    EXPECT_EQ("0x20\t0x0060\t0\t0\t24\t1\t\n"
              "0x30\t0x00f0\t2\t0\t26\t1\t1\n"
              "0x20\t0x0082\t0\t3\t24\t1\t\n",
              decoded);
}

} // namespace objects_rdm_request_wire_test
