#pragma once
// The datagram seam: protocol code sends and receives through these interfaces, the
// programs pass a UdpSocket and tests pass a fake. Addresses are IPv4 in host byte order.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform
{
struct Endpoint
{
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    bool operator==(const Endpoint&) const = default;
};

/// Fixed slots that one receive call fills; reused from call to call so a busy receive loop
/// allocates nothing.
class DatagramBatch
{
public:
    explicit DatagramBatch(std::size_t slots = 64, std::size_t slotSize = 2048);

    std::size_t Capacity() const { return m_Sizes.size(); }
    std::size_t SlotSize() const { return m_SlotSize; }
    std::size_t Count() const { return m_Count; }
    std::span<const std::uint8_t> Data(std::size_t i) const;
    Endpoint From(std::size_t i) const { return m_From[i]; }
    /// The datagram was longer than a slot and arrived cut.
    bool Truncated(std::size_t i) const { return m_Truncated[i] != 0; }

    // For receivers filling the batch.
    std::uint8_t* Slot(std::size_t i) { return m_Buffer.data() + i * m_SlotSize; }
    void Set(std::size_t i, std::size_t size, Endpoint from, bool truncated);
    void SetCount(std::size_t count) { m_Count = count; }

private:
    std::size_t m_SlotSize;
    std::size_t m_Count = 0;
    std::vector<std::uint8_t> m_Buffer;
    std::vector<std::size_t> m_Sizes;
    std::vector<Endpoint> m_From;
    std::vector<std::uint8_t> m_Truncated;
};

class DatagramSender
{
public:
    virtual ~DatagramSender() = default;
    /// Sends one datagram; false when the system refused it. Thread-safe.
    virtual bool SendTo(Endpoint to, std::span<const std::uint8_t> data) = 0;
};

class DatagramReceiver
{
public:
    virtual ~DatagramReceiver() = default;
    /// Waits up to timeoutMs for datagrams and fills the batch; 0 only takes what is already
    /// there. Returns the count, 0 on time-out, -1 once the receiver was shut down or failed.
    /// One thread receives.
    virtual int Receive(DatagramBatch& batch, int timeoutMs) = 0;
    /// Wakes a blocked Receive, which then returns -1. Any thread.
    virtual void Shutdown() = 0;
};

class DatagramSocket : public DatagramSender, public DatagramReceiver
{
};

/// A UDP socket on the system's sockets: address reuse, broadcast, multicast membership.
class UdpSocket final : public DatagramSocket
{
public:
    struct Options
    {
        std::uint32_t bindAddress = 0; ///< 0: any
        std::uint16_t port = 0;        ///< 0: an ephemeral port
        bool reuseAddress = true;
        bool broadcast = true;
        int receiveBufferBytes = 4 * 1024 * 1024;
        bool multicastLoop = true;
        /// False for a socket that is never read (multicast memberships only): it gets no
        /// wake-up descriptor and keeps the system's small receive buffer.
        bool reads = true;
    };

    UdpSocket();
    ~UdpSocket() override;
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    bool Open(const Options& options);
    void Close();
    bool IsOpen() const { return m_Fd >= 0; }
    const std::string& LastError() const { return m_Error; }
    /// The system error number of the last failed group join; 0 when none failed.
    int LastErrorNumber() const { return m_ErrorNumber; }
    std::uint16_t LocalPort() const;

    bool JoinGroup(std::uint32_t group, std::uint32_t interfaceAddress);
    bool LeaveGroup(std::uint32_t group, std::uint32_t interfaceAddress);
    bool SetMulticastInterface(std::uint32_t interfaceAddress);
    bool SetMulticastTtl(int ttl);
    bool SetBroadcast(bool on);
    /// Sends from this local address from now on, so that broadcasts, limited ones too, leave
    /// through the interface that holds it; 0 lets routing choose again.
    void SetSendInterface(std::uint32_t interfaceAddress) { m_SendFrom = interfaceAddress; }

    bool SendTo(Endpoint to, std::span<const std::uint8_t> data) override;
    int Receive(DatagramBatch& batch, int timeoutMs) override;
    void Shutdown() override;

    int Fd() const { return m_Fd; }

private:
    bool Fail(const char* what);
    int m_Fd = -1;
    int m_Wake = -1;
    std::atomic<bool> m_ShutDown{false};
    std::atomic<std::uint32_t> m_SendFrom{0};
    std::string m_Error;
    int m_ErrorNumber = 0;
};
} // namespace platform
