#include "ImportFile/tsImportMVR.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>
#include <wx/zipstrm.h>

#include "Dialog/kbMessageSink.h"
#include "FixtureLibrary/kbLibFixture.h"
#include "ImportFile/tsImportCSV.h"
#include "ImportFile/tsImportRun.h"
#include "Object/kbObject.h"
#include "Object/kbPool.h"
#include "Object/kbPoolTypeIndex.h"
#include "Object/kbStringProperty.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Fixtures/tsFixtureLibrary.h"
#include "TessraObjects/Fixtures/tsIdAllocator.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "TessraObjects/Universes/tsUniverseAddress.h"

namespace
{
// Names are wide literals: a narrow one is converted into a new string at every comparison,
// which a scene of 100,000 fixtures makes millions of.
const wxXmlNode* MvrChild(const wxXmlNode* element, const wchar_t* name)
{
    for (const wxXmlNode* c = element != nullptr ? element->GetChildren() : nullptr; c != nullptr;
         c = c->GetNext())
    {
        if (c->GetType() == wxXML_ELEMENT_NODE && c->GetName() == name)
        {
            return c;
        }
    }
    return nullptr;
}

// The content of an element's first child, as the scene writes its values.
wxString MvrText(const wxXmlNode* element)
{
    const wxXmlNode* first = element != nullptr ? element->GetChildren() : nullptr;
    if (first == nullptr)
    {
        return wxString();
    }
    return first->GetType() == wxXML_ELEMENT_NODE ? wxString() : first->GetContent();
}

// Group objects nest without a bound in the format; a hostile file must not exhaust the stack.
constexpr int kMaxGroupDepth = 64;

void WalkChildList(const wxXmlNode* childList, std::vector<const wxXmlNode*>& out, int depth)
{
    if (depth > kMaxGroupDepth)
    {
        return;
    }
    for (const wxXmlNode* c = childList->GetChildren(); c != nullptr; c = c->GetNext())
    {
        if (c->GetType() != wxXML_ELEMENT_NODE)
        {
            continue;
        }
        if (c->GetName() == L"Fixture")
        {
            out.push_back(c);
        }
        else if (c->GetName() == L"GroupObject")
        {
            for (const wxXmlNode* g = c->GetChildren(); g != nullptr; g = g->GetNext())
            {
                if (g->GetType() == wxXML_ELEMENT_NODE && g->GetName() == L"ChildList")
                {
                    WalkChildList(g, out, depth + 1);
                }
            }
        }
    }
}

// Only a number written whole counts (blanks around it allowed), in the C locale.
bool WholeNumber(wxString text, double& value)
{
    text.Trim(true).Trim(false);
    const std::string s(text.utf8_str());
    if (s.empty())
    {
        return false;
    }
    const char* begin = s.data();
    if (*begin == '+')
    {
        ++begin;
    }
    const auto [end, error] = std::from_chars(begin, s.data() + s.size(), value);
    return error == std::errc() && end == s.data() + s.size();
}

long WholeInteger(const wxString& text)
{
    double v = 0;
    // A number past long's range ("1e50") is no ID or address either; casting it would be
    // undefined.
    constexpr double limit = 9.0e18;
    if (!WholeNumber(text, v) || !(v > -limit && v < limit) ||
        v != static_cast<double>(static_cast<long>(v)))
    {
        return -1;
    }
    return static_cast<long>(v);
}

void SetTextProperty(kbObjectWithProperties* object, const char* label, const wxString& value)
{
    if (auto* property = dynamic_cast<kbStringProperty*>(object->FindPropertyByLabel(label)))
    {
        property->SetValue(value);
    }
}

wxString TextProperty(const kbObjectWithProperties* object, const char* label)
{
    const auto* property =
        dynamic_cast<const kbStringProperty*>(object->FindPropertyByLabel(label));
    return property != nullptr ? property->GetValue() : wxString();
}

// The archive's member names in archive order; it was checked by the unpacker before.
wxArrayString MemberNames(const wxString& archive)
{
    wxArrayString names;
    wxLogNull quiet;
    wxFFileInputStream file(archive);
    if (!file.IsOk())
    {
        return names;
    }
    wxZipInputStream zip(file);
    for (std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry()); entry != nullptr;
         entry.reset(zip.GetNextEntry()))
    {
        if (!entry->IsDir())
        {
            names.Add(entry->GetInternalName());
        }
    }
    return names;
}

