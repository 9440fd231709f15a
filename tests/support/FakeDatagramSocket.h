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
    /// Sends to these addresses fail (SendTo returns false) as an unreachable network would.
    void FailSendsTo(std::uint32_t address) { m_failing.push_back(address); }

    std::vector<SentDatagram> Sent() const;
    void ClearSent();

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::pair<platform::Endpoint, std::vector<std::uint8_t>>> m_inbox;
    std::vector<SentDatagram> m_sent;
    std::vector<std::uint32_t> m_failing;
    bool m_shutdown = false;
};
} // namespace testing_support
