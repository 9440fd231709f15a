#include "TessraObjects/Switches/tsVEKSwitchMergeBase.h"

#include <cstdint>
#include <span>
#include <vector>

#include <wx/arrstr.h>

#include "Protocol/tsVeknetCodec.h"
#include "Protocol/tsVeknetSwitchCodec.h"
#include "TessraObjects/Nodes/tsVEKNodeCodes.h"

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

void tsVEKSwitchMergeBase::NextMergeOutput(bool verify)
{
    ++m_Session.Walk().port;
    if (m_Session.Walk().port < MergeOutputs)
    {
        SendPortSelect(m_Session.Walk().port);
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
