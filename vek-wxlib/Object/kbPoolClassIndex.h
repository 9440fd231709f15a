#pragma once
// The objects of a pool by their class (the most derived one), in the pool's order: a walk for
// the objects of one class (the holders of a unique value) reads those alone, not every object
// of the pool. It follows the pool through its versions as kbPoolKindIndex does: objects only
// appended since the last look are read alone, any other change has the pool read again at the
// next look. An object's class never changes, so the lists are not read again.
// User-interface thread only, as the pool.
#include <cstdint>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "Object/kbObjectWithPropertiesPool.h"
#include "Object/kbPoolFollower.h"

class kbPoolClassIndex
{
public:
    explicit kbPoolClassIndex(const kbPool* pool) : m_Pool(pool) {}

    /// The pool's objects of exactly that class. Valid until the next look or change.
    const kbObjectWithPropertiesPool& Get(const std::type_info& type);

    /// How often the whole pool was read: a test sees that unchanged pools are not.
    std::uint64_t Rebuilds() const { return m_Follow.Rebuilds(); }

private:
    const kbPool* m_Pool;
    std::unordered_map<std::type_index, kbObjectWithPropertiesPool> m_Classes;
    kbPoolFollower m_Follow;
};
