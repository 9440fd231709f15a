/*
 * Keeps one RDM device's side of the traffic: it queues GET and SET requests, offers the device
 * for sending, reads its properties in stages and watches whether it still answers. Tick drives
 * it: it runs down the timers, frees a request that got no answer, moves the refresh on and lastly
 * offers the device to a port or Art-Net queue, whose turn then collects the message through
 * PopNextRequest. The request queue, request state, answer timeout and test counters are shared
 * with that turn under m_Lock, while the refresh stage and most timers are used without it.
 * Devices of one type share a type record: one of them fills it, the others wait at stage 6 and
 * copy it.
 */
#include "TessraObjects/Rdm/tsRdmDeviceEngine.h"

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <vector>

#include <wx/intl.h>

#include "Dialog/kbMessageSink.h"
#include "Object/kbObjectEvents.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Ports/tsBasePortProperty.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "TessraObjects/Rdm/tsRdmDeviceHooks.h"
#include "TessraObjects/Rdm/tsRdmLibDevice.h"
#include "TessraObjects/Rdm/tsRdmTables.h"

namespace
{

// A device that cannot send (no port) must not gather requests without end.
constexpr std::size_t RdmMaxQueuedRequests = 512;
constexpr int RdmSecondMs = 1000;
// Compared with "greater than", so the blink starts on the first tick past 2000 ms, not on 2000
// itself.
constexpr int RdmBlinkPeriodMs = 2000;
constexpr int RdmBlinkOnMs = 500;
constexpr int RdmIdentifyOffMs = 10000;
constexpr int RdmPortLoadsAutomatically = 2;

} // namespace

// The flag is stored in each case, but only a device without a type record starts reading at once
// and takes the role of filling the record. One that has a record keeps its present stage.
void tsRdmDeviceEngine::SetRefresh(bool refresh)
{
    m_Refresh = refresh;
    if (refresh && m_Device.m_TypeRecord == nullptr)
    {
        RequestRefresh();
        m_FillsTypeRecord = true;
    }
}

// HandOverTypeRecord finds the waiting devices through m_TypeRecord, so it must run before this
// call if the filling role is to pass to another device.
void tsRdmDeviceEngine::ForgetTypeRecord()
{
    m_Device.m_TypeRecord = nullptr;
    m_FillsTypeRecord = false;
}

// The log service is optional: with none set the text is dropped.
void tsRdmDeviceEngine::Log(const wxString& text, bool alert)
{
    if (tsNetworkItem::Services().log)
    {
        tsNetworkItem::Services().log(text, &m_Device, alert);
    }
}

// Requests --------------------------------------------------------------------------------

void tsRdmDeviceEngine::QueueRequest(const Request& request)
{
    const std::lock_guard<std::mutex> lock(m_Lock);
    // A full queue drops the new entry and keeps the old ones, so the order of what already waits
    // does not change.
    if (m_Requests.size() >= RdmMaxQueuedRequests)
    {
        DebugPrint("tsRdmDevice: request queue full\n");
        return;
    }
    m_Requests.push_back(request);
    m_QueuedCount.store(m_Requests.size());
    // Runs with m_Lock held, and that mutex is not recursive: nothing reached from AskForTicks may
    // call a method here that locks it.
    WantTicks();
}

// Delay entries count as pending too, so true does not mean that a message is ready to go out.
bool tsRdmDeviceEngine::HasPendingRequest() const
{
    const std::lock_guard<std::mutex> lock(m_Lock);
    return !m_Requests.empty();
}

std::size_t tsRdmDeviceEngine::GetQueuedCount() const
{
    const std::lock_guard<std::mutex> lock(m_Lock);
    return m_Requests.size();
}

// A copy made under the lock: the caller can walk it while ticks and turns go on changing the
// queue.
std::vector<tsRdmDeviceEngine::Request> tsRdmDeviceEngine::GetQueuedRequests() const
{
    const std::lock_guard<std::mutex> lock(m_Lock);
    return m_Requests.ToVector();
}

// 0 means free, 1 offered for a turn, 2 sent and waiting for its answer. OfferForTurn sets 1,
// PopNextRequest sets 2, and a run-out timeout in Tick goes back to 0.
int tsRdmDeviceEngine::GetRequestState() const
{
    const std::lock_guard<std::mutex> lock(m_Lock);
    return m_RequestState;
}

int tsRdmDeviceEngine::GetAckTimeout() const
{
    const std::lock_guard<std::mutex> lock(m_Lock);
    return m_AckTimeout;
}

tsRdmDeviceEngine::TestCounters tsRdmDeviceEngine::GetTestCounters() const
{
    const std::lock_guard<std::mutex> lock(m_Lock);
    return m_Test;
}

// Takes the oldest message for the sender and starts the wait for its answer. A delay entry at the
// front holds back everything behind it until OfferForTurn has counted it down.
std::optional<tsRdmDeviceEngine::Request> tsRdmDeviceEngine::PopNextRequest()
{
    const std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Requests.empty() || IsRdmDelayEntry(m_Requests.front()))
    {
        // Nothing to send now: the device may offer itself again on a later tick.
        if (m_RequestState == 1)
        {
            m_RequestState = 0;
        }
        return std::nullopt;
    }
    m_RequestState = 2;
    m_AckTimeout = AnswerTimeoutMs;
    // Kept as a copy after the pop, because Tick reads its command class and parameter id when the
    // answer does not come.
    m_Request = m_Requests.front();
    m_Requests.pop_front();
    m_QueuedCount.store(m_Requests.size());
    // While a test runs, a GET of 0x1000 counts as a test packet when it leaves, not when it is
    // queued. Time spent in the queue therefore does not count as waiting: wait starts from 0
    // here.
    if (m_Test.running == 1 && m_Request[tsRdm::OffsetCommandClass] == tsRdm::GetCommand &&
        RdmU16(m_Request, tsRdm::OffsetPid) == 0x1000)
    {
        ++m_Test.sent;
        m_Test.wait = 0;
        m_Test.sinceRequest = 0;
        m_Test.requestQueued = false;
    }
    return m_Request;
}

