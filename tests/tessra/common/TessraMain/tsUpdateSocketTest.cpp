/*
 * Drives the firmware update channel by hand through a fake socket and checks what it sends, which
 * state it reaches and what it leaves on the devices. Most tests share one rhythm: tick until a
 * state is reached, feed a reply built here as if it came from a given address, then look at the
 * recorded datagrams, messages and notes. The fixture ties together a pool, a list of network
 * items and the channel, and its hooks answer the questions a user would otherwise be asked. The
 * last test goes without the fixture and lets a real socket fail to open.
 */
#include "TessraMain/tsUpdateSocket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <cstring>

#include "Object/kbPool.h"
#include "TessraObjects/Base/tsSingleTypeList.h"
#include "TessraObjects/NetworkItems/tsNetworkItemStatus.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "Update/kbUpdateCodec.h"
#include "platform/DatagramSocket.h"
#include "support/FakeDatagramSocket.h"
#include "support/ScriptedMessageSink.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"
#include "support/FirmwareImageBytes.h"

namespace
{
using Bytes = std::vector<std::uint8_t>;
// These addresses hold the first octet in the highest byte: 0xC6, 0x12, 0x00, 0x14 reads 198, 18,
// 0, 20. The addresses in IpChoice further down run the other way round.
constexpr std::uint32_t kNodeA = 0xC6120014u; // 198.18.0.20
constexpr std::uint32_t kNodeB = 0xC6120015u;
constexpr std::uint32_t kDirected = 0xC61200FFu;
constexpr std::uint16_t kAmsel = 3;
constexpr std::uint16_t kPell = 1;

// Builds the eight-byte header: four fixed bytes, the command with its high byte first, then two
// zeros. Used alone it is a complete answer such as an accepted connect; Info puts its fields
// behind it.
Bytes Reply(std::uint16_t command)
{
    return {0x12, 0x34, 0x56, 0x78, static_cast<std::uint8_t>(command >> 8),
            static_cast<std::uint8_t>(command), 0, 0};
}

// Lays out a device's scan answer: name from byte 8, serial at 32, address mask at 44, platform at
// 48, version text from 56. Serial and platform go high byte first. The zero fill ends both texts,
// so a name must stay below 24 characters or the serial overwrites its tail.
Bytes Info(const char* name, std::uint16_t serial, std::uint16_t platform, const char* version,
           std::size_t size = 200)
{
    // Filled whole, then cut: a short reply is the first bytes of a full one.
    Bytes d(std::max<std::size_t>(size, 64), 0);
    const Bytes header = Reply(0x11);
    std::copy(header.begin(), header.end(), d.begin());
    std::copy(name, name + std::strlen(name), d.begin() + 8);
    d[32] = static_cast<std::uint8_t>(serial >> 8);
    d[33] = static_cast<std::uint8_t>(serial);
    d[44] = 255, d[45] = 255, d[46] = 255, d[47] = 0;
    d[48] = static_cast<std::uint8_t>(platform >> 8);
    d[49] = static_cast<std::uint8_t>(platform);
    // A reply cut at 60 bytes or less gets no version text at all.
    if (size > 60)
        std::copy(version, version + std::strlen(version), d.begin() + 56);
    d.resize(size);
    return d;
}

// The bytes 9, 8, 7, 6 are the part of the image that the update test expects to find again in the
// erase request.
Bytes Image(std::size_t size, std::uint16_t platform)
{
    return testing_support::FirmwareImageBytes(size, platform, {9, 8, 7, 6}, 31, 7);
}

// Holds one open channel on a fake wire. Tests set firmwarePath or ipChoice first and then start
// an operation, because the hooks read these members at the moment the channel asks.
class tsUpdateSocketTest : public testing_support::WxGuiTest
{
protected:
    void SetUp() override
    {
        WxGuiTest::SetUp();
        // A skip in the base class does not leave this method by itself, so without the return the
        // channel would still be built.
        if (IsSkipped())
            return;
        pool.AddReference(&items);
        auto fake = std::make_unique<testing_support::FakeDatagramSocket>();
        // The raw pointer is taken before the socket moves into the channel, which owns it from
        // then on. It must not be used once the channel is gone.
        wire = fake.get();
        channel = std::make_unique<tsUpdateSocket>(nullptr, std::move(fake), &pool, &items);
        tsUpdateSocket::Hooks hooks;
        // With one directed address besides the general broadcast, each pass sends two datagrams;
        // the counts in the tests rest on this.
        hooks.broadcasts = [] { return std::vector<std::uint32_t>{kDirected}; };
        hooks.chooseFirmwareFile = [this](const wxString& message, const wxString&) {
            fileMessages.push_back(message);
            return firmwarePath;
        };
        // Returning true stands for a confirmed dialog, with ipChoice as what was entered.
        hooks.askIpSettings = [this](std::uint32_t, std::uint32_t, std::uint32_t,
                                     tsUpdateSocket::IpChoice& choice) {
            choice = ipChoice;
            return true;
        };
        hooks.log = [this](const wxString& text) { logged.push_back(text); };
        channel->SetHooks(std::move(hooks));
    }
    void TearDown() override
    {
        // The channel goes first, because it was given the pool and the list and its hooks point
        // back into this fixture.
        channel.reset();
        ClearDevices();
        pool.RemoveReference(&items);
    }
    // The list lets go before the pool deletes, as at the window's end: a silent clear leaves
    // the list holding deleted devices.
    void ClearDevices()
    {
        items.Clear();
        pool.Clear(false, true);
    }

