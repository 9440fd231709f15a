#include "Control/tsWebRemoteShow.h"

#include <algorithm>
#include <unordered_set>

#include "Object/kbPool.h"
#include "Object/kbPoolFilter.h"
#include "Object/kbProperty.h"
#include "Object/kbSortedPool.h"
#include "Settings/tsGlobals.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Fixtures/tsFixtureLibrary.h"
#include "TessraObjects/Fixtures/tsGroup.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Scenes/tsToolObject.h"
#include "TessraObjects/Universes/tsUniverse.h"

namespace
{
// A tool as the remote drives it: run with no parent window, so it never asks.
class ToolHandle final : public tsWebRemoteTool
{
public:
    ToolHandle(tsToolObject& tool, tsWebRemoteShow::Logger logger)
        : m_Tool(tool), m_Logger(std::move(logger))
    {
    }
    void AddLogMessage(const std::string& text) override
    {
        if (m_Logger)
        {
            m_Logger(wxString::FromUTF8(text.data(), text.size()), &m_Tool);
        }
    }
    bool IsIncludedInWebView() const override { return m_Tool.m_IncludeInWebView.GetValue(); }
    void Execute() override { m_Tool.Execute(nullptr); }

private:
    tsToolObject& m_Tool;
    tsWebRemoteShow::Logger m_Logger;
};

// The list columns of a kind, taken from a template object as the list views do, so that a
// filter may name a property by its heading.
void AddColumnsOf(const kbObjectWithProperties& object, kbPoolFilter& filter)
{
    kbPropertyList columns;
    object.GetFlaggedProperties(columns);
    for (const kbProperty* property : columns)
    {
        filter.AddColumn(property->GetLabel(), property->GetName());
    }
}

// One object's values of the grouping properties, read once: a sort that asked the
// properties at every comparison spent most of its time finding them again.
struct SortKey
{
    struct Part
    {
        bool present = false;
        bool numeric = false;
        double number = 0.0;
        wxString text;
    };
    std::vector<Part> parts;
    kbObjectWithProperties* object = nullptr;
};

SortKey KeyOf(kbObjectWithProperties* object, const wxArrayString& grouping)
{
    SortKey key;
    key.object = object;
    key.parts.resize(grouping.size());
    for (std::size_t i = 0; i < grouping.size(); ++i)
    {
        if (const kbProperty* property = object->FindProperty(grouping[i]))
        {
            SortKey::Part& part = key.parts[i];
            part.present = true;
            part.numeric = property->IsNumeric();
            part.number = part.numeric ? property->GetDouble() : 0.0;
            part.text = property->GetValueText(kbVALUE_TEXT_CLEAR);
        }
    }
    return key;
}

// The order of the sorted pool (kbSortedPool::CompareObjects): numbers by value, texts
// naturally, a property missing on either side skipped.
bool SortsBefore(const SortKey& a, const SortKey& b)
{
    for (std::size_t i = 0; i < a.parts.size(); ++i)
    {
        const SortKey::Part& x = a.parts[i];
        const SortKey::Part& y = b.parts[i];
        if (!x.present || !y.present)
        {
            continue;
        }
        int r = 0;
        if (x.numeric && y.numeric)
        {
            r = x.number < y.number ? 1 : (x.number == y.number ? 0 : -1);
        }
        else
        {
            r = CompareNatural(x.text, y.text);
        }
        if (r != 0)
        {
            return r > 0;
        }
    }
    return false;
}

// Lookups are built from numbers only; the controller never hands on request text here.
wxString WithId(const char* prefix, unsigned id)
{
    return wxString(prefix) + wxString::Format("%u", id);
}

const wxString& KindText(tsWebRemoteKind kind)
{
    static const wxString texts[] = {"Universe", "Network Item", "Fixture", "Group", "Tool"};
    switch (kind)
    {
    case tsWebRemoteKind::Universe:
        return texts[0];
    case tsWebRemoteKind::NetworkItem:
        return texts[1];
    case tsWebRemoteKind::Fixture:
        return texts[2];
    case tsWebRemoteKind::Group:
        return texts[3];
    case tsWebRemoteKind::Tool:
        break;
    }
    return texts[4];
}

// The objects a filter can pass: those of its kind when it asks for one kind before anything
// else ("GenericDescription==Fixture,..."), so that a request reads them alone rather than
// every object of the show; otherwise the whole pool.
const kbObjectWithPropertiesPool& Candidates(kbPool& pool, const wxString& filter)
{
    static const wxString prefix = "GenericDescription==";
    if (!filter.StartsWith(prefix))
    {
        return pool.GetObjects();
    }
    const wxString kind = filter.Mid(prefix.length()).BeforeFirst(',');
    for (const tsWebRemoteKind k :
         {tsWebRemoteKind::Universe, tsWebRemoteKind::NetworkItem, tsWebRemoteKind::Fixture,
          tsWebRemoteKind::Group, tsWebRemoteKind::Tool})
    {
        if (kind == KindText(k))
        {
            return pool.GetObjectsOfKind(kind);
        }
    }
    return pool.GetObjects();
}
} // namespace

