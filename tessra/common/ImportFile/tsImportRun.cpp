/*
 * Holds the steps that fixture imports share: keys for fixture types and universes are built or
 * read, aliases turn them into targets, and the targets are looked up in the library or the show.
 * ApplyImportAliases marks a matched key with a prefix, and later steps that need the bare key
 * strip it again. Universe numbers of a file count Art-Net from 1, so they are shifted by one
 * against the show's. Renumbered fixtures and universe remarks are gathered as text lines, which
 * EndMessage puts into the closing report.
 */
#include "ImportFile/tsImportRun.h"

#include <algorithm>
#include <climits>
#include <unordered_map>

#include "Dialog/kbMessageSink.h"
#include "ImportFile/tsPickUniverses.h"
#include "Settings/tsGlobals.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "TessraObjects/Universes/tsUniverseAddress.h"
#include "TessraObjects/Fixtures/tsFixtureLibrary.h"
#include "TessraObjects/Fixtures/tsIdAllocator.h"
#include "platform/HookSlot.h"

namespace
{
// Built at first use, so a hook slot that asks during static initialisation finds the object
// ready, whichever source file is initialised first.
tsImportServices& Installed()
{
    static tsImportServices services;
    return services;
}
const platform::HookSlot kPickFixturesSlot("tsImportServices.pickFixtures",
                                           [] { return bool(Installed().pickFixtures); });
const platform::HookSlot kPickUniversesSlot("tsImportServices.pickUniverses",
                                            [] { return bool(Installed().pickUniverses); });
const platform::HookSlot kPlaceSlot("tsImportServices.placeNewObject",
                                    [] { return bool(Installed().placeNewObject); });
const platform::HookSlot kLogSlot("tsImportServices.log", [] { return bool(Installed().log); });
const platform::HookSlot kAddUniversesSlot("tsImportServices.addUniverses",
                                           [] { return bool(Installed().addUniverses); });
const platform::HookSlot kProgressSlot("tsImportServices.openProgress",
                                       [] { return bool(Installed().openProgress); });
const platform::HookSlot kServeSlot("tsImportServices.serveWhileBusy",
                                    [] { return bool(Installed().serveWhileBusy); });

struct WxStringHash
{
    size_t operator()(const wxString& s) const { return std::hash<std::wstring>()(s.ToStdWstring()); }
};
} // namespace

tsImportServices& tsImportServices::Get()
{
    return Installed();
}

