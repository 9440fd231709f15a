#pragma once
// What the receive threads hand to the user-interface thread. Every call carries copies; an
// implementation queues them (tsWxReceiverEvents posts toolkit events) and returns at once.
// Called from receive threads.
#include <cstdint>
#include <vector>

#include "Protocol/tsArtNetCodec.h"
#include "Socket/tsDmxUniverseTarget.h"

class tsReceiverEvents
{
public:
    virtual ~tsReceiverEvents() = default;
    /// DMX for a universe that the show lacks: the user-interface thread creates it.
    virtual void RequestUniverse(std::uint32_t number, tsUniverseType type) = 0;
    virtual void ArtPollReply(const tsArtPollReplyCopy& reply, std::uint32_t sender) = 0;
    /// ArtTodData and ArtRdm go to the network items' RDM handlers on the user-interface
    /// thread, whole.
    virtual void ArtRdmPacket(std::uint16_t opcode, std::vector<std::uint8_t> packet,
                              std::uint32_t sender) = 0;
    virtual void PsnDatagram(std::vector<std::uint8_t> datagram, std::uint32_t sender) = 0;
};
