#pragma once
// One address from which a network item was heard lately. Owned by the item's sender list.
// User-interface thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/string.h>

struct tsNetworkItemSender
{
    /// Liveness steps left; 7 when heard, the entry goes at 0.
    static constexpr int FreshCountdown = 7;

    int countdown = FreshCountdown;
    /// IPv4, first octet most significant.
    std::uint32_t address = 0;
    /// The name it was heard under (Art-Net short name, node name).
    wxString name;
    /// MAC bytes 2-5 and 0-1, big-endian; both 0 when unknown.
    std::uint32_t macLow = 0;
    std::uint32_t macHigh = 0;
    /// Another entry had the same address when this one was made.
    bool sharedAddress = false;
};

using tsNetworkItemSenderList = std::vector<std::unique_ptr<tsNetworkItemSender>>;
