// The answers an RDM device handles: checks first, then the parameter's data.
#include <algorithm>
#include <string>

#include <wx/intl.h>

#include "Object/kbObjectEvents.h"
#include "Object/kbPool.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "TessraObjects/Rdm/tsRdmLibDevice.h"
#include "TessraObjects/Rdm/tsRdmTables.h"

namespace
{
constexpr int RdmAckTimerUnitMs = 100;
constexpr int RdmAckTimerLongestMs = 120000;
constexpr int RdmAckTimerFallbackMs = 10000;
constexpr std::size_t RdmStatusRecordBytes = 9;

wxString RdmNackReasonText(std::uint16_t reason)
{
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
    return reason < std::size(texts) ? wxString(texts[reason]) : wxString("\n");
}

wxString RdmDataText(std::span<const std::uint8_t> data, std::size_t from)
{
    return from < data.size() ? DecodeRdmText(data.data() + from, data.size() - from) : wxString();
}

// The message as the responder sent it: the length byte counts the START code, which the
// message lacks, and not the checksum that follows. The rest of the transport's fixed-size
// area is padding. A length byte below the header's is kept as received: nothing says where
// such a message ends.
std::size_t KeptLength(std::span<const std::uint8_t> message)
{
    if (message.size() <= tsRdm::OffsetLength ||
        message[tsRdm::OffsetLength] < tsRdm::MinimumLength)
    {
        return message.size();
    }
    return std::min<std::size_t>(message.size(), message[tsRdm::OffsetLength] + 1u);
}

std::int16_t RdmS16(std::span<const std::uint8_t> data, std::size_t offset)
{
    return static_cast<std::int16_t>(RdmU16(data, offset));
}

/// "%04X" without a format string: every device's DEVICE_INFO shows its model so.
wxString RdmHex4(std::uint16_t value)
{
    static constexpr wchar_t digits[] = L"0123456789ABCDEF";
    const wchar_t text[4] = {digits[(value >> 12) & 0x0F], digits[(value >> 8) & 0x0F],
                             digits[(value >> 4) & 0x0F], digits[value & 0x0F]};
    return wxString(text, 4);
}
} // namespace

void tsRdmDevice::HandleResponse(std::span<const std::uint8_t> message)
{
    m_Answering = true;
    ++m_Responses;
    const std::size_t kept = std::min(KeptLength(message), m_LastResponse.size());
    std::copy_n(message.begin(), kept, m_LastResponse.begin());
    m_LastResponseLength = static_cast<std::uint16_t>(kept);
    m_LostCountdown = LostAfterMs;

    tsRdmAnswer answer;
    const tsRdmAnswerError error = ParseRdmAnswer(message, answer);
    if (error != tsRdmAnswerError::None)
    {
        // A short answer still proves the device is there; its data are not read.
        DebugPrint(wxString::Format("RDM answer dropped (%d)\n", static_cast<int>(error)));
        return;
    }
    switch (answer.commandClass)
    {
    case tsRdm::GetCommandResponse:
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
    if (m_TypeRecord != nullptr && GetRequestState() == 0)
    {
        RefreshStep();
    }
    OfferForTurn(0);
}

void tsRdmDevice::HandleAckTimer(std::span<const std::uint8_t> data)
{
    ++m_QueuedMessageCount;
    int delay = (RdmU16(data, 0) + 20) * RdmAckTimerUnitMs;
    if (delay > RdmAckTimerLongestMs)
    {
        delay = RdmAckTimerFallbackMs;
    }
    DebugPrint(wxString::Format("Ack Timer: %dms\n", delay));
    if (m_QueuedMessageWait == 0 || m_QueuedMessageWait > delay)
    {
        m_QueuedMessageWait = delay;
    }
}

void tsRdmDevice::HandleNack(const tsRdmAnswer& answer, bool set)
{
    const std::uint16_t reason = RdmU16(answer.data, 0);
    if (!set)
    {
        RefreshRefused(answer.pid);
    }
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

void tsRdmDevice::HandleSetResponse(const tsRdmAnswer& answer)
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
            RefreshDevices();
            SetSelected(false);
        }
        break;
    case tsRdm::AckTimer:
        HandleAckTimer(answer.data);
        break;
    case tsRdm::NackReason:
        HandleNack(answer, true);
        break;
    case tsRdm::AckOverflow:
        DebugPrint("Overflow\n");
        break;
    default:
        break;
    }
}

