#include "TessraObjects/Switches/tsVEKSwitchMergeBase.h"

#include <cstdint>
#include <span>
#include <vector>

#include <wx/arrstr.h>

#include "Devices/tsSoftpatchTables.h"
#include "Protocol/tsVeknetCodec.h"
#include "Protocol/tsVeknetSwitchCodec.h"
#include "TessraObjects/Nodes/tsVEKNodeCodes.h"

// ---- the merge walk ------------------------------------------------------------------------

tsVEKSwitchMergeWalk::tsVEKSwitchMergeWalk(tsVEKSwitchMergeBase& merge)
    : tsVEKNodeSessionLink(merge), m_Switch(merge)
{
}

bool tsVEKSwitchMergeWalk::IsSettingsReply(std::span<const std::uint8_t> reply) const
{
    return m_Switch.IsSwitchSettingsReply(reply);
}

bool tsVEKSwitchMergeWalk::TakeSettings(std::span<const std::uint8_t> reply, bool verify)
{
    m_Switch.TakeSwitchSettings(reply, verify);
    return m_Switch.m_Modified == 0;
}

bool tsVEKSwitchMergeWalk::TakeTlvSettings(bool)
{
    return false;
}

int tsVEKSwitchMergeWalk::WalkPortCount() const
{
    const bool verify = m_Switch.Session().GetOperation() == tsVeknetSession::Verify;
    return m_Switch.MergesPresent() || !verify ? tsVEKSwitchMergeBase::MergeOutputs : 0;
}

int tsVEKSwitchMergeWalk::SettingsGeneration() const
{
    return m_Switch.m_WalkShape.generation;
}

bool tsVEKSwitchMergeWalk::TakePortReply(int port, std::span<const std::uint8_t> reply, bool verify)
{
    tsOutputPortProperty& merge = m_Switch.MergeOutput(port);
    const tsVEKSwitchMergeBase::MergeWalkShape& shape = m_Switch.m_WalkShape;
    if (!verify)
    {
        if (shape.readTakesPortCodeOnly &&
            tsVeknetSwitchCodec::Reply(reply).code != tsVEKNodeCodes::CodePortSelect)
        {
            return false;
        }
        merge.ParseConfigReply(reply);
    }
    else if (!merge.GetConfigDifferences(reply, shape.verifySkipsRate))
    {
        QueuePort(merge);
    }
    return true;
}

bool tsVEKSwitchMergeWalk::TakeSoftpatchBlock(int port, std::span<const std::uint8_t> reply,
                                              bool verify)
{
    const int generation = m_Switch.m_WalkShape.generation;
    const int block = tsVeknetSwitchCodec::Reply(reply).block;
    if (block < tsVeknetSession::FirstSoftpatchBlock(generation) ||
        block > tsVeknetSession::LastSoftpatchBlock(generation))
    {
        return false;
    }
    tsOutputPortProperty& merge = m_Switch.MergeOutput(port);
    tsSoftpatchTables* tables = merge.GetSoftpatchTables();
    if (!verify)
    {
        if (tables != nullptr)
        {
            tables->ApplyPacket(reply, generation);
        }
    }
    else if (tables == nullptr || !tables->VerifyPacket(reply, generation))
    {
        QueuePort(merge);
    }
    return true;
}

bool tsVEKSwitchMergeWalk::PortUsesSoftpatch(int port) const
{
    return m_Switch.MergeOutput(port).UsesSoftpatch();
}

void tsVEKSwitchMergeWalk::RequestPort(int port)
{
    if (m_Switch.MergesPresent())
    {
        tsVEKNodeSessionLink::RequestPort(port);
    }
}

// ---- the switch ----------------------------------------------------------------------------

tsVEKSwitchMergeBase::tsVEKSwitchMergeBase()
{
    m_Session.UseSettings(m_MergeWalk);
}

tsVEKSwitchMergeBase::~tsVEKSwitchMergeBase()
{
    m_Session.UseSettings(m_SessionLink);
}

