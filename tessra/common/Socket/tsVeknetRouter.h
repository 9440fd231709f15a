#pragma once
// Where the maker's protocol socket hands a datagram that is neither chat nor a list request:
// the device side finds (or, for switch reports, creates) the item that sent it. Called on the
// user-interface thread only, with a datagram whose header is valid.
#include <cstdint>
#include <span>

class tsVeknetRouter
{
public:
    virtual ~tsVeknetRouter() = default;
    virtual void RoutePacket(std::span<const std::uint8_t> packet, std::uint16_t opcode,
                             std::uint32_t sender) = 0;
};
