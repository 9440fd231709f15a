#pragma once
// The steps that the patch imports share: fixture keys, the match prefix, aliases applied
// to a key list and learnt back from a picker's answer, the target and patch texts, and the
// services a run asks of the program (the two pickers, the plan position of a new fixture,
// the log). User-interface thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "ImportFile/tsAdjustmentFile.h"
#include "TessraObjects/Fixtures/tsFixture.h"

class kbObjectWithProperties;
class tsIdAllocator;
class tsUniverse;
class wxWindow;

/// A picker's contract: keys and their targets in, one target per key out (whatever the
/// dialog returned). Keys with the match prefix are matched.
using tsImportPicker = std::function<wxArrayString(
    wxWindow* parent, const wxString& title, const wxArrayString& keys, const wxArrayString& targets)>;

/// A progress window of a long step; the interface is served in each Update. User-interface
/// thread only.
class tsImportProgress
{
public:
    virtual ~tsImportProgress() = default;
    /// Shows done of total; false once the user asked to cancel.
    virtual bool Update(int done, int total, const wxString& text) = 0;
    /// Update, served now even when the last update was a moment ago: before a stretch of
    /// work that cannot serve the interface.
    virtual bool UpdateNow(int done, int total, const wxString& text)
    {
        return Update(done, total, text);
    }
};

struct tsImportServices
{
    tsImportPicker pickFixtures;
    tsImportPicker pickUniverses;
    /// Gives a new fixture its start position on the plan view.
    std::function<void(kbObjectWithProperties*)> placeNewObject;
    /// One row of the program's log.
    std::function<void(const wxString&)> log;
    /// Runs the universe wizard over parent, offering count universes from the number first
    /// (as patch lists count them; 0: the next free ID); on OK its universes join the show as
    /// an import makes them (tsImportRun::MakeImportUniverses). The numbers it made none for,
    /// one line each; none after Cancel.
    std::function<wxArrayString(wxWindow* parent, int count, int first)> addUniverses;
    /// Opens a cancellable progress window with that title; it closes when destroyed.
    std::function<std::unique_ptr<tsImportProgress>(const wxString& title)> openProgress;
    /// Serves what must not wait for a long step (the web remote); a progress window calls
    /// it between its steps, as its own update serves only the window.
    std::function<void()> serveWhileBusy;

    /// The installed services (set by the main window; tests install their own).
    static tsImportServices& Get();
};

class kbLibFixture;