void tsVEKSwitchMergeBase::GetSettingsSummary(wxArrayString& lines) const
{
    lines.Clear();
    for (const char* category : {"Port", "Merge"})
    {
        for (const wxString& key : GetPropertyNamesInCategory(category))
        {
            if (const kbProperty* p = FindProperty(key))
            {
                lines.Add(p->GetLabel() + ": " + p->GetValueText());
            }
        }
    }
}

int tsVEKSwitchMergeBase::GetMergeUniverseRole(int number, int type) const
{
    for (const auto& merge : m_Merge)
    {
        if (const int role = merge.GetUniverseRole(number, type); role != 0)
        {
            return role;
        }
    }
    return 0;
}

void tsVEKSwitchMergeBase::RequestSwitchConfig(Operation operation)
{
    if (!m_Session.BeginIfReachable(operation))
    {
        return;
    }
    std::array<std::uint8_t, tsVeknetCodec::HeaderSize> request{};
    tsVeknetCodec::WriteHeader(request, CodeSwitchConfig);
    m_Session.Send(request, RequestWaitMs);
}

void tsVEKSwitchMergeBase::SendMergeProgram()
{
    std::array<std::uint8_t, 164> block{};
    const int length = BuildPortProgramPacket(
        &m_Merge[static_cast<std::size_t>(m_Session.Walk().port)], m_Session.Walk().port, block);
    if (length > 0)
    {
        m_Session.Send(std::span<std::uint8_t>(block.data(), static_cast<std::size_t>(length)),
                       RequestWaitMs);
    }
}

void tsVEKSwitchMergeBase::SendMergeSoftpatch()
{
    std::vector<std::uint8_t> block(SoftpatchPacketSize, 0);
    const int length =
        BuildSoftpatchPacket(&m_Merge[static_cast<std::size_t>(m_Session.Walk().port)],
                             m_Session.Walk().port, m_Session.Walk().block, block);
    if (length > 0)
    {
        m_Session.Send(std::span<std::uint8_t>(block.data(), static_cast<std::size_t>(length)),
                       RequestWaitMs);
    }
}

void tsVEKSwitchMergeBase::HandleMergeWriteReply(std::span<const std::uint8_t> packet,
                                                 std::uint8_t settingsCode, int firstBlock,
                                                 int lastBlock, bool mergesPresent)
{
    const tsSwitchReply reply = tsVeknetSwitchCodec::Reply(packet);
    const std::uint8_t code = reply.code;
    if (m_Session.Walk().step == 11)
    {
        if (!PasswordPassed(reply))
        {
            return;
        }
        auto settings = BuildSettingsPacket();
        m_Session.Send(settings, RequestWaitMs);
        return;
    }
    const auto nextOutput = [this]
    {
        ++m_Session.Walk().port;
        if (m_Session.Walk().port < MergeOutputs)
        {
            SendMergeProgram();
        }
        else
        {
            OnWriteComplete();
        }
    };
    if (m_Session.Walk().port < 0 || m_Session.Walk().port >= MergeOutputs)
    {
        return;
    }
    tsOutputPortProperty& merge = m_Merge[static_cast<std::size_t>(m_Session.Walk().port)];
    if (code == settingsCode)
    {
        ++m_Session.Walk().step;
        // A switch without merge units has nothing more to be sent; it would never answer.
        if (!mergesPresent)
        {
            OnWriteComplete();
            return;
        }
        SendMergeProgram();
        return;
    }
    switch (code)
    {
    case tsVEKNodeCodes::CodePortProgrammed:
        if (merge.UsesSoftpatch())
        {
            m_Session.Walk().block = firstBlock;
            SendMergeSoftpatch();
        }
        else
        {
            nextOutput();
        }
        break;
    case tsVEKNodeCodes::CodeSoftpatchProgrammed:
        if (m_Session.Walk().block > lastBlock - 1)
        {
            nextOutput();
        }
        else
        {
            ++m_Session.Walk().block;
            SendMergeSoftpatch();
        }
        break;
    default:
        break;
    }
}
