#pragma once
// The "Create new tab" wizard: a list of one kind of pool object, one of the four views or a
// web page, with its default filter, the universe or device shown, or the page's address, and
// the tab's caption. CreatePage makes the chosen page as a child of the wizard's parent (the
// tab panel); the caller adds it and destroys the wizard. GUI thread only.
#include <array>
#include <cstdint>
#include <vector>

#include <wx/arrstr.h>

#include "Object/kbStringProperty.h"
#include "Wizard/kbWizard.h"

class kbPool;

class tsTabPanelWizard : public kbWizard
{
public:
    enum TabType
    {
        List = 0,
        View = 1,
        WebPage = 2,
    };
    enum ViewType
    {
        PlanView = 0,
        UniverseView = 1,
        FixtureView = 2,
        NetworkItemView = 3,
    };
    enum PageId
    {
        TabTypePage = 6000,
        KindPage = 6001,
        ListFilterPage = 6002,
        ObjectPage = 6003,
        ObjectCaptionPage = 6005,
        CaptionPage = 6006,
        EndPage = 6007,
    };
    struct ListKind
    {
        const char* m_Choice;
        const char* m_Caption;
        const char* m_Filter;
    };
    static constexpr int ListKindCount = 13;
    static const std::array<ListKind, ListKindCount>& ListKinds();

    /// The pool (the open show's, not owned) is where lists, views and the universe and device
    /// choices look.
    tsTabPanelWizard(wxWindow* parent, kbPool* pool);

    kbWizardPage* CreateWizardPage(int pageId, kbWizardPage* previous) override;
    /// Caption takes the default of a list type, a view type or the web page; others leave it.
    void SetDefaultCaption(int tabType, int kind);
    /// The page the answers describe, a child of the wizard's parent; the caller owns it. Null
    /// when the page kind cannot be made.
    wxWindow* CreatePage();

    /// "Name (universe text)" of every universe of the pool, in pool order.
    static wxArrayString UniverseEntries(kbPool* pool);
    /// "Name (address)" of every network item of the pool that is one of the maker's devices.
    static wxArrayString NetworkItemEntries(kbPool* pool);
    /// "View " and the entry up to its last "(" and then up to its last blank.
    static wxString ObjectCaption(const wxString& entry);

    kbStringProperty m_Caption;
    kbStringProperty m_Filter;
    std::int32_t m_TabType = List;
    std::int32_t m_ListType = 0;
    std::int32_t m_ViewType = PlanView;
    wxString m_Chosen;

private:
    kbPool* Pool() const;

    kbPool* m_Pool;
};
