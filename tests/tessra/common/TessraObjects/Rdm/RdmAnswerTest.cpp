// Answers handed to a device: the checks they pass first, and what each case stores.
#include <string>

#include <gtest/gtest.h>

#include "Object/kbObject.h"
#include "RdmDeviceFixture.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_rdm_answer_test
{

namespace
{
using namespace rdm_test;
constexpr tsRdmUid Uid{0x7F, 0xF0, 0x00, 0x00, 0x00, 0x09};

// The tests build raw answers and pass them in through Give. Typed brings the device to the point
// where it has a type record, which answers stored per type depend on.
class RdmAnswer : public DeviceTest
{
protected:
    RdmAnswer() : DeviceTest(Uid) {}
    /// The device has a type record it fills, with these supported parameters.
    void Typed(const std::vector<std::uint16_t>& supported, DeviceInfo info = DeviceInfo())
    {
        // Has to precede the parameter list, which is stored in the type record that DEVICE_INFO
        // provides.
        Give(GetAck(Uid, 0x0060, info.Data()));
        Bytes list;
        for (std::uint16_t pid : supported)
        {
            // PIDs travel high byte first: 0x00E1 becomes 0x00, 0xE1.
            list.push_back(static_cast<std::uint8_t>(pid >> 8));
            list.push_back(static_cast<std::uint8_t>(pid));
        }
        Give(GetAck(Uid, 0x0050, list));
    }
};
} // namespace

// The estimate counts tenths of a second, and the expected wait is two seconds longer: 0x000A is 1
// s and gives 3000 ms. 0x04B0 would give 122 s and is cut to 10000 ms.
TEST_F(RdmAnswer, AckTimerWaitsForQueuedMessages)
{
    struct Case
    {
        std::vector<std::uint16_t> estimates;
        int wait;
    };
    const Case cases[] = {
        {{0x000A}, 3000},
        {{0x04B0}, 10000}, // 122 s is past the longest wait
        {{0x000A, 0x0014}, 3000}, // a second, longer one keeps the shorter
        {{0x0014, 0x000A}, 3000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.estimates.front());
        // Called again by hand so that a case does not inherit the wait and count of the one
        // before.
        SetUp();
        for (std::uint16_t estimate : c.estimates)
        {
            Give(Answer(Uid, 0, tsRdm::GetCommandResponse, 0x0082, tsRdm::AckTimer, U16(estimate)));
        }
        EXPECT_EQ(c.wait, m_Device->Engine().GetQueuedMessageWait());
        // Each timer answer stands for one message to collect, even where it leaves the wait
        // unchanged.
        EXPECT_EQ(static_cast<int>(c.estimates.size()), m_Device->Engine().GetQueuedMessageCount());
    }
}

// A reason without a known text, such as 0x0010, is still reported, with nothing after the colon.
// GET and SET refusals read the same.
TEST_F(RdmAnswer, NackTextsAndTheRefreshMovingOn)
{
    struct Case
    {
        std::uint8_t commandClass;
        std::uint16_t reason;
        const char* text;
    };
    const Case cases[] = {
        {tsRdm::GetCommandResponse, 0x000A, "Received NACK Code 000A: Proxy Buffer Full\n"},
        {tsRdm::SetCommandResponse, 0x000A, "Received NACK Code 000A: Proxy Buffer Full\n"},
        {tsRdm::GetCommandResponse, 0x0000, "Received NACK Code 0000: Unknown PID\n"},
        {tsRdm::GetCommandResponse, 0x0010, "Received NACK Code 0010: \n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        m_Debug.clear();
        Give(Answer(Uid, 0, c.commandClass, 0x0082, tsRdm::NackReason, U16(c.reason)));
        EXPECT_TRUE(m_Debug.Contains(c.text)) << m_Debug;
    }
    // A refused DEVICE_INFO leaves a device without a type nothing to read: the refresh ends
    // and the device shows that it does not answer, rather than waiting in stage 3 for ever.
    SetUp();
    // This tick takes the new device into its refresh, so the refusal meets a device that is
    // waiting for DEVICE_INFO.
    m_Device->OnTick(50);
    ASSERT_EQ(2, m_Device->Engine().GetRefreshStage());
    Give(Answer(Uid, 0, tsRdm::GetCommandResponse, 0x0060, tsRdm::NackReason, U16(0)));
    EXPECT_EQ(0, m_Device->Engine().GetRefreshStage());
    EXPECT_EQ(tsRdmDevice::BadCommunication, m_Device->Engine().GetState());
    // Any other refusal leaves the stage where it is.
    m_Device->Engine().RequestRefresh();
    Give(Answer(Uid, 0, tsRdm::GetCommandResponse, 0x0082, tsRdm::NackReason, U16(0)));
    EXPECT_EQ(1, m_Device->Engine().GetRefreshStage());
}

// One record of the answer is kept: that of the root device 0 wherever it stands, otherwise the
// first one. With sub-devices 5 and 6 that is 0x0021.
TEST_F(RdmAnswer, StatusMessagesKeepTheRootsRecord)
{
    // A record has 2 + 1 + 2 + 2 + 2 = 9 bytes, so the 8 bytes of the last case hold no complete
    // one.
    const auto record = [](std::uint16_t sub, std::uint8_t type, std::uint16_t id)
    { return Join({U16(sub), {type}, U16(id), U16(1), U16(2)}); };
    struct Case
    {
        const char* what;
        Bytes data;
        bool stored;
        std::uint16_t id;
    };
    const Case cases[] = {
        {"sub-device 5, then the root", Join({record(5, 2, 0x0011), record(0, 4, 0x0012)}), true,
         0x0012},
        {"sub-devices 5 and 6", Join({record(5, 2, 0x0021), record(6, 4, 0x0022)}), true, 0x0021},
        {"fewer than 9 bytes", Bytes(8, 0), false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetUp();
        Typed({0x0030});
        Give(GetAck(Uid, 0x0030, c.data));
        EXPECT_EQ(c.stored, m_Device->Engine().HasStatusMessage());
        EXPECT_EQ(c.id, m_Device->Engine().GetStatusMessageId());
    }
}

TEST_F(RdmAnswer, ParameterCases)
{
    Typed({0x00E1, 0x0051, 0x0201, 0x8001});
    tsRdmLibDevice& type = *m_Device->GetTypeRecord();
    // The names exist before any description arrives. DEVICE_INFO gives the number of
    // personalities, and placeholder names stand until the answers replace them.
    ASSERT_EQ(2u, type.m_PersonalityNames.size());
    EXPECT_EQ("Unknown - Mode 1 (4)", type.m_PersonalityNames[0]);

    // Personality p is the p-th entry; one past the count stores nothing.
    Give(GetAck(Uid, 0x00E1, Join({{2}, U16(16), Ascii("Extended")})));
    EXPECT_EQ("Extended (16)", type.m_PersonalityNames[1]);
    EXPECT_EQ(16, type.m_PersonalityFootprints[1]);
    // Personality 3 of a type with two is out of range; it is reported in the debug output and the
    // list does not grow.
    Give(GetAck(Uid, 0x00E1, Join({{3}, U16(1), Ascii("Beyond")})));
    EXPECT_EQ(2u, type.m_PersonalityNames.size());
    EXPECT_TRUE(m_Debug.Contains("Error: m_PersonalityNames Out of range..?\n"));

    // The description of a manufacturer-specific parameter, then a value of it.
    Give(GetAck(Uid, 0x0051, Join({U16(0x8001), {2, 0x05, 0x01, 0, 0x01, 0x03},
                                   U16(0), U16(0), U16(0), U16(1000), U16(0), U16(0),
                                   Ascii("FAN MODE")})));
    const tsRdmManuafacturerSpecificPid* record = type.FindManufacturerSpecificPid(0x8001);
    ASSERT_NE(nullptr, record);
    // The responder's "FAN MODE" is stored in the library's way of writing names.
    EXPECT_EQ("Fan_mode", record->description);
    // Has to come after the description, whose type, unit and prefix are needed to show a value.
    m_Device->Engine().ApplyDeviceType();
    // 0x01F4 is 500. The plain number is returned here, while the list in the next check carries
    // prefix and unit as well.
    EXPECT_EQ("500", m_Device->Engine().FormatManSpecificValue(0x8001, Bytes{0x01, 0xF4}));
    EXPECT_EQ(std::vector<wxString>{"500mC"}, m_Device->Engine().GetManufacturerSpecificValues());

    Give(GetAck(Uid, 0x0201, Join({{0}, U16(0xFFF6), U16(0), U16(0), U16(0)})));
    // Readings are signed 16-bit values, so 0xFFF6 is -10 and not 65526.
    EXPECT_EQ(-10, m_Device->Engine().GetSensors().GetReading(0));
}

// Covers a device without DMX slots: its address 0xFFFF shows as 0 and is disabled, and its
// fixture ID is hidden.
TEST_F(RdmAnswer, DeviceInfoCases)
{
    DeviceInfo info;
    info.footprint = 0;
    info.address = 0xFFFF;
    info.category = 0x0800;
    Typed({}, info);
    EXPECT_EQ("0", m_Device->GetValueText("InfoAddress"));
    EXPECT_TRUE(m_Device->FindProperty("InfoAddress")->HasFlag(kbPROP_DISABLED));
    EXPECT_TRUE(m_Device->FindProperty("InfoFixture ID")->HasFlag(kbPROP_HIDDEN));
    EXPECT_EQ("Data", m_Device->GetValueText("GenericProduct Category"));

    // Same keys, another device: it waits for the type and leaves the record as it is.
    tsRdmDevice other;
    other.SetUid({0x7F, 0xF0, 0, 0, 0, 0x0A});
    m_Device->GetTypeRecord()->m_PersonalityNames[0] = "Kept";
    other.Engine().HandleResponse(GetAck(other.GetUid(), 0x0060, info.Data()));
    EXPECT_EQ(6, other.Engine().GetRefreshStage());
    // Both devices point to one record, so a change made through either is seen by both. That is
    // why only the first may fill it.
    EXPECT_EQ(m_Device->GetTypeRecord(), other.GetTypeRecord());
    EXPECT_EQ("Kept", m_Device->GetTypeRecord()->m_PersonalityNames[0]);
    EXPECT_FALSE(other.Engine().FillsTypeRecord());
}

// A malformed answer still proves that something is there, so the countdown starts afresh, but
// none of its content may reach the device.
TEST_F(RdmAnswer, AnswersFailingTheChecksResetTheCountdownAndAreDropped)
{
    // A valid message that the first four cases damage in one place each, so a failure points to a
    // single check.
    const Bytes good = GetAck(Uid, 0x0082, Ascii("Label"));
    struct Case
    {
        const char* what;
        Bytes message;
    };
    Bytes lengthBelow24 = good;
    lengthBelow24[1] = 23;
    Bytes dataBeyondLength = good;
    // Byte 1 is the message length and byte 22 the data length. "Label" gives 24 + 5 = 29, and 29
    // - 23 = 6 claims one byte more than the message has.
    dataBeyondLength[22] = static_cast<std::uint8_t>(good[1] - 23);
    Bytes cut = good;
    cut.resize(good.size() - 1);
    const Case cases[] = {
        {"header only in part", Bytes(good.begin(), good.begin() + 20)},
        {"length byte below 24", lengthBelow24},
        {"data length past the message length", dataBeyondLength},
        {"data past what arrived", cut},
        {"DEVICE_INFO without its fields", GetAck(Uid, 0x0060, Bytes(18, 1))},
        {"SENSOR_DEFINITION without its fields", GetAck(Uid, 0x0200, Bytes(12, 1))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetUp();
        // Lets the countdown run down first; on a fresh device a reset could not be told from no
        // change.
        m_Device->OnTick(10000);
        Give(c.message);
        EXPECT_EQ(tsRdmDevice::LostAfterMs, m_Device->Engine().GetLostCountdown());
        EXPECT_EQ("N/A", m_Device->GetValueText("GenericLabel"));
        EXPECT_EQ(nullptr, m_Device->GetTypeRecord());
    }
}

// A responder that cannot fit its answer into one message sends the first part as ACK_OVERFLOW.
// The device has to repeat the same GET and treat the parts as one list.
TEST_F(RdmAnswer, OverflowingAnswerIsAskedAgainAndJoined)
{
    Typed({});
    // Starts from an empty list, so the final comparison shows just what the two parts brought.
    m_Device->GetTypeRecord()->m_SupportedParameters.clear();
    // The device sent GET SUPPORTED_PARAMETERS; the responder answers in two parts.
    tsRdmRequest request{};
    ASSERT_TRUE(BuildRdmRequest(request, Uid, 0, tsRdm::GetCommand, 0x0050, {}));
    while (m_Device->Engine().PopNextRequest())
    {
    }
    m_Device->Engine().QueueRequest(request);
    // Taking the request out is what sending means to the engine; the partial answer then belongs
    // to a request under way.
    m_Device->Engine().PopNextRequest();
    Give(Answer(Uid, 0, tsRdm::GetCommandResponse, 0x0050, tsRdm::AckOverflow,
                Join({U16(0x0080), U16(0x0081)})));
    ASSERT_EQ(std::vector<std::uint16_t>{0x0050}, QueuedPids()) << "asked again";
    m_Device->Engine().PopNextRequest();
    Give(GetAck(Uid, 0x0050, U16(0x0082)));
    EXPECT_EQ((std::vector<std::uint32_t>{0x0080, 0x0081, 0x0082}),
              m_Device->GetTypeRecord()->m_SupportedParameters);
}

// 70 fillers put 0x0121 at position 70, past what a 64-bit mask can hold, where it still has to
// count as unanswered until its answer comes.
TEST_F(RdmAnswer, ReceivedMaskCountsOnlyListedPositionsAndThoseBeyond64)
{
    std::vector<std::uint16_t> many;
    for (std::uint16_t i = 0; i < 70; ++i)
    {
        many.push_back(static_cast<std::uint16_t>(0x0300 + i));
    }
    many.push_back(0x0121);
    Typed(many);
    EXPECT_TRUE(m_Device->Engine().IsPidUnanswered(0x0121));
    Give(GetAck(Uid, 0x0080, Ascii("Model"))); // not listed: marks nothing
    EXPECT_TRUE(m_Device->Engine().IsPidUnanswered(0x0121));
    Give(GetAck(Uid, 0x0121, Join({U16(0), Ascii("Pan")})));
    EXPECT_FALSE(m_Device->Engine().IsPidUnanswered(0x0121)) << "position 70 is counted";
    // A PID that is not in the supported list is never waited for, so it does not count as
    // unanswered.
    EXPECT_FALSE(m_Device->Engine().IsPidUnanswered(0x0080));
}

// Text ends at the first zero byte. Valid UTF-8 is taken as such; a lone 0xFC is not, so it is
// read as Windows-1252 and gives the same letter as 0xC3 0xBC.
TEST(RdmText, DecodesUtf8AndReadsOtherBytesAsWindows1252)
{
    struct Case
    {
        Bytes bytes;
        const char* utf8;
    };
    const Case cases[] = {
        {{'A', 'b', 0, 'c'}, "Ab"},
        {{'T', 0xC3, 0xBC, 'r'}, "T\xC3\xBCr"},
        {{'T', 0xFC, 'r'}, "T\xC3\xBCr"},
        {{0x80}, "\xE2\x82\xAC"},
        {{}, ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(wxString::FromUTF8(c.utf8), DecodeRdmText(c.bytes.data(), c.bytes.size()));
    }
    // ASCII is widened by hand up to 64 characters, longer through wx: both whole.
    for (std::size_t length : {31u, 32u, 64u, 65u, 231u})
    {
        std::string text;
        for (std::size_t i = 0; i < length; ++i)
        {
            // Runs through the 95 printable characters from the blank to the tilde and starts
            // over, so no zero byte cuts the text short.
            text += static_cast<char>(' ' + i % 95);
        }
        const Bytes bytes(text.begin(), text.end());
        EXPECT_EQ(wxString::FromAscii(text.c_str()), DecodeRdmText(bytes.data(), bytes.size()))
            << length;
    }
}

TEST(RdmCompare, OrdersByUidStrictly)
{
    // This test has no fixture that would set up wx for it.
    testing_support::EnsureWxBase();
    tsRdmDevice a;
    tsRdmDevice b;
    tsRdmDevice same;
    a.SetUid({0, 1, 0, 0, 0, 1});
    b.SetUid({0, 1, 0, 0, 0, 2});
    same.SetUid({0, 1, 0, 0, 0, 1});
    kbObjectWithProperties other;
    EXPECT_EQ(-1, a.Compare(&b));
    EXPECT_EQ(1, b.Compare(&a));
    EXPECT_EQ(0, a.Compare(&same));
    // An object that is not an RDM device has no UID to compare and counts as equal.
    EXPECT_EQ(0, a.Compare(&other));
}

// A GET command coming in is a request, not an answer. It restarts the countdown and leaves a
// debug line, but its data is not taken for the device's label.
TEST_F(RdmAnswer, RequestReachingTheDeviceOnlyProvesItIsThere)
{
    m_Device->OnTick(10000);
    Give(Answer(Uid, 0, tsRdm::GetCommand, 0x0082, 0, Ascii("Label")));
    EXPECT_EQ(tsRdmDevice::LostAfterMs, m_Device->Engine().GetLostCountdown());
    EXPECT_TRUE(m_Debug.Contains("Received Get Command, This should not happen..!\n"));
    EXPECT_EQ("N/A", m_Device->GetValueText("GenericLabel"));
}

} // namespace objects_rdm_answer_test
