// The main window's network duties: programming the changed devices, following the host's
// interfaces and ageing the position trackers.
#include "TessraMain/tsMainFrame.h"

#include <algorithm>

#include <wx/utils.h>

#include "Object/kbObjectEvents.h"
#include "Object/kbPool.h"
#include "Dialog/tssACNDetection.h"
#include "Object/kbPoolTypeIndex.h"
#include "Settings/tsGlobals.h"
#include "Socket/tsAcnSocket.h"
#include "Socket/tsLocalNetwork.h"
#include "TessraMain/tsSettingsDialog.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "TessraObjects/Tracking/tsPSNController.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "ToolBar/tsToolBar.h"
#include "ToolBar/tsToolBarItem.h"

void tsMainFrame::InstallNetworkCommands()
{
    // The tool bar's button sends a button event with the command's id; the menu a menu event.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent& event) { OnUpdateNetworkItems(event); },
        ProgramNetworkItemsId);

    if (m_SacnDetection != nullptr)
    {
        return;
    }
    // The detection joins through whichever sACN socket the network runs now.
    tssACNDetection::Hooks hooks;
    hooks.join = [this](std::uint32_t universe)
    { return m_Network.Acn() != nullptr && m_Network.Acn()->JoinUniverse(universe); };
    hooks.leave = [this](std::uint32_t universe)
    { return m_Network.Acn() != nullptr && m_Network.Acn()->LeaveUniverse(universe); };
    hooks.animate = [this](bool turning)
    {
        auto* bar = static_cast<tsToolBar*>(m_ToolBar);
        if (tsToolBarItem* tool = bar != nullptr ? bar->FindTool(6020) : nullptr)
        {
            tool->animated = turning;
            if (!turning)
            {
                tool->angle = 0;
            }
            bar->Refresh();
        }
    };
    m_SacnDetection = new tssACNDetection(this, std::move(hooks), &m_Show->Universes());
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent& event) { OnDetectSacnUniverses(event); }, 6020);
}

void tsMainFrame::OnDetectSacnUniverses(wxCommandEvent&)
{
    if (m_SacnDetection != nullptr)
    {
        m_SacnDetection->CreateLayout();
    }
}

int tsMainFrame::ProgramModifiedNodes(bool queueAll)
{
    // Collected first: a write may post pool changes.
    std::vector<tsVEKNode*> nodes;
    for (tsVEKNode* node : kbPoolObjectsOf<tsVEKNode>(&m_Show->Pool()))
    {
        if (node->IsDeviceModified())
        {
            nodes.push_back(node);
        }
    }
    for (tsVEKNode* node : nodes)
    {
        node->StartWriteConfig(queueAll);
    }
    return static_cast<int>(nodes.size());
}

void tsMainFrame::EnableProgramTool()
{
    if (auto* bar = static_cast<tsToolBar*>(m_ToolBar))
    {
        // Asked once a second of the devices, not told on every tick by each.
        const auto& nodes = kbPoolObjectsOf<tsVEKNode>(&m_Show->Pool());
        const bool possible = std::any_of(
            nodes.begin(), nodes.end(),
            [](const tsVEKNode* node) {
                return node->IsDeviceModified() && node->GetStatus() == tsNetworkItemStatus::Online;
            });
        bar->EnableTool(ProgramNetworkItemsId, possible && !m_Show->IsReadOnly());
    }
}

void tsMainFrame::RefreshNetworkInterfaces()
{
    if (m_SettingsDialog == nullptr || !m_SettingsDialog->ApplyNetworkSettings())
    {
        return;
    }
    // A new adapter: its own broadcasts are ignored and sACN joins on it from now on.
    m_Network.SetLocalAddresses(GetLocalHostOrderAddresses());
    std::vector<std::uint32_t> numbers;
    for (kbObjectWithProperties* object : m_Show->Pool().GetObjects())
    {
        if (dynamic_cast<tsNetworkItem*>(object) != nullptr)
        {
            object->SendEvent(kbEVT_OBJECT_REFRESH, nullptr, -1, wxString());
        }
        else if (auto* universe = dynamic_cast<tsUniverse*>(object))
        {
            if (!universe->IsViewUniverse() &&
                std::find(numbers.begin(), numbers.end(), universe->GetId()) == numbers.end())
            {
                numbers.push_back(universe->GetId());
            }
        }
    }
    // Memberships already held are kept; only the new addresses join.
    for (std::uint32_t number : numbers)
    {
        m_Network.JoinSacnUniverse(number);
    }
}