    // Puts a selected device into the pool, since the update and the address setting work on the
    // selection. The pool deletes the node, so the returned pointer is good only until
    // ClearDevices or a removal.
    tsVEKNode* AddDevice(std::uint16_t platform, std::uint32_t address, int serial)
    {
        tsVEKNode* node = tsVEKNode::CreateFromDeviceType(platform);
        node->SetIpAddress(address);
        node->SetIpAddressText(wxString::Format("%u.%u.%u.%u", address >> 24,
                                                (address >> 16) & 0xFF, (address >> 8) & 0xFF,
                                                address & 0xFF));
        node->Model().ChannelInfo().serial = serial;
        node->Model().ChannelInfo().platform = platform;
        pool.Add(node, true);
        node->SetSelected(true, false);
        return node;
    }
    // Calls the tick directly, so these tests need neither a running event loop nor real time.
    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            channel->Tick();
    }
    /// Ticks until the state is reached (at most limit ticks).
    bool TickUntil(int state, int limit = 400)
    {
        // The state is checked before each tick, so a state already reached returns true without
        // ticking. A test that waits for the same state twice relies on the channel having left it
        // in between.
        for (int i = 0; i < limit && channel->GetState() != state; ++i)
            channel->Tick();
        return channel->GetState() == state;
    }
    // Returns copies in the order of sending, counted from the start or the last ClearSent, so a
    // result stays valid while more is sent.
    std::vector<testing_support::SentDatagram> SentWith(std::uint16_t command) const
    {
        std::vector<testing_support::SentDatagram> out;
        for (auto& s : wire->Sent())
            if (kbUpdate::ReplyCommand(s.data) == command)
                out.push_back(s);
        return out;
    }
    std::string WriteImage(const Bytes& bytes)
    {
        // The file name is the same each time, so a later image replaces the earlier one. The
        // stream is a temporary and closes at the end of its statement, before the path is handed
        // out.
        const std::string path = dir.File("image.dfu");
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
        return path;
    }

    // The pool stands before the list and the channel because both are given its address;
    // destruction runs in reverse, so it outlives them.
    kbPool pool;
    tsSingleTypeList items{nullptr, "Network Item", &pool};
    testing_support::FakeDatagramSocket* wire = nullptr;
    std::unique_ptr<tsUpdateSocket> channel;
    testing_support::ScriptedMessageSink messages;
    testing_support::TempDir dir;
    wxString firmwarePath;
    std::vector<wxString> fileMessages;
    tsUpdateSocket::IpChoice ipChoice;
    std::vector<wxString> logged;
};

