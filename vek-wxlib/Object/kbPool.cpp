#include "Object/kbPool.h"

#include <algorithm>
#include <atomic>
#include <unordered_set>

#include "Object/kbObjectEvents.h"
#include "Object/kbObjectWithProperties.h"
#include "Object/kbPoolClassIndex.h"
#include "Object/kbPoolFilter.h"
#include "Object/kbPoolKindIndex.h"

namespace
{
// One count for all pools: a pool made where an old one was never repeats its versions.
std::atomic<std::uint64_t> gPoolVersions{0};
} // namespace

kbPool::kbPool(int capacity) : m_Capacity(capacity)
{
    Changed();
}

kbPoolFilter& kbPool::GetFilter()
{
    if (m_Filter == nullptr)
    {
        m_Filter = std::make_unique<kbPoolFilter>(&m_Objects);
    }
    return *m_Filter;
}

void kbPool::Changed()
{
    m_Version = ++gPoolVersions;
    m_RewriteVersion = m_Version;
}

void kbPool::Appended()
{
    m_Version = ++gPoolVersions;
}

kbPool::~kbPool()
{
    m_ClassIndex.reset();
    m_KindIndex.reset();
    m_Objects.clear();
    m_Filter.reset();
}

bool kbPool::Contains(const kbObjectWithProperties* object) const
{
    // From the end: the object asked about is most often the one just added, whose notice
    // is being handled (an import adds 100,000 one after the other).
    return std::find(m_Objects.rbegin(), m_Objects.rend(), object) != m_Objects.rend();
}

bool kbPool::Add(kbObjectWithProperties* object, bool notify, bool allowDuplicates)
{
    if (static_cast<long long>(m_Objects.size()) >= m_Capacity)
    {
        return false;
    }
    const std::size_t before = m_Objects.size();
    if (!allowDuplicates)
    {
        m_Objects.erase(std::remove(m_Objects.begin(), m_Objects.end(), object), m_Objects.end());
    }
    m_Objects.push_back(object);
    // An object already listed moved to the end: the list before it changed too.
    if (m_Objects.size() == before + 1)
    {
        Appended();
        // Read while the object is fresh: a bulk change's end then finds it read.
        if (m_KindIndex != nullptr)
        {
            m_KindIndex->FollowAppend();
        }
    }
    else
    {
        Changed();
    }
    if (!m_MemberList)
    {
        object->TakenInBy(*this);
    }
    if (notify)
    {
        SendEvent(kbEVT_POOL_CHANGED, object, kbPOOL_OBJECT_ADDED, wxString());
    }
    return true;
}

void kbPool::Remove(kbObjectWithProperties* object, bool notify, bool stopAfterFirst,
                    bool deleteObject)
{
    for (std::size_t i = 0; i < m_Objects.size();)
    {
        if (m_Objects[i] != object)
        {
            ++i;
            continue;
        }
        m_Objects.erase(m_Objects.begin() + static_cast<std::ptrdiff_t>(i));
        Changed();
        if (notify)
        {
            SendEvent(kbEVT_POOL_CHANGED, object, kbPOOL_OBJECT_REMOVED, wxString());
        }
        if (deleteObject)
        {
            delete object;
            // Nothing may refer to it any more, also not a later entry of the same object.
            m_Objects.erase(std::remove(m_Objects.begin(), m_Objects.end(), object),
                            m_Objects.end());
            // Indexes looked at during the notice may list those entries.
            Changed();
            return;
        }
        if (!m_MemberList)
        {
            object->TakenOutBy(*this);
        }
        if (stopAfterFirst)
        {
            return;
        }
    }
}

void kbPool::DeleteObjects(const kbObjectWithPropertiesPool& objects)
{
    const std::unordered_set<const kbObjectWithProperties*> doomed(objects.begin(), objects.end());
    // Only objects that are in the pool go, each once.
    std::unordered_set<const kbObjectWithProperties*> pooled;
    kbObjectWithPropertiesPool kept;
    kept.reserve(m_Objects.size());
    for (kbObjectWithProperties* object : m_Objects)
    {
        if (doomed.count(object) != 0)
        {
            pooled.insert(object);
        }
        else
        {
            kept.push_back(object);
        }
    }
    if (pooled.empty())
    {
        return;
    }
    m_Objects.swap(kept);
    Changed();
    kbObjectWithPropertiesPool leaving;
    leaving.reserve(pooled.size());
    for (kbObjectWithProperties* object : objects)
    {
        if (pooled.erase(object) != 0)
        {
            leaving.push_back(object);
        }
    }
    SendEvent(kbEVT_POOL_DELETING, &leaving, -1, wxString());
    for (kbObjectWithProperties* object : leaving)
    {
        delete object;
    }
}

void kbPool::Clear(bool notify, bool deleteObjects, bool deselect)
{
    // The list is taken out whole: erasing each object from the front moved all the others
    // (a show of 100,000 objects took seconds).
    if (deselect)
    {
        DeselectAll(notify);
    }
    kbObjectWithPropertiesPool objects;
    objects.swap(m_Objects);
    Changed();
    if (deleteObjects)
    {
        // A duplicate entry must not be deleted twice.
        std::unordered_set<const kbObjectWithProperties*> deleted;
        deleted.reserve(objects.size());
        for (kbObjectWithProperties* object : objects)
        {
            if (deleted.insert(object).second)
            {
                delete object;
            }
        }
    }
    if (notify)
    {
        SendEvent(kbEVT_POOL_CHANGED, nullptr, kbPOOL_CLEARED, wxString());
    }
}

void kbPool::BeginUpdate()
{
    SendEvent(kbEVT_POOL_CHANGED, nullptr, kbPOOL_BEGIN_UPDATE, wxString());
}

