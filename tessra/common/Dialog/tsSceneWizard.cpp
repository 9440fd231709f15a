/*
 * Creates a scene, or updates an existing one, from the answers given on a chain of wizard pages.
 * The constructor picks the scene to work on and sets the starting answers, CreateWizardPage makes
 * the pages that edit these answers, and ApplyToScene turns them into a list of fixtures from the
 * fixture context's pool and captures it. A chosen group or fixture passes between the last two as
 * the text of its list entry, so the helper that builds the entries and the code that takes them
 * apart must agree on its form.
 */
#include "Dialog/tsSceneWizard.h"

#include <unordered_set>

#include <wx/intl.h>

#include "Object/kbPool.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Fixtures/tsFixtureContext.h"
#include "TessraObjects/Fixtures/tsGroup.h"
#include "TessraObjects/Scenes/tsScene.h"
#include "Theme/tsDrawingResources.h"
#include "Wizard/kbWizardPageChoice.h"
#include "Wizard/kbWizardPageRadio.h"
#include "Wizard/kbWizardPageTextCtrl.h"

namespace
{
// Each entry has the form "3: Front". ApplyToScene cuts it again at the first blank for a group
// and at the first colon for a fixture, so the form cannot change here alone. An object without
// the ID property is listed under 0, and a null pool gives an empty list.
wxArrayString Entries(kbPool* pool, const char* filter, const char* idKey)
{
    wxArrayString entries;
    if (pool == nullptr)
    {
        return entries;
    }
    kbObjectWithPropertiesPool objects;
    pool->GetFilteredObjects(&objects, filter);
    for (kbObjectWithProperties* object : objects)
    {
        const kbProperty* id = object->FindProperty(idKey);
        entries.Add(wxString::Format("%d: ", id != nullptr ? id->GetInt() : 0) +
                    object->GetValueTextByLabel("Name"));
    }
    return entries;
}

// A missing GenericID gives -1, which keeps such an object from matching the 0 that ApplyToScene
// falls back to when the chosen text holds no number.
int FixtureIdOf(kbObjectWithProperties* object)
{
    const kbProperty* id = object->FindProperty("GenericID");
    return id != nullptr ? id->GetInt() : -1;
}
} // namespace

tsSceneWizard::tsSceneWizard(wxWindow* parent, tsScene* scene)
    : kbWizard(parent, scene != nullptr ? _("Update Scene") : _("Add Scene"),
               wxBitmap(GetWizardBitmapXpm())),
      m_Updating(scene != nullptr), m_Scene(scene)
{
    if (scene == nullptr)
    {
        m_OwnedScene = std::make_unique<tsScene>();
        m_Scene = m_OwnedScene.get();
        if (kbPool* pool = tsFixtureContext::Get().GetPool())
        {
            m_Scene->SetId(GetNextSceneId(*pool));
        }
    }
    else
    {
        // An update starts from the scene's own fixtures and parameter mode, so accepting the
        // pages unchanged keeps both.
        m_Selection = SameAsOriginal;
        m_ParameterMode = scene->IsOnlyControlled() ? 1 : 0;
    }
    m_NameText.SetValue(m_Scene->GetSceneName());
}

tsSceneWizard::~tsSceneWizard() = default;

// IDs 3 and 7 give 8: gaps are not filled. The maximum is kept in a type wider than int, so adding
// one to 2147483647 does not overflow.
unsigned tsSceneWizard::GetNextSceneId(kbPool& pool)
{
    kbObjectWithPropertiesPool scenes;
    pool.GetFilteredObjects(&scenes, "GenericDescription==Scene");
    long long highest = 0;
    for (kbObjectWithProperties* object : scenes)
    {
        const kbProperty* id = object->FindProperty("GenericScneneID");
        if (id != nullptr && id->GetInt() > highest)
        {
            highest = id->GetInt();
        }
    }
    return static_cast<unsigned>(highest + 1);
}

