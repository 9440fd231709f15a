// The updater's socket against the simulated device on a second lab host: discovery fills the
// device list's row, identify, MAC and serial, and the screen image reach the device.
#include <gtest/gtest.h>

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

class UpdateSocketLab : public testing_support::WxGuiTest
{
protected:
    void SetUp() override
    {
        testing_support::WxGuiTest::SetUp();
        if (IsSkipped())
            return;
        if (!m_Lab.Available())
            GTEST_SKIP() << m_Lab.WhyUnavailable();
    }
    std::string State(const std::string& key) const
    {
        const std::string text = testing_support::ReadFileText(m_Dir.File("state.txt"));
        const std::size_t at = text.find(key + "=");
        if (at == std::string::npos)
            return {};
        const std::size_t end = text.find('\n', at);
        return text.substr(at + key.size() + 1, end - at - key.size() - 1);
    }
    Lab m_Lab{2};
    testing_support::TempDir m_Dir;
};

TEST_F(UpdateSocketLab, DiscoveryFillsARowAndRequestsReachTheDevice)
{
    const std::string sim = testing_support::BinaryDir() + "/bin/tessra-nodesim";
    m_Lab.Spawn(2, sim + " --model updater --name 'Lab Device' --serial 0x8000 --platform 7"
                         " --firmware V1.4 --address " + Lab::AddressText(2) + " --state " +
                       m_Dir.File("state.txt") + " 2>" + m_Dir.File("sim.log"));
    flashwick_test::DevicePool pool;
    std::unique_ptr<kbUpdateSocket> socket;
    ASSERT_TRUE(m_Lab.RunInHost(1, [&] {
        socket = std::make_unique<kbUpdateSocket>();
        ASSERT_TRUE(socket->IsOpen()) << socket->OpenError();
        EXPECT_TRUE(socket->RefreshInterfaces());
    }));
    ASSERT_TRUE(socket->IsOpen());
    ASSERT_EQ(socket->GetBroadcasts(), (std::vector<std::uint32_t>{Lab::Broadcast()}));

    auto* frame = new wxFrame(nullptr, wxID_ANY, "Network Firmware Update", wxDefaultPosition,
                              wxSize(800, 300));
    auto* list = new kbFilterList(frame, wxID_ANY, &*pool, nullptr, "Devices");
    kbUpdateDevice::FillImageList(list->GetSmallImages());
    {
        kbUpdateDevice columns;
        list->SetColumnsFromObject(&columns);
    }
    frame->Show();

    // The device may still be starting: the burst goes again until it answers.
    kbUpdateDevice* device = nullptr;
    for (int attempt = 0; attempt < 20 && device == nullptr; ++attempt)
    {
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
    ASSERT_TRUE(testing_support::PumpUntil([&] { return list->FindRow(device) >= 0; }, 2000));
    const long row = list->FindRow(device);
    EXPECT_EQ(list->m_List->GetItemText(row, 0), "Lab Device");
    EXPECT_EQ(list->m_List->GetItemText(row, 1), "V1.4");
    EXPECT_EQ(list->m_List->GetItemText(row, 2), Lab::AddressText(2));
    EXPECT_EQ(list->m_List->GetItemText(row, 3), "32768");
    EXPECT_EQ(list->m_List->GetItemText(row, 4), "7");
    wxListItem cell;
    cell.SetId(row);
    cell.SetColumn(2);
    cell.SetMask(wxLIST_MASK_IMAGE);
    list->m_List->GetItem(cell);
    EXPECT_EQ(cell.GetImage(), kbUpdateDevice::BlankImage);
    EXPECT_EQ(device->m_ConfiguredAddress, Lab::Address(2));
    EXPECT_EQ(device->m_ConfiguredMask, 0xFFFFFF00u);
    testing_support::SaveScreenshot("flashwick_lab_device_row", frame);

    device->SetSelected(true, false);
    ASSERT_TRUE(socket->SendIdentify());
    EXPECT_TRUE(testing_support::PumpUntil([&] { return State("identify") == "1"; }, 3000))
        << testing_support::ReadFileText(m_Dir.File("state.txt"));

    ASSERT_TRUE(socket->SendMacAndSerial(device, {0x00, 0x1B, 0xC5, 0x07, 0x00, 0x2A}, 42));
    EXPECT_TRUE(testing_support::PumpUntil([&] { return State("serial") == "42"; }, 3000));
    EXPECT_EQ(State("mac"), "00:1b:c5:07:00:2a");

    socket->SendScreenRequest(Lab::Address(2));
    std::vector<std::uint8_t> buffer(kbUpdate::MaxDatagram);
    std::size_t n = 0;
    std::uint32_t sender = 0;
    // Skip the 0x0081 that confirmed the MAC.
    testing_support::PumpUntil(
        [&] {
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

    frame->Destroy();
    testing_support::PumpEvents(50);
    socket.reset();
}
} // namespace
