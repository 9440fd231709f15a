#include "TessraObjects/Nodes/tsVEKNodeAmsel.h"

#include "TessraObjects/Nodes/tsNodeModelKit.h"
#include "TessraObjects/Nodes/tsNodeModelExchange.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsVEKNodeAmsel, tsVEKNodeV1);

tsVEKNodeAmsel::tsVEKNodeAmsel()
{
    SetItemType("VEK Tessra nodeamsel");
    SetOemCode(144);
    const int generation = static_cast<int>(m_NodeGeneration.GetValue());
    tsNodeModelKit::AddPorts(*this, m_PortProperties, "Port", 1, generation, 0);
    // Art-Net only: another universe type leaves the ports as they are.
    m_NodePorts.SetPresetRule(
        [](int preset, int u, int type) {
            return type == 1 ? tsNodeModelKit::TwoPortPreset(preset, u, 1)
                             : tsNodeModelKit::Shortcuts{};
        });
}

void tsVEKNodeAmsel::SendPortSelect(int portIndex)
{
    if (const auto select =
            tsNodeModelExchange::SelectOf(tsNodeModelExchange::Layout::TwoPort, portIndex))
    {
        tsNodeModelExchange::SendPortConfigRequest(*this, select->portNumber, select->side);
    }
}

void tsVEKNodeAmsel::HandleWriteReply(std::span<const std::uint8_t> packet)
{
    if (m_Session.Walk().step == 0)
    {
        m_Session.Walk().step = 1;
        m_Session.Walk().port = 0;
        ProgramPortAtCursor();
        return;
    }
    if (tsVeknetCodec::ReplyCode(packet) != tsNodeModelExchange::CodePortProgram)
    {
        return;
    }
    ++m_Session.Walk().port;
    if (m_Session.Walk().port >= 2)
    {
        OnWriteComplete();
        return;
    }
    ProgramPortAtCursor();
}

void tsVEKNodeAmsel::ProgramPortAtCursor()
{
    const auto ports = GetConfigPorts();
    if (m_Session.Walk().port < 0 || m_Session.Walk().port >= static_cast<int>(ports.size()))
    {
        return;
    }
    std::array<std::uint8_t, MaxRequest> block{};
    const int length = BuildPortProgramPacket(
        ports[static_cast<std::size_t>(m_Session.Walk().port)], m_Session.Walk().port, block);
    if (length > 0)
    {
        m_Session.Send(std::span<std::uint8_t>(block.data(), static_cast<std::size_t>(length)),
                       RequestWaitMs);
    }
}
