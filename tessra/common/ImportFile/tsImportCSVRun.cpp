// The CSV import run: tsImportCSV's keys, lookups and the making of the fixtures.
#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <wx/intl.h>

#include "Canvas/kbBaseCanvas.h"
#include "FixtureLibrary/kbLibFixture.h"
#include "ImportFile/tsImportCSV.h"
#include "ImportFile/tsImportProgressWindow.h"
#include "ImportFile/tsImportRun.h"
#include "Object/kbPool.h"
#include "Object/kbPropertyNames.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Fixtures/tsFixtureLibrary.h"
#include "TessraObjects/Fixtures/tsIdAllocator.h"
#include "TessraObjects/Universes/tsUniverse.h"

namespace
{
wxArrayString RunPicker(const tsImportPicker& picker, wxWindow* parent, const wxString& title,
                        const wxArrayString& keys, const wxArrayString& targets)
{
    // Nothing to ask when the aliases matched every key already.
    const bool allMatched = std::all_of(keys.begin(), keys.end(), &tsImportRun::HasMatchPrefix);
    if (!picker || keys.empty() || allMatched)
    {
        return targets;
    }
    wxArrayString answer = picker(parent, title, keys, targets);
    // A picker owes one target per key; anything else keeps what was there.
    return answer.size() == keys.size() ? answer : targets;
}
} // namespace

kbLibFixture* tsImportCSV::FindLibraryFixture(int row, size_t* keyIndex)
{
    return FindLibraryFixture(GetManufacturerText(row), GetTypeText(row), GetModeText(row),
                              keyIndex);
}

kbLibFixture* tsImportCSV::FindLibraryFixture(const wxString& manufacturer, const wxString& type,
                                              const wxString& mode, size_t* keyIndex)
{
    if (manufacturer.empty())
    {
        if (keyIndex != nullptr)
        {
            *keyIndex = SIZE_MAX;
        }
        return nullptr;
    }
    return tsImportRun::FindLibraryFixture(
        {m_FixtureKeys, m_FixtureTargets, m_FixtureIndex, m_LibraryAnswers}, manufacturer, type,
        mode, keyIndex);
}

wxArrayString tsImportCSV::CollectFixtureKeys()
{
    m_FixtureKeys.clear();
    m_FixtureIndex.clear();
    // The target list of a fresh import is empty; it stays parallel to the keys.
    m_FixtureTargets.clear();
    m_RowTypes.clear();
    // Rows of one type give the same answer: each manufacturer, type and mode is looked up once.
    std::unordered_map<std::wstring, RowType> seen;
    std::wstring names;
    wxString manufacturerHold;
    wxString typeHold;
    wxString modeHold;
    for (int r = GetFirstImportRow(); r < GetEndImportRow(); ++r)
    {
        // A row whose quote stayed open is left out: its type would be one odd cell.
        if (m_Table.HasOpenQuote(r))
        {
            m_RowTypes.emplace_back();
            continue;
        }
        const wxString& manufacturer = FieldText(tsCsvField::Manufacturer, r, manufacturerHold);
        const wxString& typeText = FieldText(tsCsvField::Type, r, typeHold);
        const wxString& modeText = FieldText(tsCsvField::Mode, r, modeHold);
        names.assign(manufacturer.wc_str()).append(1, L'\x1F');
        names.append(typeText.wc_str()).append(1, L'\x1F').append(modeText.wc_str());
        const auto [known, added] = seen.try_emplace(names);
        if (added)
        {
            known->second.named =
                FindLibraryFixture(manufacturer, typeText, modeText, &known->second.key);
        }
        m_RowTypes.push_back(known->second);
    }
    return m_FixtureKeys;
}

wxArrayString tsImportCSV::CollectUniverseKeys()
{
    m_UniverseKeys.clear();
    m_UniverseTargets.clear();
    m_UniverseIndex.clear();
    for (int r = GetFirstImportRow(); r < GetEndImportRow(); ++r)
    {
        if (m_Table.HasOpenQuote(r))
        {
            continue;
        }
        const wxString key = GetUniverseKey(r);
        if (!key.empty() && m_UniverseIndex.find(kbTextView(key)) == m_UniverseIndex.end())
        {
            m_UniverseIndex.emplace(key.ToStdWstring(), m_UniverseKeys.size());
            m_UniverseKeys.Add(key);
            m_UniverseTargets.Add(wxString());
        }
    }
    return m_UniverseKeys;
}

