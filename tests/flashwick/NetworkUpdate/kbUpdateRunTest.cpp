// The update state machine against a fake socket, ticked by hand: scans, runs, their
// resends and limits, and the replies each state takes or ignores.
#include <gtest/gtest.h>

#include <fstream>

#include "NetworkUpdate/kbUpdateDevice.h"
#include "NetworkUpdate/kbUpdateSocket.h"
#include "Object/kbPool.h"
#include "flashwick/NetworkUpdate/FlashwickTestKit.h"
#include "support/ScriptedMessageSink.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"

namespace update_run_test
{
using flashwick_test::Bytes;
using flashwick_test::InfoFields;
using flashwick_test::InfoReply;

// Both addresses lie in the network that SetUp gives the socket, so a reply from kOther is ignored
// because of the state the machine is in, not because of its network.
constexpr std::uint32_t kDevice = 0xC6120002u; // 198.18.0.2
constexpr std::uint32_t kOther = 0xC6120003u;  // 198.18.0.3
constexpr std::uint16_t kPlatform = 7;
// Marks a step without a reply, so a Step cannot script command 0 through its reply member.
constexpr std::uint16_t kNone = 0;

// A bare eight-byte header, enough for answers that carry nothing but their command, which is
// big-endian at bytes 4 and 5: 0x142 becomes 0x01, 0x42.
Bytes Reply(std::uint16_t command)
{
    return {0x12, 0x34, 0x56, 0x78, static_cast<std::uint8_t>(command >> 8),
            static_cast<std::uint8_t>(command), 0, 0};
}

/// One step: a reply from a device, or a number of ticks; then what went out and where the
/// machine stands.
struct Step
{
    const char* what;
    // The ticks run after the step's reply or datagram has been handled, never before it.
    int ticks = 0;
    std::uint16_t reply = kNone;
    // The commands sent during the whole step, those set off by the reply first and those of the
    // ticks after them.
    std::vector<std::uint16_t> sent;
    int state = 0;
    // nullptr leaves the status text unchecked, while "" demands an empty one.
    const char* status = nullptr;
    // A full datagram takes precedence over reply; from is the sender for either of them.
    Bytes datagram = {};
    std::uint32_t from = kDevice;
};

// Drives the socket without a running timer: time passes only through Tick(), and one tick stands
// for 100 ms, so 11 ticks are 1.1 s. A test adds devices, loads an image to begin a run, and then
// plays steps; machine state carries over from one step, and one Play, to the next.
class UpdateRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing_support::EnsureWxBase();
        m_Socket->SetInterfaces({{0xC6120001u, 0xFFFFFF00u}});
        // The chooser reads m_ImagePath when it is called, so the path must be set before
        // LoadFirmware asks for it.
        m_Socket->SetFileChooser([this](wxWindow*, const wxString&) { return m_ImagePath; });
    }

    // The device comes into the pool the way a real one does, through an info reply, and is
    // selected because a run takes only selected devices. The pool owns it: the pointer is no
    // longer good once the pool is emptied, as a confirmed MAC change does.
    kbUpdateDevice* AddDevice(std::uint32_t address, std::uint16_t platform = kPlatform)
    {
        InfoFields f;
        f.platform = platform;
        f.firmware = {0x55, 0xAA, 'V', '1'};
        m_Socket->HandleDatagram(InfoReply(f), address);
        kbUpdateDevice* device = FindDeviceByIp(address);
        device->SetSelected(true, false);
        return device;
    }

    // Writes an image that the socket accepts: 0x55, 0xAA at the start and the platform big-endian
    // at bytes 30 and 31, so size must be at least 32. Loading it arms the run, and the next tick
    // picks the first selected device. Blocks are 256 bytes, so a size of 1024 gives four.
    void LoadImage(std::size_t size, std::uint16_t platform = kPlatform)
    {
        Bytes image(size, 0);
        for (std::size_t i = 0; i < size; ++i)
            image[i] = static_cast<std::uint8_t>(i * 7 + 3);
        image[0] = 0x55;
        image[1] = 0xAA;
        image[30] = static_cast<std::uint8_t>(platform >> 8);
        image[31] = static_cast<std::uint8_t>(platform);
        m_ImagePath = m_Dir.File("image.dfu");
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before LoadFirmware reads it.
        std::ofstream(m_ImagePath.ToStdString(), std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(size));
        ASSERT_TRUE(m_Socket->LoadFirmware());
        m_Socket.Fake().ClearSent();
    }

    // 0x55, 0xAA in front of the text marks a firmware as present; a leading 0xFF makes the device
    // report none, and the text is then ignored.
    Bytes Info(const std::string& firmware, bool none = false)
    {
        InfoFields f;
        f.platform = kPlatform;
        f.firmware = none ? Bytes{0xFF} : Bytes{0x55, 0xAA};
        if (!none)
            f.firmware.insert(f.firmware.end(), firmware.begin(), firmware.end());
        return InfoReply(f);
    }

    void Play(const std::vector<Step>& steps)
    {
        for (const Step& step : steps)
        {
            SCOPED_TRACE(step.what);
            // Cleared for each step, so sent lists just what this step caused. Whatever went out
            // between two Play calls is not compared.
            m_Socket.Fake().ClearSent();
            if (!step.datagram.empty())
                m_Socket->HandleDatagram(step.datagram, step.from);
            else if (step.reply != kNone)
                m_Socket->HandleDatagram(Reply(step.reply), step.from);
            for (int i = 0; i < step.ticks; ++i)
                m_Socket->Tick();
            std::vector<std::uint16_t> sent;
            for (const auto& d : m_Socket.Fake().Sent())
                sent.push_back(static_cast<std::uint16_t>(d.data[4] << 8 | d.data[5]));
            EXPECT_EQ(sent, step.sent);
            EXPECT_EQ(m_Socket->GetState(), step.state);
            if (step.status != nullptr)
            {
                EXPECT_EQ(m_Socket->GetStatusText(), step.status);
            }
        }
    }

    // The messages pile up over the whole test, which is why later checks look at back() or at the
    // total.
    std::vector<wxString> Messages() const
    {
        std::vector<wxString> texts;
        for (const auto& m : m_Messages.Shown())
            texts.push_back(m.text);
        return texts;
    }

    // Declared before the socket so that it is built first and destroyed last; the global pool is
    // there for as long as the socket lives.
    flashwick_test::DevicePool m_Pool;
    flashwick_test::FakeSocket m_Socket;
    testing_support::ScriptedMessageSink m_Messages;
    testing_support::TempDir m_Dir;
    wxString m_ImagePath;
};