// Builds a message straight into the queue. A device whose state is not Online drops the command
// without a log line, so callers cannot tell from here whether anything was queued.
void tsRdmDeviceEngine::QueueCommand(std::uint8_t commandClass, std::uint16_t pid,
                                     const std::uint8_t* data, std::size_t length)
{
    if (m_State.load() != tsRdmDevice::Online)
    {
        return;
    }
    // With null data the length is ignored and the request carries no parameter data.
    const std::span<const std::uint8_t> bytes(data, data != nullptr ? length : 0);
    const auto build = [&](Request& request)
    {
        return BuildRdmRequest(request, m_Device.m_Uid,
                               static_cast<std::uint16_t>(m_Device.m_SubDeviceNumber), commandClass,
                               pid, bytes);
    };
    bool built = false;
    bool full = false;
    {
        // Made in its place in the queue: no copy of the message on the way.
        const std::lock_guard<std::mutex> lock(m_Lock);
        full = m_Requests.size() >= RdmMaxQueuedRequests;
        if (!full)
        {
            // The slot is taken before it is known whether the message can be built. A failed
            // build gives it back under the same lock, so no turn can pop a half-made request.
            built = build(m_Requests.PushBack());
            if (built)
            {
                m_QueuedCount.store(m_Requests.size());
            }
            else
            {
                m_Requests.PopBack();
            }
        }
    }
    if (built && !full)
    {
        WantTicks();
    }
    // Built once more outside the queue only to choose the message: a valid request gets the
    // "queue full" note, while one that cannot be built is logged as refused, as it would be with
    // room in the queue.
    if (full)
    {
        Request request{};
        built = build(request);
        if (built)
        {
            DebugPrint("tsRdmDevice: request queue full\n");
            return;
        }
    }
    if (!built)
    {
        Log(wxString::Format("RDM Device %s: request %04X with %u data bytes refused",
                             m_Device.GetUidText(), pid, static_cast<unsigned>(length)),
            false);
    }
}

void tsRdmDeviceEngine::SendGetCommand(std::uint16_t pid, const std::uint8_t* data,
                                       std::size_t length)
{
    QueueCommand(tsRdm::GetCommand, pid, data, length);
}

void tsRdmDeviceEngine::SendSetCommand(std::uint16_t pid, const std::uint8_t* data,
                                       std::size_t length)
{
    DebugPrint("tsRdmDevice::SendSetCommand\n");
    QueueCommand(tsRdm::SetCommand, pid, data, length);
}

// Empties only what still waits. A request already sent keeps its state 2 and runs on to its
// answer or its timeout.
void tsRdmDeviceEngine::ClearRequests()
{
    std::lock_guard lock(m_Lock);
    m_Requests.clear();
    m_QueuedCount = 0;
}

void tsRdmDeviceEngine::QueueDelay(int milliseconds)
{
    // The entry stores 16 bits, so a longer pause is cut: 70000 ms becomes 65535, and a negative
    // one becomes 0.
    QueueRequest(MakeRdmDelayEntry(static_cast<std::uint16_t>(std::clamp(milliseconds, 0, 65535))));
}

// Switches identify and sets the time after which Tick sends the off command. A duration of 0 sets
// no countdown, so identify then stays as sent.
void tsRdmDeviceEngine::SetIdentify(std::uint8_t on, int durationMs)
{
    m_IdentifyCountdown = durationMs;
    WantTicks();
    SendSetCommand(0x1000, &on, 1);
}

void tsRdmDeviceEngine::SendReset(std::uint8_t resetType)
{
    SendSetCommand(0x1001, &resetType, 1);
}

// Asks only if the type record lists 0x0030; before the type is known nothing is sent.
void tsRdmDeviceEngine::RequestStatusMessages()
{
    if (m_Device.m_TypeRecord != nullptr && m_Device.m_TypeRecord->IsSupported(0x0030))
    {
        const std::uint8_t advisory = 0x02;
        SendGetCommand(0x0030, &advisory, 1);
    }
}

void tsRdmDeviceEngine::SetBadCommunication()
{
    // May come from the port's turn: the property follows on the next tick.
    m_State.store(tsRdmDevice::BadCommunication);
    // Tick swaps this flag out and lets ShowState bring the property in line. The second flag
    // makes that same tick send the property event.
    m_Device.m_StatusStale.store(true);
    m_Device.m_PropertiesChanged.store(true);
    WantTicks();
}

// Sets the state and tells the views only if something differs. The property is compared on its
// own because SetBadCommunication stores m_State directly: previous then equals the new state
// although the property still shows the old one.
void tsRdmDeviceEngine::ShowState(int state)
{
    const int previous = m_State.exchange(state);
    // A matching number with an empty text counts as not shown yet, so the first call sets the
    // property even when the values agree.
    const bool shown =
        m_Device.m_Status.GetValue() == state && !m_Device.m_Status.GetValueText().empty();
    if (!shown)
    {
        m_Device.m_Status.SetValue(state);
    }
    if (previous != state || !shown)
    {
        // The dot of trees and lists, the Status cell and the property grid read this one
        // state: every view is told at once.
        m_Device.SendEvent(kbEVT_OBJECT_REFRESH, nullptr, 0);
        m_Device.m_PropertiesChanged.store(true);
    }
}

// Only stored here; the next one-second step turns it into the state. A type of 0 counts as no
// error there and leaves the device Online.
void tsRdmDeviceEngine::SetStatusMessage(std::uint8_t type, std::uint16_t id, std::uint16_t data1,
                                         std::uint16_t data2)
{
    m_HasStatusMessage = true;
    m_StatusType = type;
    m_StatusMessageId = id;
    m_StatusData1 = data1;
    m_StatusData2 = data2;
    WantTicks();
}

