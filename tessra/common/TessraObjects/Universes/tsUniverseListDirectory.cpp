#include "TessraObjects/Universes/tsUniverseListDirectory.h"

#include "TessraObjects/Universes/tsUniverse.h"

namespace
{
std::uint64_t DirectoryKey(std::uint32_t number, int type)
{
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(type)) << 32) | number;
}
} // namespace

tsUniverseListDirectory::tsUniverseListDirectory(const kbObjectWithPropertiesPool& objects,
                                                 std::function<void()> lock,
                                                 std::function<void()> unlock,
                                                 std::function<std::uint64_t()> changes)
    : m_Objects(objects), m_Lock(std::move(lock)), m_Unlock(std::move(unlock)),
      m_Changes(std::move(changes))
{
}

tsUniverse* tsUniverseListDirectory::Walk(std::uint32_t number, tsUniverseType type) const
{
    for (kbObjectWithProperties* object : m_Objects)
    {
        auto* u = dynamic_cast<tsUniverse*>(object);
        if (u != nullptr && !u->IsViewUniverse() && u->Matches(number, type))
        {
            return u;
        }
    }
    return nullptr;
}

void tsUniverseListDirectory::RebuildIndex()
{
    m_Index.clear();
    m_Index.reserve(m_Objects.size());
    for (kbObjectWithProperties* object : m_Objects)
    {
        auto* u = dynamic_cast<tsUniverse*>(object);
        if (u == nullptr || u->IsViewUniverse())
        {
            continue;
        }
        // The first in list order wins, as the walk finds it.
        m_Index.emplace(DirectoryKey(u->ReceiveKeyNumber(), u->ReceiveKeyType()), u);
    }
    ++m_IndexBuilds;
}

tsDmxUniverseTarget* tsUniverseListDirectory::Find(std::uint32_t number, tsUniverseType type)
{
    tsUniverse* found = nullptr;
    if (m_Lock)
    {
        m_Lock();
    }
    if (!m_Changes)
    {
        found = Walk(number, type);
    }
    else
    {
        // Read before the build: a key that changes while the index is built moves the
        // count on, and the next lookup builds again.
        const std::uint64_t generation = m_Changes() + tsUniverse::KeyChangeCount();
        if (!m_IndexBuilt || generation != m_IndexGeneration)
        {
            RebuildIndex();
            m_IndexGeneration = generation;
            m_IndexBuilt = true;
        }
        const auto it = m_Index.find(DirectoryKey(number, static_cast<int>(type)));
        // A key changing right now may not have counted yet: the universe itself decides.
        if (it != m_Index.end() && it->second->Matches(number, type))
        {
            found = it->second;
        }
    }
    if (m_Unlock)
    {
        m_Unlock();
    }
    return found;
}
