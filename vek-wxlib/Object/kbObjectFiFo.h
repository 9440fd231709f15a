#pragma once
// A first-in first-out queue of object pointers with a fixed maximum length. It never owns or
// deletes its objects. Derived queues keep the contract: Push answers whether the object was
// accepted, Pop hands out in order of acceptance (null when nothing may go now), Remove and
// Clear only unlink. No locks: a queue belongs to its owner's thread.
#include <deque>

class wxObject;

using kbObjectList = std::deque<wxObject*>;

class kbObjectFiFo
{
public:
    explicit kbObjectFiFo(int maximum);
    virtual ~kbObjectFiFo();
    kbObjectFiFo(const kbObjectFiFo&) = delete;
    kbObjectFiFo& operator=(const kbObjectFiFo&) = delete;

    /// False (and "FiFo is Full!" on the trace) when the queue holds its maximum.
    virtual bool Push(wxObject* object);
    virtual wxObject* Pop();
    virtual void Remove(wxObject* object, bool all = false);
    virtual void Clear();

    std::size_t GetCount() const { return m_Entries.size(); }
    int GetMaximum() const { return m_Maximum; }

protected:
    int m_Maximum;
    kbObjectList m_Entries;
};
