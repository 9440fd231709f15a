// libFuzzer entry: a device session fed a series of replies. Each step is an operation byte,
// a length byte and that many bytes: bit 0 of the operation sends the bytes as a request
// first, bit 1 ticks the wait, bit 2 starts a connection test, bit 3 makes the local host the
// sender, bit 4 starts a walk (bits 5-6: read, verify, write, password change), bit 7 ticks
// the walk; the bytes then go to the session as a reply, which hands them to the walk that is
// pending, and to the connection test when one runs.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "Devices/tsVeknetSession.h"

namespace
{
// A two-port device: the second port has softpatch blocks; the owner routes replies to the
// walk that is pending, as a node does.
class Owner : public tsVeknetSessionListener, public tsVeknetReplyRoute, public tsVeknetWalkSettings
{
public:
    tsVeknetSession* session = nullptr;
    int changesLeft = 3;

    std::uint32_t SessionAddress() const override { return 0x0A000014u; }
    void OnSessionLost() override {}
    void OnConnectionTestDone(const tsVeknetTestResult&) override {}
    void OnReply(const tsVeknetReply& reply) override
    {
        switch (session->GetOperation())
        {
        case tsVeknetSession::Read:
        case tsVeknetSession::Verify:
            session->TakeConfigWalkReply(reply, session->GetOperation() == tsVeknetSession::Verify);
            break;
        case tsVeknetSession::Write:
            session->TakeWriteWalkReply(reply);
            break;
        default:
            break;
        }
    }
    int WalkPortCount() const override { return 2; }
    bool PortUsesSoftpatch(int port) const override { return port == 1; }
    void WriteNextChange() override
    {
        if (--changesLeft < 0)
        {
            session->End();
            return;
        }
        std::vector<std::uint8_t> program(64, 0);
        session->ProgramPort(changesLeft % 2, program);
    }
    int BuildPortProgram(int, std::span<std::uint8_t> packet) override
    {
        const std::size_t length = std::min<std::size_t>(packet.size(), 64);
        std::fill_n(packet.begin(), length, 0);
        return static_cast<int>(length);
    }
    int BuildSoftpatchProgram(int, int block, std::span<std::uint8_t> packet) override
    {
        if (block >= 2)
        {
            return 0;
        }
        const std::size_t length = std::min<std::size_t>(packet.size(), 48);
        std::fill_n(packet.begin(), length, 0);
        return static_cast<int>(length);
    }
};

class FixedClock : public platform::Clock
{
public:
    std::uint64_t NowMs() const override { return 1000; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Owner owner;
    FixedClock clock;
    tsVeknetSession session([](std::span<const std::uint8_t>, std::uint32_t) { return true; },
                            clock, owner, owner, owner);
    owner.session = &session;
    std::size_t at = 0;
    while (at + 2 <= size)
    {
        const std::uint8_t op = data[at];
        const std::size_t length = std::min<std::size_t>(data[at + 1], size - at - 2);
        const std::span<const std::uint8_t> bytes(data + at + 2, length);
        at += 2 + length;
        if ((op & 0x01) != 0)
        {
            std::vector<std::uint8_t> request(bytes.begin(), bytes.end());
            session.Send(request);
        }
        if ((op & 0x02) != 0 && session.TickWait(op))
        {
            session.Resend();
        }
        if ((op & 0x04) != 0)
        {
            session.StartConnectionTest();
        }
        if ((op & 0x10) != 0 && !session.IsBusy())
        {
            switch ((op >> 5) & 0x03)
            {
            case 0:
                session.RequestConfig(tsVeknetSession::Read);
                break;
            case 1:
                session.RequestConfig(tsVeknetSession::Verify);
                break;
            case 2:
                session.SetOperation(tsVeknetSession::Write);
                session.CheckPassword("secret");
                break;
            default:
                session.StartPasswordChange("old", "new");
                break;
            }
        }
        if ((op & 0x80) != 0)
        {
            session.TickWalk(op & 0x7F);
        }
        const std::uint32_t sender = (op & 0x08) != 0 ? 0x7F000001u : 0x0A000014u;
        (void)session.KeptCode();
        session.HandleReply(bytes, sender);
        if (session.IsConnectionTestRunning())
        {
            if (session.GetOperation() != tsVeknetSession::ConnectionTest)
            {
                session.HandleTestReply(bytes);
            }
            session.TickConnectionTest(op);
        }
    }
    return 0;
}
