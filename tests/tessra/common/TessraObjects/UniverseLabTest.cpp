// Universes fed by real peers in the test lab: OLA on host 1 sends Art-Net and sACN universe
// 1 (sACN at priority 100), our sender on host 3 sends sACN universe 1 at priority 120; the
// receive threads on host 2 write into real universes found through the universe list.
#include <chrono>
#include <mutex>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "Socket/tsACNReceiveThread.h"
#include "Socket/tsAcnSocket.h"
#include "Socket/tsArtNetReceiveThread.h"
#include "Socket/tsArtNetSocket.h"
#include "LabStation.h"
#include "TessraObjects/Universes/tsUniverseListDirectory.h"
#include "UniverseTestKit.h"
#include "support/Lab.h"
#include "support/OlaPeer.h"
#include "support/TestPaths.h"
#include "support/WaitUntil.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_universe_lab_test
{

namespace
{
using namespace universetest;
using testing_support::Lab;
using testing_support::WaitUntil;

// Returns the shell script text for the OLA peer, with E1.31 (sACN) switched on and the given
// comma-separated channel levels. The caller passes the text to Spawn, and dir is the directory
// that is later polled for streaming and read for logs.
std::string OlaScript(const std::string& dir, const std::string& levels)
{
    testing_support::OlaPeer ola;
    ola.e131 = true;
    ola.levels = levels;
    return ola.Script(dir);
}

// Fixture with a lab of three hosts and a scratch directory. Its tests are skipped, not failed, on
// machines that lack the lab or the olad program.
class UniverseLab : public UniverseTest
{
protected:
    void SetUp() override
    {
        UniverseTest::SetUp();
        if (!m_Lab.Available())
        {
            GTEST_SKIP() << m_Lab.WhyUnavailable();
        }
        if (!Lab::HasProgram("olad"))
        {
            GTEST_SKIP() << "OLA is not installed";
        }
        ::chmod(m_Dir.Path().c_str(), 0755);
        // Set before the test body makes its universes, because a new universe takes its logging
        // default from the settings.
        gSettings.LogEnable = false;
    }

    Lab m_Lab{3};
    testing_support::TempDir m_Dir;
};

TEST_F(UniverseLab, TwoSacnSendersAndArtNetFromOla)
{
    // Lies between the two sACN priorities, 100 and 120, so just one of the senders exceeds it.
    gSettings.MaxToleratedSacnPriority = 110;
    tsUniverse art;
    art.SetUniverseNumber(1);
    art.ApplyType();
    tsUniverse sacn;
    sacn.SetUniverseType(tsUniverseTypes::Sacn);
    sacn.SetUniverseNumber(1);
    // Two sACN sources will arrive and StatusNormal is expected at the end, so the count is raised
    // from its start value of 1. It is set before ApplyType.
    sacn.FindProperty("Muliple_SendersExpected Senders")->SetValueFromVariant(long(2));
    sacn.ApplyType();
    kbObjectWithPropertiesPool list{&art, &sacn};
    std::mutex listLock;
    // The directory takes and releases listLock through these callbacks, so both receive threads
    // can look up universes through it. The list and the mutex are declared earlier and therefore
    // outlive it.
    tsUniverseListDirectory directory(
        list, [&] { listLock.lock(); }, [&] { listLock.unlock(); });

    tsArtNetSocket artSocket;
    std::unique_ptr<tsAcnSocket> acn;
    // The sockets are opened inside host 2 so that they belong to its network. The receive
    // threads, started outside this call, then use them as they are.
    ASSERT_TRUE(m_Lab.RunInHost(2,
                                [&]
                                {
                                    ASSERT_TRUE(artSocket.Open());
                                    acn = std::make_unique<tsAcnSocket>(
                                        std::vector<std::uint32_t>{Lab::Address(2)});
                                    ASSERT_TRUE(acn->JoinUniverse(1));
                                }));
    lab_station::NoReceiverEvents events;
    tsArtNetReceiveThread artThread(artSocket, directory, events);
    tsACNReceiveThread acnThread(*acn, directory, events);
    // The receivers run before any peer is spawned, so the first packets already find a reader.
    ASSERT_TRUE(artThread.Start());
    ASSERT_TRUE(acnThread.Start());

    m_Lab.Spawn(1, OlaScript(m_Dir.Path(), "10,20,30,40,255"));
    m_Lab.Spawn(3, testing_support::BinaryDir() +
                       "/bin/tessra-dmx-sender sacn 0.0.0.0 --universe 1 --priority 120 --fps 20");
    ASSERT_TRUE(testing_support::OlaPeer::AwaitStreaming(m_Dir.Path()))
        << testing_support::OlaPeer::Logs(m_Dir.Path());
    // OLA feeds both universes while host 3 sends only sACN, hence two senders on one and a single
    // sender on the other.
    ASSERT_TRUE(
        WaitUntil([&] { return sacn.GetSenderCount() == 2 && art.GetSenderCount() == 1; }, 20000))
        << testing_support::OlaPeer::Logs(m_Dir.Path());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Both universes are stepped while the receive threads still run, so the status checked below
    // comes from live traffic.
    for (int second = 0; second < 2; ++second)
    {
        Second(sacn);
        Second(art);
    }
    // Stopped before anything is read. Otherwise a packet could arrive between GetActiveSender and
    // GetChannelValue and make the comparison fail at random.
    artThread.Stop();
    acnThread.Stop();

    const auto active = sacn.GetActiveSender();
    ASSERT_TRUE(active);
    EXPECT_EQ(Lab::Address(3), active->address);
    EXPECT_EQ(120, active->priority);
    EXPECT_EQ(active->data[0], sacn.GetChannelValue(1)); // the higher priority wins
    EXPECT_EQ(tsUniverse::StatusNormal, sacn.GetStatus());
    const std::string text = sacn.GetSenderText().ToStdString();
    // The losing sender stays listed with its own priority, although only the one at 120 is
    // active.
    EXPECT_NE(std::string::npos, text.find("198.18.0.1, Priority: 100")) << text;
    EXPECT_NE(std::string::npos, text.find("198.18.0.3, Priority: 120")) << text;
    // Host 3 sends many packets at priority 120, yet the warning must appear in the log exactly
    // once.
    int warnings = 0;
    for (const std::string& row : LogTexts())
    {
        warnings += row == "Warning! sACN Universe Priority 120 is higher than the defined "
                           "tolerated value."
                        ? 1
                        : 0;
    }
    EXPECT_EQ(1, warnings);

    EXPECT_EQ(Lab::Address(1), art.GetActiveSender()->address);
    // GetDataValue counts channels from 1: of the levels 10,20,30,40,255, channel 1 is 10 and
    // channel 5 is 255.
    EXPECT_EQ(10, art.GetDataValue(1));
    EXPECT_EQ(255, art.GetDataValue(5));
    EXPECT_EQ(tsUniverse::StatusNormal, art.GetStatus());
}
} // namespace

} // namespace objects_universe_lab_test
