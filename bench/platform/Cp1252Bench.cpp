/*
 * Times platform::Cp1252ToUtf8 on 64 bytes: 63 ASCII letters and one 0x80, which needs a
 * multi-byte sequence.
 */
#include <benchmark/benchmark.h>

#include "platform/Cp1252.h"

namespace
{
void BM_Cp1252ToUtf8(benchmark::State& state)
{
    std::string name(64, 'a');
    name[10] = '\x80';
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(platform::Cp1252ToUtf8(name));
    }
}
BENCHMARK(BM_Cp1252ToUtf8);
} // namespace