using V = std::vector<std::uint16_t>;
// Two scan requests go out per tick on the single interface, so the ten ticks of a scan send 20.
const V kBurst = {0x10, 0x10};

TEST_F(UpdateRun, ScanSendsTenBurstsThenIdles)
{
    m_Socket->StartScan();
    std::vector<Step> steps = {{"scan started", 0, kNone, {}, 1, "Scanning for devices"}};
    for (int i = 0; i < 10; ++i)
        steps.push_back({"one burst per tick", 1, kNone, kBurst, 1});
    // The eleventh tick sends nothing and is the one that returns the machine to idle.
    steps.push_back({"then idle", 1, kNone, {}, 0, "Click on Scan to find devices"});
    steps.push_back({"and quiet", 5, kNone, {}, 0});
    Play(steps);
    EXPECT_EQ(m_Socket.Fake().Sent().size(), 0u);
}

// A whole run of a four-block image with the resends and waits the ticks give.
TEST_F(UpdateRun, ARunFollowsItsTimings)
{
    kbUpdateDevice* device = AddDevice(kDevice);
    LoadImage(1024);
    // Two kinds of progress mix here: ticks drive the waits and resends, while an accepted reply
    // moves the run on at once, without a tick. With four blocks each answer adds 25%. A wait is
    // not restarted by the connect: the 10 quiet ticks after it are the rest of the 11 begun by
    // the last platform check, and only then is connect repeated on each tick.
    Play({
        {"picks the device and asks it", 1, kNone, {0x10}, 3, "Check Platform"},
        {"waits 1.1 s", 10, kNone, {}, 3},
        {"asks again", 1, kNone, {0x10}, 3},
        {"another device's info is not the answer", 0, kNone, {}, 3, nullptr, Info("X"), kOther},
        {"same platform: connect", 0, kNone, {0x20}, 4, "Connecting", Info("V1")},
        {"the wait left from the check", 10, kNone, {}, 4},
        {"connect again on each tick", 3, kNone, {0x20, 0x20, 0x20}, 4},
        {"accepted: 5.1 s", 0, 0x21, {}, 5},
        {"", 50, kNone, {}, 5},
        {"erase", 1, kNone, {0x140}, 6, "Erasing"},
        {"again 100 ms later", 1, kNone, {0x140}, 6},
        {"then every 10.1 s", 100, kNone, {}, 6},
        {"", 1, kNone, {0x140}, 6},
        {"erased: block 0", 0, 0x142, {0x250}, 7, "Writing 0%"},
        {"a stranger's block answer counts not", 0, 0x251, {}, 7, "Writing 0%", {}, kOther},
        {"block 1", 0, 0x251, {0x250}, 7, "Writing 25%"},
        {"block 2", 0, 0x252, {0x250}, 7, "Writing 50%"},
        {"block 3", 0, 0x251, {0x250}, 7, "Writing 75%"},
        {"last answered: disconnect", 0, 0x251, {0x30}, 10, "Disconnecting"},
        {"disconnected", 0, 0x31, {}, 8},
        {"asks for the device", 1, kNone, {0x10}, 9, ""},
        {"quiet for a second", 10, kNone, {}, 9},
        {"then once per tick", 2, kNone, {0x10, 0x10}, 9},
        {"back with the new firmware", 0, kNone, {}, 2, nullptr, Info("V2")},
        {"nothing selected is left", 1, kNone, {}, 0, "Select one or more devices to update"},
    });
    // Success is what clears the selection, and it leaves the next tick with no device to update.
    EXPECT_FALSE(device->IsSelected());
    EXPECT_EQ(device->m_Firmware.GetValue(), "V2");
    EXPECT_TRUE(m_Messages.Shown().empty());
}

