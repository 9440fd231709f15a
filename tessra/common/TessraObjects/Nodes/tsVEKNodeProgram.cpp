// The model's side of read, verify and program of tsVEKNode (the session walks them): its
// settings, its ports and their packets; the connection test and the port status report.
#include "TessraObjects/Nodes/tsVEKNode.h"

#include <algorithm>

#include <wx/intl.h>

#include "TessraObjects/Ports/tsBasePortProperty.h"
#include "Devices/tsSoftpatchTables.h"
#include "Dialog/kbMessageSink.h"
#include "Object/kbObject.h"
#include "Object/kbObjectEvents.h"
#include "Settings/tsSettings.h"
#include "Protocol/tsVeknetCodec.h"
#include "TessraObjects/Nodes/tsNodePortShell.h"
#include "TessraObjects/Base/tsUpdatePropList.h"
#include "TessraObjects/Nodes/tsVEKNodeDialogs.h"
#include "Protocol/tsVeknetCodes.h"
#include "Object/kbPeerText.h"

namespace
{
using namespace tsVeknetCodes;
constexpr std::size_t StatusRequestSize = 10;
constexpr std::uint32_t Hidden = 0x2;
} // namespace

// Collects the port properties among the names in category "Port". The position in the result is
// the port index that GetPortIndex, WriteNextChange and HandlePortStatusReport work with, so
// reordering the properties changes which device port each one stands for.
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

void tsVEKNode::ParseConfigReply(std::span<const std::uint8_t> reply)
{
    tsVeknetNodeConfig config;
    // A reply that cannot be parsed leaves the name, settings and ports as they were.
    if (tsVeknetCodec::ParseNodeConfig(reply, config) != tsVeknetError::None)
    {
        return;
    }
    // Escaped, then trimmed at both ends. VerifyConfigReply must treat the name the same way, or a
    // name just read could come out as different.
    SetName(kbEscapePeerText(wxString::FromUTF8(config.name)).Trim(true).Trim(false));
    // The reply says 2 for locked; any other value unlocks, and a hidden lock is set to false.
    m_Lock.SetValue(!m_Lock.HasFlag(Hidden) && config.lock == 2);
    if (!m_Backlight.HasFlag(Hidden))
    {
        m_Backlight.SetValue(config.backlight);
    }
    const std::uint8_t flags = config.flags;
    const int generation = (flags & 0x01) != 0 ? 3 : 2;
    // Only a change to or from generation 3 counts. With 2 stored and flags 0x01 the two sides
    // differ, so 3 is stored and passed on to the ports; with 3 already stored nothing happens.
    if ((generation == 3) != (m_NodeGeneration.GetValue() == 3))
    {
        m_NodeGeneration.SetValue(static_cast<unsigned>(generation));
        for (tsBasePortProperty* port : GetConfigPorts())
        {
            port->SetSoftpatchGeneration(generation);
        }
        // The device's own list can hold ports that are not properties in category "Port"; a port
        // in both just gets the same value twice.
        for (tsBasePortProperty* port : m_NodePorts.List())
        {
            port->SetSoftpatchGeneration(generation);
        }
    }
    m_SoftwareVersion.SetValue(generation == 3 ? wxString::FromUTF8(config.version) : wxString());
    m_Rdm.SetCapable((flags & 0x02) != 0);
    // Mode -1 marks a port of a device without RDM. Once the device can do RDM, -1 becomes 0,
    // which is off, while a mode already set, such as 1, is kept.
    for (tsBasePortProperty* port : GetConfigPorts())
    {
        if (!m_Rdm.IsCapable())
        {
            port->Rdm().SetMode(-1);
        }
        else if (port->Rdm().GetMode() == -1)
        {
            port->Rdm().SetMode(0);
        }
    }
    // With the three lowest flags all clear, as in 0x08, the Lumora offer is withdrawn; 0x04
    // leaves it as it is. Nothing here turns it on again.
    if ((flags & 0x07) == 0)
    {
        m_LumoraOffered = false;
        for (tsBasePortProperty* port : GetConfigPorts())
        {
            port->m_OfferLumora = false;
        }
    }
}

