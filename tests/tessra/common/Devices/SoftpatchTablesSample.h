#pragma once
// Softpatch tables with every kind of entry, for the tests of the tables and of their
// show-file form.
#include <random>

#include "Devices/tsSoftpatchTables.h"

namespace softpatch_sample
{
/// Tables with every kind of entry: channels, fixed levels, no source, all merge modes.
inline tsSoftpatchTables MixedTables(int generation, unsigned seed)
{
    std::mt19937 random(seed);
    tsSoftpatchTables t;
    const int modeCount = generation == 3 ? 7 : 4;
    for (std::size_t c = 0; c < 512; ++c)
    {
        auto entry = [&]()
        {
            const auto r = random() % 3;
            return r == 0 ? static_cast<int>(random() % 512)
                          : (r == 1 ? 0x200 + static_cast<int>(random() % 256) : 0x200);
        };
        t.primary[c] = entry();
        t.secondary[c] = entry();
        t.tertiary[c] = generation == 3 ? entry() : 0x200;
        t.modes[c] = static_cast<int>(random() % static_cast<unsigned>(modeCount));
    }
    return t;
}

} // namespace softpatch_sample
