/*
 * Hands the maker's devices of one network-item list to a visitor with the list's lock held, or
 * answers false without visiting when the lock is busy.
 */
#include "TessraObjects/Nodes/tsVEKNodeTakeOverList.h"

#include "TessraObjects/Base/tsSingleTypeList.h"
#include "TessraObjects/Nodes/tsVEKNode.h"

bool tsVEKNodeTakeOverList::ForEachTakeOverDevice(
    const std::function<void(tsTakeOverDevice&)>& visit)
{
    if (!m_Items.TryLock())
    {
        return false;
    }
    for (kbObjectWithProperties* object : m_Items.GetObjects())
    {
        // Only the maker's devices are streamed to.
        if (auto* node = dynamic_cast<tsVEKNode*>(object); node != nullptr && node->IsVEKNode())
        {
            visit(node->TakeOver());
        }
    }
    m_Items.Unlock();
    return true;
}
