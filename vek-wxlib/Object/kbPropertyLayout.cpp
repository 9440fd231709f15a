/*
 * Keeps the outcome of listing one object's properties (shared texts, TLV ids, category state) and
 * puts it on later objects in one step. List either replays that record through Apply or adds the
 * properties one by one and then calls Record. The layout keeps its own hold on each names entry
 * until Forget, which also allows a new recording.
 */
#include "Object/kbPropertyLayout.h"

#include <algorithm>

#include <wx/debug.h>

#include "Object/kbObjectWithProperties.h"
#include "Object/kbProperty.h"
#include "Object/kbPropertyNames.h"

kbPropertyLayout::~kbPropertyLayout()
{
    Forget();
}

void kbPropertyLayout::Forget()
{
    for (const kbPropertyNames* names : m_Names)
    {
        kbPropertyNames::Release(names);
    }
    m_Names.clear();
    m_TlvIds.clear();
    m_CurrentCategory.clear();
    m_CategoryCounter = 0;
    m_ItemCounter = 0;
    m_Recorded = false;
}

void kbPropertyLayout::Record(const kbObjectWithProperties& object,
                              std::initializer_list<kbProperty*> properties)
{
    const kbPropertyList& listed = object.GetProperties();
    // Apply matches entries by position, so the object must list exactly these properties in this
    // order; otherwise nothing is recorded.
    if (m_Recorded || !std::equal(listed.begin(), listed.end(), properties.begin(), properties.end()))
    {
        return;
    }
    m_Names.reserve(listed.size());
    m_TlvIds.reserve(listed.size());
    for (const kbProperty* property : listed)
    {
        m_Names.push_back(&property->GetNames());
        m_TlvIds.push_back(property->m_TlvId);
    }
    kbPropertyNames::HoldAll(m_Names.data(), m_Names.size());
    m_CurrentCategory = object.m_CurrentCategory;
    m_CategoryCounter = object.m_CategoryCounter;
    m_ItemCounter = object.m_ItemCounter;
    m_Recorded = true;
}

bool kbPropertyLayout::Apply(kbObjectWithProperties& object,
                             std::initializer_list<kbProperty*> properties) const
{
    // Refused before anything is changed, so the caller's object is left as it was.
    if (!m_Recorded || properties.size() != m_Names.size() || !object.m_Properties.empty())
    {
        return false;
    }
    // TakeNames takes over a hold already made: without this one, the properties' later releases
    // would use up the layout's own.
    kbPropertyNames::HoldAll(m_Names.data(), m_Names.size());
    size_t i = 0;
    for (kbProperty* property : properties)
    {
        property->TakeNames(m_Names[i]);
        property->m_TlvId = m_TlvIds[i];
        if (property->GetOwner() == nullptr)
        {
            property->SetOwner(&object);
        }
        ++i;
    }
    object.m_Properties.assign(properties.begin(), properties.end());
    object.m_CurrentCategory = m_CurrentCategory;
    object.m_CategoryCounter = m_CategoryCounter;
    object.m_ItemCounter = m_ItemCounter;
    return true;
}

// added runs only when properties are added singly, before Record, so a m_TlvId it sets is
// recorded too.
void kbPropertyLayout::List(kbObjectWithProperties& object,
                            std::initializer_list<kbProperty*> properties, bool laid,
                            const std::function<void(kbProperty*)>& added)
{
    if (laid)
    {
        // The recorded list, on an object that lists nothing yet: it cannot be refused.
        [[maybe_unused]] const bool applied = Apply(object, properties);
        wxASSERT(applied);
        return;
    }
    object.m_Properties.reserve(properties.size());
    for (kbProperty* property : properties)
    {
        object.AddProperty(property);
        if (added)
        {
            added(property);
        }
    }
    Record(object, properties);
}
