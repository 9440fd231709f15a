// The section texts of the RDM control panel, built from what a device has read: usage and
// lamp counters by offered parameter, slot lines, status message prefixes.
#include <cstring>

#include <gtest/gtest.h>

#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "TessraObjects/Rdm/tsRdmLibDevice.h"
#include "tessra/common/TessraObjects/Rdm/RdmResponder.h"

namespace objects_rdm_device_texts_test
{
using namespace rdm_test;

namespace
{
constexpr tsRdmUid TextsUid{0x00, 0x70, 0, 0, 0, 9};

class RdmDeviceTextsTest : public ::testing::Test
{
protected:
    // Type records live in a global list and are shared by devices of one type, so a record left
    // by another test would bring its parameters and slots along.
    void SetUp() override { gRdmLibDeviceList.Clear(); }
    void TearDown() override { gRdmLibDeviceList.Clear(); }
    /// The device reads its type with the supported list given.
    tsRdmDevice& Typed(const std::vector<std::uint16_t>& pids)
    {
        // The order matters: the UID must match the answers, and DEVICE_INFO has to create the
        // type record before the supported list has a place to be stored.
        m_Device.SetUid(TextsUid);
        m_Device.Engine().HandleResponse(GetAck(TextsUid, 0x0060, DeviceInfo().Data()));
        Bytes list;
        for (std::uint16_t pid : pids)
        {
            // Parameter IDs travel high byte first, so 0x0402 is appended as 04 02.
            list.insert(list.end(),
                        {static_cast<std::uint8_t>(pid >> 8), static_cast<std::uint8_t>(pid)});
        }
        m_Device.Engine().HandleResponse(GetAck(TextsUid, 0x0050, list));
        return m_Device;
    }
    // As a member it outlives TearDown, so its destructor runs after the type list has been
    // cleared.
    tsRdmDevice m_Device;
};
} // namespace

TEST_F(RdmDeviceTextsTest, NoTypeRecordAndNoMessageGiveADash)
{
    // A device that has not answered DEVICE_INFO has nothing to summarise.
    EXPECT_EQ(m_Device.GetUsageText(), "-");
    EXPECT_EQ(m_Device.GetLampText(), "-");
    EXPECT_EQ(m_Device.GetSlotText(), "-");
    EXPECT_EQ(m_Device.GetStatusMessageText(), "-");
}

TEST_F(RdmDeviceTextsTest, CountersShowADashUntilAnsweredAndOnlyWhenOffered)
{
    // These two offer the device hours and the lamp strikes. Lamp hours and power cycles stay
    // unoffered, so their lines must be missing altogether rather than show a dash.
    tsRdmDevice& device = Typed({0x0400, 0x0402});
    EXPECT_EQ(device.GetUsageText(), "Device Hours: -         \n");
    EXPECT_EQ(device.GetLampText(), "Lamp Strikes: -         ");
    device.m_DeviceHours = 12;
    device.m_DevicePowerCycles = 3; // not offered: not shown
    // Zero is a real answer and must print as 0; only a counter not yet read shows the dash.
    device.m_LampStrikes = 0;
    EXPECT_EQ(device.GetUsageText(), "Device Hours: 12\n");
    EXPECT_EQ(device.GetLampText(), "Lamp Strikes: 0");
}

TEST_F(RdmDeviceTextsTest, SlotLinesUseTheDescriptionOrTheLabelAndDefaultsWhenOffered)
{
    tsRdmDevice& device = Typed({0x0120});
    tsRdmSlot dimmer;
    dimmer.description = "Dimmer";
    // The offset is left at its default and the line is numbered 1, since the text counts from
    // offset + 1.
    dimmer.defaultValue = 255;
    tsRdmSlot fine;
    fine.offset = 1;
    // With no description the text comes from the label ID, here Intensity, and slot type 1 adds
    // the word Fine.
    fine.slotLabelId = 0x0001;
    fine.slotType = 1;
    // A negative default stands for none: this slot gets no brackets even once 0x0122 is offered,
    // while 255 appears as (255).
    fine.defaultValue = -1;
    device.GetTypeRecord()->m_Slots = {dimmer, fine};
    EXPECT_EQ(device.GetSlotText(), "1:\tDimmer\n2:\tIntensity, Fine\n");
    device.GetTypeRecord()->m_SupportedParameters.push_back(0x0122);
    EXPECT_EQ(device.GetSlotText(), "1:\tDimmer (255)\n2:\tIntensity, Fine\n");
}

TEST_F(RdmDeviceTextsTest, StatusMessagesArePrefixedByTheirType)
{
    struct Case
    {
        std::uint8_t type;
        std::uint16_t id;
        const char* description;
        const char* text;
    };
    const Case cases[] = {
        {0x03, 0x0001, "Too hot", "Warning: Too hot"},
        {0x04, 0x8001, "", "Error: Unknow"},
        {0x02, 0x8000, "", "Advisory: Unknow"},
        {0x12, 0x8000, "", "Advisory Cleared: Unknow"},
        {0x13, 0x8000, "", "Warning Cleared: Unknow"},
        {0x14, 0x8000, "", "Error Cleared: Unknow"},
        {0x00, 0x8000, "", "Unknow"},
        {0x01, 0x8000, "", "-Unknow"},
    };
    for (const Case& c : cases)
    {
        m_Device.Engine().SetStatusMessage(c.type, c.id, 0, 0);
        // The copy writes no terminator and, for an empty description, nothing at all. Without
        // this fill the second case would still read Too hot from the first.
        m_Device.m_StatusDescription.fill(0);
        std::copy(c.description, c.description + std::strlen(c.description),
                  m_Device.m_StatusDescription.begin());
        EXPECT_EQ(m_Device.GetStatusMessageText(), c.text) << int(c.type);
    }
    m_Device.m_StatusDescription.fill(0);
    m_Device.Engine().SetStatusMessage(0x03, 0x0001, 0, 0);
    // With the description empty, a standard ID supplies its own text. Only the prefix and the
    // presence of something after it are checked, not the wording.
    EXPECT_TRUE(m_Device.GetStatusMessageText().StartsWith("Warning: "));
    EXPECT_GT(m_Device.GetStatusMessageText().length(), wxString("Warning: ").length())
        << "the message text of a standard ID";
}
} // namespace objects_rdm_device_texts_test
