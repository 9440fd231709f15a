#pragma once
// The universes and network items that the main window's receiver events create, kept here
// until the object pool holds the real objects. User-interface thread only.
#include <cstdint>
#include <vector>

#include <wx/string.h>

#include "TessraMain/tsPlacement.h"

struct tsUniverseStandIn
{
    int number = 0;
    int type = 0; ///< 0 sACN, 1 Art-Net, 2 Veldcast
    wxString name;
    tsPlanPosition position;
};

struct tsNetworkItemStandIn
{
    std::uint32_t address = 0; ///< host order
    wxString name;
    tsPlanPosition position;
};

class tsShowStandIn
{
public:
    /// The universe's display name, as the universe list shows it.
    static wxString UniverseName(int number, int type);

    const tsUniverseStandIn* FindUniverse(int number, int type) const;
    const tsNetworkItemStandIn* FindNetworkItem(std::uint32_t address) const;
    void AddUniverse(tsUniverseStandIn universe) { m_universes.push_back(std::move(universe)); }
    void AddNetworkItem(tsNetworkItemStandIn item) { m_items.push_back(std::move(item)); }
    void Clear();

    const std::vector<tsUniverseStandIn>& Universes() const { return m_universes; }
    const std::vector<tsNetworkItemStandIn>& NetworkItems() const { return m_items; }

private:
    std::vector<tsUniverseStandIn> m_universes;
    std::vector<tsNetworkItemStandIn> m_items;
};
