#pragma once
// A named, numbered set of fixtures, held as fixture IDs (not references), so it outlives the
// deletion or reloading of its fixtures. A pool object (element "Group"); selecting it selects
// its present member fixtures instead. Names are asked through an installable prompt (the
// program's text dialog). User-interface thread only.
#include <functional>
#include <vector>

#include "Object/kbCategoryProperty.h"
#include "Object/kbObjectWithPropertiesDV.h"
#include "Object/kbStringProperty.h"
#include "Object/kbUIntProperty.h"

class kbPool;
class wxWindow;
class wxXmlNode;

class tsGroup : public kbObjectWithPropertiesDV
{
public:
    static constexpr unsigned kMaxId = 6000;
    /// A file cannot make a group hold more members than fixture IDs exist.
    static constexpr std::size_t kMaxMembers = 100000;
    static constexpr int IdUpdateGroup = 6100;
    static constexpr int IdRenameGroup = 6101;

    /// Asks for a text (title, label, text in and out); false when cancelled.
    using NamePrompt = std::function<bool(wxWindow* parent, const wxString& title,
                                          const wxString& label, wxString& text)>;

    tsGroup();
    /// Members in the given order; the ID stays 1 (the creator sets it).
    tsGroup(const wxString& name, const std::vector<int>& fixtureIds);

    /// Fills this new, not yet pooled group from the pool's selected fixtures after asking for a
    /// name, and adds it to the pool. False (nothing added) without selected fixtures, on
    /// Cancel, or when every group ID is taken.
    bool RecordSelectedFixtures(wxWindow* parent);
    /// Replaces the members by the selected fixtures; nothing without a selected fixture.
    void UpdateFromSelection();
    /// Asks for a new name; on OK sets it and sends the property-changed event.
    void Rename(wxWindow* parent);
    /// Swaps IDs with the group nearest below (up) or above.
    void MoveInOrder(bool up);

    /// One more than the highest group ID, 1 for none. When that would pass 6000 the lowest
    /// unused ID; 0 when all are taken.
    static unsigned GetNextFreeId(const std::vector<kbObjectWithProperties*>& groups);
    /// A new group of the selected fixtures (RecordSelectedFixtures); deleted when not added.
    static void CreateGroupFromFixtures(wxWindow* parent);
    /// Every "Group" child of the section, loaded and added to the pool without notification.
    static int LoadGroupsFromXml(wxXmlNode* section, kbPool& pool);
    static void SetNamePrompt(NamePrompt prompt);

    unsigned GetId() const { return m_Id.GetValue(); }
    void SetId(unsigned id) { m_Id.SetValue(id); }
    wxString GetGroupName() const { return m_Name.GetValue(); }
    void SetGroupName(const wxString& name) { m_Name.SetValue(name); }

    void SaveChildrenToXml(wxXmlNode* element) override;
    void LoadChildrenFromXml(wxXmlNode* element) override;
    /// Selects exactly the present members; keepOthers leaves other selected fixtures alone.
    /// The group itself never stays selected.
    void SetSelected(bool select, bool notify = true, bool keepOthers = false) override;
    void AddMenuItems(wxMenu* menu) override;
    void OnMenuCommand(wxCommandEvent& event, void* parent) override;
    bool GetRowColour(void* item, wxColour& colour) override;

    /// The member fixture IDs (read directly by scenes, tools and the web remote).
    std::vector<int> FixtureIds;

private:
    void Init(const wxString& name);
    std::vector<int> SelectedFixtureIds() const;

    kbCategoryProperty m_Generic;
    kbUIntProperty m_Id;
    kbStringProperty m_Name;
    kbStringProperty m_Description;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsGroup);
};
