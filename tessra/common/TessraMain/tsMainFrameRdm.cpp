// The global RDM switch of the main window.
#include <wx/intl.h>

#include "Dialog/kbMessageDialog.h"
#include "Object/kbPool.h"
#include "Object/kbPoolTypeIndex.h"
#include "Panes/tsControlPanel.h"
#include "TabPanel/tsTabPanel.h"
#include "Settings/tsGlobals.h"
#include "Settings/tsSettings.h"
#include "TessraMain/tsMainFrame.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "ToolBar/tsToolBar.h"
#include "ToolBar/tsToolBarItem.h"
#include "Theme/tsDrawingResources.h"

namespace
{
const wxColour kRdmActivityColour(243, 125, 33);
} // namespace

void tsMainFrame::OnToggleRdm(wxCommandEvent&)
{
    ToggleRdm(true);
}

void tsMainFrame::ToggleRdm(bool offerAllowed)
{
    const bool switchingOn = !gRdmEnabled;
    if (switchingOn && offerAllowed && !HasRdmDeviceListPage(m_Aui))
    {
        auto* offer = new kbMessageDialog(
            this, RdmDeviceListOfferId, "Hmmm..",
            _("To see the discovered RDM Devices you need to have a RDM Device List. Should I "
              "create this list?"),
            wxYES | wxNO);
        m_Dialogs.AddDialog(offer, true);
    }
    // The maker's nodes switch their ports' RDM one port after the other; other makers'
    // devices carry RDM over Art-Net and are asked for their table of devices.
    // The network items alone, in the pool's order, copied: the requests go out while the
    // list may be asked for again.
    if (switchingOn)
    {
        gRdmEnabled = true;
    }
    const std::vector<tsNetworkItem*> items = kbPoolObjectsOf<tsNetworkItem>(&m_Show->Pool());
    for (tsNetworkItem* each : items)
    {
        if (auto* node = dynamic_cast<tsVEKNode*>(each))
        {
            if (!switchingOn && node->Ports().Count() > 0)
            {
                node->Rdm().DisableOnAllPorts();
            }
            else if (switchingOn)
            {
                node->Rdm().EnableOnAllPorts();
            }
        }
        else if (switchingOn && !each->IsVEKNode())
        {
            each->SendArtTodRequest();
        }
    }
    gRdmEnabled = switchingOn;
    ShowRdmToolState();
}

void tsMainFrame::ShowRdmToolState()
{
    auto* bar = static_cast<tsToolBar*>(m_ToolBar);
    if (tsToolBarItem* tool = bar != nullptr ? bar->FindTool(RdmEnableToolId) : nullptr)
    {
        tool->active = gRdmEnabled;
        tool->label = gRdmEnabled ? _("Disable RDM") : _("Enable RDM");
        bar->RequestLayout();
        bar->UpdateLayoutIfNeeded();
    }
    UpdateTitle();
    m_RdmStateShown = gRdmEnabled;
    EnableRdmDiscoveryTools();
    if (auto* panel = dynamic_cast<tsControlPanel*>(m_ControlPanel))
    {
        panel->UpdateForSelection();
    }
}

void tsMainFrame::UpdateRdmActivityTool()
{
    if (gRdmRequestSent)
    {
        m_RdmActivityMs = RdmActivityMs;
        gRdmRequestSent = false;
    }
    const bool active = m_RdmActivityMs > 0;
    if (active == m_RdmActivityShown)
    {
        return;
    }
    m_RdmActivityShown = active;
    auto* bar = static_cast<tsToolBar*>(m_ToolBar);
    if (tsToolBarItem* tool = bar != nullptr ? bar->FindTool(RdmEnableToolId) : nullptr)
    {
        tool->captionColour = active ? kRdmActivityColour : ::GetTextColour();
        bar->RequestLayout();
    }
}

bool tsMainFrame::IsRdmOn() const
{
    // With RDM forbidden in the preferences the entries stay live, so that a click says why.
    return gRdmEnabled || gSettings.RdmMode2.Get() == 0;
}
