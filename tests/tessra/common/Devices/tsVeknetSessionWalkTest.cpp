#include "Devices/tsVeknetSession.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Protocol/tsVeknetCodec.h"
#include "support/ByteAssert.h"
#include "tessra/common/Devices/VeknetReplyBytes.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace devices_session_walk_test
{
namespace
{
using testing_support::Hex;

constexpr std::uint32_t Device = 0x0A000014u; // 10.0.0.20

class WalkClock : public platform::Clock
{
public:
    std::uint64_t NowMs() const override { return 0; }
};

// The fake socket and a model with two ports: what went out, what the walk asked and told.
class WalkTest : public ::testing::Test,
                 public tsVeknetSessionListener,
                 public tsVeknetReplyRoute,
                 public tsVeknetWalkSettings
{
protected:
    std::uint32_t SessionAddress() const override { return Device; }
    bool SessionReachable() const override { return reachable; }
    bool ShouldResend() const override { return resend; }
    void OnSessionLost() override { calls.push_back("lost"); }
    void OnConnectionTestDone(const tsVeknetTestResult&) override { calls.push_back("test"); }
    void OnReadComplete() override
    {
        calls.push_back("read done");
        session.End();
    }
    void OnWriteComplete() override
    {
        calls.push_back("write done");
        session.End();
    }
    void EndOperation(bool ok, int value) override
    {
        calls.push_back(std::string(ok ? "equal " : "unequal ") + std::to_string(value));
        session.End();
    }
    void OnPasswordAsked() override { calls.push_back("asked"); }
    void OnPasswordRefused() override { calls.push_back("refused"); }
    void OnPasswordSet(const std::string& p) override { calls.push_back("set " + p); }
    std::string StoredPassword() const override { return "stored"; }
    bool TakeSettings(std::span<const std::uint8_t>, bool verify) override
    {
        calls.push_back("settings");
        differ = differ || (verify && !settingsEqual);
        return !verify || settingsEqual;
    }
    int WalkPortCount() const override { return ports; }
    int SettingsGeneration() const override { return generation; }
    bool TakePortReply(int port, const tsVeknetReply& reply, bool) override
    {
        calls.push_back("port " + std::to_string(port));
        taken.push_back({port, reply.bytes[8] - portBase});
        return true;
    }
    bool TakeSoftpatchBlock(int port, const tsVeknetReply& reply, bool) override
    {
        calls.push_back("block " + std::to_string(port) + "." + std::to_string(reply.bytes[9]));
        taken.push_back({session.KeptRequest()[9], reply.bytes[9]});
        return true;
    }
    bool PortUsesSoftpatch(int port) const override { return port == softpatchPort; }
    // The requests name the port at 8 (counted from portBase in the device), a block at 9.
    void RequestPort(int port) override
    {
        calls.push_back("ask port " + std::to_string(port));
        auto request = tsVeknetCodec::BuildPortSelect(static_cast<std::uint8_t>(port + portBase));
        session.Send(request);
    }
    void RequestSoftpatchBlock(int port, int block) override
    {
        calls.push_back("ask block " + std::to_string(port) + "." + std::to_string(block));
        auto request = tsVeknetCodec::BuildSoftpatchRequest(
            static_cast<std::uint8_t>(port + portBase), static_cast<std::uint8_t>(block));
        session.Send(request);
    }
    bool SettingsDiffer() const override { return differ; }
    std::uint8_t AwaitedRdmCode() const override { return awaitedRdm; }
    void OnRdmReply(const tsVeknetReply& r) override
    {
        calls.push_back("rdm " + std::to_string(r.bytes[7]));
    }
    void OnPortStatusReport(const tsVeknetReply&) override { calls.push_back("port status"); }
    void OnReply(const tsVeknetReply& r) override
    {
        calls.push_back("reply " + std::to_string(r.bytes[7]));
    }
    void OnPasswordAccepted() override { calls.push_back("accepted"); }
    void WriteNextChange() override
    {
        calls.push_back("next change");
        if (nextProgram >= 0)
        {
            ProgramPort(nextProgram);
        }
    }
    // The packets name their port at 8 and block at 9, as the owners' packets do.
    int BuildPortProgram(int port, std::span<std::uint8_t> packet) override
    {
        calls.push_back("program " + std::to_string(port));
        packet[7] = 0x30;
        packet[8] = static_cast<std::uint8_t>(port);
        return 20;
    }
    int BuildSoftpatchProgram(int port, int block, std::span<std::uint8_t> packet) override
    {
        calls.push_back("softpatch " + std::to_string(port) + "." + std::to_string(block));
        packet[7] = 0x32;
        packet[8] = static_cast<std::uint8_t>(port);
        packet[9] = static_cast<std::uint8_t>(block);
        return block == noBlock ? 0 : static_cast<int>(packet.size());
    }

    static std::vector<std::uint8_t> Reply(std::uint16_t opcode, std::size_t size = 16)
    {
        return VeknetReplyBytes(opcode, size);
    }
    /// A device's answer to a program: the port at 8, the block at 9.
    static std::vector<std::uint8_t> Ack(std::uint16_t opcode, int port, int block = 0)
    {
        auto p = Reply(opcode, 10);
        p[8] = static_cast<std::uint8_t>(port);
        p[9] = static_cast<std::uint8_t>(block);
        return p;
    }
    /// A device's answer to a read of a port or a softpatch block, naming them as asked.
    std::vector<std::uint8_t> PortReply(int port) const { return Ack(0x8031, port + portBase); }
    std::vector<std::uint8_t> Block(int block, int port = 1) const
    {
        auto p = Reply(0x8033, tsVeknetCodec::SoftpatchBlockSize);
        p[8] = static_cast<std::uint8_t>(port + portBase);
        p[9] = static_cast<std::uint8_t>(block);
        return p;
    }
    /// The reply as the session hands it on (a datagram without the header: code 0).
    static tsVeknetReply Read(const std::vector<std::uint8_t>& p)
    {
        return tsVeknetSession::ReplyOf(p, tsVeknetCodec::CheckHeader(p), 0x0A000014u);
    }
    void Answer(const std::vector<std::uint8_t>& p, bool verify)
    {
        session.TakeConfigWalkReply(Read(p), verify);
    }
    std::uint8_t SentCode(std::size_t i) const { return sent.at(i)[7]; }

    bool reachable = true;
    bool resend = true;
    bool settingsEqual = true;
    bool differ = false;
    int ports = 2;
    int generation = 2;
    int softpatchPort = 1;
    std::uint8_t awaitedRdm = 0;
    int noBlock = -1; ///< the softpatch block the model has no packet for
    int nextProgram = -1; ///< the port the owner's next change programs (-1: none)
    int portBase = 0;     ///< the device's number of the walk's port 0
    /// What a read took: the port (or block) that waited and the one the reply named.
    std::vector<std::pair<int, int>> taken;
    bool ProgramPort(int port)
    {
        std::vector<std::uint8_t> packet(tsVeknetSession::PortProgramSize, 0);
        packet.resize(static_cast<std::size_t>(BuildPortProgram(port, packet)));
        return session.ProgramPort(port, packet);
    }

    std::vector<std::string> calls;
    std::vector<std::vector<std::uint8_t>> sent;
    WalkClock clock;
    tsVeknetSession session{[this](std::span<const std::uint8_t> b, std::uint32_t)
                            {
                                sent.emplace_back(b.begin(), b.end());
                                return true;
                            },
                            clock, *this, *this, *this};
};

TEST_F(WalkTest, ReadWalksThePortsAndTheSoftpatchBlocksOfTheGeneration)
{
    struct Case
    {
        int generation;
        int first, last;
    } cases[] = {{2, 0, 2}, {3, 11, 14}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.generation);
        calls.clear();
        generation = c.generation;
        ASSERT_TRUE(session.RequestConfig(tsVeknetSession::Read));
        EXPECT_EQ(0x21, SentCode(sent.size() - 1));
        EXPECT_EQ(tsVeknetSession::Read, session.GetOperation());
        Answer(Reply(0x8021, 20), false); // too short for the settings: dropped
        EXPECT_TRUE(calls.empty());
        Answer(Reply(0x8021, tsVeknetCodec::NodeConfigMinSize), false);
        Answer(PortReply(0), false);
        Answer(PortReply(1), false);
        std::vector<std::string> expected{"settings", "ask port 0", "port 0", "ask port 1",
                                          "port 1"};
        expected.push_back("ask block 1." + std::to_string(c.first));
        for (int b = c.first; b <= c.last; ++b)
        {
            Answer(Block(b), false);
            expected.push_back("block 1." + std::to_string(b));
            expected.push_back(b < c.last ? "ask block 1." + std::to_string(b + 1) : "read done");
        }
        EXPECT_EQ(expected, calls);
        EXPECT_EQ(tsVeknetSession::Idle, session.GetOperation());
    }
}

TEST_F(WalkTest, TheLastBlockEndsThePortAndAShortOneIsDropped)
{
    session.RequestConfig(tsVeknetSession::Read);
    Answer(Reply(0x8021, 40), false);
    Answer(PortReply(0), false);
    Answer(PortReply(1), false);
    calls.clear();
    auto shortBlock = Reply(0x8033, 100); // shorter than a block
    shortBlock[8] = 1;
    Answer(shortBlock, false);
    EXPECT_TRUE(calls.empty());
    Answer(Block(0), false);
    Answer(Block(1), false);
    calls.clear();
    // The last block's answer asks no next block: the walk moves on.
    Answer(Block(2), false);
    EXPECT_EQ((std::vector<std::string>{"block 1.2", "read done"}), calls);
}

TEST_F(WalkTest, VerifyEndsEqualOnlyWhenNothingDiffers)
{
    struct Case
    {
        int ports;
        bool settingsEqual;
        const char* end;
    } cases[] = {{0, true, "equal 0"}, {0, false, "unequal 0"}, {2, false, "unequal 0"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.end);
        calls.clear();
        differ = false;
        ports = c.ports;
        softpatchPort = -1;
        settingsEqual = c.settingsEqual;
        session.RequestConfig(tsVeknetSession::Verify);
        Answer(Reply(0x8021, 40), true);
        for (int p = 0; p < c.ports; ++p)
        {
            Answer(PortReply(p), true);
        }
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(c.end, calls.back());
        EXPECT_FALSE(session.IsBusy());
    }
}

TEST_F(WalkTest, AnUnreachableDeviceIsAskedOnceItsStatusChanges)
{
    reachable = false;
    EXPECT_FALSE(session.RequestConfig(tsVeknetSession::Verify));
    EXPECT_FALSE(session.RequestConfig(tsVeknetSession::Read));
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(session.IsBusy());
    // The read first, then the verify, each once.
    EXPECT_EQ(tsVeknetSession::Read, session.TakeDeferred());
    EXPECT_EQ(tsVeknetSession::Verify, session.TakeDeferred());
    EXPECT_EQ(tsVeknetSession::Idle, session.TakeDeferred());
}

// A read or verify asked for while a write waits for its answer (the device detected again,
// or back) must not take the write over: the rest of the write would never go out, and the
// read would take the device's old settings as the program's.
TEST_F(WalkTest, AReadOrVerifyWaitsForTheWriteUnderWay)
{
    const struct
    {
        const char* name;
        std::function<void()> start; // leaves the write's request kept
        tsVeknetSession::Operation writing;
    } writes[] = {
        {"password check",
         [&]
         {
             session.SetOperation(tsVeknetSession::Write);
             session.CheckPassword(std::string());
         },
         tsVeknetSession::Write},
        {"port program",
         [&]
         {
             session.SetOperation(tsVeknetSession::Write);
             session.CheckPassword(std::string());
             session.TakeWriteWalkReply(Read(Reply(0x4090)));
             ProgramPort(0);
         },
         tsVeknetSession::Write},
        {"softpatch block",
         [&]
         {
             session.SetOperation(tsVeknetSession::Write);
             session.CheckPassword(std::string());
             session.TakeWriteWalkReply(Read(Reply(0x4090)));
             ProgramPort(1);
             session.TakeWriteWalkReply(Read(Reply(0x4030)));
             session.TakeWriteWalkReply(Read(Reply(0x4030)));
         },
         tsVeknetSession::Write},
        {"password change", [&] { session.StartPasswordChange("", "new"); },
         tsVeknetSession::Password},
    };
    for (const auto& w : writes)
    {
        for (const auto asked : {tsVeknetSession::Read, tsVeknetSession::Verify})
        {
            SCOPED_TRACE(std::string(w.name) +
                         (asked == tsVeknetSession::Read ? " read" : " verify"));
            session.Reset();
            w.start();
            const std::vector<std::uint8_t> kept(session.KeptRequest().begin(),
                                                 session.KeptRequest().end());
            const std::size_t sends = sent.size();
            ASSERT_FALSE(kept.empty());
            EXPECT_FALSE(session.RequestConfig(asked));
            EXPECT_EQ(sends, sent.size()) << "nothing else goes out";
            EXPECT_EQ(w.writing, session.GetOperation());
            EXPECT_EQ(kept, std::vector<std::uint8_t>(session.KeptRequest().begin(),
                                                      session.KeptRequest().end()));
            // The write's request is still the one resent.
            session.TickWalk(tsVeknetSession::RequestWaitMs);
            ASSERT_EQ(sends + 1, sent.size());
            EXPECT_EQ(kept, sent.back());
            EXPECT_EQ(asked, session.TakeDeferred()) << "asked for once the write ends";
            EXPECT_EQ(tsVeknetSession::Idle, session.TakeDeferred());
        }
    }
    // A write whose device was lost keeps nothing: the verify on its return takes over.
    session.Reset();
    session.SetOperation(tsVeknetSession::Write);
    ProgramPort(0);
    session.DropKept();
    EXPECT_TRUE(session.RequestConfig(tsVeknetSession::Verify));
    EXPECT_EQ(tsVeknetSession::Verify, session.GetOperation());
    EXPECT_EQ(0x21, SentCode(sent.size() - 1));
}

TEST_F(WalkTest, AnExpiredWaitResendsOrEndsTheWalk)
{
    struct Case
    {
        tsVeknetSession::Operation operation;
        bool resend;
        std::size_t sends;
        const char* end; // empty: the walk waits on
    } cases[] = {
        {tsVeknetSession::Read, true, 2, ""},
        {tsVeknetSession::Read, false, 1, "read done"},
        {tsVeknetSession::Verify, false, 1, "unequal 1"},
        {tsVeknetSession::Write, false, 1, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.operation);
        sent.clear();
        calls.clear();
        resend = c.resend;
        session.RequestConfig(tsVeknetSession::Read);
        session.SetOperation(c.operation);
        session.TickWalk(tsVeknetSession::RequestWaitMs - 1);
        EXPECT_EQ(1u, sent.size());
        session.TickWalk(1);
        EXPECT_EQ(c.sends, sent.size());
        EXPECT_EQ(c.end, calls.empty() ? std::string() : calls.back());
        session.End();
        session.DropKept();
    }
}

TEST_F(WalkTest, RequestWithoutOperationNeverTimesOut)
{
    std::vector<std::uint8_t> identify = Reply(0x0004, 12); // header and the value 10000
    ASSERT_TRUE(session.Send(identify));
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(0x04, SentCode(0));
    for (int t = 0; t < 5000; t += 50)
    {
        session.TickWalk(50);
    }
    EXPECT_EQ(1u, sent.size());
    EXPECT_EQ(12u, session.KeptLength());
}

TEST_F(WalkTest, PasswordChangeChecksTheOldOneThenSetsTheNewOne)
{
    session.StartPasswordChange("", "new password");
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(tsVeknetSession::BuildPasswordRequest(0x90, "stored"), sent[0]) << "the stored one";
    EXPECT_TRUE(session.IsPasswordCheckBusy());
    session.StartPasswordChange("other", "x"); // busy: nothing more goes out
    EXPECT_EQ(1u, sent.size());
    session.HandlePasswordReply(Read(Reply(0x4090)));
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(tsVeknetSession::BuildPasswordRequest(0xA0, "new pass"), sent[1]) << "cut to 8";
    session.HandlePasswordReply(Read(Reply(0x4090))); // the check again: not what the set waits for
    EXPECT_EQ((std::vector<std::string>{"accepted"}), calls);
    session.HandlePasswordReply(Read(Reply(0x40A0)));
    EXPECT_EQ((std::vector<std::string>{"accepted", "set new pass", "write done"}), calls);
    EXPECT_FALSE(session.IsBusy());

    calls.clear();
    session.StartPasswordChange("wrong", "y");
    session.HandlePasswordReply(Read(Reply(0x8090))); // refused
    EXPECT_EQ((std::vector<std::string>{"refused"}), calls);
    EXPECT_FALSE(session.IsBusy());
}

TEST_F(WalkTest, ARefusedWriteCheckAsksOnceAndIsNotResent)
{
    session.SetOperation(tsVeknetSession::Write);
    session.CheckPassword(std::string());
    EXPECT_FALSE(session.TakeCheckAnswer(false));
    EXPECT_FALSE(session.TakeCheckAnswer(false));
    EXPECT_EQ((std::vector<std::string>{"asked"}), calls);
    EXPECT_EQ(0u, session.KeptLength());
    EXPECT_TRUE(session.IsPasswordCheckBusy()) << "the prompt is open";
    session.CheckPassword("typed");
    EXPECT_EQ(1u, sent.size()) << "no check while the prompt is open";
    session.PasswordAnswered();
    session.CheckPassword("typed");
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(tsVeknetSession::PasswordCheckStep, session.Walk().step);
    EXPECT_TRUE(session.TakeCheckAnswer(true));
    EXPECT_EQ(0, session.Walk().step);
    EXPECT_EQ(tsVeknetSession::RequestWaitMs, session.ReplyWait());
}
TEST_F(WalkTest, WriteSendsAPortsProgramThenItsSoftpatchBlocksThenTheNextChange)
{
    struct Case
    {
        int generation;
        int first, last;
    } cases[] = {{2, 0, 2}, {3, 11, 14}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.generation);
        calls.clear();
        sent.clear();
        generation = c.generation;
        session.SetOperation(tsVeknetSession::Write);
        session.CheckPassword(std::string());
        session.TakeWriteWalkReply(Read(Reply(0x8031))); // not the check's answer
        EXPECT_TRUE(calls.empty());
        session.TakeWriteWalkReply(Read(Reply(0x4090)));
        EXPECT_EQ((std::vector<std::string>{"accepted", "next change"}), calls);
        calls.clear();
        ASSERT_TRUE(ProgramPort(1)); // the owner's next change: port 1
        std::vector<std::string> expected{"program 1"};
        session.TakeWriteWalkReply(Read(Ack(0x4030, 1)));
        session.TakeWriteWalkReply(Read(Ack(0x4030, 1))); // the program's answer starts the blocks
        expected.push_back("program 1");
        for (int b = c.first; b <= c.last; ++b)
        {
            expected.push_back("softpatch 1." + std::to_string(b));
            session.TakeWriteWalkReply(Read(Ack(0x4032, 1, b)));
        }
        expected.push_back("next change");
        EXPECT_EQ(expected, calls);
        EXPECT_EQ(0x30, SentCode(1));
        EXPECT_EQ(0x32, SentCode(sent.size() - 1));
        EXPECT_EQ(tsVeknetCodec::SoftpatchBlockSize, sent.back().size());
        session.End();
    }
}

