// RDM over Art-Net against a peer nobody here wrote: olad on lab host 1 with its dummy
// responders patched to the universe of its Art-Net port. A network item for olad's node asks
// for its table of devices and sends its devices' requests through a real socket on host 2;
// what arrives goes through the item handlers as the program posts it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "Object/kbObjectEvents.h"
#include "Object/kbPool.h"
#include "Protocol/tsArtNetCodec.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "support/Lab.h"
#include "support/OlaPeer.h"
#include "support/TestPaths.h"
#include "support/WaitUntil.h"
#include "support/WxTest.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_art_net_tod_lab_test
{

using testing_support::Lab;

namespace
{
// Serves as both the local port and the destination port.
constexpr int ArtNetPort = 6454;

// Connects a network item in this process to olad on the other lab host. Requests leave through
// the sendArtNet service and m_Fd; replies come back only while Pump runs, which reads the same
// socket and calls the packet handlers. A test therefore has to call Pump after each request, or
// nothing arrives.
class ArtNetTodLab : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing_support::EnsureWxBase();
        // A machine without the lab or OLA skips the test instead of failing it.
        if (!m_Lab.Available())
        {
            GTEST_SKIP() << m_Lab.WhyUnavailable();
        }
        if (!Lab::HasProgram("olad") || !Lab::HasProgram("ola_rdm_discover"))
        {
            GTEST_SKIP() << "OLA is not installed";
        }
        ::chmod(m_Dir.Path().c_str(), 0777);
        testing_support::OlaPeer ola;
        ola.dummy = true;
        m_Lab.Spawn(1, ola.Script(m_Dir.Path()));
        // The ola_patch commands below talk to the running daemon, so they have to wait until it
        // serves.
        ASSERT_TRUE(ola.AwaitServing(m_Lab, 1)) << testing_support::OlaPeer::Logs(m_Dir.Path());
        // Puts an output port of device 1 and, with -i, an input port of device 2 on universe 1.
        // The check that follows makes sure the patch took hold before any request is sent.
        m_Lab.Exec(1, "ola_patch -d 1 -p 0 -u 1; ola_patch -d 2 -p 0 -i -u 1");
        ASSERT_EQ(0, m_Lab.Exec(1, testing_support::OlaPeer::PatchedCheck(2, 1)))
            << testing_support::OlaPeer::Logs(m_Dir.Path());
        // The socket has to be created and bound inside host 2. Later sends and reads use the
        // descriptor directly, outside RunInHost.
        ASSERT_TRUE(m_Lab.RunInHost(2, [&] { ASSERT_TRUE(Open()); }));

        // The services are shared by all network items, so they are reset before the one needed
        // here is set.
        auto& services = tsNetworkItem::Services();
        services = tsNetworkItemServices();
        // The address text passed by the item is ignored: each datagram goes to olad's host. The
        // function captures this fixture and must not outlive it.
        services.sendArtNet = [this](std::span<const std::uint8_t> datagram, const wxString&)
        {
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(ArtNetPort);
            to.sin_addr.s_addr = htonl(Lab::Address(1));
            return ::sendto(m_Fd, datagram.data(), datagram.size(), 0,
                            reinterpret_cast<sockaddr*>(&to), sizeof to) > 0;
        };
        m_Listener.Bind(kbEVT_POOL_CHANGED,
                        [this](wxCommandEvent& e) { m_PoolEvents.push_back(e.GetInt()); });
        m_Pool.AddReference(&m_Listener);
        m_Item = new tsNetworkItem();
        // The same host address that Pump sees as the sender of olad's packets, in host byte
        // order.
        m_Item->SetIpAddress(Lab::Address(1));
        m_Item->SetIpAddressText("198.18.0.1");
        m_Item->SetOutputPortAddress(0, 1); // the universe olad's Art-Net port listens to
        m_Pool.Add(m_Item, false);
    }

    // Runs after a skipped or failed SetUp too, which is why the descriptor is checked. The
    // listener leaves first, so that clearing the pool is not recorded, and the services are
    // replaced because sendArtNet refers to this fixture.
    void TearDown() override
    {
        m_Pool.RemoveReference(&m_Listener);
        m_Pool.Clear(false, true);
        tsNetworkItem::Services() = tsNetworkItemServices();
        if (m_Fd >= 0)
        {
            ::close(m_Fd);
        }
    }

    // Stops at the first step that fails. m_Fd is set by then, so TearDown closes the socket even
    // if a later step such as bind fails.
    bool Open()
    {
        m_Fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        const int on = 1;
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(ArtNetPort);
        local.sin_addr.s_addr = htonl(INADDR_ANY); // ToD data may come as a broadcast
        // 200 ms per read, the step by which Pump counts its time.
        timeval timeout{0, 200000};
        return m_Fd >= 0 &&
               ::setsockopt(m_Fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) == 0 &&
               ::setsockopt(m_Fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0 &&
               ::bind(m_Fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
    }

    /// Reads for up to ms and hands ToD data and RDM answers to the items' handlers, as the
    /// program does on its user-interface thread; true once stop says so.
    bool Pump(int ms, const std::function<bool()>& stop)
    {
        // Each round counts as 200 ms, even if a datagram ends the read early. 8000 therefore
        // means 40 rounds, which pass faster than eight seconds when there is traffic.
        for (int waited = 0; waited < ms; waited += 200)
        {
            std::uint8_t buffer[1600];
            sockaddr_in from{};
            socklen_t fromLength = sizeof from;
            const ssize_t n = ::recvfrom(m_Fd, buffer, sizeof buffer, 0,
                                         reinterpret_cast<sockaddr*>(&from), &fromLength);
            // Also drops the -1 of a read that timed out; the round then goes on to the tick.
            if (n > 10)
            {
                const std::span<const std::uint8_t> datagram(buffer, static_cast<std::size_t>(n));
                const std::uint32_t sender = ntohl(from.sin_addr.s_addr);
                tsArtNetHeader header;
                if (tsArtNetCodec::ParseHeader(datagram, header) == tsArtNetError::None)
                {
                    if (header.opcode == tsArtNetCodec::OpTodData)
                    {
                        // Counts packets as they arrive, whatever the handler makes of them, so a
                        // test can wait for a reply that changes nothing.
                        ++m_TodPackets;
                        tsNetworkItem::HandleArtTodDataPacket(&m_Pool, datagram, sender);
                    }
                    else if (header.opcode == tsArtNetCodec::OpRdm)
                    {
                        tsNetworkItem::HandleArtRdmPacket(&m_Pool, datagram, sender);
                    }
                }
            }
            // Ticks in each round, with or without a datagram, so the item's timed work goes on
            // while the line is quiet. stop is asked after that, so at least one round always
            // runs.
            m_Item->OnTick(200);
            if (stop())
            {
                return true;
            }
        }
        return false;
    }

    /// The UIDs ola_rdm_discover finds on universe 1, as "7a70:ffffff00".
    std::set<std::string> OlaUids()
    {
        const std::string out = m_Dir.Path() + "/uids.txt";
        m_Lab.Exec(1, "ola_rdm_discover -u 1 >" + out + " 2>&1");
        std::istringstream in(testing_support::ReadFileText(out));
        std::set<std::string> uids;
        std::string line;
        while (std::getline(in, line))
        {
            // Four digits, a colon and eight digits make 13 characters. The file also holds the
            // command's error output, which this keeps out of the set.
            if (line.size() == 13 && line[4] == ':')
            {
                uids.insert(line);
            }
        }
        return uids;
    }

    // Brings the item's UIDs into the form of OlaUids. As both are sets, the order in which
    // devices were found does not matter.
    std::set<std::string> ItemUids() const
    {
        std::set<std::string> uids;
        for (kbObjectWithProperties* object : m_Item->GetRdmDevices())
        {
            // "7A70-FFFFFF00" as OLA writes it.
            std::string text = static_cast<tsRdmDevice*>(object)->GetUidText().Lower().ToStdString();
            std::replace(text.begin(), text.end(), '-', ':');
            uids.insert(text);
        }
        return uids;
    }

    // Two hosts: olad runs on 1, the socket belongs to 2.
    Lab m_Lab{2};
    testing_support::TempDir m_Dir;
    kbPool m_Pool;
    wxEvtHandler m_Listener;
    tsNetworkItem* m_Item = nullptr;
    std::vector<int> m_PoolEvents;
    int m_TodPackets = 0;
    // -1 until Open has run, which tells TearDown that there is nothing to close.
    int m_Fd = -1;
};
} // namespace

// Takes OLA's own discovery as the truth, then checks three things in order: the first table
// creates the devices, a second one leaves them alone, and a request to one device is answered
// there only.
TEST_F(ArtNetTodLab, TheTableOfOlasNodeBecomesItsDevicesAndAnswersLandInTheNamedOne)
{
    const std::set<std::string> expected = OlaUids();
    // With a single device, the check that the others got no answer would have nothing to look at.
    ASSERT_GE(expected.size(), 2u) << "the dummy device has several responders";

    m_Item->SendArtTodRequest();
    // Waits for the number of devices only; the comparison after it says whether they are the
    // right ones.
    ASSERT_TRUE(Pump(8000, [&] { return ItemUids().size() >= expected.size(); }));
    EXPECT_EQ(expected, ItemUids());
    ASSERT_GE(m_PoolEvents.size(), 2u);
    EXPECT_EQ(6006, m_PoolEvents.front());
    EXPECT_EQ(6007, m_PoolEvents.back());
    // With 6006 first, 6007 last and as many of one as of the other, no 6006 is left without its
    // counterpart.
    EXPECT_EQ(std::count(m_PoolEvents.begin(), m_PoolEvents.end(), 6006),
              std::count(m_PoolEvents.begin(), m_PoolEvents.end(), 6007));

    // A second table refreshes the same objects.
    const tsRdmDeviceList before = m_Item->GetRdmDevices();
    // Taken before the request, so that only a packet read after it ends the wait.
    const int packets = m_TodPackets;
    m_PoolEvents.clear();
    m_Item->SendArtTodRequest();
    Pump(3000, [&] { return m_TodPackets > packets; });
    EXPECT_GT(m_TodPackets, packets);
    // The lists hold pointers, so equality means the same device objects, not just the same UIDs.
    EXPECT_EQ(before, m_Item->GetRdmDevices());
    EXPECT_TRUE(m_PoolEvents.empty());

    // A GET DEVICE_LABEL to the last device goes out as ArtRdm; its answer lands there only.
    auto* target = static_cast<tsRdmDevice*>(before.back());
    // The answers each device had before the request. The target is the last device, so
    // counts.back() is its own count.
    std::vector<std::size_t> counts;
    for (kbObjectWithProperties* object : before)
    {
        counts.push_back(static_cast<tsRdmDevice*>(object)->Engine().GetResponseCount());
    }
    tsRdmRequest request{};
    ASSERT_TRUE(BuildRdmRequest(request, target->GetUid(), 0, tsRdm::GetCommand, 0x0082, {}));
    target->Engine().QueueRequest(request);
    // The request waits in the device's engine; the device itself is queued at the item, whose
    // ticks in Pump get it sent.
    ASSERT_TRUE(m_Item->GetRdmDeviceQueue().Push(target));
    ASSERT_TRUE(Pump(4000, [&] { return target->Engine().GetResponseCount() > counts.back(); }));
    EXPECT_EQ(0x0082, RdmU16(target->Engine().GetLastResponse(), tsRdm::OffsetPid));
    // Stops before the last device, the target, whose count has risen.
    for (std::size_t i = 0; i + 1 < before.size(); ++i)
    {
        EXPECT_EQ(counts[i], static_cast<tsRdmDevice*>(before[i])->Engine().GetResponseCount())
            << i;
    }
    const std::string out = m_Dir.Path() + "/label.txt";
    std::string uid = target->GetUidText().Lower().ToStdString();
    std::replace(uid.begin(), uid.end(), '-', ':');
    // Asks the same responder through OLA's own tool, which gives a label that did not pass
    // through the item.
    m_Lab.Exec(1, "ola_rdm_get -u 1 --uid " + uid + " device_label >" + out + " 2>&1");
    std::string label = testing_support::ReadFileText(out);
    // Keeps the first line only; without a line break the whole text stays.
    label = label.substr(0, label.find('\n'));
    const auto& message = target->Engine().GetLastResponse();
    // The label in the response has no terminator, so the data length byte decides where it ends.
    const std::size_t length = message[tsRdm::OffsetDataLength];
    EXPECT_EQ(label, std::string(message.begin() + tsRdm::OffsetData,
                                 message.begin() + static_cast<long>(tsRdm::OffsetData + length)));
}

} // namespace objects_art_net_tod_lab_test
