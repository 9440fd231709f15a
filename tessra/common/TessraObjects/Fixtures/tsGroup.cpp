/*
 * Keeps a group of fixtures as plain integer IDs and turns actions on the group into actions on
 * the fixtures in the pool that tsFixtureContext provides at the time of the call. Members arrive
 * from the constructor, the current selection or a file's XML, and selecting the group or saving
 * it reads the same FixtureIds list. Methods that need the pool fetch it anew and do nothing
 * without one. A new group belongs to its maker until the pool's Add accepts it.
 */
#include "TessraObjects/Fixtures/tsGroup.h"

#include <algorithm>
#include <memory>
#include <set>

#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/xml/xml.h>

#include "Dialog/kbMessageSink.h"
#include "Object/kbObjectEvents.h"
#include "Object/kbPool.h"
#include "TessraObjects/Fixtures/tsFixtureContext.h"
#include "platform/HookSlot.h"
#include "Object/kbObjectXml.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsGroup, kbObjectWithPropertiesDV);

namespace
{
// A function-local static is built on the first call, so the hook slot below and code that runs
// during static initialisation get a constructed prompt whatever the order.
tsGroup::NamePrompt& InstalledPrompt()
{
    static tsGroup::NamePrompt prompt;
    return prompt;
}
const platform::HookSlot kPromptSlot("tsGroup::NamePrompt", [] { return bool(InstalledPrompt()); });

// Without an installed prompt the result is false, just as on Cancel, so callers need only one
// path for "change nothing". The text goes in as the suggestion and comes back as the answer.
bool Ask(wxWindow* parent, const wxString& title, wxString& text)
{
    return InstalledPrompt() && InstalledPrompt()(parent, title, _("Name"), text);
}

// The ID is looked up by property name, so no fixture class is needed here; -1 stands for an
// object without that property.
int FixtureId(kbObjectWithProperties* fixture)
{
    const kbProperty* id = fixture->FindProperty("GenericID");
    return id != nullptr ? id->GetInt() : -1;
}

// An ascending comparison of member IDs.
bool CompareInts(int a, int b)
{
    return a < b;
}
} // namespace

tsGroup::tsGroup()
{
    Init(_("New Group"));
}

tsGroup::tsGroup(const wxString& name, const std::vector<int>& fixtureIds)
{
    Init(name);
    FixtureIds = fixtureIds;
}

// Both constructors end here. The pool whose held IDs are refused is that of the context installed
// while the group is being built.
void tsGroup::Init(const wxString& name)
{
    SetElementName("Group");
    m_Generic.Init(this, _("Generic"));
    AddProperty(&m_Generic);
    m_Id.Init(this, _("ID"), wxString(), 0x40, 1);
    m_Id.SetRange(1, kMaxId);
    m_Id.RefuseHeldValues(tsFixtureContext::Get().GetPool());
    AddProperty(&m_Id);
    // GetNextFreeId finds the ID under this name, so the two strings must change together.
    m_Id.SetName("GenericGroupID");
    m_Name.Init(this, _("Name"), wxString(), 0x41, name);
    AddProperty(&m_Name);
    m_Description.Init(this, _("Description"), wxString(), 0x01, "Group");
    AddProperty(&m_Description);
}

void tsGroup::SetNamePrompt(NamePrompt prompt)
{
    InstalledPrompt() = std::move(prompt);
}

// The IDs come in pool order, unsorted. An empty result can mean no pool or no selected fixture;
// UpdateFromSelection treats both alike.
std::vector<int> tsGroup::SelectedFixtureIds() const
{
    std::vector<int> ids;
    kbPool* pool = tsFixtureContext::Get().GetPool();
    if (pool == nullptr)
    {
        return ids;
    }
    kbObjectWithPropertiesPool selected;
    pool->GetSelectedObjects(&selected, "GenericDescription==Fixture");
    for (kbObjectWithProperties* fixture : selected)
    {
        ids.push_back(FixtureId(fixture));
    }
    return ids;
}

