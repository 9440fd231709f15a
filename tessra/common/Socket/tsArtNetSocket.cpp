/*
 * Builds the ArtPoll once, on first use, and sends it to the given addresses.
 */
#include "Socket/tsArtNetSocket.h"

#include "Protocol/tsArtNetCodec.h"

bool tsArtNetSocket::SendArtPoll(const std::vector<std::string>& broadcastAddresses)
{
    static const std::vector<std::uint8_t> poll = tsArtNetCodec::BuildArtPoll();
    return SendTo(poll, broadcastAddresses);
}