namespace tsImportRun
{
// Two characters that mark a key as matched. The mark is part of the key text, so it must come off
// before the key is compared with an alias or read for a number.
const wxString& MatchPrefix()
{
    static const wxString prefix = wxString(wxUniChar(0x00C2)) + wxUniChar(0x00A7);
    return prefix;
}

bool HasMatchPrefix(const wxString& key)
{
    return key.StartsWith(MatchPrefix());
}

wxString WithoutMatchPrefix(const wxString& key)
{
    return HasMatchPrefix(key) ? key.Mid(MatchPrefix().length()) : key;
}

// Joins the names with '?', leaving out a type or mode equal to the manufacturer: "Acme", "Spot",
// "Wide" give "Acme?Spot?Wide", while "Acme", "Acme", "Wide" give "Acme?Wide".
wxString MakeFixtureKey(const wxString& manufacturer, const wxString& type, const wxString& mode)
{
    // Made twice for every row of an import: wide separators, appended in place.
    wxString key;
    key.reserve(manufacturer.length() + type.length() + mode.length() + 2);
    key += manufacturer;
    if (type != manufacturer)
    {
        key += L'?';
        key += type;
    }
    if (mode != manufacturer)
    {
        key += L'?';
        key += mode;
    }
    return key;
}

// Fills the target of each key that has an alias and marks that key as matched. Keys are compared
// as they stand, so one marked by an earlier call no longer equals its plain alias and keeps its
// target.
void ApplyImportAliases(wxArrayString& keys, const tsImportAliasList& aliases,
                        wxArrayString& targets)
{
    // The first alias of a key counts; one pass over the aliases, not one per key.
    std::unordered_map<wxString, const tsImportAlias*, WxStringHash> first;
    for (const tsImportAlias& alias : aliases)
    {
        first.emplace(alias.key, &alias);
    }
    // Keys and targets run in parallel by index; the places added here are empty, which means
    // unmatched.
    while (targets.size() < keys.size())
    {
        targets.Add(wxString());
    }
    for (size_t i = 0; i < keys.size(); ++i)
    {
        const auto found = first.find(keys[i]);
        if (found != first.end())
        {
            targets[i] = found->second->target;
            keys[i] = MatchPrefix() + keys[i];
        }
    }
}

// Carries changed targets back into the aliases. A target equal to its remembered one leaves them
// untouched, and one without a remembered entry is compared with empty text. A target that was
// cleared is stored as empty.
void UpdateAliases(const wxArrayString& keys, const wxArrayString& targets,
                   const wxArrayString& remembered, tsImportAliasList& aliases)
{
    for (size_t i = 0; i < targets.size() && i < keys.size(); ++i)
    {
        const wxString before = i < remembered.size() ? remembered[i] : wxString();
        if (targets[i] == before)
        {
            continue;
        }
        const wxString key = WithoutMatchPrefix(keys[i]);
        bool matched = false;
        for (tsImportAlias& alias : aliases)
        {
            // The loop goes on after a hit: each alias of this key gets the new target, so
            // duplicates in the list cannot disagree.
            if (alias.key == key)
            {
                alias.target = targets[i];
                matched = true;
            }
        }
        if (!matched)
        {
            aliases.push_back({key, targets[i]});
        }
    }
}

// Splits at the first and last '?': "Acme?Spot?Wide" gives Acme, Spot and Wide, and any '?'
// between those two stays in the name. With a single one, as in "Acme?Wide", the name is empty and
// Wide is the mode. Without one the outputs stay as they were, so FindLibraryFixture then searches
// by the file's own names.
bool SplitFixtureTarget(const wxString& target, wxString& manufacturer, wxString& name,
                        wxString& mode)
{
    const int first = target.Find('?');
    if (first == wxNOT_FOUND)
    {
        return false;
    }
    const int last = target.Find('?', true);
    manufacturer = target.Left(static_cast<size_t>(first));
    name = target.Mid(static_cast<size_t>(first) + 1,
                      last > first ? static_cast<size_t>(last - first - 1) : 0);
    mode = target.Mid(static_cast<size_t>(last) + 1);
    mode.Trim(true).Trim(false);
    return true;
}

// Each part before the last gets "-,", so the address lands on the last one: universe "2", address
// "101" and 3 parts give "-,-,2.101". With 1 part or fewer it is plain "2.101".
wxString MakePatchText(const wxString& universeName, const wxString& address, int parts)
{
    wxString text;
    for (int i = 1; i < parts; ++i)
    {
        text += L"-,";
    }
    text += universeName;
    text += L'.';
    text += address;
    return text;
}

// Only 0 to 9 count as digits, so a sign goes too: "Ch -12a" becomes "12a". Text without a digit
// becomes empty.
wxString StripLeadingNonDigits(const wxString& text)
{
    size_t i = 0;
    while (i < text.length() && (text[i] < '0' || text[i] > '9'))
    {
        ++i;
    }
    return text.Mid(i);
}

wxString StripTrailingNonDigits(const wxString& text)
{
    size_t n = text.length();
    while (n > 0 && (text[n - 1] < '0' || text[n - 1] > '9'))
    {
        --n;
    }
    return text.Left(n);
}

long LeadingNumber(const wxString& text)
{
    return tsAdjustmentFile::ParseLeadingInt(text);
}

// Reads the first run of digits: "Ch 12/3" gives 12, and text without digits gives 0. Clamping at
// each digit keeps value * 10 inside long long, however long the run is.
long FirstNumber(const wxString& text)
{
    size_t i = 0;
    while (i < text.length() && (text[i] < '0' || text[i] > '9'))
    {
        ++i;
    }
    // Clamped as LeadingNumber clamps.
    long long value = 0;
    for (; i < text.length() && text[i] >= '0' && text[i] <= '9'; ++i)
    {
        value =
            std::min<long long>(value * 10 + (static_cast<int>(text[i].GetValue()) - '0'), INT_MAX);
    }
    return static_cast<long>(value);
}
// Finds the library fixture of a file's type in two stages: a key already listed is replaced by
// its target, then the library is asked for the resulting names. A type neither listed nor in the
// library is listed with an empty target. keyIndex, when given, receives the key's place in the
// list, or SIZE_MAX when the library knew an unlisted type directly.
kbLibFixture* FindLibraryFixture(FixtureTypes types, const wxString& manufacturer,
                                 const wxString& type, const wxString& mode, size_t* keyIndex)
{
    if (keyIndex != nullptr)
    {
        *keyIndex = SIZE_MAX;
    }
    const wxString key = MakeFixtureKey(manufacturer, type, mode);
    wxString libManufacturer = manufacturer;
    wxString libName = type;
    wxString libMode = mode;
    const auto found = types.index.find(key.ToStdWstring());
    if (found != types.index.end())
    {
        if (keyIndex != nullptr)
        {
            *keyIndex = found->second;
        }
        const wxString target =
            found->second < types.targets.size() ? types.targets[found->second] : wxString();
        // Listed without a target means unmatched, so further rows of the same type end here
        // without a library search.
        if (target.empty())
        {
            return nullptr;
        }
        SplitFixtureTarget(target, libManufacturer, libName, libMode);
    }
    // One library question per fixture type and run: a miss reads the library's files again.
    std::wstring asked;
    asked.reserve(libManufacturer.length() + libName.length() + libMode.length() + 2);
    // The separator keeps different triples apart: without it "AB", "C" and "A", "BC" would share
    // one answer.
    asked.append(libManufacturer.ToStdWstring()).append(1, L'\x1F');
    asked.append(libName.ToStdWstring()).append(1, L'\x1F').append(libMode.ToStdWstring());
    auto known = types.answers.find(asked);
    if (known == types.answers.end())
    {
        kbLibFixture* answer = gFixtureLibrary != nullptr
                                   ? gFixtureLibrary->FindFixture(libManufacturer, libName, libMode)
                                   : nullptr;
        known = types.answers.emplace(asked, answer).first;
    }
    if (known->second == nullptr && found == types.index.end())
    {
        // The size before the Add below is the place the new key will take; index, keys and
        // targets have to grow together.
        if (keyIndex != nullptr)
        {
            *keyIndex = types.keys.size();
        }
        types.index.emplace(key.ToStdWstring(), types.keys.size());
        types.keys.Add(key);
        types.targets.Add(wxString());
    }
    return known->second;
}

const tsFixture::Parts& FixtureParts::Of(const kbLibFixture* type)
{
    auto known = m_Parts.find(type);
    if (known == m_Parts.end())
    {
        known = m_Parts.emplace(type, tsFixture::PartsOf(type)).first;
    }
    return known->second;
}
} // namespace tsImportRun

