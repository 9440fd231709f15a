#pragma once
// The entries of the universe view's Source menu: one per universe of the show, or one per
// sender record for a universe that has several. Built from copies of the sender records
// taken under each universe's lock, so the menu and the choice made from it name the same
// entry. User-interface thread only.
#include <cstdint>
#include <optional>
#include <vector>

#include <wx/string.h>

#include "Object/kbObjectWithPropertiesPool.h"

class tsUniverse;

struct tsUniverseSourceEntry
{
    wxString label;
    bool checked = false;
    tsUniverse* universe = nullptr;
    /// The sender record chosen by this entry (by its address), or none for a universe entry.
    std::optional<std::uint32_t> sender;
    std::int32_t priority = -1;
};

class tsUniverseSourceMenu
{
public:
    static constexpr int FirstId = 6008;

    /// Entries for the universes of objects (other objects are skipped), in their order.
    static std::vector<tsUniverseSourceEntry> Build(const kbObjectWithPropertiesPool& objects,
                                                    const tsUniverse* current,
                                                    std::optional<std::uint32_t> chosenSender);
    /// Button 2's label after choosing entry.
    static wxString SourceLabel(const tsUniverseSourceEntry& entry);
};
