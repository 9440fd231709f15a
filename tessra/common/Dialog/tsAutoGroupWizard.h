#pragma once
// "Auto Generate Groups": which groups to make (same manufacturer, type and mode; same
// location; both) and what happens to existing groups (keep, replace by name, remove all).
// CreateGroups carries the choices out on the pool after OK. GUI thread only.
#include <cstdint>
#include <vector>

#include <wx/arrstr.h>

#include "Wizard/kbWizard.h"

class kbObjectWithProperties;
class kbPool;
class tsGroup;

class tsAutoGroupWizard : public kbWizard
{
public:
    enum ReplaceMode : std::int32_t
    {
        KeepGroups = 0,
        ReplaceByName = 1,
        RemoveGroups = 2,
    };
    enum Choice : std::int32_t
    {
        SameType = 1,
        SameLocation = 2,
        SameTypeAndLocation = 4,
    };

    explicit tsAutoGroupWizard(wxWindow* parent);

    kbWizardPage* CreateWizardPage(int pageId, kbWizardPage* previous) override;

    /// Makes the chosen groups in the open show's pool (null: none).
    void CreateGroups(kbPool* pool);
    /// The first group of the list named exactly name, or none.
    static tsGroup* FindGroupByName(const std::vector<tsGroup*>& groups, const wxString& name);
    /// A filter value with every character the filter language reads escaped.
    static wxString EscapeFilterValue(const wxString& value);

    std::int32_t m_ReplaceMode = KeepGroups;
    std::int32_t m_Choices = SameType | SameTypeAndLocation;

private:
    void AddGroupForFilter(kbPool& pool, const wxString& name, const wxString& filter,
                           const wxArrayString& existingNames,
                           const std::vector<tsGroup*>& existing);
};