// The fixture's name must be set before this call, as the renumbering text quotes it.
// LastRenumbered is asked straight after Assign, before another fixture gets its ID.
void tsImportRun::NumberNewFixture(tsIdAllocator& ids, tsFixture& fixture, long wanted,
                                   wxArrayString& renumbered)
{
    fixture.SetId(ids.Assign(wanted));
    if (ids.LastRenumbered())
    {
        renumbered.Add(RenumberedText(fixture.GetFixtureName(), wanted, fixture.GetId()));
    }
}

// A number is tried first, and a letter only if that gives -1; callers treat -1 as no number.
int tsImportRun::ImportedUniverseNumber(const wxString& key)
{
    const wxString text = WithoutMatchPrefix(key);
    const int n = tsPickUniverses::ParseUniverseNumber(text);
    return n != -1 ? n : tsPickUniverses::ParseUniverseLetter(text);
}

int tsImportRun::ImportNumberOf(const tsUniverse& universe)
{
    const int number = universe.GetUniverseNumber();
    return universe.GetUniverseType() == tsUniverseTypes::ArtNet ? number + 1 : number;
}

// The reverse of ImportNumberOf: file number 1 is Art-Net universe 0. File number 0 becomes -1 for
// Art-Net, so the range has to be checked before the result is used.
long tsImportRun::UniverseIdFor(int type, int n)
{
    return type == tsUniverseTypes::ArtNet ? static_cast<long>(n) - 1 : n;
}

