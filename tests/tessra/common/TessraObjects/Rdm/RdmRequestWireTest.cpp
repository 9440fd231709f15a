// The requests a device builds, framed as E1.20 on the line (START code, checksum) inside
// ArtRdm datagrams in a capture file, as tshark's RDM dissector reads them.
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "ArtRdmCapture.h"
#include "RdmResponder.h"
#include "support/Lab.h"
#include "support/TestPaths.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_rdm_request_wire_test
{

namespace
{
using rdm_test::Bytes;

using artrdm_capture::ArtRdm;
using artrdm_capture::EthernetUdp;
using artrdm_capture::RunCommand;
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
    root.Engine().SendGetCommand(0x0060);
    const std::uint8_t address[2] = {0x00, 0x01};
    root.Engine().SendSetCommand(0x00F0, address, 2);
    tsRdmDevice sub;
    sub.SetUid(root.GetUid());
    sub.Engine().SetExpectedSubDevice(3);
    sub.Engine().SendGetCommand(0x0082);
    std::vector<tsRdmRequest> requests = root.Engine().GetQueuedRequests();
    requests.push_back(sub.Engine().GetQueuedRequests().at(0));

    std::vector<Bytes> frames;
    for (const tsRdmRequest& r : requests)
    {
        frames.push_back(EthernetUdp(ArtRdm(FrameRdmRequest(r))));
    }
    const Bytes file = artrdm_capture::Pcap(frames);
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
