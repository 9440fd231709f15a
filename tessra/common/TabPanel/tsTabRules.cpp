/*
 * Works out tab positions, caption lengths and panel names from plain numbers and strings, without
 * touching a window. An add plan is carried out in order, deletion before insertion, because the
 * insert position no longer counts the deleted page. Caption fitting takes its limit from the
 * width budget and its widths from the caller's measure function.
 */
#include "TabPanel/tsTabRules.h"

#include <algorithm>
#include <cmath>
#include <set>

// With 4 pages and the flex tab at 2, index -2 gives delete at 2, insert at 2 and flex 2, while
// index -1 gives insert at 2 and flex 3.
tsTabRules::AddPlan tsTabRules::PlanAddPage(int index, int pageCount, int flexIndex)
{
    AddPlan plan;
    int count = std::max(pageCount, 0);
    int flex = flexIndex >= 0 && flexIndex < count ? flexIndex : -1;
    if (index == -2)
    {
        plan.m_IsFlex = true;
        if (flex >= 0)
        {
            // The old flex page goes and the new one takes its place.
            plan.m_DeleteAt = flex;
            --count;
        }
        else
        {
            // Just before the plus tab.
            flex = count > 0 ? count - 1 : 0;
        }
        index = flex;
    }
    if (count == 0)
    {
        plan.m_InsertAt = 0;
    }
    else if (index != -1 && index != count)
    {
        plan.m_InsertAt = std::clamp(index, 0, count);
        // A page put in front of the flex tab pushes it up, so the index keeps naming it.
        if (!plan.m_IsFlex && flex >= 0 && plan.m_InsertAt <= flex)
        {
            ++flex;
        }
    }
    else if (flex >= 0 && !plan.m_IsFlex)
    {
        plan.m_InsertAt = flex;
        ++flex;
    }
    else
    {
        // The last page is the plus tab, so count - 1 lands just before it: 4 pages give position
        // 3.
        plan.m_InsertAt = count - 1;
    }
    plan.m_FlexIndex = flex;
    return plan;
}

int tsTabRules::FlexAfterRemove(int flexIndex, int removedIndex)
{
    if (flexIndex < 0 || removedIndex == flexIndex)
    {
        return -1;
    }
    // With the flex tab at 3, removing page 1 gives 2 and removing page 5 leaves 3.
    return removedIndex < flexIndex ? flexIndex - 1 : flexIndex;
}

int tsTabRules::ClampFlexTab(int index, int pageCount)
{
    return index < 0 || index >= pageCount ? -1 : index;
}

int tsTabRules::CaptionBudget(int clientWidth, float scale, int tabCount)
{
    if (tabCount < 2)
    {
        return 0;
    }
    const double unit = 0.7 * static_cast<double>(scale > 0.0f ? scale : 1.0f);
    int perTab = static_cast<int>(std::floor(clientWidth / unit)) - 30;
    // Integer division drops the remainder: width 700, scale 1 and 5 tabs give 1000 - 30 = 970,
    // then 970 / 4 - 22 = 220, and 880 in total. A narrow panel can make the budget negative.
    perTab = perTab / (tabCount - 1) - 22;
    return perTab * (tabCount - 1);
}

std::vector<wxString> tsTabRules::FitCaptions(const std::vector<wxString>& names, int clientWidth,
                                              float scale,
                                              const std::function<int(const wxString&)>& measure)
{
    std::vector<wxString> captions = names;
    const int tabCount = static_cast<int>(names.size()) + 1;
    if (tabCount < 2)
    {
        return captions;
    }
    const int budget = CaptionBudget(clientWidth, scale, tabCount);
    // Measuring may mean asking a control; each caption is measured again only when cut.
    std::vector<int> widths;
    long used = 0;
    for (const wxString& caption : captions)
    {
        widths.push_back(measure(caption));
        used += widths.back();
    }
    while (used > budget)
    {
        std::size_t longest = captions.size();
        for (std::size_t i = 0; i < captions.size(); ++i)
        {
            if (captions[i].length() >= 3 &&
                (longest == captions.size() || captions[i].length() > captions[longest].length()))
            {
                longest = i;
            }
        }
        if (longest == captions.size())
        {
            break;
        }
        wxString& caption = captions[longest];
        // Each cut makes the caption one character shorter, "Fixture" to "Fixt.." to "Fix..", down
        // to "..", which is too short to be picked again. So the loop ends even when the budget
        // can't be met.
        caption = caption.Left(caption.length() - 3) + "..";
        used -= widths[longest];
        widths[longest] = measure(caption);
        used += widths[longest];
    }
    return captions;
}

bool tsTabRules::ReadPanelNumber(const wxString& name, long* number)
{
    // Nine digits fit a 32-bit long, so the conversion below can't overflow.
    if (name.empty() || name.length() > 9)
    {
        return false;
    }
    for (const wxUniChar c : name)
    {
        if (c < '0' || c > '9')
        {
            return false;
        }
    }
    return name.ToLong(number);
}

wxString tsTabRules::FreePanelName(const std::vector<wxString>& usedNames)
{
    std::set<long> used;
    for (const wxString& name : usedNames)
    {
        long number = 0;
        if (ReadPanelNumber(name, &number))
        {
            used.insert(number);
        }
    }
    long candidate = 0;
    // Gaps are filled first: "0", "2" and "x" in use give "1".
    while (used.count(candidate) != 0)
    {
        ++candidate;
    }
    return wxString::Format("%ld", candidate);
}