TEST_F(WalkTest, WriteGoesOnWhenThereIsNothingToSend)
{
    // A port without softpatch, a block the model has no packet for, a model without ports.
    session.SetOperation(tsVeknetSession::Write);
    session.Walk().step = 1;
    ProgramPort(0);
    calls.clear();
    session.TakeWriteWalkReply(Read(Reply(0x4030)));
    EXPECT_EQ((std::vector<std::string>{"next change"}), calls);

    calls.clear();
    noBlock = 0;
    ProgramPort(1);
    session.TakeWriteWalkReply(Read(Ack(0x4030, 1)));
    EXPECT_EQ((std::vector<std::string>{"program 1", "softpatch 1.0", "next change"}), calls);

    calls.clear();
    ports = 0;
    std::vector<std::uint8_t> globals = Reply(0x0020, 90);
    session.SendFirstStep(globals);
    session.TakeWriteWalkReply(Read(Reply(0x4020)));
    EXPECT_EQ((std::vector<std::string>{"next change"}), calls);
}
// The queued write (the gigabit switches): every answer moves on to the owner's next change,
// but a port's program, which goes on with the port's softpatch blocks first; the answer to
// the switch's settings block too; anything else waits.
TEST_F(WalkTest, QueuedWriteTakesEachAnswerAsTheNextChange)
{
    struct Case
    {
        const char* name;
        int generation;
        int softpatch; ///< the port programmed uses softpatch (-1: none does)
        std::vector<std::uint16_t> answers;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"settings block", 3, -1, {0x8040}, {"next change"}},
        {"port without softpatch", 3, -1, {0x8030}, {"next change"}},
        {"port with the third generation's blocks",
         3,
         1,
         {0x8030, 0x8032, 0x8032, 0x8032, 0x8032},
         {"softpatch 1.11", "softpatch 1.12", "softpatch 1.13", "softpatch 1.14", "next change"}},
        {"port with the first blocks",
         2,
         1,
         {0x8030, 0x8032, 0x8032, 0x8032},
         {"softpatch 1.0", "softpatch 1.1", "softpatch 1.2", "next change"}},
        {"other replies wait", 3, 1, {0x8031, 0x8021, 0x8090}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        generation = c.generation;
        softpatchPort = c.softpatch;
        session.SetOperation(tsVeknetSession::Write);
        session.CheckPassword(std::string());
        session.TakeQueuedWriteReply(Read(Reply(0x8030))); // not the check's answer
        session.TakeQueuedWriteReply(Read(Reply(0x4090)));
        ASSERT_EQ((std::vector<std::string>{"accepted", "next change"}), calls);
        ASSERT_TRUE(ProgramPort(1));
        calls.clear();
        sent.clear();
        for (const std::uint16_t answer : c.answers)
        {
            // The device answers the request that went out last.
            const auto kept = session.KeptRequest();
            auto reply = Reply(answer, 10);
            std::copy(kept.begin() + 8, kept.begin() + 10, reply.begin() + 8);
            session.TakeQueuedWriteReply(Read(reply));
        }
        EXPECT_EQ(c.expected, calls);
        for (const auto& block : sent)
        {
            EXPECT_EQ(0x32, block[7]);
            EXPECT_EQ(tsVeknetCodec::SoftpatchBlockSize, block.size());
        }
        calls.clear();
        session.End();
    }
}

