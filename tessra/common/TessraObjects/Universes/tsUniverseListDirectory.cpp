#include "TessraObjects/Universes/tsUniverseListDirectory.h"

#include "TessraObjects/Universes/tsUniverse.h"

tsUniverseListDirectory::tsUniverseListDirectory(const kbObjectWithPropertiesPool& objects,
                                                 std::function<void()> lock,
                                                 std::function<void()> unlock)
    : m_Objects(objects), m_Lock(std::move(lock)), m_Unlock(std::move(unlock))
{
}

tsDmxUniverseTarget* tsUniverseListDirectory::Find(std::uint32_t number, tsUniverseType type)
{
    tsUniverse* found = nullptr;
    if (m_Lock)
    {
        m_Lock();
    }
    for (kbObjectWithProperties* object : m_Objects)
    {
        auto* u = dynamic_cast<tsUniverse*>(object);
        if (u != nullptr && !u->IsViewUniverse() && u->Matches(number, type))
        {
            found = u;
            break;
        }
    }
    if (m_Unlock)
    {
        m_Unlock();
    }
    return found;
}