// False without a type record, and false for a parameter the type does not list. RefreshRequests
// uses it so that a table already received is not read again entry by entry.
bool tsRdmDeviceEngine::IsPidUnanswered(std::uint32_t pid) const
{
    return m_Device.m_TypeRecord != nullptr && m_Device.m_TypeRecord->IsSupported(pid) &&
           !m_Device.m_TypeRecord->IsReceived(pid);
}

// Connection test --------------------------------------------------------------------------

void tsRdmDeviceEngine::StartConnectionTest(int intervalMs)
{
    {
        // The inner block frees the lock before RunConnectionTest, which takes the same mutex.
        const std::lock_guard<std::mutex> lock(m_Lock);
        // An interval of -1 ends the test and leaves the other counters readable.
        if (intervalMs == -1)
        {
            m_Test.running = 0;
            return;
        }
        m_Test = TestCounters();
        m_Test.running = 1;
        m_Test.interval = intervalMs;
        // Starts with a full interval already counted, so the first request need not wait: with
        // 500 ms, the call with 0 elapsed finds 500 >= 500.
        m_Test.sinceRequest = intervalMs;
    }
    WantTicks();
    RunConnectionTest(0);
}

void tsRdmDeviceEngine::StopConnectionTest()
{
    const std::lock_guard<std::mutex> lock(m_Lock);
    m_Test.running = 0;
}

// Decides under the lock and acts after it, because SendGetCommand locks again to queue. The log
// line uses the copied counters, so its numbers belong together.
void tsRdmDeviceEngine::RunConnectionTest(long elapsedMs)
{
    const int e = static_cast<int>(elapsedMs);
    bool failed = false;
    bool ask = false;
    TestCounters counters;
    {
        const std::lock_guard<std::mutex> lock(m_Lock);
        // -1 means that no test packet is out, so there is no wait to add to.
        if (m_Test.wait != -1)
        {
            m_Test.wait += e;
        }
        m_Test.time += e;
        m_Test.sinceRequest += e;
        // One answer that takes a whole interval ends the test. With an interval of 1000, a wait
        // of 980 and a tick of 25 ms, 1005 is reached and the test fails.
        if (m_Test.wait >= m_Test.interval)
        {
            failed = true;
            m_Test.running = 0;
        }
        else if (m_Test.answered == m_Test.sent && m_Test.sinceRequest >= m_Test.interval &&
                 !m_Test.requestQueued)
        {
            // Asks again only when each packet sent has its answer, the interval has passed and
            // none is still queued. PopNextRequest clears requestQueued when the packet leaves, so
            // slow turns cannot pile up test requests.
            ask = true;
            m_Test.requestQueued = true;
        }
        counters = m_Test;
    }
    if (failed)
    {
        Log("RDM Device " + m_Device.GetUidText() +
                wxString::Format(" Connection Test Failed after %dms, %d Packet(s) Sent",
                                 counters.time, counters.sent),
            true);
    }
    else if (ask)
    {
        SendGetCommand(0x1000);
    }
}

// The tick ---------------------------------------------------------------------------------

void tsRdmDeviceEngine::Tick(long elapsedMs)
{
    // Negative time counts as 0 and a long pause as at most 1000000 ms, which keeps the int timers
    // from running backwards or overflowing in the sums below.
    const int e = static_cast<int>(std::clamp<long>(elapsedMs, 0, 1000000));
    m_SecondTimer += e;
    // From here the flag tells CatchUp whether the countdown was set anew after this tick.
    m_LostCountdownSet = false;
    if (m_LostCountdown > 0)
    {
        m_LostCountdown = std::max(0, m_LostCountdown - e);
    }
    // Counted down first: the root's is up to date, and e may be a long rest.
    if (m_Device.m_Root != nullptr && !IsDisowned() &&
        m_Device.m_Root->m_Engine.m_LostCountdown > m_LostCountdown)
    {
        // No table of devices lists a sub-device: it is there as long as its root answers
        // and counts it.
        m_LostCountdown = m_Device.m_Root->m_Engine.m_LostCountdown;
    }
    if (m_WrongPinPending.load(std::memory_order_relaxed))
    {
        ShowPendingMessages();
    }
    // The flag is taken before the state is read: a change that comes in meanwhile raises it again
    // and is shown on the next tick.
    if (m_Device.m_StatusStale.exchange(false))
    {
        ShowState(m_State.load());
        if (m_Device.m_PropertiesChanged.exchange(false))
        {
            m_Device.SendEvent(kbEVT_PROPERTY_CHANGED);
        }
    }
    // -1 means not blinking. Past the period, identify goes on, and the countdown below already
    // loses this tick's time: with 50 ms ticks 500 becomes 450 at once, and the off command
    // follows nine ticks later.
    if (m_BlinkTimer != -1)
    {
        m_BlinkTimer += e;
        if (m_BlinkTimer > RdmBlinkPeriodMs)
        {
            m_BlinkTimer = 0;
            SetIdentify(1, RdmBlinkOnMs);
        }
    }
    if (m_IdentifyCountdown != 0)
    {
        m_IdentifyCountdown -= e;
        if (m_IdentifyCountdown <= 0)
        {
            SetIdentify(0, RdmIdentifyOffMs);
            // SetIdentify has just stored the off duration in the countdown. Cleared again, or the
            // off command would be repeated once that time had run down.
            m_IdentifyCountdown = 0;
        }
    }
    if (m_SecondTimer >= RdmSecondMs)
    {
        OneSecondStep();
    }
    else if (m_CopyFromTypeRecord && m_RefreshStage == 6)
    {
        // Waiting for its type only: a second more would hold up the device's own requests.
        ApplyDeviceType();
    }
    int requestState = 0;
    bool testRunning = false;
    std::optional<std::uint16_t> unansweredGet;
    {
        const std::lock_guard<std::mutex> lock(m_Lock);
        testRunning = m_Test.running != 0;
        if (m_RequestState == 2)
        {
            // Checked before the time is taken off, so a timeout that runs out in one tick is
            // acted on in the next: 30 left and a 50 ms tick give -20, and the following tick
            // frees the state.
            if (m_AckTimeout <= 0)
            {
                m_RequestState = 0;
                // Only an unanswered GET can concern the refresh, which waits for values. An
                // unanswered SET just frees the state.
                if (m_Request[tsRdm::OffsetCommandClass] == tsRdm::GetCommand)
                {
                    unansweredGet = RdmU16(m_Request, tsRdm::OffsetPid);
                }
            }
            else
            {
                m_AckTimeout -= e;
            }
        }
        requestState = m_RequestState;
    }
    if (unansweredGet)
    {
        // Done before RefreshStep: the state is 0 now, so a stage set back here is asked again in
        // this same tick.
        RefreshUnanswered(*unansweredGet);
    }
    // One GET goes out for each message counted, and only after the wait has run down and no other
    // request is offered or unanswered.
    if (m_QueuedMessageCount != 0)
    {
        if (m_QueuedMessageWait > 0)
        {
            m_QueuedMessageWait -= e;
        }
        if (m_QueuedMessageWait <= 0 && requestState == 0)
        {
            m_QueuedMessageWait = 0;
            --m_QueuedMessageCount;
            DebugPrint("Get Queued Messages\n");
            const std::uint8_t statusError = 0x04;
            SendGetCommand(0x0020, &statusError, 1);
        }
    }
    if (requestState == 0)
    {
        RefreshStep();
    }
    if (testRunning)
    {
        RunConnectionTest(e);
    }
    // Comes last, so that requests queued earlier in this tick can be offered without waiting for
    // another one.
    if (m_QueuedCount.load() != 0)
    {
        OfferForTurn(e);
    }
}

