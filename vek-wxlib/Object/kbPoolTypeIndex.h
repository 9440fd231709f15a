#pragma once
// The objects of one class in a pool, in the pool's order, for walks that would otherwise cast
// every object of the pool each time: the list is rebuilt only when the pool changed since the
// last look (kbPool::GetVersion), so adding, removing, clearing and undo keep it in step
// without events. User-interface thread only, as the pool.
#include <cstdint>
#include <vector>

#include "Object/kbObjectWithProperties.h"
#include "Object/kbPool.h"

template <class T> class kbPoolTypeIndex
{
public:
    explicit kbPoolTypeIndex(const kbPool* pool = nullptr) : m_Pool(pool) {}

    void SetPool(const kbPool* pool)
    {
        if (pool != m_Pool)
        {
            m_Pool = pool;
            m_Built = false;
        }
    }

    /// The pool's objects that are a T; empty without a pool.
    const std::vector<T*>& Get()
    {
        if (m_Pool == nullptr)
        {
            m_Items.clear();
            m_Built = false;
            return m_Items;
        }
        if (!m_Built || m_Version != m_Pool->GetVersion())
        {
            m_Items.clear();
            for (kbObjectWithProperties* object : m_Pool->GetObjects())
            {
                if (auto* t = dynamic_cast<T*>(object))
                {
                    m_Items.push_back(t);
                }
            }
            m_Version = m_Pool->GetVersion();
            m_Built = true;
            ++m_Rebuilds;
        }
        return m_Items;
    }

    /// How often Get walked the pool; lets a test see that unchanged pools are not walked.
    std::uint64_t Rebuilds() const { return m_Rebuilds; }

private:
    const kbPool* m_Pool;
    std::vector<T*> m_Items;
    std::uint64_t m_Version = 0;
    std::uint64_t m_Rebuilds = 0;
    bool m_Built = false;
};
