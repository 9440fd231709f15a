/*
 * Treats the input as a datagram and as plain text, and traps when a parsed result exceeds its
 * limit. Parsed notes are also turned into a line, written as CSV and built into a record again,
 * so the writers run on whatever the reader accepted.
 */
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "Protocol/tsQzLinkCodec.h"

// The whole input is one datagram as the companion socket receives it; every reader runs on
// it, and what comes back must stay within the fixed fields.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> datagram(data, size);
    const std::optional<std::uint16_t> opcode = tsQzLink::CheckedOpcode(datagram);
    // An empty optional equals no opcode, so the list functions run only on datagrams that
    // CheckedOpcode accepted.
    if (opcode == tsQzLink::OpUidList)
    {
        if (tsQzLink::ParseUidList(datagram).size() > tsQzLink::MaxUidEntries)
        {
            __builtin_trap();
        }
        tsQzLink::BuildUidListEcho(datagram);
    }
    if (const std::optional<tsQzLink::NoteRecord> record = tsQzLink::ParseNoteRecord(datagram))
    {
        // These are the byte widths of the four text fields in a note record.
        if (record->stamp.size() > 15 || record->note.size() > 256 || record->show.size() > 64 ||
            record->user.size() > 32)
        {
            __builtin_trap();
        }
        const tsQzLink::NoteLine line = tsQzLink::LineFromRecord(*record, "d", "t");
        tsQzLink::FormatCsvLine(line);
        tsQzLink::BuildNoteRecord(tsQzLink::RecordFromLine(line));
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    tsQzLink::Uid uid{};
    bool pending = false;
    tsQzLink::ParseUidText(text, uid, pending);
    if (tsQzLink::CutUtf8(text, 15).size() > 15)
    {
        __builtin_trap();
    }
    tsQzLink::BuildTextMessage(text, 1, text);
    tsQzLink::BuildPollReply(text);
    return 0;
}
