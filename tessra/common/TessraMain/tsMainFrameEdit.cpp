// tsMainFrame: the edit commands (undo, redo, print) and the services that the drawing
// objects, message boxes and property kinds take from the program.
#include "TessraMain/tsMainFrame.h"

#include "Canvas/kbDrawObject.h"
#include "Canvas/kbDrawObjectImage.h"
#include "Dialog/kbMessageDialog.h"
#include "Dialog/kbMessageSink.h"
#include "Object/kbPool.h"
#include "Object/kbPropertyMessages.h"
#include "Object/kbUndoController.h"
#include "PropertyGridBaseClasses/kbPrintPoolTable.h"
#include "Settings/tsGlobals.h"
#include "TabPanel/tsFilterList.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "Dialog/tsVLANWizard.h"
#include "Theme/tsDrawingResources.h"

namespace
{
// The main menu's command that an object list's own entry stands for; 0 for none.
int MenuIdOf(tsFilterList::Command command)
{
    switch (command)
    {
    case tsFilterList::AddNetworkItem:
        return 6051;
    case tsFilterList::AddUniverse:
        return 6052;
    case tsFilterList::AddFixture:
        return 6050;
    case tsFilterList::AddVlan:
        return 6054;
    case tsFilterList::SaveLayout:
        return 6067;
    case tsFilterList::CaptureScene:
        return 6055;
    default:
        return 0; // the discovery entries are no menu command
    }
}
} // namespace

void tsMainFrame::InstallEditServices()
{
    kbDrawObject::SetServices(&m_Show->Pool(), &m_Show->Undo());
    // Relative picture paths follow the show file, wherever it is saved next.
    kbDrawObjectImage::SetShowFilePath(&m_Show->Path());
    kbMessageDialog::SetDefaultPicture(GetMessageBitmapXpm());
    // A range error must reach the user, not the developer trace.
    kbSetPropertyMessageHandler([](const wxString& text, const wxString& caption)
                                { kbShowMessage(text, caption, wxOK | wxCENTRE); });
    // The lists' entries run the main menu's commands, as if chosen there.
    tsFilterList::SetCommandHandler(
        [this](tsFilterList::Command command)
        {
            // The RDM list's entries: discovery on every node, all ports or the RDM ones, after
            // flushing the devices found so far where asked.
            switch (command)
            {
            case tsFilterList::FullDiscovery:
                StartRdmDiscoveryForUser(&m_Show->Pool(), true, false, false);
                return;
            case tsFilterList::FullDiscoveryAndFlush:
                StartRdmDiscoveryForUser(&m_Show->Pool(), true, true, false);
                return;
            case tsFilterList::FullDiscoveryAndFlushEnabledPorts:
                StartRdmDiscoveryForUser(&m_Show->Pool(), true, true, true);
                return;
            default:
                break;
            }
            const int id = MenuIdOf(command);
            if (id != 0)
            {
                wxCommandEvent event(wxEVT_MENU, id);
                event.SetEventObject(this);
                ProcessWindowEvent(event);
            }
        });
}

void tsMainFrame::ReleaseEditServices()
{
    tsFilterList::SetCommandHandler(nullptr);
    kbSetPropertyMessageHandler({});
    kbMessageDialog::SetDefaultPicture(nullptr);
    kbDrawObjectImage::SetShowFilePath(nullptr);
    kbDrawObject::SetServices(nullptr, nullptr);
}

void tsMainFrame::OnUndo(wxCommandEvent&)
{
    m_Show->Undo().Undo();
}

void tsMainFrame::OnRedo(wxCommandEvent&)
{
    m_Show->Undo().Redo();
}

void tsMainFrame::OnPrint(wxCommandEvent&)
{
    PrintPoolTable(this, "Tessra Print Sheet", m_Show->Path(), m_Show->Pool().GetObjects(), true,
                   true, nullptr);
}

void tsMainFrame::OnAddVlan(wxCommandEvent&)
{
    RunAddVlanWizard(this, &m_Show->Pool());
}
