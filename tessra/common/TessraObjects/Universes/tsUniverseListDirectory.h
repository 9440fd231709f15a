#pragma once
// The receive threads' lookup of universes over the show's universe list. Find runs on the
// receive threads under the list's own lock (the lock and unlock calls the owner gives), so it
// never overlaps a change of the list; a universe is taken out of the list before it is
// deleted, so what Find returns is alive while the list holds it.
// With the list's change count given, Find answers from an index of the list that is rebuilt
// whenever the list or a universe's number or type changed since it was built: a flood of
// packets for numbers the show lacks then costs a hash lookup each, not a walk of thousands
// of universes while the user-interface thread waits for the lock. Without it, Find walks.
#include <cstdint>
#include <functional>
#include <unordered_map>

#include "Object/kbObjectWithPropertiesPool.h"
#include "Socket/tsDmxUniverseTarget.h"

class tsUniverse;

class tsUniverseListDirectory final : public tsUniverseDirectory
{
public:
    /// objects: the list's members (not owned); lock/unlock: the list's lock; changes: the
    /// list's change count (tsSingleTypeList::GetChangeCount), read under the lock.
    tsUniverseListDirectory(const kbObjectWithPropertiesPool& objects, std::function<void()> lock,
                            std::function<void()> unlock,
                            std::function<std::uint64_t()> changes = {});

    tsDmxUniverseTarget* Find(std::uint32_t number, tsUniverseType type) override;

    /// How often the index was built (for tests).
    std::uint64_t GetIndexBuilds() const { return m_IndexBuilds; }

private:
    tsUniverse* Walk(std::uint32_t number, tsUniverseType type) const;
    void RebuildIndex();

    const kbObjectWithPropertiesPool& m_Objects;
    std::function<void()> m_Lock;
    std::function<void()> m_Unlock;
    std::function<std::uint64_t()> m_Changes;
    // Guarded by the list's lock, like the list itself.
    std::unordered_map<std::uint64_t, tsUniverse*> m_Index;
    std::uint64_t m_IndexGeneration = 0;
    bool m_IndexBuilt = false;
    std::uint64_t m_IndexBuilds = 0;
};
