/*
 * Gives one device its own view of the program-wide update list, in which the entries of several
 * devices are mixed. Entries are appended at the end and handed out from the front, and matching
 * on the device pointer keeps other devices' entries in place.
 */
#include "TessraObjects/Nodes/tsVEKNodeUpdateQueue.h"

#include <algorithm>

#include "Object/kbObject.h"
#include "TessraObjects/Base/tsUpdatePropList.h"
#include "TessraObjects/Nodes/tsVEKNode.h"

tsVEKNodeUpdateQueue::tsVEKNodeUpdateQueue(tsVEKNode& device) : m_Device(device) {}

void tsVEKNodeUpdateQueue::Add(const wxString& key, const wxString& lookupName)
{
    if (gUpdatePropList.Contains(&m_Device, key))
    {
        DebugPrint("Prop already in the update list..\n");
        return;
    }
    gUpdatePropList.Entries().push_back({&m_Device, key, lookupName.empty() ? key : lookupName});
}

void tsVEKNodeUpdateQueue::AddAll()
{
    for (kbProperty* property : m_Device.GetProperties())
    {
        if (!property->IsCategory())
        {
            gUpdatePropList.Entries().push_back({&m_Device, property->GetName(), wxString()});
        }
    }
}

wxString tsVEKNodeUpdateQueue::TakeNext()
{
    for (const tsUpdateProp& entry : gUpdatePropList.Entries())
    {
        // An entry whose property the device does not have is passed over and stays in the list.
        if (entry.device == &m_Device && m_Device.FindProperty(entry.key) != nullptr)
        {
            // Copied first because entry refers into the list that Remove erases from. For the
            // same reason the loop must not go on after the call.
            const wxString key = entry.key;
            Remove(key);
            return key;
        }
    }
    return wxString();
}

void tsVEKNodeUpdateQueue::Remove(const wxString& key)
{
    // Global keys leave together: with the prefixes "A" and "B", removing "A1" also removes this
    // device's "B2", while removing "C1" takes only that key.
    const bool global = IsGlobal(key);
    std::erase_if(gUpdatePropList.Entries(),
                  [&](const tsUpdateProp& e) {
                      return e.device == &m_Device && (e.key == key || (global && IsGlobal(e.key)));
                  });
}

void tsVEKNodeUpdateQueue::Collect(std::vector<kbProperty*>& list)
{
    for (const tsUpdateProp& entry : gUpdatePropList.Entries())
    {
        if (entry.device == &m_Device)
        {
            if (kbProperty* property = m_Device.FindProperty(entry.key))
            {
                list.push_back(property);
            }
        }
    }
    // Also drops the entries whose property was not found above, so nothing of this device remains
    // queued.
    gUpdatePropList.RemoveDevice(&m_Device);
}

void tsVEKNodeUpdateQueue::Clear()
{
    gUpdatePropList.RemoveDevice(&m_Device);
}

bool tsVEKNodeUpdateQueue::IsGlobal(const wxString& key) const
{
    // Without prefixes no key is global, and Remove then takes exact matches only.
    return std::any_of(m_GlobalPrefixes.begin(), m_GlobalPrefixes.end(),
                       [&](const wxString& prefix) { return key.StartsWith(prefix); });
}
