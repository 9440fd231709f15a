// Feeds arbitrary bytes to both softpatch template readers. The first byte picks the reader
// (bit 0: XML, else CSV) and the editor's generation (bits 1-2); the rest is the file. No
// input may crash or hang a reader, only defined entries may land in the tables, and what the
// CSV writer makes of the result must read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <wx/log.h>
#include <wx/mstream.h>

#include "Devices/tsSoftpatchTables.h"
#include "TessraObjects/Ports/tsSoftpatchTemplate.h"
#include "support/WxTest.h"

namespace
{
bool Defined(int entry)
{
    return (entry >= 0 && entry < 512) || (entry >= 0x200 && entry <= 0x3FF);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    testing_support::EnsureWxBase();
    wxLogNull quiet;
    const bool xml = (data[0] & 1) != 0;
    const int generation = 1 + ((data[0] >> 1) & 3) % 3;
    tsSoftpatchTables tables;
    tables.secondary.fill(tsSoftpatchTables::NoSource);
    tables.tertiary.fill(tsSoftpatchTables::NoSource);
    int rowsOutOfRange = 0;
    const auto changed = [&](int row) { rowsOutOfRange += row < 0 || row >= 512 ? 1 : 0; };
    if (xml)
    {
        wxMemoryInputStream in(data + 1, size - 1);
        tsSoftpatchTemplate::FlexOptions flex;
        bool flexRead = false;
        wxString universe;
        tsSoftpatchTemplate::ReadXml(in, tables, generation, (data[0] & 8) != 0, flex, flexRead,
                                     universe, changed);
        int type = 0;
        int number = 0;
        tsSoftpatchTemplate::ReadFlexUniverse(universe, 1, type, number);
        if (flexRead && (flex.channel < 1 || flex.channel > 512))
        {
            std::abort();
        }
    }
    else
    {
        const wxString text = wxString::FromUTF8(reinterpret_cast<const char*>(data + 1), size - 1);
        tsSoftpatchTemplate::ReadCsvText(text, tables, generation, changed);
    }
    if (rowsOutOfRange != 0)
    {
        std::abort();
    }
    for (std::size_t c = 0; c < 512; ++c)
    {
        if (!Defined(tables.primary[c]) || !Defined(tables.secondary[c]) ||
            !Defined(tables.tertiary[c]) || tables.modes[c] < 0 ||
            tables.modes[c] > (generation == 3 ? 6 : 3))
        {
            std::abort();
        }
    }
    if (generation == 3)
    {
        tsSoftpatchTables back;
        tsSoftpatchTemplate::ReadCsvText(tsSoftpatchTemplate::WriteCsv(tables), back, 3, {});
        if (!(back == tables))
        {
            std::abort();
        }
    }
    return 0;
}
