// What a device does on its own over time: identify blinking, the connection test, status
// messages deciding Online or Error, the lock PIN refused, and a turn the port refused.
#include <gtest/gtest.h>

#include "RdmResponder.h"
#include "TessraObjects/Rdm/tsRdmPacketFiFo.h"
#include "support/ScriptedMessageSink.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_rdm_supervision_test
{

namespace
{
using namespace rdm_test;
// The bytes print as maker 1234 and serial 00000005, the form the connection test's log text below
// expects.
constexpr tsRdmUid Uid{0x12, 0x34, 0x00, 0x00, 0x00, 0x05};

class RdmSupervision : public Rig
{
protected:
    /// A device that has read its parameters from a responder that answers IDENTIFY_DEVICE.
    tsRdmDevice* Ready(Responder& r)
    {
        // Everything the device will ask for has to be set before Discover, because reading starts
        // from there.
        r.Set(0x0060, DeviceInfo().Data());
        r.Supported({0x0030, 0x0641, 0x0642});
        r.Set(0x1000, {0});
        // State 0 is current and there are 2 states, so the device goes on to ask for a
        // description of state 0 and of state 1.
        r.Set(0x0641, {0, 2});
        // A description answer repeats its state number ahead of the text. The last argument picks
        // which request gets which answer.
        r.Set(0x0642, Join({{0}, Ascii("Open")}), 0);
        r.Set(0x0642, Join({{1}, Ascii("Locked")}), 1);
        tsRdmDevice* device = Discover(r);
        Run(2000);
        // This is an EXPECT because gtest's ASSERT macros return without a value and do not
        // compile in a function that returns a pointer.
        EXPECT_EQ(0, device->Engine().GetRefreshStage());
        // Forgets the requests made while reading, so a test's later look at the responder shows
        // just what the test itself caused.
        r.ClearAsked();
        return device;
    }
    /// Times (ms from now) at which the responder was asked for the PID with the command.
    std::vector<int> Times(Responder& r, std::uint8_t commandClass, std::uint16_t pid, int ms,
                           std::vector<std::uint8_t>* firstBytes = nullptr)
    {
        std::vector<int> times;
        for (int t = 0; t < ms; t += 50)
        {
            // The log keeps growing, so the scan starts at the size it had before this step. A
            // request is therefore counted once, at the time of the step that sent it.
            const std::size_t before = r.GetAsked().size();
            Step();
            for (std::size_t i = before; i < r.GetAsked().size(); ++i)
            {
                if (r.GetAsked()[i].pid == pid && r.GetAsked()[i].commandClass == commandClass)
                {
                    times.push_back(t);
                    // Filled in step with the returned times: entry i of both belongs to the same
                    // request.
                    if (firstBytes != nullptr)
                    {
                        firstBytes->push_back(r.GetAsked()[i].firstByte);
                    }
                }
            }
        }
        return times;
    }
};
} // namespace

TEST_F(RdmSupervision, BlinkingFlashesEveryTwoSecondsForHalfASecond)
{
    Responder r(Uid);
    tsRdmDevice* device = Ready(r);
    device->Engine().StartBlinking();
    std::vector<std::uint8_t> onOff;
    // If the first "on" comes at x, the third "off" comes at about x + 2 * 2050 + 500 = x + 4600.
    // All six therefore fit into 6800 ms as long as x stays below 2200.
    const std::vector<int> times = Times(r, tsRdm::SetCommand, 0x1000, 6800, &onOff);
    ASSERT_EQ(6u, times.size());
    EXPECT_EQ((std::vector<std::uint8_t>{1, 0, 1, 0, 1, 0}), onOff);
    // Even entries are "on" and odd ones "off", so steps of two measure how long a flash lasts.
    for (std::size_t i = 0; i + 1 < times.size(); i += 2)
    {
        EXPECT_NEAR(500, times[i + 1] - times[i], 100);
    }
    // Measured from one "on" to the next. The tolerance of 100 is two steps of 50.
    EXPECT_NEAR(2050, times[2] - times[0], 100);
    device->Engine().StopBlinking();
    // 3000 ms is longer than one period of 2050, so blinking that had not stopped would show up
    // here.
    EXPECT_TRUE(Times(r, tsRdm::SetCommand, 0x1000, 3000).empty());
}

TEST_F(RdmSupervision, ConnectionTestAsksEveryIntervalAndFailsOnceWhenUnanswered)
{
    Responder r(Uid);
    tsRdmDevice* device = Ready(r);
    device->Engine().StartConnectionTest(1000);
    // The test asks with GET, so it reads the identify state without switching it.
    const std::vector<int> times = Times(r, tsRdm::GetCommand, 0x1000, 4000);
    ASSERT_GE(times.size(), 4u);
    for (std::size_t i = 1; i < times.size(); ++i)
    {
        EXPECT_NEAR(1000, times[i] - times[i - 1], 100);
    }
    EXPECT_TRUE(m_Log.empty());
    // Equal counts mean that no request was still waiting for its answer when the window closed.
    EXPECT_EQ(device->Engine().GetTestCounters().sent, device->Engine().GetTestCounters().answered);

    r.SetSilent(true);
    Run(3000);
    ASSERT_EQ(1u, m_Log.size());
    const tsRdmDevice::TestCounters c = device->Engine().GetTestCounters();
    EXPECT_EQ(0, c.running);
    // The counters keep their values after the test has ended, so the expected text is built from
    // them and does not depend on the exact moment of failure.
    EXPECT_EQ(wxString::Format("RDM Device 1234-00000005 Connection Test Failed after %dms, %d "
                               "Packet(s) Sent",
                               c.time, c.sent),
              m_Log[0]);
    Run(3000);
    EXPECT_EQ(1u, m_Log.size()) << "the test has ended";
}

TEST_F(RdmSupervision, StatusMessageTypeDecidesOnlineOrError)
{
    struct Case
    {
        std::uint8_t type;
        int state;
    };
    // Type 0x00 leaves the device Online, while 0x02 and 0x04 both put it into Error.
    for (const Case& c : {Case{0x00, tsRdmDevice::Online}, Case{0x02, tsRdmDevice::Error},
                          Case{0x04, tsRdmDevice::Error}})
    {
        SCOPED_TRACE(static_cast<int>(c.type));
        Responder r(Uid);
        tsRdmDevice* device = Ready(r);
        // The nine bytes are sub-device 0, the type under test, message 0x0011 and two data values
        // of 0. Only the type differs between passes, so it alone decides the state.
        device->Engine().HandleResponse(
            GetAck(Uid, 0x0030, Join({U16(0), {c.type}, U16(0x0011), U16(0), U16(0)})));
        Run(1000);
        EXPECT_EQ(c.state, device->Engine().GetState());
        EXPECT_EQ(c.state, device->GetStatusValue());
        // The next pass uses the same UID, so port, device, responder and learnt type are all
        // dropped first. The responder list is emptied before r goes out of scope.
        m_Port->Rdm().Clear();
        DeleteDevices();
        m_Responders.clear();
        gRdmLibDeviceList.Clear();
    }
}

TEST_F(RdmSupervision, WrongLockPinIsShownForAGetAndLoggedForASet)
{
    testing_support::ScriptedMessageSink sink;
    Responder r(Uid);
    tsRdmDevice* device = Ready(r);
    EXPECT_EQ(0, device->m_LockState);
    const tsRdmLibDevice* type = device->GetTypeRecord();
    // An ASSERT, because the next line would read past the end if fewer than two names had
    // arrived.
    ASSERT_EQ(2u, type->m_LockStateNames.size());
    EXPECT_EQ("Locked", type->m_LockStateNames[1]);

    // Reason 0x0006 refuses the GET of the lock state. Handling the answer just notes the message;
    // the next Step shows it.
    device->Engine().HandleResponse(
        Answer(Uid, 0, tsRdm::GetCommandResponse, 0x0641, tsRdm::NackReason, U16(0x0006)));
    EXPECT_TRUE(sink.Shown().empty()) << "no box while the answer is handled";
    Step();
    ASSERT_EQ(1u, sink.Shown().size()) << "the next tick tells it";
    EXPECT_EQ("Wrong PIN Code", sink.Shown()[0].text);
    EXPECT_EQ("Message", sink.Shown()[0].caption);
    Step();
    EXPECT_EQ(1u, sink.Shown().size()) << "once";
    device->Engine().HandleResponse(
        Answer(Uid, 0, tsRdm::SetCommandResponse, 0x0641, tsRdm::NackReason, U16(0x0006)));
    EXPECT_EQ(1u, sink.Shown().size()) << "a refused SET is logged, not shown";
    // The whole log is compared, which also proves that the refused GET before it wrote no line.
    EXPECT_EQ(std::vector<wxString>{"Received NACK Code 0006: Wrong PIN Code\n"}, m_Log);
}

TEST_F(RdmSupervision, RefusedTurnIsAskedForAgainLater)
{
    Responder r(Uid);
    tsRdmDevice* device = Ready(r);
    // The port's queue is full: the device keeps its request and does not freeze.
    std::vector<wxObject> others(tsRdmPacketFiFo::Capacity);
    {
        // A std::timed_mutex cannot be taken twice by one thread, so the lock is let go before the
        // device ticks and offers itself to the port.
        const std::lock_guard<std::timed_mutex> lock(m_Port->Rdm().Turn().Lock());
        for (wxObject& o : others)
        {
            m_Port->Rdm().Queue().Push(&o);
        }
    }
    device->Engine().SendGetCommand(0x0082);
    // Only the device is ticked, not the port, so the queue is still full when the device offers
    // itself.
    device->OnTick(50);
    // State 0 with one queued request means that nothing is under way and nothing was lost.
    EXPECT_EQ(0, device->Engine().GetRequestState());
    EXPECT_EQ(1u, device->Engine().GetQueuedCount());
    {
        const std::lock_guard<std::timed_mutex> lock(m_Port->Rdm().Turn().Lock());
        // The queue holds pointers to plain objects that are no devices, so they are taken out
        // before the port runs again.
        m_Port->Rdm().Queue().Clear();
    }
    Run(200);
    // One entry proves that the kept request went out once, without a repeat for the refused turn.
    EXPECT_EQ(std::vector<std::uint16_t>{0x0082}, r.AskedPids());
}

} // namespace objects_rdm_supervision_test
