#pragma once
// One device's share of the programming queue (gUpdatePropList): what it adds, what the write
// takes next, and which keys are global settings (they go out together in one block, so taking
// one settles them all). The device owns it. User-interface thread only.
#include <vector>

#include <wx/string.h>

class kbProperty;
class tsVEKNode;

class tsVEKNodeUpdateQueue
{
public:
    explicit tsVEKNodeUpdateQueue(tsVEKNode& device);
    tsVEKNodeUpdateQueue(const tsVEKNodeUpdateQueue&) = delete;
    tsVEKNodeUpdateQueue& operator=(const tsVEKNodeUpdateQueue&) = delete;

    /// Queues the key once; an empty lookup name is the key.
    void Add(const wxString& key, const wxString& lookupName);
    /// Queues every property that is not a category (entries already there stay).
    void AddAll();
    /// The first queued key that names one of the device's properties, taken off the queue;
    /// empty when there is none.
    wxString TakeNext();
    /// The key leaves the queue; a global setting takes every global setting with it.
    void Remove(const wxString& key);
    /// The queued properties, in queue order; the device's entries all leave the queue.
    void Collect(std::vector<kbProperty*>& list);
    void Clear();
    bool IsGlobal(const wxString& key) const;
    /// Keys starting so are global settings too (a model's extra block fields).
    void AddGlobalPrefix(const wxString& prefix) { m_GlobalPrefixes.push_back(prefix); }

private:
    tsVEKNode& m_Device;
    std::vector<wxString> m_GlobalPrefixes{"Node_Information", "Generic", "Plan_view"};
};
