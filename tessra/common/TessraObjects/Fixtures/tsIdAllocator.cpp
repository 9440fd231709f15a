/*
 * Gives out IDs from a count of holders per ID. A run starts from the IDs in the pool, may Reserve
 * those its file asks for, and then calls Assign or Keep for each object; both record their
 * result, so later calls see it. Reserve has to come before the Assign calls it is meant to
 * influence.
 */
#include "TessraObjects/Fixtures/tsIdAllocator.h"

#include <algorithm>

#include "Object/kbPool.h"
#include "Object/kbPoolTypeIndex.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Fixtures/tsGroup.h"

tsIdAllocator tsIdAllocator::ForFixtures(const kbPool* pool)
{
    tsIdAllocator ids(tsFixture::kMaxId);
    if (pool == nullptr)
    {
        return ids;
    }
    for (const tsFixture* fixture : kbPoolObjectsOf<tsFixture>(pool))
    {
        ids.Take(fixture->GetId());
    }
    return ids;
}

std::vector<unsigned> tsIdAllocator::DuplicateFixtureIds(const kbPool* pool)
{
    std::vector<unsigned> out;
    const tsIdAllocator ids = ForFixtures(pool);
    for (const auto& [id, holders] : ids.m_Held)
    {
        if (holders > 1)
        {
            out.push_back(id);
        }
    }
    // The map has no order of its own, so the ascending result comes from this sort.
    std::sort(out.begin(), out.end());
    return out;
}

tsIdAllocator tsIdAllocator::ForGroups(const kbPool* pool)
{
    tsIdAllocator ids(tsGroup::kMaxId);
    if (pool == nullptr)
    {
        return ids;
    }
    for (const tsGroup* group : kbPoolObjectsOf<tsGroup>(pool))
    {
        ids.Take(group->GetId());
    }
    return ids;
}

tsIdAllocator::tsIdAllocator(unsigned maxId) : m_MaxId(maxId) {}

bool tsIdAllocator::Held(unsigned id) const
{
    const auto it = m_Held.find(id);
    return it != m_Held.end() && it->second > 0;
}

void tsIdAllocator::Take(unsigned id)
{
    ++m_Held[id];
    m_Highest = std::max(m_Highest, id);
}

// Only the highest mark moves; the ID is not held. With 5 the highest held, Reserve(9) sends a
// renumbered object to 10 while Assign(9) still gives 9.
void tsIdAllocator::Reserve(long wanted)
{
    if (InRange(wanted))
    {
        m_Highest = std::max(m_Highest, static_cast<unsigned>(wanted));
    }
}

unsigned tsIdAllocator::NextFree()
{
    if (m_Highest < m_MaxId)
    {
        return ++m_Highest;
    }
    // Above the highest is full: the lowest gap. A range with no gap left gives the highest
    // ID once more, as a full show would anyway. The search goes on from the last gap found:
    // a run that renumbers each of its rows would otherwise walk the whole range per row.
    for (unsigned id = m_FreeFrom; id <= m_MaxId; ++id)
    {
        if (!Held(id))
        {
            // The start stays on the gap, not past it, because the caller has yet to take the ID.
            m_FreeFrom = id;
            return id;
        }
    }
    m_FreeFrom = m_MaxId + 1;
    return m_MaxId;
}

unsigned tsIdAllocator::Assign(long wanted)
{
    unsigned id = 0;
    m_LastRenumbered = false;
    if (InRange(wanted) && !Held(static_cast<unsigned>(wanted)))
    {
        id = static_cast<unsigned>(wanted);
    }
    else
    {
        id = NextFree();
        if (InRange(wanted))
        {
            m_LastRenumbered = true;
            ++m_Renumbered;
        }
    }
    Take(id);
    return id;
}

unsigned tsIdAllocator::Keep(unsigned own, long wanted)
{
    m_LastRenumbered = false;
    if (!InRange(wanted) || static_cast<unsigned>(wanted) == own)
    {
        return own;
    }
    auto it = m_Held.find(own);
    const bool ownHeld = it != m_Held.end() && it->second > 0;
    if (ownHeld)
    {
        // The object's own hold is lifted while it tries to move, and put back below if wanted is
        // taken.
        --it->second;
    }
    if (!Held(static_cast<unsigned>(wanted)))
    {
        Take(static_cast<unsigned>(wanted));
        if (own >= 1 && !Held(own))
        {
            // An ID given up below the search start would otherwise be skipped by NextFree: with
            // the start at 40 and 12 freed, the search resumes at 12.
            m_FreeFrom = std::min(m_FreeFrom, own);
        }
        return static_cast<unsigned>(wanted);
    }
    if (ownHeld)
    {
        ++it->second;
    }
    return own;
}