void tsRdmDevice::HandleGetResponse(const tsRdmAnswer& answer,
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
        if (RdmU16(sent, tsRdm::OffsetPid) == answer.pid &&
            sent[tsRdm::OffsetCommandClass] == tsRdm::GetCommand)
        {
            const std::lock_guard<std::mutex> lock(m_Lock);
            m_Requests.push_front(sent);
            m_QueuedCount.store(m_Requests.size());
        }
        return;
    }
    case tsRdm::Ack:
        break;
    default:
        return;
    }
    const auto handle = [&](std::span<const std::uint8_t> data)
    {
        if (answer.pid != 0x0060 && m_TypeRecord == nullptr)
        {
            m_RefreshStage = 1;
            return;
        }
        HandleGetData(answer.pid, data, message);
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
    if (m_OverflowPid == answer.pid)
    {
        joined = std::move(m_OverflowData);
        joined.insert(joined.end(), answer.data.begin(), answer.data.end());
        data = joined;
    }
    m_OverflowData.clear();
    m_OverflowParts = 0;
    handle(data);
}

void tsRdmDevice::SendUpdated(std::span<const std::uint8_t> message, bool post)
{
    // The event carries its own copy of the answer: the transport's buffer is gone by the
    // time a posted event arrives.
    tsRdmUpdatedEvent event(this, std::vector<std::uint8_t>(message.begin(), message.end()));
    for (wxEvtHandler* handler : std::vector<wxEvtHandler*>(GetReferences()))
    {
        if (post)
        {
            handler->AddPendingEvent(event);
        }
        else
        {
            handler->ProcessEvent(event);
        }
    }
}

void tsRdmDevice::ShowCategory(kbCategoryProperty& category)
{
    if (category.HasFlag(kbPROP_HIDDEN))
    {
        category.m_Flags = 0;
    }
}

void tsRdmDevice::ShowProperty(kbProperty& property)
{
    if (property.HasFlag(kbPROP_HIDDEN))
    {
        property.m_Flags = kbPROP_TELL_OWNER;
    }
}

