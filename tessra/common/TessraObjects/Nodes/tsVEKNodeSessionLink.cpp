/*
 * Links a device to its session by handing the session's events, replies and walk steps to the
 * device or to one of its configuration ports. Replies outside the walk are routed by the
 * session's pending operation. Inside the walk a verify flag decides what a reply does: a read
 * stores it in the device or port, a verify compares it instead. Differences found by a verify are
 * kept on the device, as a modified mark and as ports put on the update list, and SettingsDiffer
 * later answers from the mark.
 */
#include "TessraObjects/Nodes/tsVEKNodeSessionLink.h"

#include <wx/intl.h>

#include "Object/kbObject.h"
#include "Object/kbTlvStream.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "Protocol/tsVeknetCodec.h"
#include "Protocol/tsVeknetCodes.h"
#include "TessraObjects/Nodes/tsVEKNodeDialogs.h"
#include "Devices/tsSoftpatchTables.h"
#include "TessraObjects/Ports/tsBasePortProperty.h"

void tsVEKNodeSessionLink::TakePortGeneration(tsVEKNode& node, const tsBasePortProperty& port)
{
    // The node is only ever moved to generation 1 here. One first-generation port is enough to
    // bring it down, and a port of another generation visited later does not raise it again.
    if (port.GetSoftpatchGeneration() == 1 && node.m_NodeGeneration.GetValue() != 1)
    {
        node.m_NodeGeneration.SetValue(1);
    }
}

std::uint32_t tsVEKNodeSessionLink::SessionAddress() const
{
    return m_Node.GetIpAddress();
}

bool tsVEKNodeSessionLink::SessionReachable() const
{
    return tsNetworkItem::IsReachable(m_Node.GetIpAddress());
}

bool tsVEKNodeSessionLink::ShouldResend() const
{
    // Asked once a walk's reply wait has run out.
    DebugPrint("Timed Out\n");
    return m_Node.ShouldResend();
}

void tsVEKNodeSessionLink::OnSessionLost()
{
    m_Node.OnLost();
}

void tsVEKNodeSessionLink::OnConnectionTestDone(const tsVeknetTestResult& result)
{
    // With 10 packets sent and 0 received the user gets this text and no figures; with 10 sent and
    // 9 received the three figures below are shown.
    if (result.received == 0)
    {
        m_Node.SendMessage(_("Connection Test results"),
                           _("This fuction is not supported right now"));
        return;
    }
    m_Node.SendMessage(_("Connection Test results"),
                       wxString::Format("%d Packets Sent\n%d Packets Received\nAverage RTT: %d ms",
                                        result.sent, result.received, result.averageRttMs));
}

std::uint8_t tsVEKNodeSessionLink::AwaitedRdmCode() const
{
    return m_Node.m_Rdm.AwaitedCode();
}

void tsVEKNodeSessionLink::OnRdmReply(const tsVeknetReply& reply)
{
    m_Node.m_Rdm.TakeReply(reply);
}

void tsVEKNodeSessionLink::OnPortStatusReport(const tsVeknetReply& reply)
{
    m_Node.HandlePortStatusReport(reply.bytes);
}

void tsVEKNodeSessionLink::OnReply(const tsVeknetReply& reply)
{
    if (reply.code == tsVeknetCodes::CodeTakeOver && reply.accepted)
    {
        DebugPrint("Take Over Failed!\n");
    }
    // The pending operation, not the reply's code, picks the handler, so the same code ends up in
    // different handlers during a read and a verify. A reply that arrives under an operation
    // without a case here is dropped.
    switch (m_Node.m_Session.GetOperation())
    {
    case tsVeknetSession::Idle:
        m_Node.HandleIdleReply(reply);
        break;
    case tsVeknetSession::Read:
        m_Node.HandleReadReply(reply);
        break;
    case tsVeknetSession::Verify:
        m_Node.HandleVerifyReply(reply);
        break;
    case tsVeknetSession::Write:
        m_Node.HandleWriteReply(reply);
        break;
    default:
        break;
    }
}

