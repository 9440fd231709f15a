#pragma once
// The settings exchange of the first-generation nodes, shared with the one-port nodes of later
// generations: they describe one physical port as an input side and an output side, number
// their ports from 1 in port requests, and the read and verify walk those sides after the
// configuration reply. User-interface thread only.
#include <cstdint>
#include <optional>
#include <span>

class tsVEKNode;

namespace tsNodeModelExchange
{
enum class Layout
{
    OnePort, ///< selects 0, 1: port 1 input side, output side
    TwoPort, ///< selects 0-3: ports 1, 2 input side, then ports 1, 2 output side
};
constexpr std::uint8_t CodeConfig = 33;
constexpr std::uint8_t CodePortConfig = 49;
constexpr std::uint8_t CodePortProgram = 48;

struct Select
{
    int portNumber; ///< from 1
    int side;       ///< 1 input, 2 output
};
std::optional<Select> SelectOf(Layout layout, int index);
int SelectCount(Layout layout);
/// The port (index in the port list) that takes the reply to a select.
int PortOfSelect(Layout layout, int index);

/// Sends the 10-byte port configuration request (code 49).
void SendPortConfigRequest(tsVEKNode& node, int portNumber, int side);

/// The engine's walk state the exchange moves on.
struct Walk
{
    int& step;
    int& cursor;
    int& modified;
};
/// One reply of a read (verify false) or verify: the configuration reply in step 0, then the
/// replies to the port selects. A port reply that fails the filter is skipped.
void HandleReply(tsVEKNode& node, Walk walk, Layout layout, std::span<const std::uint8_t> packet,
                 bool verify);
} // namespace tsNodeModelExchange
