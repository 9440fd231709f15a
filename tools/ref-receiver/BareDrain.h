#pragma once
// The least a receiver of sACN or Art-Net DMX does with what waits on its socket, the
// yardstick of the receive benchmarks (tools/ref-receiver, and the bare receiver of the
// benchmarks in bench/): recvmmsg in batches, each datagram checked with the codec, the
// levels of its universe kept in one copy.
#include <sys/socket.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "Protocol/tsArtNetCodec.h"
#include "Protocol/tsSacnCodec.h"

class BareDrain
{
public:
    explicit BareDrain(bool sacn) : m_Sacn(sacn) {}

    /// Reads what waits on the socket until a batch comes back short; returns the frames kept
    /// and adds the datagrams that were not DMX to bad.
    std::uint64_t Drain(int fd, std::uint64_t& bad)
    {
        std::uint64_t kept = 0;
        for (;;)
        {
            for (std::size_t k = 0; k < Batch; ++k)
            {
                m_Iovs[k] = {m_Buffer.data() + k * SlotSize, SlotSize};
                m_Msgs[k] = {};
                m_Msgs[k].msg_hdr.msg_iov = &m_Iovs[k];
                m_Msgs[k].msg_hdr.msg_iovlen = 1;
            }
            const int n = ::recvmmsg(fd, m_Msgs.data(), Batch, MSG_DONTWAIT, nullptr);
            if (n <= 0)
            {
                break;
            }
            for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k)
            {
                const std::span<const std::uint8_t> d(m_Buffer.data() + k * SlotSize,
                                                      m_Msgs[k].msg_len);
                if (m_Sacn && tsSacnCodec::ParseDataPacket(d, *m_Dmx) == tsSacnError::None)
                {
                    std::memcpy(&m_Levels[std::size_t{m_Dmx->universe} * 512], m_Dmx->values.data(),
                                m_Dmx->count);
                    ++kept;
                }
                else if (!m_Sacn && tsArtNetCodec::ParseArtDmx(d, *m_Art) == tsArtNetError::None)
                {
                    std::memcpy(&m_Levels[std::size_t{m_Art->portAddress} * 512],
                                m_Art->values.data(), m_Art->length);
                    ++kept;
                }
                else
                {
                    ++bad;
                }
            }
            if (static_cast<std::size_t>(n) < Batch)
            {
                break;
            }
        }
        return kept;
    }

private:
    static constexpr std::size_t Batch = 256;
    static constexpr std::size_t SlotSize = 1536;
    bool m_Sacn;
    std::vector<std::uint8_t> m_Buffer = std::vector<std::uint8_t>(Batch * SlotSize);
    std::vector<std::uint8_t> m_Levels = std::vector<std::uint8_t>(std::size_t{64000} * 512);
    std::vector<mmsghdr> m_Msgs = std::vector<mmsghdr>(Batch);
    std::vector<iovec> m_Iovs = std::vector<iovec>(Batch);
    std::unique_ptr<tsSacnDmx> m_Dmx = std::make_unique<tsSacnDmx>();
    std::unique_ptr<tsArtDmx> m_Art = std::make_unique<tsArtDmx>();
};
