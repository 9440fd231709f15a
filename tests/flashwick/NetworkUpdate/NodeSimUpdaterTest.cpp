// The simulated device's 6464 side, driven by the updater's own builders.
#include "NodeSimUpdater.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Update/kbUpdateCodec.h"

namespace
{
using Bytes = std::vector<std::uint8_t>;

// Copies a builder's fixed-size array into a vector, which Handle takes here and which a test can
// resize or alter to make a bad request.
template <std::size_t N> Bytes B(const std::array<std::uint8_t, N>& a)
{
    return Bytes(a.begin(), a.end());
}

// The command is big-endian in bytes 4 and 5, after the four leading bytes: 0x02, 0x51 gives
// 0x251. There is no length check, so the datagram needs at least six bytes.
std::uint16_t CommandOf(const Bytes& d)
{
    return static_cast<std::uint16_t>((d[4] << 8) | d[5]);
}

// Serial 0x0101 shows up as 257 in StateText, which prints decimals. Requests meant for this
// device must carry platform 3.
NodeSimUpdater::Options Defaults()
{
    NodeSimUpdater::Options o;
    o.name = "Sim Device";
    o.serial = 0x0101;
    o.platform = 3;
    o.address = 0xC6120002u;
    return o;
}

/// Connect, erase, the blocks of a 1000-byte image, disconnect; the replies' commands.
std::vector<std::uint16_t> Flash(NodeSimUpdater& sim, const Bytes& image)
{
    std::vector<std::uint16_t> answers;
    auto send = [&](const Bytes& request) {
        // One request can bring no reply, one or two, depending on the faults set, so all replies
        // are collected in order.
        for (const auto& r : sim.Handle(request))
            answers.push_back(CommandOf(r.data));
    };
    send(B(kbUpdate::BuildConnect(0xC6120002u)));
    send(B(kbUpdate::BuildErase({1, 2, 3, 4})));
    for (std::size_t offset = 0; offset < image.size(); offset += 256)
        send(B(kbUpdate::BuildBlock(image, offset)));
    send(B(kbUpdate::BuildDisconnect(0xC6120002u)));
    return answers;
}

// Reads the device's state back over the protocol, with a scan request, instead of from the
// simulator's members. With no reply, at(0) throws and ends the test there.
kbUpdate::InfoReplyFields Info(NodeSimUpdater& sim)
{
    const auto replies = sim.Handle(B(kbUpdate::BuildScanRequest()));
    EXPECT_EQ(replies.size(), 1u);
    return *kbUpdate::ParseInfoReply(replies.at(0).data);
}

// 1000 is deliberately no multiple of 256: the offsets are 0, 256, 512 and 768, and the last block
// carries just 232 bytes of the image.
Bytes TestImage()
{
    Bytes image(1000);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(i * 3 + 1);
    return image;
}

TEST(NodeSimUpdater, InfoReplyFollowsTheTable)
{
    NodeSimUpdater::Options o = Defaults();
    // Defaults() sets no gateway, mask or firmware. The gateway is given here, while the mask and
    // "V1.0" expected below are the simulator's own values.
    o.gateway = 0xC61200FEu;
    NodeSimUpdater sim(o);
    const auto replies = sim.Handle(B(kbUpdate::BuildScanRequest()));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].data.size(), 186u);
    const auto f = kbUpdate::ParseInfoReply(replies[0].data);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->name, "Sim Device");
    EXPECT_EQ(f->serial, 0x0101);
    EXPECT_EQ(f->platform, 3);
    EXPECT_EQ(f->configuredAddress, 0xC6120002u);
    EXPECT_EQ(f->mask, 0xFFFFFF00u);
    EXPECT_EQ(f->gateway, 0xC61200FEu);
    EXPECT_EQ(f->firmware, "V1.0");
}

TEST(NodeSimUpdater, IdentifyMacAndScreen)
{
    NodeSimUpdater sim(Defaults());
    // Identify is never answered, so its effect is visible only in the state text. Of the four
    // requests, the first and the last match both serial and platform, which makes the count 2.
    EXPECT_TRUE(sim.Handle(B(kbUpdate::BuildIdentify(0x0101, 3))).empty());
    sim.Handle(B(kbUpdate::BuildIdentify(0x0101, 4))); // another platform's device
    sim.Handle(B(kbUpdate::BuildIdentify(0x0102, 3)));
    sim.Handle(B(kbUpdate::BuildIdentify(0x0101, 3)));
    EXPECT_NE(sim.StateText().find("identify=2\n"), std::string::npos);

    // 0x81 confirms the change, and the new serial must then appear in the state text and in the
    // next info reply alike.
    auto replies = sim.Handle(B(kbUpdate::BuildMacAndSerial({0x00, 0x1B, 0xC5, 0x01, 0x23, 0x05}, 5, 3)));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(CommandOf(replies[0].data), 0x81);
    EXPECT_NE(sim.StateText().find("mac=00:1b:c5:01:23:05\nserial=5\n"), std::string::npos);
    EXPECT_EQ(Info(sim).serial, 5);
    // Another platform's request is not for this device.
    EXPECT_TRUE(sim.Handle(B(kbUpdate::BuildMacAndSerial({1, 2, 3, 4, 5, 6}, 9, 4))).empty());

    // A device told to fail answers 0x82 and keeps its old serial, 0x0101 or 257, instead of
    // taking the 9 it was sent.
    NodeSimUpdater::Options failing = Defaults();
    failing.macFails = true;
    NodeSimUpdater refusing(failing);
    replies = refusing.Handle(B(kbUpdate::BuildMacAndSerial({1, 2, 3, 4, 5, 6}, 9, 3)));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(CommandOf(replies[0].data), 0x82);
    EXPECT_NE(refusing.StateText().find("serial=257\n"), std::string::npos);

    replies = sim.Handle(B(kbUpdate::BuildScreenRequest()));
    ASSERT_EQ(replies.size(), 1u);
    const auto screen = kbUpdate::ParseScreenReply(replies[0].data);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->width, 128);
    EXPECT_EQ(screen->height, 64);
    EXPECT_EQ(screen->pixels.size(), 1024u);
    // The lowest bit of a byte is its leftmost pixel. 128 x 64 at one bit each gives the 1024
    // bytes checked above.
    EXPECT_EQ(screen->pixels[0] & 0x01, 0x01); // top left pixel
}

