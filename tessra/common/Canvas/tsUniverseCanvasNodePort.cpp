// The universe view as the view of what leaves one port of a maker's node.
#include "Canvas/tsUniverseCanvas.h"

#include <wx/intl.h>

#include "TabPanel/tsTabPanel.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "TessraObjects/Ports/tsBasePortProperty.h"

void tsUniverseCanvas::ShowNodePort(tsVEKNode* node, int portIndex)
{
    ReleaseNodePort();
    m_Node = node;
    m_NodePort = node != nullptr ? portIndex : -1;
}

void tsUniverseCanvas::ReleaseNodePort()
{
    tsVEKNode* node = m_Node;
    m_Node = nullptr;
    if (node != nullptr)
    {
        node->DetachPortView(m_NodePort);
    }
    m_NodePort = -1;
}

bool tsUniverseCanvas::IsNodePortLive() const
{
    return m_Node != nullptr && m_Node->GetStatus() >= tsNetworkItemStatus::Online &&
           m_Node->GetStatus() <= tsNetworkItemStatus::MultipleSenders;
}

bool tsUniverseCanvas::OpenNodePortView(tsVEKNode& node, int portIndex, wxWindow* menuWindow)
{
    tsBasePortProperty* port = node.GetPortProperty(portIndex);
    if (port == nullptr || menuWindow == nullptr)
    {
        return false;
    }
    tsTabPanel* panel = nullptr;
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
    auto* view = new tsUniverseCanvas(panel, wxID_ANY, title, &port->GetViewUniverse());
    view->ShowNodePort(&node, portIndex);
    panel->AddPage(view, wxString(), -1);
    return true;
}
