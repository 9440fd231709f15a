#include "TessraObjects/Patch/tsPatchCheck.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <wx/intl.h>

#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Patch/tsPatchProperty.h"
#include "TessraObjects/Universes/tsUniverse.h"

namespace
{
// The pattern's "%d" conversions filled with the numbers in order, as wxString::Format would
// (a wide printf each took most of a run over a large patch); a pattern with any other
// conversion goes to Format.
class IdMessage
{
public:
    explicit IdMessage(const wxString& pattern) : m_Pattern(pattern)
    {
        const std::wstring& text = pattern.ToStdWstring();
        for (std::size_t at = text.find(L'%'); at != std::wstring::npos;
             at = text.find(L'%', at + 2))
        {
            if (at + 1 >= text.size() || text[at + 1] != L'd')
            {
                m_Plain = false;
                return;
            }
            ++m_Conversions;
        }
    }
    /// True when the text tells every number apart: one conversion per number.
    bool Distinct(int numbers) const { return m_Plain && m_Conversions == numbers; }

    wxString operator()(std::int32_t a) const
    {
        return m_Plain && m_Conversions == 1 ? Fill({a}) : wxString::Format(m_Pattern, a);
    }
    wxString operator()(std::int32_t a, std::int32_t b) const
    {
        return m_Plain && m_Conversions == 2 ? Fill({a, b}) : wxString::Format(m_Pattern, a, b);
    }

private:
    wxString Fill(std::initializer_list<std::int32_t> numbers) const
    {
        const std::wstring& text = m_Pattern.ToStdWstring();
        std::wstring out;
        out.reserve(text.size() + 20);
        auto number = numbers.begin();
        std::size_t from = 0;
        for (std::size_t at = text.find(L'%'); at != std::wstring::npos; at = text.find(L'%', from))
        {
            out.append(text, from, at - from);
            out += std::to_wstring(*number++);
            from = at + 2;
        }
        out.append(text, from, std::wstring::npos);
        return wxString(out);
    }

    wxString m_Pattern;
    bool m_Plain = true;
    int m_Conversions = 0;
};
} // namespace

std::vector<wxString> tsPatchCheck::Run(const kbObjectWithPropertiesPool& objects,
                                        const kbObjectWithPropertiesPool& universes)
{
    // Each universe once by type and number, the first in list order winning as a walk of
    // the list would find it: a walk per part made the check quadratic.
    std::unordered_map<std::uint64_t, tsUniverse*> byKey;
    const auto key = [](int type, int number)
    { return (std::uint64_t(std::uint32_t(type)) << 32) | std::uint32_t(number); };
    for (kbObjectWithProperties* object : universes)
    {
        if (auto* universe = dynamic_cast<tsUniverse*>(object))
        {
            universe->ClearChannelFixtureIds();
            byKey.emplace(key(universe->GetUniverseType(), universe->GetUniverseNumber()),
                          universe);
        }
    }
    // Translated once: a run over a large patch formats thousands of messages.
    const IdMessage usedTwice(_("Warning: Fixture ID %d is used multiple times!"));
    const IdMessage exceeds(_("Fixture %d exceeds channel 512."));
    const IdMessage unpatched(_("Fixture %d is unpatched."));
    const IdMessage doubled(_("Fixture %d is double patched with Fixture %d"));
    std::vector<wxString> messages;
    std::unordered_set<std::int32_t> seenIds;
    // A pair that shares many channels is reported once: the pair is looked up on every
    // shared channel, its text formatted only the first time.
    std::unordered_set<std::uint64_t> pairs;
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
            messages.push_back(usedTwice(id));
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
                messages.push_back(exceeds(id));
                continue;
            }
            if (start < 1)
            {
                messages.push_back(unpatched(id));
                continue;
            }
            // A part on a node's port keeps the universe fields of an earlier universe patch.
            if (part->m_Mode != tsPatchProperty::PatchToUniverse)
            {
                continue;
            }
            // As FindInList: -1 in either field finds no universe.
            if (part->m_UniverseType == -1 || part->m_Universe == -1)
            {
                continue;
            }
            const auto found = byKey.find(key(part->m_UniverseType, part->m_Universe));
            if (found == byKey.end())
            {
                continue;
            }
            tsUniverse* universe = found->second;
            for (auto channel = static_cast<int>(start); channel <= last; ++channel)
            {
                const std::vector<std::int32_t>* ids = universe->AddChannelFixtureId(channel, id);
                if (ids == nullptr || ids->size() < 2)
                {
                    continue;
                }
                const std::int32_t first = ids->front();
                if (!pairs.insert(key(first, id)).second)
                {
                    continue;
                }
                // A new pair whose text is among the messages already (a translation may
                // leave a number out) is still not repeated.
                wxString text = doubled(first, id);
                if (doubled.Distinct(2) || overlaps.insert(text).second)
                {
                    messages.push_back(std::move(text));
                }
            }
        }
    }
    return messages;
}
