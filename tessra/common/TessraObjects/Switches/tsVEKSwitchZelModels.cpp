/*
 * Turns the values of a model row into a port count, labels, kind words and click regions. The
 * results share one port order, counted from 0: front row, rear row, then X1 and X2, so they line
 * up by index.
 */
#include "TessraObjects/Switches/tsVEKSwitchZelModels.h"

#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include <wx/string.h>

#include "TessraObjects/Nodes/tsClickRegion.h"

namespace tsZelSwitchModels
{
int PortCount(const tsZelSwitchModel& model)
{
    return 2 * model.perRow + (model.uplinks ? 2 : 0);
}

const wxArrayString& PortLabels(int perRow, bool uplinks)
{
    // Made once per layout: the models are a fixed table and every switch asks.
    static std::mutex lock;
    static std::map<std::pair<int, bool>, wxArrayString> made;
    const std::lock_guard<std::mutex> guard(lock);
    // Map nodes don't move, so the reference returned stays valid after the lock is released and
    // other layouts are added.
    const auto [at, fresh] = made.try_emplace({perRow, uplinks});
    if (!fresh)
    {
        return at->second;
    }
    wxArrayString& labels = at->second;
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
        // Odd indices, counted from 0, get 0x20: with igmp the rows run 0x80, 0xA0, 0x80 and so
        // on, then X1 is 0x90 and X2 is 0xB0.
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

void FillClickRegions(tsClickRegionList& regions, tsNetworkItem* device, int perRow, int rearX, int x1,
                      const std::function<tsBasePortProperty*(int)>& portAt)
{
    const auto add = [&](const wxRect& rect, int port, int side)
    {
        regions.Append(std::make_unique<tsClickRegion>(device, rect, port + 1, portAt(port),
                                                       tsClickRegion::SwitchPort, side));
    };
    for (int k = 0; k < perRow; ++k)
    {
        // The regions are 63 wide on a step of 62, so neighbours overlap by one.
        add(wxRect(187 + 62 * k, 0, 63, 93), k, tsClickRegion::Front);
    }
    for (int k = 0; k < perRow; ++k)
    {
        add(wxRect(rearX + 62 * k, 0, 63, 93), perRow + k, tsClickRegion::Back);
    }
    // Both uplinks are added without a test, so the layout must have them: with perRow 4 they are
    // ports 8 and 9, numbered 9 and 10.
    add(wxRect(x1, 0, 40, 93), 2 * perRow, tsClickRegion::Back);
    add(wxRect(822, 0, 40, 93), 2 * perRow + 1, tsClickRegion::Back);
}
} // namespace tsZelSwitchModels