// True only when name, lock, backlight and generation agree with the reply. A differing name, lock
// or backlight has its key queued for a write and the device's value noted for the comparison. The
// version, RDM capability and resulting port modes are taken over instead of compared, so a verify
// does change the node.
bool tsVEKNode::VerifyConfigReply(std::span<const std::uint8_t> reply)
{
    tsVeknetNodeConfig config;
    if (tsVeknetCodec::ParseNodeConfig(reply, config) != tsVeknetError::None)
    {
        return false;
    }
    bool equal = true;
    const wxString name = kbEscapePeerText(wxString::FromUTF8(config.name)).Trim(true).Trim(false);
    if (name != GetName())
    {
        AddPropertyToUpdateList("GenericName", wxString());
        m_Comparison.NoteDeviceValue("GenericName", name);
        equal = false;
    }
    if (!m_Lock.HasFlag(Hidden))
    {
        const int packetLock = config.lock;
        const int local = m_Lock.GetValue() ? 1 : 0;
        // The device says 1 for unlocked and 2 for locked, so one less gives the local 0 or 1. A 0
        // in the reply becomes -1 and differs from both.
        if (packetLock - 1 != local)
        {
            DebugPrint(wxString::Format("UI Lock not ok! Packet: %d, Local: %d\n", packetLock, local));
            AddPropertyToUpdateList(m_Lock.GetName(), wxString());
            m_Comparison.NoteDeviceValue(m_Lock.GetName(),
                                         tsVEKNodeComparison::LockText(packetLock == 2));
            equal = false;
        }
    }
    if (!m_Backlight.HasFlag(Hidden) && config.backlight != m_Backlight.GetValue())
    {
        AddPropertyToUpdateList(m_Backlight.GetName(), wxString());
        m_Comparison.NoteDeviceValue(
            m_Backlight.GetName(), tsVEKNodeComparison::ChoiceText(m_Backlight, config.backlight));
        equal = false;
    }
    const bool third = (config.flags & 0x01) != 0;
    // A different generation fails the verify but queues no key and leaves the stored value;
    // ParseConfigReply is what adopts it.
    if (third != (m_NodeGeneration.GetValue() == 3))
    {
        equal = false;
    }
    m_SoftwareVersion.SetValue(third ? wxString::FromUTF8(config.version) : wxString());
    const std::uint8_t flags = config.flags;
    m_Rdm.SetCapable((flags & 0x02) != 0);
    for (tsBasePortProperty* port : GetConfigPorts())
    {
        if (!m_Rdm.IsCapable())
        {
            port->Rdm().SetMode(-1);
        }
        else if (port->Rdm().GetMode() == -1)
        {
            port->Rdm().SetMode(0);
        }
        if ((flags & 0x07) == 0)
        {
            port->m_OfferLumora = false;
        }
    }
    return equal;
}

void tsVEKNode::HandleReadReply(const tsVeknetReply& reply)
{
    m_Session.TakeConfigWalkReply(reply, false);
}

void tsVEKNode::HandleVerifyReply(const tsVeknetReply& reply)
{
    m_Session.TakeConfigWalkReply(reply, true);
}

void tsVEKNode::SendPortSelect(int portIndex)
{
    auto request = tsVeknetCodec::BuildPortSelect(static_cast<std::uint8_t>(portIndex));
    m_Session.Send(request, RequestWaitMs);
}

void tsVEKNode::RequestSoftpatchBlock(int portIndex, int block)
{
    auto request = tsVeknetCodec::BuildSoftpatchRequest(static_cast<std::uint8_t>(portIndex),
                                                        static_cast<std::uint8_t>(block));
    m_Session.Send(request, RequestWaitMs);
}