TEST_F(tsUpdateSocketTest, ScanSendsOnePassPerTickAndMakesDevicesFromReplies)
{
    channel->StartOperation(10);
    EXPECT_TRUE(channel->IsBusy());
    channel->StartOperation(10); // busy: nothing more
    Ticks(12);
    const auto scans = SentWith(kbUpdate::ScanRequest);
    // Ten passes to two destinations make 20. Twelve ticks leave room for two more passes, so a
    // second scan accepted while busy would show up as a higher count.
    ASSERT_EQ(scans.size(), 20u);
    EXPECT_EQ(scans[0].to, (platform::Endpoint{0xFFFFFFFFu, 6464}));
    EXPECT_EQ(scans[1].to, (platform::Endpoint{kDirected, 6464}));

    channel->HandleDatagram(Info("Stage Left", 0x0101, kAmsel, "V2.1"), kNodeA);
    ASSERT_EQ(items.GetCount(), 1u);
    auto* node = dynamic_cast<tsVEKNode*>(items.GetObjects()[0]);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetStatus(), tsNetworkItemStatus::FoundByUpdateChannel);
    EXPECT_EQ(node->GetName(), "Stage Left");
    EXPECT_EQ(node->GetIpAddressText(), "198.18.0.20");
    EXPECT_EQ(node->GetValueTextByLabel("Software Version"), "V2.1");
    EXPECT_EQ(node->Model().ChannelInfo().serial, 0x0101);
    EXPECT_EQ(node->Model().ChannelInfo().mask, 0xFFFFFF00u);

    // The same address updates the object; a blank device and an unknown platform.
    Bytes blank = Info("Renamed", 0xFFFF, kAmsel, "");
    // A first version byte of 0xFF is read as no firmware, and the serial 0xFFFF becomes -1.
    blank[56] = 0xFF;
    channel->HandleDatagram(blank, kNodeA);
    EXPECT_EQ(items.GetCount(), 1u);
    EXPECT_EQ(node->GetName(), "Renamed");
    EXPECT_EQ(node->GetValueTextByLabel("Software Version"), "No firmware");
    EXPECT_EQ(node->Model().ChannelInfo().serial, -1);
    channel->HandleDatagram(Info("Other", 1, 0x7777, "V1"), kNodeB);
    // Cut at 49 bytes, the reply ends between the two platform bytes. Both refused replies come
    // from an address without an item, so accepting either would raise the count to 2.
    channel->HandleDatagram(Info("Short", 1, kAmsel, "V1", 49), kNodeB);
    EXPECT_EQ(items.GetCount(), 1u);
}

TEST_F(tsUpdateSocketTest, TheTickSleepsWhileIdleAndAnOperationStartsIt)
{
    // A new channel is already ticking; only pumping events lets its timer run and find nothing to
    // do.
    EXPECT_TRUE(channel->IsTicking());
    ASSERT_TRUE(testing_support::PumpUntil([&] { return !channel->IsTicking(); }, 2000))
        << "an idle channel stops its timer at its first tick";
    channel->StartOperation(2);
    EXPECT_TRUE(channel->IsTicking());
    // The scan runs on the timer alone, and the channel falls idle and asleep again.
    ASSERT_TRUE(testing_support::PumpUntil([&] { return !channel->IsBusy(); }, 5000));
    // Two passes to two destinations each.
    EXPECT_EQ(SentWith(kbUpdate::ScanRequest).size(), 4u);
    EXPECT_TRUE(testing_support::PumpUntil([&] { return !channel->IsTicking(); }, 2000));
}

