#pragma once
// A device's queue of prepared requests: a ring over one array that doubles when full. A
// discovery makes thousands of devices and queues a few requests on each; a deque
// allocated its block list and a first block for every device made, and a block for every two
// requests queued. Holds nothing until the first request; its storage goes when it empties
// after holding many. No lock of its own (the device's lock guards it).
#include <cstddef>
#include <memory>
#include <vector>

#include "Protocol/tsRdmMessage.h"

class tsRdmRequestQueue
{
public:
    using Request = tsRdmRequest;

    bool empty() const { return m_Count == 0; }
    std::size_t size() const { return m_Count; }
    Request& front() { return m_Slots[m_Head]; }
    const Request& front() const { return m_Slots[m_Head]; }

    /// A zeroed request at the back, for the caller to fill in place.
    Request& PushBack()
    {
        Reserve(m_Count + 1);
        Request& slot = m_Slots[(m_Head + m_Count) & (m_Capacity - 1)];
        slot = Request{};
        ++m_Count;
        return slot;
    }
    void push_back(const Request& request) { PushBack() = request; }
    void push_front(const Request& request)
    {
        Reserve(m_Count + 1);
        m_Head = (m_Head + m_Capacity - 1) & (m_Capacity - 1);
        m_Slots[m_Head] = request;
        ++m_Count;
    }
    /// Takes back the request PushBack just added.
    void PopBack() { --m_Count; }
    void pop_front()
    {
        m_Head = (m_Head + 1) & (m_Capacity - 1);
        if (--m_Count == 0)
        {
            Emptied();
        }
    }
    void clear()
    {
        m_Count = 0;
        Emptied();
    }
    /// The requests, oldest first.
    std::vector<Request> ToVector() const
    {
        std::vector<Request> requests;
        requests.reserve(m_Count);
        for (std::size_t i = 0; i < m_Count; ++i)
        {
            requests.push_back(m_Slots[(m_Head + i) & (m_Capacity - 1)]);
        }
        return requests;
    }

private:
    /// Room for a refresh's requests without growing.
    static constexpr std::size_t FirstCapacity = 8;

    void Reserve(std::size_t count)
    {
        if (count <= m_Capacity)
        {
            return;
        }
        std::size_t capacity = m_Capacity == 0 ? FirstCapacity : m_Capacity;
        while (capacity < count)
        {
            capacity *= 2;
        }
        auto slots = std::make_unique_for_overwrite<Request[]>(capacity);
        for (std::size_t i = 0; i < m_Count; ++i)
        {
            slots[i] = m_Slots[(m_Head + i) & (m_Capacity - 1)];
        }
        m_Slots = std::move(slots);
        m_Capacity = capacity;
        m_Head = 0;
    }
    void Emptied()
    {
        m_Head = 0;
        // A long queue (a user's burst of settings) does not keep its storage.
        if (m_Capacity > FirstCapacity)
        {
            m_Slots.reset();
            m_Capacity = 0;
        }
    }

    std::unique_ptr<Request[]> m_Slots;
    std::size_t m_Capacity = 0; // 0 or a power of two
    std::size_t m_Head = 0;
    std::size_t m_Count = 0;
};
