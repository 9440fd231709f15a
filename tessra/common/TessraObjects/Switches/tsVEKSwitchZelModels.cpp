#include "TessraObjects/Switches/tsVEKSwitchZelModels.h"

#include <wx/string.h>

namespace tsZelSwitchModels
{
wxArrayString PortLabels(int perRow, bool uplinks)
{
    wxArrayString labels;
    for (int i = 1; i <= perRow; ++i)
    {
        labels.Add(wxString::Format("Front Port %d", i));
    }
    for (int i = 1; i <= perRow; ++i)
    {
        labels.Add(wxString::Format("Rear Port %d", i));
    }
    if (uplinks)
    {
        labels.Add("X1");
        labels.Add("X2");
    }
    return labels;
}

std::vector<int> PortKinds(int rowPorts, int uplinks, bool igmp)
{
    std::vector<int> kinds;
    for (int i = 0; i < rowPorts + uplinks; ++i)
    {
        const int odd = i % 2 == 1 ? 0x20 : 0;
        if (!igmp)
        {
            kinds.push_back(odd);
        }
        else if (i < rowPorts)
        {
            kinds.push_back(0x80 | odd);
        }
        else
        {
            kinds.push_back(0x90 | (i == rowPorts + 1 ? 0x20 : 0));
        }
    }
    return kinds;
}
} // namespace tsZelSwitchModels
