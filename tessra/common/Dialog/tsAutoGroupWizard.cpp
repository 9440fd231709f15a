/*
 * Turns the settings of two wizard pages into group objects in the pool. The pages get pointers to
 * m_Choices and m_ReplaceMode, and CreateGroups reads both, so it has to run after the wizard. It
 * first deals with the existing groups, then gathers the distinct type keys and locations of the
 * fixtures, and last passes a name and a filter for each group to AddGroupForFilter. That method
 * runs the filter and either refills a group of the same name or adds a new one.
 */
#include "Dialog/tsAutoGroupWizard.h"

#include <wx/intl.h>

#include "Object/kbPool.h"
#include "Settings/tsGlobals.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Fixtures/tsGroup.h"
#include "Theme/tsDrawingResources.h"
#include "Theme/tsScaleFactor.h"
#include "Wizard/kbWizardPageCheckListBox.h"
#include "Wizard/kbWizardPageRadio.h"

namespace
{
// Joins manufacturer, type and mode into one string that a wxArrayString can hold and compare.
// SplitKey cuts at it, so it must not occur inside a part.
const wxString kKeySeparator = "!@#!@#";

struct TypeKey
{
    wxString manufacturer;
    wxString type;
    wxString mode;
};

// Undoes KeyOf and expects a key made by it, since both Find results are used untested. For
// "A!@#!@#B!@#!@#C", first is 1, rest starts at 7 as "B!@#!@#C", second is 1 and the mode is "C".
TypeKey SplitKey(const wxString& key)
{
    TypeKey parts;
    const int first = key.Find(kKeySeparator);
    parts.manufacturer = key.Left(static_cast<size_t>(first));
    const wxString rest = key.Mid(static_cast<size_t>(first) + kKeySeparator.length());
    const int second = rest.Find(kKeySeparator);
    parts.type = rest.Left(static_cast<size_t>(second));
    parts.mode = rest.Mid(static_cast<size_t>(second) + kKeySeparator.length());
    return parts;
}

wxString KeyOf(tsFixture& fixture)
{
    return fixture.GetManufacturer() + kKeySeparator + fixture.GetType() + kKeySeparator +
           fixture.GetMode();
}

wxString LocationOf(tsFixture& fixture)
{
    return fixture.GetValueString("GenericLocation");
}

// Index compares case-sensitively here, so texts that differ only in case stay separate. Entries
// keep the order of first sight, which becomes the order in which groups are made.
void AddOnce(wxArrayString& list, const wxString& text)
{
    if (list.Index(text, true) == wxNOT_FOUND)
    {
        list.Add(text);
    }
}

wxString TypeFilter(const TypeKey& key)
{
    return "GenericMode==" + tsAutoGroupWizard::EscapeFilterValue(key.mode) +
           ",GenericType==" + tsAutoGroupWizard::EscapeFilterValue(key.type) +
           ",GenericManufacturer==" + tsAutoGroupWizard::EscapeFilterValue(key.manufacturer);
}
} // namespace

tsAutoGroupWizard::tsAutoGroupWizard(wxWindow* parent)
    : kbWizard(parent, _("Auto Generate Groups"), wxBitmap(GetWizardBitmapXpm()))
{
    SetTitle(_("Auto Generate Groups"));
    SetPageSize(wxSize(400, -1));
}

kbWizardPage* tsAutoGroupWizard::CreateWizardPage(int pageId, kbWizardPage* previous)
{
    // The texts of both pages stand in the order of the enum values, 1, 2 and 4 of Choice and 0, 1
    // and 2 of ReplaceMode, so texts and enums have to change together.
    switch (pageId)
    {
    case 6000:
        return new kbWizardPageCheckListBox(
            this, 6001, previous, &m_Choices, _("Create groups with the same"),
            TranslatedChoices({"Same Manufacturer/Type/Mode", "Same Location",
                               "Same Manufacturer/Type/Mode and Location"}),
            _("Create groups with the same"));
    case 6001:
        return new kbWizardPageRadio(this, 6002, previous, &m_ReplaceMode, _("Replace Mode"),
                                     TranslatedChoices({"Keep all existing groups",
                                                        "Replace groups with the same name",
                                                        "Remove all existing groups"}),
                                     _("Replace Mode"));
    default:
        return nullptr;
    }
}