bool ReadWholeFile(const wxString& path, std::string& bytes)
{
    wxLogNull quiet;
    wxFFile file(path, "rb");
    if (!file.IsOpened())
    {
        return false;
    }
    const wxFileOffset length = file.Length();
    if (length < 0)
    {
        return false;
    }
    bytes.resize(static_cast<size_t>(length));
    return length == 0 || file.Read(bytes.data(), bytes.size()) == bytes.size();
}

bool ParseXml(const std::string& bytes, wxXmlDocument& document)
{
    wxLogNull quiet;
    wxMemoryInputStream in(bytes.data(), bytes.size());
    return document.Load(in, "UTF-8") && document.GetRoot() != nullptr;
}
} // namespace

tsImportMVR::tsImportMVR(const wxString& patchPath, const wxString& adjustmentPath)
    : m_PatchPath(patchPath), m_AdjustmentPath(adjustmentPath)
{
    tsAdjustment read;
    if (tsAdjustmentFile::ReadForImport(m_AdjustmentPath, tsImportKind::Mvr, read))
    {
        m_Aliases = read.fixtureAliases;
        m_IdMap = read.fixtureIds;
    }
}

wxString tsImportMVR::MakeFixtureKey(const wxXmlNode* fixture)
{
    wxString gdtfFile;
    wxString mode;
    KeyParts(fixture, gdtfFile, mode);
    return gdtfFile + " [" + mode + "]";
}

bool tsImportMVR::KeyParts(const wxXmlNode* fixture, wxString& gdtfFile, wxString& mode)
{
    gdtfFile = MvrText(MvrChild(fixture, L"GDTFSpec"));
    mode = MvrText(MvrChild(fixture, L"GDTFMode"));
    if (gdtfFile.empty())
    {
        gdtfFile = fixture->GetAttribute("name", wxString());
        return false;
    }
    if (!gdtfFile.EndsWith(".gdtf"))
    {
        gdtfFile += ".gdtf";
    }
    return true;
}

std::size_t tsImportMVR::CountFixtureElements(std::string_view bytes)
{
    constexpr std::string_view tag = "<Fixture";
    std::size_t count = 0;
    for (std::size_t at = bytes.find(tag); at != std::string_view::npos;
         at = bytes.find(tag, at + tag.size()))
    {
        const std::size_t next = at + tag.size();
        const char c = next < bytes.size() ? bytes[next] : '\0';
        count += c == ' ' || c == '>' || c == '/' || c == '\t' || c == '\r' || c == '\n' ? 1 : 0;
    }
    return count;
}

wxString tsImportMVR::TooManyFixtures()
{
    return wxString::Format("it holds more than %zu fixtures, more than a show can hold.",
                            MaxSceneFixtures);
}

std::vector<const wxXmlNode*> tsImportMVR::SceneFixtures(const wxXmlNode* root)
{
    std::vector<const wxXmlNode*> out;
    if (root == nullptr || root->GetName() != "GeneralSceneDescription")
    {
        return out;
    }
    const wxXmlNode* layers = MvrChild(MvrChild(root, L"Scene"), L"Layers");
    for (const wxXmlNode* layer = layers != nullptr ? layers->GetChildren() : nullptr;
         layer != nullptr; layer = layer->GetNext())
    {
        if (layer->GetType() != wxXML_ELEMENT_NODE || layer->GetName() != "Layer")
        {
            continue;
        }
        if (const wxXmlNode* list = MvrChild(layer, L"ChildList"))
        {
            WalkChildList(list, out, 0);
        }
    }
    return out;
}

long tsImportMVR::ParseAddress(const wxString& text)
{
    const int dot = text.Find('.');
    if (dot == wxNOT_FOUND)
    {
        const long absolute = WholeInteger(text);
        return absolute > 0 ? absolute : 0;
    }
    const long universe = WholeInteger(text.Left(static_cast<size_t>(dot)));
    const long address = WholeInteger(text.Mid(static_cast<size_t>(dot) + 1));
    // Past this many universes no type numbers them, and the product stays within long.
    if (universe < 1 || universe > 64000 || address < 1 || address > 512)
    {
        return 0;
    }
    return (universe - 1) * 512 + address;
}