TEST_F(UpdateRun, ADoubledBlockAnswerAdvancesTwiceAndEndsAtTheLastOffset)
{
    AddDevice(kDevice);
    // 768 bytes are three blocks. Block answers carry no block number that is checked, so a
    // repeated answer counts as the next one; after two answers the status is 2 * 100 / 3, cut to
    // 66. The third answer ends the writing, and a fourth finds state 10, where it means nothing.
    LoadImage(768);
    Play({
        {"check", 1, kNone, {0x10}, 3},
        {"connect", 0, kNone, {0x20}, 4, nullptr, Info("V1")},
        {"accepted", 0, 0x21, {}, 5},
        {"erase", 51, kNone, {0x140}, 6},
        {"block 0", 0, 0x141, {0x250}, 7},
        {"answer", 0, 0x251, {0x250}, 7},
        {"the same answer again", 0, 0x251, {0x250}, 7, "Writing 66%"},
        {"a third: the image is through", 0, 0x251, {0x30}, 10},
        {"a late doubled answer is ignored", 0, 0x251, {}, 10},
    });
}

// The waits the protocol leaves open end: a lost disconnect answer, a device that never comes
// back, one that comes back empty, a block never answered.
TEST_F(UpdateRun, EveryWaitIsBounded)
{
    kbUpdateDevice* device = AddDevice(kDevice);
    // One block, so the first answer already leads to the disconnect. Its request goes out three
    // times, 11 ticks apart, and after the third wait the run goes on as if it had been answered.
    LoadImage(256);
    Play({
        {"check", 1, kNone, {0x10}, 3},
        {"connect", 0, kNone, {0x20}, 4, nullptr, Info("V1")},
        {"accepted", 0, 0x21, {}, 5},
        {"erase", 51, kNone, {0x140}, 6},
        {"block 0", 0, 0x141, {0x250}, 7},
        {"one block only", 0, 0x251, {0x30}, 10},
        {"no answer: resent after 1.1 s", 11, kNone, {0x30}, 10},
        {"and once more", 11, kNone, {0x30}, 10},
        {"then the device is waited for", 11, kNone, {}, 8},
        {"", 1, kNone, {0x10}, 9},
    });
    // The device is given 600 more ticks, one minute, after the first request in state 9: after
    // 599 the machine still waits, and the next tick gives up.
    for (int i = 0; i < 599; ++i)
        m_Socket->Tick();
    EXPECT_EQ(m_Socket->GetState(), 9);
    m_Socket->Tick();
    EXPECT_EQ(m_Socket->GetState(), 0);
    EXPECT_EQ(Messages(), (std::vector<wxString>{"The device did not come back after the update"}));
    // A failed run keeps the selection, so loading an image again below retries the same device
    // without selecting it anew.
    EXPECT_TRUE(device->IsSelected());

    LoadImage(256);
    Play({
        {"check", 1, kNone, {0x10}, 3},
        {"connect", 0, kNone, {0x20}, 4, nullptr, Info("V1")},
        {"accepted", 0, 0x21, {}, 5},
        {"erase", 51, kNone, {0x140}, 6},
        {"block 0", 0, 0x141, {0x250}, 7},
        {"done", 0, 0x251, {0x30}, 10},
        {"", 0, 0x31, {}, 8},
        {"", 1, kNone, {0x10}, 9},
        {"back without firmware", 0, kNone, {}, 0, nullptr, Info("", true)},
    });
    EXPECT_EQ(Messages().back(), "The device reports no firmware after the update");
    EXPECT_TRUE(device->IsSelected());
    EXPECT_EQ(device->m_Firmware.GetValue(), "No firmware");

    // The first resend of block 1 comes after 21 ticks and four more follow every 11. Another 11
    // ticks without an answer end the run, 21 + 44 + 11 = 76 ticks or 7.6 s after the block was
    // first sent.
    LoadImage(1024);
    Play({
        {"check", 1, kNone, {0x10}, 3},
        {"connect", 0, kNone, {0x20}, 4, nullptr, Info("V1")},
        {"accepted", 0, 0x21, {}, 5},
        {"erase", 51, kNone, {0x140}, 6},
        {"block 0", 0, 0x141, {0x250}, 7},
        {"block 1", 0, 0x251, {0x250}, 7},
        {"2.1 s", 21, kNone, {0x250}, 7},
        {"four more, 1.1 s apart", 44, kNone, {0x250, 0x250, 0x250, 0x250}, 7},
        {"gives up", 11, kNone, {}, 0},
    });
    EXPECT_EQ(Messages().back(), "unable to write to the device");
    EXPECT_TRUE(device->IsSelected());
}

