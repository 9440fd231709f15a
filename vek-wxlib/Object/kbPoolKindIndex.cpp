/*
 * Files each object of a pool under its kind text. Get calls Update, which asks the follower where
 * to start and hands the objects from there to Take. The lists stand in m_Kinds and m_Slots gives
 * the position of each text in it, so the two must be cleared together.
 */
#include "Object/kbPoolKindIndex.h"

#include "Object/kbObjectWithProperties.h"
#include "Object/kbPool.h"

kbPoolKindIndex::kbPoolKindIndex(const kbPool* pool) : m_Pool(pool) {}

kbPoolKindIndex::~kbPoolKindIndex() = default;

void kbPoolKindIndex::SetPool(const kbPool* pool)
{
    if (pool != m_Pool)
    {
        m_Pool = pool;
        // The old pool's lists stay until the next Update, which clears them.
        m_Follow.Forget();
    }
}

const wxString& kbPoolKindIndex::KindName()
{
    static const wxString name("GenericDescription");
    return name;
}

wxString kbPoolKindIndex::KindOf(kbObjectWithProperties* object)
{
    return object->GetValueString(KindName());
}

void kbPoolKindIndex::Take(kbObjectWithProperties* object)
{
    if (object == nullptr)
    {
        return;
    }
    ++m_Read;
    wxString kind = KindOf(object);
    // m_Last may be left over from cleared lists, so both count and text are checked before it is
    // used.
    if (m_Last >= m_Kinds.size() || m_Kinds[m_Last]->text != kind)
    {
        // The size is the position a new kind is about to take; a known kind keeps its own.
        const auto [slot, made] = m_Slots.try_emplace(kind, m_Kinds.size());
        if (made)
        {
            m_Kinds.push_back(std::make_unique<Kind>());
            m_Kinds.back()->text = std::move(kind);
        }
        m_Last = slot->second;
    }
    m_Kinds[m_Last]->objects.push_back(object);
}

void kbPoolKindIndex::Update()
{
    if (m_Pool == nullptr)
    {
        m_Kinds.clear();
        m_Slots.clear();
        m_Follow.Forget();
        return;
    }
    if (m_Follow.InStep(*m_Pool))
    {
        return;
    }
    bool afresh = false;
    const std::size_t from = m_Follow.ReadFrom(*m_Pool, afresh);
    if (afresh)
    {
        // Kinds no object has any more go too: a show of many kinds does not leave them.
        m_Kinds.clear();
        m_Slots.clear();
        m_Last = 0;
    }
    const auto& objects = m_Pool->GetObjects();
    for (std::size_t i = from; i < objects.size(); ++i)
    {
        Take(objects[i]);
    }
    m_Follow.CaughtUp(*m_Pool);
}

void kbPoolKindIndex::FollowAppend()
{
    if (m_Pool != nullptr && m_Follow.OnlyAppended(*m_Pool))
    {
        Update();
    }
}

const kbObjectWithPropertiesPool& kbPoolKindIndex::Get(const wxString& kind)
{
    static const kbObjectWithPropertiesPool none;
    Update();
    auto slot = m_Slots.find(kind);
    if (slot == m_Slots.end())
    {
        return none;
    }
    // The objects listed are read again (a kind asked for is a short list): one whose kind
    // was changed in place has the pool read afresh.
    for (kbObjectWithProperties* object : m_Kinds[slot->second]->objects)
    {
        if (KindOf(object) != kind)
        {
            // Update now frees the list this loop is walking and empties m_Slots, so the slot is
            // looked up again and the loop never resumes.
            m_Follow.Forget();
            Update();
            slot = m_Slots.find(kind);
            return slot == m_Slots.end() ? none : m_Kinds[slot->second]->objects;
        }
    }
    return m_Kinds[slot->second]->objects;
}
