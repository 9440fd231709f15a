#pragma once
// The device view's decoded pictures: at most 40 slots, each holding one picture of one shown
// device under its key ("<Item Type>_front", "_back", "_extra<n>"). A slot is found again only
// for the same device and picture, so a slave unit never gets its master's picture; devices of
// one type share the decoded bitmap when their picture data is the same. Pictures past the 40th
// are decoded when asked for and not kept. User-interface thread only.
#include <cstddef>
#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/string.h>

class tsNetworkItemPictureCache
{
public:
    static constexpr std::size_t SlotCount = 40;

    void Clear() { m_Slots.clear(); }
    /// The bitmap of picture (0 front, 1 back, 2 + j extra j) of device, decoded from the PNG
    /// data on first use; an invalid bitmap when the data is empty or does not decode.
    wxBitmap Get(const void* device, int picture, const wxString& key, const std::string& png);

    std::size_t size() const { return m_Slots.size(); }
    const wxString& KeyAt(std::size_t slot) const { return m_Slots[slot].key; }
    /// How many times PNG data was decoded since the view was made.
    int GetDecodeCount() const { return m_Decodes; }

private:
    struct Slot
    {
        const void* device = nullptr;
        int picture = 0;
        wxString key;
        std::string png;
        wxBitmap bitmap;
    };
    wxBitmap Decode(const std::string& png);

    std::vector<Slot> m_Slots;
    int m_Decodes = 0;
};
