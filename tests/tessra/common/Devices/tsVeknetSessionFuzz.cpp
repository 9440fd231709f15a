// libFuzzer entry: a device session fed a series of replies. Each step is an operation byte,
// a length byte and that many bytes: bit 0 of the operation sends the bytes as a request
// first, bit 1 ticks the wait, bit 2 starts a connection test; the bytes then go to the session
// as a reply, and to the connection test when one runs.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "Devices/tsVeknetSession.h"

namespace
{
class Owner : public tsVeknetSessionListener
{
public:
    std::uint32_t SessionAddress() const override { return 0x0A000014u; }
    void OnSessionLost() override {}
    void OnConnectionTestDone(const tsVeknetTestResult&) override {}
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
                            clock, owner);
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
        if (const auto reply = session.Accept(bytes, (op & 0x08) != 0 ? 0x7F000001u : 0x0A000014u))
        {
            (void)session.KeptCode();
            if (session.IsConnectionTestRunning())
            {
                session.HandleTestReply(bytes);
                session.TickConnectionTest(op);
            }
        }
    }
    return 0;
}