// Tells whether the device needs ticks now. Plain fields and atomics are looked at first, and the
// lock is taken only if none of them settles it. A running lost countdown is no reason here, as
// TickDueMs gives its time.
bool tsRdmDeviceEngine::HasTickWork() const
{
    if (m_WrongPinPending.load(std::memory_order_relaxed) || m_Device.m_StatusStale.load() ||
        m_Device.m_PropertiesChanged.load() || m_BlinkTimer != -1 || m_IdentifyCountdown != 0 ||
        m_CopyFromTypeRecord || m_QueuedMessageCount != 0 || m_QueuedCount.load() != 0)
    {
        return true;
    }
    // Stages 2 and 4 wait for an answer, 6 for the type another device reads; an answer or
    // that device wakes it.
    if (m_RefreshStage != 0 && m_RefreshStage != 2 && m_RefreshStage != 4 && m_RefreshStage != 6)
    {
        return true;
    }
    const std::lock_guard<std::mutex> lock(m_Lock);
    return m_RequestState != 0 || m_Test.running != 0;
}

// Gives a resting device the milliseconds until its next tick is needed, the earliest of a state
// change to show, the end of the lost countdown and the next sub-device check.
long tsRdmDeviceEngine::TickDueMs() const
{
    // What the steps do falls on a step: the next one, or a whole number of seconds after.
    const long step = std::max(0, RdmSecondMs - m_SecondTimer);
    // Rounds a time up to the step it falls on. With 400 ms to the next step, 300 gives 400, and
    // 1500 gives 400 + 2000 = 2400.
    const auto atStep = [step](long ms) {
        return ms <= step ? step : step + (ms - step + RdmSecondMs - 1) / RdmSecondMs * RdmSecondMs;
    };
    // Without a timeout it still keeps its time: the steps keep their place in the second.
    long due = kbObjectWithProperties::TickDueNever;
    const int state = m_State.load();
    if (SteppedState() != state)
    {
        due = step;
    }
    if (m_LostCountdown > 0)
    {
        // Its end is read as it comes (IsLost); the step after it shows it.
        due = std::min(due, static_cast<long>(m_LostCountdown));
    }
    if (ChecksSubDevices())
    {
        // Each step adds the time since the last to the sub-device check's wait.
        const long check =
            atStep(std::max(0, SubDeviceCheckMs - m_SubDeviceCheckWaitMs - m_SecondTimer));
        due = std::min(due, check);
    }
    return due;
}

// Foretells the state OneSecondStep would set, without setting it. Both must follow the same
// rules: if they differ, TickDueMs wakes a device for nothing or lets a change go unshown.
int tsRdmDeviceEngine::SteppedState() const
{
    const int previous = m_State.load();
    if (m_LostCountdown <= 0)
    {
        // An Offline device stays Offline and does not turn into a Lost one.
        return previous != tsRdmDevice::Offline ? tsRdmDevice::Lost : previous;
    }
    if (previous != tsRdmDevice::BadCommunication)
    {
        return m_HasStatusMessage && m_StatusType != 0 ? tsRdmDevice::Error : tsRdmDevice::Online;
    }
    return previous;
}

// Makes up for time passed without ticks by advancing the timers alone; no step is run. For
// example, 700 ms on the second timer and 2600 ms of rest give 3 whole seconds and 300 ms left
// over.
void tsRdmDeviceEngine::CatchUp(long restedMs)
{
    // Resting, the steps passed had nothing to show and no sub-device check to send.
    const long rested = std::max(0L, restedMs);
    const long seconds = (m_SecondTimer + rested) / RdmSecondMs;
    m_SecondTimer = static_cast<int>((m_SecondTimer + rested) % RdmSecondMs);
    if (seconds != 0)
    {
        // Held at the limit, so a long rest makes one check due and not several in a row.
        m_SubDeviceCheckWaitMs =
            ChecksSubDevices()
                ? static_cast<int>(std::min<long>(m_SubDeviceCheckWaitMs + seconds * RdmSecondMs,
                                                  SubDeviceCheckMs))
                : 0;
    }
    // A countdown set since the last tick is newer than the rest; taking the rest off it would
    // make the device count as lost too early.
    if (!m_LostCountdownSet)
    {
        m_LostCountdown = static_cast<int>(std::max(0L, m_LostCountdown - rested));
    }
}

void tsRdmDeviceEngine::WantTicks()
{
    m_Device.AskForTicks();
}