// On true the pool holds this object, so the caller must give up its ownership; on false it still
// owns the group. The selection is read before the prompt, and that one list gives both the
// suggested name and the members.
bool tsGroup::RecordSelectedFixtures(wxWindow* parent)
{
    kbPool* pool = tsFixtureContext::Get().GetPool();
    if (pool == nullptr)
    {
        return false;
    }
    kbObjectWithPropertiesPool selected;
    pool->GetSelectedObjects(&selected, "GenericDescription==Fixture");
    if (selected.empty())
    {
        return false;
    }
    // Twelve selected fixtures, the first of type "Par", suggest "Par (12x)"; the types of the
    // others are not looked at.
    wxString name = selected.front()->GetValueText("GenericType") +
                    wxString::Format(" (%dx)", static_cast<int>(selected.size()));
    bool added = false;
    if (Ask(parent, _("New Group Name"), name))
    {
        kbObjectWithPropertiesPool groups;
        pool->GetObjectsOfType(&groups, "Group");
        const unsigned id = GetNextFreeId(groups);
        if (id == 0)
        {
            kbShowMessage(_("Every group ID is in use."), _("Message"), wxOK | wxCENTRE);
        }
        else
        {
            m_Name.SetValue(name);
            m_Id.SetValue(id);
            for (kbObjectWithProperties* fixture : selected)
            {
                FixtureIds.push_back(FixtureId(fixture));
            }
            // Name, ID and members are set before this, so whoever is notified of the addition
            // finds a complete group.
            added = pool->Add(this, true);
        }
    }
    std::sort(FixtureIds.begin(), FixtureIds.end(), CompareInts);
    return added;
}

// The unique_ptr deletes the group on every path where the pool did not take it.
void tsGroup::CreateGroupFromFixtures(wxWindow* parent)
{
    auto group = std::make_unique<tsGroup>();
    if (group->RecordSelectedFixtures(parent))
    {
        group.release();
    }
}

void tsGroup::UpdateFromSelection()
{
    std::vector<int> ids = SelectedFixtureIds();
    if (ids.empty())
    {
        return;
    }
    std::sort(ids.begin(), ids.end(), CompareInts);
    FixtureIds = std::move(ids);
    // Changed members must count as an unsaved change of the show.
    SetModifiedBy(nullptr, true);
}

void tsGroup::Rename(wxWindow* parent)
{
    wxString name = m_Name.GetValue();
    if (Ask(parent, _("Change the Group name"), name))
    {
        m_Name.SetValue(name);
        SendEvent(kbEVT_PROPERTY_CHANGED, nullptr, 0, wxString());
    }
}

// With groups 2, 5 and 9, moving 9 up finds differences 7 and 4, picks 5 and swaps the two IDs. A
// group without a neighbour on that side stays as it is.
void tsGroup::MoveInOrder(bool up)
{
    kbPool* pool = tsFixtureContext::Get().GetPool();
    if (pool == nullptr)
    {
        return;
    }
    kbObjectWithPropertiesPool groups;
    pool->GetFilteredObjects(&groups, "GenericDescription==Group");
    const int own = static_cast<int>(GetId());
    tsGroup* nearest = nullptr;
    // IDs run from 1 to kMaxId, so the largest possible difference is 5999 and a real neighbour is
    // always below this start value.
    int best = static_cast<int>(kMaxId);
    for (kbObjectWithProperties* object : groups)
    {
        auto* other = dynamic_cast<tsGroup*>(object);
        if (other == nullptr || other == this)
        {
            continue;
        }
        const int difference =
            up ? own - static_cast<int>(other->GetId()) : static_cast<int>(other->GetId()) - own;
        if (difference > 0 && difference < best)
        {
            best = difference;
            nearest = other;
        }
    }
    if (nearest != nullptr)
    {
        const unsigned theirs = nearest->GetId();
        nearest->m_Id.SetValue(GetId());
        m_Id.SetValue(theirs);
    }
}

// IDs 1, 2 and 7 give 8, leaving the gap alone. Only when 6000 itself is held are gaps filled: 1,
// 2, 4 and 6000 give 3.
unsigned tsGroup::GetNextFreeId(const std::vector<kbObjectWithProperties*>& groups)
{
    long long highest = -1;
    std::set<unsigned> used;
    for (kbObjectWithProperties* object : groups)
    {
        const kbProperty* id = object->FindProperty("GenericGroupID");
        if (id != nullptr)
        {
            highest = std::max<long long>(highest, id->GetInt());
            used.insert(static_cast<unsigned>(id->GetInt()));
        }
    }
    if (highest < 0)
    {
        return 1;
    }
    if (highest + 1 <= kMaxId)
    {
        return static_cast<unsigned>(highest + 1);
    }
    // Past the range the ID would wrap onto a taken one: the first gap instead.
    for (unsigned id = 1; id <= kMaxId; ++id)
    {
        if (used.count(id) == 0)
        {
            return id;
        }
    }
    return 0;
}

