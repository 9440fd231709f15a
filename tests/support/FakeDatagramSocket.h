#pragma once
// A datagram socket that records what is sent and hands out datagrams the test injects.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/DatagramSocket.h"

namespace testing_support
{
struct SentDatagram
{
    platform::Endpoint to;
    std::vector<std::uint8_t> data;
};

class FakeDatagramSocket final : public platform::DatagramSocket
{
public:
    bool SendTo(platform::Endpoint to, std::span<const std::uint8_t> data) override;
    int Receive(platform::DatagramBatch& batch, int timeoutMs) override;
    void Shutdown() override;

    /// Queues a datagram for the next Receive.
    void Inject(platform::Endpoint from, std::vector<std::uint8_t> data);
    /// Queues them all at once, so one Receive takes as many as its batch holds.
    void InjectAll(platform::Endpoint from, std::vector<std::vector<std::uint8_t>> datagrams);
    /// Sends to these addresses fail (SendTo returns false) as an unreachable network would.
    void FailSendsTo(std::uint32_t address) { m_Failing.push_back(address); }

    std::vector<SentDatagram> Sent() const;
    void ClearSent();

private:
    mutable std::mutex m_Mutex;
    std::condition_variable m_Ready;
    std::deque<std::pair<platform::Endpoint, std::vector<std::uint8_t>>> m_Inbox;
    std::vector<SentDatagram> m_Sent;
    std::vector<std::uint32_t> m_Failing;
    bool m_Shutdown = false;
};
} // namespace testing_support
