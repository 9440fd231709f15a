// The updater's socket against the simulated device on a second lab host: discovery fills the
// device list's row, identify, MAC and serial, and the screen image reach the device.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include <wx/frame.h>
#include <wx/listctrl.h>

#include "List/kbBaseListPropertyGrid.h"
#include "List/kbFilterList.h"
#include "flashwick/NetworkUpdate/FlashwickTestKit.h"
#include "support/Lab.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"

namespace
{
using testing_support::Lab;

// Both a GUI and a lab with two hosts are needed here. Where either is missing the tests are
// skipped, not failed.
class UpdateSocketLab : public testing_support::WxGuiTest
{
protected:
    void SetUp() override
    {
        // The base set-up may itself skip, and a skip there returns only from the base function.
        // The IsSkipped check below is what stops this one from going on to the lab.
        testing_support::WxGuiTest::SetUp();
        if (IsSkipped())
            return;
        if (!m_Lab.Available())
            GTEST_SKIP() << m_Lab.WhyUnavailable();
    }
    // Reads the state file afresh on each call, so it can be polled while the simulator rewrites
    // it. The answer is what stands between "key=" and the end of that line, and an absent key
    // gives an empty string: in "identify=1" the key is 8 long, so the value starts at 9.
    std::string State(const std::string& key) const
    {
        const std::string text = testing_support::ReadFileText(m_Dir.File("state.txt"));
        const std::size_t at = text.find(key + "=");
        if (at == std::string::npos)
            return {};
        // A last line without a newline gives npos here. The count below then exceeds what is left
        // of the text, and substr cuts it at the end.
        const std::size_t end = text.find('\n', at);
        return text.substr(at + key.size() + 1, end - at - key.size() - 1);
    }
    Lab m_Lab{2};
    testing_support::TempDir m_Dir;
};

TEST_F(UpdateSocketLab, DiscoveryFillsARowAndRequestsReachTheDevice)
{
    const std::string sim = testing_support::BinaryDir() + "/bin/tessra-nodesim";
    // The simulator runs on host 2, but its state file and log lie in the test's own directory, so
    // results are read from disk and not over the network under test.
    m_Lab.Spawn(2, sim + " --model updater --name 'Lab Device' --serial 0x8000 --platform 7"
                         " --firmware V1.4 --address " + Lab::AddressText(2) + " --state " +
                       m_Dir.File("state.txt") + " 2>" + m_Dir.File("sim.log"));
    flashwick_test::DevicePool pool;
    std::unique_ptr<kbUpdateSocket> socket;
    // Construction and the interface lookup must run on host 1, so that the socket and its
    // broadcast targets belong to that side of the lab. The later calls are made outside RunInHost
    // and use the socket opened here.
    ASSERT_TRUE(m_Lab.RunInHost(1, [&] {
        socket = std::make_unique<kbUpdateSocket>();
        ASSERT_TRUE(socket->IsOpen()) << socket->OpenError();
        EXPECT_TRUE(socket->RefreshInterfaces());
    }));
    // A fatal assertion inside the lambda leaves only the lambda, so openness is checked again
    // before the test goes on.
    ASSERT_TRUE(socket->IsOpen());
    ASSERT_EQ(socket->GetBroadcasts(), (std::vector<std::uint32_t>{Lab::Broadcast()}));

    auto* frame = new wxFrame(nullptr, wxID_ANY, "Network Firmware Update", wxDefaultPosition,
                              wxSize(800, 300));
    auto* list = new kbFilterList(frame, wxID_ANY, &*pool, nullptr, "Devices");
    kbUpdateDevice::FillImageList(list->GetSmallImages());
    {
        // A short-lived device serves as the pattern for the columns and is gone before the
        // discovery starts.
        kbUpdateDevice columns;
        list->SetColumnsFromObject(&columns);
    }
    frame->Show();

    // The device may still be starting: the burst goes again until it answers.
    kbUpdateDevice* device = nullptr;
    for (int attempt = 0; attempt < 20 && device == nullptr; ++attempt)
    {
        // Twenty rounds of up to 500 ms give the simulator about ten seconds to come up.
        socket->SendInfoBurst();
        testing_support::PumpUntil(
            [&] {
                socket->ReceivePending();
                device = FindDeviceByIp(Lab::Address(2));
                return device != nullptr;
            },
            500);
    }
    ASSERT_NE(device, nullptr) << testing_support::ReadFileText(m_Dir.File("sim.log"));
    // The record exists as soon as the reply is handled, while its row may need further events, so
    // the row is awaited separately.
    ASSERT_TRUE(testing_support::PumpUntil([&] { return list->FindRow(device) >= 0; }, 2000));
    const long row = list->FindRow(device);
    EXPECT_EQ(list->m_List->GetItemText(row, 0), "Lab Device");
    EXPECT_EQ(list->m_List->GetItemText(row, 1), "V1.4");
    EXPECT_EQ(list->m_List->GetItemText(row, 2), Lab::AddressText(2));
    // 0x8000 from the command line is 32768: a serial number with its top bit set must be shown as
    // unsigned.
    EXPECT_EQ(list->m_List->GetItemText(row, 3), "32768");
    EXPECT_EQ(list->m_List->GetItemText(row, 4), "7");
    wxListItem cell;
    cell.SetId(row);
    cell.SetColumn(2);
    // GetItem fills in what the mask asks for, so without this the image index would not be
    // fetched. Column 2 is the address column, where a blank image means the device is reachable.
    cell.SetMask(wxLIST_MASK_IMAGE);
    list->m_List->GetItem(cell);
    EXPECT_EQ(cell.GetImage(), kbUpdateDevice::BlankImage);
    EXPECT_EQ(device->m_ConfiguredAddress, Lab::Address(2));
    EXPECT_EQ(device->m_ConfiguredMask, 0xFFFFFF00u);
    frame->Layout();
    frame->Refresh();
    testing_support::PumpEvents(300);
    testing_support::SaveScreenshot("flashwick_lab_device_row", frame);

    // Identify goes to selected devices, so the device has to be selected before the call.
    device->SetSelected(true, false);
    ASSERT_TRUE(socket->SendIdentify());
    // The device's own state file is asked, which proves that the request arrived and not merely
    // that it was sent.
    EXPECT_TRUE(testing_support::PumpUntil([&] { return State("identify") == "1"; }, 3000))
        << testing_support::ReadFileText(m_Dir.File("state.txt"));

    ASSERT_TRUE(socket->SendMacAndSerial(device, {0x00, 0x1B, 0xC5, 0x07, 0x00, 0x2A}, 42));
    EXPECT_TRUE(testing_support::PumpUntil([&] { return State("serial") == "42"; }, 3000));
    // No second wait is needed: the MAC and the serial number travel in one datagram, and the
    // serial number has been seen already.
    EXPECT_EQ(State("mac"), "00:1b:c5:07:00:2a");

    socket->SendScreenRequest(Lab::Address(2));
    std::vector<std::uint8_t> buffer(kbUpdate::MaxDatagram);
    std::size_t n = 0;
    std::uint32_t sender = 0;
    // Skip the 0x0081 that confirmed the MAC.
    testing_support::PumpUntil(
        [&] {
            // The count, the sender and the buffer outlive the lambda and keep the last datagram
            // read, so the one that ended the wait is parsed below. After a timeout the parse has
            // no screen reply to work on and the assertion there fails.
            n = socket->ReceiveFrom(buffer.data(), buffer.size(), sender);
            return n != 0 && kbUpdate::ReplyCommand(std::span(buffer.data(), n)) ==
                                 kbUpdate::ScreenReply;
        },
        3000);
    const auto screen = kbUpdate::ParseScreenReply(std::span(buffer.data(), n));
    ASSERT_TRUE(screen);
    EXPECT_EQ(sender, Lab::Address(2));
    EXPECT_EQ(screen->width, 128);
    EXPECT_EQ(screen->height, 64);

    // Destroy defers the deletion of a frame to the event loop. Pumping here lets the list go
    // while the pool it shows still exists.
    frame->Destroy();
    testing_support::PumpEvents(300);
    socket.reset();
}

// A transfer by hand against a device that answers its erase late and loses block 3: the
// answers come as the device's options say, its state file shows what arrived, and its next
// info reply puts "No firmware" into the row.
TEST_F(UpdateSocketLab, FaultsOfTheSimulatedDevice)
{
    const std::string sim = testing_support::BinaryDir() + "/bin/tessra-nodesim";
    // The erase answer is held back by 1500 ms and block 3 is lost. The waits and offsets further
    // down are chosen to fit these two options.
    m_Lab.Spawn(2, sim + " --model updater --name Faulty --lost-block 3 --erase-delay 1500"
                         " --address " + Lab::AddressText(2) + " --state " +
                       m_Dir.File("state.txt") + " --image " + m_Dir.File("image.bin") + " 2>" +
                       m_Dir.File("sim.log"));
    flashwick_test::DevicePool pool;
    std::unique_ptr<kbUpdateSocket> socket;
    ASSERT_TRUE(m_Lab.RunInHost(1, [&] { socket = std::make_unique<kbUpdateSocket>(); }));
    ASSERT_TRUE(socket->IsOpen()) << socket->OpenError();
    flashwick_test::Bytes image(1000);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(i * 7 + 3);
    // These replace the pattern's first two values, 3 and 10. No descramble key is set in this
    // test, so the file has to be accepted as it stands.
    image[0] = 0x55, image[1] = 0xAA;
    const std::string path = m_Dir.File("image.dfu");
    testing_support::WriteFileText(path, std::string(image.begin(), image.end()));
    socket->SetFileChooser([&](wxWindow*, const wxString&) { return wxString(path); });
    ASSERT_TRUE(socket->LoadFirmware());
    // A successful load leaves the state at NextDevice, in which info replies are ignored. Idle
    // lets the reply at the end through, while the loaded image stays available to SendErase and
    // SendBlock.
    socket->SetState(kbUpdateSocket::Idle);

    const std::uint32_t device = Lab::Address(2);
    std::vector<std::uint8_t> buffer(kbUpdate::MaxDatagram);
    // The milliseconds until an answer of command came, -1 when none came within ms.
    auto answer = [&](std::uint16_t command, int ms) {
        // Reads straight from the socket, past the device records, and discards whatever is from
        // another sender or has another command. An answer that came earlier and was not read yet
        // also counts.
        const auto start = std::chrono::steady_clock::now();
        std::uint32_t sender = 0;
        const bool got = testing_support::PumpUntil(
            [&] {
                const std::size_t n = socket->ReceiveFrom(buffer.data(), buffer.size(), sender);
                return n != 0 && sender == device &&
                       kbUpdate::ReplyCommand(std::span(buffer.data(), n)) == command;
            },
            ms);
        return got ? static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now() - start)
                                          .count())
                   : -1;
    };
    int connected = -1;
    for (int attempt = 0; attempt < 20 && connected < 0; ++attempt)
    {
        socket->SendConnect(device);
        connected = answer(kbUpdate::ConnectAccepted, 500);
    }
    ASSERT_GE(connected, 0) << testing_support::ReadFileText(m_Dir.File("sim.log"));
    socket->SendErase(device);
    // The first wait ends 500 ms before the delayed answer is due and must fail. The second one
    // starts from there and catches it.
    EXPECT_EQ(answer(kbUpdate::EraseDone, 1000), -1); // not yet
    EXPECT_GE(answer(kbUpdate::EraseDone, 3000), 0);
    for (std::size_t offset = 0; offset < image.size(); offset += 256)
    {
        // Block numbers start at 2, so offset 256 is block 3, the lost one. Its acceptance is
        // still expected, which means that the loss shows only in the state and image files.
        socket->SendBlock(device, offset);
        EXPECT_GE(answer(kbUpdate::BlockAccepted, 2000), 0) << offset;
    }
    socket->SendDisconnect(device);
    EXPECT_GE(answer(kbUpdate::DisconnectAccepted, 2000), 0);
    EXPECT_TRUE(testing_support::PumpUntil([&] { return State("state") == "broken"; }, 2000));
    // Four blocks of 256 bytes make 1024, although the image has 1000: the last block is padded.
    EXPECT_EQ(State("bytes"), "1024");

    const std::string text = testing_support::ReadFileText(m_Dir.File("image.bin"));
    const flashwick_test::Bytes kept(text.begin(), text.end());
    ASSERT_EQ(kept.size(), 1024u);
    // Block by block: 0 to 255 arrived, 256 to 511 are the lost block and read as zeros, 512 to
    // 999 arrived, and the last 24 bytes are padding.
    EXPECT_TRUE(std::equal(image.begin(), image.begin() + 256, kept.begin()));
    EXPECT_TRUE(std::all_of(kept.begin() + 256, kept.begin() + 512,
                            [](std::uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::equal(image.begin() + 512, image.end(), kept.begin() + 512));
    EXPECT_TRUE(std::all_of(kept.begin() + 1000, kept.end(), [](std::uint8_t b) { return b == 0; }));

    // The device was never discovered in this test, so its record is created by this one reply,
    // after the broken transfer.
    socket->SendInfoRequest(device);
    EXPECT_TRUE(testing_support::PumpUntil(
        [&] {
            socket->ReceivePending();
            return FindDeviceByIp(device) != nullptr;
        },
        3000));
    ASSERT_NE(FindDeviceByIp(device), nullptr);
    EXPECT_EQ(FindDeviceByIp(device)->m_Firmware.GetValue(), "No firmware");
    EXPECT_EQ(FindDeviceByIp(device)->m_Name.GetValue(), "Faulty");
    socket.reset();
}
} // namespace
