/*
 * Finds a picture by device and number, then tries to borrow an equal bitmap from another slot,
 * and decodes the PNG data only when both searches fail.
 */
#include "Canvas/tsNetworkItemPictureCache.h"

#include "TessraObjects/NetworkItems/tsNetworkItem.h"

wxBitmap tsNetworkItemPictureCache::Get(const void* device, int picture, const wxString& key,
                                        const std::string& png)
{
    for (const Slot& slot : m_Slots)
    {
        // A hit ignores png, so changed picture data shows only after Clear().
        if (slot.device == device && slot.picture == picture)
        {
            return slot.bitmap;
        }
    }
    if (png.empty())
    {
        return wxBitmap();
    }
    wxBitmap bitmap;
    bool shared = false;
    for (const Slot& slot : m_Slots)
    {
        // Key and data must both match, since equal keys can come with different pictures.
        if (slot.key == key && slot.png == png)
        {
            bitmap = slot.bitmap;
            shared = true;
            break;
        }
    }
    if (!shared)
    {
        bitmap = Decode(png);
    }
    // A picture that does not decode is remembered too, so it is not decoded every paint.
    if (m_Slots.size() < SlotCount)
    {
        m_Slots.push_back(Slot{device, picture, key, png, bitmap});
    }
    return bitmap;
}

wxBitmap tsNetworkItemPictureCache::Decode(const std::string& png)
{
    ++m_Decodes;
    return BitmapFromPng(png);
}