void kbPool::EndUpdate(bool post)
{
    if (post)
    {
        PostEvent(kbEVT_POOL_CHANGED, nullptr, kbPOOL_END_UPDATE, wxString());
    }
    else
    {
        SendEvent(kbEVT_POOL_CHANGED, nullptr, kbPOOL_END_UPDATE, wxString());
    }
}

namespace
{
/// A column heading "GenericDescription" would let the filter read another property where
/// an object's kind text is empty; the index does not, so such a pool is filtered.
bool HeadingNamesKind(const kbPoolFilter& filter)
{
    for (const wxString& heading : filter.GetColumnHeadings())
    {
        if (heading.Lower() == kbPoolKindIndex::KindName().Lower())
        {
            return true;
        }
    }
    return false;
}
} // namespace

kbObjectWithPropertiesPool* kbPool::GetFilteredObjects(kbObjectWithPropertiesPool* list,
                                                       const wxString& filter)
{
    if (list == nullptr)
    {
        return list;
    }
    // The first group alone may name the kind (no escapes before the first ','): the
    // groups after it are then applied to that kind's objects only.
    const int comma = filter.Find(',');
    const wxString first = comma == wxNOT_FOUND ? filter : filter.Left(static_cast<size_t>(comma));
    wxString kind;
    if (!IsKindFilter(first, kind) || HeadingNamesKind(GetFilter()))
    {
        GetFilter().FilterInto(*list, filter);
        return list;
    }
    // As the filter would: what list held and fails goes, then the pool's objects that pass.
    list->erase(std::remove_if(list->begin(), list->end(),
                               [&kind](kbObjectWithProperties* o)
                               { return o == nullptr || kbPoolKindIndex::KindOf(o) != kind; }),
                list->end());
    const kbObjectWithPropertiesPool& ofKind = GetObjectsOfKind(kind);
    list->insert(list->end(), ofKind.begin(), ofKind.end());
    if (comma != wxNOT_FOUND)
    {
        kbObjectWithPropertiesPool passed;
        GetFilter().FilterRange(passed, filter.Mid(static_cast<size_t>(comma) + 1), list->data(),
                                list->data() + list->size());
        list->swap(passed);
    }
    return list;
}

bool kbPool::IsKindFilter(const wxString& filter, wxString& kind)
{
    static const wxString head = kbPoolKindIndex::KindName() + "==";
    if (!filter.StartsWith(head, &kind) || kind.empty())
    {
        return false;
    }
    if (kind.find_first_of(",+=!<>\\") != wxString::npos)
    {
        return false;
    }
    // The filter trims each condition's ends.
    return !wxIsspace(kind[0]) && !wxIsspace(kind.Last());
}

const kbObjectWithPropertiesPool& kbPool::GetObjectsOfKind(const wxString& kind)
{
    if (m_KindIndex == nullptr)
    {
        m_KindIndex = std::make_unique<kbPoolKindIndex>(this);
    }
    return m_KindIndex->Get(kind);
}

const kbObjectWithPropertiesPool& kbPool::GetObjectsOfClass(const std::type_info& type)
{
    if (m_ClassIndex == nullptr)
    {
        m_ClassIndex = std::make_unique<kbPoolClassIndex>(this);
    }
    return m_ClassIndex->Get(type);
}

kbObjectWithPropertiesPool* kbPool::GetSelectedObjects(kbObjectWithPropertiesPool* list,
                                                       const wxString& filter)
{
    if (list == nullptr)
    {
        return list;
    }
    kbObjectWithPropertiesPool passed;
    GetFilteredObjects(&passed, filter);
    for (kbObjectWithProperties* o : passed)
    {
        if (o->IsSelected())
        {
            list->push_back(o);
        }
    }
    return list;
}

kbObjectWithProperties* kbPool::GetFirstSelected(const wxString& filter)
{
    kbObjectWithPropertiesPool selected;
    GetSelectedObjects(&selected, filter);
    return selected.empty() ? nullptr : selected.front();
}

kbObjectWithPropertiesPool* kbPool::GetObjectsOfType(kbObjectWithPropertiesPool* list,
                                                     const wxString& kind)
{
    if (list == nullptr)
    {
        return list;
    }
    for (kbObjectWithProperties* o : m_Objects)
    {
        if (o->GetElementName() == kind)
        {
            list->push_back(o);
        }
    }
    return list;
}

void kbPool::DeselectAll(bool notify)
{
    const kbObjectWithPropertiesPool copy = m_Objects;
    for (kbObjectWithProperties* o : copy)
    {
        o->SetSelected(false, notify, false);
    }
}

void kbPool::DeselectSelected(bool notify)
{
    kbObjectWithPropertiesPool selected;
    GetSelectedObjects(&selected, wxString());
    for (kbObjectWithProperties* o : selected)
    {
        o->SetSelected(false, notify, false);
    }
}

kbObjectWithProperties* kbPool::GetNext(kbObjectWithProperties* object, bool wrap)
{
    auto it = std::find(m_Objects.begin(), m_Objects.end(), object);
    if (it == m_Objects.end())
    {
        return nullptr;
    }
    ++it;
    if (it == m_Objects.end())
    {
        return wrap ? m_Objects.front() : nullptr;
    }
    return *it;
}

kbObjectWithProperties* kbPool::GetPrevious(kbObjectWithProperties* object, bool wrap)
{
    if (m_Objects.empty())
    {
        return nullptr;
    }
    auto it = std::find(m_Objects.begin(), m_Objects.end(), object);
    if (it == m_Objects.end() || it == m_Objects.begin())
    {
        return wrap ? m_Objects.back() : nullptr;
    }
    return *(it - 1);
}