void tsRdmDevice::HandleGetData(std::uint16_t pid, std::span<const std::uint8_t> data,
                                std::span<const std::uint8_t> message)
{
    tsRdmLibDevice* type = m_TypeRecord;
    const bool fills = m_FillsTypeRecord && type != nullptr;
    const auto received = [&]
    {
        if (fills)
        {
            type->MarkReceived(pid);
        }
    };
    const auto byteProperty = [&](kbCategoryProperty& category, kbProperty& property,
                                  std::int32_t& field)
    {
        ShowCategory(category);
        field = data[0];
        ShowProperty(property);
    };
    switch (pid)
    {
    case 0x0030:
        HandleStatusMessages(data, message);
        return;
    case 0x0031:
    {
        const std::size_t n = std::min<std::size_t>(data.size(), 32);
        m_StatusDescription.fill(0);
        std::copy_n(data.begin(), n, m_StatusDescription.begin());
        m_LastStatusMessage.SetValue(DecodeRdmText(m_StatusDescription.data(), n));
        SendUpdated(message, true);
        break;
    }
    case 0x0050:
        HandleSupportedParameters(data);
        break;
    case 0x0051:
        HandleParameterDescription(data);
        break;
    case 0x0060:
        HandleDeviceInfo(data);
        break;
    case 0x0080:
    case 0x0081:
    case 0x00C0:
    {
        const wxString text = RdmDataText(data, 0);
        if (fills)
        {
            received();
            (pid == 0x0080   ? type->m_ModelDescription
             : pid == 0x0081 ? type->m_ManufacturerLabel
                             : type->m_SoftwareVersionLabel) = text;
        }
        (pid == 0x0080 ? m_Type : pid == 0x0081 ? m_Manufacturer : m_Version).SetValue(text);
        CopyToTypeDevices();
        break;
    }
    case 0x0082:
        m_Label.SetValue(RdmDataText(data, 0));
        m_Label.m_Flags &= ~kbPROP_DISABLED;
        break;
    case 0x00E0:
        if (fills)
        {
            received();
            type->m_Personality = data[0];
            type->m_PersonalityCount = data[1];
        }
        m_CurrentPersonality = data[0];
        m_PersonalityCount = data[1];
        CopyToTypeDevices();
        break;
    case 0x00E1:
        if (fills)
        {
            received();
            HandlePersonalityDescription(data);
        }
        break;
    case 0x00F0:
        m_Address.SetValue(RdmU16(data, 0));
        if (m_Address.HasFlag(kbPROP_DISABLED) && m_Address.GetValue() != 0)
        {
            m_Address.m_Flags &= ~kbPROP_DISABLED;
        }
        break;
    case 0x0120:
        if (fills)
        {
            received();
            for (std::size_t at = 0; at + 5 <= data.size(); at += 5)
            {
                if (tsRdmSlot* slot = type->FindSlot(RdmU16(data, at)))
                {
                    slot->slotType = data[at + 2];
                    slot->slotLabelId = RdmU16(data, at + 3);
                }
            }
            SendUpdated({}, false);
        }
        break;
    case 0x0121:
        if (fills)
        {
            received();
            if (tsRdmSlot* slot = type->FindSlot(RdmU16(data, 0)))
            {
                slot->description = RdmDataText(data, 2);
            }
            SendUpdated({}, false);
        }
        break;
    case 0x0122:
        if (fills)
        {
            received();
            for (std::size_t at = 0; at + 3 <= data.size(); at += 3)
            {
                if (tsRdmSlot* slot = type->FindSlot(RdmU16(data, at)))
                {
                    slot->defaultValue = data[at + 2];
                }
            }
            SendUpdated({}, false);
        }
        break;
    case 0x0140:
        m_DmxBlockAddress.SetValue(RdmU16(data, 2));
        if (m_DmxBlockAddress.GetValue() != 0)
        {
            m_DmxBlockAddress.m_Flags &= ~kbPROP_HIDDEN;
        }
        m_DmxBlockFootprint.SetValue(RdmU16(data, 0));
        m_DmxBlockFootprint.m_Flags &= ~kbPROP_HIDDEN;
        break;
    case 0x0200:
        if (fills)
        {
            received();
            const auto it = std::find_if(type->m_Sensors.begin(), type->m_Sensors.end(),
                                         [&](const tsRdmSensor& s) { return s.number == data[0]; });
            if (it != type->m_Sensors.end())
            {
                it->type = data[1];
                it->unit = data[2];
                it->prefix = data[3];
                it->rangeMinimum = RdmS16(data, 4);
                it->rangeMaximum = RdmS16(data, 6);
                it->normalMinimum = RdmS16(data, 8);
                it->normalMaximum = RdmS16(data, 10);
                it->recordedValueSupport = data[12];
                it->description = RdmDataText(data, 13);
            }
            CopyToTypeDevices();
        }
        break;
    case 0x0201:
        m_Sensors.SetReading(data[0], RdmS16(data, 1));
        ShowSensors();
        m_SensorsProperty.SetReading(RdmS16(data, 1), data[0]);
        if (m_Sensors.GetCount() != 0 && data[0] == m_Sensors.GetCount() - 1)
        {
            SendUpdated(message, true);
        }
        break;
    case 0x0343:
        m_DimmerCurve.SetValue(data[0]);
        m_DimmerCurve.m_Flags &= ~kbPROP_HIDDEN;
        if (fills)
        {
            received();
            if (type->m_CurveChoices.GetCount() == 0 && type->IsSupported(0x0344))
            {
                for (int i = 1; i <= data[1]; ++i)
                {
                    type->m_CurveChoices.Add(wxString::Format("Curve %d", i), i);
                    const auto byte = static_cast<std::uint8_t>(i);
                    SendGetCommand(0x0344, &byte, 1);
                }
            }
        }
        break;
    case 0x0344:
        if (fills)
        {
            received();
            const int curve = data[0];
            if (curve == 0)
            {
                DebugPrint("Error: WRONG CURVE INDEX!!!!\n");
                return;
            }
            if (curve <= static_cast<int>(type->m_CurveChoices.GetCount()))
            {
                const auto index = static_cast<unsigned>(curve - 1);
                type->m_CurveChoices.RemoveAt(index);
                type->m_CurveChoices.Insert(RdmDataText(data, 1), static_cast<int>(index), curve);
                CopyToTypeDevices();
            }
        }
        break;
    case 0x0400:
        m_DeviceHours = static_cast<std::int32_t>(RdmU32(data, 0));
        SendUpdated(message, true);
        break;
    case 0x0401:
        m_LampHours = static_cast<std::int32_t>(RdmU32(data, 0));
        SendUpdated(message, true);
        break;
    case 0x0402:
        m_LampStrikes = static_cast<std::int32_t>(RdmU32(data, 0));
        SendUpdated(message, true);
        break;
    case 0x0405:
        m_DevicePowerCycles = static_cast<std::int32_t>(RdmU32(data, 0));
        SendUpdated(message, true);
        break;
    case 0x0403:
        byteProperty(m_Lamp, m_LampStateProperty, m_LampState);
        m_LampStateProperty.SetValue(data[0]);
        break;
    case 0x0404:
        byteProperty(m_Lamp, m_LampOnModeProperty, m_LampOnMode);
        m_LampOnModeProperty.SetValue(data[0]);
        break;
    case 0x0500:
        byteProperty(m_Display, m_DisplayInvertProperty, m_DisplayInvert);
        m_DisplayInvertProperty.SetValue(data[0]);
        break;
    case 0x0501:
        byteProperty(m_Display, m_DisplayLevelProperty, m_DisplayLevel);
        m_DisplayLevelProperty.SetValue(data[0]);
        break;
    case 0x0600:
        byteProperty(m_Configuration, m_PanInvertProperty, m_PanInvert);
        m_PanInvertProperty.SetValue(data[0] != 0);
        break;
    case 0x0601:
        byteProperty(m_Configuration, m_TiltInvertProperty, m_TiltInvert);
        m_TiltInvertProperty.SetValue(data[0] != 0);
        break;
    case 0x0602:
        byteProperty(m_Configuration, m_PanTiltSwapProperty, m_PanTiltSwap);
        m_PanTiltSwapProperty.SetValue(data[0] != 0);
        break;
    case 0x0603:
        m_ClockYear = RdmU16(data, 0);
        m_ClockMonth = data[2];
        m_ClockDay = data[3];
        m_ClockHour = data[4];
        m_ClockMinute = data[5];
        m_ClockSecond = data[6];
        break;
    case 0x0641:
        if (m_LockState == -1 && fills)
        {
            type->m_LockStateNames.clear();
            for (int i = 0; i < data[1]; ++i)
            {
                type->m_LockStateNames.Add(wxString::Format("Lock State %d", i));
            }
            if (type->IsSupported(0x0642))
            {
                for (int i = 0; i < data[1]; ++i)
                {
                    const auto byte = static_cast<std::uint8_t>(i);
                    SendGetCommand(0x0642, &byte, 1);
                }
            }
        }
        m_LockState = data[0];
        break;
    case 0x0642:
        if (type != nullptr && data[0] < type->m_LockStateNames.size())
        {
            type->m_LockStateNames[data[0]] = RdmDataText(data, 1);
        }
        break;
    case 0x1000:
    {
        const std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Test.running != 0)
        {
            ++m_Test.answered;
            m_Test.wait = -1;
        }
        break;
    }
    case 0x1040:
        m_IdentifyMode.SetValue(data[0]);
        ShowProperty(m_IdentifyMode);
        break;
    case 0x1044:
        m_PowerOnSelfTest.SetValue(data[0] != 0);
        ShowProperty(m_PowerOnSelfTest);
        break;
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
        if (type == nullptr || type->FindManufacturerSpecificPid(pid) == nullptr)
        {
            return;
        }
        const wxString value = FormatManSpecificValue(pid, data);
        SendUpdated(message, false);
        const auto it = std::find(m_ProfileParameterIds.begin(), m_ProfileParameterIds.end(), pid);
        if (it != m_ProfileParameterIds.end())
        {
            const auto at = static_cast<std::size_t>(it - m_ProfileParameterIds.begin());
            m_ProfileParameterTexts[at] = value;
            m_ProfileParameterAnswered[at] = true;
            DebugPrint(wxString::Format("Added value for PID %04X: ", pid) + value);
        }
        return;
    }
    }
    m_PropertiesChanged.store(true);
}