TEST(NodeSimUpdater, UpdateAndItsFaults)
{
    const Bytes image = TestImage(); // blocks 2 to 5
    struct Case
    {
        const char* what;
        // Block numbers, counted from 2 for offset 0; -1 leaves the fault off. Silence from block
        // 4 therefore leaves two 0x251 answers, for blocks 2 and 3.
        int silentFrom, doubled, lost;
        std::vector<std::uint16_t> answers;
        const char* state;
        bool noFirmware;
    } cases[] = {
        {"clean", -1, -1, -1, {0x21, 0x141, 0x251, 0x251, 0x251, 0x251, 0x31}, "updated", false},
        {"silent from block 4", 4, -1, -1, {0x21, 0x141, 0x251, 0x251, 0x31}, "updated", false},
        {"block 3 doubled", -1, 3, -1, {0x21, 0x141, 0x251, 0x251, 0x251, 0x251, 0x251, 0x31},
         "updated", false},
        {"block 4 lost", -1, -1, 4, {0x21, 0x141, 0x251, 0x251, 0x251, 0x251, 0x31}, "broken", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        NodeSimUpdater::Options o = Defaults();
        o.silentFromBlock = c.silentFrom;
        o.doubledBlock = c.doubled;
        o.lostBlock = c.lost;
        NodeSimUpdater sim(o);
        EXPECT_EQ(Flash(sim, image), c.answers);
        const std::string state = sim.StateText();
        EXPECT_NE(state.find(std::string("state=") + c.state + "\n"), std::string::npos) << state;
        // The same totals hold in each case: a silent device still takes the blocks it does not
        // answer, a doubled answer does not count its block twice, and a lost block is still
        // counted and answered. Only the final state tells the loss.
        EXPECT_NE(state.find("bytes=1024\nblocks=4\n"), std::string::npos) << state;
        const auto info = Info(sim);
        EXPECT_EQ(info.noFirmware, c.noFirmware);
        if (!c.noFirmware)
        {
            EXPECT_EQ(info.firmware, "V2.0");
            ASSERT_EQ(sim.Image().size(), 1024u);
            EXPECT_TRUE(std::equal(image.begin(), image.end(), sim.Image().begin()));
            // The last block is filled up with zeros: 1024 - 1000 leaves 24 bytes after the image.
            EXPECT_TRUE(std::all_of(sim.Image().begin() + 1000, sim.Image().end(),
                                    [](std::uint8_t b) { return b == 0; }));
        }
    }

    // The delay is read from the reply as a number, so the test does not have to time anything.
    NodeSimUpdater::Options late = Defaults();
    late.eraseDelayMs = 3000;
    late.platform = 9;
    NodeSimUpdater slow(late);
    const auto erase = slow.Handle(B(kbUpdate::BuildErase({1, 2, 3, 4})));
    ASSERT_EQ(erase.size(), 1u);
    EXPECT_EQ(erase[0].delayMs, 3000);
    EXPECT_EQ(Info(slow).platform, 9);
}

TEST(NodeSimUpdater, BadRequestsGetNothing)
{
    NodeSimUpdater sim(Defaults());
    Bytes shortBlock = B(kbUpdate::BuildBlock(TestImage(), 0));
    shortBlock.resize(300);
    Bytes wrongMagic = B(kbUpdate::BuildScanRequest());
    wrongMagic[3] = 0;
    Bytes blockZero = B(kbUpdate::BuildBlock(TestImage(), 0));
    blockZero[8] = 0;
    for (const Bytes& bad : {Bytes{}, Bytes(7, 0x12), wrongMagic, shortBlock, blockZero})
        EXPECT_TRUE(sim.Handle(bad).empty());
    // Idle with zero bytes shows that none of the bad requests was taken in part before being
    // dropped.
    EXPECT_NE(sim.StateText().find("state=idle\nbytes=0\n"), std::string::npos);
}
} // namespace
