// The global RDM switch of the main window.
#include <wx/intl.h>

#include "Object/kbPool.h"
#include "Settings/tsGlobals.h"
#include "TessraMain/tsMainFrame.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "ToolBar/tsToolBar.h"
#include "ToolBar/tsToolBarItem.h"

void tsMainFrame::OnToggleRdm(wxCommandEvent&)
{
    gRdmEnabled = !gRdmEnabled;
    if (gRdmEnabled && gObjectPool != nullptr)
    {
        // Other makers' devices carry RDM over Art-Net: ask each for its table of devices.
        // By index: a request never changes the pool, but the list is the pool's own.
        const kbObjectWithPropertiesPool& objects = gObjectPool->GetObjects();
        for (std::size_t i = 0; i < objects.size(); ++i)
        {
            auto* item = dynamic_cast<tsNetworkItem*>(objects[i]);
            if (item != nullptr && !item->IsVEKNode())
            {
                item->SendArtTodRequest();
            }
        }
    }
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
}
