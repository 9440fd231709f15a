/*
 * Queues object pointers in a deque, adding at the back and taking from the front. Since it holds
 * bare pointers, an object must be removed here before it is destroyed.
 */
#include "Object/kbObjectFiFo.h"

#include "Object/kbObject.h"

kbObjectFiFo::kbObjectFiFo(int maximum) : m_Maximum(maximum) {}

kbObjectFiFo::~kbObjectFiFo()
{
    m_Entries.clear();
}

bool kbObjectFiFo::Push(wxObject* object)
{
    // Compared as signed numbers, so a maximum of zero or less accepts nothing.
    if (static_cast<long long>(m_Entries.size()) >= m_Maximum)
    {
        DebugPrint("FiFo is Full!\n");
        return false;
    }
    m_Entries.push_back(object);
    return true;
}

wxObject* kbObjectFiFo::Pop()
{
    if (m_Entries.empty())
    {
        return nullptr;
    }
    wxObject* front = m_Entries.front();
    m_Entries.pop_front();
    return front;
}

void kbObjectFiFo::Remove(wxObject* object, bool all)
{
    for (auto it = m_Entries.begin(); it != m_Entries.end();)
    {
        if (*it == object)
        {
            // erase gives the entry after the erased one, so the iterator is not advanced here. An
            // object may be queued more than once; without all, the earliest entry goes.
            it = m_Entries.erase(it);
            if (!all)
            {
                return;
            }
        }
        else
        {
            ++it;
        }
    }
}

void kbObjectFiFo::Clear()
{
    m_Entries.clear();
}