// An answer names the port (and block) it answers: one to an earlier request, a duplicate
// after a resend or one naming another port, moves no write on, so the request that waits is
// still resent when it was lost. A waits first, B is the request its answer sends, C B's next.
TEST_F(WalkTest, AWriteMovesOnOnlyForTheAnswerToTheRequestThatWaits)
{
    struct Kind
    {
        const char* name;
        bool queued;
        bool blocks; ///< A and B are softpatch blocks 0 and 1 of port 1, else ports 0 and 1
    } kinds[] = {
        {"walk, ports", false, false},
        {"walk, softpatch blocks", false, true},
        {"queued, ports", true, false},
        {"queued, softpatch blocks", true, true},
    };
    struct Case
    {
        const char* name;
        const char* events; ///< a, b: the answer to A or B; o: one naming another port; t: timeout
        std::vector<std::string> sends; ///< the requests that went out after A
    } cases[] = {
        {"answers in order", "ab", {"B", "C"}},
        {"duplicate answer to the previous request", "aat", {"B", "B"}},
        {"late answer after a resend", "taat", {"A", "B", "B"}},
        {"answer naming another port", "aot", {"B", "B"}},
        {"answer to B while A waits", "bt", {"A"}},
    };
    for (const Kind& k : kinds)
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(k.name) + ": " + c.name);
            generation = 2;
            softpatchPort = 1;
            resend = true;
            session.Reset();
            session.SetOperation(tsVeknetSession::Write);
            session.Walk().step = 1;
            auto answer = [&](const std::vector<std::uint8_t>& p)
            {
                if (k.queued)
                {
                    session.TakeQueuedWriteReply(Read(p));
                }
                else
                {
                    session.TakeWriteWalkReply(Read(p));
                }
            };
            // The ports' program answers move on to port 1 by the owner's next change.
            nextProgram = k.blocks ? -1 : 1;
            ProgramPort(k.blocks ? 1 : 0);
            if (k.blocks)
            {
                answer(Ack(0x8030, 1));
            }
            ASSERT_EQ(k.blocks ? 0x32 : 0x30, sent.back()[7]);
            sent.clear();
            const std::uint16_t code = k.blocks ? 0x8032 : 0x8030;
            for (const char e : std::string(c.events))
            {
                switch (e)
                {
                case 'a':
                    answer(k.blocks ? Ack(code, 1, 0) : Ack(code, 0));
                    break;
                case 'b':
                    answer(k.blocks ? Ack(code, 1, 1) : Ack(code, 1));
                    break;
                case 'o':
                    answer(Ack(code, 7, k.blocks ? 1 : 0));
                    break;
                default:
                    session.TickWalk(tsVeknetSession::RequestWaitMs);
                    break;
                }
            }
            std::vector<std::string> names;
            for (const auto& p : sent)
            {
                const int step = p[7] == 0x30 ? p[8] : p[9] + (k.blocks ? 0 : 2);
                names.push_back(std::string(1, static_cast<char>('A' + step)));
            }
            EXPECT_EQ(c.sends, names);
            nextProgram = -1;
            calls.clear();
            sent.clear();
        }
    }
}