// The pages run 6000, 6001, 6002, 6004, with 6003 between 6001 and 6002 when a group or fixture
// has to be picked first. Nothing is made for 6004, and that null ends the chain. What 6001 shows
// depends on m_Selection at the time of the call, so the answer of page 6000 must be stored by
// then.
kbWizardPage* tsSceneWizard::CreateWizardPage(int pageId, kbWizardPage* previous)
{
    kbPool* pool = tsFixtureContext::Get().GetPool();
    const auto parameters = [&](int next)
    {
        return new kbWizardPageRadio(this, next, previous, &m_ParameterMode, _("Parameters"),
                                     TranslatedChoices({"All Parameters", "Controlled parameters"}),
                                     _("Parameters"));
    };
    switch (pageId)
    {
    case 6000:
    {
        // The order must follow the Selection enum, whose values 0 to 3 are these four. The entry
        // for updates is added last so that it gets 4, SameAsOriginal.
        wxArrayString choices = TranslatedChoices(
            {"All Fixtures", "Fixture Group", "Single Fixture", "Selected Fixtures"});
        if (m_Updating)
        {
            choices.Add(_("Same as original selection"));
        }
        return new kbWizardPageRadio(this, 6001, previous, &m_Selection, _("Fixtures"), choices,
                                     _("Fixtures"));
    }
    case 6001:
        if (m_Selection == FixtureGroup)
        {
            return new kbWizardPageChoice(
                this, 6003, previous, &m_SelectedItem, _("Select Group"),
                Entries(pool, "GenericDescription==Group", "GenericGroupID"), _("Select Group"));
        }
        if (m_Selection == SingleFixture)
        {
            return new kbWizardPageChoice(
                this, 6003, previous, &m_SelectedItem, _("Select Fixture"),
                Entries(pool, "GenericDescription==Fixture", "GenericID"), _("Select Fixture"));
        }
        return parameters(6002);
    case 6002:
        return new kbWizardPageTextCtrl(this, 6004, previous, _("Scene Name"),
                                        m_NameText.GetValue(), &m_NameText, _("Scene Name"));
    case 6003:
        return parameters(6002);
    default:
        return nullptr;
    }
}

tsScene* tsSceneWizard::ApplyToScene()
{
    kbObjectWithPropertiesPool chosen;
    kbPool* pool = tsFixtureContext::Get().GetPool();
    if (pool != nullptr)
    {
        kbObjectWithPropertiesPool fixtures;
        pool->GetFilteredObjects(&fixtures, "GenericDescription==Fixture");
        switch (m_Selection)
        {
        case AllFixtures:
            chosen = fixtures;
            break;
        case FixtureGroup:
        {
            // "3: Front Left" is cut after its first blank, which leaves "Front Left"; later
            // blanks belong to the name. Groups are then matched by that name, not by the number.
            const int blank = m_SelectedItem.Find(' ');
            const wxString name = blank == wxNOT_FOUND
                                      ? wxString()
                                      : m_SelectedItem.Mid(static_cast<std::size_t>(blank) + 1);
            kbObjectWithPropertiesPool groups;
            pool->GetFilteredObjects(&groups, "GenericDescription==Group");
            for (kbObjectWithProperties* object : groups)
            {
                auto* group = dynamic_cast<tsGroup*>(object);
                if (group == nullptr || group->GetGroupName() != name)
                {
                    continue;
                }
                const std::unordered_set<int> members(group->FixtureIds.begin(),
                                                      group->FixtureIds.end());
                for (kbObjectWithProperties* fixture : fixtures)
                {
                    if (members.count(FixtureIdOf(fixture)) != 0)
                    {
                        chosen.push_back(fixture);
                    }
                }
            }
            break;
        }
        case SingleFixture:
        {
            // "12: Spot" gives 12, the part before the colon.
            long id = 0;
            const wxString digits = m_SelectedItem.BeforeFirst(':');
            if (!digits.ToLong(&id, 10))
            {
                id = 0;
            }
            for (kbObjectWithProperties* fixture : fixtures)
            {
                if (FixtureIdOf(fixture) == id)
                {
                    chosen.push_back(fixture);
                }
            }
            break;
        }
        case SelectedFixtures:
            pool->GetSelectedObjects(&chosen, "GenericDescription==Fixture");
            break;
        case SameAsOriginal:
        {
            // The old IDs have to be read before Capture below is given the new list. An ID whose
            // fixture is no longer in the pool drops out here.
            const std::unordered_set<int> ids(m_Scene->GetFixtureIds().begin(),
                                              m_Scene->GetFixtureIds().end());
            for (kbObjectWithProperties* fixture : fixtures)
            {
                if (ids.count(FixtureIdOf(fixture)) != 0)
                {
                    chosen.push_back(fixture);
                }
            }
            break;
        }
        default:
            break;
        }
    }
    m_Scene->SetSceneName(m_NameText.GetValue());
    m_Scene->SetOnlyControlled(m_ParameterMode != 0);
    m_Scene->Capture(chosen);
    // Gives up ownership without deleting, so a new scene outlives the wizard and the caller must
    // take it. For an update the pointer is already null and this does nothing.
    m_OwnedScene.release();
    return m_Scene;
}