namespace tsImportRun
{
/// The two characters U+00C2 U+00A7 in front of a matched key.
const wxString& MatchPrefix();
bool HasMatchPrefix(const wxString& key);
wxString WithoutMatchPrefix(const wxString& key);

/// The manufacturer text, then "?" and the type and "?" and the mode where they differ from
/// the manufacturer text.
wxString MakeFixtureKey(const wxString& manufacturer, const wxString& type, const wxString& mode);

/// For every key, the first alias of that key gives its target and the key the match prefix.
void ApplyImportAliases(wxArrayString& keys, const tsImportAliasList& aliases,
                        wxArrayString& targets);

/// After a picker: every target that differs from the remembered one is learnt as the alias
/// of its key (without the prefix): existing aliases of the key are rewritten, else one is
/// appended.
void UpdateAliases(const wxArrayString& keys, const wxArrayString& targets,
                   const wxArrayString& remembered, tsImportAliasList& aliases);

/// "manufacturer?fixture?mode": the part before the first "?", the part between the first
/// and the last, and the part after the last, trimmed. False without a "?".
bool SplitFixtureTarget(const wxString& target, wxString& manufacturer, wxString& name,
                        wxString& mode);

/// The fixture types one run has met: their keys, the user's picks (parallel to the keys,
/// empty when not picked) and the library's answer for each fixture asked, so a run asks the
/// library once per type.
struct FixtureTypes
{
    wxArrayString& keys;
    wxArrayString& targets;
    std::unordered_map<std::wstring, size_t>& index;
    std::unordered_map<std::wstring, kbLibFixture*>& answers;
};
/// The library fixture of a type: through its pick when its key has one (an empty pick: none),
/// else by its own names. A type met for the first time that the library lacks joins the keys
/// without a pick, for the picker. keyIndex, when given: the index of the type's key, or
/// SIZE_MAX for a type the library names without one.
kbLibFixture* FindLibraryFixture(FixtureTypes types, const wxString& manufacturer,
                                 const wxString& type, const wxString& mode,
                                 size_t* keyIndex = nullptr);

/// The part names and sizes of each type a run makes fixtures of, worked out once per type:
/// a run makes thousands of fixtures of a few types.
class FixtureParts
{
public:
    const tsFixture::Parts& Of(const kbLibFixture* type);

private:
    std::unordered_map<const kbLibFixture*, tsFixture::Parts> m_Parts;
};

/// "-," for every part but the last, then the universe name, "." and the address.
wxString MakePatchText(const wxString& universeName, const wxString& address, int parts);

/// Gives a new fixture its ID: the one its file asks for when free, else the next free one,
/// named in renumbered (RenumberedText). Every run numbers its new fixtures through this.
void NumberNewFixture(tsIdAllocator& ids, tsFixture& fixture, long wanted,
                      wxArrayString& renumbered);

/// One renumbered fixture for an end message: the name in quotes, the ID asked and given.
wxString RenumberedText(const wxString& name, long asked, unsigned given);

/// The number an imported universe key names: the digits at its end, else one letter after its
/// last blank (a-z and A-Z: 1-26); -1 without.
int ImportedUniverseNumber(const wxString& key);
/// A universe's number as patch lists count universes: its ID, Art-Net's from 1.
int ImportNumberOf(const tsUniverse& universe);
/// The ID of a universe of type that imported number n stands for (Art-Net: n - 1).
long UniverseIdFor(int type, int n);
/// The show's universe whose ID imported number n names: of the DefaultUniverseType first,
/// else of any type; the first in the show's list order. Null when none has it.
tsUniverse* FindUniverseById(int n);
/// New universes of type for imported numbers (ascending, each once), each with the ID its
/// number names and the name the program gives universes ("5 sACN"), for the caller to add:
/// a number whose ID the show holds already (that universe serves it), or one the type does
/// not have, gets none, and a line in notes names it.
std::vector<std::unique_ptr<tsUniverse>> MakeImportUniverses(const std::vector<int>& numbers,
                                                             int type, wxArrayString& notes);
/// Each key's target as a show universe: of the universes with that name, the one whose
/// number the key names, else the first. Null for an empty target or an unknown name.
std::vector<tsUniverse*> ResolveUniverseTargets(const wxArrayString& keys,
                                                const wxArrayString& targets);
/// A line for every key that names a number and is patched to a universe of another number,
/// so that a match one universe off shows in the end message.
wxArrayString UniverseNumberNotes(const wxArrayString& keys,
                                  const std::vector<tsUniverse*>& universes);

/// What one import did, as its end message tells it.
struct EndCounts
{
    int made = 0;
    int updated = -1; ///< -1: the kind of import updates nothing, the line is left out
    int skipped = 0;
    wxString skippedWhy; ///< after "skipped: "
    int unpatched = 0;
    wxArrayString renumbered; ///< RenumberedText lines
    /// Fixtures taken over that keep the ID the show gave them (KeptIdText lines).
    wxArrayString keptIds;
    /// Further lines (universes patched to another number, rows left out), shown as they are.
    wxArrayString notes;
};
/// One fixture taken over that keeps its show ID against its file's.
wxString KeptIdText(const wxString& name, unsigned kept, long file);
/// The end message: title, then the counts, one line each; at most 20 renumbered (and kept)
/// fixtures are named, the rest counted; then the notes, at most 20.
wxString EndMessage(const wxString& title, const EndCounts& counts);
/// Shows the end message in a "Message" box (through the message sink) and logs it.
void ShowEndMessage(const wxString& title, const EndCounts& counts);

/// Removes non-digits at the front (or the end); empty when there is no digit.
wxString StripLeadingNonDigits(const wxString& text);
wxString StripTrailingNonDigits(const wxString& text);
/// The leading decimal number of text (after blanks and a sign), 0 when there is none.
long LeadingNumber(const wxString& text);
/// LeadingNumber(StripLeadingNonDigits(text)) without the copy: the number at the first digit.
long FirstNumber(const wxString& text);
} // namespace tsImportRun