// A negative time counts as 0, which the next one-second step shows as lost unless the device is
// Offline.
void tsRdmDeviceEngine::SetLostCountdown(int ms)
{
    SetLostCountdownNow(ms < 0 ? 0 : ms);
    WantTicks();
}

// Sets the time without asking for ticks for this device itself; SetLostCountdown adds that.
void tsRdmDeviceEngine::SetLostCountdownNow(int ms)
{
    m_LostCountdown = ms;
    m_LostCountdownSet = true;
    // Its sub-devices take a root's longer lost time on their next tick.
    for (tsRdmDevice* sub : m_Device.m_SubDevices)
    {
        // Only sub-devices with less time left are woken, since Tick takes over the root's
        // countdown only when it is the longer one.
        if (sub->m_Engine.m_LostCountdown < ms)
        {
            sub->m_Engine.WantTicks();
        }
    }
}

// Starts again from the first stage whatever stage was reached, with a fresh count of tries.
void tsRdmDeviceEngine::RequestRefresh()
{
    m_RefreshStage = 1;
    m_RefreshTries = 0;
    WantTicks();
}

void tsRdmDeviceEngine::StartBlinking()
{
    m_BlinkTimer = 0;
    WantTicks();
}

void tsRdmDeviceEngine::OneSecondStep()
{
    const int previous = m_State.load();
    if (m_LostCountdown <= 0)
    {
        // The state is Lost after the first pass, so the loss is logged once and not each second.
        if (previous != tsRdmDevice::Offline && previous != tsRdmDevice::Lost)
        {
            ShowState(tsRdmDevice::Lost);
            Log("Lost RDM Device " + m_Device.GetUidText(), true);
        }
    }
    else if (previous != tsRdmDevice::BadCommunication)
    {
        ShowState(m_HasStatusMessage && m_StatusType != 0 ? tsRdmDevice::Error
                                                          : tsRdmDevice::Online);
    }
    if (m_CopyFromTypeRecord)
    {
        ApplyDeviceType();
    }
    CheckSubDeviceCount();
    // Comes after the type was copied, so those changes go out with this one event.
    if (m_Device.m_PropertiesChanged.exchange(false))
    {
        m_Device.SendEvent(kbEVT_PROPERTY_CHANGED);
    }
    // Set to 0, not reduced by a second: a step reached at 1040 ms still leaves a full second to
    // the next.
    m_SecondTimer = 0;
}

void tsRdmDeviceEngine::OfferForTurn(long elapsedMs)
{
    // The count mirrors the queue at each change under the lock: an empty queue is seen
    // without taking it, as most devices have nothing to ask at most answers and ticks.
    if (m_QueuedCount.load(std::memory_order_acquire) == 0)
    {
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(m_Lock);
        // A state other than 0 means that the device is already offered or waits for an answer:
        // one request is out at a time.
        if (m_Requests.empty() || m_RequestState != 0)
        {
            return;
        }
        Request& head = m_Requests.front();
        if (IsRdmDelayEntry(head))
        {
            const int delay = GetRdmDelay(head);
            // A delay of 100 with 40 ms ticks goes to 60, then 20, and is removed on the third.
            // This call ends there in each case, so the request behind the delay is offered on a
            // later one.
            if (delay < elapsedMs)
            {
                m_Requests.pop_front();
                m_QueuedCount.store(m_Requests.size());
            }
            else
            {
                SetRdmDelay(head, static_cast<std::uint16_t>(delay - elapsedMs));
            }
            return;
        }
        // Without a port the request stays queued and the state stays 0, so it can go out once the
        // device has one.
        if (!m_Device.m_ViaArtNet && m_Device.m_Port == nullptr)
        {
            return;
        }
        // Marked before the push: the port's turn may pop the device at once.
        m_RequestState = 1;
    }
    bool accepted = false;
    // Pushed with the lock released, because the turn that takes the device calls PopNextRequest,
    // which needs it.
    if (m_Device.m_ViaArtNet)
    {
        accepted = m_Device.m_OwnerItem != nullptr &&
                   m_Device.m_OwnerItem->GetRdmDeviceQueue().Push(&m_Device);
        if (accepted)
        {
            m_Device.m_OwnerItem->AskForTicks(); // its tick sends the queue
        }
    }
    else
    {
        accepted = m_Device.m_Port->Rdm().QueueDevice(&m_Device);
    }
    if (!accepted)
    {
        // Refused (queue full, black-listed, lock busy): offered again on a later tick.
        const std::lock_guard<std::mutex> lock(m_Lock);
        // Only the offer made above is taken back; a state changed in the meantime is left alone.
        if (m_RequestState == 1)
        {
            m_RequestState = 0;
        }
    }
}

// Refresh ----------------------------------------------------------------------------------

bool tsRdmDeviceEngine::PortLoadsAutomatically() const
{
    return m_Device.m_Port != nullptr && !m_Device.m_ViaArtNet &&
           m_Device.m_Port->Rdm().GetMode() == RdmPortLoadsAutomatically;
}

// Sends what the present stage asks for. Stage 1 asks for 0x0060 and waits in 2, stage 3 asks for
// the parameter list 0x0050 and waits in 4, and stage 5 asks for the remaining values and ends at
// 0. Stages 2, 4 and 6 do nothing here; something else has to move them on.
void tsRdmDeviceEngine::RefreshStep()
{
    switch (m_RefreshStage)
    {
    case 1:
        SendGetCommand(0x0060);
        m_RefreshStage = 2;
        break;
    case 3:
        if (m_Device.m_TypeRecord != nullptr)
        {
            // Emptied before asking, so that IsSupported and IsReceived speak only of what this
            // reading brings.
            m_Device.m_TypeRecord->m_SupportedParameters.clear();
            m_Device.m_TypeRecord->ClearReceived();
            SendGetCommand(0x00C0);
            SendGetCommand(0x0050);
            m_RefreshStage = 4;
        }
        break;
    case 5:
        // Goes on only if this device fills the record or the list has been read; otherwise stage
        // 5 stays and is tried again on later ticks.
        if (m_Device.m_TypeRecord != nullptr &&
            (m_Device.m_TypeRecord->m_FillingDevice == &m_Device ||
             m_Device.m_TypeRecord->m_SupportedRead == 1))
        {
            RefreshRequests();
        }
        break;
    default:
        break;
    }
}