tsWebRemoteShow::tsWebRemoteShow(kbPool* pool, Logger logger)
    : m_Pool(pool), m_Logger(std::move(logger))
{
    if (!m_Logger)
    {
        m_Logger = [](const wxString&, const kbObjectWithProperties*) {};
    }
}

tsWebRemoteShow::~tsWebRemoteShow() = default;

kbPool* tsWebRemoteShow::Pool() const
{
    return m_Pool;
}

kbObjectWithProperties* tsWebRemoteShow::FirstMatch(const wxString& filter) const
{
    kbPool* pool = Pool();
    if (pool == nullptr)
    {
        return nullptr;
    }
    kbPoolFilter kindFilter(&Candidates(*pool, filter));
    return kindFilter.GetFirstObject(filter);
}

tsWebRemoteFixture* tsWebRemoteShow::Handle(tsFixture& fixture)
{
    m_Handles.push_back(std::make_unique<tsFixtureWebRemote>(fixture, m_Logger));
    QueueRelease();
    return m_Handles.back().get();
}

tsWebRemoteTool* tsWebRemoteShow::Handle(tsToolObject& tool)
{
    m_ToolHandles.push_back(std::make_unique<ToolHandle>(tool, m_Logger));
    QueueRelease();
    return m_ToolHandles.back().get();
}

void tsWebRemoteShow::QueueRelease()
{
    // A handle must stay valid until the request's handler returns, and an object may be
    // deleted by the next event; the event loop runs this only after the handler is done.
    if (!m_ReleaseQueued)
    {
        m_ReleaseQueued = true;
        CallAfter(
            [this]
            {
                m_Handles.clear();
                m_ToolHandles.clear();
                m_ReleaseQueued = false;
            });
    }
}

std::vector<tsWebRemoteListedObject> tsWebRemoteShow::FilterObjects(tsWebRemoteKind kind,
                                                                    const std::string& filter)
{
    kbPool* pool = Pool();
    if (pool == nullptr)
    {
        return {};
    }
    if (kind == tsWebRemoteKind::Universe && filter == "GenericDescription==Universe")
    {
        return ListUniverses(*pool);
    }
    const wxString filterText = wxString::FromUTF8(filter.data(), filter.size());
    kbPoolFilter poolFilter(&Candidates(*pool, filterText));
    wxArrayString grouping;
    grouping.Add("GenericDescription");
    switch (kind)
    {
    case tsWebRemoteKind::Universe:
        // A universe's number is "GenericUniverseID"; "GenericID" would leave the universes
        // of one type in pool order.
        grouping.Add("GenericUniverse Type");
        grouping.Add("GenericUniverseID");
        break;
    case tsWebRemoteKind::NetworkItem:
        grouping.Add("GenericID");
        break;
    case tsWebRemoteKind::Fixture:
    {
        const tsFixture columns;
        AddColumnsOf(columns, poolFilter);
        break;
    }
    case tsWebRemoteKind::Group:
    {
        const tsGroup columns;
        AddColumnsOf(columns, poolFilter);
        break;
    }
    case tsWebRemoteKind::Tool:
    {
        const tsToolObject columns;
        AddColumnsOf(columns, poolFilter);
        grouping.Add("GenericToolID");
        break;
    }
    }

    kbObjectWithPropertiesPool matched;
    poolFilter.FilterInto(matched, filterText);
    if (grouping.size() > 1)
    {
        // A stable sort gives the sorted pool's order (equal keys stay in pool order) in
        // n log n; the pool's insertion was quadratic in the show.
        std::vector<SortKey> keys;
        keys.reserve(matched.size());
        for (kbObjectWithProperties* object : matched)
        {
            keys.push_back(KeyOf(object, grouping));
        }
        std::stable_sort(keys.begin(), keys.end(), SortsBefore);
        for (std::size_t i = 0; i < keys.size(); ++i)
        {
            matched[i] = keys[i].object;
        }
    }

    std::vector<tsWebRemoteListedObject> listed;
    listed.reserve(matched.size());
    for (kbObjectWithProperties* object : matched)
    {
        tsWebRemoteListedObject row;
        row.description = object->GetValueText("GenericDescription").utf8_string();
        row.id = object->GetValueTextByLabel("ID").utf8_string();
        row.name = object->GetValueTextByLabel("Name").utf8_string();
        row.note = object->GetValueText("GenericNote").utf8_string();
        if (const auto* universe = dynamic_cast<const tsUniverse*>(object))
        {
            row.status = universe->GetStatus();
        }
        else if (const auto* item = dynamic_cast<const tsNetworkItem*>(object))
        {
            row.status = item->GetStatus();
        }
        const kbProperty* web = object->FindProperty("GenericInclude in Web View");
        row.includeInWebView = web != nullptr && web->GetInt() != 0;
        listed.push_back(std::move(row));
    }
    return listed;
}

