// The start-up's reports when the system refuses a socket option: each is shown once and the
// start goes on.
#include "TessraMain/tsNetworkInput.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include "Socket/tsConsoleEvents.h"
#include "Socket/tsReceiverEvents.h"
#include "support/ScriptedMessageSink.h"
#include "support/SocketOptionFault.h"
#include "support/WxTest.h"

namespace
{
struct NoEvents final : tsReceiverEvents, tsConsoleEvents
{
    void RequestUniverse(std::uint32_t, tsUniverseType) override {}
    void ArtPollReply(const tsArtPollReplyCopy&, std::uint32_t) override {}
    void ArtRdmPacket(std::uint16_t, std::vector<std::uint8_t>, std::uint32_t) override {}
    void PsnDatagram(std::vector<std::uint8_t>, std::uint32_t) override {}
    void MA2Packet(std::vector<std::uint8_t>, std::uint32_t) override {}
    void MA3Packet(std::vector<std::uint8_t>, std::uint32_t) override {}
};

std::vector<wxString> Texts(const testing_support::ScriptedMessageSink& sink)
{
    std::vector<wxString> texts;
    for (const auto& shown : sink.Shown())
    {
        EXPECT_EQ(shown.caption, "Message");
        texts.push_back(shown.text);
    }
    return texts;
}

TEST(NetworkInputFault, RefusedOptionsAreShownAndTheStartGoesOn)
{
    testing_support::EnsureWxBase();
    struct Case
    {
        const char* name;
        int level;
        int option;
        std::vector<wxString> shown;
    } cases[] = {
        {"multicast time-to-live",
         IPPROTO_IP,
         IP_MULTICAST_TTL,
         {"ACN LocalComponent multicast failed"}},
        {"broadcast", SOL_SOCKET, SO_BROADCAST, {"Ip broadcast failed"}},
        {"nothing refused", SOL_SOCKET, -2, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        testing_support::ScriptedMessageSink sink;
        NoEvents events;
        tsNetworkInput network(events, events);
        // The sACN socket is made (and its time-to-live set) with the sockets, the maker's
        // socket opens afterwards: each refusal is made where its step runs.
        {
            testing_support::SocketOptionFault fault(c.level,
                                                     c.level == IPPROTO_IP ? c.option : -2);
            network.CreateSockets({});
        }
        {
            testing_support::SocketOptionFault fault(c.level,
                                                     c.level == SOL_SOCKET ? c.option : -2);
            // The maker's socket is the one that opens at start-up; it stays open.
            EXPECT_TRUE(network.OpenMakerSocket());
        }
        EXPECT_EQ(Texts(sink), c.shown);
        network.StopThreads();
    }
}
} // namespace