// Several universe types can answer to one number, for instance Art-Net 0 and sACN 1. A match of
// the default type wins as soon as it is met; otherwise the first match in show order is taken.
tsUniverse* tsImportRun::FindUniverseById(int n)
{
    if (n < 0)
    {
        return nullptr;
    }
    const int preferred = gSettings.DefaultUniverseType.Get();
    tsUniverse* other = nullptr;
    for (kbObjectWithProperties* object : tsUniverse::ShowUniverseList())
    {
        auto* universe = dynamic_cast<tsUniverse*>(object);
        if (universe == nullptr || ImportNumberOf(*universe) != n)
        {
            continue;
        }
        if (universe->GetUniverseType() == preferred)
        {
            return universe;
        }
        if (other == nullptr)
        {
            other = universe;
        }
    }
    return other;
}

// The caller owns the universes returned. A number can yield none, with a note saying why, so the
// result may be shorter than numbers and does not line up with it by index.
std::vector<std::unique_ptr<tsUniverse>>
tsImportRun::MakeImportUniverses(const std::vector<int>& numbers, int type, wxArrayString& notes)
{
    std::vector<std::unique_ptr<tsUniverse>> made;
    const wxString typeName =
        UniverseTypeName(type).empty() ? wxString::Format("type %d", type) : UniverseTypeName(type);
    for (const int n : numbers)
    {
        const long id = UniverseIdFor(type, n);
        // Checked while id is still signed: after the cast to uint32_t below, -1 would be a huge
        // number.
        if (!IsUniverseNumberInRange(type, id))
        {
            notes.Add(wxString::Format("No %s universe has the number %d: none was made for it.",
                                       typeName, n));
            continue;
        }
        // The show's own universe of that number serves: a second one would split the patch.
        if (const tsUniverse* held = tsUniverse::Find(static_cast<int>(id), type))
        {
            notes.Add(wxString::Format("Universe %d: the show has \"%s\" (%s) already; no "
                                       "second one was made.",
                                       n, held->GetName(),
                                       tsUniverseAddress::FormatName(type, static_cast<int>(id))));
            continue;
        }
        auto universe = std::make_unique<tsUniverse>();
        universe->SetUniverseType(type);
        universe->SetUniverseNumber(static_cast<std::uint32_t>(id));
        universe->SetName(tsUniverseAddress::FormatName(type, static_cast<int>(id)));
        made.push_back(std::move(universe));
    }
    return made;
}

// Gives one entry per key, null where the target is empty or no show universe bears that name.
// Names may repeat, so among equal names the one with the key's number wins: with two sACN
// universes called "Front", numbered 1 and 3, key "3" takes the second. Failing that, the first in
// show order serves.
std::vector<tsUniverse*> tsImportRun::ResolveUniverseTargets(const wxArrayString& keys,
                                                             const wxArrayString& targets)
{
    std::unordered_multimap<std::wstring, tsUniverse*> byName;
    std::vector<tsUniverse*> order;
    for (kbObjectWithProperties* object : tsUniverse::ShowUniverseList())
    {
        if (auto* universe = dynamic_cast<tsUniverse*>(object))
        {
            byName.emplace(universe->GetName().ToStdWstring(), universe);
            order.push_back(universe);
        }
    }
    // equal_range promises no show order among equal names, so each universe's place in the list
    // is kept to settle which comes first.
    std::unordered_map<const tsUniverse*, size_t> position;
    for (size_t i = 0; i < order.size(); ++i)
    {
        position.emplace(order[i], i);
    }
    std::vector<tsUniverse*> out(keys.size(), nullptr);
    for (size_t i = 0; i < keys.size() && i < targets.size(); ++i)
    {
        if (targets[i].empty())
        {
            continue;
        }
        const int n = ImportedUniverseNumber(keys[i]);
        const auto [from, to] = byName.equal_range(targets[i].ToStdWstring());
        tsUniverse* first = nullptr;
        tsUniverse* numbered = nullptr;
        for (auto at = from; at != to; ++at)
        {
            tsUniverse* u = at->second;
            if (first == nullptr || position[u] < position[first])
            {
                first = u;
            }
            if (n != -1 && ImportNumberOf(*u) == n &&
                (numbered == nullptr || position[u] < position[numbered]))
            {
                numbered = u;
            }
        }
        out[i] = numbered != nullptr ? numbered : first;
    }
    return out;
}

