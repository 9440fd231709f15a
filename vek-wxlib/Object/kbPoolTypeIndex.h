#pragma once
// The objects of one class in a pool, in the pool's order, for walks that would otherwise cast
// every object of the pool each time: the list is rebuilt only when the pool changed since the
// last look (kbPool::GetVersion), so adding, removing, clearing and undo keep it in step
// without events; objects only added at the end since are looked at alone (a discovery adds
// thousands, one by one, between lookups). User-interface thread only, as the pool.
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
        if (m_Built && m_Version == m_Pool->GetVersion())
        {
            return m_Items;
        }
        const auto& objects = m_Pool->GetObjects();
        std::size_t from = 0;
        if (m_Built && m_Pool->GetRewriteVersion() <= m_Version && m_Seen <= objects.size())
        {
            from = m_Seen;
        }
        else
        {
            m_Items.clear();
            ++m_Rebuilds;
        }
        for (std::size_t i = from; i < objects.size(); ++i)
        {
            if (auto* t = dynamic_cast<T*>(objects[i]))
            {
                m_Items.push_back(t);
            }
        }
        m_Seen = objects.size();
        m_Version = m_Pool->GetVersion();
        m_Built = true;
        return m_Items;
    }

    /// How often Get walked the whole pool; lets a test see that unchanged pools are not walked
    /// and that additions at the end do not walk it again.
    std::uint64_t Rebuilds() const { return m_Rebuilds; }

private:
    const kbPool* m_Pool;
    std::vector<T*> m_Items;
    std::uint64_t m_Version = 0;
    std::uint64_t m_Rebuilds = 0;
    /// The pool's count at the last look.
    std::size_t m_Seen = 0;
    bool m_Built = false;
};
