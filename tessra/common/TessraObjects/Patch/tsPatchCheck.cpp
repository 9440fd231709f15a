#include "TessraObjects/Patch/tsPatchCheck.h"

#include <cstdint>
#include <set>

#include <wx/intl.h>

#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Patch/tsPatchProperty.h"
#include "TessraObjects/Universes/tsUniverse.h"

std::vector<wxString> tsPatchCheck::Run(const kbObjectWithPropertiesPool& objects,
                                        const kbObjectWithPropertiesPool& universes)
{
    for (kbObjectWithProperties* object : universes)
    {
        if (auto* universe = dynamic_cast<tsUniverse*>(object))
        {
            universe->ClearChannelFixtureIds();
        }
    }
    std::vector<wxString> messages;
    std::set<std::int32_t> seenIds;
    // A pair that shares many channels is reported once.
    std::set<wxString> overlaps;
    for (kbObjectWithProperties* object : objects)
    {
        if (object == nullptr || object->GetClassInfo() != wxCLASSINFO(tsFixture))
        {
            continue;
        }
        const auto* fixture = static_cast<const tsFixture*>(object);
        const auto id = static_cast<std::int32_t>(fixture->GetId());
        if (!seenIds.insert(id).second)
        {
            messages.push_back(
                wxString::Format(_("Warning: Fixture ID %d is used multiple times!"), id));
        }
        for (const auto& part : fixture->GetPatch().GetParts())
        {
            // A part set to "-" keeps its last universe and address for a later re-patch.
            const std::int64_t start =
                part->m_Mode == tsPatchProperty::Unpatched ? -1 : part->m_Address;
            // Wide: an address read from a file may be anything.
            const std::int64_t last = start + part->m_Size - 1;
            if (last > tsUniverse::Channels)
            {
                messages.push_back(wxString::Format(_("Fixture %d exceeds channel 512."), id));
                continue;
            }
            if (start < 1)
            {
                messages.push_back(wxString::Format(_("Fixture %d is unpatched."), id));
                continue;
            }
            // A part on a node's port keeps the universe fields of an earlier universe patch.
            if (part->m_Mode != tsPatchProperty::PatchToUniverse)
            {
                continue;
            }
            tsUniverse* universe =
                tsUniverse::FindInList(universes, part->m_UniverseType, part->m_Universe);
            if (universe == nullptr)
            {
                continue;
            }
            for (auto channel = static_cast<int>(start); channel <= last; ++channel)
            {
                const std::vector<std::int32_t>* ids = universe->AddChannelFixtureId(channel, id);
                if (ids == nullptr || ids->size() < 2)
                {
                    continue;
                }
                wxString text = wxString::Format(_("Fixture %d is double patched with Fixture %d"),
                                                 ids->front(), id);
                if (overlaps.insert(text).second)
                {
                    messages.push_back(std::move(text));
                }
            }
        }
    }
    return messages;
}