void tsImportMVR::ReadMatrix(const wxString& text, tsMvrFixture& into)
{
    wxString triple = text;
    const int open = triple.Find('{', true);
    if (open != wxNOT_FOUND)
    {
        triple = triple.Mid(static_cast<size_t>(open) + 1);
    }
    const int close = triple.Find('}', true);
    triple = close == wxNOT_FOUND ? wxString() : triple.Left(static_cast<size_t>(close));
    const int comma = triple.Find(',');
    const wxString xText = comma == wxNOT_FOUND ? triple : triple.Left(static_cast<size_t>(comma));
    const wxString rest =
        comma == wxNOT_FOUND ? wxString() : triple.Mid(static_cast<size_t>(comma) + 1);
    const int second = rest.Find(',');
    const wxString yText = second == wxNOT_FOUND ? rest : rest.Left(static_cast<size_t>(second));
    double v = 0;
    if (WholeNumber(xText, v))
    {
        into.hasX = true;
        into.x = v / 10.0;
    }
    if (WholeNumber(yText, v))
    {
        into.hasY = true;
        // Adding 0 turns the -0 of a y of 0 into 0, which the show file writes as 0.00.
        into.y = -(v / 10.0) + 0.0;
    }
}

tsMvrFixture tsImportMVR::ReadFixture(const wxXmlNode* fixture)
{
    tsMvrFixture out;
    out.uuid = fixture->GetAttribute("uuid", wxString());
    out.name = fixture->GetAttribute("name", wxString());
    out.gdtfNamed = KeyParts(fixture, out.gdtfFile, out.mode);
    out.key = out.gdtfFile + " [" + out.mode + "]";
    for (const wxXmlNode* c = fixture->GetChildren(); c != nullptr; c = c->GetNext())
    {
        if (c->GetType() != wxXML_ELEMENT_NODE)
        {
            continue;
        }
        const wxString& name = c->GetName();
        if (name == L"Matrix")
        {
            ReadMatrix(MvrText(c), out);
        }
        else if (name == L"FixtureID" || name == L"FixtureIDNumeric" || name == L"UnitNumber")
        {
            out.id = std::max(out.id, tsImportRun::LeadingNumber(MvrText(c)));
        }
        else if (name == L"Addresses")
        {
            for (const wxXmlNode* a = c->GetChildren(); a != nullptr; a = a->GetNext())
            {
                if (a->GetType() == wxXML_ELEMENT_NODE && a->HasAttribute("break") &&
                    a->GetAttribute("break") == "0")
                {
                    out.address = ParseAddress(MvrText(a));
                }
            }
        }
    }
    return out;
}

std::uint64_t tsImportMVR::UniverseKey(int type, int number)
{
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(type)) << 32) |
           static_cast<std::uint32_t>(number);
}

bool tsImportMVR::PatchToShowUniverse(tsFixture& fixture, long address, int universeType,
                                      const ShowUniverses& universes)
{
    if (universeType < 0 || universeType > 2)
    {
        return false;
    }
    // The universe and address MakePatchText writes, patched to the show's universe itself:
    // reading the text compares it with every universe's name first, which took minutes for
    // a scene of 100,000 fixtures over 4,700 universes.
    const long u = (address - 1) / 512;
    const int number = static_cast<int>(universeType == 1 ? u : u + 1);
    const auto universe = universes.find(UniverseKey(universeType, number));
    return universe != universes.end() &&
           fixture.GetPatch().PatchPartToUniverse(0, *universe->second,
                                                  wxString::Format("%ld", address - 512 * u));
}

