// Read, verify and program of tsVEKNode, with the access password, the connection test and
// the port status report.
#include "TessraObjects/Nodes/tsVEKNode.h"

#include <algorithm>
#include <chrono>
#include <string>

#include <wx/intl.h>

#include "TessraObjects/Ports/tsBasePortProperty.h"
#include "Dialog/kbMessageSink.h"
#include "Object/kbObject.h"
#include "Object/kbObjectEvents.h"
#include "Object/kbTlvStream.h"
#include "Settings/tsSettings.h"
#include "Protocol/tsVeknetCodec.h"
#include "TessraObjects/Nodes/tsNodePortShell.h"
#include "TessraObjects/Base/tsUpdatePropList.h"
#include "TessraObjects/Nodes/tsVEKNodeDialogs.h"
#include "TessraObjects/Nodes/tsVEKNodeCodes.h"
#include "platform/Cp1252.h"

namespace
{
using namespace tsVEKNodeCodes;
constexpr std::uint16_t AcceptedFlag = 0x4000;
constexpr std::uint16_t TestReplyOpcode = 0x8001;

constexpr std::size_t NameOffset = 8;
constexpr std::size_t NameField = 17;
constexpr std::size_t FlagsOffset = 25;
constexpr std::size_t LockOffset = 34;
constexpr std::size_t BacklightOffset = 35;
constexpr std::size_t VersionOffset = 36;
constexpr std::size_t PortOffset = 8;
constexpr std::size_t BlockOffset = 9;
constexpr std::size_t PortBlockSize = 164;
constexpr std::size_t PasswordCountOffset = 9;
constexpr std::size_t KeyValueOffset = 10;
constexpr std::uint32_t KeyValue = 10000;
constexpr std::size_t PasswordOffset = 14;
constexpr std::size_t TestSequenceOffset = 26;
constexpr std::size_t TestClockOffset = 28;
constexpr std::size_t StatusCountOffset = 8;
constexpr std::size_t StatusPortOffset = 37;
constexpr std::size_t StatusEntrySize = 28;
constexpr std::size_t StatusRequestSize = 10;
constexpr int FirstBlock = 0;
constexpr int LastBlock = 2;
constexpr int FirstBlockV3 = 11;
constexpr int LastBlockV3 = 14;
constexpr std::uint32_t Hidden = 0x2;

std::uint16_t Opcode(std::span<const std::uint8_t> p)
{
    return static_cast<std::uint16_t>((p[6] << 8) | p[7]);
}

bool Accepted(std::span<const std::uint8_t> p)
{
    return (Opcode(p) & 0xF000) == AcceptedFlag;
}

/// A text of the device's code page that ends at a zero byte, the field's or the packet's end.
wxString TextAt(std::span<const std::uint8_t> p, std::size_t offset, std::size_t width)
{
    if (p.size() <= offset)
    {
        return wxString();
    }
    const auto field = p.subspan(offset, std::min(width, p.size() - offset));
    return wxString::FromUTF8(platform::FixedFieldToUtf8(std::string(field.begin(), field.end())));
}

void PutU32BE(std::span<std::uint8_t> p, std::size_t at, std::uint32_t v)
{
    p[at] = static_cast<std::uint8_t>(v >> 24);
    p[at + 1] = static_cast<std::uint8_t>(v >> 16);
    p[at + 2] = static_cast<std::uint8_t>(v >> 8);
    p[at + 3] = static_cast<std::uint8_t>(v);
}

std::uint64_t NowMs()
{
    if (tsVEKNode::NodeServices().clockMs)
    {
        return tsVEKNode::NodeServices().clockMs();
    }
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

/// The password as the device's code page has it, cut to the request's 8 bytes.
std::string PasswordBytes(const wxString& password)
{
    std::string bytes = platform::Utf8ToCp1252(password.ToStdString(wxConvUTF8));
    bytes.resize(std::min(bytes.size(), tsVEKNode::PasswordMaxBytes));
    return bytes;
}
} // namespace

std::vector<tsBasePortProperty*> tsVEKNode::GetConfigPorts() const
{
    std::vector<tsBasePortProperty*> ports;
    for (const wxString& key : GetPropertyNamesInCategory("Port"))
    {
        if (auto* port = dynamic_cast<tsBasePortProperty*>(FindProperty(key)))
        {
            ports.push_back(port);
        }
    }
    return ports;
}

tsBasePortProperty* tsVEKNode::FindPortProperty(const wxString& key) const
{
    return dynamic_cast<tsBasePortProperty*>(FindProperty(key));
}

int tsVEKNode::GetPortIndex(const tsBasePortProperty* port) const
{
    const auto ports = GetConfigPorts();
    const auto at = std::find(ports.begin(), ports.end(), port);
    return at == ports.end() ? -1 : static_cast<int>(at - ports.begin());
}

// ---- read and verify ----------------------------------------------------------------------

void tsVEKNode::TakePortGeneration(const tsBasePortProperty& port)
{
    if (port.GetSoftpatchGeneration() == 1 && m_NodeGeneration.GetValue() != 1)
    {
        m_NodeGeneration.SetValue(1);
    }
}

void tsVEKNode::ParseConfigReply(std::span<const std::uint8_t> reply)
{
    if (reply.size() <= BacklightOffset)
    {
        return;
    }
    SetName(TextAt(reply, NameOffset, NameField).Trim(true).Trim(false));
    m_Lock.SetValue(!m_Lock.HasFlag(Hidden) && reply[LockOffset] == 2);
    if (!m_Backlight.HasFlag(Hidden))
    {
        m_Backlight.SetValue(reply[BacklightOffset]);
    }
    const std::uint8_t flags = reply[FlagsOffset];
    const int generation = (flags & 0x01) != 0 ? 3 : 2;
    if ((generation == 3) != (m_NodeGeneration.GetValue() == 3))
    {
        m_NodeGeneration.SetValue(static_cast<unsigned>(generation));
        for (tsBasePortProperty* port : GetConfigPorts())
        {
            port->SetSoftpatchGeneration(generation);
        }
        for (tsBasePortProperty* port : m_PortList)
        {
            port->SetSoftpatchGeneration(generation);
        }
    }
    m_SoftwareVersion.SetValue(generation == 3 ? TextAt(reply, VersionOffset, reply.size())
                                               : wxString());
    m_RdmCapable = (flags & 0x02) != 0;
    for (tsBasePortProperty* port : GetConfigPorts())
    {
        if (!m_RdmCapable)
        {
            port->SetRdmMode(-1);
        }
        else if (port->GetRdmMode() == -1)
        {
            port->SetRdmMode(0);
        }
    }
    if ((flags & 0x07) == 0)
    {
        m_LumoraOffered = false;
        for (tsBasePortProperty* port : GetConfigPorts())
        {
            port->m_OfferLumora = false;
        }
    }
}

bool tsVEKNode::VerifyConfigReply(std::span<const std::uint8_t> reply)
{
    if (reply.size() <= BacklightOffset)
    {
        return false;
    }
    bool equal = true;
    if (TextAt(reply, NameOffset, NameField).Trim(true).Trim(false) != GetName())
    {
        AddPropertyToUpdateList("GenericName", wxString());
        equal = false;
    }
    if (!m_Lock.HasFlag(Hidden))
    {
        const int packetLock = reply[LockOffset];
        const int local = m_Lock.GetValue() ? 1 : 0;
        if (packetLock - 1 != local)
        {
            DebugPrint(wxString::Format("UI Lock not ok! Packet: %d, Local: %d\n", packetLock, local));
            AddPropertyToUpdateList(m_Lock.GetName(), wxString());
            equal = false;
        }
    }
    if (!m_Backlight.HasFlag(Hidden) && reply[BacklightOffset] != m_Backlight.GetValue())
    {
        AddPropertyToUpdateList(m_Backlight.GetName(), wxString());
        equal = false;
    }
    const bool third = (reply[FlagsOffset] & 0x01) != 0;
    if (third != (m_NodeGeneration.GetValue() == 3))
    {
        equal = false;
    }
    m_SoftwareVersion.SetValue(third ? TextAt(reply, VersionOffset, reply.size()) : wxString());
    const std::uint8_t flags = reply[FlagsOffset];
    m_RdmCapable = (flags & 0x02) != 0;
    for (tsBasePortProperty* port : GetConfigPorts())
    {
        if (!m_RdmCapable)
        {
            port->SetRdmMode(-1);
        }
        else if (port->GetRdmMode() == -1)
        {
            port->SetRdmMode(0);
        }
        if ((flags & 0x07) == 0)
        {
            port->m_OfferLumora = false;
        }
    }
    return equal;
}

void tsVEKNode::HandleReadReply(std::span<const std::uint8_t> packet)
{
    const std::uint8_t code = packet[7];
    if (code == CodeTlvFragment)
    {
        kbTlvStream stream = kbTlvStream::Reader(m_TlvBuffer);
        ReadTlv(stream);
        OnReadComplete();
        return;
    }
    if (m_Step == 0)
    {
        // A reply too short for the fields read is dropped; the engine asks again.
        if (code != CodeConfig || packet.size() <= BacklightOffset)
        {
            return;
        }
        ParseConfigReply(packet);
        m_Step = 1;
        if (GetConfigPorts().empty())
        {
            OnReadComplete();
            return;
        }
        SendPortSelect(m_PortCursor);
        return;
    }
    if (m_Step == 1)
    {
        WalkPortReply(packet, false);
    }
}

void tsVEKNode::HandleVerifyReply(std::span<const std::uint8_t> packet)
{
    const std::uint8_t code = packet[7];
    if (code == CodeTlvFragment)
    {
        kbTlvStream stream = kbTlvStream::Reader(m_TlvBuffer);
        kbPropertyList differing;
        CompareTlv(stream, differing);
        EndOperation(differing.empty(), 0);
        return;
    }
    if (m_Step == 0)
    {
        if (code != CodeConfig || packet.size() <= BacklightOffset)
        {
            return;
        }
        if (!VerifyConfigReply(packet))
        {
            m_Modified = 1;
        }
        m_Step = 1;
        if (GetConfigPorts().empty())
        {
            EndOperation(m_Modified == 0, 0);
            return;
        }
        SendPortSelect(m_PortCursor);
        return;
    }
    if (m_Step == 1)
    {
        WalkPortReply(packet, true);
    }
}

void tsVEKNode::WalkPortReply(std::span<const std::uint8_t> packet, bool verify)
{
    const auto ports = GetConfigPorts();
    if (m_PortCursor < 0 || m_PortCursor >= static_cast<int>(ports.size()))
    {
        return;
    }
    tsBasePortProperty* port = ports[static_cast<std::size_t>(m_PortCursor)];
    const int generation = static_cast<int>(m_NodeGeneration.GetValue());
    const int first = generation == 3 ? FirstBlockV3 : FirstBlock;
    const int last = generation == 3 ? LastBlockV3 : LastBlock;
    if (packet[7] == CodeSoftpatchBlock)
    {
        if (packet.size() < SoftpatchPacketSize)
        {
            return;
        }
        if (verify)
        {
            if (!port->VerifySoftpatchBlock(packet, generation))
            {
                AddPropertyToUpdateList(port->GetName(), port->GetLookupName());
                m_Modified = 1;
            }
        }
        else
        {
            port->ApplySoftpatchBlock(packet, generation);
        }
        // Only a block inside the generation's run asks for the next one, so a device that
        // answers odd numbers cannot keep the walk going.
        const int block = packet[BlockOffset];
        if (block >= first && block < last)
        {
            RequestSoftpatchBlock(m_PortCursor, block + 1);
            return;
        }
    }
    else
    {
        if (verify)
        {
            if (!port->GetConfigDifferences(packet, false))
            {
                AddPropertyToUpdateList(port->GetName(), port->GetLookupName());
                m_Modified = 1;
            }
        }
        else
        {
            port->ParseConfigReply(packet);
        }
        TakePortGeneration(*port);
        if (port->UsesSoftpatch())
        {
            RequestSoftpatchBlock(m_PortCursor, first);
            return;
        }
    }
    ++m_PortCursor;
    if (m_PortCursor < static_cast<int>(ports.size()))
    {
        SendPortSelect(m_PortCursor);
    }
    else if (verify)
    {
        EndOperation(m_Modified == 0, 0);
    }
    else
    {
        OnReadComplete();
    }
}

void tsVEKNode::SendPortSelect(int portIndex)
{
    std::array<std::uint8_t, PortSelectSize> request{};
    tsVeknetCodec::WriteHeader(request, CodePortSelect);
    request[PortOffset] = static_cast<std::uint8_t>(portIndex);
    SendRequest(request, RequestWaitMs);
}

void tsVEKNode::RequestSoftpatchBlock(int portIndex, int block)
{
    std::vector<std::uint8_t> request(SoftpatchPacketSize, 0);
    tsVeknetCodec::WriteHeader(request, CodeSoftpatchBlock);
    request[PortOffset] = static_cast<std::uint8_t>(portIndex);
    request[BlockOffset] = static_cast<std::uint8_t>(block);
    SendRequest(request, RequestWaitMs);
}

// ---- program --------------------------------------------------------------------------------

void tsVEKNode::StartWriteConfig(bool queueAll)
{
    if (IsPasswordCheckBusy())
    {
        return;
    }
    if (queueAll)
    {
        AddAllPropertiesToUpdateList();
    }
    m_PendingOperation = Write;
    SendPassword(wxString());
}

void tsVEKNode::HandleWriteReply(std::span<const std::uint8_t> packet)
{
    const std::uint8_t code = packet[7];
    if (m_Step == 11)
    {
        if (code != CodePasswordCheck)
        {
            return;
        }
        if (Accepted(packet))
        {
            m_ComparisonDismissed = false;
            m_ReplyWaitMs = RequestWaitMs;
            m_Step = 0;
            m_PortCursor = 0;
            WriteNextChange();
        }
        else
        {
            AskPassword();
        }
        return;
    }
    const auto ports = GetConfigPorts();
    if (ports.empty())
    {
        // Nothing to walk: the answer to the block goes on with the next change, so a device
        // without ports does not wait for ever.
        if (m_Step == 0)
        {
            WriteNextChange();
        }
        return;
    }
    if (m_PortCursor < 0 || m_PortCursor >= static_cast<int>(ports.size()))
    {
        return;
    }
    tsBasePortProperty* port = ports[static_cast<std::size_t>(m_PortCursor)];
    const int generation = static_cast<int>(m_NodeGeneration.GetValue());
    if (m_Step == 0)
    {
        m_Step = 1;
        std::array<std::uint8_t, PortBlockSize> block{};
        const int length = BuildPortProgramPacket(port, m_PortCursor, block);
        if (length > 0)
        {
            SendRequest(std::span<std::uint8_t>(block.data(), static_cast<std::size_t>(length)),
                        RequestWaitMs);
        }
        return;
    }
    if (m_Step != 1)
    {
        return;
    }
    if (code == CodePortProgrammed)
    {
        if (!port->UsesSoftpatch())
        {
            WriteNextChange();
            return;
        }
        m_SoftpatchBlock = generation == 3 ? FirstBlockV3 : FirstBlock;
    }
    else if (code == CodeSoftpatchProgrammed)
    {
        // After the last block every generation goes on with the queue, so later changes
        // are still sent.
        if (m_SoftpatchBlock >= (generation == 3 ? LastBlockV3 : LastBlock))
        {
            WriteNextChange();
            return;
        }
        ++m_SoftpatchBlock;
    }
    else
    {
        return;
    }
    std::vector<std::uint8_t> block(SoftpatchPacketSize, 0);
    const int length = BuildSoftpatchPacket(port, m_PortCursor, m_SoftpatchBlock, block);
    if (length <= 0)
    {
        WriteNextChange();
        return;
    }
    SendRequest(std::span<std::uint8_t>(block.data(), static_cast<std::size_t>(length)),
                RequestWaitMs);
}

void tsVEKNode::WriteNextChange()
{
    // A queued key that is neither a global setting nor a port is passed over with a log line:
    // nothing would answer it and the write would end with the device lost.
    for (;;)
    {
        const wxString key = TakeNextQueuedProperty();
        if (key.empty())
        {
            OnWriteComplete();
            return;
        }
        if (IsGlobalSetting(key))
        {
            ProgramGlobalSettings();
            return;
        }
        if (tsBasePortProperty* port = FindPortProperty(key); port != nullptr && GetPortIndex(port) >= 0)
        {
            ProgramPort(port);
            return;
        }
        Log(wxString::Format(_("Setting %s cannot be programmed; skipped"), key), false);
    }
}

void tsVEKNode::ProgramPort(tsBasePortProperty* port)
{
    if (port == nullptr)
    {
        return;
    }
    m_PortBeingProgrammed = port;
    const int index = GetPortIndex(port);
    if (index == -1)
    {
        return;
    }
    m_PortCursor = index;
    std::array<std::uint8_t, PortBlockSize> block{};
    const int length = BuildPortProgramPacket(port, index, block);
    if (length <= 0)
    {
        return;
    }
    DebugPrint("Send VEK Program Port: " + port->GetName() + "\n");
    SendRequest(std::span<std::uint8_t>(block.data(), static_cast<std::size_t>(length)),
                RequestWaitMs);
}

int tsVEKNode::BuildPortProgramPacket(tsBasePortProperty* port, int portIndex,
                                      std::span<std::uint8_t> packet)
{
    if (port == nullptr)
    {
        return 0;
    }
    const int length = port->BuildProgramPacket(portIndex, packet);
    if (length > 0 && packet.size() > PortOffset)
    {
        packet[PortOffset] = static_cast<std::uint8_t>(portIndex);
    }
    return length;
}

int tsVEKNode::BuildSoftpatchPacket(tsBasePortProperty* port, int portIndex, int block,
                                    std::span<std::uint8_t> packet)
{
    if (port == nullptr || packet.size() < SoftpatchPacketSize)
    {
        return 0;
    }
    const int length =
        port->BuildSoftpatchBlock(block, packet, static_cast<int>(m_NodeGeneration.GetValue()));
    if (length > 0)
    {
        packet[PortOffset] = static_cast<std::uint8_t>(portIndex);
    }
    return length;
}

// ---- ends -----------------------------------------------------------------------------------

void tsVEKNode::OnReadComplete()
{
    m_Modified = 0;
    SendEvent(kbEVT_PROPERTY_CHANGED, nullptr, -1, wxString());
    m_PendingOperation = Idle;
    m_Step = 0;
    RestartRdm(true);
    RemoveAllFromUpdateList();
}

void tsVEKNode::OnWriteComplete()
{
    m_PendingOperation = Idle;
    m_Step = 0;
    m_Modified = 0;
    PostEvent(kbEVT_OBJECT_REFRESH, nullptr, -1, wxString());
    RestartRdm(true);
    RemoveAllFromUpdateList();
}

void tsVEKNode::EndOperation(bool ok, int value)
{
    m_PendingOperation = Idle;
    m_Step = 0;
    if (!ok)
    {
        m_Modified = 1;
        if (!m_ComparisonDismissed && !m_ComparisonShown)
        {
            m_ComparisonValue = value;
            m_ComparisonPending = true;
        }
    }
    // RDM comes back only when the user has it on, as after a read or a write.
    RestartRdm(true);
}

// ---- password -------------------------------------------------------------------------------

std::vector<std::uint8_t> tsVEKNode::BuildPasswordRequest(std::uint8_t code,
                                                          const wxString& password)
{
    std::vector<std::uint8_t> request(PasswordRequestSize, 0);
    tsVeknetCodec::WriteHeader(request, code);
    const std::string bytes = PasswordBytes(password);
    request[PasswordCountOffset] = static_cast<std::uint8_t>(bytes.size());
    PutU32BE(request, KeyValueOffset, KeyValue);
    std::copy(bytes.begin(), bytes.end(), request.begin() + PasswordOffset);
    return request;
}

bool tsVEKNode::IsPasswordCheckBusy() const
{
    return m_PasswordPromptOpen ||
           (m_Step == 11 && m_KeptLength > 0 && m_KeptRequest[7] == CodePasswordCheck);
}

void tsVEKNode::SendPassword(const wxString& password)
{
    if (IsPasswordCheckBusy())
    {
        return;
    }
    const wxString text = password.empty() ? gSettings.Password : password;
    m_ComparisonDismissed = false;
    m_ReplyWaitMs = RequestWaitMs;
    m_Step = 11;
    m_PortCursor = 0;
    auto request = BuildPasswordRequest(CodePasswordCheck, text);
    SendRequest(request, RequestWaitMs);
}

void tsVEKNode::AskPassword()
{
    // The refused check was answered: resending it would only be refused again, and each
    // refusal would open another prompt. The write waits for the prompt's answer.
    m_KeptLength = 0;
    if (m_PasswordPromptOpen)
    {
        return;
    }
    m_PasswordPromptOpen = true;
    if (NodeServices().dialogs != nullptr)
    {
        NodeServices().dialogs->AskPassword(*this, _("Password"), _("Wrong Password"));
    }
    else
    {
        AnswerDialog(tsVEKNodeDialogs::PasswordPrompt, 0);
    }
}

void tsVEKNode::StartPasswordProgramming(const wxString& oldPassword, const wxString& newPassword)
{
    if (IsPasswordCheckBusy())
    {
        return;
    }
    m_PendingOperation = Password;
    // The setting takes the new password only once the device has accepted it.
    m_NewPassword = wxString::FromUTF8(platform::Cp1252ToUtf8(PasswordBytes(newPassword)));
    SendPassword(oldPassword);
}

void tsVEKNode::HandlePasswordReply(std::span<const std::uint8_t> packet)
{
    const std::uint8_t code = packet[7];
    if (m_Step == 11 && code == CodePasswordCheck)
    {
        if (!Accepted(packet))
        {
            FinishPasswordChange(false);
            return;
        }
        m_ComparisonDismissed = false;
        m_ReplyWaitMs = RequestWaitMs;
        m_Step = 0;
        m_PortCursor = 0;
        auto request = BuildPasswordRequest(CodePasswordSet, m_NewPassword);
        SendRequest(request, RequestWaitMs);
        return;
    }
    if (m_Step == 0 && code == CodePasswordSet)
    {
        FinishPasswordChange(Accepted(packet));
    }
}

void tsVEKNode::FinishPasswordChange(bool accepted)
{
    if (!accepted)
    {
        // A refused password is a failed change: the setting keeps the old password and the
        // device's queued settings stay queued.
        m_NewPassword.clear();
        m_PendingOperation = Idle;
        m_Step = 0;
        SendMessage(_("Message"), _("Wrong Password"));
        return;
    }
    gSettings.Password = m_NewPassword;
    m_NewPassword.clear();
    DebugPrint("Password programmed for: " + GetName() + "\n");
    DebugPrint("Program Password Done\n");
    OnWriteComplete();
}

void tsVEKNode::SendMessage(const wxString& caption, const wxString& text)
{
    if (NodeServices().dialogs != nullptr)
    {
        NodeServices().dialogs->ShowMessage(*this, caption, text);
    }
    else
    {
        kbShowMessage(text, caption, wxOK);
    }
}

// ---- connection test --------------------------------------------------------------------------

std::vector<std::uint8_t> tsVEKNode::BuildConnectionTestPacket(int sequence, std::uint64_t clockMs)
{
    std::vector<std::uint8_t> packet(ConnectionTestSize, 0);
    tsVeknetCodec::WriteHeader(packet, CodeTest);
    packet[TestSequenceOffset] = static_cast<std::uint8_t>(sequence >> 8);
    packet[TestSequenceOffset + 1] = static_cast<std::uint8_t>(sequence);
    for (std::size_t i = 0; i < 8; ++i)
    {
        packet[TestClockOffset + i] = static_cast<std::uint8_t>(clockMs >> (8 * i));
    }
    return packet;
}

void tsVEKNode::StartConnectionTest()
{
    if (m_Status != tsNetworkItemStatus::Online || m_PendingOperation != Idle)
    {
        SendMessage(_("Message"), _("Test not available right now"));
        return;
    }
    m_PendingOperation = ConnectionTest;
    m_TestSent = 0;
    m_TestReceived = 0;
    m_TestCountdownMs = 0;
    m_TestRttSum = 0;
    ConnectionTestStep(0);
}

void tsVEKNode::ConnectionTestStep(long elapsedMs)
{
    if (m_TestSent < ConnectionTestPackets)
    {
        ++m_TestSent;
        auto packet = BuildConnectionTestPacket(m_TestSent, NowMs());
        SendRequest(packet, RequestWaitMs);
        m_TestCountdownMs = 1000;
        return;
    }
    m_TestCountdownMs -= elapsedMs;
    if (m_TestCountdownMs <= 0)
    {
        FinishConnectionTest();
    }
}

void tsVEKNode::HandleConnectionTestReply(std::span<const std::uint8_t> packet)
{
    if (Opcode(packet) != TestReplyOpcode || packet.size() < TestClockOffset + 8)
    {
        return;
    }
    std::uint64_t sent = 0;
    for (std::size_t i = 0; i < 8; ++i)
    {
        sent |= static_cast<std::uint64_t>(packet[TestClockOffset + i]) << (8 * i);
    }
    ++m_TestReceived;
    m_TestRttSum += static_cast<std::int64_t>(NowMs() - sent);
    if (m_TestReceived >= ConnectionTestPackets)
    {
        FinishConnectionTest();
    }
}

void tsVEKNode::FinishConnectionTest()
{
    if (m_PendingOperation != ConnectionTest)
    {
        return;
    }
    m_PendingOperation = Idle;
    if (m_TestReceived == 0)
    {
        SendMessage(_("Connection Test results"), _("This fuction is not supported right now"));
        return;
    }
    SendMessage(_("Connection Test results"),
                wxString::Format("%d Packets Sent\n%d Packets Received\nAverage RTT: %d ms",
                                 m_TestSent, m_TestReceived,
                                 static_cast<int>(m_TestRttSum / m_TestReceived)));
}

// ---- port status ----------------------------------------------------------------------------

void tsVEKNode::RequestPortStatus()
{
    if (!HasPortStatusReport() || m_PendingOperation != Idle)
    {
        return;
    }
    std::array<std::uint8_t, StatusRequestSize> request{};
    tsVeknetCodec::WriteHeader(request, CodePortStatus);
    SendRequest(request, RequestWaitMs);
}

void tsVEKNode::RequestPortStatusReports(const std::vector<tsNetworkItem*>& items)
{
    for (tsNetworkItem* item : items)
    {
        if (item != nullptr && item->IsVEKNode())
        {
            static_cast<tsVEKNode*>(item)->RequestPortStatus();
        }
    }
}

void tsVEKNode::HandlePortStatusReport(std::span<const std::uint8_t> packet)
{
    if (packet.size() <= StatusCountOffset)
    {
        return;
    }
    const auto ports = GetConfigPorts();
    const std::size_t n = packet[StatusCountOffset];
    // Entries are read only as far as the datagram reaches.
    for (std::size_t i = 0; i < n && StatusPortOffset + StatusEntrySize * i < packet.size(); ++i)
    {
        const std::size_t index = packet[StatusPortOffset + StatusEntrySize * i];
        if (index >= ports.size())
        {
            continue;
        }
        tsBasePortProperty* port = ports[index];
        // The texts name the port as the model labels it.
        const wxString text = port->GetStatusReportText(packet, static_cast<int>(i),
                                                        GetPortLabel(static_cast<int>(index)));
        if (text.empty())
        {
            continue;
        }
        if (!gSettings.IgnoreFeedbackMessages.Get() || text.Contains("Backup"))
        {
            Log(text, false);
        }
    }
}