void tsRdmDevice::HandleStatusMessages(std::span<const std::uint8_t> data,
                                       std::span<const std::uint8_t> message)
{
    if (data.size() < RdmStatusRecordBytes)
    {
        return;
    }
    std::size_t chosen = 0;
    for (std::size_t at = 0; at + RdmStatusRecordBytes <= data.size(); at += RdmStatusRecordBytes)
    {
        if (RdmU16(data, at) == 0)
        {
            chosen = at;
            break;
        }
    }
    const std::uint16_t id = RdmU16(data, chosen + 3);
    if (id != m_StatusMessageId)
    {
        m_StatusDescription.fill(0);
    }
    SetStatusMessage(data[chosen + 2], id, RdmU16(data, chosen + 5), RdmU16(data, chosen + 7));
    SendUpdated(message, true);
    if (m_TypeRecord->IsSupported(0x0031))
    {
        m_StatusDescription.fill(0);
        const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(id >> 8),
                                       static_cast<std::uint8_t>(id & 0xFF)};
        SendGetCommand(0x0031, bytes, 2);
    }
    m_PropertiesChanged.store(true);
    if (message.size() > tsRdm::OffsetMessageCount && message[tsRdm::OffsetMessageCount] != 0)
    {
        m_QueuedMessageWait = 0;
    }
}

