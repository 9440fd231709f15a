#pragma once
// ACN (E1.17) over UDP: the process-wide endpoint that reads root layer packets and hands
// them to the local components, and the root layer's format. The updater creates the endpoint
// at start-up with no socket and no component, so none of it runs there. Main thread only.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/DatagramSocket.h"

class kbAcnLocalComponent;

using kbAcnCid = std::array<std::uint8_t, 16>;
using kbAcnLocalComponentList = std::vector<kbAcnLocalComponent*>;

class kbAcn
{
public:
    static constexpr std::uint16_t Port = 5568;
    static constexpr std::size_t RootLayerSize = 38;
    static constexpr std::size_t ReceiveSize = 1536;
    /// The root PDU's own header: flags and length, vector and CID.
    static constexpr std::size_t RootHeaderSize = 22;

    struct RootPdu
    {
        std::uint32_t vector = 0;
        kbAcnCid cid{};
        std::span<const std::uint8_t> data;
    };

    /// socket: may be null (as in the updater); owned.
    explicit kbAcn(std::unique_ptr<platform::DatagramSocket> socket = nullptr);
    ~kbAcn();
    kbAcn(const kbAcn&) = delete;
    kbAcn& operator=(const kbAcn&) = delete;

    /// The checked root layer of a datagram: preamble 16, post-amble 0, the identifier, the
    /// flags 0x7 and a root length of at least 22 that the datagram holds; else nothing.
    static std::optional<RootPdu> ParseRootPdu(std::span<const std::uint8_t> datagram);
    /// Writes bytes 0 to 37 (length still 0) and gives the data's position, 38.
    static std::size_t WriteRootLayer(std::uint8_t* buffer, std::uint32_t vector,
                                      const kbAcnCid& cid);
    /// Completes the root layer's flags and length for a packet of length bytes.
    static void CompleteRootLayer(std::uint8_t* buffer, std::size_t length);

    /// A readable notification of the socket: one datagram to every component in list order.
    void OnSocketEvent();
    kbAcnLocalComponentList& Components() { return m_Components; }
    bool HasSocket() const { return m_Socket != nullptr; }

private:
    std::unique_ptr<platform::DatagramSocket> m_Socket;
    kbAcnLocalComponentList m_Components;
    platform::DatagramBatch m_Batch{1, ReceiveSize};
};