// A read's or verify's reply names the port (and block) it answers: one to an earlier request,
// a duplicate after a resend or one naming another port or block, is not taken as the settings
// of the request that waits, which is still resent. A waits first, B is asked on A's reply, C
// on B's.
TEST_F(WalkTest, AReadTakesOnlyTheReplyToTheRequestThatWaits)
{
    struct Kind
    {
        const char* name;
        bool
            blocks; ///< A, B, C are softpatch blocks 0, 1, 2 of port 1, else ports 0, 1 and block 0
        int portBase;
    } kinds[] = {
        {"ports", false, 0},
        {"ports numbered from 1 in the device", false, 1},
        {"softpatch blocks", true, 0},
        {"softpatch blocks, ports numbered from 1", true, 1},
    };
    struct Case
    {
        const char* name;
        const char* events; ///< a, b: the reply to A or B; o: naming another port; n: another
                            ///< block; t: timeout
        std::vector<std::string> sends; ///< the requests that went out after A
        std::vector<std::string> taken; ///< what waited, then what the reply taken named
    } cases[] = {
        {"replies in order", "ab", {"B", "C"}, {"AA", "BB"}},
        {"duplicate reply to the previous request", "aat", {"B", "B"}, {"AA"}},
        {"late reply after a resend", "taatb", {"A", "B", "B", "C"}, {"AA", "BB"}},
        {"reply naming another port", "aot", {"B", "B"}, {"AA"}},
        {"block reply naming another block", "ant", {"B", "B"}, {"AA"}},
        {"reply to B while A waits", "bt", {"A"}, {}},
    };
    for (const Kind& k : kinds)
    {
        for (const bool verify : {false, true})
        {
            for (const Case& c : cases)
            {
                SCOPED_TRACE(std::string(k.name) + (verify ? ", verify: " : ", read: ") + c.name);
                generation = 2;
                softpatchPort = 1;
                resend = true;
                portBase = k.portBase;
                session.Reset();
                ASSERT_TRUE(session.RequestConfig(verify ? tsVeknetSession::Verify
                                                         : tsVeknetSession::Read));
                Answer(Reply(0x8021, tsVeknetCodec::NodeConfigMinSize), verify);
                if (k.blocks)
                {
                    Answer(PortReply(0), verify);
                    Answer(PortReply(1), verify);
                }
                ASSERT_EQ(k.blocks ? 0x33 : 0x31, sent.back()[7]);
                sent.clear();
                taken.clear();
                for (const char e : std::string(c.events))
                {
                    switch (e)
                    {
                    case 'a':
                        Answer(k.blocks ? Block(0) : PortReply(0), verify);
                        break;
                    case 'b':
                        Answer(k.blocks ? Block(1) : PortReply(1), verify);
                        break;
                    case 'o':
                        Answer(k.blocks ? Block(1, 0) : PortReply(7), verify);
                        break;
                    case 'n':
                        Answer(Block(7), verify);
                        break;
                    default:
                        session.TickWalk(tsVeknetSession::RequestWaitMs);
                        break;
                    }
                }
                auto letter = [](int i) { return static_cast<char>('A' + i); };
                std::vector<std::string> names;
                for (const auto& p : sent)
                {
                    const int step = p[7] == 0x31 ? p[8] - k.portBase : p[9] + (k.blocks ? 0 : 2);
                    names.emplace_back(1, letter(step));
                }
                EXPECT_EQ(c.sends, names);
                std::vector<std::string> took;
                for (const auto& [waited, named] : taken)
                {
                    took.push_back({letter(waited), letter(named)});
                }
                EXPECT_EQ(c.taken, took);
                calls.clear();
                sent.clear();
            }
        }
    }
}

