#include "TessraMain/tsShowStandIn.h"

wxString tsShowStandIn::UniverseName(int number, int type)
{
    switch (type)
    {
    case 1:
        return wxString::Format("%d Art-Net", number);
    case 2:
        return wxString::Format("%d Veldcast", number);
    // Type 0 and unknown types end here.
    default:
        return wxString::Format("%d sACN", number);
    }
}

const tsUniverseStandIn* tsShowStandIn::FindUniverse(int number, int type) const
{
    for (const tsUniverseStandIn& u : m_universes)
    {
        if (u.number == number && u.type == type)
        {
            return &u;
        }
    }
    return nullptr;
}

const tsNetworkItemStandIn* tsShowStandIn::FindNetworkItem(std::uint32_t address) const
{
    for (const tsNetworkItemStandIn& item : m_items)
    {
        if (item.address == address)
        {
            return &item;
        }
    }
    return nullptr;
}

void tsShowStandIn::Clear()
{
    m_universes.clear();
    m_items.clear();
}
