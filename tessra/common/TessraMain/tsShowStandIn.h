#pragma once
// The universes and network items that the main window's receiver events create, kept here
// until the object pool holds the real objects. User-interface thread only.
#include <cstdint>
#include <vector>

#include <wx/string.h>

#include "Socket/tsDmxUniverseTarget.h"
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

// As a universe directory it knows no DMX targets: the receive threads then ask the window
// for each universe they meet, and the window makes the stand-in entry once.
class tsShowStandIn : public tsUniverseDirectory
{
public:
    /// Called from receive threads; holds no state.
    tsDmxUniverseTarget* Find(std::uint32_t, tsUniverseType) override { return nullptr; }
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
