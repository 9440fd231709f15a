// What the socket bases do when the system refuses one of their options.
#include <netinet/in.h>
#include <sys/socket.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Object/kbObject.h"
#include "Socket/tsAcnSocket.h"
#include "Socket/tsBaseSocket.h"
#include "Socket/tsStandardBaseSocket.h"
#include "support/SocketOptionFault.h"

namespace
{
using testing_support::SocketOptionFault;

// Collects the developer traces for the test's lifetime.
struct Traces
{
    // The sink keeps a pointer to this object, so it must stay where it was built until the
    // destructor puts an empty sink in its place.
    Traces()
    {
        SetDebugPrintSink([this](const wxString& text) { lines.push_back(text.ToStdString()); });
    }
    ~Traces() { SetDebugPrintSink({}); }
    std::vector<std::string> lines;
};

// The second case refuses the same option as the first but does not ask for reuse, so the refusal
// is never met and the socket opens. A null trace means that nothing may be traced.
TEST(SocketOptionFault, StandardBaseFailsAtTheRefusedStepWithItsTrace)
{
    struct Case
    {
        const char* name;
        int option;
        bool reuse;
        bool opens;
        const char* trace;
    } cases[] = {
        {"address reuse refused", SO_REUSEADDR, true, false, "Failed to ReUse the Address\n"},
        {"reuse not asked for", SO_REUSEADDR, false, true, nullptr},
        {"broadcast refused", SO_BROADCAST, true, false, "Failed Setting Broadcast\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Declared before the fault and the socket so that it is destroyed last and still collects
        // whatever they trace while closing.
        Traces traces;
        SocketOptionFault fault(SOL_SOCKET, c.option);
        tsStandardBaseSocket socket(6001);
        EXPECT_EQ(c.opens, socket.Init(0, 6454, c.reuse, true));
        EXPECT_EQ(c.opens, socket.IsOpen());
        if (c.trace != nullptr)
        {
            // Comparing the whole list also shows that nothing further was traced after the
            // refused step.
            EXPECT_EQ(traces.lines, (std::vector<std::string>{c.trace}));
        }
        else
        {
            EXPECT_TRUE(traces.lines.empty());
        }
    }
}

// The maker's socket carries unicast requests without broadcast: it stays open and says so.
TEST(SocketOptionFault, BaseSocketGoesOnWithoutBroadcast)
{
    {
        // The block ends the fault before the second socket opens on the same port, which shows
        // that the broadcast flag came from the refusal.
        SocketOptionFault fault(SOL_SOCKET, SO_BROADCAST);
        tsBaseSocket socket(nullptr, 6000);
        ASSERT_TRUE(socket.Init(0, 6517, true));
        EXPECT_TRUE(socket.IsOpen());
        EXPECT_TRUE(socket.BroadcastFailed());
        const std::uint8_t byte = 1;
        EXPECT_TRUE(socket.SendTo({&byte, 1}, "127.0.0.1"));
        socket.Close();
    }
    tsBaseSocket socket(nullptr, 6000);
    ASSERT_TRUE(socket.Init(0, 6517, true));
    EXPECT_FALSE(socket.BroadcastFailed());
    socket.Close();

    // Address reuse is not optional in the way broadcast is: without it Init fails.
    SocketOptionFault fault(SOL_SOCKET, SO_REUSEADDR);
    tsBaseSocket refused(nullptr, 6000);
    EXPECT_FALSE(refused.Init(0, 6517, true));
}

// A refused membership is traced with the system's error, and the next interface is tried.
TEST(SocketOptionFault, RefusedMembershipIsTracedForEveryInterface)
{
    Traces traces;
    SocketOptionFault fault(IPPROTO_IP, IP_ADD_MEMBERSHIP);
    tsStandardBaseSocket socket(6001);
    // Opening succeeds under this fault because membership is only asked for in
    // JoinMulticastGroup.
    ASSERT_TRUE(socket.Init(0, 5568, true, true));
    const std::vector<std::uint32_t> addresses{0xC6120001u, 0x7F000001u, 0xC6120102u};
    // True does not mean that a group was joined: here the system refuses each membership it is
    // asked for.
    EXPECT_TRUE(socket.JoinMulticastGroup("239.255.0.1", addresses));
    const std::string line = "Failed to set option: 1\nOperation not permitted\n";
    // Three addresses, the loopback address 0x7F000001 among them, give two traces.
    EXPECT_EQ(traces.lines, (std::vector<std::string>{line, line}));
}

TEST(SocketOptionFault, AcnSocketRemembersARefusedTimeToLive)
{
    {
        // The fault has to stand before the socket is built, since the constructor itself opens it
        // and sets the time to live; there is no Init call. A refusal leaves the socket open and
        // only sets the flag.
        SocketOptionFault fault(IPPROTO_IP, IP_MULTICAST_TTL);
        tsAcnSocket acn(std::vector<std::uint32_t>{});
        EXPECT_TRUE(acn.IsOpen());
        EXPECT_TRUE(acn.MulticastTtlFailed());
    }
    // Built once the fault is gone, this socket shows that the flag belongs to the object and does
    // not carry over.
    tsAcnSocket acn(std::vector<std::uint32_t>{});
    EXPECT_FALSE(acn.MulticastTtlFailed());
}
} // namespace
