/*
 * Reads and writes the ACN root layer and passes received packets on. On the way in, OnSocketEvent
 * takes one datagram, drops it unless ParseRootPdu accepts it, and offers it to the listed
 * components. On the way out, WriteRootLayer comes first, the caller appends its data, and
 * CompleteRootLayer then fills in the length, which is not known before.
 */
#include "Library/acn/kbAcn.h"

#include <algorithm>

#include "Library/acn/kbAcnLocalComponent.h"

namespace
{
constexpr std::uint8_t kPacketIdentifier[12] = {'A', 'S', 'C', '-', 'E', '1',
                                                '.', '1', '7', 0,   0,   0};
}

kbAcn::kbAcn(std::unique_ptr<platform::DatagramSocket> socket) : m_Socket(std::move(socket)) {}

kbAcn::~kbAcn() = default;

std::optional<kbAcn::RootPdu> kbAcn::ParseRootPdu(std::span<const std::uint8_t> d)
{
    if (d.size() < RootLayerSize || d[0] != 0 || d[1] != 16 || d[2] != 0 || d[3] != 0 ||
        !std::equal(std::begin(kPacketIdentifier), std::end(kPacketIdentifier), d.begin() + 4))
    {
        return std::nullopt;
    }
    const unsigned flagsAndLength = (unsigned{d[16]} << 8) | d[17];
    // The top four bits are flags, the low twelve the length. With 60 data bytes the length is 22
    // + 60 = 82, the field is 0x7052 and the datagram needs at least 98 bytes.
    const std::size_t rootLength = flagsAndLength & 0x0FFFu;
    // The root length leaves out the 16-byte preamble.
    if ((flagsAndLength >> 12) != 0x7 || rootLength < RootHeaderSize ||
        d.size() < 16 + rootLength)
    {
        return std::nullopt;
    }
    RootPdu pdu;
    pdu.vector = (std::uint32_t{d[18]} << 24) | (std::uint32_t{d[19]} << 16) |
                 (std::uint32_t{d[20]} << 8) | d[21];
    std::copy_n(d.begin() + 22, 16, pdu.cid.begin());
    // A view into the caller's buffer, not a copy: it is valid only as long as the datagram is.
    // Bytes beyond the root length are left out.
    pdu.data = d.subspan(RootLayerSize, rootLength - RootHeaderSize);
    return pdu;
}

std::size_t kbAcn::WriteRootLayer(std::uint8_t* b, std::uint32_t vector, const kbAcnCid& cid)
{
    b[0] = 0, b[1] = 16, b[2] = 0, b[3] = 0;
    std::copy(std::begin(kPacketIdentifier), std::end(kPacketIdentifier), b + 4);
    b[16] = 0x70, b[17] = 0x00;
    b[18] = static_cast<std::uint8_t>(vector >> 24);
    b[19] = static_cast<std::uint8_t>(vector >> 16);
    b[20] = static_cast<std::uint8_t>(vector >> 8);
    b[21] = static_cast<std::uint8_t>(vector);
    std::copy(cid.begin(), cid.end(), b + 22);
    return RootLayerSize;
}

void kbAcn::CompleteRootLayer(std::uint8_t* b, std::size_t length)
{
    // A packet of 100 bytes gives 84, written as 0x7054. The length must be at least 16, and
    // twelve bits hold at most 4095.
    const auto value = static_cast<std::uint16_t>(0x7000u | ((length - 16) & 0x0FFFu));
    b[16] = static_cast<std::uint8_t>(value >> 8);
    b[17] = static_cast<std::uint8_t>(value);
}

void kbAcn::OnSocketEvent()
{
    if (m_Socket == nullptr || m_Socket->Receive(m_Batch, 0) <= 0)
    {
        return;
    }
    const auto pdu = ParseRootPdu(m_Batch.Data(0));
    if (!pdu)
    {
        return;
    }
    const platform::Endpoint from = m_Batch.From(0);
    // A component must not change the list from ProcessRootPdu, as that could invalidate this
    // loop's iterators.
    for (kbAcnLocalComponent* component : m_Components)
    {
        component->ProcessRootPdu(pdu->vector, pdu->data.data(), pdu->data.size(), pdu->cid,
                                  from);
    }
}
