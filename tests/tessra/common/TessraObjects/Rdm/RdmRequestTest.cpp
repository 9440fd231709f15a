// The bytes of the requests a device queues: layout, lengths, sub-device, limits.
#include <deque>

#include <gtest/gtest.h>

#include "Protocol/tsRdmMessage.h"
#include "RdmResponder.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "TessraObjects/Rdm/tsRdmRequestQueue.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_rdm_request_test
{

namespace
{
using rdm_test::Bytes;
// Six different bytes, so a destination copied in reverse or one place off cannot compare equal.
constexpr tsRdmUid Uid{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};

// Each test gets a device of its own, so queue contents, property values and the online state set
// by one test never reach the next. The exact counts below depend on the queue being empty when
// SetUp ends.
class RdmRequest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing_support::EnsureWxBase();
        m_Device.SetUid(Uid);
        // Let the first refresh request go so that only the test's own are queued.
        m_Device.Engine().PopNextRequest();
    }
    tsRdmDevice m_Device;
};
} // namespace

// All cases share one device: each queues a single request and pops it again, so the count of 1
// also shows that the case before left nothing behind.
TEST_F(RdmRequest, GoldenBytes)
{
    struct Case
    {
        const char* what;
        int subDevice;
        std::uint8_t commandClass;
        std::uint16_t pid;
        Bytes data;
        // In order: sub-START code, message length, sub-device high and low byte, command class,
        // PID high and low byte, data length. The message length is 24 plus the data size, because
        // it counts the START code that is not stored in the request: 1 + 23 header bytes + 2 data
        // bytes gives 26.
        Bytes expectedHead; ///< bytes 0-1 and 17-22
    };
    const Case cases[] = {
        {"GET without data", 0, 0x20, 0x0060, {}, {0x01, 24, 0x00, 0x00, 0x20, 0x00, 0x60, 0}},
        {"SET DMX_START_ADDRESS 1", 0, 0x30, 0x00F0, {0x00, 0x01},
         {0x01, 26, 0x00, 0x00, 0x30, 0x00, 0xF0, 2}},
        {"sub-device 3", 3, 0x20, 0x0082, {}, {0x01, 24, 0x00, 0x03, 0x20, 0x00, 0x82, 0}},
        {"231 data bytes fit", 0, 0x30, 0x8001, Bytes(231, 0xAB),
         {0x01, 255, 0x00, 0x00, 0x30, 0x80, 0x01, 231}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Set on every pass, since the sub-device belongs to the engine and not to the call: after
        // the case with 3 the last one needs 0 again.
        m_Device.Engine().SetExpectedSubDevice(c.subDevice);
        if (c.commandClass == 0x20)
        {
            m_Device.Engine().SendGetCommand(c.pid, c.data.data(), c.data.size());
        }
        else
        {
            m_Device.Engine().SendSetCommand(c.pid, c.data.data(), c.data.size());
        }
        // Fatal on purpose, because the next line dereferences what the pop returns.
        ASSERT_EQ(1u, m_Device.Engine().GetQueuedCount());
        const tsRdmRequest r = *m_Device.Engine().PopNextRequest();
        const Bytes head{r[0], r[1], r[17], r[18], r[19], r[20], r[21], r[22]};
        EXPECT_EQ(c.expectedHead, head);
        EXPECT_TRUE(std::equal(Uid.begin(), Uid.end(), r.begin() + 2)) << "destination";
        EXPECT_TRUE(std::all_of(r.begin() + 8, r.begin() + 17, [](auto b) { return b == 0; }))
            << "source UID, transaction, port and message count stay zero";
        EXPECT_TRUE(std::equal(c.data.begin(), c.data.end(), r.begin() + 23));
        // A request has a fixed size whatever its data, so the rest behind the data must be zero:
        // from byte 23 without data, from byte 254 with 231 data bytes.
        EXPECT_TRUE(std::all_of(r.begin() + 23 + static_cast<long>(c.data.size()), r.end(),
                                [](auto b) { return b == 0; }));
    }
}

TEST_F(RdmRequest, OversizedDataAndOfflineDevicesQueueNothing)
{
    // 24 + 232 is 256, one more than the length byte can hold.
    const Bytes big(232, 0x11);
    m_Device.Engine().SendSetCommand(0x8001, big.data(), big.size());
    EXPECT_EQ(0u, m_Device.Engine().GetQueuedCount())
        << "232 data bytes do not fit the length byte";
    // The same GET is queued in GoldenBytes, so the changed communication state is what stops it
    // here.
    m_Device.Engine().SetBadCommunication();
    m_Device.Engine().SendGetCommand(0x0060);
    EXPECT_EQ(0u, m_Device.Engine().GetQueuedCount()) << "only an Online device asks";
}

// Storing the value queues nothing by itself. OnPropertyChanged, called with the same name
// afterwards, reads the property and queues the SET, so the two calls must keep this order.
TEST_F(RdmRequest, PropertyChangesSendTheirSet)
{
    struct Case
    {
        const char* property;
        wxVariant value;
        // Not compared when data is empty.
        std::uint16_t pid;
        Bytes data; ///< empty: nothing sent
    };
    // The address goes out as two bytes, high byte first, so 17 becomes 0x00 0x11, while the
    // switch and the modes take one byte. Labels are cut to 32 bytes of UTF-8, not 32 characters:
    // 31 letters plus a two-byte one make 33, so 31 bytes are sent.
    const Case cases[] = {
        {"InfoAddress", wxVariant(17L), 0x00F0, {0x00, 0x11}},
        {"InfoAddress", wxVariant(0L), 0, {}},
        {"GenericLabel", wxVariant("ABCDEFGHIJ"), 0x0082, rdm_test::Ascii("ABCDEFGHIJ")},
        {"GenericLabel", wxVariant(wxString::FromUTF8("T\xC3\xBCr")), 0x0082,
         {'T', 0xC3, 0xBC, 'r'}},
        // 31 letters and a two-byte one: the cut falls before it, not inside it.
        {"GenericLabel",
         wxVariant(wxString::FromUTF8("0123456789012345678901234567890\xC3\xA9xyz")), 0x0082,
         rdm_test::Ascii("0123456789012345678901234567890")},
        {"ConfigurationPan Invert", wxVariant(true), 0x0600, {1}},
        {"LampLamp On Mode", wxVariant(2L), 0x0404, {2}},
        {"InfoIdentify Mode", wxVariant(255L), 0x1040, {255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.property << "=" << c.value.MakeString());
        kbProperty* property = m_Device.FindProperty(c.property);
        ASSERT_NE(nullptr, property);
        property->SetValueFromVariant(c.value);
        m_Device.OnPropertyChanged(c.property);
        if (c.data.empty())
        {
            EXPECT_EQ(0u, m_Device.Engine().GetQueuedCount());
            continue;
        }
        ASSERT_EQ(1u, m_Device.Engine().GetQueuedCount());
        const tsRdmRequest r = *m_Device.Engine().PopNextRequest();
        EXPECT_EQ(0x30, r[19]);
        EXPECT_EQ(c.pid, RdmU16(r, 20));
        // The range ends at the request's own data length, so a wrong length fails here as well as
        // a wrong byte.
        EXPECT_EQ(Bytes(r.begin() + 23, r.begin() + 23 + r[22]), c.data);
    }
}

TEST_F(RdmRequest, ModeChangeHoldsTheRefreshBehindAFiveSecondDelay)
{
    m_Device.FindProperty("InfoMode")->SetValueFromVariant(wxVariant(2L));
    m_Device.OnPropertyChanged("InfoMode");
    // Read without popping, so both entries can be seen in their order. The delay is an entry of
    // the same type in the same queue, told apart by IsRdmDelayEntry.
    const std::vector<tsRdmRequest> queued = m_Device.Engine().GetQueuedRequests();
    ASSERT_EQ(2u, queued.size());
    EXPECT_EQ(0x00E0, RdmU16(queued[0], 20));
    EXPECT_TRUE(IsRdmDelayEntry(queued[1]));
    EXPECT_EQ(5000, GetRdmDelay(queued[1]));
    EXPECT_EQ(1, m_Device.Engine().GetRefreshStage());
}

TEST_F(RdmRequest, SetParameterFromTextSendsOnlyChanges)
{
    // Only the stored value changes, as OnPropertyChanged is not called. The text "17" then equals
    // it and "18" does not.
    m_Device.FindProperty("InfoAddress")->SetValueFromVariant(wxVariant(17L));
    EXPECT_FALSE(m_Device.Engine().SetParameterFromText(0x00F0, "17"));
    EXPECT_EQ(0u, m_Device.Engine().GetQueuedCount());
    EXPECT_TRUE(m_Device.Engine().SetParameterFromText(0x00F0, "18"));
    EXPECT_FALSE(m_Device.Engine().SetParameterFromText(0x0120, "1")) << "not a settable parameter";
    EXPECT_FALSE(m_Device.Engine().SetParameterFromText(0x8001, "1")) << "no library description";
    EXPECT_FALSE(m_Device.Engine().SetParameterFromText(0x0501, "x")) << "not a number";
    // A count of 1 also proves that the three refused calls after "18" queued nothing.
    ASSERT_EQ(1u, m_Device.Engine().GetQueuedCount());
    const tsRdmRequest r = *m_Device.Engine().PopNextRequest();
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ((Bytes{0x00, 0x12}), Bytes(r.begin() + 23, r.begin() + 25));
}

TEST_F(RdmRequest, AFullQueueTakesNoMoreAndARefusedRequestLeavesNoEntry)
{
    // Identical requests are not merged: each of the 512 takes a place.
    for (int i = 0; i < 512; ++i)
    {
        m_Device.Engine().SendGetCommand(0x0060);
    }
    ASSERT_EQ(512u, m_Device.Engine().GetQueuedCount());
    m_Device.Engine().SendGetCommand(0x0082);
    EXPECT_EQ(512u, m_Device.Engine().GetQueuedCount()) << "the 513th";
    m_Device.Engine().ClearRequests();
    const std::vector<std::uint8_t> tooLong(232, 0);
    // The refused SET sits between two accepted GETs, so a leftover entry would show as a third
    // one or push 0x0081 out of second place.
    m_Device.Engine().SendGetCommand(0x0080);
    m_Device.Engine().SendSetCommand(0x0082, tooLong.data(), tooLong.size());
    m_Device.Engine().SendGetCommand(0x0081);
    const std::vector<tsRdmRequest> queued = m_Device.Engine().GetQueuedRequests();
    ASSERT_EQ(2u, queued.size());
    EXPECT_EQ(0x0080, RdmU16(queued[0], tsRdm::OffsetPid));
    EXPECT_EQ(0x0081, RdmU16(queued[1], tsRdm::OffsetPid));
    EXPECT_EQ(0, queued[1][tsRdm::OffsetData]) << "a slot is made afresh, not the refused one's bytes";
}

// Every operation is done on the ring and on a std::deque, and the two are compared at each check.
TEST(RdmRequestQueue, KeepsTheOrderOfADequeThroughGrowthAndWrapping)
{
    // Back and front pushes, pops and clears in a mix that wraps the ring and grows it twice
    // (8, 16, 32 slots) with the head in the middle.
    tsRdmRequestQueue queue;
    std::deque<tsRdmRequest> model;
    // The number runs only to 52, so the first byte alone tells the requests apart.
    const auto request = [](int n)
    {
        tsRdmRequest r{};
        r[0] = static_cast<std::uint8_t>(n);
        r[tsRdm::MessageBytes - 1] = static_cast<std::uint8_t>(n >> 8);
        return r;
    };
    int n = 0;
    // A failed ASSERT leaves only this lambda: the other comparisons are skipped, but the test
    // goes on.
    const auto check = [&](const char* when)
    {
        ASSERT_EQ(model.size(), queue.size()) << when;
        EXPECT_EQ(std::vector<tsRdmRequest>(model.begin(), model.end()), queue.ToVector()) << when;
        if (!model.empty())
        {
            EXPECT_EQ(model.front(), queue.front()) << when;
        }
    };
    // The checks in the rounds see 2, 7, 9, 20, 22 and 39 entries.
    for (int round = 0; round < 3; ++round)
    {
        for (int i = 0; i < 6; ++i)
        {
            // The number is raised here and reused in the next statement, so both containers get
            // the same request.
            queue.push_back(request(++n));
            model.push_back(request(n));
        }
        for (int i = 0; i < 4; ++i)
        {
            queue.pop_front();
            model.pop_front();
        }
        check("after the pops");
        for (int i = 0; i < 5 + round * 6; ++i)
        {
            if (i % 3 == 0)
            {
                queue.push_front(request(++n));
                model.push_front(request(n));
            }
            else
            {
                // PushBack returns the new slot itself, to be filled in place, where push_back
                // takes a finished request.
                queue.PushBack() = request(++n);
                model.push_back(request(n));
            }
        }
        check("after the growth");
    }
    while (!model.empty())
    {
        queue.pop_front();
        model.pop_front();
    }
    check("emptied");
    queue.push_front(request(++n));
    model.push_front(request(n));
    check("after emptying");
    queue.clear();
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(tsRdmRequest{}, queue.PushBack()) << "a new slot is zeroed";
}

TEST(RdmFrame, ChecksumCoversStartCodeAndMessage)
{
    tsRdmRequest r{};
    ASSERT_TRUE(BuildRdmRequest(r, Uid, 0, 0x30, 0x00F0, Bytes{0x00, 0x01}));
    const std::vector<std::uint8_t> frame = FrameRdmRequest(r);
    ASSERT_EQ(26u + 2u, frame.size()) << "START code, 25 message bytes, checksum";
    EXPECT_EQ(0xCC, frame[0]);
    // With the bytes not set here at zero, the sum is 1140, or 0x0474, and the frame ends in 0x04
    // 0x74, high byte first.
    unsigned sum = 0;
    for (std::size_t i = 0; i < 26; ++i)
    {
        sum += frame[i];
    }
    EXPECT_EQ(sum & 0xFFFF, (frame[26] << 8) | frame[27]);
}

} // namespace objects_rdm_request_test
