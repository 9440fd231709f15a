// Every model of the maker's nodes and switches in the main timer's walk, next to a twin ticked
// on every tick as the walk did before: ticked while it has work, resting when done, woken by
// what starts work, and its requests, resends and timeouts on the twin's ticks.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tessra/common/TessraObjects/NodeEngineTestSupport.h"
#include "Protocol/tsVeknetCodes.h"
#include "Settings/tsGlobals.h"
#include "Settings/tsSettings.h"
#include "TessraMain/tsPoolTicker.h"
#include "TessraObjects/NetworkItems/tsNetworkItemFactory.h"
#include "TessraObjects/NetworkItems/tsNetworkItemSender.h"
#include "TessraObjects/Ports/tsBasePortProperty.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "platform/Clock.h"
#include "support/ScriptedMessageSink.h"

namespace node_tick_test
{
using namespace node_engine_test;

namespace
{
constexpr std::uint32_t Address = 0x0A000030u;     // 10.0.0.48, on the local network
constexpr std::uint32_t TwinAddress = 0x0A000031u; // 10.0.0.49

/// The test's ticks as the sessions' clock: the connection test's stamps agree.
class TickClock : public platform::Clock
{
public:
    explicit TickClock(const long& nowMs) : m_NowMs(nowMs) {}
    std::uint64_t NowMs() const override { return static_cast<std::uint64_t>(m_NowMs); }

private:
    const long& m_NowMs;
};

struct Timed
{
    std::vector<std::uint8_t> bytes;
    long atMs;
    bool operator==(const Timed&) const = default;
};

class NodeTickTest : public NodeEngineTestBase
{
protected:
    void SetUp() override
    {
        NodeEngineTestBase::SetUp();
        m_SavedSettings = gSettings;
        m_SavedEnabled = gRdmEnabled;
        gSettings.LogEnable = false;
        gSettings.RdmMode2 = 1;
        gSettings.UseQRRDMAddress = false;
        gRdmEnabled = true;
        tsVEKNode::NodeServices().clock = &m_Clock;
        kbObjectWithProperties::SetTickWaker([this](kbObjectWithProperties* o)
                                             { m_Ticker.WakeObject(o); });
        m_Ticker.SetPool(&pool);
    }
    void TearDown() override
    {
        kbObjectWithProperties::SetTickWaker({});
        twins.Clear(false, true);
        pool.Clear(false, true);
        gRdmEnabled = m_SavedEnabled;
        gSettings = m_SavedSettings;
        NodeEngineTestBase::TearDown();
    }

    /// One 50 ms tick of the walk and of the twins; whether the walk ticked anything.
    bool Tick()
    {
        nowMs += 50;
        m_Ticker.Tick(50);
        for (kbObjectWithProperties* twin : twins.GetObjects())
        {
            twin->OnTick(50);
        }
        return m_Ticker.LastTicked() != 0;
    }
    /// What went to the address, with the time it went.
    std::vector<Timed> SentTo(std::uint32_t address) const
    {
        std::vector<Timed> out;
        const std::string text = FormatIpAddress(address).ToStdString();
        for (const SentRequest& request : sent)
        {
            if (request.address == text)
            {
                out.push_back({request.bytes, request.atMs});
            }
        }
        return out;
    }
    /// Every tick's state that is not a countdown caught up at the end of a rest.
    static std::string Shown(tsVEKNode& node)
    {
        const tsVeknetSession& s = node.Session();
        std::string text =
            std::to_string(node.GetStatus()) + " op" + std::to_string(s.GetOperation()) + " kept" +
            std::to_string(s.KeptLength()) + " resends" + std::to_string(s.ResendsLeft()) +
            " test" + std::to_string(s.IsConnectionTestRunning()) + " ask" +
            std::to_string(node.Comparison().IsPending()) + " cursor" +
            std::to_string(node.Rdm().GetCursor()) + " deferred" +
            std::to_string(node.Rdm().HasDeferredMode());
        for (const tsBasePortProperty* port : node.Ports().List())
        {
            const tsPortRdmTurn& turn = port->Rdm().Turn();
            text += " turn" + std::to_string(turn.GetState()) + "/" +
                    std::to_string(turn.GetRetryCount());
        }
        return text;
    }

