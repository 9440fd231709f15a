// The XML import run: the fixture element found from the learnt locations, one record per
// fixture element, then the picks, the adjustment file and the fixtures.
#include <algorithm>
#include <climits>

#include "Dialog/kbMessageSink.h"
#include "FixtureLibrary/kbLibFixture.h"
#include "ImportFile/tsImportRun.h"
#include "ImportFile/tsImportXML.h"
#include "Object/kbObject.h"
#include "Object/kbPool.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Fixtures/tsFixtureLibrary.h"
#include "TessraObjects/Fixtures/tsIdAllocator.h"
#include "TessraObjects/Universes/tsUniverse.h"

namespace
{
// A step counts as the fixture element only if the locations of these fields contain it.
// Manufacturer is left out because its first location supplies the steps to try, and Location
// because it may lie on a shallower level.
constexpr tsXmlField kElementFields[] = {tsXmlField::Id,      tsXmlField::Type,
                                         tsXmlField::Mode,    tsXmlField::Universe,
                                         tsXmlField::Address, tsXmlField::Name};

// Returns the picker's targets, or the given ones unchanged when there is no picker, no key, or no
// key left without the match prefix.
wxArrayString AskPicker(const tsImportPicker& picker, const wxString& title,
                        const wxArrayString& keys, const wxArrayString& targets)
{
    const bool allMatched = std::all_of(keys.begin(), keys.end(), &tsImportRun::HasMatchPrefix);
    if (!picker || keys.empty() || allMatched)
    {
        return targets;
    }
    wxArrayString answer = picker(nullptr, title, keys, targets);
    // Keys and targets are paired by index, so an answer of another length is dropped as a whole.
    return answer.size() == keys.size() ? answer : targets;
}
} // namespace

// How many steps shorter the first Location entry is than the shortest first entry of the other
// fields. With 3 steps for Location and 5 for the shortest of the others the result is 2; a
// Location just as deep or deeper gives 0. Anything but 0 keeps Location out of the records.
int tsImportXML::GetLocationLevelDifference() const
{
    const auto& location = GetLocations(tsXmlField::Location);
    if (location.empty())
    {
        return 0;
    }
    // Only the lists that hold a location count.
    size_t minimum = SIZE_MAX;
    for (tsXmlField f :
         {tsXmlField::Id, tsXmlField::Manufacturer, tsXmlField::Type, tsXmlField::Mode,
          tsXmlField::Universe, tsXmlField::Address, tsXmlField::Name})
    {
        const auto& list = GetLocations(f);
        if (!list.empty())
        {
            minimum = std::min(minimum, tsXmlPatchTree::Steps(list.front()).size());
        }
    }
    const size_t own = tsXmlPatchTree::Steps(location.front()).size();
    return minimum != SIZE_MAX && minimum > own ? static_cast<int>(minimum - own) : 0;
}

// Compares by name only, at whatever depth the step occurs in a location. One location without the
// step is enough to refuse it, while a field with no locations has no say.
bool tsImportXML::IsFixtureElementName(const wxString& step) const
{
    for (tsXmlField f : kElementFields)
    {
        for (const wxString& location : GetLocations(f))
        {
            if (tsXmlPatchTree::Steps(location).Index(step) == wxNOT_FOUND)
            {
                return false;
            }
        }
    }
    return true;
}