tsUniverse* tsImportCSV::FindUniverse(int row) const
{
    for (bool retry : {false, true})
    {
        const wxString text = GetUniverseText(row, retry);
        if (text.empty())
        {
            continue;
        }
        const auto found = m_UniverseIndex.find(kbTextView(text));
        if (found == m_UniverseIndex.end())
        {
            continue;
        }
        const size_t at = found->second;
        return tsImportRun::ResolveUniverseTargets(wxArrayString(1, m_UniverseKeys[at]),
                                                   wxArrayString(1, m_UniverseTargets[at]))
            .front();
    }
    return nullptr;
}

tsImportReport tsImportCSV::RunImport(kbPool& showPool)
{
    tsImportServices& services = tsImportServices::Get();
    wxWindow* parent = m_Parent.get();
    if (!m_Table.Problem().empty())
    {
        return {}; // refused at the load, with its message
    }

    // Fixture types: the library's misses, resolved by the aliases or the user.
    wxArrayString keys = CollectFixtureKeys();
    tsImportRun::ApplyImportAliases(keys, m_Adjust.fixtureAliases, m_FixtureTargets);
    const wxArrayString rememberedFixtures = m_FixtureTargets;
    m_FixtureTargets = RunPicker(services.pickFixtures, parent, "Pick Fixtures", keys, m_FixtureTargets);
    tsImportRun::UpdateAliases(keys, m_FixtureTargets, rememberedFixtures, m_Adjust.fixtureAliases);

    // Universes: only with both a Universe and an Address column.
    wxArrayString universeKeys = CollectUniverseKeys();
    tsImportRun::ApplyImportAliases(universeKeys, m_Adjust.universeAliases, m_UniverseTargets);
    const wxArrayString rememberedUniverses = m_UniverseTargets;
    m_UniverseTargets =
        RunPicker(services.pickUniverses, parent, "Pick Universes", universeKeys, m_UniverseTargets);
    tsImportRun::UpdateAliases(universeKeys, m_UniverseTargets, rememberedUniverses,
                               m_Adjust.universeAliases);

    SaveAdjustmentFile();

    tsImportReport report;
    kbPool* pool = &showPool;
    // Each key's universe once for the run: a name two universes share goes to the one of
    // the key's number.
    const std::vector<tsUniverse*> keyUniverses =
        tsImportRun::ResolveUniverseTargets(m_UniverseKeys, m_UniverseTargets);
    report.notes = tsImportRun::UniverseNumberNotes(m_UniverseKeys, keyUniverses);
    bool openQuoteInRun = false;
    for (int r = GetFirstImportRow(); r < GetEndImportRow() && !openQuoteInRun; ++r)
    {
        openQuoteInRun = m_Table.HasOpenQuote(r);
    }
    if (openQuoteInRun)
    {
        report.notes.Add(m_Table.OpenQuoteMessage());
    }
    auto lookUpUniverse = [&](int row) -> tsUniverse*
    {
        for (bool retry : {false, true})
        {
            const wxString text = GetUniverseText(row, retry);
            const auto key = m_UniverseIndex.find(kbTextView(text));
            if (text.empty() || key == m_UniverseIndex.end())
            {
                continue;
            }
            return key->second < keyUniverses.size() ? keyUniverses[key->second] : nullptr;
        }
        return nullptr;
    };
    // With one universe column a row's universe follows from that cell alone, and a plan
    // repeats few of them: each cell text is looked up once.
    const std::vector<int>& universeColumns = Columns(tsCsvField::Universe);
    std::unordered_map<std::wstring, tsUniverse*, kbTextViewHash, std::equal_to<>> universeByCell;
    auto universeOf = [&](int row) -> tsUniverse*
    {
        if (universeColumns.size() != 1)
        {
            return lookUpUniverse(row);
        }
        const std::wstring_view text = kbTextView(m_Table.GetCell(row, universeColumns.front()));
        const auto known = universeByCell.find(text);
        if (known != universeByCell.end())
        {
            return known->second;
        }
        tsUniverse* universe = lookUpUniverse(row);
        universeByCell.emplace(std::wstring(text), universe);
        return universe;
    };

    const bool hasX = !Columns(tsCsvField::XPos).empty();
    const bool hasY = !Columns(tsCsvField::YPos).empty();
    const bool hasId = !Columns(tsCsvField::Id).empty();
    // A row's type as collected: named by the library itself, or through its key's pick,
    // looked up once per key.
    std::vector<kbLibFixture*> picked(m_FixtureKeys.size(), nullptr);
    std::vector<bool> pickedKnown(m_FixtureKeys.size(), false);
    auto libraryOf = [&](int row) -> kbLibFixture*
    {
        const size_t at = static_cast<size_t>(row - GetFirstImportRow());
        if (at >= m_RowTypes.size())
        {
            return FindLibraryFixture(row);
        }
        const RowType& type = m_RowTypes[at];
        if (type.key >= picked.size())
        {
            return type.named;
        }
        if (!pickedKnown[type.key])
        {
            picked[type.key] = FindLibraryFixture(row);
            pickedKnown[type.key] = true;
        }
        return picked[type.key];
    };
    // The file's own IDs first, so that a renumbered row does not take one a later row asks for.
    tsIdAllocator ids = tsIdAllocator::ForFixtures(pool);
    for (int r = GetFirstImportRow(); r < GetEndImportRow(); ++r)
    {
        ids.Reserve(hasId ? tsImportRun::FirstNumber(GetIdText(r)) : m_Table.TextRowsBefore(r));
    }
    // The fixtures are pool objects: made on this thread, with the progress window kept
    // going between rows.
    tsImportProgressWindow progress(parent, _("Importing"), m_PatchPath);
    const std::size_t rowCount =
        static_cast<std::size_t>(std::max(0, GetEndImportRow() - GetFirstImportRow()));
    pool->BeginUpdate();
    tsImportRun::FixtureParts parts;
    kbObjectWithPropertiesPool positioned;
    // Row texts are read in place; one that needs trimming or joining is made here.
    wxString textHold;
    for (int r = GetFirstImportRow(); r < GetEndImportRow(); ++r)
    {
        if (!progress.Step(static_cast<std::size_t>(r - GetFirstImportRow()), rowCount))
        {
            report.stopped = true;
            break;
        }
        if (m_Table.HasOpenQuote(r))
        {
            continue; // named in the notes
        }
        kbLibFixture* library = libraryOf(r);
        if (library == nullptr)
        {
            if (m_Table.RowHasText(r))
            {
                ++report.skipped;
            }
            continue;
        }
        auto* fixture = new tsFixture(library, parts.Of(library));
        fixture->ApplyLibraryColour(library);
        const wxString& name = FieldText(tsCsvField::Name, r, textHold, true);
        fixture->SetFixtureName(name.empty() ? library->GetName() : name);
        fixture->SetLocation(FieldText(tsCsvField::Location, r, textHold, true));
        fixture->SetInfo(FieldText(tsCsvField::Info, r, textHold, true));
        if (services.placeNewObject)
        {
            services.placeNewObject(fixture);
        }
        if (hasX || hasY)
        {
            const float x = hasX ? static_cast<float>(GetCellNumber(tsCsvField::XPos, r))
                                 : static_cast<float>(fixture->GetX());
            const float y = hasY ? static_cast<float>(GetCellNumber(tsCsvField::YPos, r))
                                 : static_cast<float>(fixture->GetY());
            fixture->SetPosition(x, y, false);
        }
        // Without an ID column the rows that hold text are counted, so a file with CR LF
        // line ends numbers its fixtures as one with LF ends does.
        const long id = hasId ? tsImportRun::FirstNumber(GetIdText(r)) : m_Table.TextRowsBefore(r);
        tsImportRun::NumberNewFixture(ids, *fixture, id, report.renumbered);
        if (tsUniverse* universe = universeOf(r))
        {
            // The last part at the row's address; the others stay unpatched.
            tsMultiPatchProperty& patch = fixture->GetPatch();
            patch.PatchPartToUniverse(patch.GetPartCount() - 1, *universe, GetAddressText(r));
        }
        fixture->UpdatePatch();
        // A fixture made here cannot be in the pool yet: no search for a copy of it.
        if (!pool->Add(fixture, true, true))
        {
            delete fixture;
            ++report.skipped;
            continue;
        }
        if (hasY)
        {
            positioned.push_back(fixture);
        }
        ++report.made;
        if (fixture->GetPatch().GetPartUniverse(fixture->GetPatch().GetPartCount() - 1) == nullptr)
        {
            ++report.unpatched;
        }
    }
    // The end of the run holds the interface for a while (the mirroring, the pool's listeners
    // at EndUpdate): the window is served just before each, whatever the last update was.
    progress.StepNow(rowCount, rowCount);
    // A plan whose y grows upward shows the right way up.
    if (!positioned.empty())
    {
        MirrorObjects(1, positioned);
        progress.StepNow(rowCount, rowCount);
    }
    pool->EndUpdate(false);
    if (services.log)
    {
        services.log(wxString::Format("CSV import: %d fixtures made, %d rows skipped, %d fixtures "
                                      "left unpatched.",
                                      report.made, report.skipped, report.unpatched));
        if (report.stopped)
        {
            services.log("CSV import stopped part-way: the rows after the last fixture made "
                         "were not imported.");
        }
    }
    return report;
}
