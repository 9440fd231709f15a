/*
 * Sorts a pool's objects into one list per exact class, reading only what the follower reports as
 * new, so a look on an unchanged pool costs a single map find.
 */
#include "Object/kbPoolClassIndex.h"

#include "Object/kbObjectWithProperties.h"
#include "Object/kbPool.h"

const kbObjectWithPropertiesPool& kbPoolClassIndex::Get(const std::type_info& type)
{
    if (!m_Follow.InStep(*m_Pool))
    {
        bool afresh = false;
        const std::size_t from = m_Follow.ReadFrom(*m_Pool, afresh);
        if (afresh)
        {
            m_Classes.clear();
        }
        const auto& objects = m_Pool->GetObjects();
        for (std::size_t i = from; i < objects.size(); ++i)
        {
            // A null entry has no class; it is passed over but still counts as seen at the
            // catch-up.
            if (objects[i] != nullptr)
            {
                // Bound first: clang warns of an expression inside typeid.
                const auto& object = *objects[i];
                m_Classes[std::type_index(typeid(object))].push_back(objects[i]);
            }
        }
        m_Follow.CaughtUp(*m_Pool);
    }
    static const kbObjectWithPropertiesPool none;
    const auto it = m_Classes.find(std::type_index(type));
    return it == m_Classes.end() ? none : it->second;
}
