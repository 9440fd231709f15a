#pragma once
// The objects of one class in a pool, in the pool's order, for walks that would otherwise cast
// every object of the pool each time: the list is rebuilt only when the pool changed since the
// last look (kbPool::GetVersion), so adding, removing, clearing and undo keep it in step
// without events; objects only added at the end since are looked at alone (a discovery adds
// thousands, one by one, between lookups). The cast is worked out once per class of object
// and kept: an import's 100,000 fixtures are then told apart from T by their class alone.
// User-interface thread only, as the pool.
#include <cstddef>
#include <cstdint>
#include <typeinfo>
#include <vector>

#include "Object/kbObjectWithProperties.h"
#include "Object/kbPool.h"
#include "Object/kbPoolFollower.h"

template <class T> class kbPoolTypeIndex
{
public:
    explicit kbPoolTypeIndex(const kbPool* pool = nullptr) : m_Pool(pool) {}

    void SetPool(const kbPool* pool)
    {
        if (pool != m_Pool)
        {
            m_Pool = pool;
            m_Follow.Forget();
        }
    }

    /// The pool's objects that are a T; empty without a pool.
    const std::vector<T*>& Get()
    {
        if (m_Pool == nullptr)
        {
            m_Items.clear();
            m_Follow.Forget();
            return m_Items;
        }
        if (m_Follow.InStep(*m_Pool))
        {
            return m_Items;
        }
        bool afresh = false;
        const std::size_t from = m_Follow.ReadFrom(*m_Pool, afresh);
        if (afresh)
        {
            m_Items.clear();
        }
        const auto& objects = m_Pool->GetObjects();
        for (std::size_t i = from; i < objects.size(); ++i)
        {
            if (T* t = Cast(objects[i]))
            {
                m_Items.push_back(t);
            }
        }
        m_Follow.CaughtUp(*m_Pool);
        return m_Items;
    }

    /// How often Get walked the whole pool; lets a test see that unchanged pools are not walked
    /// and that additions at the end do not walk it again.
    std::uint64_t Rebuilds() const { return m_Follow.Rebuilds(); }

private:
    /// What dynamic_cast gives, from what it gave for the first object of the same class seen
    /// from the same place in it (a class may hold the base more than once).
    T* Cast(kbObjectWithProperties* object)
    {
        if (object == nullptr)
        {
            return nullptr;
        }
        const std::type_info* type = &typeid(*object);
        const auto* whole = static_cast<const char*>(dynamic_cast<const void*>(object));
        const std::ptrdiff_t fromWhole = reinterpret_cast<const char*>(object) - whole;
        CastOfClass* known = nullptr;
        if (m_LastCast < m_Casts.size() && m_Casts[m_LastCast].type == type &&
            m_Casts[m_LastCast].fromWhole == fromWhole)
        {
            known = &m_Casts[m_LastCast];
        }
        else
        {
            for (std::size_t i = 0; i < m_Casts.size(); ++i)
            {
                if (m_Casts[i].type == type && m_Casts[i].fromWhole == fromWhole)
                {
                    known = &m_Casts[i];
                    m_LastCast = i;
                    break;
                }
            }
        }
        if (known == nullptr)
        {
            T* t = dynamic_cast<T*>(object);
            m_Casts.push_back(
                {type, fromWhole, t != nullptr,
                 t != nullptr ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(object) : 0});
            m_LastCast = m_Casts.size() - 1;
            return t;
        }
        return known->casts ? reinterpret_cast<T*>(reinterpret_cast<char*>(object) + known->shift)
                            : nullptr;
    }

    struct CastOfClass
    {
        const std::type_info* type;
        std::ptrdiff_t fromWhole;
        bool casts;
        std::ptrdiff_t shift;
    };

    const kbPool* m_Pool;
    /// The classes met so far; a show has a few dozen.
    std::vector<CastOfClass> m_Casts;
    std::size_t m_LastCast = 0;
    std::vector<T*> m_Items;
    kbPoolFollower m_Follow;
};

/// The pool's objects that are a T, in the pool's order, from one index per T kept for the
/// program's life: a look for one class costs what that class holds, not what the pool holds.
/// Valid until the next look for T; a walk that calls out (and may look again for T in another
/// pool) copies the list first.
template <class T> const std::vector<T*>& kbPoolObjectsOf(const kbPool* pool)
{
    static kbPoolTypeIndex<T> index;
    index.SetPool(pool);
    return index.Get();
}