void tsVEKNodeSessionLink::OnReadComplete()
{
    m_Node.OnReadComplete();
}

void tsVEKNodeSessionLink::OnWriteComplete()
{
    m_Node.OnWriteComplete();
}

void tsVEKNodeSessionLink::EndOperation(bool ok, int value)
{
    m_Node.EndOperation(ok, value);
}

void tsVEKNodeSessionLink::OnPasswordAsked()
{
    tsVEKNodeDialogs* dialogs = tsVEKNode::NodeServices().dialogs;
    if (dialogs != nullptr)
    {
        // Nothing was refused that the user typed or stored: no "Wrong" before the first try.
        dialogs->AskPassword(m_Node, _("Password"),
                             StoredPassword().empty() ? _("Enter the password")
                                                      : _("Wrong Password"));
    }
    else
    {
        // The answer 0 is given inside this call, so the comparison already has it when the
        // session gets control back.
        m_Node.Comparison().AnswerDialog(tsVEKNodeDialogs::PasswordPrompt, 0);
    }
}

void tsVEKNodeSessionLink::OnPasswordRefused()
{
    m_Node.SendMessage(_("Message"), _("Wrong Password"));
}

void tsVEKNodeSessionLink::OnSessionWork()
{
    m_Node.WantTicks();
}

void tsVEKNodeSessionLink::OnPasswordSet(const std::string& password)
{
    // The password goes into the program-wide settings, not into this device, so other devices'
    // links read the new one through StoredPassword as well. Both functions convert with UTF-8,
    // which keeps a password with non-ASCII characters the same on its way in and out.
    gSettings.Password = wxString::FromUTF8(password);
    DebugPrint("Password programmed for: " + m_Node.GetName() + "\n");
    DebugPrint("Program Password Done\n");
}

std::string tsVEKNodeSessionLink::StoredPassword() const
{
    return gSettings.Password.ToStdString(wxConvUTF8);
}

// ---- the node walk --------------------------------------------------------------------------

tsBasePortProperty* tsVEKNodeSessionLink::PortAt(int port) const
{
    // Port numbers count from 0 in the order of GetConfigPorts. With 4 ports, 0 to 3 give a port,
    // while -1 and 4 give null, so a caller that uses the port itself has to test for null first.
    const auto ports = m_Node.GetConfigPorts();
    return port >= 0 && port < static_cast<int>(ports.size())
               ? ports[static_cast<std::size_t>(port)]
               : nullptr;
}

void tsVEKNodeSessionLink::QueuePort(tsBasePortProperty& port)
{
    // The two steps belong together: the list names the port, and the mark makes SettingsDiffer
    // answer true. Without the mark a verify could queue a port and still report no difference.
    // Nothing in this class clears the mark again.
    m_Node.AddPropertyToUpdateList(port.GetName(), port.GetLookupName());
    m_Node.m_Modified = 1;
}

void tsVEKNodeSessionLink::TakeOrComparePort(tsBasePortProperty& port,
                                             std::span<const std::uint8_t> reply, bool verify)
{
    if (!verify)
    {
        port.ParseConfigReply(reply);
    }
    else if (!port.GetConfigDifferences(reply, false))
    {
        // GetConfigDifferences answering false is what counts as a difference here; true means the
        // port matches the reply.
        QueuePort(port);
        m_Node.m_Comparison.NoteDevicePort(port.GetName(), reply);
    }
    // Has to follow the parse or compare above, because that is where the port may go down to
    // generation 1. Called earlier, it would still see the old generation.
    TakePortGeneration(m_Node, port);
}

bool tsVEKNodeSessionLink::TakeSettings(std::span<const std::uint8_t> reply, bool verify)
{
    if (!verify)
    {
        m_Node.ParseConfigReply(reply);
        return true;
    }
    // A read has nothing to compare and answers true at once. A verify answers false for a
    // difference and also sets the mark, so the caller and SettingsDiffer agree.
    if (m_Node.VerifyConfigReply(reply))
    {
        return true;
    }
    m_Node.m_Modified = 1;
    return false;
}

