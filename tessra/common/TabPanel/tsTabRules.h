#pragma once
// The arithmetic of a tab panel, apart from its windows: where an added page goes and what
// becomes of the flex tab, how captions are shortened to fit, and which panel name is free.
// Pure functions; tsTabPanel applies them to its notebook.
#include <functional>
#include <vector>

#include <wx/string.h>

class tsTabRules
{
public:
    /// Where tsTabPanel::AddPage puts a page. Page counts include the plus tab.
    struct AddPlan
    {
        /// The old flex page to destroy first (its index before the insertion), -1 none.
        int m_DeleteAt = -1;
        /// Notebook position for the new page, counted after the deletion.
        int m_InsertAt = 0;
        /// The flex index once the page is in, -1 none.
        int m_FlexIndex = -1;
        /// The new page is the flex page.
        bool m_IsFlex = false;
    };

    /// index: -1 a normal new tab, -2 into the flex tab, else a notebook position.
    static AddPlan PlanAddPage(int index, int pageCount, int flexIndex);
    /// The flex index after the page at removedIndex left the notebook.
    static int FlexAfterRemove(int flexIndex, int removedIndex);
    /// tsTabPanel::SetFlexTab: -1, or the index when it is below the page count.
    static int ClampFlexTab(int index, int pageCount);

    /// Total caption width for tabCount tabs (plus tab included) in a panel clientWidth wide.
    static int CaptionBudget(int clientWidth, float scale, int tabCount);
    /// Shortens the longest name (of at least three characters, the first of equal ones) to
    /// its first length-3 characters and ".." until the measured sum fits the budget.
    static std::vector<wxString> FitCaptions(const std::vector<wxString>& names, int clientWidth,
                                             float scale,
                                             const std::function<int(const wxString&)>& measure);

    /// The smallest decimal number from 0 up that none of the names reads as.
    static wxString FreePanelName(const std::vector<wxString>& usedNames);
    /// True when the name is a plain decimal number (digits only); its value in number.
    static bool ReadPanelNumber(const wxString& name, long* number);
};
