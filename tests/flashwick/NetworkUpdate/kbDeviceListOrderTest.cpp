// The device list as the updater's window builds it: sorted by Name before any device
// answers, so devices take their sorted row whatever order their replies come in (plain texts
// sort in reverse character order, as every text column of the tool set does).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/frame.h>

#include "List/kbBaseListPropertyGrid.h"
#include "List/kbFilterList.h"
#include "Update/kbUpdateCodec.h"
#include "flashwick/NetworkUpdate/FlashwickTestKit.h"
#include "support/WxTest.h"

namespace device_list_order_test
{
class DeviceListOrder : public testing_support::WxGuiTest
{
};

TEST_F(DeviceListOrder, RepliesTakeTheirSortedRow)
{
    if (IsSkipped())
        return;
    flashwick_test::DevicePool pool;
    flashwick_test::FakeSocket socket;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Devices", wxDefaultPosition, wxSize(600, 300));
    auto* list = new kbFilterList(frame, wxID_ANY, &*pool, nullptr, "Devices");
    {
        kbUpdateDevice columns;
        list->SetColumnsFromObject(&columns);
    }
    list->m_List->Sort(0, true);
    frame->Show();

    const auto reply = [&](std::uint32_t address, const std::string& name) {
        kbUpdate::InfoReplyFields fields;
        fields.name = name;
        fields.serial = static_cast<std::uint16_t>(address & 0xFF);
        fields.platform = 7;
        fields.firmware = "V1.0";
        socket->UpdateDevice(address, fields);
    };
    const auto names = [&] {
        std::vector<std::string> shown;
        for (long row = 0; row < list->m_List->GetItemCount(); ++row)
            shown.push_back(list->m_List->GetItemText(row, 0).ToStdString());
        return shown;
    };
    reply(0xC6120005, "Charlie");
    reply(0xC6120003, "Alpha");
    reply(0xC6120004, "Bravo");
    testing_support::PumpUntil([&] { return list->m_List->GetItemCount() == 3; }, 2000);
    EXPECT_EQ(names(), (std::vector<std::string>{"Charlie", "Bravo", "Alpha"}));

    frame->Destroy();
}
} // namespace device_list_order_test