void tsRdmDeviceEngine::RefreshRefused(std::uint16_t pid)
{
    // A refusal moves the refresh on only where it answers what the stage waits for: one of
    // the other refused values would leave the stage where nothing leaves it.
    if (m_RefreshStage == 2 && pid == 0x0060)
    {
        if (m_Device.m_TypeRecord == nullptr)
        {
            GiveUpRefresh("DEVICE_INFO");
            return;
        }
        // Read before: its type stands, the device's own values are read again.
        m_RefreshStage = m_FillsTypeRecord ? 3 : 6;
        // The type is complete, so no filling device may be left to raise this flag. Without it a
        // device at stage 6 would not move on, as the tick copies the type only when the flag is
        // set.
        if (m_Device.m_TypeRecord->m_SupportedRead != 0)
        {
            m_CopyFromTypeRecord = true;
        }
    }
    else if (m_RefreshStage == 4 && pid == 0x0050)
    {
        if (m_FillsTypeRecord && m_Device.m_TypeRecord != nullptr)
        {
            // The list stays empty: the type offers nothing past the required parameters,
            // and the devices waiting for it go on with that.
            m_Device.m_TypeRecord->m_SupportedRead = 1;
            CopyToTypeDevices();
        }
        m_RefreshStage = 5;
    }
}

void tsRdmDeviceEngine::RefreshUnanswered(std::uint16_t pid)
{
    const bool waited =
        (m_RefreshStage == 2 && pid == 0x0060) || (m_RefreshStage == 4 && pid == 0x0050);
    if (!waited)
    {
        return;
    }
    // A lost datagram costs the device its refresh no more: asked again a few times. A device
    // that stays silent waits for the next discovery, and its lost time tells the rest.
    if (++m_RefreshTries < RefreshTries)
    {
        // Back to the stage that sends: 2 to 1, 4 to 3. RefreshTries counts every asking, the
        // first included, so with N the Nth silence leaves the stage where it is.
        m_RefreshStage = m_RefreshStage == 2 ? 1 : 3;
    }
}

// Ends the refresh, shows the device as badly communicating and gives up the filling role, so that
// others waiting for the type are not held up by it.
void tsRdmDeviceEngine::GiveUpRefresh(const wxString& what)
{
    m_RefreshStage = 0;
    m_RefreshTries = 0;
    Log("RDM Device " + m_Device.GetUidText() + " gives no " + what +
            ", its properties are not read",
        true);
    SetBadCommunication();
    HandOverTypeRecord();
}

// Only the device named by the record as its filler can pass the role on. If no other device fits,
// the record is left with no filler.
void tsRdmDeviceEngine::HandOverTypeRecord()
{
    tsRdmLibDevice* type = m_Device.m_TypeRecord;
    if (type == nullptr || type->m_FillingDevice != &m_Device)
    {
        return;
    }
    type->m_FillingDevice = nullptr;
    m_FillsTypeRecord = false;
    if (type->m_SupportedRead != 0)
    {
        return; // the type is read: the others copy it
    }
    for (tsRdmDevice* next : type->m_Devices)
    {
        // The next one must wait at stage 6 and be Online, since QueueCommand drops requests in
        // other states. It joins at stage 3 because it has already passed stages 1 and 2.
        if (next != &m_Device && next->m_Engine.m_RefreshStage == 6 &&
            next->Engine().GetState() == tsRdmDevice::Online)
        {
            type->m_FillingDevice = next;
            next->m_Engine.m_FillsTypeRecord = true;
            next->m_Engine.m_RefreshStage = 3;
            next->m_Engine.WantTicks();
            return;
        }
    }
}

void tsRdmDeviceEngine::ShowPendingMessages()
{
    // Taken down before the box opens, so that ticks running while it is up do not open a second
    // one.
    if (!m_WrongPinPending.exchange(false))
    {
        return;
    }
    kbShowMessage(_("Wrong PIN Code"), _("Message"), wxOK | wxCENTRE);
}

// Queues all the remaining GETs in one go. What belongs to the type is asked by the filling device
// alone, what belongs to the single device by each one.
void tsRdmDeviceEngine::RefreshRequests()
{
    tsRdmLibDevice& type = *m_Device.m_TypeRecord;
    const auto getIfListed = [&](std::uint16_t pid)
    {
        if (type.IsSupported(pid))
        {
            SendGetCommand(pid);
        }
    };
    if (m_FillsTypeRecord)
    {
        getIfListed(0x0081);
        getIfListed(0x0080);
        if (IsPidUnanswered(0x00E1))
        {
            // Personalities are numbered from 1 up to and including the count, while the sensors
            // and slots below are numbered from 0.
            for (int p = 1; p <= m_Device.m_PersonalityCount; ++p)
            {
                const auto byte = static_cast<std::uint8_t>(p);
                SendGetCommand(0x00E1, &byte, 1);
            }
        }
        if (IsPidUnanswered(0x0200))
        {
            for (int s = 0; s < m_Device.m_SensorCount; ++s)
            {
                const auto byte = static_cast<std::uint8_t>(s);
                SendGetCommand(0x0200, &byte, 1);
            }
        }
        getIfListed(0x0120);
        getIfListed(0x0122);
        if (IsPidUnanswered(0x0121))
        {
            for (int slot = 0; slot < m_Device.m_Footprint; ++slot)
            {
                // High byte first, as RDM sends its numbers: slot 300 goes out as 01 2C.
                const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(slot >> 8),
                                               static_cast<std::uint8_t>(slot & 0xFF)};
                SendGetCommand(0x0121, bytes, 2);
            }
        }
        getIfListed(0x0343);
        for (const tsRdmManuafacturerSpecificPid& record : type.m_ManufacturerSpecificPids)
        {
            const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(record.pid >> 8),
                                           static_cast<std::uint8_t>(record.pid & 0xFF)};
            SendGetCommand(0x0051, bytes, 2);
        }
    }
    for (std::uint16_t pid :
         {0x0082, 0x1040, 0x0600, 0x0601, 0x0602, 0x0501, 0x0500, 0x0404, 0x0403})
    {
        getIfListed(pid);
    }
    // These values are asked for here only if the port is in its automatic loading mode. The
    // sensor readings go by the sensor count, without a look at the parameter list.
    if (PortLoadsAutomatically())
    {
        for (int s = 0; s < m_Device.m_SensorCount; ++s)
        {
            const auto byte = static_cast<std::uint8_t>(s);
            SendGetCommand(0x0201, &byte, 1);
        }
        for (std::uint16_t pid : {0x0401, 0x0402, 0x0400, 0x0405})
        {
            getIfListed(pid);
        }
    }
    getIfListed(0x0641);
    m_RefreshStage = 0;
    // The requests are only queued at this point: the hook hears of the device before those
    // answers are in.
    tsRdmDeviceHooks::Get().DeviceFound(m_Device);
}

