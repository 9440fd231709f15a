#pragma once
// The main program's end of the companion link: one UDP socket on 8224. It answers polls,
// echoes UID lists and reports their matches, acknowledges and applies notes and forwards
// them to the announced application on 8225, and hands acknowledgements to the note manager.
// Polls, lists and notes count only from other hosts on a local subnet, acknowledgements
// only from the announced application; answers are rate-limited. The watcher thread only
// posts a wxEVT_THREAD event with the socket id to the owner, whose handler calls
// HandleReceive on the user-interface thread.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include <wx/event.h>

#include "Protocol/tsQzLinkCodec.h"
#include "Socket/tsBaseSocket.h"

class tsQRNoteManager;
namespace platform
{
class Clock;
class DatagramSocket;
} // namespace platform

class tsQzLinkSocket : public tsBaseSocket
{
public:
    static constexpr int DefaultId = 6006;
    /// Answers (poll replies, echoes, acknowledgements) allowed per second; more are dropped.
    static constexpr int AnswersPerSecond = 20;
    /// Datagrams handled per turn of the loop; the rest wait for the next one.
    static constexpr std::size_t DatagramsPerTurn = 256;

    /// Over the system's UDP socket and the steady clock.
    tsQzLinkSocket(wxEvtHandler* owner, int socketId, tsQRNoteManager& manager);
    /// Over a transport and a clock the caller made (tests); the clock must outlive it.
    tsQzLinkSocket(wxEvtHandler* owner, int socketId, tsQRNoteManager& manager,
                   std::unique_ptr<platform::DatagramSocket> transport,
                   const platform::Clock& clock);
    ~tsQzLinkSocket() override;

    /// Binds 8224 (reuse, broadcast); false when it could not be bound.
    bool Open();
    /// Reads and handles the queued datagrams, at most DatagramsPerTurn, when the id is this
    /// socket's; asks for another turn when more are left. Returns the number handled.
    std::size_t HandleReceive(int socketId);
    /// One datagram from sender (host order).
    void HandleDatagram(std::span<const std::uint8_t> datagram, std::uint32_t sender);

    void SendNote(const tsQzLink::NoteLine& line, std::uint32_t address);
    /// address 0: one copy to each broadcast address.
    void SendTextMessage(const wxString& text, std::uint8_t kind, const wxString& title,
                         std::uint32_t address);
    static tsQzLink::NoteLine FormatNoteLine(const tsQzLink::NoteRecord& record);

private:
    bool IsThisComputer(std::uint32_t sender) const;
    bool IsLocalPeer(std::uint32_t sender) const;
    bool TakeAnswer();
    void Send(std::span<const std::uint8_t> data, std::uint32_t address, std::uint16_t port = 0);
    void HandleUidList(std::span<const std::uint8_t> datagram);
    void HandleNote(std::span<const std::uint8_t> datagram, std::uint32_t sender);

    tsQRNoteManager& m_Manager;
    const platform::Clock& m_Clock;
    std::uint64_t m_BudgetStartMs = 0;
    int m_AnswersLeft = AnswersPerSecond;
};