TEST_F(tsUpdateSocketTest, UpdateWritesTheDescrambledImageInBlocksAndRescans)
{
    tsVEKNode* node = AddDevice(kAmsel, kNodeA, 5);
    // Gives the modified state a known start, since the end of the test expects the update to
    // leave the device unmodified.
    node->SetModifiedBy(nullptr, false);
    const Bytes plain = Image(1000, kAmsel);
    Bytes scrambled = plain;
    // The descrambling routine also serves to scramble: run over the plain image it gives the
    // stored file, and the channel's own run over that file must bring the plain bytes back.
    DescrambleFirmwareImage({}, scrambled.data(), scrambled.size());
    firmwarePath = WriteImage(scrambled);

    ASSERT_TRUE(channel->UpdateFirmware());
    ASSERT_TRUE(TickUntil(tsUpdateSocket::PlatformScan));
    ASSERT_EQ(fileMessages.size(), 1u);
    EXPECT_EQ(fileMessages[0], "Select new Firmware for the " + node->GetItemType());
    // The platform check goes straight to the device's own address, not to the broadcasts.
    EXPECT_EQ(SentWith(kbUpdate::ScanRequest).back().to.address, kNodeA);

    // A stranger's answer during the platform check is not the target's.
    channel->HandleDatagram(Info("B", 9, kAmsel, "V1"), kNodeB);
    EXPECT_EQ(channel->GetState(), tsUpdateSocket::PlatformScan);
    channel->HandleDatagram(Info("A", 5, kAmsel, "V1"), kNodeA);
    ASSERT_EQ(channel->GetState(), tsUpdateSocket::ConnectState);
    // The connect request leaves while the reply is being handled, without waiting for a tick.
    ASSERT_EQ(SentWith(kbUpdate::Connect).size(), 1u);
    channel->HandleDatagram(Reply(kbUpdate::ConnectAccepted), kNodeA);
    ASSERT_TRUE(TickUntil(tsUpdateSocket::EraseState, 60));
    const auto erase = SentWith(kbUpdate::Erase);
    ASSERT_FALSE(erase.empty());
    EXPECT_EQ(Bytes(erase[0].data.begin() + 8, erase[0].data.end()), (Bytes{9, 8, 7, 6}));

    channel->HandleDatagram(Reply(kbUpdate::EraseDone), kNodeA);
    std::vector<wxString> notes;
    Bytes written;
    // The 1000 bytes need four blocks of 256. Each round is one tick that sends a block and one
    // answer that accepts it; both accepting commands must count, so they alternate.
    for (int block = 0; block < 4; ++block)
    {
        channel->Tick();
        notes.push_back(node->GetNote());
        const auto blocks = SentWith(kbUpdate::WriteBlock);
        ASSERT_EQ(blocks.size(), static_cast<std::size_t>(block + 1));
        const Bytes& b = blocks.back().data;
        // Block numbers on the wire start at 2.
        EXPECT_EQ(b[8], block + 2);
        // The block's data follows a 14-byte head and fills bytes 14 to 269.
        written.insert(written.end(), b.begin() + 14, b.begin() + 270);
        channel->HandleDatagram(Reply(block % 2 ? kbUpdate::BlockAcceptedAlt
                                                : kbUpdate::BlockAccepted),
                                kNodeA);
    }
    // The note shows the share written before the current block, cut to whole percent: 256 of 1000
    // is 25.6 and gives 25, 512 gives 51, 768 gives 76.
    EXPECT_EQ(notes, (std::vector<wxString>{"Writing 0%", "Writing 25%", "Writing 51%",
                                            "Writing 76%"}));
    ASSERT_EQ(written.size(), 1024u);
    EXPECT_EQ(Bytes(written.begin(), written.begin() + 1000), plain);
    // The last block carries the remaining 232 bytes, and its other 24 must be zero.
    EXPECT_TRUE(std::all_of(written.begin() + 1000, written.end(), [](auto x) { return x == 0; }));
    EXPECT_EQ(channel->GetState(), tsUpdateSocket::DisconnectState);
    EXPECT_EQ(SentWith(kbUpdate::Disconnect).size(), 1u);

    channel->HandleDatagram(Reply(kbUpdate::DisconnectAccepted), kNodeA);
    // The last block's wait still runs before the rescan.
    EXPECT_TRUE(TickUntil(tsUpdateSocket::RescanWait, 30));
    channel->HandleDatagram(Info("A", 5, kAmsel, "V9"), kNodeA);
    EXPECT_EQ(channel->GetState(), tsUpdateSocket::Idle);
    EXPECT_EQ(node->GetValueTextByLabel("Software Version"), "V9");
    EXPECT_EQ(node->GetNote(), "");
    EXPECT_FALSE(node->IsModified());
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(tsUpdateSocketTest, UnsuitableDevicesAreSkippedWithOneMessage)
{
    AddDevice(kAmsel, kNodeA, 5);
    AddDevice(kAmsel, kNodeB, 6);
    // The image is for one platform while both devices report another, so each is dropped after
    // its platform check and before any connect.
    firmwarePath = WriteImage(Image(300, kPell));
    ASSERT_TRUE(channel->UpdateFirmware());
    ASSERT_TRUE(TickUntil(tsUpdateSocket::PlatformScan));
    channel->HandleDatagram(Info("A", 5, kAmsel, "V1"), kNodeA);
    ASSERT_TRUE(TickUntil(tsUpdateSocket::PlatformScan));
    channel->HandleDatagram(Info("B", 6, kAmsel, "V1"), kNodeB);
    Ticks(2);
    EXPECT_EQ(channel->GetState(), tsUpdateSocket::Idle);
    EXPECT_TRUE(SentWith(kbUpdate::Connect).empty());
    // Two devices were skipped, yet the message appears once for the whole run.
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].text, "Some of the devices are not updated because the "
                                        "selected firmware is not suitable for them.");
}

