#pragma once
// The settings exchange of the first-generation nodes, shared with the one-port nodes of later
// generations: they describe one physical port as an input side and an output side, number
// their ports from 1 in port requests, and the read and verify walk those sides after the
// configuration reply. User-interface thread only.
#include <cstdint>
#include <optional>
#include <span>

#include "TessraObjects/Nodes/tsVEKNodeSessionLink.h"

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

} // namespace tsNodeModelExchange

/// The settings as the session's read and verify walk them on these models: the
/// configuration reply, then one reply per select (a side of a port) instead of one per
/// port. The write walks the ports as the node's, or with allPorts every port in order
/// after the global block, without softpatch blocks (the first generation's two-port node).
class tsNodeModelWalk final : public tsVEKNodeSessionLink
{
public:
    /// Puts itself in as the node session's settings.
    tsNodeModelWalk(tsVEKNode& node, tsNodeModelExchange::Layout layout, bool allPorts = false);

    /// These models do not answer in TLV: a fragment is walked as any other reply.
    bool TakeTlvSettings(bool verify) override;
    int WalkPortCount() const override;
    /// A reply too short for its side is dropped; one that fails the filter is passed over.
    bool TakePortReply(int select, const tsVeknetReply& reply, bool verify) override;
    bool PortUsesSoftpatch(int port) const override;
    void WriteNextChange() override;

private:
    bool WalksSelects() const;

    tsVEKNode& m_Node;
    tsNodeModelExchange::Layout m_Layout;
    bool m_AllPorts;
};