// A null section adds nothing. A group that the pool refuses is deleted by its unique_ptr and not
// counted.
int tsGroup::LoadGroupsFromXml(wxXmlNode* section, kbPool& pool)
{
    int added = 0;
    for (wxXmlNode* child = section != nullptr ? section->GetChildren() : nullptr; child != nullptr;
         child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != wxS("Group"))
        {
            continue;
        }
        // False ends the load early; the groups added so far stay in the pool and in the count.
        if (!kbXmlDigestServe::Between())
        {
            break;
        }
        auto group = std::make_unique<tsGroup>();
        group->LoadFromXml(child);
        if (pool.Add(group.get(), false))
        {
            group.release();
            ++added;
        }
    }
    return added;
}

// A group without members writes no FixtureIDs element. AddChild hands each node to its parent,
// which deletes it with the tree.
void tsGroup::SaveChildrenToXml(wxXmlNode* element)
{
    if (element == nullptr || FixtureIds.empty())
    {
        return;
    }
    auto* ids = new wxXmlNode(wxXML_ELEMENT_NODE, "FixtureIDs");
    element->AddChild(ids);
    for (int id : FixtureIds)
    {
        auto* fixture = new wxXmlNode(wxXML_ELEMENT_NODE, "Fixture");
        fixture->AddAttribute("ID", wxString::Format("%d", id));
        ids->AddChild(fixture);
    }
}

void tsGroup::LoadChildrenFromXml(wxXmlNode* element)
{
    wxXmlNode* ids = element != nullptr ? element->GetChildren() : nullptr;
    while (ids != nullptr &&
           !(ids->GetType() == wxXML_ELEMENT_NODE && ids->GetName() == wxS("FixtureIDs")))
    {
        ids = ids->GetNext();
    }
    if (ids == nullptr)
    {
        return;
    }
    for (wxXmlNode* child = ids->GetChildren(); child != nullptr; child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE)
        {
            continue;
        }
        long id = 0;
        // ToLong fails on a missing or partly numeric ID, so such an entry is skipped. The range
        // is tested before the cast because long can be wider than int.
        if (child->GetAttribute("ID", wxString()).ToLong(&id, 10) && id >= INT32_MIN &&
            id <= INT32_MAX && FixtureIds.size() < kMaxMembers)
        {
            FixtureIds.push_back(static_cast<int>(id));
        }
    }
}

// With members 1 and 2 and fixtures 2 and 5 selected, selecting the group selects 1 and 2 and
// deselects 5; with keepOthers 5 stays selected. A member ID that no present fixture has simply
// matches nothing.
void tsGroup::SetSelected(bool select, bool, bool keepOthers)
{
    kbPool* pool = tsFixtureContext::Get().GetPool();
    if (pool != nullptr)
    {
        kbObjectWithPropertiesPool others;
        pool->GetFilteredObjects(&others, "GenericDescription!=Fixture");
        for (kbObjectWithProperties* object : others)
        {
            if (object != this && object->IsSelected())
            {
                object->SetSelected(false, true);
            }
        }
        kbObjectWithPropertiesPool fixtures;
        pool->GetFilteredObjects(&fixtures, "GenericDescription==Fixture");
        for (kbObjectWithProperties* fixture : fixtures)
        {
            if (std::find(FixtureIds.begin(), FixtureIds.end(), FixtureId(fixture)) !=
                FixtureIds.end())
            {
                fixture->SetSelected(select, true);
            }
            else if (fixture->IsSelected() && !keepOthers)
            {
                fixture->SetSelected(false, true);
            }
        }
    }
    // Calls the base directly, as this override would recurse, and passes false whatever select
    // was, so the group itself ends unselected.
    kbObjectWithPropertiesDV::SetSelected(false, false);
}

void tsGroup::AddMenuItems(wxMenu* menu)
{
    if (menu == nullptr)
    {
        return;
    }
    menu->Append(IdUpdateGroup, _("Update Group"),
                 _("Update the group with the selected fixture(s)"));
    menu->Append(IdRenameGroup, _("Rename Group"), _("Change the group name"));
}

void tsGroup::OnMenuCommand(wxCommandEvent& event, void* parent)
{
    if (event.GetId() == IdUpdateGroup)
    {
        UpdateFromSelection();
    }
    else if (event.GetId() == IdRenameGroup)
    {
        // The pointer must have been a wxWindow pointer when it became void, since this cast
        // adjusts nothing.
        Rename(static_cast<wxWindow*>(parent));
    }
}

bool tsGroup::GetRowColour(void*, wxColour& colour)
{
    colour = wxColour(150, 150, 150);
    return true;
}