// Copies the shared type into this device's own properties. The tick calls it before RefreshStep,
// so a device leaving stage 6 can send its own requests in the same tick.
void tsRdmDeviceEngine::ApplyDeviceType()
{
    m_CopyFromTypeRecord = false;
    if (m_RefreshStage == 6)
    {
        m_RefreshStage = 5;
    }
    // Reset before the type is looked at: without a type, or with a personality missing from the
    // choices, the mode stays 0.
    m_Device.m_Mode.SetValue(0);
    if (m_Device.m_TypeRecord == nullptr)
    {
        return;
    }
    const tsRdmLibDevice& type = *m_Device.m_TypeRecord;
    m_Device.m_Manufacturer.SetValue(type.m_ManufacturerLabel);
    // An empty list is not shared, so the choices the property has stay in place.
    if (type.m_PersonalityChoices.GetCount() != 0)
    {
        m_Device.m_Mode.ShareChoices(type.m_PersonalityChoices);
    }
    if (type.m_CurveChoices.GetCount() != 0)
    {
        m_Device.m_DimmerCurve.ShareChoices(type.m_CurveChoices);
    }
    bool known = false;
    for (unsigned i = 0; i < type.m_PersonalityChoices.GetCount(); ++i)
    {
        known = known || type.m_PersonalityChoices.GetValue(i) == type.m_Personality;
    }
    // The mode can be changed only if the type's personality is one of the offered choices;
    // otherwise the property is disabled.
    if (known)
    {
        m_Device.m_Mode.SetValue(type.m_Personality);
        m_Device.m_Mode.m_Flags &= ~kbPROP_DISABLED;
    }
    else
    {
        m_Device.m_Mode.m_Flags |= kbPROP_DISABLED;
    }
    m_Device.m_Type.SetValue(type.m_ModelDescription);
    m_Device.m_Version.SetValue(type.m_SoftwareVersionLabel);
    m_Device.m_ProductCategoryText.SetValue(GetRdmProductCategoryNameOnce(type.m_ProductCategory));
    const kbSubNames& sensorNames = type.GetSensorNameList();
    // Named before ShowSensors, which reads the names from m_Sensors when it builds the rows.
    m_Sensors.SetNames(sensorNames.Get());
    m_Device.m_SensorsProperty.SetNames(sensorNames);
    ShowSensors();
    // One placeholder for each manufacturer parameter, in the order of the type's list; values
    // read before are discarded.
    m_ManufacturerSpecificValues.assign(type.m_ManufacturerSpecificPids.size(), wxS("-"));
    m_Device.m_PropertiesChanged.store(true);
}

void tsRdmDeviceEngine::ShowSensors()
{
    // Rebuilt only when the number of sensors differs. The names are saved before Clear and set
    // again after the rows are added.
    if (m_Device.m_SensorsProperty.GetValueCount() != m_Sensors.GetCount())
    {
        const kbSubNames names = m_Device.m_SensorsProperty.GetSubNameList();
        m_Device.m_SensorsProperty.Clear();
        for (std::size_t i = 0; i < m_Sensors.GetCount(); ++i)
        {
            m_Device.m_SensorsProperty.AddSensor(m_Sensors.GetSensorName(i),
                                                 m_Sensors.GetReading(i));
        }
        m_Device.m_SensorsProperty.SetNames(names);
    }
}

// Only the filling device may announce the type. It copies nothing itself: each device is flagged
// and woken, and takes the values in its own tick.
void tsRdmDeviceEngine::CopyToTypeDevices()
{
    if (!m_FillsTypeRecord || m_Device.m_TypeRecord == nullptr)
    {
        return;
    }
    for (tsRdmDevice* device : m_Device.m_TypeRecord->m_Devices)
    {
        device->m_Engine.m_CopyFromTypeRecord = true;
        device->m_Engine.WantTicks();
    }
}

void tsRdmDeviceEngine::SendByteSet(std::uint16_t pid, int value)
{
    // Keeps the low 8 bits only, so the range must be checked before, as SetParameterFromText
    // does.
    const auto byte = static_cast<std::uint8_t>(value);
    SendSetCommand(pid, &byte, 1);
}

void tsRdmDeviceEngine::SendLabelSet(std::uint16_t pid, const wxString& text)
{
    std::vector<std::uint8_t> bytes = ToUtf8(text);
    // The text is longer than the limit, so bytes[cut] exists: it is the first byte dropped. If it
    // continues a character, the cut moves back to that character's lead byte and the whole
    // character goes.
    if (bytes.size() > MaxLabelBytes)
    {
        // Cut at a character boundary: never in the middle of a UTF-8 sequence.
        std::size_t cut = MaxLabelBytes;
        while (cut > 0 && (bytes[cut] & 0xC0) == 0x80)
        {
            --cut;
        }
        bytes.resize(cut);
    }
    SendSetCommand(pid, bytes.data(), bytes.size());
}