// ---- program --------------------------------------------------------------------------------

void tsVEKNode::StartWriteConfig(bool queueAll)
{
    // A write asked for during a password check is dropped before the queue or the operation is
    // touched.
    if (m_Session.IsPasswordCheckBusy())
    {
        return;
    }
    // Without queueAll only keys already queued are written, for example the differences a verify
    // found.
    if (queueAll)
    {
        AddAllPropertiesToUpdateList();
    }
    m_Session.SetOperation(Write);
    m_Comparison.ClearDismissed();
    m_Session.CheckPassword(std::string());
}

void tsVEKNode::HandleWriteReply(const tsVeknetReply& reply)
{
    m_Session.TakeWriteWalkReply(reply);
}

// Starts at most one setting per call; the loop goes round again only after a skipped key. An
// empty key means the queue is used up and completes the write.
void tsVEKNode::WriteNextChange()
{
    // A queued key that is neither a global setting nor a port is passed over with a log line:
    // nothing would answer it and the write would end with the device lost.
    for (;;)
    {
        const wxString key = m_UpdateQueue.TakeNext();
        if (key.empty())
        {
            OnWriteComplete();
            return;
        }
        if (m_UpdateQueue.IsGlobal(key))
        {
            ProgramGlobalSettings();
            return;
        }
        tsBasePortProperty* port = FindPortProperty(key);
        // Index -1 covers both a key without a port and a port outside category "Port"; both end
        // at the log line below.
        if (const int index = port != nullptr ? GetPortIndex(port) : -1; index >= 0)
        {
            m_PortBeingProgrammed = port;
            std::array<std::uint8_t, tsVeknetSession::PortProgramSize> block{};
            const int length = BuildPortProgramPacket(port, index, block);
            // Without the clamp a length of -1 would become a huge size and the span would reach
            // far past the block.
            const auto size = static_cast<std::size_t>(std::max(length, 0));
            if (m_Session.ProgramPort(index, std::span<std::uint8_t>(block.data(), size)))
            {
                DebugPrint("Send VEK Program Port: " + port->GetName() + "\n");
            }
            return;
        }
        Log(wxString::Format(_("Setting %s cannot be programmed; skipped"), key), false);
    }
}

int tsVEKNode::BuildPortProgramPacket(tsBasePortProperty* port, int portIndex,
                                      std::span<std::uint8_t> packet)
{
    if (port == nullptr)
    {
        return 0;
    }
    // The port writes its settings first; the index is then put into the packet, and only if there
    // is one. An override can pass another index, as tsVEKNodePell does with 1 for 0.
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
    const tsSoftpatchTables* tables = port != nullptr ? port->GetSoftpatchTables() : nullptr;
    // A port without softpatch tables, or a buffer below the full packet size, gives 0 before
    // anything is written.
    if (tables == nullptr || packet.size() < SoftpatchPacketSize)
    {
        return 0;
    }
    const int length =
        tables->BuildPacket(block, packet, static_cast<int>(m_NodeGeneration.GetValue()));
    if (length > 0)
    {
        tsVeknetCodec::WritePortIndex(packet, static_cast<std::uint8_t>(portIndex));
    }
    return length;
}

// ---- ends -----------------------------------------------------------------------------------

void tsVEKNode::OnReadComplete()
{
    // The node now holds what the device reported, so noted differences, the modified mark and the
    // queued keys are all dropped.
    m_Comparison.ForgetDeviceValues();
    m_Comparison.ForgetConfigBlock();
    m_Modified = 0;
    SendEvent(kbEVT_PROPERTY_CHANGED, nullptr, -1, wxString());
    m_Session.End();
    if (m_Rdm.Restart(true))
    {
        m_Session.Walk().port = 0;
    }
    m_UpdateQueue.Clear();
}