TEST_F(UpdateRun, UnsuitableDevicesAreSkippedWithOneMessagePerImage)
{
    // Both devices are of platform 9 while the image is for platform 7, so neither gets a connect
    // request.
    kbUpdateDevice* first = AddDevice(kDevice, 9);
    kbUpdateDevice* second = AddDevice(kOther, 9);
    LoadImage(256);
    InfoFields other;
    other.platform = 9;
    // A wrong platform deselects the device at once, but the wait begun by its check still has to
    // run out: 10 quiet ticks, then the second device is asked on the eleventh. The message is
    // held to one for both devices.
    Play({
        {"first", 1, kNone, {0x10}, 3},
        {"another platform", 0, kNone, {}, 2, nullptr, InfoReply(other)},
        {"the check's wait runs out first", 10, kNone, {}, 2},
        {"second", 1, kNone, {0x10}, 3},
        {"another platform", 0, kNone, {}, 2, nullptr, InfoReply(other), kOther},
        {"over", 11, kNone, {}, 0},
    });
    EXPECT_FALSE(first->IsSelected());
    EXPECT_FALSE(second->IsSelected());
    ASSERT_EQ(m_Messages.Shown().size(), 1u);
    EXPECT_EQ(m_Messages.Shown()[0].text, "Some of the devices are not updated because the "
                                          "selected firmware is not suitable for them");
    // The skipped device must be selected again to be tried. Loading an image, even the same one,
    // allows the message once more, so the count goes to 2.
    first->SetSelected(true, false);
    LoadImage(256);
    Play({{"", 1, kNone, {0x10}, 3}, {"", 0, kNone, {}, 2, nullptr, InfoReply(other)}, {"", 11, kNone, {}, 0}});
    EXPECT_EQ(m_Messages.Shown().size(), 2u);
}

