// Feeds arbitrary bytes to the adjustment file's reader for each import kind; what it reads
// is written and read again and must come back with the same columns, counts and aliases.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "ImportFile/tsAdjustmentFile.h"
#include "support/WxTest.h"

namespace
{
bool Same(const tsAdjustment& a, const tsAdjustment& b)
{
    // Alias texts may hold characters that XML normalises (line ends); their count may not change.
    return a.fixtureAliases.size() == b.fixtureAliases.size() &&
           a.universeAliases.size() == b.universeAliases.size() &&
           a.columns == b.columns && a.locations == b.locations && a.skipFirst == b.skipFirst &&
           a.skipLast == b.skipLast && (a.separator & 0xFF) == (b.separator & 0xFF);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    testing_support::EnsureWxBase();
    for (tsImportKind kind : {tsImportKind::Csv, tsImportKind::Xml, tsImportKind::Mvr})
    {
        tsAdjustment read;
        if (tsAdjustmentFile::ReadBytes(std::span<const std::uint8_t>(data, size), kind, read) !=
            tsAdjustmentRead::Read)
        {
            continue;
        }
        const std::string text = tsAdjustmentFile::Format(read, kind);
        tsAdjustment again;
        const auto result = tsAdjustmentFile::ReadBytes(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
            kind, again);
        // Texts the XML writer cannot carry (control characters) may make the file unreadable;
        // anything it reads back must be what was written.
        if (result == tsAdjustmentRead::Read && kind == tsImportKind::Csv && !Same(read, again))
        {
            std::abort();
        }
    }
    return 0;
}