wxString tsImportMVR::MakePatchText(long address, int universeType)
{
    const long u = (address - 1) / 512;
    const long a = address - 512 * u;
    // The universe in the patch field's own form, so Art-Net universe u reads back as u
    // whether its numbers show from 1 or in hexadecimal.
    const int number = static_cast<int>(universeType == 1 ? u : u + 1);
    switch (universeType)
    {
    case 0:
        return wxString::Format("s%d.%ld", number, a);
    case 1:
        return "a" + FormatUniverseNumber(1, number) + wxString::Format(".%ld", a);
    case 2:
        return wxString::Format("n%d.%ld", number, a);
    default:
        return wxString::Format("%d.%ld", number, a);
    }
}

bool tsImportMVR::LoadScene(const std::string& bytes, wxXmlDocument& document)
{
    if (ParseXml(bytes, document))
    {
        return true;
    }
    // A scene cut off after its last complete element reads once its tail is dropped; one
    // without a declaration of its own gets one, a second would not parse.
    const size_t last = bytes.rfind('>');
    if (last == std::string::npos)
    {
        return false;
    }
    std::string mended = bytes.substr(0, last + 1);
    if (mended.compare(0, 5, "<?xml") != 0)
    {
        mended = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n" + mended;
    }
    return mended.size() != bytes.size() && ParseXml(mended, document);
}

void tsImportMVR::CopyGdtfMembers(const wxString& folder, const wxArrayString& members)
{
    if (gFixtureLibrary == nullptr || gFixtureLibrary->GetLibraryPath().empty())
    {
        return;
    }
    const wxString originals =
        wxFileName(gFixtureLibrary->GetLibraryPath()).GetPath() + "/GDTF/OriginalFiles";
    if (!wxFileName::DirExists(originals))
    {
        wxFileName::Mkdir(originals, 0755, wxPATH_MKDIR_FULL);
    }
    for (const wxString& member : members)
    {
        // Only the member's base name reaches the library folder.
        wxString error;
        const wxString copy = gFixtureLibrary->CopyGdtfToLibrary(
            folder + "/" + member, wxFileName(member).GetFullName(), &error);
        if (copy.empty() && !error.empty())
        {
            // A full library folder: named once, the other members would fail alike.
            kbShowMessage("Could not copy the GDTF file into the fixture library.\n" + error,
                          "Error", wxOK | wxICON_ERROR);
            return;
        }
    }
}

void tsImportMVR::CollectFixtureTypes(const std::vector<tsMvrFixture>& fixtures)
{
    std::unordered_map<std::wstring, size_t> known;
    for (const tsMvrFixture& fixture : fixtures)
    {
        if (known.emplace(fixture.key.ToStdWstring(), m_FixtureKeys.size()).second)
        {
            m_FixtureKeys.Add(fixture.key);
            m_Targets.Add(wxString());
            m_KeySpecs.push_back({fixture.gdtfFile, fixture.mode, fixture.gdtfNamed});
        }
    }
}

int tsImportMVR::MatchImportedGdtf()
{
    int matched = 0;
    if (gFixtureLibrary == nullptr)
    {
        return matched;
    }
    for (size_t i = 0; i < m_FixtureKeys.size() && i < m_KeySpecs.size(); ++i)
    {
        const KeySpec& gdtfFile = m_KeySpecs[i];
        if (!m_Targets[i].empty() || !gdtfFile.named)
        {
            continue;
        }
        // Only the description of the very file the scene names, from this archive.
        const auto info = std::find_if(m_GdtfInfos.begin(), m_GdtfInfos.end(),
                                       [&](const kbGDTFFixtureInfo& candidate)
                                       { return candidate.fileName == gdtfFile.file; });
        if (info == m_GdtfInfos.end())
        {
            continue;
        }
        if (kbLibFixture* type = gFixtureLibrary->FindImportedGdtf(*info, gdtfFile.mode))
        {
            m_Targets[i] = type->GetManufacturer() + "?" + type->GetName() + "?" + type->GetMode();
            m_FixtureKeys[i] = tsImportRun::MatchPrefix() + m_FixtureKeys[i];
            ++matched;
        }
    }
    return matched;
}

void tsImportMVR::PickFixtureTypes()
{
    const tsImportPicker& picker = tsImportServices::Get().pickFixtures;
    // An empty picker would offer nothing to match.
    if (!picker || m_FixtureKeys.empty())
    {
        return;
    }
    const wxArrayString answer = picker(nullptr, "Pick Fixtures", m_FixtureKeys, m_Targets);
    if (answer.size() == m_FixtureKeys.size())
    {
        m_Targets = answer;
    }
}

