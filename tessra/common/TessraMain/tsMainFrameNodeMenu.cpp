// What the maker's devices' context menu reaches in the main window: the read-only show,
// the partial file, the views of a port's output and the warning after Replace Node.
#include "TessraMain/tsMainFrame.h"

#include <wx/intl.h>

#include "Canvas/tsUniverseCanvas.h"
#include "Dialog/kbMessageDialog.h"
#include "Dialog/tsNetworkItemWizard.h"
#include "Settings/tsGlobals.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "Theme/tsDrawingResources.h"

void tsMainFrame::InstallNodeMenuServices()
{
    tsVEKNodeServices& services = tsVEKNode::NodeServices();
    services.showReadOnly = [this] { return m_Show->IsReadOnly(); };
    services.savePartialFile = [this] { m_ShowCommands.SavePartial(); };
    services.openPortView = &tsUniverseCanvas::OpenNodePortView;
    // Replace Node picks the new model with the add wizard in replace mode.
    services.replaceNodeWizard = [this](tsVEKNode&, wxWindow* parent,
                                        const wxString& title) -> tsVEKNode*
    {
        std::unique_ptr<tsNetworkItem> chosen =
            tsNetworkItemWizard::RunReplace(parent, title, &m_Show->Pool());
        if (auto* node = dynamic_cast<tsVEKNode*>(chosen.get()))
        {
            chosen.release();
            return node;
        }
        return nullptr;
    };
    // The replaced device is deleted right after, so the main window keeps the box.
    services.replaceWarning = [this]
    {
        auto* dialog = new kbMessageDialog(this, wxID_ANY, _("Warning"),
                                           _("Please check the port configuration"), wxOK,
                                           GetMessageBitmapXpm());
        m_Dialogs.AddDialog(dialog, true);
    };
}
