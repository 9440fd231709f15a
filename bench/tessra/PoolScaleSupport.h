#pragma once
// What the benches of the interface thread's work against the pool's size share: a light
// stand-in object of a given kind (only the number of objects matters to a walk of the pool),
// the first look made apart from the timed loop, and the counters they report.
#include <cstdint>
#include <functional>

#include <benchmark/benchmark.h>

#include "Object/kbCategoryProperty.h"
#include "Object/kbObjectWithProperties.h"
#include "Object/kbStringProperty.h"

namespace bench_support
{
class PoolFiller final : public kbObjectWithProperties
{
public:
    explicit PoolFiller(const char* kind = "RDM Device")
    {
        m_Generic.Init(this, "Generic");
        m_Description.Init(this, "Description", wxString(), 0, kind);
        AddProperty(&m_Generic);
        AddProperty(&m_Description);
    }

private:
    kbCategoryProperty m_Generic;
    kbStringProperty m_Description;
};

/// The first look builds the index that later ones follow, once in the program's life; made
/// apart from the timed loop (and from its caller, for callgrind's count of calls).
[[gnu::noinline]] inline void WarmUp(const std::function<void()>& look)
{
    look();
}

/// The pool's size (the benchmark's argument) and one item per iteration.
inline void ReportPoolScale(benchmark::State& state)
{
    state.counters["objects"] = static_cast<double>(state.range(0));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
} // namespace bench_support