void tsRdmDevice::HandleSupportedParameters(std::span<const std::uint8_t> data)
{
    if (m_FillsTypeRecord && m_TypeRecord != nullptr)
    {
        tsRdmLibDevice& type = *m_TypeRecord;
        type.m_SupportedParameters.clear();
        for (std::size_t at = 0; at + 2 <= data.size(); at += 2)
        {
            type.m_SupportedParameters.push_back(RdmU16(data, at));
        }
        type.ClearReceived();
        type.m_ManufacturerSpecificPids.clear();
        const auto addRecord = [&](std::uint16_t pid)
        {
            tsRdmManuafacturerSpecificPid record;
            record.pid = pid;
            record.libraryDescription = gRdmLibDeviceList.FindManufacturerPid(type.m_ManufacturerId,
                                                                              pid);
            type.m_ManufacturerSpecificPids.push_back(record);
        };
        for (std::uint32_t pid : type.m_SupportedParameters)
        {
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
        type.m_SupportedRead = 1;
        CopyToTypeDevices();
    }
    m_RefreshStage = 5;
}

void tsRdmDevice::HandleParameterDescription(std::span<const std::uint8_t> data)
{
    tsRdmManuafacturerSpecificPid* record =
        m_TypeRecord->FindManufacturerSpecificPid(RdmU16(data, 0));
    if (record == nullptr)
    {
        return;
    }
    record->pdlSize = data[2];
    record->dataType = data[3];
    record->commandClass = data[4];
    record->type = data[5];
    record->unit = data[6];
    record->prefix = data[7];
    record->minimum = static_cast<std::int32_t>(RdmU32(data, 8));
    record->maximum = static_cast<std::int32_t>(RdmU32(data, 12));
    record->defaultValue = static_cast<std::int32_t>(RdmU32(data, 16));
    wxString text = RdmDataText(data, 20).Lower();
    if (!text.empty())
    {
        text[0] = wxToupper(text[0]);
    }
    text.Replace(" ", "_");
    record->description = text;
}

void tsRdmDevice::HandlePersonalityDescription(std::span<const std::uint8_t> data)
{
    tsRdmLibDevice& type = *m_TypeRecord;
    const int personality = data[0];
    const int footprint = RdmU16(data, 1);
    if (personality == 0)
    {
        DebugPrint("Error: PersonalityNr == 0?\n");
        return;
    }
    if (personality > static_cast<int>(type.m_PersonalityNames.size()) ||
        personality > static_cast<int>(type.m_PersonalityFootprints.size()))
    {
        DebugPrint("Error: m_PersonalityNames Out of range..?\n");
        return;
    }
    // Personality p is the p-th entry: personality 1 first.
    const auto index = static_cast<std::size_t>(personality - 1);
    type.m_PersonalityFootprints[index] = footprint;
    type.m_PersonalityNames[index] = RdmDataText(data, 3) + wxString::Format(" (%d)", footprint);
    type.m_PersonalityChoices.Clear();
    bool complete = true;
    for (std::size_t i = 0; i < type.m_PersonalityNames.size(); ++i)
    {
        type.m_PersonalityChoices.Add(type.m_PersonalityNames[i], static_cast<int>(i + 1));
        complete = complete && !type.m_PersonalityNames[i].StartsWith("Unknown - Mode ");
    }
    if (complete)
    {
        type.m_PersonalitiesComplete = true;
    }
    CopyToTypeDevices();
}

void tsRdmDevice::HandleDeviceInfo(std::span<const std::uint8_t> data)
{
    m_ProtocolVersion = RdmU16(data, 0);
    m_DeviceModelId = RdmU16(data, 2);
    m_DeviceModelIdText.SetValue(RdmHex4(m_DeviceModelId));
    m_ProductCategory = RdmU16(data, 4);
    if (m_ProductCategory >= 0x0800)
    {
        m_FixtureId.m_Flags |= kbPROP_HIDDEN;
    }
    m_ProductCategoryText.SetValue(GetRdmProductCategoryName(m_ProductCategory));
    m_SoftwareVersionId = RdmU32(data, 6);
    m_Footprint = RdmU16(data, 10);
    m_FootprintProperty.SetValue(m_Footprint);
    m_CurrentPersonality = data[12];
    m_PersonalityCount = data[13];
    m_StartAddress = RdmU16(data, 14);
    if (m_Footprint == 0)
    {
        m_StartAddress = 0;
        m_Address.SetValue(0);
        m_Address.m_Flags |= kbPROP_DISABLED;
    }
    // 0xFFFF (no address) lies outside the property's range and is kept out of it.
    m_Address.SetValue(std::min<unsigned>(m_StartAddress, 512));
    if (m_Address.HasFlag(kbPROP_DISABLED) && m_Address.GetValue() != 0)
    {
        m_Address.m_Flags &= ~kbPROP_DISABLED;
    }
    m_SubDeviceCount = RdmU16(data, 16);
    if (m_SubDeviceCount != 0 && !m_IsSubDevice)
    {
        m_SubdeviceCount.SetValue(m_SubDeviceCount);
        m_SubdeviceCount.m_Flags &= ~kbPROP_HIDDEN;
        MakeSubDevices();
    }
    m_SensorCount = data[18];
    m_Sensors.Clear();
    m_SensorsProperty.Clear();
    for (int s = 1; s <= m_SensorCount; ++s)
    {
        m_Sensors.AddSensor(wxString(L"Sensor " + std::to_wstring(s)), 0);
    }
    ShowSensors();

    tsRdmLibDevice* type = gRdmLibDeviceList.FindOrAddType(
        this, static_cast<std::uint16_t>((m_Uid[0] << 8) | m_Uid[1]), m_DeviceModelId,
        m_SoftwareVersionId, m_CurrentPersonality);
    if (m_TypeRecord != type && m_FillsTypeRecord && (m_TypeRecord == nullptr ||
                                                      m_TypeRecord->m_FillingDevice != this))
    {
        // Discovery's fill flag, or the role of the previous record, does not carry over.
        m_FillsTypeRecord = m_TypeRecord == nullptr && type->m_FillingDevice == nullptr;
    }
    m_TypeRecord = type;
    if (type->m_FillingDevice == nullptr)
    {
        type->m_FillingDevice = this;
        m_FillsTypeRecord = true;
        type->m_Footprint = m_Footprint;
        type->m_ProductCategory = m_ProductCategory;
        type->m_PersonalityNames.clear();
        type->m_PersonalityFootprints.clear();
        type->m_PersonalityChoices.Clear();
        type->m_PersonalitiesComplete = false;
        for (int p = 1; p <= m_PersonalityCount; ++p)
        {
            const int footprint = p == m_CurrentPersonality ? m_Footprint : 1;
            const wxString name = wxString::Format("Unknown - Mode %d (%d)", p, footprint);
            type->m_PersonalityFootprints.push_back(footprint);
            type->m_PersonalityNames.Add(name);
            type->m_PersonalityChoices.Add(name, p);
        }
        type->m_Slots.clear();
        for (int offset = 0; offset < m_Footprint; ++offset)
        {
            tsRdmSlot slot;
            slot.offset = static_cast<std::uint16_t>(offset);
            type->m_Slots.push_back(slot);
        }
        type->m_CurveChoices.Clear();
        type->m_Sensors.clear();
        for (int s = 0; s < m_SensorCount; ++s)
        {
            tsRdmSensor sensor;
            sensor.number = static_cast<std::uint8_t>(s);
            type->m_Sensors.push_back(sensor);
        }
        m_RefreshStage = 3;
    }
    else
    {
        m_FillsTypeRecord = type->m_FillingDevice == this;
        m_RefreshStage = m_FillsTypeRecord ? 3 : 6;
    }
    if (type->m_SupportedRead != 0)
    {
        m_CopyFromTypeRecord = true;
    }
    m_RefreshTries = 0;
}

void tsRdmDevice::MakeSubDevices()
{
    kbPool* pool = tsNetworkItem::GetPool();
    bool added = false;
    // Sub-devices are numbered 1-512: a reply that claims up to 65535 must not stall the
    // program making that many.
    constexpr int MaxSubDevices = 512;
    const int count = std::min<int>(m_SubDeviceCount, MaxSubDevices);
    for (int i = 1; i <= count; ++i)
    {
        DebugPrint(wxString::Format("Subdevice Count: %d\n", static_cast<int>(m_SubDevices.size())));
        const bool known = std::any_of(m_SubDevices.begin(), m_SubDevices.end(),
                                       [i](const tsRdmDevice* d) { return d->m_SubDeviceNumber == i; });
        if (known || pool == nullptr)
        {
            continue;
        }
        DebugPrint("Not Found, add new Subdevice\n");
        auto* sub = new tsRdmDevice();
        sub->m_IsSubDevice = true;
        sub->m_SubDeviceNumber = i;
        sub->m_Uid = m_Uid;
        sub->m_UidValue = m_UidValue;
        sub->m_UidText.SetValue(GetUidText() + wxString::Format(" - %d", i));
        sub->m_Owner = m_Owner;
        sub->m_Port = m_Port;
        sub->m_PortIndex = m_PortIndex;
        sub->m_ViaArtNet = m_ViaArtNet;
        sub->m_LostCountdown = m_LostCountdown;
        sub->m_NodeName.SetValue(m_NodeName.GetValue());
        sub->m_PortLabel.SetValue(m_PortLabel.GetValue());
        sub->m_IsSubDeviceProperty.SetValue(true);
        sub->m_IsSubDeviceProperty.m_Flags &= ~kbPROP_HIDDEN;
        if (!pool->Add(sub, false))
        {
            delete sub;
            continue;
        }
        if (auto* item = dynamic_cast<tsNetworkItem*>(m_Owner))
        {
            item->AddRdmDevice(sub);
        }
        sub->m_Root = this;
        m_SubDevices.push_back(sub);
        added = true;
    }
    if (added)
    {
        pool->SendEvent(kbEVT_POOL_CHANGED, nullptr, kbPOOL_END_UPDATE);
    }
}

wxString tsRdmDevice::FormatManSpecificValue(std::uint16_t pid, std::span<const std::uint8_t> data)
{
    if (m_TypeRecord == nullptr)
    {
        return wxString();
    }
    const auto& records = m_TypeRecord->m_ManufacturerSpecificPids;
    const auto it = std::find_if(records.begin(), records.end(),
                                 [pid](const tsRdmManuafacturerSpecificPid& r) { return r.pid == pid; });
    if (it == records.end())
    {
        return wxString();
    }
    const auto position = static_cast<std::size_t>(it - records.begin());
    const std::uint8_t byte0 = data.empty() ? 0 : data[0];
    wxString value;
    switch (it->dataType)
    {
    case 0x01:
        value = wxString::Format("%d", byte0);
        break;
    case 0x02:
        value = DecodeRdmText(data.data(), data.size());
        break;
    case 0x03:
        value = wxString::Format("%u", static_cast<unsigned>(byte0));
        break;
    case 0x04:
        value = wxString::Format("%d", static_cast<int>(static_cast<std::int8_t>(byte0)));
        break;
    case 0x05:
        value = wxString::Format("%u", static_cast<unsigned>(RdmU16(data, 0)));
        break;
    case 0x06:
        value = wxString::Format("%d", static_cast<int>(static_cast<std::int16_t>(RdmU16(data, 0))));
        break;
    case 0x07:
        value = wxString::Format("%u", RdmU32(data, 0));
        break;
    default:
        value = wxString::Format("%d", static_cast<int>(RdmU32(data, 0)));
        break;
    }
    const wxString shown = it->dataType == 0x02 ? value
                                                : value + gRdmTables.GetPrefixName(it->prefix) +
                                                      gRdmTables.GetUnitName(it->unit);
    if (position < m_ManufacturerSpecificValues.size())
    {
        m_ManufacturerSpecificValues[position] = shown;
    }
    return value;
}