// Turns typed text into a SET. True means that a command was handed on, not that the device took
// it; unchanged, unreadable or out-of-range input and unknown parameters give false.
bool tsRdmDeviceEngine::SetParameterFromText(std::uint16_t pid, const wxString& text)
{
    if (pid >= 0x8000)
    {
        tsRdmManuafacturerSpecificPid* record =
            m_Device.m_TypeRecord != nullptr
                ? m_Device.m_TypeRecord->FindManufacturerSpecificPid(pid)
                : nullptr;
        tsRdmManufacturerLibrary* library = gRdmLibDeviceList.GetManufacturerLibrary();
        // A manufacturer parameter can be encoded only with both its record and a library
        // description; without them the layout of its data is not known.
        if (record == nullptr || record->libraryDescription == nullptr || library == nullptr)
        {
            return false;
        }
        const std::optional<std::vector<std::uint8_t>> data = library->EncodeSet(*record, text);
        if (!data || data->size() > tsRdm::MaxParameterData)
        {
            return false;
        }
        SendSetCommand(pid, data->data(), data->size());
        return true;
    }
    if (pid == 0x0082)
    {
        if (text == m_Device.m_Label.GetValue())
        {
            return false;
        }
        DebugPrint("Set Label\n");
        SendLabelSet(pid, text);
        return true;
    }
    long number = 0;
    wxString trimmed = text;
    // The whole trimmed text must be a number: " 12 " gives 12, "12a" is refused. "-1" passes here
    // and fails the range checks below.
    if (!trimmed.Trim(true).Trim(false).ToLong(&number))
    {
        return false;
    }
    struct Byte
    {
        std::uint16_t pid;
        int current;
        const char* line;
    };
    // Parameters set with one byte, each with its present value. The switches are turned into 1 or
    // 0 to compare with the number: typing 1 for a pan invert that is on sends nothing.
    const Byte bytes[] = {
        {0x00E0, m_Device.m_Mode.GetValue(), "Set Mode\n"},
        {0x0403, m_Device.m_LampStateProperty.GetValue(), "Set Lamp State\n"},
        {0x0404, m_Device.m_LampOnModeProperty.GetValue(), "Set Lamp On Mode\n"},
        {0x0500, m_Device.m_DisplayInvertProperty.GetValue(), "Set Display Invert\n"},
        {0x0501, m_Device.m_DisplayLevelProperty.GetValue(), "Set Display Level\n"},
        {0x0600, m_Device.m_PanInvertProperty.GetValue() ? 1 : 0, "Set Pan Invert\n"},
        {0x0601, m_Device.m_TiltInvertProperty.GetValue() ? 1 : 0, "Set Tilt Invert\n"},
        {0x0602, m_Device.m_PanTiltSwapProperty.GetValue() ? 1 : 0, "Set Pan/Tilt Swap\n"},
    };
    // Kept out of the table because the address takes two bytes and has a range up to 65535.
    if (pid == 0x00F0)
    {
        if (number < 0 || number > 0xFFFF || number == m_Device.m_Address.GetValue())
        {
            return false;
        }
        DebugPrint("Set Address\n");
        const auto address = tsRdmParameterCodec::MakeWord(static_cast<std::uint16_t>(number));
        SendSetCommand(pid, address.data(), address.size());
        return true;
    }
    for (const Byte& entry : bytes)
    {
        if (entry.pid == pid)
        {
            if (number < 0 || number > 0xFF || number == entry.current)
            {
                return false;
            }
            DebugPrint(entry.line);
            SendByteSet(pid, static_cast<int>(number));
            return true;
        }
    }
    return false;
}

// Asks for a parameter and keeps its place in three vectors that share one index. They must grow
// together, or an answer would be looked up under the wrong id.
void tsRdmDeviceEngine::AddProfileParameter(std::uint32_t pid)
{
    const auto it = std::find(m_ProfileParameterIds.begin(), m_ProfileParameterIds.end(), pid);
    if (it == m_ProfileParameterIds.end())
    {
        m_ProfileParameterIds.push_back(pid);
        m_ProfileParameterTexts.emplace_back();
        m_ProfileParameterAnswered.push_back(false);
    }
    else
    {
        // Asked again: a value read before may be stale, so only the answer to this GET
        // counts.
        m_ProfileParameterAnswered[static_cast<std::size_t>(it - m_ProfileParameterIds.begin())] =
            false;
    }
    SendGetCommand(static_cast<std::uint16_t>(pid));
}

// False both for a parameter still waiting for its answer and for one that was never added.
bool tsRdmDeviceEngine::IsProfileParameterAnswered(std::uint32_t pid) const
{
    const auto it = std::find(m_ProfileParameterIds.begin(), m_ProfileParameterIds.end(), pid);
    return it != m_ProfileParameterIds.end() &&
           m_ProfileParameterAnswered[static_cast<std::size_t>(it - m_ProfileParameterIds.begin())];
}

// Gives an empty text for an unknown id. After a repeated request the old text is not cleared by
// the asking, so IsProfileParameterAnswered tells whether it is current.
wxString tsRdmDeviceEngine::GetProfileParameterText(std::uint32_t pid) const
{
    const auto it = std::find(m_ProfileParameterIds.begin(), m_ProfileParameterIds.end(), pid);
    if (it == m_ProfileParameterIds.end())
    {
        return wxString();
    }
    return m_ProfileParameterTexts[static_cast<std::size_t>(it - m_ProfileParameterIds.begin())];
}

int tsRdmDeviceEngine::GetExpectedSubDevice() const
{
    return m_Device.m_SubDeviceNumber;
}

void tsRdmDeviceEngine::SetExpectedSubDevice(int subDevice)
{
    // QueueCommand writes this number into each message as it builds it, so requests already
    // queued keep the earlier one.
    m_Device.m_SubDeviceNumber = subDevice;
}