bool tsVEKNodeSessionLink::TakeTlvSettings(bool verify)
{
    // The settings are taken from the session's buffer in one go instead of reply by reply, which
    // is why this call also finishes the operation itself.
    kbTlvStream stream = kbTlvStream::Reader(m_Node.m_Session.TlvBuffer());
    if (!verify)
    {
        m_Node.ReadTlv(stream);
        m_Node.OnReadComplete();
        return true;
    }
    kbPropertyList differing;
    m_Node.CompareTlv(stream, differing);
    // The verify succeeds only if CompareTlv left the list empty; a single differing property ends
    // the operation with ok false.
    m_Node.EndOperation(differing.empty(), 0);
    return true;
}

int tsVEKNodeSessionLink::WalkPortCount() const
{
    return static_cast<int>(m_Node.GetConfigPorts().size());
}

int tsVEKNodeSessionLink::SettingsGeneration() const
{
    return static_cast<int>(m_Node.m_NodeGeneration.GetValue());
}

bool tsVEKNodeSessionLink::TakePortReply(int port, const tsVeknetReply& reply, bool verify)
{
    tsBasePortProperty* property = PortAt(port);
    if (property == nullptr)
    {
        // A port number outside the list is passed over but answered like a handled one, so the
        // caller cannot tell the two cases apart.
        return true;
    }
    TakeOrComparePort(*property, reply.bytes, verify);
    return true;
}

bool tsVEKNodeSessionLink::TakeSoftpatchBlock(int port, const tsVeknetReply& reply, bool verify)
{
    tsBasePortProperty* property = PortAt(port);
    if (property == nullptr)
    {
        return true;
    }
    // Asked anew for each block, since a port reply earlier in the same walk may have taken the
    // node down to generation 1, and the block must be handled under the generation that holds
    // now.
    const int generation = SettingsGeneration();
    tsSoftpatchTables* tables = property->GetSoftpatchTables();
    if (!verify)
    {
        // On a read, a port without tables has nowhere to put the block, so it is ignored.
        if (tables != nullptr)
        {
            tables->ApplyPacket(reply.bytes, generation);
        }
        return true;
    }
    // On a verify, a port without tables cannot be shown to match, so it counts as differing. The
    // whole port is queued, not the block, so two differing blocks queue the same port twice. The
    // result stays true either way; the difference is told by the mark.
    if (tables == nullptr || !tables->VerifyPacket(reply.bytes, generation))
    {
        QueuePort(*property);
    }
    return true;
}

bool tsVEKNodeSessionLink::PortUsesSoftpatch(int port) const
{
    const tsBasePortProperty* property = PortAt(port);
    // A number outside the list counts as a port without softpatch.
    return property != nullptr && property->UsesSoftpatch();
}

void tsVEKNodeSessionLink::RequestPort(int port)
{
    m_Node.SendPortSelect(port);
}

void tsVEKNodeSessionLink::RequestSoftpatchBlock(int port, int block)
{
    m_Node.RequestSoftpatchBlock(port, block);
}

bool tsVEKNodeSessionLink::SettingsDiffer() const
{
    return m_Node.m_Modified != 0;
}

// ---- the node walk of a write ---------------------------------------------------------------

void tsVEKNodeSessionLink::OnPasswordAccepted()
{
    m_Node.m_Comparison.ClearDismissed();
}

void tsVEKNodeSessionLink::WriteNextChange()
{
    m_Node.WriteNextChange();
}

int tsVEKNodeSessionLink::BuildPortProgram(int port, std::span<std::uint8_t> packet)
{
    return m_Node.BuildPortProgramPacket(PortAt(port), port, packet);
}

int tsVEKNodeSessionLink::BuildSoftpatchProgram(int port, int block, std::span<std::uint8_t> packet)
{
    return m_Node.BuildSoftpatchPacket(PortAt(port), port, block, packet);
}