kbLibFixture* tsImportMVR::FindLibraryFixture(const wxString& key) const
{
    const int at = m_FixtureKeys.Index(key);
    if (at == wxNOT_FOUND || gFixtureLibrary == nullptr)
    {
        return nullptr;
    }
    wxString manufacturer;
    wxString name;
    wxString mode;
    if (!tsImportRun::SplitFixtureTarget(m_Targets[static_cast<size_t>(at)], manufacturer, name,
                                         mode))
    {
        return nullptr;
    }
    return gFixtureLibrary->FindFixture(manufacturer, name, mode);
}

tsFixture* tsImportMVR::FindFixtureByUuid(const std::vector<tsFixture*>& candidates,
                                          const wxString& uuid)
{
    if (uuid.empty())
    {
        return nullptr;
    }
    for (tsFixture* fixture : candidates)
    {
        if (TextProperty(fixture, "MVR UID") == uuid)
        {
            return fixture;
        }
    }
    return nullptr;
}

void tsImportMVR::CreateFixtures(kbPool& showPool, const std::vector<tsMvrFixture>& reads,
                                 tsMvrReport& report, tsImportProgress* progress)
{
    kbPool* pool = &showPool;
    std::vector<tsFixture*> candidates = kbPoolObjectsOf<tsFixture>(pool);
    tsIdAllocator ids = tsIdAllocator::ForFixtures(pool);
    for (const tsMvrFixture& read : reads)
    {
        ids.Reserve(read.id);
    }
    const tsImportServices& services = tsImportServices::Get();
    const int universeType = gSettings.DefaultUniverseType.Get();
    // The show's universes by type and number, once for the run: the run adds none, and the
    // show's own index is rebuilt after every fixture the pool takes. First in list order.
    ShowUniverses universes;
    for (kbObjectWithProperties* object : tsUniverse::ShowUniverseList())
    {
        if (auto* universe = dynamic_cast<tsUniverse*>(object))
        {
            universes.emplace(
                UniverseKey(universe->GetUniverseType(), universe->GetUniverseNumber()), universe);
        }
    }
    // The window is served between fixtures, often enough that it never stalls.
    auto lastServed = std::chrono::steady_clock::now();
    const int total = static_cast<int>(reads.size());
    int done = 0;
    // A fixture is taken over by one element at most.
    std::unordered_set<const tsFixture*> takenFixtures;
    tsImportIdMap runMap;
    // The fixture an earlier run made of an element, through the adjustment file's IDs: only
    // one that still holds the ID, UID and name it was left with (not another show's fixture
    // of that ID, nor one renamed since). Indexed: a rig has thousands of fixtures.
    std::unordered_multimap<long, const tsImportIdMapping*> mapped;
    std::unordered_multimap<unsigned, tsFixture*> byId;
    for (const tsImportIdMapping& mapping : m_IdMap)
    {
        mapped.emplace(mapping.importId, &mapping);
    }
    for (tsFixture* fixture : m_IdMap.empty() ? std::vector<tsFixture*>() : candidates)
    {
        byId.emplace(fixture->GetId(), fixture);
    }
    auto findMapped = [&](const tsMvrFixture& read) -> tsFixture*
    {
        const auto [first, last] = mapped.equal_range(read.id);
        for (auto m = first; m != last; ++m)
        {
            const tsImportIdMapping& mapping = *m->second;
            if (mapping.uid != read.uuid || mapping.name != read.name)
            {
                continue;
            }
            const auto [from, to] = byId.equal_range(mapping.tessraId);
            for (auto f = from; f != to; ++f)
            {
                if (f->second->GetFixtureName() == read.name &&
                    TextProperty(f->second, "MVR UID") == read.uuid)
                {
                    return f->second;
                }
            }
        }
        return nullptr;
    };
    auto knownId = [&](const tsMvrFixture& read, unsigned own)
    {
        const auto [first, last] = mapped.equal_range(read.id);
        return std::any_of(first, last,
                           [&](const auto& m)
                           { return m.second->tessraId == own && m.second->uid == read.uuid; });
    };
    pool->BeginUpdate();
    for (const tsMvrFixture& read : reads)
    {
        if (progress != nullptr &&
            std::chrono::steady_clock::now() - lastServed > std::chrono::milliseconds(40))
        {
            if (!progress->Update(done, total, "Making fixtures"))
            {
                report.cancelled = true;
                break;
            }
            lastServed = std::chrono::steady_clock::now();
        }
        ++done;
        kbLibFixture* library = FindLibraryFixture(read.key);
        tsFixture* fixture = FindFixtureByUuid(candidates, read.uuid);
        if (fixture == nullptr || takenFixtures.count(fixture) != 0)
        {
            fixture = findMapped(read);
        }
        if (fixture != nullptr && !takenFixtures.insert(fixture).second)
        {
            fixture = nullptr;
        }
        const bool takenOver = fixture != nullptr;
        if (!takenOver && library == nullptr)
        {
            ++report.skipped;
            continue;
        }
        std::unique_ptr<tsFixture> made;
        if (!takenOver)
        {
            made = std::make_unique<tsFixture>();
            fixture = made.get();
            SetTextProperty(fixture, "MVR UID", read.uuid);
            fixture->SetFixtureName(read.name);
            if (services.placeNewObject)
            {
                services.placeNewObject(fixture);
            }
        }
        if (read.hasX || read.hasY)
        {
            fixture->SetPosition(
                read.hasX ? static_cast<float>(read.x) : static_cast<float>(fixture->GetX()),
                read.hasY ? static_cast<float>(read.y) : static_cast<float>(fixture->GetY()),
                false);
        }
        // A new fixture whose number is taken gets the next free one. One taken over keeps
        // the ID the show gave it: set by hand or by an earlier run, scenes, groups and tools
        // address it by that ID. One that differs from the scene's is named, unless the
        // adjustment file knew it already.
        if (takenOver)
        {
            const unsigned own = fixture->GetId();
            if (read.id >= 1 && own != static_cast<unsigned>(read.id) && !knownId(read, own))
            {
                report.keptIds.Add(
                    tsImportRun::KeptIdText(fixture->GetFixtureName(), own, read.id));
            }
        }
        else
        {
            tsImportRun::NumberNewFixture(ids, *fixture, read.id, report.renumbered);
        }
        // The file keeps the renumbered fixtures and those without a uuid to be found by.
        const bool keep = read.uuid.empty() || fixture->GetId() != static_cast<unsigned>(read.id);
        if (takenOver && keep)
        {
            runMap.push_back({read.id, fixture->GetId(), read.uuid, fixture->GetFixtureName()});
        }
        if (library == nullptr)
        {
            // A fixture found whose type is not matched keeps what the scene set, unpatched.
            ++report.updated;
            continue;
        }
        fixture->SetLibraryFixture(library);
        fixture->ApplyLibraryColour(library);
        if (read.address > 0 && !PatchToShowUniverse(*fixture, read.address, universeType, universes))
        {
            fixture->GetPatch().SetPatchTexts(MakePatchText(read.address, universeType), nullptr);
        }
        fixture->UpdatePatch();
        if (takenOver)
        {
            ++report.updated;
            continue;
        }
        // A fixture made here cannot be in the pool yet: no search for a copy of it.
        if (pool->Add(fixture, true, true))
        {
            made.release();
            ++report.made;
            if (keep)
            {
                runMap.push_back(
                    {read.id, fixture->GetId(), read.uuid, fixture->GetFixtureName()});
            }
        }
        else
        {
            ++report.skipped;
        }
    }
    // The pool's listeners at EndUpdate and the id map below hold the interface for a while:
    // the window is served just before each, whatever the last update was.
    if (progress != nullptr)
    {
        progress->UpdateNow(done, total, "Making fixtures");
    }
    pool->EndUpdate(false);
    if (progress != nullptr)
    {
        progress->UpdateNow(done, total, "Making fixtures");
    }
    // What this run did replaces what the file said of the same elements; entries of
    // elements this scene lacks stay for the next file of the rig.
    auto keyOf = [](const tsImportIdMapping& m)
    { return wxString::Format("%ld", m.importId).ToStdWstring() + L'\x1F' + m.uid.ToStdWstring() +
             L'\x1F' + m.name.ToStdWstring(); };
    std::unordered_set<std::wstring> ran;
    for (const tsImportIdMapping& now : runMap)
    {
        ran.insert(keyOf(now));
    }
    for (const tsImportIdMapping& old : m_IdMap)
    {
        if (ran.count(keyOf(old)) == 0)
        {
            runMap.push_back(old);
        }
    }
    m_IdMap = std::move(runMap);
}

