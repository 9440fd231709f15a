#pragma once
// The Art-Net receive thread hands a poll reply to the main window: a copy of the reply's
// first 239 bytes and the sender's address. Handled on the user-interface thread.
#include <array>
#include <cstdint>
#include <span>

#include <wx/event.h>

class tsArtPollReplyEvent : public wxEvent
{
public:
    static constexpr std::size_t ReplyBytes = 239;

    /// A shorter reply is kept zero-padded; a longer one is cut.
    tsArtPollReplyEvent(std::uint32_t sender = 0, std::span<const std::uint8_t> reply = {});
    wxEvent* Clone() const override { return new tsArtPollReplyEvent(*this); }

    /// Host order.
    std::uint32_t GetSender() const { return m_Sender; }
    const std::array<std::uint8_t, ReplyBytes>& GetReply() const { return m_Reply; }

private:
    std::uint32_t m_Sender;
    std::array<std::uint8_t, ReplyBytes> m_Reply{};
};

wxDECLARE_EVENT(tsEVT_ARTPOLLREPLY, tsArtPollReplyEvent);
