/*
 * Keeps a list of per-fixture value records, fills it from live fixtures and puts it back on them
 * later. Capturing, loading and copying all go through AddRecord, which keeps m_Records and
 * m_FixtureIds in step. Play and Release get their fixtures from SceneFixtures, which matches
 * those IDs against the pool of tsFixtureContext, so a record whose fixture is gone has no effect.
 * Saving writes the records as child nodes, and LoadScenesFromXml rebuilds whole scenes into a
 * pool. The menu commands run a program-wide updater or make a copy.
 */
#include "TessraObjects/Scenes/tsScene.h"

#include <memory>
#include <unordered_map>
#include <unordered_set>

#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/xml/xml.h>

#include "FixtureLibrary/kbLibFixture.h"
#include "Object/kbPool.h"
#include "Object/kbPoolTypeIndex.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Fixtures/tsFixtureContext.h"
#include "TessraObjects/Fixtures/tsParameterLayer.h"
#include "platform/HookSlot.h"
#include "Object/kbObjectXml.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsScene, kbObjectWithPropertiesDV);

namespace
{
// One updater serves all scenes. As a local static it is constructed on first use, so SetUpdater
// works even during another file's static initialisation.
tsScene::Updater& InstalledUpdater()
{
    static tsScene::Updater updater;
    return updater;
}
const platform::HookSlot kUpdaterSlot("tsScene::Updater", [] { return bool(InstalledUpdater()); });

// Reads a whole attribute as a base-10 int; false when absent or not a number.
bool ReadInt(const wxXmlNode& element, const wxString& name, long& value)
{
    // value is written as soon as ToLong succeeds, so it can hold an out-of-range number when the
    // result is false; callers must test the result first. Where long has 64 bits, the range check
    // is what makes their casts to int lossless.
    wxString text;
    return element.GetAttribute(name, &text) && text.ToLong(&value, 10) && value >= INT32_MIN &&
           value <= INT32_MAX;
}
} // namespace

tsScene::tsScene()
{
    Init(_("New Scene"));
}

tsScene::tsScene(const wxString& name)
{
    Init(name);
}

void tsScene::Init(const wxString& name)
{
    SetElementName("Scene");
    m_Generic.Init(this, _("Generic"));
    AddProperty(&m_Generic);
    // The key differs from every other kind's ID key, so IDs are unique among scenes only.
    // Without a show (a list's column prototype) there is nothing to be unique in.
    kbPool* pool = tsFixtureContext::Get().GetPool();
    m_Id.Init(this, _("ID"), wxString(), pool != nullptr ? 0x48 : 0x40, 1);
    m_Id.SetRange(1, kMaxId);
    m_Id.SetPool(pool);
    AddProperty(&m_Id);
    m_Id.SetName("GenericScneneID");
    m_Name.Init(this, _("Name"), wxString(), 0x40, name);
    AddProperty(&m_Name);
    m_Description.Init(this, _("Description"), wxString(), 0x01, "Scene");
    AddProperty(&m_Description);
    m_OnlyControlled.Init(this, _("Only Controlled Parameters"), wxString(), 0x01, false);
    AddProperty(&m_OnlyControlled);
}

void tsScene::SetUpdater(Updater updater)
{
    InstalledUpdater() = std::move(updater);
}

void tsScene::ClearRecords()
{
    // The lists are parallel: entry i of one belongs to entry i of the other, so they are emptied
    // and extended together.
    m_Records.clear();
    m_FixtureIds.clear();
}

void tsScene::AddRecord(tsSceneFixture record)
{
    // Repeated IDs are accepted here; FindRecord and Play both settle them in favour of the
    // earliest record.
    m_FixtureIds.push_back(record.fixtureId);
    m_Records.push_back(std::move(record));
}

const tsSceneFixture* tsScene::FindRecord(int fixtureId) const
{
    for (const tsSceneFixture& record : m_Records)
    {
        if (record.fixtureId == fixtureId)
        {
            return &record;
        }
    }
    return nullptr;
}

void tsScene::Capture(const kbObjectWithPropertiesPool& fixtures)
{
    ClearRecords();
    const bool onlyControlled = m_OnlyControlled.GetValue();
    for (kbObjectWithProperties* object : fixtures)
    {
        auto* fixture = dynamic_cast<tsFixture*>(object);
        if (fixture == nullptr)
        {
            continue;
        }
        tsSceneFixture record;
        record.fixtureId = static_cast<int>(fixture->GetId());
        const kbLibFixture* library = fixture->GetLibraryFixture();
        // The library's parameter count sets the length, and every slot starts at 0. With a count
        // of 5 and 3 live parameters, values[3] and values[4] stay 0; with 7 live parameters the
        // last two are not stored. A fixture without a library entry still gets a record, with no
        // values, so Release reaches it.
        record.values.assign(
            static_cast<std::size_t>(library != nullptr ? library->GetParameterCount() : 0), 0);
        const tsFixtureParameterList& parameters = fixture->GetParameters();
        for (std::size_t i = 0; i < parameters.size() && i < record.values.size(); ++i)
        {
            record.values[i] = onlyControlled ? parameters[i]->GetLayerValue(tsParameterLayer::All)
                                              : parameters[i]->GetBoundChannelValue();
        }
        AddRecord(std::move(record));
    }
}

