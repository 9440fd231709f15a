/*
 * Turns a pool of objects into labelled menu entries, and a chosen entry into button text. Build
 * copies each sender's address and priority into its entry, so SourceLabel needs no second look at
 * the sender list. The universe pointers are borrowed, so entries must not be used after their
 * universes are gone.
 */
#include "Canvas/tsUniverseSourceMenu.h"

#include "TessraObjects/NetworkItems/tsNetworkItemTexts.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "TessraObjects/Universes/tsUniverseAddress.h"

namespace
{
constexpr int kSacn = 0;
}

std::vector<tsUniverseSourceEntry>
tsUniverseSourceMenu::Build(const kbObjectWithPropertiesPool& objects, const tsUniverse* current,
                            std::optional<std::uint32_t> chosenSender)
{
    std::vector<tsUniverseSourceEntry> entries;
    for (kbObjectWithProperties* object : objects)
    {
        auto* universe = dynamic_cast<tsUniverse*>(object);
        if (universe == nullptr)
        {
            continue;
        }
        const int type = universe->GetUniverseType();
        const wxString number =
            FormatUniverseNumber(type, static_cast<int>(universe->GetUniverseNumber()));
        const std::vector<tsUniverseSender> senders = universe->GetSenders();
        // With one sender or none the entry's sender stays empty, and SourceLabel then shows the
        // name alone.
        if (senders.size() < 2)
        {
            tsUniverseSourceEntry entry;
            entry.label = number + ": " + universe->GetName();
            entry.checked = universe == current;
            entry.universe = universe;
            entries.push_back(entry);
            continue;
        }
        for (const tsUniverseSender& sender : senders)
        {
            tsUniverseSourceEntry entry;
            entry.universe = universe;
            entry.sender = sender.address;
            entry.priority = sender.priority;
            entry.label = number;
            // Here the priority appears twice: number "5" at priority 100 gives "5-100: Name,
            // address, Priority 100".
            if (type == kSacn)
            {
                entry.label += wxString::Format("-%d", sender.priority);
            }
            entry.label += ": " + universe->GetName() + ", " + FormatIpAddress(sender.address);
            if (type == kSacn)
            {
                entry.label += wxString::Format(", Priority %d", sender.priority);
            }
            // An empty chosenSender equals no address, so no sender entry is ticked until one has
            // been chosen.
            entry.checked = universe == current && chosenSender == sender.address;
            entries.push_back(entry);
        }
    }
    return entries;
}

wxString tsUniverseSourceMenu::SourceLabel(const tsUniverseSourceEntry& entry)
{
    if (entry.universe == nullptr)
    {
        return "Source: -";
    }
    wxString label = "Source: " + entry.universe->GetName();
    if (entry.sender)
    {
        // Priority 100 gives "Source: Name, 100"; other universe types show the sender's address
        // instead.
        if (entry.universe->GetUniverseType() == kSacn)
        {
            label += wxString::Format(", %d", entry.priority);
        }
        else
        {
            label += ", " + FormatIpAddress(*entry.sender);
        }
    }
    return label;
}
