/*
 * Lets the session read, verify and write a switch with four merge outputs. The session calls the
 * walk object, which passes the settings part to the switch's virtual methods and handles the
 * merge outputs and their softpatch blocks itself. A verify queues each output that differs, while
 * a write sends the settings packet first and then programs one output after another until
 * OnWriteComplete. The switch installs the walk in its constructor and must take it out again in
 * its destructor.
 */
#include "TessraObjects/Switches/tsVEKSwitchMergeBase.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include <wx/arrstr.h>

#include "Devices/tsSoftpatchTables.h"
#include "Protocol/tsVeknetCodec.h"
#include "Protocol/tsVeknetSwitchCodec.h"
#include "Protocol/tsVeknetCodes.h"

// ---- the merge walk ------------------------------------------------------------------------

tsVEKSwitchMergeWalk::tsVEKSwitchMergeWalk(tsVEKSwitchMergeBase& merge)
    : tsVEKNodeSessionLink(merge), m_Switch(merge)
{
}

bool tsVEKSwitchMergeWalk::IsSettingsReply(const tsVeknetReply& reply) const
{
    return m_Switch.IsSwitchSettingsReply(reply);
}

// The result is taken from m_Modified after the call, so TakeSwitchSettings has to bring it up to
// date in a verify.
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
    const bool read = m_Switch.Session().GetOperation() == tsVeknetSession::Read;
    // The condition groups as (merges present or read) ? 4 : 0.
    return m_Switch.MergesPresent() || read ? tsVEKSwitchMergeBase::MergeOutputs : 0;
}

int tsVEKSwitchMergeWalk::SettingsGeneration() const
{
    return m_Switch.m_WalkShape.generation;
}

// False means the reply was not taken. A difference found by a verify still returns true, since
// the reply itself was valid, and queues the output.
bool tsVEKSwitchMergeWalk::TakePortReply(int port, const tsVeknetReply& reply, bool verify)
{
    tsOutputPortProperty& merge = m_Switch.MergeOutput(port);
    const tsVEKSwitchMergeBase::MergeWalkShape& shape = m_Switch.m_WalkShape;
    if (!verify)
    {
        if (shape.readTakesPortCodeOnly && reply.code != tsVeknetCodes::CodePortSelect)
        {
            return false;
        }
        merge.ParseConfigReply(reply.bytes);
    }
    else if (!merge.GetConfigDifferences(reply.bytes, shape.verifySkipsRate))
    {
        QueuePort(merge);
    }
    return true;
}

bool tsVEKSwitchMergeWalk::TakeSoftpatchBlock(int port, const tsVeknetReply& reply, bool verify)
{
    const int generation = m_Switch.m_WalkShape.generation;
    // A reply without a block number counts as block 0 and must pass the same range check.
    const int block = reply.block.value_or(0);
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
            tables->ApplyPacket(reply.bytes, generation);
        }
    }
    else if (tables == nullptr || !tables->VerifyPacket(reply.bytes, generation))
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

void tsVEKSwitchMergeWalk::WriteFirstChange()
{
    auto settings = m_Switch.BuildSettingsPacket();
    m_Switch.Session().Send(settings, tsVeknetSession::RequestWaitMs);
}

bool tsVEKSwitchMergeWalk::AnswersFirstStep(const tsVeknetReply& reply) const
{
    return reply.code == tsVEKSwitchMergeBase::CodeSwitchSettings;
}

void tsVEKSwitchMergeWalk::WriteNextChange()
{
    // A switch without merge units has nothing more to be sent; it would never answer.
    tsVeknetSession& session = m_Switch.Session();
    const int next = session.Walk().port + 1;
    // After output 3, next is 4, which equals MergeOutputs, and the write is complete.
    if (!m_Switch.MergesPresent() || next >= tsVEKSwitchMergeBase::MergeOutputs)
    {
        m_Switch.OnWriteComplete();
        return;
    }
    std::array<std::uint8_t, tsVeknetSession::PortProgramSize> block{};
    const int length = BuildPortProgram(next, block);
    // A negative length is raised to 0, because converted to std::size_t it would give a huge span
    // beyond the block.
    session.ProgramPort(
        next, std::span<std::uint8_t>(block.data(), static_cast<std::size_t>(std::max(length, 0))));
}

int tsVEKSwitchMergeWalk::BuildPortProgram(int port, std::span<std::uint8_t> packet)
{
    return m_Switch.BuildPortProgramPacket(&m_Switch.MergeOutput(port), port, packet);
}

int tsVEKSwitchMergeWalk::BuildSoftpatchProgram(int port, int block, std::span<std::uint8_t> packet)
{
    return m_Switch.BuildSoftpatchPacket(&m_Switch.MergeOutput(port), port, block, packet);
}

// ---- the switch ----------------------------------------------------------------------------

tsVEKSwitchMergeBase::tsVEKSwitchMergeBase()
{
    // Replaces the node's own link; m_MergeWalk is a member and therefore already constructed
    // here.
    m_Session.UseSettings(m_MergeWalk);
}

tsVEKSwitchMergeBase::~tsVEKSwitchMergeBase()
{
    // m_MergeWalk is destroyed right after this body, before the base class, so the session must
    // be pointed back at the base's link first.
    m_Session.UseSettings(m_SessionLink);
}

// Replaces the content of lines. The categories are listed in a fixed order, and a name without a
// property is skipped.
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

// The outputs are asked in index order and the first non-zero role wins, even if a later output
// uses the same universe in another role.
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
    // On false no request goes out. Otherwise the operation has begun before sending, and the
    // request is a bare header carrying the code.
    if (!m_Session.BeginIfReachable(operation))
    {
        return;
    }
    std::array<std::uint8_t, tsVeknetCodec::HeaderSize> request{};
    tsVeknetCodec::WriteHeader(request, CodeSwitchConfig);
    m_Session.Send(request, RequestWaitMs);
}
