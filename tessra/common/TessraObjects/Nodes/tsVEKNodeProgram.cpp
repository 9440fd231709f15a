// Read, verify and program of tsVEKNode, with the access password, the connection test and
// the port status report.
#include "TessraObjects/Nodes/tsVEKNode.h"

#include <algorithm>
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

constexpr std::size_t PortBlockSize = 164;
constexpr std::size_t StatusRequestSize = 10;
constexpr int FirstBlock = 0;
constexpr int LastBlock = 2;
constexpr int FirstBlockV3 = 11;
constexpr int LastBlockV3 = 14;
constexpr std::uint32_t Hidden = 0x2;

bool Accepted(std::span<const std::uint8_t> p)
{
    tsVeknetDeviceReply reply;
    return tsVeknetCodec::ParseDeviceReply(p, reply) == tsVeknetError::None &&
           reply.flags == AcceptedFlag;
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
    tsVeknetNodeConfig config;
    if (tsVeknetCodec::ParseNodeConfig(reply, config) != tsVeknetError::None)
    {
        return;
    }
    SetName(wxString::FromUTF8(config.name).Trim(true).Trim(false));
    m_Lock.SetValue(!m_Lock.HasFlag(Hidden) && config.lock == 2);
    if (!m_Backlight.HasFlag(Hidden))
    {
        m_Backlight.SetValue(config.backlight);
    }
    const std::uint8_t flags = config.flags;
    const int generation = (flags & 0x01) != 0 ? 3 : 2;
    if ((generation == 3) != (m_NodeGeneration.GetValue() == 3))
    {
        m_NodeGeneration.SetValue(static_cast<unsigned>(generation));
        for (tsBasePortProperty* port : GetConfigPorts())
        {
            port->SetSoftpatchGeneration(generation);
        }
        for (tsBasePortProperty* port : m_NodePorts.List())
        {
            port->SetSoftpatchGeneration(generation);
        }
    }
    m_SoftwareVersion.SetValue(generation == 3 ? wxString::FromUTF8(config.version) : wxString());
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
    tsVeknetNodeConfig config;
    if (tsVeknetCodec::ParseNodeConfig(reply, config) != tsVeknetError::None)
    {
        return false;
    }
    bool equal = true;
    if (wxString::FromUTF8(config.name).Trim(true).Trim(false) != GetName())
    {
        AddPropertyToUpdateList("GenericName", wxString());
        equal = false;
    }
    if (!m_Lock.HasFlag(Hidden))
    {
        const int packetLock = config.lock;
        const int local = m_Lock.GetValue() ? 1 : 0;
        if (packetLock - 1 != local)
        {
            DebugPrint(wxString::Format("UI Lock not ok! Packet: %d, Local: %d\n", packetLock, local));
            AddPropertyToUpdateList(m_Lock.GetName(), wxString());
            equal = false;
        }
    }
    if (!m_Backlight.HasFlag(Hidden) && config.backlight != m_Backlight.GetValue())
    {
        AddPropertyToUpdateList(m_Backlight.GetName(), wxString());
        equal = false;
    }
    const bool third = (config.flags & 0x01) != 0;
    if (third != (m_NodeGeneration.GetValue() == 3))
    {
        equal = false;
    }
    m_SoftwareVersion.SetValue(third ? wxString::FromUTF8(config.version) : wxString());
    const std::uint8_t flags = config.flags;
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
    const std::uint8_t code = tsVeknetCodec::ReplyCode(packet);
    if (code == CodeTlvFragment)
    {
        kbTlvStream stream = kbTlvStream::Reader(m_Session.TlvBuffer());
        ReadTlv(stream);
        OnReadComplete();
        return;
    }
    if (m_Step == 0)
    {
        // A reply too short for the fields read is dropped; the engine asks again.
        if (code != CodeConfig || packet.size() < tsVeknetCodec::NodeConfigMinSize)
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
    const std::uint8_t code = tsVeknetCodec::ReplyCode(packet);
    if (code == CodeTlvFragment)
    {
        kbTlvStream stream = kbTlvStream::Reader(m_Session.TlvBuffer());
        kbPropertyList differing;
        CompareTlv(stream, differing);
        EndOperation(differing.empty(), 0);
        return;
    }
    if (m_Step == 0)
    {
        if (code != CodeConfig || packet.size() < tsVeknetCodec::NodeConfigMinSize)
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
    tsVeknetDeviceReply reply;
    tsVeknetCodec::ParseDeviceReply(packet, reply);
    if (reply.code == CodeSoftpatchBlock)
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
        const int block = reply.block.value_or(0);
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
    auto request = tsVeknetCodec::BuildPortSelect(static_cast<std::uint8_t>(portIndex));
    SendRequest(request, RequestWaitMs);
}

void tsVEKNode::RequestSoftpatchBlock(int portIndex, int block)
{
    auto request = tsVeknetCodec::BuildSoftpatchRequest(static_cast<std::uint8_t>(portIndex),
                                                        static_cast<std::uint8_t>(block));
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
    const std::uint8_t code = tsVeknetCodec::ReplyCode(packet);
    if (m_Step == 11)
    {
        if (code != CodePasswordCheck)
        {
            return;
        }
        if (Accepted(packet))
        {
            m_Comparison.ClearDismissed();
            m_Session.RestartWait(RequestWaitMs);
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
    if (length > 0)
    {
        tsVeknetCodec::WritePortIndex(packet, static_cast<std::uint8_t>(portIndex));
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
        tsVeknetCodec::WritePortIndex(packet, static_cast<std::uint8_t>(portIndex));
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
        m_Comparison.OnOperationFailed(value);
    }
    // RDM comes back only when the user has it on, as after a read or a write.
    RestartRdm(true);
}

// ---- password -------------------------------------------------------------------------------

std::vector<std::uint8_t> tsVEKNode::BuildPasswordRequest(std::uint8_t code,
                                                          const wxString& password)
{
    return tsVeknetCodec::BuildPasswordRequest(code, PasswordBytes(password));
}

bool tsVEKNode::IsPasswordCheckBusy() const
{
    return m_PasswordPromptOpen ||
           (m_Step == 11 && m_Session.KeptCode() == CodePasswordCheck);
}

void tsVEKNode::SendPassword(const wxString& password)
{
    if (IsPasswordCheckBusy())
    {
        return;
    }
    const wxString text = password.empty() ? gSettings.Password : password;
    m_Comparison.ClearDismissed();
    m_Session.RestartWait(RequestWaitMs);
    m_Step = 11;
    m_PortCursor = 0;
    auto request = BuildPasswordRequest(CodePasswordCheck, text);
    SendRequest(request, RequestWaitMs);
}

void tsVEKNode::AskPassword()
{
    // The refused check was answered: resending it would only be refused again, and each
    // refusal would open another prompt. The write waits for the prompt's answer.
    m_Session.DropKept();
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
        m_Comparison.AnswerDialog(tsVEKNodeDialogs::PasswordPrompt, 0);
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
    const std::uint8_t code = tsVeknetCodec::ReplyCode(packet);
    if (m_Step == 11 && code == CodePasswordCheck)
    {
        if (!Accepted(packet))
        {
            FinishPasswordChange(false);
            return;
        }
        m_Comparison.ClearDismissed();
        m_Session.RestartWait(RequestWaitMs);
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

void tsVEKNode::StartConnectionTest()
{
    if (m_Status != tsNetworkItemStatus::Online || m_PendingOperation != Idle)
    {
        SendMessage(_("Message"), _("Test not available right now"));
        return;
    }
    m_PendingOperation = ConnectionTest;
    m_Session.StartConnectionTest();
}

void tsVEKNode::HandleConnectionTestReply(std::span<const std::uint8_t> packet)
{
    m_Session.HandleTestReply(packet);
}

void tsVEKNode::OnConnectionTestDone(const tsVeknetTestResult& result)
{
    if (m_PendingOperation != ConnectionTest)
    {
        return;
    }
    m_PendingOperation = Idle;
    if (result.received == 0)
    {
        SendMessage(_("Connection Test results"), _("This fuction is not supported right now"));
        return;
    }
    SendMessage(_("Connection Test results"),
                wxString::Format("%d Packets Sent\n%d Packets Received\nAverage RTT: %d ms",
                                 result.sent, result.received, result.averageRttMs));
}

// ---- port status ----------------------------------------------------------------------------

void tsVEKNode::RequestPortStatus()
{
    if (!m_Model.HasPortStatusReport() || m_PendingOperation != Idle)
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
    const auto ports = GetConfigPorts();
    // Entries are read only as far as the datagram reaches.
    for (const tsVeknetPortStatusEntry& entry : tsVeknetCodec::ParsePortStatusReport(packet))
    {
        const std::size_t index = entry.port;
        const std::size_t i = entry.entry;
        if (index >= ports.size())
        {
            continue;
        }
        tsBasePortProperty* port = ports[index];
        // The texts name the port as the model labels it.
        const wxString text = port->GetStatusReportText(packet, static_cast<int>(i),
                                                        Ports().Label(static_cast<int>(index)));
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