tsMvrScene tsImportMVR::ReadArchive(const wxString& archive, const wxString& folder,
                                    const kbGDTFUnzipLimits& limits, const ReadProgress& progress)
{
    tsMvrScene scene;
    auto going = [&](int done, int total) { return !progress || progress(done, total); };
    wxString why;
    if (!kbGDTF::UnZipFile(archive, folder, &why, limits))
    {
        why.Replace("The GDTF file", "The archive");
        why.Replace("the GDTF file", "the archive");
        scene.message = why.empty() ? wxString("it is no zip archive.") : why;
        return scene;
    }
    if (!going(1, 4))
    {
        scene.cancelled = true;
        return scene;
    }
    std::string bytes;
    const wxString scenePath = folder + "/" + SceneName;
    wxXmlDocument document;
    if (!wxFileName::FileExists(scenePath) || !ReadWholeFile(scenePath, bytes))
    {
        scene.message = wxString("it holds no ") + SceneName + ".";
        return scene;
    }
    // Counted in the bytes before any parsing: a scene of more fixtures than a show holds is
    // refused at once, not after minutes of building its elements.
    if (CountFixtureElements(bytes) > MaxSceneFixtures)
    {
        scene.message = TooManyFixtures();
        return scene;
    }
    if (!LoadScene(bytes, document) || document.GetRoot()->GetName() != "GeneralSceneDescription")
    {
        scene.message = wxString(SceneName) + " is no scene description.";
        return scene;
    }
    for (const wxXmlNode* element : SceneFixtures(document.GetRoot()))
    {
        scene.fixtures.push_back(ReadFixture(element));
    }
    if (!going(2, 4))
    {
        scene.cancelled = true;
        return scene;
    }
    for (const wxString& member : MemberNames(archive))
    {
        const wxString path = folder + "/" + member;
        if (!member.EndsWith(".gdtf") || !wxFileName::FileExists(path))
        {
            continue;
        }
        kbGDTFFixtureInfo info;
        kbGDTF::ReadFixtureInfo(path, &info);
        info.fileName = member;
        scene.infos.push_back(std::move(info));
        scene.members.Add(member);
        if (!going(3, 4))
        {
            scene.cancelled = true;
            return scene;
        }
    }
    scene.read = true;
    return scene;
}

