// The universe view as the view of what leaves one port of a maker's node.
#include "Canvas/tsUniverseCanvas.h"

#include <wx/intl.h>
#include <wx/menu.h>

#include "Canvas/tsUniverseSourceMenu.h"
#include "TabPanel/tsTabPanel.h"
#include "TessraObjects/NetworkItems/tsNetworkItemTexts.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "TessraObjects/Nodes/tsVEKNodeMenu.h"
#include "TessraObjects/Ports/tsBasePortProperty.h"
#include "TessraObjects/Universes/tsUniverse.h"

// Binds this view to a port without touching the universe it listens to; OpenNodePortView has
// already passed that to the constructor. The former port is released first because
// ReleaseNodePort also resets m_Node and m_NodePort, which would wipe the new values if it ran
// later.
void tsUniverseCanvas::ShowNodePort(tsVEKNode* node, int portIndex)
{
    if (node == nullptr)
    {
        return;
    }
    ReleaseNodePort();
    m_Node = node;
    m_NodePort = portIndex;
    m_Buttons.SetButtonLabel(ButtonSource, PortSourceLabel());
}

// Needs a bound node, so callers set m_Node first. The index is 0-based: 0 reads "Port 1".
wxString tsUniverseCanvas::PortSourceLabel() const
{
    return "Source: " + m_Node->GetName() + wxString::Format(", Port %d", m_NodePort + 1);
}

void tsUniverseCanvas::SelectNodePort(int portIndex)
{
    tsBasePortProperty* port = m_Node != nullptr ? m_Node->Ports().At(portIndex) : nullptr;
    if (port == nullptr)
    {
        return;
    }
    // Must run while m_NodePort still holds the old index, or the new port would be detached
    // instead.
    tsVEKNodeMenu(*m_Node).DetachPortView(m_NodePort);
    m_NodePort = portIndex;
    m_Buttons.SetButtonLabel(ButtonSource, PortSourceLabel());
    port->TakeOverPort().SetOutputView(true);
    Forget();
    Listen(&port->GetViewUniverse());
    // An activity display that was on carries over to the newly chosen port, with a snapshot taken
    // before tracking starts.
    if (m_ActivityShown)
    {
        m_Universe->SnapshotData();
        m_Universe->SetActivityTracking(true);
    }
    TakeCopies();
    Refresh();
}

void tsUniverseCanvas::AppendPortSources(wxMenu& menu) const
{
    // One prefix per entry of m_PortReport, matched by position, so a longer report needs a longer
    // table.
    static const char* const names[] = {"Primary: ", "Secondary: ", "Tertiary: ", "Control: "};
    for (std::size_t i = 0; i < m_Universe->m_PortReport.size(); ++i)
    {
        const auto address = static_cast<std::uint32_t>(m_Universe->m_PortReport[i]);
        menu.Append(tsUniverseSourceMenu::FirstId + static_cast<int>(i),
                    names[i] + (address != 0 ? FormatIpAddress(address) : wxString("-")))
            ->Enable(false);
    }
    // For a model with slave units the menu ends after the disabled address lines.
    if (m_Node->Model().SlaveUnitCount() != 0)
    {
        return;
    }
    menu.AppendSeparator();
    const auto& ports = m_Node->Ports().List();
    for (std::size_t i = 0; i < ports.size(); ++i)
    {
        const int index = static_cast<int>(i);
        menu.AppendCheckItem(FirstViewPortId + index, wxString::Format("View Port %d", index + 1),
                             "View the values currently comming out this port")
            ->Check(index == m_NodePort);
    }
}

void tsUniverseCanvas::ReleaseNodePort()
{
    // m_Node is emptied before detaching, so a nested or repeated call finds no node and cannot
    // detach twice.
    tsVEKNode* node = m_Node;
    m_Node = nullptr;
    if (node != nullptr)
    {
        tsVEKNodeMenu(*node).DetachPortView(m_NodePort);
    }
    m_NodePort = -1;
}

// Compares by enum order, so a status placed between Online and MultipleSenders counts as live.
bool tsUniverseCanvas::IsNodePortLive() const
{
    return m_Node != nullptr && m_Node->GetStatus() >= tsNetworkItemStatus::Online &&
           m_Node->GetStatus() <= tsNetworkItemStatus::MultipleSenders;
}

bool tsUniverseCanvas::OpenNodePortView(tsVEKNode& node, int portIndex, wxWindow* menuWindow)
{
    tsBasePortProperty* port = node.Ports().At(portIndex);
    if (port == nullptr || menuWindow == nullptr)
    {
        return false;
    }
    tsTabPanel* panel = nullptr;
    // The search begins at the parent: the nearest tab panel above menuWindow receives the page,
    // and menuWindow itself is not considered.
    for (wxWindow* w = menuWindow->GetParent(); w != nullptr && panel == nullptr;
         w = w->GetParent())
    {
        panel = dynamic_cast<tsTabPanel*>(w);
    }
    if (panel == nullptr)
    {
        return false;
    }
    const wxString title =
        _("View ") + node.GetName() + wxString::Format(_(", Port %d"), portIndex + 1);
    auto* view = new tsUniverseCanvas(panel, wxID_ANY, title, &port->GetViewUniverse(),
                                      tsTabPanel::GetDocumentPool());
    view->ShowNodePort(&node, portIndex);
    panel->AddPage(view, wxString(), -1);
    return true;
}
