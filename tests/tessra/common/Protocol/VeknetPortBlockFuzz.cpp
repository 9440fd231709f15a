// libFuzzer entry: the port block readers of the maker's protocol over arbitrary bytes; what
// a reply yields is written back as a program block, which must fit the record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "Protocol/tsVeknetPortBlock.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    const tsVeknetPortReply reply = tsVeknetPortBlock::ParsePortReply(bytes);
    // An absent field means the reply ended before it, so the optional must be tested before it is
    // read.
    if (reply.primary)
    {
        const tsVeknetUniverse u = tsVeknetPortBlock::DecodeUniverseCode(*reply.primary);
        (void)tsVeknetPortBlock::UniverseCodeMatches(*reply.primary, u.type, u.number);
    }
    if (reply.control)
    {
        (void)tsVeknetPortBlock::DecodeControlSource(*reply.control);
    }
    tsVeknetPortProgram program;
    program.length = 164;
    program.type = reply.type;
    program.mode = reply.mode;
    // A missing rate becomes 0, because the program's rate takes a plain number here, while the
    // other fields are handed over as they were read.
    program.rate = reply.rate ? static_cast<std::uint32_t>(*reply.rate) : 0u;
    program.modeTable = reply.modeTable;
    program.outputLed = reply.outputLed;
    std::vector<std::uint8_t> packet(164, 0);
    // The length and the buffer are both fixed at 164, so whatever the reply held, the writer must
    // report the full record and leave the packet's size alone.
    if (tsVeknetPortBlock::WritePortProgram(program, packet) != 164 || packet.size() != 164)
    {
        std::abort();
    }
    tsVeknetSoftpatchBlock softpatch;
    (void)tsVeknetPortBlock::ParseSoftpatchBlock(bytes, softpatch);
    // Runs one step past the ports 0 to 7 on both sides, so the range check is exercised too.
    for (int port = -1; port <= 8; ++port)
    {
        tsVeknetSwitchPortEntry entry;
        if (tsVeknetPortBlock::ParseSwitchPortEntry(bytes, port, entry) == tsVeknetPortError::None)
        {
            // A copy of the whole input has the size the parser just accepted, so writing to the
            // same port must succeed. The conditions below run left to right, which puts the write
            // before the second read.
            std::vector<std::uint8_t> copy(bytes.begin(), bytes.end());
            tsVeknetSwitchPortEntry again;
            // What is read and written back reads the same.
            if (tsVeknetPortBlock::WriteSwitchPortEntry(copy, port, entry) != tsVeknetPortError::None ||
                tsVeknetPortBlock::ParseSwitchPortEntry(copy, port, again) != tsVeknetPortError::None ||
                again.mode != entry.mode || again.filter != entry.filter ||
                again.maNet != entry.maNet || again.universes != entry.universes)
            {
                std::abort();
            }
        }
        tsVeknetPortStatus status;
        (void)tsVeknetPortBlock::ParsePortStatus(bytes, port, status);
    }
    tsVeknetOutputData output;
    (void)tsVeknetPortBlock::ParseOutputData(bytes, output);
    return 0;
}