tsMvrScene tsImportMVR::ReadOffThread(const wxString& folder, tsImportProgress* progress)
{
    std::mutex lock;
    std::condition_variable woken;
    bool finished = false;
    std::atomic<int> done{0};
    std::atomic<int> total{4};
    std::atomic<bool> cancel{false};
    tsMvrScene scene;
    // The worker reads only files of its own and returns plain values: no pool, library
    // or window is touched off this thread.
    std::thread worker(
        [&]
        {
            tsMvrScene read = ReadArchive(m_PatchPath, folder, m_Limits,
                                          [&](int d, int t)
                                          {
                                              done = d;
                                              total = t;
                                              return !cancel.load();
                                          });
            const std::lock_guard<std::mutex> hold(lock);
            scene = std::move(read);
            finished = true;
            woken.notify_all();
        });
    {
        // The window is served at once and then every 40 ms until the worker is done.
        std::unique_lock<std::mutex> hold(lock);
        while (true)
        {
            if (progress != nullptr)
            {
                hold.unlock();
                if (!progress->Update(done.load(), total.load(), "Reading " + m_PatchPath))
                {
                    cancel = true;
                }
                hold.lock();
            }
            if (finished ||
                woken.wait_for(hold, std::chrono::milliseconds(40), [&] { return finished; }))
            {
                break;
            }
        }
    }
    worker.join();
    if (cancel.load())
    {
        scene.cancelled = true;
    }
    return scene;
}