std::vector<tsWebRemoteListedObject> tsWebRemoteShow::ListUniverses(kbPool& pool)
{
    // The phones ask for this list several times a second and a show may hold thousands of
    // universes: read from the universes' own values, the user-interface thread spends a
    // few microseconds a row where the general filter and property lookups spent tens.
    // Same rows and order: description "Universe", by type and then number, equal keys in
    // pool order.
    struct Entry
    {
        int type;
        std::uint32_t number;
        const tsUniverse* universe;
    };
    std::vector<Entry> entries;
    for (kbObjectWithProperties* object :
         pool.GetObjectsOfKind(KindText(tsWebRemoteKind::Universe)))
    {
        const auto* universe = dynamic_cast<const tsUniverse*>(object);
        if (universe != nullptr && universe->IsDescribedAsUniverse())
        {
            entries.push_back({universe->GetUniverseType(), universe->GetId(), universe});
        }
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b)
                     { return a.type != b.type ? a.type < b.type : a.number < b.number; });
    std::vector<tsWebRemoteListedObject> listed(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const tsUniverse& universe = *entries[i].universe;
        tsWebRemoteListedObject& row = listed[i];
        row.description = "Universe";
        // The "ID" column's text: the number in decimal.
        row.id = std::to_string(universe.GetId());
        row.name = universe.GetNameRef().utf8_string();
        row.status = universe.GetStatus();
    }
    return listed;
}

tsWebRemoteFixture* tsWebRemoteShow::FindFixture(unsigned id)
{
    auto* fixture =
        dynamic_cast<tsFixture*>(FirstMatch(WithId("GenericDescription==Fixture,GenericID==", id)));
    return fixture != nullptr ? Handle(*fixture) : nullptr;
}

std::vector<tsWebRemoteFixture*> tsWebRemoteShow::FixturesWithIds(const std::vector<unsigned>& ids)
{
    std::vector<tsWebRemoteFixture*> found;
    kbPool* pool = Pool();
    if (pool == nullptr || ids.empty())
    {
        return found;
    }
    const std::unordered_set<unsigned> wanted(ids.begin(), ids.end());
    // Copied: making a handle may not change the pool, but the index's list is only lent.
    const kbObjectWithPropertiesPool fixtures =
        pool->GetObjectsOfKind(KindText(tsWebRemoteKind::Fixture));
    for (kbObjectWithProperties* object : fixtures)
    {
        auto* fixture = dynamic_cast<tsFixture*>(object);
        if (fixture != nullptr && wanted.count(fixture->GetId()) != 0)
        {
            found.push_back(Handle(*fixture));
        }
    }
    return found;
}

std::optional<std::vector<unsigned>> tsWebRemoteShow::FindGroupFixtureIds(unsigned id)
{
    const auto* group = dynamic_cast<const tsGroup*>(
        FirstMatch(WithId("GenericDescription==Group,GenericGroupID==", id)));
    if (group == nullptr)
    {
        return std::nullopt;
    }
    std::vector<unsigned> ids;
    ids.reserve(group->FixtureIds.size());
    for (const int member : group->FixtureIds)
    {
        // Fixture IDs start at 1, so a negative entry from a file stays a member that
        // matches no fixture.
        ids.push_back(member > 0 ? static_cast<unsigned>(member) : 0U);
    }
    return ids;
}

tsWebRemoteTool* tsWebRemoteShow::FindTool(unsigned id)
{
    auto* tool = dynamic_cast<tsToolObject*>(
        FirstMatch(WithId("GenericDescription==Tool,GenericToolID==", id)));
    return tool != nullptr ? Handle(*tool) : nullptr;
}

std::vector<std::string> tsWebRemoteShow::GetTestNames()
{
    std::vector<std::string> names;
    if (gFixtureLibrary == nullptr)
    {
        return names;
    }
    for (const wxString& name : gFixtureLibrary->GetTestMacroNames())
    {
        names.push_back(name.utf8_string());
    }
    return names;
}
