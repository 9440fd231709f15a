// The answers an RDM device handles: checks first, then the parameter's data.
#include <algorithm>
#include <array>
#include <string>

#include <wx/intl.h>

#include "Object/kbObjectEvents.h"
#include "Object/kbPool.h"
#include "Protocol/tsRdmParameterCodec.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "TessraObjects/Rdm/tsRdmLibDevice.h"
#include "TessraObjects/Rdm/tsRdmTables.h"

namespace
{
/// "Sensor <n>" (1 to 255) without a wide printf: every device found names its sensors so.
wxString RdmSensorPlaceholder(int number)
{
    // The zeros only reserve room for three digits. Writing starts at index 7, just past "Sensor
    // ", and the returned string ends at the last digit written: 205 stores '2', '0', '5' and ends
    // at 10, while 7 stores one digit and ends at 8.
    wchar_t text[] = L"Sensor 000";
    std::size_t end = 7;
    if (number >= 100)
    {
        text[end++] = static_cast<wchar_t>(L'0' + number / 100);
    }
    if (number >= 10)
    {
        text[end++] = static_cast<wchar_t>(L'0' + number / 10 % 10);
    }
    text[end++] = static_cast<wchar_t>(L'0' + number % 10);
    return wxString(text, end);
}
// The estimate in an ACK_TIMER counts tenths of a second, so one unit is 100 ms.
constexpr int RdmAckTimerUnitMs = 100;
constexpr int RdmAckTimerLongestMs = 120000;
constexpr int RdmAckTimerFallbackMs = 10000;
constexpr std::size_t RdmStatusRecordBytes = 9;
constexpr std::uint16_t NackSubDeviceOutOfRange = 0x0009; // E1.20 NR_SUB_DEVICE_OUT_OF_RANGE

wxString RdmNackReasonText(std::uint16_t reason)
{
    // The reason code is the index into this table, so the order must follow the codes. Each text
    // carries its own line end because it closes a trace line.
    static const char* const texts[] = {"Unknown PID\n",
                                        "Format Error\n",
                                        "Hardware Fault\n",
                                        "Proxy Reject\n",
                                        "Write Protect\n",
                                        "Unsupported Command Class\n",
                                        "Data Out Of Range\n",
                                        "Buffer Full\n",
                                        "Packet Size Unsupported\n",
                                        "Sub-Device Out Of Range\n",
                                        "Proxy Buffer Full\n"};
    // A code past the table still ends the line, and the caller has already printed its number.
    return reason < std::size(texts) ? wxString(texts[reason]) : wxString("\n");
}

wxString RdmAnswerText(const std::string& bytes)
{
    return DecodeRdmText(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

/// "%04X" without a format string: every device's DEVICE_INFO shows its model so.
wxString RdmHex4(std::uint16_t value)
{
    // Takes four bits at a time, highest first: 0x1A2F gives the indexes 1, 10, 2, 15 and so
    // "1A2F". The array has no terminating zero, which is why its length is passed to the string.
    static constexpr wchar_t digits[] = L"0123456789ABCDEF";
    const wchar_t text[4] = {digits[(value >> 12) & 0x0F], digits[(value >> 8) & 0x0F],
                             digits[(value >> 4) & 0x0F], digits[value & 0x0F]};
    return wxString(text, 4);
}
/// The trace line of a dropped answer, made once per reason: a peer that sends garbage makes
/// one per datagram.
const wxString& RdmDroppedText(tsRdmAnswerError error)
{
    // Built on the first dropped answer and kept, so later drops return a reference without
    // formatting anything.
    static const std::array<wxString, 6> texts = []
    {
        std::array<wxString, 6> made;
        for (std::size_t i = 0; i < made.size(); ++i)
        {
            made[i] = wxString::Format("RDM answer dropped (%d)\n", static_cast<int>(i));
        }
        return made;
    }();
    const auto index = static_cast<std::size_t>(error);
    // Shared by all reasons past the table and overwritten by the next one, so a caller has to use
    // the returned reference before it asks again.
    static wxString other;
    if (index >= texts.size())
    {
        other = wxString::Format("RDM answer dropped (%d)\n", static_cast<int>(index));
        return other;
    }
    return texts[index];
}
} // namespace

// Runs in a fixed order: record that the device answered, check the message, settle the lost time,
// hand the answer to the GET or SET handler, then go on with the refresh and ask for the next
// turn. The handlers rely on the check having passed.
void tsRdmDeviceEngine::HandleResponse(std::span<const std::uint8_t> message)
{
    // Whatever the answer starts is the tick's (one on this thread, after this).
    WantTicks();
    m_Answering = true;
    ++m_Responses;
    const std::size_t kept = std::min(RdmSentLength(message), m_LastResponse.size());
    std::copy_n(message.begin(), kept, m_LastResponse.begin());
    // The length is stored beside the bytes because GetLastResponse cuts its view with it; the
    // rest of the buffer may still hold an older, longer answer.
    m_LastResponseLength = static_cast<std::uint16_t>(kept);

    tsRdmAnswer answer;
    const tsRdmAnswerError error = ParseRdmAnswer(message, answer);
    if (error != tsRdmAnswerError::None)
    {
        // A short answer still proves the device is there; its data are not read.
        SetLostCountdownNow(LostAfterMs);
        DebugPrint(RdmDroppedText(error));
        // The request state stays as it was and no turn is offered here, since nothing proves that
        // this message settled the request in flight.
        return;
    }
    // Only a sub-device's refusals are treated apart. A refusal from a root device proves that the
    // root itself is there, so it renews the lost time in the other branch.
    if (m_Device.m_IsSubDevice && answer.responseType == tsRdm::NackReason)
    {
        // The root answers for a sub-device it no longer has: refusals keep it not.
        m_Refusing = true;
        std::uint16_t reason = 0;
        if (tsRdmParameterCodec::ParseWord(answer.data, reason) == tsRdmParameterError::None &&
            reason == NackSubDeviceOutOfRange)
        {
            // With this reason the sub-device does not exist, so its lost time ends at once. After
            // any other refusal the time already running simply goes on and is not renewed.
            SetLostCountdownNow(0);
        }
    }
    else
    {
        // One answer that is not a refusal is enough to take a sub-device back: it clears the mark
        // and gives the full 32000 ms again. An ACK_TIMER counts as such an answer too.
        m_Refusing = false;
        SetLostCountdownNow(LostAfterMs);
    }
    switch (answer.commandClass)
    {
    case tsRdm::GetCommandResponse:
        // The whole message goes along because the events sent to listeners carry it, not just the
        // parameter's data.
        HandleGetResponse(answer, message);
        break;
    case tsRdm::SetCommandResponse:
        HandleSetResponse(answer);
        break;
    case tsRdm::GetCommand:
        DebugPrint("Received Get Command, This should not happen..!\n");
        return;
    default:
        return;
    }
    // The port is free again: ask for the next turn now rather than at the next tick, so
    // that a port with few devices is not left idle between their ticks.
    if (m_Device.m_TypeRecord != nullptr && GetRequestState() == 0)
    {
        RefreshStep();
    }
    // Zero elapsed time: the offer is made between ticks, so no time may be counted for it.
    OfferForTurn(0);
}

// Turns the device's estimate into the wait before its queued message is fetched, and counts the
// message as outstanding. Called for GET and SET answers alike.
void tsRdmDeviceEngine::HandleAckTimer(std::span<const std::uint8_t> data)
{
    // The answer's check held the estimate's two bytes.
    std::uint16_t estimate = 0;
    if (tsRdmParameterCodec::ParseWord(data, estimate) != tsRdmParameterError::None)
    {
        return;
    }
    ++m_QueuedMessageCount;
    // Twenty units, two seconds, are added as a margin. An estimate of 10 gives 30 * 100 = 3000
    // ms. The largest estimate, 65535, gives 6555500, which still fits an int.
    int delay = (estimate + 20) * RdmAckTimerUnitMs;
    // An estimate of 1180 gives exactly 120000 ms and is accepted; 1181 gives 120100 ms and is
    // replaced by ten seconds, so that an absurd estimate cannot hold the message back for long.
    if (delay > RdmAckTimerLongestMs)
    {
        delay = RdmAckTimerFallbackMs;
    }
    DebugPrint(wxString::Format("Ack Timer: %dms\n", delay));
    // Zero means that no wait is set. With several messages outstanding the shortest wait wins: a
    // running 5000 ms becomes 3000 ms, but a later estimate of 8000 ms leaves it alone.
    if (m_QueuedMessageWait == 0 || m_QueuedMessageWait > delay)
    {
        m_QueuedMessageWait = delay;
    }
}

void tsRdmDeviceEngine::HandleNack(const tsRdmAnswer& answer, bool set)
{
    // The answer's check held the reason's two bytes.
    std::uint16_t reason = 0;
    if (tsRdmParameterCodec::ParseWord(answer.data, reason) != tsRdmParameterError::None)
    {
        return;
    }
    // The refresh waits for GET answers only, so the refusal of a SET must not move it on.
    if (!set)
    {
        RefreshRefused(answer.pid);
    }
    // Reason 6 is "Data Out Of Range" in the table above; for parameter 0x0641 it is read as a
    // refused PIN.
    const bool wrongPin = reason == 0x0006 && answer.pid == 0x0641;
    wxString text = wxString::Format("Received NACK Code %04X: ", reason);
    if (set && wrongPin)
    {
        DebugPrint("Wrong PIN Code\n");
        text << "Wrong PIN Code\n";
        Log(text, false);
    }
    else
    {
        text << RdmNackReasonText(reason);
        if (wrongPin)
        {
            // Told on the next tick: no box while an answer is handled.
            m_WrongPinPending.store(true);
        }
    }
    DebugPrint(text);
}

// Every SET answer frees the request state, whatever its type. The data of an ACK are not read
// here: a new value reaches the record through a GET answer.
void tsRdmDeviceEngine::HandleSetResponse(const tsRdmAnswer& answer)
{
    {
        const std::lock_guard<std::mutex> lock(m_Lock);
        m_RequestState = 0;
    }
    switch (answer.responseType)
    {
    case tsRdm::Ack:
        if (answer.pid == 0x0641)
        {
            // A changed lock may change what every device lets be read: all read again.
            m_Device.RefreshDevices(m_Device.GetHoldingPool());
            m_Device.SetSelected(false);
        }
        break;
    case tsRdm::AckTimer:
        HandleAckTimer(answer.data);
        break;
    case tsRdm::NackReason:
        HandleNack(answer, true);
        break;
    case tsRdm::AckOverflow:
        // Only traced: the joining of parts and the repeated request belong to GET answers.
        DebugPrint("Overflow\n");
        break;
    default:
        break;
    }
}

// Frees the request state, deals with the answers that carry no final data, and passes complete
// data to HandleGetData. An answer in three parts arrives as overflow, overflow, ACK: the first
// two are collected and asked on, and the ACK joins them with its own data.
void tsRdmDeviceEngine::HandleGetResponse(const tsRdmAnswer& answer,
                                          std::span<const std::uint8_t> message)
{
    // Any answer but an overflow just clears the state, which needs no lock.
    if (answer.responseType != tsRdm::AckOverflow)
    {
        m_RequestState.store(0, std::memory_order_release);
    }
    switch (answer.responseType)
    {
    case tsRdm::AckTimer:
        HandleAckTimer(answer.data);
        return;
    case tsRdm::NackReason:
        HandleNack(answer, false);
        return;
    case tsRdm::AckOverflow:
    {
        // The sent request is asked again: copied as the state is cleared, under the lock.
        Request sent;
        {
            const std::lock_guard<std::mutex> lock(m_Lock);
            m_RequestState = 0;
            sent = m_Request;
        }
        DebugPrint("Overflow\n");
        // E1.20: ask again for the next part; the last part comes as an ACK.
        if (m_OverflowParts != 0 && m_OverflowPid != answer.pid)
        {
            m_OverflowData.clear();
            m_OverflowParts = 0;
        }
        // Sixteen parts are kept. The seventeenth overflow drops them all and does not repeat the
        // request, so a device that never sends its last part can neither grow the buffer nor keep
        // the port busy without end.
        if (m_OverflowParts >= MaxOverflowParts)
        {
            DebugPrint("Overflow: too many parts\n");
            m_OverflowData.clear();
            m_OverflowParts = 0;
            return;
        }
        m_OverflowPid = answer.pid;
        ++m_OverflowParts;
        m_OverflowData.insert(m_OverflowData.end(), answer.data.begin(), answer.data.end());
        // The request is repeated only if it is the GET this part answers. A late part may arrive
        // after another request has gone out, and that other request must not be sent twice.
        if (RdmU16(sent, tsRdm::OffsetPid) == answer.pid &&
            sent[tsRdm::OffsetCommandClass] == tsRdm::GetCommand)
        {
            const std::lock_guard<std::mutex> lock(m_Lock);
            // At the front, so that the next part is asked for before other queued requests: an
            // answer for a different parameter in between would discard the parts collected so
            // far.
            m_Requests.push_front(sent);
            // Stored under the same lock as the change to the queue, because the quick paths read
            // this count in place of the queue's size.
            m_QueuedCount.store(m_Requests.size());
        }
        return;
    }
    case tsRdm::Ack:
        break;
    default:
        return;
    }
    // The gate in front of HandleGetData. Without a type record only DEVICE_INFO (0x0060) is
    // taken, as it is the answer that finds the record; anything else sends the refresh back to
    // stage 1. HandleStatusMessages, HandleParameterDescription and HandlePersonalityDescription
    // use the record without a null check and depend on this.
    const auto handle = [&](std::span<const std::uint8_t> data)
    {
        if (answer.pid != 0x0060 && m_Device.m_TypeRecord == nullptr)
        {
            m_RefreshStage = 1;
            return;
        }
        HandleGetData(answer.pid, data, message);
        // The device reports that more messages are waiting, so there is no reason to sit out an
        // earlier estimate. Zero also lets the next ACK_TIMER set any wait.
        if (answer.messageCount != 0)
        {
            m_QueuedMessageWait = 0;
        }
    };
    if (m_OverflowParts == 0)
    {
        // The usual answer, in one part: no joined copy to make and free.
        handle(answer.data);
        return;
    }
    std::vector<std::uint8_t> joined;
    std::span<const std::uint8_t> data = answer.data;
    // Parts collected for another parameter are not joined; the answer is then handled with its
    // own data alone.
    if (m_OverflowPid == answer.pid)
    {
        joined = std::move(m_OverflowData);
        joined.insert(joined.end(), answer.data.begin(), answer.data.end());
        // The span points into joined, which therefore has to live until handle returns.
        data = joined;
    }
    // Reset before the data are handled, whether the parts were used or not, so that the next
    // answer starts with nothing collected.
    m_OverflowData.clear();
    m_OverflowParts = 0;
    // The data are the joined parts, but the message passed on to listeners is still the last
    // part's.
    handle(data);
}

// Tells the device's listeners that an answer changed something. With post the event is queued for
// them; without it each handler runs before this method returns.
void tsRdmDeviceEngine::SendUpdated(std::span<const std::uint8_t> message, bool post)
{
    // The event carries its own copy of the answer: the transport's buffer is gone by the
    // time a posted event arrives.
    tsRdmUpdatedEvent event(&m_Device, std::vector<std::uint8_t>(message.begin(), message.end()));
    if (post)
    {
        m_Device.PostToListeners(event);
        return;
    }
    const kbListenerList& listeners = m_Device.GetReferences();
    // Walks a copy of the list, because a handler may add or remove listeners while it runs, which
    // would invalidate iterators into the original.
    for (wxEvtHandler* handler : std::vector<wxEvtHandler*>(listeners.begin(), listeners.end()))
    {
        handler->ProcessEvent(event);
    }
}

void tsRdmDeviceEngine::ShowCategory(kbCategoryProperty& category)
{
    if (category.HasFlag(kbPROP_HIDDEN))
    {
        // Clears all flags of a hidden category, not only the hidden one. A category already shown
        // is left alone, so flags set on it later survive further answers.
        category.m_Flags = 0;
    }
}

void tsRdmDeviceEngine::ShowProperty(kbProperty& property)
{
    if (property.HasFlag(kbPROP_HIDDEN))
    {
        // The first answer shows the property and leaves it with this one flag. Once it is shown,
        // later answers do not touch its flags.
        property.m_Flags = kbPROP_TELL_OWNER;
    }
}

// Stores the data of one parameter in the device and, where this device fills the type record, in
// the record too. How a case ends matters: break reaches the last line, which marks the properties
// as changed, while return skips it. Data that a case's own check refuses leave by return.
void tsRdmDeviceEngine::HandleGetData(std::uint16_t pid, std::span<const std::uint8_t> data,
                                      std::span<const std::uint8_t> message)
{
    tsRdmLibDevice* type = m_Device.m_TypeRecord;
    // One device per type reads the shared values on behalf of the others. Cases that test this
    // ignore the same answer from a device that does not fill the record, or store it in that
    // device's own properties only.
    const bool fills = m_FillsTypeRecord && type != nullptr;
    const auto received = [&]
    {
        if (fills)
        {
            type->MarkReceived(pid);
        }
    };
    // The answer's check held the fixed fields of a single answer; the parsers check the
    // joined parts of an overflow as well, and what they refuse is dropped whole.
    const auto refused = [pid](tsRdmParameterError error)
    {
        if (error == tsRdmParameterError::None)
        {
            return false;
        }
        DebugPrint(
            wxString::Format("RDM parameter %04X dropped (%d)\n", pid, static_cast<int>(error)));
        return true;
    };
    std::uint8_t byte = 0;
    // Shared by the one-byte parameters: nothing becomes visible until a valid byte has arrived.
    // The caller sets the property's value itself from byte, since some properties take the number
    // and others a yes or no.
    const auto byteProperty =
        [&](kbCategoryProperty& category, kbProperty& property, std::int32_t& field)
    {
        if (refused(tsRdmParameterCodec::ParseByte(data, byte)))
        {
            return false;
        }
        ShowCategory(category);
        field = byte;
        ShowProperty(property);
        return true;
    };
    // For the four-byte counts: stores the value and posts an event with the answer. A refused
    // value leaves the old count standing and sends no event.
    const auto counter = [&](std::int32_t& field)
    {
        std::uint32_t value = 0;
        if (refused(tsRdmParameterCodec::ParseDword(data, value)))
        {
            return;
        }
        field = static_cast<std::int32_t>(value);
        SendUpdated(message, true);
    };
    switch (pid)
    {
    case 0x0030:
    {
        std::vector<tsRdmStatusMessage> messages;
        if (refused(tsRdmParameterCodec::ParseStatusMessages(data, messages)))
        {
            return;
        }
        HandleStatusMessages(messages, message);
        return;
    }
    case 0x0031:
    {
        const std::string text = tsRdmParameterCodec::ParseText(data);
        // At most 32 bytes are kept. The buffer is zeroed before the copy, or a short text would
        // keep the tail of a longer one before it.
        const std::size_t n = std::min<std::size_t>(text.size(), 32);
        m_Device.m_StatusDescription.fill(0);
        std::copy_n(text.begin(), n, m_Device.m_StatusDescription.begin());
        m_Device.m_LastStatusMessage.SetValue(
            DecodeRdmText(m_Device.m_StatusDescription.data(), n));
        SendUpdated(message, true);
        break;
    }
    case 0x0050:
    {
        std::vector<std::uint16_t> pids;
        if (refused(tsRdmParameterCodec::ParseSupportedParameters(data, pids)))
        {
            return;
        }
        HandleSupportedParameters(pids);
        break;
    }
    case 0x0051:
    {
        tsRdmParameterDescription description;
        if (refused(tsRdmParameterCodec::ParseParameterDescription(data, description)))
        {
            return;
        }
        HandleParameterDescription(description);
        break;
    }
    case 0x0060:
    {
        tsRdmDeviceInfo info;
        if (refused(tsRdmParameterCodec::ParseDeviceInfo(data, info)))
        {
            return;
        }
        // The short path needs a finished refresh. While one runs, or before the device has a type
        // record, the answer must go through HandleDeviceInfo, because that sets the stage the
        // refresh continues with.
        if (m_SubDeviceCheckPending && m_RefreshStage == 0 && m_Device.m_TypeRecord != nullptr)
        {
            // Asked for the sub-devices only: the type and the values stand as read.
            m_SubDeviceCheckPending = false;
            m_Device.m_SubDeviceCount = info.subDeviceCount;
            m_Device.m_SubdeviceCount.SetValue(m_Device.m_SubDeviceCount);
            // First the missing sub-devices are made, then all of them are compared with the new
            // count, so that the new ones are covered as well.
            MakeSubDevices();
            FollowSubDeviceCount();
            break;
        }
        HandleDeviceInfo(info);
        break;
    }
    case 0x0080:
    case 0x0081:
    case 0x00C0:
    {
        const wxString text = RdmAnswerText(tsRdmParameterCodec::ParseText(data));
        if (fills)
        {
            // The three labels share one path. The filling device writes the text to the matching
            // field of the record, and each device sets its own property below in any case.
            received();
            (pid == 0x0080   ? type->m_ModelDescription
             : pid == 0x0081 ? type->m_ManufacturerLabel
                             : type->m_SoftwareVersionLabel) = text;
        }
        (pid == 0x0080   ? m_Device.m_Type
         : pid == 0x0081 ? m_Device.m_Manufacturer
                         : m_Device.m_Version)
            .SetValue(text);
        CopyToTypeDevices();
        break;
    }
    case 0x0082:
        m_Device.m_Label.SetValue(RdmAnswerText(tsRdmParameterCodec::ParseText(data)));
        // The label stays disabled until the device has answered for it once; an answer shows that
        // the parameter exists.
        m_Device.m_Label.m_Flags &= ~kbPROP_DISABLED;
        break;
    case 0x00E0:
    {
        tsRdmSelection personality;
        if (refused(tsRdmParameterCodec::ParseSelection(data, personality)))
        {
            return;
        }
        if (fills)
        {
            received();
            type->m_Personality = personality.current;
            type->m_PersonalityCount = personality.count;
        }
        m_Device.m_CurrentPersonality = personality.current;
        m_Device.m_PersonalityCount = personality.count;
        CopyToTypeDevices();
        break;
    }
    case 0x00E1:
        // The descriptions belong to the type, so an answer to a device that does not fill the
        // record changes nothing in it.
        if (fills)
        {
            tsRdmPersonalityDescription description;
            if (refused(tsRdmParameterCodec::ParsePersonalityDescription(data, description)))
            {
                return;
            }
            received();
            HandlePersonalityDescription(description);
        }
        break;
    case 0x00F0:
    {
        std::uint16_t address = 0;
        if (refused(tsRdmParameterCodec::ParseWord(data, address)))
        {
            return;
        }
        m_Device.m_Address.SetValue(address);
        // Only an address other than 0 enables the property again. HandleDeviceInfo disables it
        // for a device without a footprint, which has no address to set.
        if (m_Device.m_Address.HasFlag(kbPROP_DISABLED) && m_Device.m_Address.GetValue() != 0)
        {
            m_Device.m_Address.m_Flags &= ~kbPROP_DISABLED;
        }
        break;
    }
    case 0x0120:
        if (fills)
        {
            std::vector<tsRdmSlotInfo> slots;
            if (refused(tsRdmParameterCodec::ParseSlotInfo(data, slots)))
            {
                return;
            }
            received();
            for (const tsRdmSlotInfo& info : slots)
            {
                // The slots were made from the footprint in HandleDeviceInfo. An entry for an
                // offset without a slot is skipped and the rest of the answer is still used.
                if (tsRdmSlot* slot = type->FindSlot(info.offset))
                {
                    slot->slotType = info.type;
                    slot->slotLabelId = info.labelId;
                }
            }
            // Sent at once and with an empty message: what changed is the type record, and
            // listeners read it from there.
            SendUpdated({}, false);
        }
        break;
    case 0x0121:
        if (fills)
        {
            tsRdmSlotDescription description;
            if (refused(tsRdmParameterCodec::ParseSlotDescription(data, description)))
            {
                return;
            }
            received();
            if (tsRdmSlot* slot = type->FindSlot(description.offset))
            {
                slot->description = RdmAnswerText(description.description);
            }
            SendUpdated({}, false);
        }
        break;
    case 0x0122:
        if (fills)
        {
            std::vector<tsRdmSlotDefault> defaults;
            if (refused(tsRdmParameterCodec::ParseSlotDefaults(data, defaults)))
            {
                return;
            }
            received();
            for (const tsRdmSlotDefault& value : defaults)
            {
                if (tsRdmSlot* slot = type->FindSlot(value.offset))
                {
                    slot->defaultValue = value.value;
                }
            }
            SendUpdated({}, false);
        }
        break;
    case 0x0140:
    {
        tsRdmBlockAddress block;
        if (refused(tsRdmParameterCodec::ParseBlockAddress(data, block)))
        {
            return;
        }
        m_Device.m_DmxBlockAddress.SetValue(block.baseAddress);
        // The base address appears once it is not 0, while the footprint below is shown after any
        // valid answer.
        if (m_Device.m_DmxBlockAddress.GetValue() != 0)
        {
            m_Device.m_DmxBlockAddress.m_Flags &= ~kbPROP_HIDDEN;
        }
        m_Device.m_DmxBlockFootprint.SetValue(block.footprint);
        m_Device.m_DmxBlockFootprint.m_Flags &= ~kbPROP_HIDDEN;
        break;
    }
    case 0x0200:
        if (fills)
        {
            tsRdmSensorDefinition definition;
            if (refused(tsRdmParameterCodec::ParseSensorDefinition(data, definition)))
            {
                return;
            }
            received();
            // Looked up by the sensor's number, not by position. The entries were made with the
            // numbers 0 to count - 1, and a definition for any other number is dropped.
            const auto it =
                std::find_if(type->m_Sensors.begin(), type->m_Sensors.end(),
                             [&](const tsRdmSensor& s) { return s.number == definition.number; });
            if (it != type->m_Sensors.end())
            {
                it->type = definition.type;
                it->unit = definition.unit;
                it->prefix = definition.prefix;
                it->rangeMinimum = definition.rangeMinimum;
                it->rangeMaximum = definition.rangeMaximum;
                it->normalMinimum = definition.normalMinimum;
                it->normalMaximum = definition.normalMaximum;
                it->recordedValueSupport = definition.recordedValueSupport;
                it->description = RdmAnswerText(definition.description);
            }
            CopyToTypeDevices();
        }
        break;
    case 0x0201:
    {
        tsRdmSensorValue value;
        if (refused(tsRdmParameterCodec::ParseSensorValue(data, value)))
        {
            return;
        }
        m_Sensors.SetReading(value.number, value.present);
        ShowSensors();
        m_Device.m_SensorsProperty.SetReading(value.present, value.number);
        // One event for a whole round of readings: with four sensors it is posted when number 3
        // arrives. The count is tested first because 0 - 1 would wrap to a huge unsigned number.
        if (m_Sensors.GetCount() != 0 && value.number == m_Sensors.GetCount() - 1)
        {
            SendUpdated(message, true);
        }
        break;
    }
    case 0x0343:
    {
        tsRdmSelection curve;
        if (refused(tsRdmParameterCodec::ParseSelection(data, curve)))
        {
            return;
        }
        m_Device.m_DimmerCurve.SetValue(curve.current);
        m_Device.m_DimmerCurve.m_Flags &= ~kbPROP_HIDDEN;
        if (fills)
        {
            received();
            // An empty list means that this is the first answer for the type. A count of 3 adds
            // "Curve 1" to "Curve 3" and queues one GET of 0x0344 for each; those answers replace
            // the placeholders. Later answers find the list filled and ask nothing again.
            if (type->m_CurveChoices.GetCount() == 0 && type->IsSupported(0x0344))
            {
                for (int i = 1; i <= curve.count; ++i)
                {
                    type->m_CurveChoices.Add(wxString::Format("Curve %d", i), i);
                    const auto number = static_cast<std::uint8_t>(i);
                    SendGetCommand(0x0344, &number, 1);
                }
            }
        }
        break;
    }
    case 0x0344:
        if (fills)
        {
            tsRdmNumberedText description;
            if (refused(tsRdmParameterCodec::ParseNumberedText(data, description)))
            {
                return;
            }
            received();
            const int curve = description.number;
            // Curves are numbered from 1, so 0 would give the index -1 below.
            if (curve == 0)
            {
                DebugPrint("Error: WRONG CURVE INDEX!!!!\n");
                return;
            }
            if (curve <= static_cast<int>(type->m_CurveChoices.GetCount()))
            {
                const auto index = static_cast<unsigned>(curve - 1);
                // The entry is replaced by removing it and inserting the new text at the same
                // place with the same value: curve 2 is index 1 and keeps the value 2, so a stored
                // selection still points to it.
                type->m_CurveChoices.RemoveAt(index);
                type->m_CurveChoices.Insert(RdmAnswerText(description.text),
                                            static_cast<int>(index), curve);
                CopyToTypeDevices();
            }
        }
        break;
    case 0x0400:
        counter(m_Device.m_DeviceHours);
        break;
    case 0x0401:
        counter(m_Device.m_LampHours);
        break;
    case 0x0402:
        counter(m_Device.m_LampStrikes);
        break;
    case 0x0405:
        counter(m_Device.m_DevicePowerCycles);
        break;
    case 0x0403:
        if (byteProperty(m_Device.m_Lamp, m_Device.m_LampStateProperty, m_Device.m_LampState))
        {
            m_Device.m_LampStateProperty.SetValue(byte);
        }
        break;
    case 0x0404:
        if (byteProperty(m_Device.m_Lamp, m_Device.m_LampOnModeProperty, m_Device.m_LampOnMode))
        {
            m_Device.m_LampOnModeProperty.SetValue(byte);
        }
        break;
    case 0x0500:
        if (byteProperty(m_Device.m_Display, m_Device.m_DisplayInvertProperty,
                         m_Device.m_DisplayInvert))
        {
            m_Device.m_DisplayInvertProperty.SetValue(byte);
        }
        break;
    case 0x0501:
        if (byteProperty(m_Device.m_Display, m_Device.m_DisplayLevelProperty,
                         m_Device.m_DisplayLevel))
        {
            m_Device.m_DisplayLevelProperty.SetValue(byte);
        }
        break;
    case 0x0600:
        if (byteProperty(m_Device.m_Configuration, m_Device.m_PanInvertProperty,
                         m_Device.m_PanInvert))
        {
            // Any byte other than 0 shows as on, while m_PanInvert keeps the byte as sent.
            m_Device.m_PanInvertProperty.SetValue(byte != 0);
        }
        break;
    case 0x0601:
        if (byteProperty(m_Device.m_Configuration, m_Device.m_TiltInvertProperty,
                         m_Device.m_TiltInvert))
        {
            m_Device.m_TiltInvertProperty.SetValue(byte != 0);
        }
        break;
    case 0x0602:
        if (byteProperty(m_Device.m_Configuration, m_Device.m_PanTiltSwapProperty,
                         m_Device.m_PanTiltSwap))
        {
            m_Device.m_PanTiltSwapProperty.SetValue(byte != 0);
        }
        break;
    case 0x0603:
    {
        tsRdmClock clock;
        if (refused(tsRdmParameterCodec::ParseClock(data, clock)))
        {
            return;
        }
        m_Device.m_ClockYear = clock.year;
        m_Device.m_ClockMonth = clock.month;
        m_Device.m_ClockDay = clock.day;
        m_Device.m_ClockHour = clock.hour;
        m_Device.m_ClockMinute = clock.minute;
        m_Device.m_ClockSecond = clock.second;
        break;
    }
    case 0x0641:
    {
        tsRdmSelection lock;
        if (refused(tsRdmParameterCodec::ParseSelection(data, lock)))
        {
            return;
        }
        // The placeholder names are made while the lock state is still -1. The assignment after
        // this block ends that, so later answers do not overwrite names already read through
        // 0x0642.
        if (m_Device.m_LockState == -1 && fills)
        {
            type->m_LockStateNames.clear();
            for (int i = 0; i < lock.count; ++i)
            {
                type->m_LockStateNames.Add(wxString::Format("Lock State %d", i));
            }
            if (type->IsSupported(0x0642))
            {
                for (int i = 0; i < lock.count; ++i)
                {
                    const auto number = static_cast<std::uint8_t>(i);
                    SendGetCommand(0x0642, &number, 1);
                }
            }
        }
        m_Device.m_LockState = lock.current;
        break;
    }
    case 0x0642:
    {
        tsRdmNumberedText description;
        if (refused(tsRdmParameterCodec::ParseNumberedText(data, description)))
        {
            return;
        }
        // Not tied to the filling device: any device with this type record may supply a name. The
        // size test drops answers for states without a placeholder, including all of them while
        // the list is empty.
        if (type != nullptr && description.number < type->m_LockStateNames.size())
        {
            type->m_LockStateNames[description.number] = RdmAnswerText(description.text);
        }
        break;
    }
    case 0x1000:
    {
        // The connection test counts these answers by their arrival and does not read the data.
        // The lock is needed because the test's counters are among the fields it guards.
        const std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Test.running != 0)
        {
            ++m_Test.answered;
            m_Test.wait = -1;
        }
        break;
    }
    case 0x1040:
        if (refused(tsRdmParameterCodec::ParseByte(data, byte)))
        {
            return;
        }
        m_Device.m_IdentifyMode.SetValue(byte);
        ShowProperty(m_Device.m_IdentifyMode);
        break;
    case 0x1044:
        if (refused(tsRdmParameterCodec::ParseByte(data, byte)))
        {
            return;
        }
        m_Device.m_PowerOnSelfTest.SetValue(byte != 0);
        ShowProperty(m_Device.m_PowerOnSelfTest);
        break;
    // Known parameters with nothing to store. They are listed so that they do not fall into the
    // default case, which looks for manufacturer-specific parameters.
    case 0x0010:
    case 0x0011:
    case 0x0015:
    case 0x0020:
    case 0x0033:
    case 0x0070:
    case 0x0090:
    case 0x00A0:
    case 0x00B0:
    case 0x00C1:
    case 0x00C2:
    case 0x1010:
    case 0x1020:
    case 0x1021:
    case 0x1031:
        break;
    default:
    {
        // A parameter that the type does not list as manufacturer-specific is ignored: no value,
        // no event, no change mark.
        if (type == nullptr || type->FindManufacturerSpecificPid(pid) == nullptr)
        {
            return;
        }
        // Formatting also stores the display text in m_ManufacturerSpecificValues, so it has to
        // come before the event that makes listeners read it.
        const wxString value = FormatManSpecificValue(pid, data);
        SendUpdated(message, false);
        const auto it = std::find(m_ProfileParameterIds.begin(), m_ProfileParameterIds.end(), pid);
        if (it != m_ProfileParameterIds.end())
        {
            // The ids, texts and answered flags are parallel lists with one index. The text stored
            // here is the plain value, without the prefix and unit of the display text.
            const auto at = static_cast<std::size_t>(it - m_ProfileParameterIds.begin());
            m_ProfileParameterTexts[at] = value;
            m_ProfileParameterAnswered[at] = true;
            DebugPrint(wxString::Format("Added value for PID %04X: ", pid) + value);
        }
        return;
    }
    }
    // Reached by the cases that end with break, even where byteProperty or counter refused the
    // data; a needless mark costs just a redraw of unchanged values.
    m_Device.m_PropertiesChanged.store(true);
}

void tsRdmDeviceEngine::HandleStatusMessages(const std::vector<tsRdmStatusMessage>& messages,
                                             std::span<const std::uint8_t> message)
{
    // An empty list reports nothing new, so the last status message stays as it is.
    if (messages.empty())
    {
        return;
    }
    // The root device's message first, else the first of a sub-device.
    const auto root = std::find_if(messages.begin(), messages.end(),
                                   [](const tsRdmStatusMessage& m) { return m.subDevice == 0; });
    // One message of the list is kept. For the sub-devices 3, 0, 5 it is the second; for 3, 5 it
    // is the first.
    const tsRdmStatusMessage& chosen = root != messages.end() ? *root : messages.front();
    // The description belongs to the previous id. It has to go even when the type cannot supply a
    // new one, or the old text would stand beside the new message.
    if (chosen.id != m_StatusMessageId)
    {
        m_Device.m_StatusDescription.fill(0);
    }
    // Stored before the event is posted, so that listeners who read the device find the new
    // values.
    SetStatusMessage(chosen.type, chosen.id, chosen.data1, chosen.data2);
    SendUpdated(message, true);
    // The message holds only an id. Its text is asked for separately and arrives as 0x0031 in
    // HandleGetData.
    if (m_Device.m_TypeRecord->IsSupported(0x0031))
    {
        m_Device.m_StatusDescription.fill(0);
        const auto id = tsRdmParameterCodec::MakeWord(chosen.id);
        SendGetCommand(0x0031, id.data(), id.size());
    }
    m_Device.m_PropertiesChanged.store(true);
}

// Only the filling device writes the list to the type record, but every device goes on to stage 5,
// or a device that does not fill would wait for ever.
void tsRdmDeviceEngine::HandleSupportedParameters(const std::vector<std::uint16_t>& pids)
{
    if (m_FillsTypeRecord && m_Device.m_TypeRecord != nullptr)
    {
        tsRdmLibDevice& type = *m_Device.m_TypeRecord;
        type.m_SupportedParameters.assign(pids.begin(), pids.end());
        // The received marks belong to the list just replaced and are cleared with it; otherwise a
        // parameter could count as read although the new reading has not asked for it.
        type.ClearReceived();
        type.m_ManufacturerSpecificPids.clear();
        const auto addRecord = [&](std::uint16_t pid)
        {
            tsRdmManuafacturerSpecificPid record;
            record.pid = pid;
            // May be null when the library does not know the parameter; the record is added all
            // the same.
            record.libraryDescription = gRdmLibDeviceList.FindManufacturerPid(type.m_ManufacturerId,
                                                                              pid);
            type.m_ManufacturerSpecificPids.push_back(record);
        };
        for (std::uint32_t pid : type.m_SupportedParameters)
        {
            // E1.20 leaves the numbers from 0x8000 up to the manufacturers, so their meaning has
            // to come from the device or the library.
            if (pid >= 0x8000)
            {
                addRecord(static_cast<std::uint16_t>(pid));
            }
        }
        // The maker's extra parameter, only where it is listed or the library describes it:
        // every other responder would be asked for a parameter it never offered.
        constexpr std::uint16_t MakerPid = 0x8500;
        if (type.FindManufacturerSpecificPid(MakerPid) == nullptr &&
            gRdmLibDeviceList.FindManufacturerPid(type.m_ManufacturerId, MakerPid) != nullptr)
        {
            addRecord(MakerPid);
        }
        // From now on HandleDeviceInfo lets further devices of this type copy the values from the
        // record.
        type.m_SupportedRead = 1;
        CopyToTypeDevices();
    }
    m_RefreshStage = 5;
}

void tsRdmDeviceEngine::HandleParameterDescription(const tsRdmParameterDescription& description)
{
    tsRdmManuafacturerSpecificPid* record =
        m_Device.m_TypeRecord->FindManufacturerSpecificPid(description.pid);
    // The description may name a parameter that is not in the type's list; it is dropped, not
    // added.
    if (record == nullptr)
    {
        return;
    }
    record->pdlSize = description.pdlSize;
    record->dataType = description.dataType;
    record->commandClass = description.commandClass;
    record->type = description.type;
    record->unit = description.unit;
    record->prefix = description.prefix;
    record->minimum = description.minimum;
    record->maximum = description.maximum;
    record->defaultValue = description.defaultValue;
    // Gives the name one uniform spelling: "PAN SPEED" becomes "pan speed", then "Pan speed", then
    // "Pan_speed". An empty text has no first letter, hence the test below.
    wxString text = RdmAnswerText(description.description).Lower();
    if (!text.empty())
    {
        text[0] = wxToupper(text[0]);
    }
    text.Replace(" ", "_");
    record->description = text;
}

void tsRdmDeviceEngine::HandlePersonalityDescription(const tsRdmPersonalityDescription& description)
{
    tsRdmLibDevice& type = *m_Device.m_TypeRecord;
    const int personality = description.personality;
    const int footprint = description.footprint;
    // Personalities are numbered from 1. Zero would turn into the largest unsigned index below.
    if (personality == 0)
    {
        DebugPrint("Error: PersonalityNr == 0?\n");
        return;
    }
    // Both lists got one entry per personality in HandleDeviceInfo. A number past them is dropped,
    // and the lists do not grow.
    if (personality > static_cast<int>(type.m_PersonalityNames.size()) ||
        personality > static_cast<int>(type.m_PersonalityFootprints.size()))
    {
        DebugPrint("Error: m_PersonalityNames Out of range..?\n");
        return;
    }
    // Personality p is the p-th entry: personality 1 first.
    const auto index = static_cast<std::size_t>(personality - 1);
    type.m_PersonalityFootprints[index] = footprint;
    type.m_PersonalityNames[index] =
        RdmAnswerText(description.description) + wxString::Format(" (%d)", footprint);
    // The choices hold copies of the names, so the list is made anew after each description. Entry
    // i gets the value i + 1, the number the device uses for that personality.
    type.m_PersonalityChoices.Clear();
    bool complete = true;
    for (std::size_t i = 0; i < type.m_PersonalityNames.size(); ++i)
    {
        type.m_PersonalityChoices.Add(type.m_PersonalityNames[i], static_cast<int>(i + 1));
        // A name still starting with the placeholder text has not been read. The text must match
        // the one HandleDeviceInfo writes; if only one of the two is changed, the list counts as
        // complete too early.
        complete = complete && !type.m_PersonalityNames[i].StartsWith("Unknown - Mode ");
    }
    if (complete)
    {
        type.m_PersonalitiesComplete = true;
    }
    CopyToTypeDevices();
}

// Takes over the device's own values first, then finds its type record, and last decides whether
// this device fills the record or uses it. The refresh goes on at stage 3 for the filling device
// and at stage 6 for others. The values come first because the lookup and the new record are made
// from them.
void tsRdmDeviceEngine::HandleDeviceInfo(const tsRdmDeviceInfo& info)
{
    m_Device.m_ProtocolVersion = info.protocolVersion;
    m_Device.m_DeviceModelId = info.deviceModelId;
    m_Device.m_DeviceModelIdText.SetValue(RdmHex4(m_Device.m_DeviceModelId));
    m_Device.m_ProductCategory = info.productCategory;
    if (m_Device.m_ProductCategory >= 0x0800)
    {
        m_Device.m_FixtureId.m_Flags |= kbPROP_HIDDEN;
    }
    m_Device.m_ProductCategoryText.SetValue(
        GetRdmProductCategoryNameOnce(m_Device.m_ProductCategory));
    m_Device.m_SoftwareVersionId = info.softwareVersionId;
    m_Device.m_Footprint = info.footprint;
    m_Device.m_FootprintProperty.SetValue(m_Device.m_Footprint);
    m_Device.m_CurrentPersonality = info.personality;
    m_Device.m_PersonalityCount = info.personalityCount;
    m_Device.m_StartAddress = info.startAddress;
    // A device that uses no slots has no address: it shows 0 and cannot be edited. The start
    // address is zeroed as well, so the general assignment below sets 0 again and does not enable
    // the property.
    if (m_Device.m_Footprint == 0)
    {
        m_Device.m_StartAddress = 0;
        m_Device.m_Address.SetValue(0);
        m_Device.m_Address.m_Flags |= kbPROP_DISABLED;
    }
    // 0xFFFF (no address) lies outside the property's range and is kept out of it.
    m_Device.m_Address.SetValue(std::min<unsigned>(m_Device.m_StartAddress, 512));
    if (m_Device.m_Address.HasFlag(kbPROP_DISABLED) && m_Device.m_Address.GetValue() != 0)
    {
        m_Device.m_Address.m_Flags &= ~kbPROP_DISABLED;
    }
    m_Device.m_SubDeviceCount = info.subDeviceCount;
    if (m_Device.m_SubDeviceCount != 0 && !m_Device.m_IsSubDevice)
    {
        m_Device.m_SubdeviceCount.SetValue(m_Device.m_SubDeviceCount);
        m_Device.m_SubdeviceCount.m_Flags &= ~kbPROP_HIDDEN;
        MakeSubDevices();
    }
    // Also run for a count of 0, which MakeSubDevices is not called for: sub-devices made earlier
    // are then all unreported.
    if (!m_Device.m_IsSubDevice)
    {
        FollowSubDeviceCount();
    }
    m_Device.m_SensorCount = info.sensorCount;
    // The sensors are made anew with readings of 0. Names count from 1 and positions from 0, so
    // "Sensor 1" shows the reading of sensor number 0.
    m_Sensors.Clear();
    m_Device.m_SensorsProperty.Clear();
    m_Sensors.Reserve(m_Device.m_SensorCount);
    for (int s = 1; s <= m_Device.m_SensorCount; ++s)
    {
        m_Sensors.AddSensor(RdmSensorPlaceholder(s), 0);
    }
    ShowSensors();

    // The first two bytes of the UID are the manufacturer, high byte first: 0x12 and 0x34 give
    // 0x1234. The current personality is part of the lookup, because slots and footprint depend on
    // it.
    tsRdmLibDevice* type = gRdmLibDeviceList.FindOrAddType(
        &m_Device, static_cast<std::uint16_t>((m_Device.m_Uid[0] << 8) | m_Device.m_Uid[1]),
        m_Device.m_DeviceModelId, m_Device.m_SoftwareVersionId, m_Device.m_CurrentPersonality);
    if (m_Device.m_TypeRecord != type && m_FillsTypeRecord &&
        (m_Device.m_TypeRecord == nullptr || m_Device.m_TypeRecord->m_FillingDevice != &m_Device))
    {
        // Discovery's fill flag, or the role of the previous record, does not carry over.
        m_FillsTypeRecord = m_Device.m_TypeRecord == nullptr && type->m_FillingDevice == nullptr;
    }
    m_Device.m_TypeRecord = type;
    // Nobody fills this record yet, so this device takes the role and lays out the lists. Their
    // sizes come from DEVICE_INFO; the later answers only fill entries that exist here.
    if (type->m_FillingDevice == nullptr)
    {
        type->m_FillingDevice = &m_Device;
        m_FillsTypeRecord = true;
        type->m_Footprint = m_Device.m_Footprint;
        type->m_ProductCategory = m_Device.m_ProductCategory;
        type->m_PersonalityNames.clear();
        type->m_PersonalityFootprints.clear();
        type->m_PersonalityChoices.Clear();
        type->m_PersonalitiesComplete = false;
        for (int p = 1; p <= m_Device.m_PersonalityCount; ++p)
        {
            // DEVICE_INFO tells the footprint of the current personality alone. With 3
            // personalities, the second current and 16 slots, the names are "Unknown - Mode 1
            // (1)", "Unknown - Mode 2 (16)" and "Unknown - Mode 3 (1)" until their descriptions
            // arrive.
            const int footprint = p == m_Device.m_CurrentPersonality ? m_Device.m_Footprint : 1;
            const wxString name = wxString::Format("Unknown - Mode %d (%d)", p, footprint);
            type->m_PersonalityFootprints.push_back(footprint);
            type->m_PersonalityNames.Add(name);
            type->m_PersonalityChoices.Add(name, p);
        }
        // Made in one allocation: a footprint may claim 65,535 slots.
        type->m_Slots.assign(m_Device.m_Footprint, tsRdmSlot{});
        for (std::size_t offset = 0; offset < type->m_Slots.size(); ++offset)
        {
            type->m_Slots[offset].offset = static_cast<std::uint16_t>(offset);
        }
        type->m_CurveChoices.Clear();
        type->m_Sensors.clear();
        for (int s = 0; s < m_Device.m_SensorCount; ++s)
        {
            tsRdmSensor sensor;
            sensor.number = static_cast<std::uint8_t>(s);
            type->m_Sensors.push_back(sensor);
        }
        m_RefreshStage = 3;
    }
    else
    {
        // The record has a filling device. If it is this one, it goes on reading without emptying
        // the lists it has already filled.
        m_FillsTypeRecord = type->m_FillingDevice == &m_Device;
        m_RefreshStage = m_FillsTypeRecord ? 3 : 6;
    }
    if (type->m_SupportedRead != 0)
    {
        m_CopyFromTypeRecord = true;
    }
    // The device has answered, so the next stage starts with its full number of tries.
    m_RefreshTries = 0;
}

// Adds the sub-devices that are still missing and leaves the others alone, so it may be called for
// every count received: going from 2 to 4 makes only numbers 3 and 4. Nothing is removed here;
// FollowSubDeviceCount deals with a lower count.
void tsRdmDeviceEngine::MakeSubDevices()
{
    // The sub-devices join the pool that holds their root.
    kbPool* pool = m_Device.GetHoldingPool();
    bool added = false;
    // Sub-devices are numbered 1-512: a reply that claims up to 65535 must not stall the
    // program making that many.
    constexpr int MaxSubDevices = 512;
    const int count = std::min<int>(m_Device.m_SubDeviceCount, MaxSubDevices);
    for (int i = 1; i <= count; ++i)
    {
        DebugPrint(wxString::Format("Subdevice Count: %d\n",
                                    static_cast<int>(m_Device.m_SubDevices.size())));
        const bool known =
            std::any_of(m_Device.m_SubDevices.begin(), m_Device.m_SubDevices.end(),
                        [i](const tsRdmDevice* d) { return d->m_SubDeviceNumber == i; });
        // Without a pool there is nothing to hold a new sub-device, so none is made.
        if (known || pool == nullptr)
        {
            continue;
        }
        DebugPrint("Not Found, add new Subdevice\n");
        auto* sub = new tsRdmDevice();
        sub->m_IsSubDevice = true;
        sub->m_SubDeviceNumber = i;
        // A sub-device shares its root's UID. The sub-device number is what tells them apart, in
        // the requests and in the shown text, which gets " - 1" and so on.
        sub->m_Uid = m_Device.m_Uid;
        sub->m_UidValue = m_Device.m_UidValue;
        sub->m_UidText.SetValue(m_Device.GetUidText() + wxString::Format(" - %d", i));
        sub->SetOwnerObject(m_Device.m_Owner);
        sub->m_Port = m_Device.m_Port;
        sub->m_PortIndex = m_Device.m_PortIndex;
        sub->m_ViaArtNet = m_Device.m_ViaArtNet;
        // Starts with what is left of the root's lost time, not with a full one, as the new
        // sub-device has not answered yet itself.
        sub->m_Engine.SetLostCountdownNow(m_LostCountdown);
        sub->m_Engine.WantTicks();
        sub->m_NodeName.SetValue(m_Device.m_NodeName.GetValue());
        sub->m_PortLabel.SetValue(m_Device.m_PortLabel.GetValue());
        sub->m_IsSubDeviceProperty.SetValue(true);
        sub->m_IsSubDeviceProperty.m_Flags &= ~kbPROP_HIDDEN;
        // If the pool refuses the sub-device, it is still owned here and deleted. The root's list
        // and the network item get their pointers only after this, so none is left pointing to it.
        if (!pool->Add(sub, false))
        {
            delete sub;
            continue;
        }
        if (auto* item = dynamic_cast<tsNetworkItem*>(m_Device.m_Owner))
        {
            item->AddRdmDevice(sub);
        }
        sub->m_Root = &m_Device;
        m_Device.m_SubDevices.push_back(sub);
        added = true;
    }
    if (added)
    {
        // One event for all the sub-devices added, and none when all were known already.
        pool->SendEvent(kbEVT_POOL_CHANGED, nullptr, kbPOOL_END_UPDATE);
    }
}

void tsRdmDeviceEngine::FollowSubDeviceCount()
{
    for (tsRdmDevice* sub : m_Device.m_SubDevices)
    {
        const bool unreported = sub->m_SubDeviceNumber > m_Device.m_SubDeviceCount;
        // Acts only on the change to unreported: the lost time is ended once and not again with
        // each check. With 4 sub-devices and a new count of 2, numbers 3 and 4 go lost; if the
        // count returns to 4, only their mark is cleared.
        if (unreported && !sub->m_Engine.m_Unreported)
        {
            sub->m_Engine.SetLostCountdownNow(0);
            sub->m_Engine.WantTicks();
        }
        sub->m_Engine.m_Unreported = unreported;
    }
}

bool tsRdmDeviceEngine::ChecksSubDevices() const
{
    return !m_Device.m_IsSubDevice && !m_Device.m_SubDevices.empty() && m_RefreshStage == 0 &&
           m_Device.m_TypeRecord != nullptr && m_State.load() == tsRdmDevice::Online;
}

void tsRdmDeviceEngine::CheckSubDeviceCount()
{
    if (!ChecksSubDevices())
    {
        // The wait starts from zero when the conditions hold again, so the first check comes a
        // full interval later.
        m_SubDeviceCheckWaitMs = 0;
        return;
    }
    // Adds the time gathered for this step. With steps of 1000 ms the thirtieth reaches the limit.
    m_SubDeviceCheckWaitMs += m_SecondTimer;
    if (m_SubDeviceCheckWaitMs >= SubDeviceCheckMs)
    {
        m_SubDeviceCheckWaitMs = 0;
        // Tells HandleGetData that the coming DEVICE_INFO is wanted for its count alone and must
        // not start the reading of the type again.
        m_SubDeviceCheckPending = true;
        SendGetCommand(0x0060);
        // A sub-device lost to its refusals is asked too: lost, it asks nothing of its own.
        for (tsRdmDevice* sub : m_Device.m_SubDevices)
        {
            Request probe{};
            // The request is built here and queued as it stands, because SendGetCommand does
            // nothing for a device that is not Online. An answer that is not a refusal clears the
            // mark in HandleResponse and renews the lost time. Unreported sub-devices are left
            // out, as the root no longer counts them.
            if (sub->m_Engine.m_Refusing && !sub->m_Engine.m_Unreported &&
                BuildRdmRequest(probe, m_Device.m_Uid,
                                static_cast<std::uint16_t>(sub->m_SubDeviceNumber),
                                tsRdm::GetCommand, 0x0060, {}))
            {
                sub->Engine().QueueRequest(probe);
            }
        }
    }
}

// Makes two texts from one value: the plain one is returned for profile parameters, the one with
// prefix and unit is stored for display. Without a type record or a matching entry the result is
// empty and nothing is stored.
wxString tsRdmDeviceEngine::FormatManSpecificValue(std::uint16_t pid,
                                                   std::span<const std::uint8_t> data)
{
    if (m_Device.m_TypeRecord == nullptr)
    {
        return wxString();
    }
    const auto& records = m_Device.m_TypeRecord->m_ManufacturerSpecificPids;
    const auto it = std::find_if(records.begin(), records.end(),
                                 [pid](const tsRdmManuafacturerSpecificPid& r) { return r.pid == pid; });
    if (it == records.end())
    {
        return wxString();
    }
    const auto position = static_cast<std::size_t>(it - records.begin());
    // A value shorter than its type shows as 0, as it always has.
    tsRdmTypedValue typed;
    tsRdmParameterCodec::ParseTypedValue(data, it->dataType, typed);
    const wxString value = typed.isText
                               ? RdmAnswerText(typed.text)
                               : wxString::Format("%lld", static_cast<long long>(typed.number));
    const wxString shown = typed.isText ? value
                                        : value + gRdmTables.GetPrefixName(it->prefix) +
                                              gRdmTables.GetUnitName(it->unit);
    // The values are in the order of the type's manufacturer-specific records. If the device's
    // list has no entry at this position yet, the display text is not kept, but the plain value is
    // still returned.
    if (position < m_ManufacturerSpecificValues.size())
    {
        m_ManufacturerSpecificValues[position] = shown;
    }
    return value;
}
