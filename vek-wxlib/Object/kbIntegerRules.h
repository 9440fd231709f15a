#pragma once
// Range, wrap and uniqueness rules shared by the signed and unsigned integer kinds. All
// arithmetic on bounds is done in 64 bits so a full 32-bit range cannot overflow.
#include <cstdint>
#include <unordered_set>

#include "Object/kbObjectWithProperties.h"
#include "Object/kbPool.h"
#include "Object/kbProperty.h"

namespace kbIntegerRules
{
/// The wrap rule of an interactive step: past the maximum upward gives the minimum, below the
/// minimum downward the maximum; whatever is still outside the range is held at the bound.
inline std::int64_t Wrap(std::int64_t candidate, std::int64_t current, std::int64_t minimum,
                         std::int64_t maximum)
{
    const bool upward = candidate >= current;
    if (upward && candidate > maximum)
    {
        candidate = minimum;
    }
    else if (!upward && candidate < minimum)
    {
        candidate = maximum;
    }
    if (candidate > maximum)
    {
        candidate = maximum;
    }
    if (candidate < minimum)
    {
        candidate = minimum;
    }
    return candidate;
}

/// Steps candidate in its direction until no other object of pool holds it (same name).
inline std::int64_t Unique(const kbProperty* self, const kbPool* pool, std::int64_t candidate,
                           bool upward, std::int64_t minimum, std::int64_t maximum)
{
    if (pool == nullptr || minimum > maximum)
    {
        return candidate;
    }
    // The values held are read once, then stepped past: a read per step made a search of a
    // crowded range walk the pool again at every value.
    std::unordered_set<std::int64_t> taken;
    for (kbObjectWithProperties* o : pool->GetObjects())
    {
        const kbProperty* other = o->FindProperty(self->GetName());
        if (other == nullptr || other == self)
        {
            continue;
        }
        long long v = 0;
        if (other->GetValueText(kbVALUE_TEXT_CLEAR).ToLongLong(&v))
        {
            taken.insert(v);
        }
    }
    const std::int64_t bound = maximum - minimum;
    for (std::int64_t tries = 1; tries <= bound; ++tries)
    {
        if (taken.count(candidate) == 0)
        {
            return candidate;
        }
        if (upward)
        {
            candidate = candidate >= maximum ? minimum : candidate + 1;
        }
        else
        {
            candidate = candidate <= minimum ? maximum : candidate - 1;
        }
    }
    return candidate;
}
} // namespace kbIntegerRules