tsMvrReport tsImportMVR::Import(kbPool& pool)
{
    tsMvrReport report;
    const tsImportServices& services = tsImportServices::Get();
    auto refuse = [&](const wxString& why)
    {
        report.message = "The file " + m_PatchPath + " is no readable MVR file: " + why;
        kbShowMessage(report.message, "Message", wxOK | wxCENTRE);
        if (services.log)
        {
            services.log(report.message);
        }
        return report;
    };
    auto openProgress = [&]
    {
        return services.openProgress ? services.openProgress("MVR Import")
                                     : std::unique_ptr<tsImportProgress>();
    };

    kbGDTFWorkFolder work;
    if (work.GetPath().empty())
    {
        return refuse("no work folder could be made.");
    }
    tsMvrScene scene;
    {
        const std::unique_ptr<tsImportProgress> progress = openProgress();
        scene = ReadOffThread(work.GetPath(), progress.get());
    }
    if (scene.cancelled)
    {
        report.cancelled = true;
        if (services.log)
        {
            services.log("MVR import of " + m_PatchPath + " cancelled.");
        }
        return report;
    }
    if (!scene.read)
    {
        return refuse(scene.message);
    }
    // Only a readable scene lets the archive's GDTF files into the library.
    CopyGdtfMembers(work.GetPath(), scene.members);
    m_GdtfInfos = std::move(scene.infos);
    report.read = true;
    if (scene.fixtures.size() > MaxSceneFixtures)
    {
        return refuse(TooManyFixtures());
    }
    CollectFixtureTypes(scene.fixtures);
    tsImportRun::ApplyImportAliases(m_FixtureKeys, m_Aliases, m_Targets);
    // A run whose every type is matched (by the adjustment file's aliases or by the library's
    // types from the same GDTF files) asks nothing, as the CSV and XML runs do.
    MatchImportedGdtf();
    if (std::any_of(m_Targets.begin(), m_Targets.end(),
                    [](const wxString& t) { return t.empty(); }))
    {
        PickFixtureTypes();
    }
    for (wxString& key : m_FixtureKeys)
    {
        key = tsImportRun::WithoutMatchPrefix(key);
    }
    {
        const std::unique_ptr<tsImportProgress> progress = openProgress();
        CreateFixtures(pool, scene.fixtures, report, progress.get());
    }
    // Nobody is asked where to keep a file that would hold nothing.
    if (!m_AdjustmentPath.empty() || !MakeAdjustment().fixtureAliases.empty() ||
        !report.renumbered.empty() || !report.keptIds.empty())
    {
        report.adjustmentPath = SaveAdjustmentFile();
    }
    if (services.log)
    {
        services.log(wxString::Format("MVR import: %d fixtures made, %d updated, %d skipped.",
                                      report.made, report.updated, report.skipped));
    }
    return report;
}

wxString tsImportMVR::SaveAdjustmentFile()
{
    return tsImportCSV::SaveAdjustment(nullptr, m_AdjustmentPath, MakeAdjustment(),
                                       tsImportKind::Mvr);
}

tsAdjustment tsImportMVR::MakeAdjustment() const
{
    tsAdjustment out;
    out.fixtureIds = m_IdMap;
    for (size_t i = 0; i < m_FixtureKeys.size() && i < m_Targets.size(); ++i)
    {
        if (!m_Targets[i].empty())
        {
            out.fixtureAliases.push_back(
                {tsImportRun::WithoutMatchPrefix(m_FixtureKeys[i]), m_Targets[i]});
        }
    }
    // Aliases of types this scene does not use stay for the next file from the same source.
    for (const tsImportAlias& alias : m_Aliases)
    {
        if (m_FixtureKeys.Index(alias.key) == wxNOT_FOUND &&
            std::find(out.fixtureAliases.begin(), out.fixtureAliases.end(), alias) ==
                out.fixtureAliases.end())
        {
            out.fixtureAliases.push_back(alias);
        }
    }
    return out;
}