std::vector<kbObjectWithProperties*> tsScene::SceneFixtures() const
{
    std::vector<kbObjectWithProperties*> found;
    kbPool* pool = tsFixtureContext::Get().GetPool();
    if (pool == nullptr || m_FixtureIds.empty())
    {
        return found;
    }
    // The set drops repeated IDs, so a fixture is listed once even if several records carry its
    // ID, and Play handles it once.
    const std::unordered_set<int> ids(m_FixtureIds.begin(), m_FixtureIds.end());
    // The fixtures are the pool's tsFixture objects, from the index of that class: not a
    // look at every object of a large show.
    for (tsFixture* fixture : kbPoolObjectsOf<tsFixture>(pool))
    {
        if (ids.count(static_cast<int>(fixture->GetId())) != 0)
        {
            found.push_back(fixture);
        }
    }
    return found;
}

void tsScene::Play(int timeMs)
{
    // The first record of each ID wins; a map keeps a large scene linear.
    std::unordered_map<int, const tsSceneFixture*> first;
    first.reserve(m_Records.size());
    for (const tsSceneFixture& record : m_Records)
    {
        // emplace leaves an existing key alone, which is what lets the first record win. The map
        // holds addresses inside m_Records, so nothing in the loop below may add or clear records.
        first.emplace(record.fixtureId, &record);
    }
    for (kbObjectWithProperties* object : SceneFixtures())
    {
        auto* fixture = static_cast<tsFixture*>(object);
        const auto found = first.find(static_cast<int>(fixture->GetId()));
        if (found != first.end())
        {
            const std::vector<int>& values = found->second->values;
            const tsFixtureParameterList& parameters = fixture->GetParameters();
            // Both bounds are needed because the fixture's parameters may have changed since the
            // record was made: 6 stored values on a fixture with 4 parameters set the first 4.
            for (std::size_t i = 0; i < values.size() && i < parameters.size(); ++i)
            {
                // -1 leaves the parameter as it is, while 0 is a real value and is set.
                if (values[i] != -1)
                {
                    parameters[i]->SetControlValue(values[i], timeMs);
                }
            }
        }
        fixture->ExtendFadeTime(timeMs);
        fixture->UpdateStatus();
    }
}

void tsScene::Release(int timeMs)
{
    for (kbObjectWithProperties* object : SceneFixtures())
    {
        // This acts on the whole Controlled layer, not just on what the scene stored, so values
        // put there by other means are released too.
        static_cast<tsFixture*>(object)->ApplyLayerAction(0, -1, tsParameterLayer::Controlled,
                                                          timeMs);
    }
}

void tsScene::CopyValuesFrom(kbObjectWithProperties* other)
{
    kbObjectWithPropertiesDV::CopyValuesFrom(other);
    // Records are appended to those already here; Duplicate calls this on a new scene, whose list
    // is empty. A source of another class brings no records.
    if (const auto* scene = dynamic_cast<const tsScene*>(other); scene != nullptr && scene != this)
    {
        const tsSceneFixtureList records = scene->m_Records;
        for (const tsSceneFixture& record : records)
        {
            AddRecord(record);
        }
    }
}

void tsScene::SaveChildrenToXml(wxXmlNode* element)
{
    if (element == nullptr || m_Records.empty())
    {
        return;
    }
    auto* list = new wxXmlNode(wxXML_ELEMENT_NODE, "SceneFixtures");
    element->AddChild(list);
    // Appended at the end: AddChild walks the list once per call otherwise.
    wxXmlNode* last = nullptr;
    for (const tsSceneFixture& record : m_Records)
    {
        auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, "SceneFixture");
        node->AddAttribute("ID", wxString::Format("%d", record.fixtureId));
        // The loader sizes the record by this count before it looks for the values. A record for
        // ID 7 with values 10 and -1 gets ParameterCount 2, Val1 10 and Val2 -1: the names count
        // from 1, the vector from 0.
        node->AddAttribute("ParameterCount",
                           wxString::Format("%d", static_cast<int>(record.values.size())));
        for (std::size_t i = 0; i < record.values.size(); ++i)
        {
            node->AddAttribute(wxString::Format("Val%d", static_cast<int>(i + 1)),
                               wxString::Format("%d", record.values[i]));
        }
        if (last == nullptr)
        {
            list->AddChild(node);
        }
        else
        {
            // SetNext links the sibling only, so the parent has to be set separately.
            last->SetNext(node);
            node->SetParent(list);
        }
        last = node;
    }
}

