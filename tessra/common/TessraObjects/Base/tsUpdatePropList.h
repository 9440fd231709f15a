#pragma once
// The device settings changed in the program that wait to be programmed into their devices:
// one entry per (device, property key), with the name under which the device finds the
// setting again. Filled by property edits and verifies, consumed by programming, emptied
// when the show is cleared. User-interface thread only.
#include <vector>

#include <wx/string.h>

class tsVEKNode;

struct tsUpdateProp
{
    tsVEKNode* device = nullptr; ///< not owned
    wxString key;
    wxString lookupName;
};

class tsUpdatePropList
{
public:
    std::vector<tsUpdateProp>& Entries() { return m_Entries; }
    const std::vector<tsUpdateProp>& Entries() const { return m_Entries; }
    std::size_t CountFor(const tsVEKNode* device) const;
    bool Contains(const tsVEKNode* device, const wxString& key) const;
    /// Every entry of the device leaves the list (also when the device goes away).
    void RemoveDevice(const tsVEKNode* device);
    void Clear() { m_Entries.clear(); }

private:
    std::vector<tsUpdateProp> m_Entries;
};

extern tsUpdatePropList gUpdatePropList;