TEST_F(UpdateRun, MacRepliesCountOnlyFromTheDeviceAskedWhileWaiting)
{
    kbUpdateDevice* device = AddDevice(kDevice);
    AddDevice(kOther);
    // gNextSerial is global and a confirmed change raises it, so it is kept here and put back
    // below for the other tests.
    const int serial = gNextSerial;
    Play({{"a confirmation nobody asked for", 0, 0x81, {}, 0}});
    EXPECT_EQ(m_Pool->GetCount(), 2u);
    ASSERT_TRUE(m_Socket->SendMacAndSerial(device, {2, 0x56, 0x4B, 1, 0x23, 5}, 5));
    // A scan asked for during the wait must not replace it: the first step still finds state 12.
    m_Socket->StartScan();
    EXPECT_FALSE(m_Socket->SendIdentify()) << "busy";
    Play({
        {"waiting", 0, kNone, {}, 12, ""},
        {"another device's answer", 0, 0x81, {}, 12, nullptr, {}, kOther},
        {"the device's", 0, 0x81, {}, 1, "Scanning for devices"},
    });
    // A confirmation has three effects together: the next serial goes up by one, the pool is
    // emptied, and a scan starts to find the devices again.
    EXPECT_EQ(gNextSerial, serial + 1);
    EXPECT_EQ(m_Pool->GetCount(), 0u);
    EXPECT_EQ(Messages(), (std::vector<wxString>{"MAC And Serial Succesfully set!"}));
    gNextSerial = serial;

    // Ten ticks of scanning and the one that ends it bring the machine back to idle. The device is
    // then added afresh, since the earlier pointer went with the emptied pool.
    for (int i = 0; i < 11; ++i)
        m_Socket->Tick();
    device = AddDevice(kDevice);
    ASSERT_TRUE(m_Socket->SendMacAndSerial(device, {2, 0x56, 0x4B, 1, 0x23, 5}, 5));
    // The limit is passed on tick 51, not on tick 50.
    Play({{"5 s", 50, kNone, {}, 12}, {"no answer", 1, kNone, {}, 0}});
    EXPECT_EQ(Messages().back(), "unable to set macaddress");
    ASSERT_TRUE(m_Socket->SendMacAndSerial(device, {2, 0x56, 0x4B, 1, 0x23, 5}, 5));
    Play({{"refused", 0, 0x82, {}, 0}, {"a late refusal", 0, 0x82, {}, 0}});
    EXPECT_EQ(Messages().back(), "Failed Setting MAC And Serial");
    // Success, timeout and refusal make three; the late refusal, arriving in idle, adds no
    // message.
    EXPECT_EQ(Messages().size(), 3u);
}

// Pixels start at byte 16, and 1024 bytes of them end at 1040, where the two four-byte colours
// follow up to 1048. A shorter size leaves the colours out, as they would not fit in the buffer.
// Exactly one pixel is set, the lowest bit of the first pixel byte.
Bytes ScreenReply(std::uint16_t width, std::uint16_t height, std::size_t size = 1048)
{
    Bytes d(size, 0);
    const Bytes head = Reply(0xF11);
    std::copy(head.begin(), head.end(), d.begin());
    d[8] = static_cast<std::uint8_t>(width >> 8);
    d[9] = static_cast<std::uint8_t>(width);
    d[10] = static_cast<std::uint8_t>(height >> 8);
    d[11] = static_cast<std::uint8_t>(height);
    d[16] = 0x01; // row 0, column 0
    if (size >= 1048)
    {
        const Bytes colours = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0};
        std::copy(colours.begin(), colours.end(), d.begin() + 1040);
    }
    return d;
}

TEST_F(UpdateRun, ScreenImagesAreSavedOncePerRequest)
{
    int saved = 0;
    // Counts the images instead of writing files.
    m_Socket->SetScreenSaver([&](wxWindow*, const kbUpdate::ScreenReplyFields&) { ++saved; });
    m_Socket->HandleDatagram(ScreenReply(128, 64), kDevice);
    EXPECT_EQ(saved, 0) << "not asked";
    m_Socket->SendScreenRequest(kDevice);
    m_Socket->HandleDatagram(ScreenReply(128, 64), kOther);
    // The answer from kOther is dropped without using up the request, so this one is saved. It
    // does use it up, and the same reply arriving again is ignored.
    m_Socket->HandleDatagram(ScreenReply(128, 64), kDevice);
    m_Socket->HandleDatagram(ScreenReply(128, 64), kDevice);
    EXPECT_EQ(saved, 1);
    m_Socket->SendScreenRequest(kDevice);
    for (int i = 0; i < 51; ++i)
        m_Socket->Tick();
    m_Socket->HandleDatagram(ScreenReply(128, 64), kDevice);
    EXPECT_EQ(saved, 1) << "answer after 5 s";
    // Pixels past the datagram or a bitmap over 2048 bytes are dropped.
    for (const auto& [w, h, size] : {std::tuple{128, 72, 1048}, std::tuple{256, 64, 1048},
                                     std::tuple{128, 64, 1047}})
    {
        // Asked anew each time, so a drop comes from the sizes and not from a missing request. 128
        // x 72 needs 1152 pixel bytes where 1024 are there, 256 x 64 needs 2048, and 1047 is one
        // byte short of the end of the colours.
        m_Socket->SendScreenRequest(kDevice);
        m_Socket->HandleDatagram(ScreenReply(static_cast<std::uint16_t>(w),
                                             static_cast<std::uint16_t>(h), size),
                                 kDevice);
    }
    EXPECT_EQ(saved, 1);
}