void tsScene::LoadChildrenFromXml(wxXmlNode* element)
{
    wxXmlNode* list = element != nullptr ? element->GetChildren() : nullptr;
    while (list != nullptr &&
           !(list->GetType() == wxXML_ELEMENT_NODE && list->GetName() == wxS("SceneFixtures")))
    {
        list = list->GetNext();
    }
    if (list == nullptr)
    {
        return;
    }
    for (wxXmlNode* child = list->GetChildren(); child != nullptr; child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != wxS("SceneFixture"))
        {
            continue;
        }
        tsSceneFixture record;
        long number = 0;
        // A record without a readable ID is kept, with fixtureId still -1.
        if (ReadInt(*child, "ID", number))
        {
            record.fixtureId = static_cast<int>(number);
        }
        if (ReadInt(*child, "ParameterCount", number) && number > 0)
        {
            // A value that is missing or out of range stores nothing: a damaged record must
            // leave its channel alone, not play it at 0.
            const int count = number > kMaxValues ? kMaxValues : static_cast<int>(number);
            record.values.assign(static_cast<std::size_t>(count), -1);
            // A ParameterCount of 600 has been cut to 512 here. A Val3 of 300, or none at all,
            // leaves values[2] at -1, which Play skips.
            for (int i = 0; i < count; ++i)
            {
                long value = 0;
                if (ReadInt(*child, wxString::Format("Val%d", i + 1), value) && value >= -1 &&
                    value <= 255)
                {
                    record.values[static_cast<std::size_t>(i)] = static_cast<int>(value);
                }
            }
        }
        AddRecord(std::move(record));
    }
}

int tsScene::LoadScenesFromXml(const wxXmlNode* section, kbPool& pool)
{
    int added = 0;
    for (wxXmlNode* child = section != nullptr ? section->GetChildren() : nullptr; child != nullptr;
         child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != wxS("Scene"))
        {
            continue;
        }
        // A false answer ends the loading early; scenes added so far stay in the pool and in the
        // count.
        if (!kbXmlDigestServe::Between())
        {
            break;
        }
        auto scene = std::make_unique<tsScene>();
        scene->LoadFromXml(child);
        // The scene is handed over only when Add returns true; otherwise the unique_ptr still
        // holds it and destroys it.
        if (pool.Add(scene.get(), false))
        {
            scene.release();
            ++added;
        }
    }
    return added;
}

void tsScene::AddMenuItems(wxMenu* menu)
{
    if (menu == nullptr)
    {
        return;
    }
    menu->Append(IdUpdateScene, _("Update Scene"), _("Update the scene)"));
    menu->Append(IdDuplicateScene, _("Duplicate Scene"), _("Duplicate the scene)"));
}

void tsScene::OnMenuCommand(wxCommandEvent& event, void* parent)
{
    if (event.GetId() == IdUpdateScene)
    {
        Update(static_cast<wxWindow*>(parent));
    }
    else if (event.GetId() == IdDuplicateScene)
    {
        Duplicate();
    }
}

void tsScene::Update(wxWindow* parent)
{
    kbPool* pool = tsFixtureContext::Get().GetPool();
    // The order of the tests counts: the updater runs before the pool is looked at, and without an
    // updater, or when it returns false, the scene is not added again.
    if (InstalledUpdater() && InstalledUpdater()(*this, parent) && pool != nullptr)
    {
        // Added again: the scene moves to the end and the views hear of it as added.
        pool->Add(this, true, false);
    }
}

void tsScene::Duplicate()
{
    kbPool* pool = tsFixtureContext::Get().GetPool();
    if (pool == nullptr)
    {
        return;
    }
    const wxString name = m_Name.GetValue() + " (Copy)";
    auto copy = std::make_unique<tsScene>(name);
    copy->CopyValuesFrom(this);
    // Set after CopyValuesFrom, so the copy ends up with the suffixed name whatever that call did
    // to it.
    copy->SetSceneName(name);
    if (pool->Add(copy.get(), true))
    {
        copy.release();
    }
}

bool tsScene::GetRowColour(void*, wxColour& colour)
{
    colour = wxColour(150, 150, 150);
    return true;
}