    kbPool twins;
    tsPoolTicker m_Ticker;
    ScriptedMessageSink messages;

private:
    TickClock m_Clock{nowMs};
    tsSettings m_SavedSettings;
    bool m_SavedEnabled = false;
};

/// A device behind the node's first port that asks one GET.
struct Responder
{
    std::unique_ptr<tsRdmDevice> device = std::make_unique<tsRdmDevice>();
    void Ask(tsVEKNode& node)
    {
        device->Engine().SendGetCommand(0x0082);
        if (tsBasePortProperty* port = node.Ports().At(0))
        {
            port->Rdm().QueueDevice(device.get());
        }
    }
};

TEST_F(NodeTickTest, EveryModelIsTickedWhileItHasWorkAndOnItsTimeouts)
{
    struct Step
    {
        const char* what;
        std::function<void(tsVEKNode&, std::uint32_t address, Responder&)> start;
        int ticks;
        int mostWalked; ///< ticks of the node in the walk at most
        bool heard;     ///< its poll replies come once a second
    };
    constexpr int Fresh = tsNetworkItemSender::FreshCountdown;
    const auto hear = [](tsVEKNode& node, std::uint32_t address, Responder&)
    { node.RefreshSender(address, "n", 0, 0); };
    const std::vector<Step> steps = {
        // The RDM cycle's 5 s, the discovery's 30 s and a switch's 5 s poll only.
        {"off the network", nullptr, 600, 14, false},
        // Heard: online, a read unanswered through its resends, lost when its replies end.
        {"heard once", hear, (Fresh + 3) * 20, Fresh + 20, false},
        {"heard on", hear, 400, 90, true},
        {"a datagram: its settings changed",
         [](tsVEKNode& node, std::uint32_t address, Responder&) {
             node.HandleReply(NodeEngineTestBase::Reply(tsVeknetCodes::CodeConfigChanged), address);
         },
         200, 45, true},
        {"a command: identify", [](tsVEKNode& node, std::uint32_t, Responder&) { node.Identify(); },
         100, 25, true},
        // Idle (the reads the device did not answer given up), so that the turns run.
        {"an RDM request queued",
         [](tsVEKNode& node, std::uint32_t, Responder& responder)
         {
             node.Session().Reset();
             responder.Ask(node);
         },
         100, 30, true},
        {"an RDM discovery started",
         [](tsVEKNode& node, std::uint32_t, Responder&)
         {
             node.Session().Reset();
             node.Rdm().SetCapable(true);
             node.Rdm().StartDiscovery(true, false);
         },
         100, 30, true},
        // A packet on every tick, then the wait for the echoes.
        {"the connection test",
         [](tsVEKNode& node, std::uint32_t, Responder&)
         {
             // Idle: the reads the device did not answer are given up.
             node.Session().Reset();
             node.StartConnectionTest();
         },
         tsVEKNode::ConnectionTestPackets + 60, tsVEKNode::ConnectionTestPackets + 40, true},
        {"off the network again", nullptr, 600, Fresh + 14, false},
    };
    for (const tsNodeModelInfo& model : tsNetworkItemFactory::Models())
    {
        SCOPED_TRACE(model.className);
        tsVEKNode* node = tsNetworkItemFactory::CreateModel(model);
        tsVEKNode* twin = tsNetworkItemFactory::CreateModel(model);
        ASSERT_NE(node, nullptr);
        ASSERT_NE(twin, nullptr);
        node->SetIpAddress(Address);
        twin->SetIpAddress(TwinAddress);
        pool.Add(node, false);
        twins.Add(twin, false);
        Responder responder;
        Responder twinResponder;
        for (int t = 0; t < 25; ++t)
        {
            Tick();
        }
        for (const Step& step : steps)
        {
            SCOPED_TRACE(step.what);
            sent.clear();
            if (step.start)
            {
                step.start(*node, Address, responder);
                step.start(*twin, TwinAddress, twinResponder);
            }
            int walked = 0;
            for (int t = 0; t < step.ticks; ++t)
            {
                if (step.heard && t % 20 == 19)
                {
                    hear(*node, Address, responder);
                    hear(*twin, TwinAddress, twinResponder);
                }
                walked += Tick() ? 1 : 0;
                ASSERT_EQ(Shown(*node), Shown(*twin)) << "tick " << t;
            }
            const std::vector<Timed> ours = SentTo(Address);
            const std::vector<Timed> theirs = SentTo(TwinAddress);
            EXPECT_EQ(ours.size(), theirs.size());
            EXPECT_TRUE(ours == theirs) << "the same requests on the same ticks";
            EXPECT_LE(walked, step.mostWalked);
        }
        EXPECT_FALSE(node->HasTickWork()) << "rests once done";
        pool.Clear(false, true);
        twins.Clear(false, true);
    }
}
} // namespace
} // namespace node_tick_test
