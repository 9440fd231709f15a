/*
 * Copies the reply's leading bytes into the event's own zero-filled array, so nothing refers back
 * to the caller's buffer.
 */
#include "TessraMain/tsArtPollReplyEvent.h"

#include <algorithm>

wxDEFINE_EVENT(tsEVT_ARTPOLLREPLY, tsArtPollReplyEvent);

tsArtPollReplyEvent::tsArtPollReplyEvent(std::uint32_t sender, std::span<const std::uint8_t> reply)
    : wxEvent(wxID_ANY, tsEVT_ARTPOLLREPLY), m_Sender(sender)
{
    std::copy_n(reply.begin(), std::min(reply.size(), m_Reply.size()), m_Reply.begin());
}
