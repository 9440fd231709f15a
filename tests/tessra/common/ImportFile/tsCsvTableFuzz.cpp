// Feeds arbitrary bytes to the CSV loader: the first byte picks the separator, the rest is
// the file. Any file must give a table whose cells can all be read, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "ImportFile/tsCsvTable.h"
#include "support/WxTest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    testing_support::EnsureWxBase();
    if (size == 0)
    {
        return 0;
    }
    const int separators[] = {',', '\t', ':', ';', '|', 0, 0xE9, '"'};
    tsCsvTable table;
    table.Parse(tsCsvTable::Decode(std::span<const std::uint8_t>(data + 1, size - 1)),
                separators[data[0] % 8]);
    if (table.GetRowCount() < 1 || table.GetColumnCount() < 1)
    {
        std::abort();
    }
    int textRows = 0;
    for (int r = 0; r < table.GetRowCount(); ++r)
    {
        if (table.TextRowsBefore(r) != textRows)
        {
            std::abort();
        }
        textRows += table.RowHasText(r) ? 1 : 0;
        for (int c = 0; c <= table.GetColumnCount(); ++c)
        {
            (void)table.GetCell(r, c).length();
        }
    }
    return 0;
}
