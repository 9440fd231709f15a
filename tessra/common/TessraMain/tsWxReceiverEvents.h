#pragma once
// Carries what the receive threads hand over to the main window as queued toolkit events
// (universe requests, poll replies) and calls after (position datagrams). Called from
// receive threads; the target must outlive every thread that holds this object.
#include <atomic>

#include "Socket/tsConsoleEvents.h"
#include "Socket/tsReceiverEvents.h"

class wxEvtHandler;

class tsWxReceiverEvents : public tsReceiverEvents, public tsConsoleEvents
{
public:
    explicit tsWxReceiverEvents(wxEvtHandler& target) : m_target(target) {}

    void RequestUniverse(std::uint32_t number, tsUniverseType type) override;
    void ArtPollReply(const tsArtPollReplyCopy& reply, std::uint32_t sender) override;
    void ArtRdmPacket(std::uint16_t opcode, std::vector<std::uint8_t> packet,
                      std::uint32_t sender) override;
    void PsnDatagram(std::vector<std::uint8_t> datagram, std::uint32_t sender) override;
    void MA2Packet(std::vector<std::uint8_t> packet, std::uint32_t sender) override;
    void MA3Packet(std::vector<std::uint8_t> packet, std::uint32_t consoleAddress) override;

    /// Handed-over packets that nothing in the program takes yet (RDM, consoles).
    std::uint64_t Unhandled() const { return m_unhandled.load(); }

private:
    wxEvtHandler& m_target;
    std::atomic<std::uint64_t> m_unhandled{0};
};