// Reports keys whose number differs from that of the universe they went to. Both lists run in
// parallel, as ResolveUniverseTargets returns them; a key without a number or a universe has
// nothing to compare and is passed over.
wxArrayString tsImportRun::UniverseNumberNotes(const wxArrayString& keys,
                                               const std::vector<tsUniverse*>& universes)
{
    wxArrayString notes;
    for (size_t i = 0; i < keys.size() && i < universes.size(); ++i)
    {
        const int n = ImportedUniverseNumber(keys[i]);
        const tsUniverse* u = universes[i];
        if (n == -1 || u == nullptr || ImportNumberOf(*u) == n)
        {
            continue;
        }
        notes.Add(wxString::Format(
            "Universe \"%s\" of the file is patched to \"%s\" (%s).", WithoutMatchPrefix(keys[i]),
            u->GetName(),
            tsUniverseAddress::FormatName(u->GetUniverseType(), u->GetUniverseNumber())));
    }
    return notes;
}

wxString tsImportRun::KeptIdText(const wxString& name, unsigned kept, long file)
{
    return wxString::Format("\"%s\": keeps ID %u set in the show (the file has %ld)", name, kept,
                            file);
}

wxString tsImportRun::RenumberedText(const wxString& name, long asked, unsigned given)
{
    return wxString::Format("\"%s\": ID %ld was taken, now %u", name, asked, given);
}

// A negative updated count leaves its line out, whereas 0 is reported. Long lists are cut: 23
// renumbered fixtures show 20 lines and then "and 3 more".
wxString tsImportRun::EndMessage(const wxString& title, const EndCounts& counts)
{
    constexpr size_t kNamed = 20;
    wxString text = title + "\n";
    text += wxString::Format("%d fixtures made\n", counts.made);
    if (counts.updated >= 0)
    {
        text += wxString::Format("%d fixtures updated\n", counts.updated);
    }
    text += wxString::Format("%zu fixtures renumbered\n", counts.renumbered.size());
    for (size_t i = 0; i < counts.renumbered.size() && i < kNamed; ++i)
    {
        text += "    " + counts.renumbered[i] + "\n";
    }
    if (counts.renumbered.size() > kNamed)
    {
        text += wxString::Format("    and %zu more\n", counts.renumbered.size() - kNamed);
    }
    if (!counts.keptIds.empty())
    {
        text +=
            wxString::Format("%zu fixtures keep the ID set in the show\n", counts.keptIds.size());
        for (size_t i = 0; i < counts.keptIds.size() && i < kNamed; ++i)
        {
            text += "    " + counts.keptIds[i] + "\n";
        }
        if (counts.keptIds.size() > kNamed)
        {
            text += wxString::Format("    and %zu more\n", counts.keptIds.size() - kNamed);
        }
    }
    text += wxString::Format("%d skipped", counts.skipped);
    if (counts.skipped > 0 && !counts.skippedWhy.empty())
    {
        text += ": " + counts.skippedWhy;
    }
    text += "\n";
    if (counts.unpatched > 0)
    {
        text += wxString::Format("%d fixtures left unpatched\n", counts.unpatched);
    }
    for (size_t i = 0; i < counts.notes.size() && i < kNamed; ++i)
    {
        text += counts.notes[i] + "\n";
    }
    if (counts.notes.size() > kNamed)
    {
        text += wxString::Format("and %zu more notes\n", counts.notes.size() - kNamed);
    }
    // Each block above ends its text with a newline, so the one character dropped is the final
    // line break.
    text.RemoveLast();
    return text;
}

// The report goes to the log, when one is installed, before it is shown; there it becomes a single
// line with " | " for each line break.
void tsImportRun::ShowEndMessage(const wxString& title, const EndCounts& counts)
{
    const wxString text = EndMessage(title, counts);
    if (const auto& log = tsImportServices::Get().log)
    {
        wxString line = text;
        line.Replace("\n", " | ");
        log(line);
    }
    kbShowMessage(text, "Message", wxOK | wxCENTRE);
}
