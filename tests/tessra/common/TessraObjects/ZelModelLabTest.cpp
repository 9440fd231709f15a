// The 24-port node on another host of a lab network (tools/nodesim as "kipvarro"): found by
// its poll reply as its own model with its temperature; a read takes its modules.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "LabStation.h"
#include "Settings/tsSettings.h"
#include "Socket/tsArtNetReceiveThread.h"
#include "Socket/tsArtNetSocket.h"
#include "Socket/tsVeknetSocket.h"
#include "TessraObjects/Nodes/tsVEKNodeDispatcher.h"
#include "Object/kbEditEnumProperty.h"
#include "TessraObjects/Base/tsUpdatePropList.h"
#include "TessraObjects/Nodes/tsNodeModelKit.h"
#include "TessraObjects/Nodes/tsVEKNodeAmselWrenlet.h"
#include "TessraObjects/Nodes/tsVEKNodeKipVarro.h"
#include "TessraObjects/Ports/tsBidirectionalPortProperty.h"
#include "VEKNodeProgramTestKit.h"
#include "support/Lab.h"
#include "support/TestPaths.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_zel_model_lab_test
{

using namespace node_program_test;
using testing_support::Lab;

namespace
{
// Runs the station's sockets and dispatcher against a simulator process spawned on host 1 of a lab
// network. Poll replies lead to model objects in the shared pool; each test searches the pool
// while StationLoop runs, then starts a read, write or verify and keeps the loop running until the
// node's session is Idle. Results are checked on the node's properties and, for writes, in the
// simulator's state file. The dispatcher has to be attached and set as router before a device can
// be found, and both are undone before the dispatcher goes out of scope.
class ZelModelLab : public lab_station::LabFixture<NodeProgramTestBase>
{
};

TEST_F(ZelModelLab, TheTwentyFourPortNodeIsFoundWithItsTemperatureAndReadsItsModules)
{
    lab_station::MakerStation sockets;
    ASSERT_TRUE(sockets.Open(m_Lab));
    auto& maker = sockets.maker;
    auto& art = sockets.art;
    auto& replies = sockets.replies;
    // The thread is dereferenced here, so this line has to stay behind the assertion that Open
    // succeeded.
    auto& thread = *sockets.thread;
    tsVEKNodeDispatcher dispatcher;
    dispatcher.Attach(&pool);
    maker.SetRouter(&dispatcher);

    const std::string sim = testing_support::BinaryDir() + "/bin/tessra-nodesim";
    // The command is written for a shell: the name is quoted because of its space, and the error
    // output goes to sim.log, which the assertion below prints when no node turns up.
    m_Lab.Spawn(1, sim + " --model kipvarro --id 812 --name 'Rack 3' --address " +
                       Lab::AddressText(1) + " 2>" + m_Dir.File("sim.log"));
    lab_station::StationLoop station(art, replies, pool, &maker);

    tsVEKNodeKipVarro* node = nullptr;
    ASSERT_TRUE(station.RunUntil(
        [&]
        {
            for (kbObjectWithProperties* object : pool.GetObjects())
            {
                // Once a node is found it is kept; casting each further object without this test
                // would overwrite it with null.
                node = node != nullptr ? node : dynamic_cast<tsVEKNodeKipVarro*>(object);
            }
            return node != nullptr;
        },
        15))
        << testing_support::ReadFileText(m_Dir.File("sim.log"));
    EXPECT_EQ(Lab::Address(1), node->GetIpAddress());
    EXPECT_EQ("41.5 C", node->GetTemperature());

    node->StartReadConfig();
    // Idle alone does not prove that the read took place. A new node has RJ45 in bay B, so
    // EtherCon there has to come from the device's reply.
    ASSERT_TRUE(station.RunUntil(
        [&]
        {
            return node->Session().GetOperation() == tsVEKNode::Idle &&
                   node->GetModule(tsVEKNodeKipVarro::BayB).GetValue() ==
                       tsVEKNodeKipVarro::EtherCon;
        },
        15));
    EXPECT_EQ(tsVEKNodeKipVarro::Rj45, node->GetModule(tsVEKNodeKipVarro::BayA).GetValue());
    EXPECT_EQ(tsVEKNodeKipVarro::Rj45, node->GetModule(tsVEKNodeKipVarro::BayC).GetValue());
    EXPECT_EQ(tsVEKNodeKipVarro::Empty, node->GetModule(tsVEKNodeKipVarro::BayD).GetValue());
    EXPECT_EQ("Rack 3", node->GetName());

    // The maker socket outlives the dispatcher in this scope, so its router pointer is cleared
    // before the dispatcher is detached and destroyed.
    maker.SetRouter(nullptr);
    dispatcher.Detach();
    thread.Stop();
}

// The simulator's state file: the value of one key, empty when there is none.
std::string SimState(const std::string& path, const std::string& key)
{
    const std::string text = testing_support::ReadFileText(path);
    // The newline in front keeps the key from matching the tail of a longer one, and the equals
    // sign keeps "port1" from matching "port10".
    const auto at = text.find("\n" + key + "=");
    // The first line has no newline before it, so it is tested separately at position 0. In
    // "id=77\nledAddress=42\n" the key ledAddress is found at 5, and 5 + 10 + 2 gives 17, the
    // start of "42".
    const std::size_t from = at == std::string::npos
                                 ? (text.rfind(key + "=", 0) == 0 ? key.size() + 1 : std::string::npos)
                                 : at + key.size() + 2;
    if (from == std::string::npos)
    {
        return {};
    }
    // Without a closing newline, find gives npos and the length becomes larger than the rest,
    // which substr cuts at the end of the text.
    return text.substr(from, text.find('\n', from) - from);
}

// The station's sockets and dispatcher, undone in order on every way out of a test.
struct Station
{
    // Members are built in the order of their declaration: sockets first, then open, which calls
    // Open on them, and the loop last. A failed Open is kept in open for the test to assert, as a
    // constructor cannot use ASSERT.
    Station(testing_support::Lab& lab, kbPool& pool)
        : open(sockets.Open(lab)), loop(sockets.art, sockets.replies, pool, &sockets.maker)
    {
        dispatcher.Attach(&pool);
        sockets.maker.SetRouter(&dispatcher);
    }
    ~Station()
    {
        // The same order as in the test above: no router, then no dispatcher, then the thread. The
        // destructor also runs when open is false, hence the test for a null thread.
        sockets.maker.SetRouter(nullptr);
        dispatcher.Detach();
        if (sockets.thread != nullptr)
        {
            sockets.thread->Stop();
        }
    }
    lab_station::MakerStation sockets;
    bool open;
    tsVEKNodeDispatcher dispatcher;
    lab_station::StationLoop loop;
};

// Adds the steps shared by the tests that start a model by its key: finding its object, waiting
// for the session and verifying without differences.
class ZelModelsLab : public ZelModelLab
{
protected:
    /// Starts the model on host 1 and waits until the station made an object of the class
    /// for it; null when none came.
    template <class T = tsVEKNode>
    T* Found(lab_station::StationLoop& station, const std::string& key, const char* className)
    {
        const std::string sim = testing_support::BinaryDir() + "/bin/tessra-nodesim";
        // With exec the simulator takes the shell's place, so the pid kept in m_Sim can be the
        // simulator's own and Lab::Stop can end it. The log is appended to, so one test can start
        // several models and keep the output of each.
        m_Sim = m_Lab.Spawn(1, "exec " + sim + " --model " + key + " --id 77 --name 'Lab " + key +
                                   "' --address " + Lab::AddressText(1) + " --state " +
                                   m_Dir.File(key + ".state") + " 2>>" + m_Dir.File("sim.log"));
        T* node = nullptr;
        station.RunUntil(
            [&]
            {
                for (kbObjectWithProperties* object : pool.GetObjects())
                {
                    auto* device = dynamic_cast<tsVEKNode*>(object);
                    // The class name is compared exactly, so an object of another model is passed
                    // over even if it casts to T. The first match is kept.
                    if (node == nullptr && device != nullptr &&
                        device->GetModelClassName() == className)
                    {
                        node = dynamic_cast<T*>(device);
                    }
                }
                return node != nullptr;
            },
            15);
        return node;
    }
    bool Idle(lab_station::StationLoop& station, tsVEKNode* node)
    {
        return station.RunUntil([&] { return node->Session().GetOperation() == tsVEKNode::Idle; },
                                15);
    }
    /// A verify that asks nothing and leaves nothing to program.
    void ExpectCleanVerify(lab_station::StationLoop& station, tsVEKNode* node)
    {
        // Dialogs from earlier steps are dropped, so whatever is in the list afterwards comes from
        // this verify.
        dialogs.shown.clear();
        node->StartVerifyConfig();
        ASSERT_TRUE(Idle(station, node));
        // The condition is never true, so the loop runs for its whole time limit and a dialog that
        // comes after Idle is still seen.
        station.RunUntil([] { return false; }, 1);
        EXPECT_TRUE(dialogs.shown.empty())
            << (dialogs.shown.empty() ? wxString() : wxJoin(dialogs.shown[0].differences, ','));
        EXPECT_EQ(0u, gUpdatePropList.CountFor(node));
    }

    // The process started by the latest call of Found; -1 until then.
    pid_t m_Sim = -1;
};

TEST_F(ZelModelsLab, EachModelIsFoundByItsPollReplyAsItsOwnClass)
{
    Station lab(m_Lab, pool);
    ASSERT_TRUE(lab.open);
    lab_station::StationLoop& station = lab.loop;
    const struct
    {
        const char* key;
        const char* className;
        const char* temperature; // null: the model reports none
    } cases[] = {
        {"ambry", "tsVEKNodeAmbryZel", nullptr},
        {"kipvarro", "tsVEKNodeKipVarro", "41.5 C"},
        {"wrenlet", "tsVEKNodeAmselWrenlet", nullptr},
        {"playvaultzel", "tsVEKPlayvualtZel", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        tsVEKNode* node = Found(station, c.key, c.className);
        ASSERT_NE(nullptr, node) << testing_support::ReadFileText(m_Dir.File("sim.log"));
        EXPECT_EQ(Lab::Address(1), node->GetIpAddress());
        EXPECT_EQ(1u, pool.GetObjects().size()) << "one object per device";
        if (c.temperature != nullptr)
        {
            auto* kip = dynamic_cast<tsVEKNodeKipVarro*>(node);
            ASSERT_NE(nullptr, kip);
            EXPECT_EQ(c.temperature, kip->GetTemperature());
        }
        // The simulator is stopped before the pool is cleared, because one that still answers
        // could have its object made again. The models share one address and id, and the next pass
        // expects exactly one object.
        Lab::Stop(m_Sim);
        pool.Clear(false, true);
    }
}

TEST_F(ZelModelsLab, AProgrammedLedAddressVerifiesCleanAndStaysInTheDevice)
{
    Station lab(m_Lab, pool);
    ASSERT_TRUE(lab.open);
    lab_station::StationLoop& station = lab.loop;

    // The two-port node: its read takes the LED Address, a new one is written and verified.
    auto* wrenlet = Found<tsVEKNodeAmselWrenlet>(station, "wrenlet", "tsVEKNodeAmselWrenlet");
    ASSERT_NE(nullptr, wrenlet) << testing_support::ReadFileText(m_Dir.File("sim.log"));
    wrenlet->StartReadConfig();
    ASSERT_TRUE(Idle(station, wrenlet));
    // The device starts at 0, so the 42 found later can only come from the write.
    EXPECT_EQ(0, wrenlet->GetLedAddress());
    auto* led = dynamic_cast<kbEditEnumProperty*>(wrenlet->FindPropertyByLabel("LED Address"));
    ASSERT_NE(nullptr, led);
    led->SetValue(42);
    // The test tells the node about the change itself, by property name, before it starts the
    // write.
    wrenlet->OnPropertyChanged(led->GetName());
    wrenlet->StartWriteConfig(false);
    ASSERT_TRUE(Idle(station, wrenlet));
    // Idle means the session is done, not that the state file is written, so the file is polled.
    ASSERT_TRUE(station.RunUntil(
        [&] { return SimState(m_Dir.File("wrenlet.state"), "ledAddress") == "42"; }, 5))
        << testing_support::ReadFileText(m_Dir.File("wrenlet.state"));
    ExpectCleanVerify(station, wrenlet);

}

TEST_F(ZelModelsLab, TwentyFourProgrammedPortsVerifyCleanAndStayInTheDevice)
{
    Station lab(m_Lab, pool);
    ASSERT_TRUE(lab.open);
    lab_station::StationLoop& station = lab.loop;

    // The 24-port node: every port gets a universe of its own.
    auto* kip = Found<tsVEKNodeKipVarro>(station, "kipvarro", "tsVEKNodeKipVarro");
    ASSERT_NE(nullptr, kip) << testing_support::ReadFileText(m_Dir.File("sim.log"));
    kip->StartReadConfig();
    ASSERT_TRUE(Idle(station, kip));
    ASSERT_EQ(24, kip->Ports().Count());
    const std::string state = m_Dir.File("kipvarro.state");
    std::vector<std::string> before;
    for (int i = 0; i < 24; ++i)
    {
        // The blocks are kept as they stand after the read, to show later that the write changed
        // each one.
        before.push_back(SimState(state, "port" + std::to_string(i)));
        auto* port = dynamic_cast<tsBidirectionalPortProperty*>(tsNodeModelKit::PortAt(*kip, i));
        ASSERT_NE(nullptr, port) << i;
        auto& settings = port->EditSettings();
        settings.portType = tsBidirectionalPortProperty::TypeOutput;
        settings.mode = tsBidirectionalPortProperty::Single;
        // Ports 0 to 23 get universes 10 to 33, so no two ports are given the same settings.
        settings.number[0] = 10 + i;
        settings.type[0] = 1; // Art-Net
        kip->OnPropertyChanged(port->GetName());
    }
    kip->StartWriteConfig(false);
    ASSERT_TRUE(Idle(station, kip));
    EXPECT_FALSE(kip->IsDeviceModified());
    // The simulator writes its state file on its own time: on a loaded machine a second was
    // not always enough.
    station.RunUntil(
        [&]
        {
            for (int i = 0; i < 24; ++i)
            {
                // One unchanged port is enough to go on waiting. The result of RunUntil is not
                // asserted, as the loop below names the port that stayed the same.
                if (SimState(state, "port" + std::to_string(i)) ==
                    before[static_cast<std::size_t>(i)])
                {
                    return false;
                }
            }
            return true;
        },
        10);
    // Each port's block changed, and no two are alike: each holds its own universe.
    std::set<std::string> blocks;
    for (int i = 0; i < 24; ++i)
    {
        const std::string block = SimState(state, "port" + std::to_string(i));
        EXPECT_NE(before[static_cast<std::size_t>(i)], block) << "port " << i;
        blocks.insert(block);
    }
    // A set drops duplicates, so 24 entries mean 24 different blocks; two ports with the same
    // block would give 23.
    EXPECT_EQ(24u, blocks.size());
    ExpectCleanVerify(station, kip);

}
} // namespace

} // namespace objects_zel_model_lab_test
