#pragma once
// The receive threads' lookup of universes over the show's universe list. Find runs on the
// receive threads and walks the list under the list's own lock (the lock and unlock calls the
// owner gives), so it never overlaps a change of the list; a universe is taken out of the
// list before it is deleted, so what Find returns is alive while the list holds it.
#include <functional>

#include "Object/kbObjectWithPropertiesPool.h"
#include "Socket/tsDmxUniverseTarget.h"

class tsUniverseListDirectory final : public tsUniverseDirectory
{
public:
    /// objects: the list's members (not owned); lock/unlock: the list's lock.
    tsUniverseListDirectory(const kbObjectWithPropertiesPool& objects, std::function<void()> lock,
                            std::function<void()> unlock);

    tsDmxUniverseTarget* Find(std::uint32_t number, tsUniverseType type) override;

private:
    const kbObjectWithPropertiesPool& m_Objects;
    std::function<void()> m_Lock;
    std::function<void()> m_Unlock;
};
