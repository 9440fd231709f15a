#pragma once
// Where an index of a pool's objects stands against the pool's versions (kbPool::GetVersion,
// GetRewriteVersion): in step, behind by objects appended at the end only (those are read
// alone: a discovery or an import adds thousands, one by one, between looks), or to be read
// afresh after any other change. The indexes keep what they list; this keeps where they are.
#include <cstddef>
#include <cstdint>

#include "Object/kbPool.h"

class kbPoolFollower
{
public:
    /// Nothing changed in the pool since the last catch-up.
    bool InStep(const kbPool& pool) const { return m_Built && m_Version == pool.GetVersion(); }
    /// Only objects appended at the end since the last catch-up.
    bool OnlyAppended(const kbPool& pool) const
    {
        return m_Built && pool.GetRewriteVersion() <= m_Version &&
               m_Seen <= pool.GetObjects().size();
    }
    /// The first object to read: past the ones read when only some were appended since, else
    /// 0, and the index must drop what it lists first (afresh is then true).
    std::size_t ReadFrom(const kbPool& pool, bool& afresh)
    {
        afresh = !OnlyAppended(pool);
        if (afresh)
        {
            ++m_Rebuilds;
            return 0;
        }
        return m_Seen;
    }
    /// The index has read every object the pool holds now.
    void CaughtUp(const kbPool& pool)
    {
        m_Seen = pool.GetObjects().size();
        m_Version = pool.GetVersion();
        m_Built = true;
    }
    /// The next look reads the pool afresh.
    void Forget() { m_Built = false; }

    /// How often the whole pool was read.
    std::uint64_t Rebuilds() const { return m_Rebuilds; }

private:
    std::uint64_t m_Version = 0;
    std::uint64_t m_Rebuilds = 0;
    /// The pool's count at the last catch-up.
    std::size_t m_Seen = 0;
    bool m_Built = false;
};