// Works out the element name, depth, prefix and cut locations that CollectFixtures and
// GetFieldValue read, so it has to succeed before either is used. A refusal shows a message and
// returns false.
bool tsImportXML::PrepareLocations()
{
    // The prefix test further down compares whole strings, so a blank before a location would put
    // it outside the fixture element.
    for (auto& list : m_Adjust.locations)
    {
        for (wxString& location : list)
        {
            location.Trim(true).Trim(false);
        }
    }
    const auto& manufacturer = GetLocations(tsXmlField::Manufacturer);
    if (manufacturer.empty())
    {
        kbShowMessage("At least the Manufacturer should be identified in the adjustment file. "
                      "Please update the adjustment file.",
                      "Message", wxOK | wxCENTRE);
        return false;
    }
    m_LevelDifference = GetLocationLevelDifference();
    const wxArrayString steps = tsXmlPatchTree::Steps(manufacturer.front());
    int depth = -1;
    // Searched from the deepest step upwards, so the innermost shared element wins. With
    // Manufacturer at ~Patch~Layer~Fixture~Maker and the other fields at ~Patch~Layer~Fixture~...,
    // Maker is refused and Fixture is taken, at depth 2.
    for (int i = static_cast<int>(steps.size()) - 1; i >= 0; --i)
    {
        if (IsFixtureElementName(steps[static_cast<size_t>(i)]))
        {
            depth = i;
            break;
        }
    }
    if (depth < 0)
    {
        kbShowMessage("Could not find the parent Node. Please update the adjustment file.",
                      "Message", wxOK | wxCENTRE);
        return false;
    }
    m_FixtureElementName = steps[static_cast<size_t>(depth)];
    m_FixtureElementDepth = depth;
    // The steps down to the fixture element itself, so the prefix always ends at that depth.
    m_LocationPrefix.clear();
    for (int i = 0; i <= depth; ++i)
    {
        m_LocationPrefix += "~" + steps[static_cast<size_t>(i)];
    }
    for (size_t f = 0; f < kXmlFieldCount; ++f)
    {
        // Cleared before the Location test, so that a skipped Location keeps no cuts from an
        // earlier call.
        m_Cut[f].clear();
        if (static_cast<tsXmlField>(f) == tsXmlField::Location && m_LevelDifference != 0)
        {
            continue;
        }
        for (const wxString& location : m_Adjust.locations[f])
        {
            // Only a location below the fixture element names anything in a record.
            const bool below =
                location == m_LocationPrefix || location.StartsWith(m_LocationPrefix + "~");
            // With the prefix ~Patch~Fixture, ~Patch~Fixture~Name is cut to the step Name.
            // ~Patch~FixtureGroup~Name is not below it, because the test asks for the separator
            // after the prefix.
            m_Cut[f].emplace_back(
                below ? tsXmlPatchTree::Steps(location.Mid(m_LocationPrefix.length()))
                      : wxArrayString(),
                below);
        }
    }
    return true;
}

// Joins the values of the field's locations in their learnt order, with one blank between them.
// Empty values are passed over, so "Wash", "" and "Basic" give "Wash Basic".
wxString tsImportXML::GetFieldValue(int node, tsXmlField field) const
{
    wxString joined;
    for (const auto& [steps, below] : m_Cut[static_cast<size_t>(field)])
    {
        const wxString value = below ? m_Model.Value(node, steps) : wxString();
        if (value.empty())
        {
            continue;
        }
        joined += (joined.empty() ? "" : " ") + value;
    }
    return joined;
}

// Starts at node 0 with depth 0, the same count as the step index that PrepareLocations stored as
// the element's depth.
void tsImportXML::CollectFixtures()
{
    m_Records.clear();
    if (!m_Model.Empty())
    {
        VisitItem(0, 0);
    }
}

// Goes down the tree until the name, the kind and the depth all fit. An element of the same name
// on another level makes no record, and nothing inside a fixture element is visited.
void tsImportXML::VisitItem(int node, int depth)
{
    const tsXmlTreeNode& item = m_Model.Node(node);
    if (item.kind == tsXmlItemKind::Element && item.name == m_FixtureElementName &&
        depth == m_FixtureElementDepth)
    {
        tsImportXMLFixture record;
        FillFixture(node, record);
        DebugPrint("New Import Fixture: " + record.Get(tsXmlField::Name) + "\n");
        m_Records.push_back(std::move(record));
        return;
    }
    // Deeper than the fixture element nothing can be one.
    if (depth >= m_FixtureElementDepth)
    {
        return;
    }
    for (const int child : item.children)
    {
        VisitItem(child, depth + 1);
    }
}