void tsVEKNode::OnWriteComplete()
{
    // A password change ends here too; only a settings write answers the question.
    if (m_Session.GetOperation() == Write)
    {
        m_Comparison.OnWritten();
    }
    // Ends the operation, so it has to follow the GetOperation() test above.
    m_Session.End();
    m_Modified = 0;
    PostEvent(kbEVT_OBJECT_REFRESH, nullptr, -1, wxString());
    if (m_Rdm.Restart(true))
    {
        m_Session.Walk().port = 0;
    }
    // Cleared before the deferred work starts, as a verify queues the differences it finds.
    m_UpdateQueue.Clear();
    // A read or verify asked for during the write goes out now.
    StartDeferred();
}

// Unlike the two ends above, this leaves the update queue alone, so keys queued by a verify are
// still there for StartWriteConfig(false). A failure also marks the node as modified; success
// leaves that mark unchanged.
void tsVEKNode::EndOperation(bool ok, int value)
{
    m_Comparison.ForgetConfigBlock();
    m_Session.End();
    if (!ok)
    {
        m_Modified = 1;
        m_Comparison.OnOperationFailed(value);
    }
    // RDM comes back only when the user has it on, as after a read or a write.
    if (m_Rdm.Restart(true))
    {
        m_Session.Walk().port = 0;
    }
}

// ---- password: the session checks and sets it ---------------------------------------------

void tsVEKNode::StartPasswordProgramming(const wxString& oldPassword, const wxString& newPassword)
{
    if (!m_Session.IsPasswordCheckBusy())
    {
        m_Comparison.ClearDismissed();
    }
    // Handed to the session even while a check is busy; only the dismissed state is kept then.
    // Both passwords go over as UTF-8.
    m_Session.StartPasswordChange(oldPassword.ToStdString(wxConvUTF8),
                                  newPassword.ToStdString(wxConvUTF8));
}

void tsVEKNode::SendMessage(const wxString& caption, const wxString& text)
{
    // Without a dialog service the text appears in a plain message box.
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
    // The test needs an online device and a free session; otherwise the user is told and nothing
    // is sent.
    if (m_Status != tsNetworkItemStatus::Online || m_Session.IsBusy())
    {
        SendMessage(_("Message"), _("Test not available right now"));
        return;
    }
    m_Session.StartConnectionTest();
}

// ---- port status ----------------------------------------------------------------------------

void tsVEKNode::RequestPortStatus()
{
    // Asked only while no operation runs, so the request does not mix with a read, verify or
    // write.
    if (!m_Model.HasPortStatusReport() || m_Session.GetOperation() != Idle)
    {
        return;
    }
    std::array<std::uint8_t, StatusRequestSize> request{};
    tsVeknetCodec::WriteHeader(request, CodePortStatus);
    m_Session.Send(request, RequestWaitMs);
}

void tsVEKNode::HandlePortStatusReport(std::span<const std::uint8_t> packet)
{
    const auto ports = GetConfigPorts();
    // Entries are read only as far as the datagram reaches.
    for (const tsVeknetPortStatusEntry& entry : tsVeknetCodec::ParsePortStatusReport(packet))
    {
        const std::size_t index = entry.port;
        const std::size_t i = entry.entry;
        // The port number comes from the device and is checked before use: with eight ports, 0 to
        // 7 pass and 8 is skipped.
        if (index >= ports.size())
        {
            continue;
        }
        tsBasePortProperty* port = ports[index];
        // The texts name the port as the model labels it.
        const wxString text = port->StatusReport().Take(packet, static_cast<int>(i),
                                                        Ports().Label(static_cast<int>(index)));
        if (text.empty())
        {
            continue;
        }
        // Texts containing "Backup" are logged even when feedback messages are ignored. The match
        // is case-sensitive, so rewording the report texts can silence them.
        if (!gSettings.IgnoreFeedbackMessages.Get() || text.Contains("Backup"))
        {
            Log(text, false);
        }
    }
}