TEST_F(tsUpdateSocketTest, RefusalsAndBadFiles)
{
    // Nothing selected, mixed types, a wrong image, a missing file.
    EXPECT_FALSE(channel->UpdateFirmware());
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].text, "No Device Selected");
    EXPECT_EQ(messages.Shown()[0].caption, "Update Firmware");

    AddDevice(kAmsel, kNodeA, 5);
    AddDevice(kPell, kNodeB, 6);
    firmwarePath = WriteImage(Bytes(500, 0x33));
    ASSERT_TRUE(channel->UpdateFirmware());
    // Different types do not stop the update: it returns true after a warning, with one of the two
    // devices listed.
    EXPECT_EQ(channel->GetListedCount(), 1u);
    ASSERT_EQ(messages.Shown().size(), 2u);
    EXPECT_EQ(messages.Shown()[1].caption, "Warning");
    EXPECT_TRUE(messages.Shown()[1].text.StartsWith("Various Node types are selected."));
    EXPECT_FALSE(channel->UpdateFirmware()); // busy
    EXPECT_EQ(messages.Shown().back().text,
              "Busy updating. Please wait for the update process to finish!");
    // The file is judged during the ticks, not in UpdateFirmware, which had already returned true.
    Ticks(6);
    EXPECT_EQ(channel->GetState(), tsUpdateSocket::Idle);
    EXPECT_EQ(messages.Shown().back().text, "Firmware File is wrong: it does not start with the "
                                           "bytes 55 AA, neither as stored nor descrambled "
                                           "with the set key.");

    firmwarePath = dir.File("missing.dfu");
    const std::size_t shown = messages.Shown().size();
    ASSERT_TRUE(channel->UpdateFirmware());
    Ticks(6);
    EXPECT_EQ(channel->GetState(), tsUpdateSocket::Idle);
    EXPECT_EQ(messages.Shown().size(), shown + 1); // only the mixed-type warning
}

TEST_F(tsUpdateSocketTest, DeletedDevicesAndSilentDevicesEndTheirWait)
{
    tsVEKNode* a = AddDevice(kAmsel, kNodeA, 5);
    tsVEKNode* b = AddDevice(kAmsel, kNodeB, 6);
    firmwarePath = WriteImage(Image(300, kAmsel));
    ASSERT_TRUE(channel->UpdateFirmware());
    ASSERT_TRUE(TickUntil(tsUpdateSocket::PlatformScan));
    ASSERT_EQ(channel->GetCurrentDevice(), a);
    pool.Remove(b, true, true, true); // waiting in the list
    // The count covers waiting devices only; the one being updated is not part of it.
    EXPECT_EQ(channel->GetListedCount(), 0u);
    channel->HandleDatagram(Info("A", 5, kAmsel, "V1"), kNodeA);
    channel->HandleDatagram(Reply(kbUpdate::ConnectAccepted), kNodeA);
    ASSERT_TRUE(TickUntil(tsUpdateSocket::EraseState, 60));
    channel->HandleDatagram(Reply(kbUpdate::EraseDone), kNodeA);
    // An image of 300 bytes makes two blocks, so two acceptances lead to the disconnect.
    channel->HandleDatagram(Reply(kbUpdate::BlockAccepted), kNodeA);
    channel->HandleDatagram(Reply(kbUpdate::BlockAccepted), kNodeA);
    ASSERT_EQ(channel->GetState(), tsUpdateSocket::DisconnectState);
    // No disconnect answer: the wait ends and the device says why.
    ASSERT_TRUE(TickUntil(tsUpdateSocket::Idle, tsUpdateSocket::WaitLimitTicks + 40));
    EXPECT_EQ(a->GetNote(), "No answer from the device");

    // The current device deleted mid-update.
    ASSERT_TRUE(channel->UpdateFirmware());
    ASSERT_TRUE(TickUntil(tsUpdateSocket::PlatformScan));
    // Removing the current device ends the run at once, without a tick. The pointer is dead from
    // here on, and the ticks below show that the channel carries on without it.
    pool.Remove(a, true, true, true);
    EXPECT_EQ(channel->GetState(), tsUpdateSocket::Idle);
    EXPECT_EQ(channel->GetCurrentDevice(), nullptr);
    Ticks(3);
}