void tsImportXML::FillFixture(int node, tsImportXMLFixture& record)
{
    for (tsXmlField f :
         {tsXmlField::Id, tsXmlField::Manufacturer, tsXmlField::Type, tsXmlField::Mode,
          tsXmlField::Universe, tsXmlField::Address, tsXmlField::Name})
    {
        record.Get(f) = GetFieldValue(node, f);
    }
    if (m_LevelDifference == 0)
    {
        record.Get(tsXmlField::Location) = GetFieldValue(node, tsXmlField::Location);
    }
    // The result is not needed yet. The call enters the record's fixture in m_FixtureKeys and
    // m_FixtureTargets, which RunImport hands to the picker once all records are read.
    FindLibraryFixture(record);

    // One attribute for both: "1.5", "2-17", or an absolute channel.
    const auto& universes = GetLocations(tsXmlField::Universe);
    if (!universes.empty() && universes == GetLocations(tsXmlField::Address))
    {
        const wxString text = record.Get(tsXmlField::Universe);
        // A dot goes before a dash, and only the first one found splits the text: "2-17" becomes
        // universe "2" and address "17".
        int at = text.Find('.');
        if (at == wxNOT_FOUND)
        {
            at = text.Find('-');
        }
        if (at != wxNOT_FOUND)
        {
            record.Get(tsXmlField::Universe) = text.Left(static_cast<size_t>(at));
            record.Get(tsXmlField::Address) = text.Mid(static_cast<size_t>(at) + 1);
        }
        else
        {
            // Channels count from 1, hence the shift before dividing: 512 is address 512 of
            // Universe 1, 513 is address 1 of Universe 2, and 600 is address 88 of Universe 2.
            const long n = tsImportRun::LeadingNumber(text);
            record.Get(tsXmlField::Universe) = wxString::Format("Universe %ld", (n - 1) / 512 + 1);
            record.Get(tsXmlField::Address) = wxString::Format("%ld", (n - 1) % 512 + 1);
        }
    }
    // Read after the split above, so the key is the final universe name. The index stores the
    // position the name is about to get in m_UniverseKeys; a name seen before adds nothing, and an
    // empty one gets no key.
    const wxString universe = record.Get(tsXmlField::Universe);
    if (!universe.empty() &&
        m_UniverseIndex.emplace(universe.ToStdWstring(), m_UniverseKeys.size()).second)
    {
        m_UniverseKeys.Add(universe);
        m_UniverseTargets.Add(wxString());
    }
}

// Called twice for a record: while collecting, to gather the keys, and again in RunImport, when
// the targets hold the user's picks. Without a manufacturer there is no fixture, and the record is
// skipped.
kbLibFixture* tsImportXML::FindLibraryFixture(const tsImportXMLFixture& record)
{
    const wxString& manufacturer = record.Get(tsXmlField::Manufacturer);
    if (manufacturer.empty())
    {
        return nullptr;
    }
    return tsImportRun::FindLibraryFixture(
        {m_FixtureKeys, m_FixtureTargets, m_FixtureIndex, m_LibraryAnswers}, manufacturer,
        record.Get(tsXmlField::Type), record.Get(tsXmlField::Mode));
}

// Null for a record without a universe name, whose fixture then stays unpatched. Until RunImport
// has filled m_KeyUniverses, the one key is resolved by itself.
tsUniverse* tsImportXML::FindUniverse(const tsImportXMLFixture& record) const
{
    const auto found = m_UniverseIndex.find(record.Get(tsXmlField::Universe).ToStdWstring());
    if (found == m_UniverseIndex.end())
    {
        return nullptr;
    }
    const size_t at = found->second;
    if (at < m_KeyUniverses.size())
    {
        return m_KeyUniverses[at];
    }
    return tsImportRun::ResolveUniverseTargets(wxArrayString(1, m_UniverseKeys[at]),
                                               wxArrayString(1, m_UniverseTargets[at]))
        .front();
}

