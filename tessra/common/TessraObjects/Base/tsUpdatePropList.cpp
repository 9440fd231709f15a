/*
 * Counts, finds and drops the waiting entries of a device, each in one pass over the list that
 * compares device pointers.
 */
#include "TessraObjects/Base/tsUpdatePropList.h"

#include <algorithm>

tsUpdatePropList gUpdatePropList;

std::size_t tsUpdatePropList::CountFor(const tsVEKNode* device) const
{
    return static_cast<std::size_t>(std::count_if(m_Entries.begin(), m_Entries.end(),
                                                  [&](const tsUpdateProp& e)
                                                  { return e.device == device; }));
}

bool tsUpdatePropList::Contains(const tsVEKNode* device, const wxString& key) const
{
    return std::any_of(m_Entries.begin(), m_Entries.end(),
                       [&](const tsUpdateProp& e) { return e.device == device && e.key == key; });
}

void tsUpdatePropList::RemoveDevice(const tsVEKNode* device)
{
    // Only the address is compared and the device is never read, so this also works while it is
    // being destroyed.
    std::erase_if(m_Entries, [&](const tsUpdateProp& e) { return e.device == device; });
}