TEST_F(tsUpdateSocketTest, SetIpSendsTheMessageTwicePerAddress)
{
    struct Case
    {
        const char* what;
        // Address and mask keep the first octet in the lowest byte: 0x1401A8C0 is 192.168.1.20.
        // The message carries the highest byte first, so the field reads 20, 1, 168, 192.
        tsUpdateSocket::IpChoice choice;
        std::vector<int> serials;
        std::vector<Bytes> addressFields; // bytes 14-17 per device sent
        std::vector<std::string> recorded; // "IP Address" of each device afterwards
    } cases[] = {
        {"static", {false, 0x1401A8C0u, 0x00FFFFFFu, 0}, {0x0101},
         {{20, 1, 168, 192}}, {"192.168.1.20"}},
        {"dynamic", {true, 0x1401A8C0u, 0x00FFFFFFu, 0x0101A8C0u}, {0x0101},
         {{0, 0, 0, 0}}, {"0.0.0.0"}},
        {"counts up, skips unserialised", {false, 0x1401A8C0u, 0x00FFFFFFu, 0},
         {0x0101, 0, -1, 0x0102},
         {{20, 1, 168, 192}, {21, 1, 168, 192}},
         {"192.168.1.20", "198.18.0.21", "198.18.0.22", "192.168.1.21"}},
        {"past .254", {false, 0xFE01A8C0u, 0x00FFFFFFu, 0}, {1, 2}, {}, {"198.18.0.20", "198.18.0.21"}},
    };
    // In the counting case serials 0 and -1 get no message and use up no address, so the fourth
    // device receives .21. Two devices starting at .254 would need .255, so nothing is sent, not
    // even to the first.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ClearDevices();
        wire->ClearSent();
        std::vector<tsVEKNode*> nodes;
        for (std::size_t i = 0; i < c.serials.size(); ++i)
            nodes.push_back(AddDevice(kAmsel, kNodeA + static_cast<std::uint32_t>(i), c.serials[i]));
        ipChoice = c.choice;
        // A closed socket returns 0 as well, so the result says nothing here; the datagrams do.
        EXPECT_EQ(channel->SetIpAddress(), 0);
        ASSERT_TRUE(TickUntil(tsUpdateSocket::SetIp, 40));
        // One tick sends the messages for all listed devices.
        channel->Tick();
        const auto sent = SentWith(kbUpdate::IpSettings);
        // A static address sent is checked by a scan of its own.
        ASSERT_TRUE(TickUntil(tsUpdateSocket::Idle, 100));
        // Four datagrams per device: two equal ones to the general broadcast, then two to the
        // directed one.
        ASSERT_EQ(sent.size(), c.addressFields.size() * 4);
        for (std::size_t d = 0; d < c.addressFields.size(); ++d)
        {
            const auto* first = &sent[d * 4];
            EXPECT_EQ(first[0].to.address, 0xFFFFFFFFu);
            EXPECT_EQ(first[1].data, first[0].data);
            EXPECT_EQ(first[2].to.address, kDirected);
            EXPECT_EQ(first[3].to.address, kDirected);
            EXPECT_EQ(Bytes(first[0].data.begin() + 14, first[0].data.begin() + 18),
                      c.addressFields[d]);
        }
        for (std::size_t i = 0; i < nodes.size(); ++i)
            EXPECT_EQ(nodes[i]->GetIpAddressText().ToStdString(), c.recorded[i]) << i;
    }
    // The golden bytes of the static case: mask at 18.
    ClearDevices();
    wire->ClearSent();
    AddDevice(kAmsel, kNodeA, 0x0101);
    ipChoice = {false, 0x1401A8C0u, 0x00FFFFFFu, 0};
    channel->SetIpAddress();
    ASSERT_TRUE(TickUntil(tsUpdateSocket::SetIp, 40));
    channel->Tick();
    const Bytes m = SentWith(kbUpdate::IpSettings).at(0).data;
    // In order: serial, platform, two zero bytes, address, mask, and four bytes that are zero
    // here.
    EXPECT_EQ(Bytes(m.begin() + 8, m.begin() + 26),
              (Bytes{0x01, 0x01, 0x00, 0x03, 0, 0, 20, 1, 168, 192, 0, 255, 255, 255, 0, 0, 0, 0}));
    ASSERT_TRUE(TickUntil(tsUpdateSocket::Idle, 100));

    // An invalid static address is refused.
    ipChoice = {false, 0, 0x00FFFFFFu, 0};
    channel->SetIpAddress();
    // The refusal comes during the ticks, and it also empties the list.
    Ticks(15);
    EXPECT_EQ(messages.Shown().back().text, "Invalid Address");
    EXPECT_EQ(channel->GetListedCount(), 0u);
}