TEST(ScreenImage, BitmapLayout)
{
    struct Case
    {
        std::uint16_t width, height;
        std::size_t fileSize;
        std::uint32_t storedRows;
        std::size_t firstPixelAt;
    };
    // 128 x 64 as the device sends it; 20 x 12 gets 4-byte rows and 16 stored rows.
    for (const Case c : {Case{128, 64, 1088, 64, 1072}, Case{20, 12, 64 + 16 * 4, 16, 64 + 15 * 4}})
    {
        // 20 pixels need 3 bytes, stored as 4 because bitmap rows are multiples of four bytes;
        // with 16 rows the file has 64 + 16 * 4 = 128 bytes.
        SCOPED_TRACE(c.width);
        const Bytes datagram = ScreenReply(c.width, c.height);
        const auto reply = kbUpdate::ParseScreenReply(datagram);
        ASSERT_TRUE(reply);
        const Bytes bmp = kbUpdateSocket::ScreenImageBytes(*reply);
        ASSERT_EQ(bmp.size(), c.fileSize);
        // Bitmap header fields are little-endian, unlike the device's datagrams.
        auto le = [&](std::size_t at) {
            return std::uint32_t(bmp[at]) | std::uint32_t(bmp[at + 1]) << 8 |
                   std::uint32_t(bmp[at + 2]) << 16 | std::uint32_t(bmp[at + 3]) << 24;
        };
        EXPECT_EQ(bmp[0], 'B');
        EXPECT_EQ(bmp[1], 'M');
        EXPECT_EQ(le(2), c.fileSize);
        // The pixels start at 64 although the 54 header bytes and the two colours end at 62, so
        // two bytes lie unused between them.
        EXPECT_EQ(le(10), 64u);
        EXPECT_EQ(le(18), c.width);
        EXPECT_EQ(le(22), c.storedRows);
        EXPECT_EQ(le(34), c.fileSize - 64);
        EXPECT_EQ(Bytes(bmp.begin() + 54, bmp.begin() + 62),
                  (Bytes{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0}));
        // The leftmost pixel is the lowest bit in the reply but the highest in a bitmap, so 0x01
        // turns into 0x80. Rows are stored bottom up, which puts the top row last: 64 + 63 * 16 =
        // 1072.
        EXPECT_EQ(bmp[c.firstPixelAt], 0x80);
        // A single non-zero byte shows that the added rows and padding are blank and that no other
        // pixel was set.
        EXPECT_EQ(std::count_if(bmp.begin() + 64, bmp.end(), [](auto b) { return b != 0; }), 1);
    }
}

TEST_F(UpdateRun, AChosenInterfaceNarrowsScansAndReplies)
{
    m_Socket->SetInterfaces({{0xC6120001u, 0xFFFFFF00u}, {0xC6130001u, 0xFFFFFF00u}});
    // Choosing one interface leaves its broadcast address as the only scan target and also filters
    // replies: kDevice belongs to the first network and gets no pool entry, while 0xC6130009 is in
    // the chosen one.
    m_Socket->BindToInterface(0xC6130001u, 0xC61300FFu);
    EXPECT_EQ(m_Socket->GetBroadcasts(), (std::vector<std::uint32_t>{0xC61300FFu}));
    m_Socket->HandleDatagram(InfoReply(), kDevice);
    EXPECT_EQ(m_Pool->GetCount(), 0u) << "a reply from the other network";
    m_Socket->HandleDatagram(InfoReply(), 0xC6130009u);
    EXPECT_EQ(m_Pool->GetCount(), 1u);
    // The choice outlives a refresh that finds the same interfaces.
    m_Socket->SetInterfaces({{0xC6120001u, 0xFFFFFF00u}, {0xC6130001u, 0xFFFFFF00u}});
    EXPECT_EQ(m_Socket->GetBroadcasts().size(), 1u);
}
} // namespace update_run_test