tsImportReport tsImportXML::RunImport(kbPool& showPool)
{
    tsImportReport report;
    if (!PrepareLocations())
    {
        return report;
    }
    // Keys, targets and index refer to each other by position, so they are emptied together before
    // CollectFixtures fills them again.
    m_FixtureKeys.clear();
    m_FixtureTargets.clear();
    m_FixtureIndex.clear();
    m_UniverseKeys.clear();
    m_UniverseTargets.clear();
    m_UniverseIndex.clear();
    m_KeyUniverses.clear();
    CollectFixtures();

    tsImportServices& services = tsImportServices::Get();
    // Aliases and picker work on a copy; m_FixtureKeys keeps the names as they were collected.
    wxArrayString keys = m_FixtureKeys;
    tsImportRun::ApplyImportAliases(keys, m_Adjust.fixtureAliases, m_FixtureTargets);
    // The targets as the aliases left them, so that UpdateAliases can compare them with what the
    // picker returned.
    const wxArrayString rememberedFixtures = m_FixtureTargets;
    m_FixtureTargets = AskPicker(services.pickFixtures, "Pick Fixtures", keys, m_FixtureTargets);
    tsImportRun::UpdateAliases(keys, m_FixtureTargets, rememberedFixtures, m_Adjust.fixtureAliases);

    wxArrayString universeKeys = m_UniverseKeys;
    tsImportRun::ApplyImportAliases(universeKeys, m_Adjust.universeAliases, m_UniverseTargets);
    const wxArrayString rememberedUniverses = m_UniverseTargets;
    m_UniverseTargets =
        AskPicker(services.pickUniverses, "Pick Universes", universeKeys, m_UniverseTargets);
    // Both alias lists have to be up to date before the file is saved, or this run's picks would
    // be missing from it.
    tsImportRun::UpdateAliases(universeKeys, m_UniverseTargets, rememberedUniverses,
                               m_Adjust.universeAliases);

    // The learnt locations were never changed, only their cut copies: the file gets them as
    // they were learnt.
    SaveAdjustmentFile();

    kbPool* pool = &showPool;
    // Each key's universe once for the run: a name two universes share goes to the one of
    // the key's number.
    m_KeyUniverses = tsImportRun::ResolveUniverseTargets(m_UniverseKeys, m_UniverseTargets);
    report.notes = tsImportRun::UniverseNumberNotes(m_UniverseKeys, m_KeyUniverses);
    tsIdAllocator ids = tsIdAllocator::ForFixtures(pool);
    // The numbers of all records are reserved before the first fixture gets one, so that a fixture
    // needing a new number does not take one a later record asks for.
    for (const tsImportXMLFixture& record : m_Records)
    {
        ids.Reserve(tsImportRun::FirstNumber(record.Get(tsXmlField::Id)));
    }
    // EndUpdate must follow in every case, so a record that fails leaves the loop body with
    // continue and never returns from here.
    pool->BeginUpdate();
    tsImportRun::FixtureParts parts;
    for (const tsImportXMLFixture& record : m_Records)
    {
        kbLibFixture* library = FindLibraryFixture(record);
        if (library == nullptr)
        {
            ++report.skipped;
            continue;
        }
        auto* fixture = new tsFixture(library, parts.Of(library));
        fixture->ApplyLibraryColour(library);
        const wxString& name = record.Get(tsXmlField::Name);
        fixture->SetFixtureName(name.empty() ? library->GetName() : name);
        fixture->SetLocation(record.Get(tsXmlField::Location));
        fixture->SetInfo(record.Get(tsXmlField::Info));
        if (services.placeNewObject)
        {
            services.placeNewObject(fixture);
        }
        tsImportRun::NumberNewFixture(ids, *fixture,
                                      tsImportRun::FirstNumber(record.Get(tsXmlField::Id)),
                                      report.renumbered);
        if (tsUniverse* universe = FindUniverse(record))
        {
            // The last part at the record's address; the others stay unpatched.
            tsMultiPatchProperty& patch = fixture->GetPatch();
            patch.PatchPartToUniverse(patch.GetPartCount() - 1, *universe,
                                      record.Get(tsXmlField::Address));
        }
        fixture->UpdatePatch();
        // The fixture belongs to this loop until the pool accepts it; after a refusal it has to be
        // deleted here.
        if (!pool->Add(fixture, true, false))
        {
            delete fixture;
            ++report.skipped;
            continue;
        }
        ++report.made;
        // Asks the patch itself and not FindUniverse, so a fixture whose address did not take is
        // counted too. Such fixtures are also part of the made count.
        if (fixture->GetPatch().GetPartUniverse(fixture->GetPatch().GetPartCount() - 1) == nullptr)
        {
            ++report.unpatched;
        }
    }
    pool->EndUpdate(false);
    if (services.log)
    {
        services.log(wxString::Format("XML import: %d fixtures made, %d records skipped, %d "
                                      "fixtures left unpatched.",
                                      report.made, report.skipped, report.unpatched));
    }
    return report;
}