wxString tsAutoGroupWizard::EscapeFilterValue(const wxString& value)
{
    wxString escaped;
    for (const wxUniChar c : value)
    {
        // The backslash is in the set too, so that one in the value is not taken for an escape:
        // "8,16\b" becomes "8\,16\\b".
        if (c == ',' || c == '=' || c == '!' || c == '<' || c == '>' || c == '+' || c == '\\')
        {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

tsGroup* tsAutoGroupWizard::FindGroupByName(const std::vector<tsGroup*>& groups,
                                            const wxString& name)
{
    for (tsGroup* group : groups)
    {
        if (group->GetGroupName() == name)
        {
            return group;
        }
    }
    return nullptr;
}

void tsAutoGroupWizard::AddGroupForFilter(kbPool& pool, const wxString& name,
                                          const wxString& filter,
                                          const wxArrayString& existingNames,
                                          const std::vector<tsGroup*>& existing)
{
    kbObjectWithPropertiesPool passed;
    pool.GetFilteredObjects(&passed, filter);
    std::vector<int> ids;
    for (kbObjectWithProperties* object : passed)
    {
        if (auto* fixture = dynamic_cast<tsFixture*>(object))
        {
            ids.push_back(static_cast<int>(fixture->GetId()));
        }
    }
    // The count is part of the name and so of the match: with three fixtures "All B C" becomes
    // "All B C (3x)", and only an existing group with that full text is refilled.
    const wxString counted = name + wxString::Format(" (%dx)", static_cast<int>(ids.size()));
    // CreateGroups fills both lists only in ReplaceByName mode. In the other modes they are empty,
    // found stays null and a new group is made.
    tsGroup* found =
        existingNames.Index(counted, true) != wxNOT_FOUND ? FindGroupByName(existing, counted) : nullptr;
    if (found != nullptr)
    {
        found->FixtureIds = ids;
        return;
    }
    // Read again on each call, so that groups added by earlier calls are present when
    // GetNextFreeId picks an id.
    kbObjectWithPropertiesPool groups;
    pool.GetObjectsOfType(&groups, "Group");
    auto* group = new tsGroup(counted, ids);
    group->SetId(tsGroup::GetNextFreeId(groups));
    // The pool keeps the pointer once Add succeeds; after a refusal the group still belongs to
    // this method and is deleted.
    if (!pool.Add(group, true))
    {
        delete group;
    }
}

void tsAutoGroupWizard::CreateGroups(kbPool* pool)
{
    // This test comes before any removal, so with nothing ticked the existing groups stay even in
    // RemoveGroups mode.
    if (m_Choices == 0 || pool == nullptr)
    {
        return;
    }
    std::vector<tsGroup*> existing;
    wxArrayString existingNames;
    if (m_ReplaceMode == RemoveGroups)
    {
        pool->BeginUpdate();
        // The groups are gathered in a list of their own first, so the loop does not walk the pool
        // while Remove changes it.
        kbObjectWithPropertiesPool groups;
        pool->GetFilteredObjects(&groups, "GenericDescription==Group");
        for (kbObjectWithProperties* group : groups)
        {
            pool->Remove(group, true, true, true);
        }
        pool->EndUpdate(false);
    }
    else if (m_ReplaceMode == ReplaceByName)
    {
        kbObjectWithPropertiesPool groups;
        pool->GetFilteredObjects(&groups, "GenericDescription==Group");
        for (kbObjectWithProperties* object : groups)
        {
            if (auto* group = dynamic_cast<tsGroup*>(object))
            {
                existing.push_back(group);
                existingNames.Add(group->GetGroupName());
            }
        }
    }

    kbObjectWithPropertiesPool objects;
    pool->GetFilteredObjects(&objects, "GenericDescription==Fixture");
    std::vector<tsFixture*> fixtures;
    wxArrayString keys;
    wxArrayString locations;
    for (kbObjectWithProperties* object : objects)
    {
        if (auto* fixture = dynamic_cast<tsFixture*>(object))
        {
            fixtures.push_back(fixture);
            AddOnce(keys, KeyOf(*fixture));
            // Trim changes the string in place, hence the copy. A location made of blanks ends up
            // empty and gets no group.
            const wxString location = wxString(LocationOf(*fixture)).Trim(true).Trim(false);
            if (!location.empty())
            {
                AddOnce(locations, location);
            }
        }
    }

    if ((m_Choices & SameType) != 0)
    {
        for (const wxString& key : keys)
        {
            const TypeKey k = SplitKey(key);
            AddGroupForFilter(*pool, "All " + k.type + " " + k.mode,
                              TypeFilter(k) + ",GenericDescription==Fixture", existingNames,
                              existing);
        }
    }
    if ((m_Choices & SameLocation) != 0)
    {
        for (const wxString& location : locations)
        {
            AddGroupForFilter(*pool, "All Fixtures at " + location,
                              "GenericLocation==" + EscapeFilterValue(location) +
                                  ",GenericDescription==Fixture",
                              existingNames, existing);
        }
    }
    if ((m_Choices & SameTypeAndLocation) != 0)
    {
        for (const wxString& location : locations)
        {
            // Gathered per location, so that only combinations that occur get a group, not each
            // key crossed with each location. Fixtures with an empty location are left out, as
            // locations holds no empty text.
            wxArrayString here;
            for (tsFixture* fixture : fixtures)
            {
                if (LocationOf(*fixture) == location)
                {
                    AddOnce(here, KeyOf(*fixture));
                }
            }
            for (const wxString& key : here)
            {
                const TypeKey k = SplitKey(key);
                AddGroupForFilter(*pool, location + " " + k.type + " " + k.mode,
                                  TypeFilter(k) + ",GenericLocation==" +
                                      EscapeFilterValue(location) + ",GenericDescription==Fixture",
                                  existingNames, existing);
            }
        }
    }
}
