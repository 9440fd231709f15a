/*
 * Tests the dialog for IP settings: first its parser from dotted text to a number, then the dialog
 * itself on a wx frame. Two byte orders meet here. The constructor takes addresses with the first
 * octet highest, while the parser and the getters return it lowest.
 */
#include "Update/kbIpSettingsDialog.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>

#include "support/WxTest.h"

namespace
{
std::uint32_t TableOrder(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d)
{
    return std::uint32_t{a} | (std::uint32_t{b} << 8) | (std::uint32_t{c} << 16) |
           (std::uint32_t{d} << 24);
}

TEST(kbIpSettingsDialogText, TextToAddressCases)
{
    struct Case
    {
        const char* text;
        std::uint32_t expected;
    } cases[] = {
        {"192.168.1.20", TableOrder(192, 168, 1, 20)},
        {"192.168.1.20.", TableOrder(192, 168, 1, 20)}, // a trailing dot adds no part
        {"1..2.3", TableOrder(1, 0, 2, 3)},             // two dots: an empty part, 0
        {"192.168.1", 0},
        {"1.2.3.4.5", 0},
        {"1.2.3.256", 0},
        {"1.2.-3.4", 0},
        {"12abc.1.2.3", TableOrder(12, 1, 2, 3)},
        {" 10.+1.2.3", TableOrder(10, 1, 2, 3)},
        {"x.y.z.w", 0},
        {"0.0.0.0", 0},
        {"255.255.255.255", 0xFFFFFFFFu},
        {"99999999999999999999.1.1.1", 0},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kbIpSettingsDialog::TextToAddress(c.text), c.expected) << c.text;
}

class kbIpSettingsDialogTest : public testing_support::WxFrameTest
{
};

TEST_F(kbIpSettingsDialogTest, DynamicDisablesTheFieldsAndKeepsTheirTexts)
{
    // An address, mask and gateway of 0 open the dialog in mode 0, with its fields disabled.
    kbIpSettingsDialog zero(m_Frame, wxID_ANY, 0, 0, 0, "Configure IP Settings");
    EXPECT_EQ(zero.GetMode(), 0);
    for (auto* field : {zero.AddressField(), zero.MaskField(), zero.GatewayField()})
    {
        EXPECT_EQ(field->GetValue(), "0.0.0.0");
        EXPECT_FALSE(field->IsEnabled());
    }
    zero.Show();
    testing_support::PumpEvents(200);
    testing_support::SaveScreenshot("ip-settings-dynamic", &zero);
    zero.Hide();

    kbIpSettingsDialog dialog(m_Frame, wxID_ANY, 0xC0A80114u, 0xFFFFFF00u, 0xC0A80101u,
                              "Configure IP Settings");
    EXPECT_EQ(dialog.GetMode(), 1);
    EXPECT_EQ(dialog.AddressField()->GetValue(), "192.168.1.20");
    EXPECT_EQ(dialog.MaskField()->GetValue(), "255.255.255.0");
    EXPECT_TRUE(dialog.GatewayField()->IsEnabled());
    EXPECT_EQ(dialog.GetIpAddress(), TableOrder(192, 168, 1, 20));
    EXPECT_EQ(dialog.GetNetworkMask(), TableOrder(255, 255, 255, 0));
    EXPECT_EQ(dialog.GetGateway(), TableOrder(192, 168, 1, 1));
    dialog.Show();
    testing_support::PumpEvents(100);
    testing_support::SaveScreenshot("ip-settings-static", &dialog);

    // The user's click on "Dynamic" goes through the radio box's event.
    auto* box = wxDynamicCast(dialog.FindWindow(kbIpSettingsDialog::ModeId), wxRadioBox);
    ASSERT_NE(box, nullptr);
    // SetSelection sends no event in wx, so the test builds the radio box event and passes it to
    // the handler itself.
    box->SetSelection(0);
    wxCommandEvent click(wxEVT_RADIOBOX, kbIpSettingsDialog::ModeId);
    click.SetInt(0);
    click.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(click);
    EXPECT_FALSE(dialog.AddressField()->IsEnabled());
    EXPECT_FALSE(dialog.MaskField()->IsEnabled());
    // Disabling the field leaves its text in place, so switching to dynamic does not erase the
    // address.
    EXPECT_EQ(dialog.AddressField()->GetValue(), "192.168.1.20");
    dialog.Hide();
}
} // namespace