TEST_F(WalkTest, RepliesGoToTheOperationTheRdmTurnOrAreDropped)
{
    session.RequestConfig(tsVeknetSession::Verify);
    EXPECT_FALSE(session.HandleReply(Reply(0x8031), Device)); // not what the verify waits for
    EXPECT_FALSE(session.HandleReply(Reply(0x8021), tsVeknetSession::LocalHost));
    EXPECT_FALSE(session.HandleReply(Reply(0x801F), Device)); // a foreign reply while verifying
    awaitedRdm = 0xB1;
    EXPECT_FALSE(session.HandleReply(Reply(0x80B1), Device)); // awaited, but a walk is pending
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(session.HandleReply(Reply(0x8021, 40), Device));
    std::vector<std::uint8_t> rdmMode = Reply(0x00B0, 12);
    session.Send(rdmMode); // a mode request went out during the walk: its reply counts
    EXPECT_FALSE(session.HandleReply(Reply(0x80B0), Device));
    session.End();
    EXPECT_FALSE(session.HandleReply(Reply(0x80B1), Device)); // awaited, nothing pending
    EXPECT_FALSE(session.HandleReply(Reply(0x001F), Device));
    EXPECT_TRUE(session.HandleReply(Reply(0x4050), Device));
    EXPECT_EQ(
        (std::vector<std::string>{"reply 33", "rdm 176", "rdm 177", "port status", "reply 80"}),
        calls);
}

TEST(VeknetSessionPassword, PasswordRequestsCarryCountKeyAndEightBytes)
{
    struct Case
    {
        std::uint8_t code;
        std::string password;
        const char* bytes;
    } cases[] = {
        {0x90, "", "00 36 93 16 00 01 00 90 00 00 00 00 27 10 00 00 00 00 00 00 00 00"},
        {0xA0, "secret99x", "00 36 93 16 00 01 00 A0 00 08 00 00 27 10 73 65 63 72 65 74 39 39"},
        {0x90, "p\xC3\xA4ss", "00 36 93 16 00 01 00 90 00 04 00 00 27 10 70 E4 73 73 00 00 00 00"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bytes);
        EXPECT_BYTES_EQ(Hex(c.bytes), tsVeknetSession::BuildPasswordRequest(c.code, c.password));
    }
}
} // namespace
} // namespace devices_session_walk_test