// After a static address was sent the channel asks again: a device that answers from its
// old address did not take the new one, so its item goes back there and the log says so; one
// that answers from the new address keeps it, without a word. No second item is made.
TEST_F(tsUpdateSocketTest, SetIpChecksWhereTheDeviceAnswersFrom)
{
    for (bool taken : {false, true})
    {
        SCOPED_TRACE(taken ? "taken" : "not taken");
        ClearDevices();
        wire->ClearSent();
        // Both passes share the fixture, so the line logged in the first would otherwise be found
        // in the second, which expects none.
        logged.clear();
        tsVEKNode* node = AddDevice(kAmsel, kNodeA, 0x0101);
        node->SetName("Stage Left");
        ipChoice = {false, 0x3200A8C0u, 0x00FFFFFFu, 0}; // 192.168.0.50
        channel->SetIpAddress();
        ASSERT_TRUE(TickUntil(tsUpdateSocket::SetIp, 40));
        channel->Tick();
        // The new address is recorded on sending, before the device has confirmed anything.
        EXPECT_EQ(node->GetIpAddressText(), "192.168.0.50");
        EXPECT_EQ(channel->GetState(), tsUpdateSocket::Scan);
        const std::size_t before = SentWith(kbUpdate::ScanRequest).size();
        Ticks(tsUpdateSocket::CheckDelayTicks);
        EXPECT_EQ(SentWith(kbUpdate::ScanRequest).size(), before) << "the device is given time";
        Ticks(2);
        EXPECT_GT(SentWith(kbUpdate::ScanRequest).size(), before);
        channel->HandleDatagram(Info("Stage Left", 0x0101, kAmsel, "V2.1"),
                                taken ? 0xC0A80032u : kNodeA);
        ASSERT_EQ(items.GetCount(), 1u);
        EXPECT_EQ(node->GetIpAddressText(), taken ? "192.168.0.50" : "198.18.0.20");
        EXPECT_EQ(node->GetIpAddress(), taken ? 0xC0A80032u : kNodeA);
        const bool said = std::any_of(
            logged.begin(), logged.end(),
            [](const wxString& t)
            {
                return t == "Set IP: Stage Left did not take the address 192.168.0.50; it still "
                            "answers from 198.18.0.20";
            });
        EXPECT_EQ(said, !taken);
        ASSERT_TRUE(TickUntil(tsUpdateSocket::Idle, 100));
    }
}

TEST(tsUpdateSocketClosed, AFailedSocketSaysSoForEachOperation)
{
    if (!testing_support::EnsureWxGui())
        GTEST_SKIP();
    // Occupies the update port without address reuse, so the channel, given no socket, fails to
    // open its own. It must stay alive as long as the channel does.
    platform::UdpSocket holder;
    platform::UdpSocket::Options options;
    options.port = kbUpdate::Port;
    options.reuseAddress = false;
    ASSERT_TRUE(holder.Open(options));
    // The sink has to exist before the channel, whose constructor already reports the failure.
    testing_support::ScriptedMessageSink messages;
    kbPool pool;
    tsUpdateSocket channel(nullptr, nullptr, &pool, nullptr);
    ASSERT_FALSE(channel.IsOpen());
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_TRUE(messages.Shown()[0].text.StartsWith("Error initializing the Firmware Update Socket."));
    channel.StartOperation(10);
    EXPECT_FALSE(channel.IsBusy());
    EXPECT_FALSE(channel.UpdateFirmware());
    EXPECT_EQ(channel.SetIpAddress(), 0);
    // One message from the constructor and one from each of the three refused operations.
    ASSERT_EQ(messages.Shown().size(), 4u);
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_TRUE(messages.Shown()[i].text.StartsWith("The Firmware Update Socket is not open"));
}
} // namespace
