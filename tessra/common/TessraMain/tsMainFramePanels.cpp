// The main window's part of the control panels: the hidden universe keypad on which a
// universe's Control tool runs its command text, and the tool bar's answer when a node
// panel's row switches RDM communication on.
#include "Panes/tsControlPanelUniverse.h"
#include "Panes/tsControlPanelVEKNode.h"
#include "TessraMain/tsMainFrame.h"
#include "TessraObjects/Universes/tsUniverse.h"

void tsMainFrame::InstallControlPanelHooks()
{
    tsUniverse::SetKeypadRunner(
        [this](tsUniverse& universe, const wxString& command)
        {
            // A fresh keypad: the command starts empty and the panel's level table too.
            auto* keypad = new tsControlPanelUniverse(this, &universe);
            keypad->Hide();
            keypad->RunKeypadCommand(command);
            delete keypad;
        });
    tsControlPanelVEKNode::SetRdmSwitchedOn([this] { ShowRdmToolState(); });
}

void tsMainFrame::ReleaseControlPanelHooks()
{
    tsUniverse::SetKeypadRunner(nullptr);
    tsControlPanelVEKNode::SetRdmSwitchedOn(nullptr);
}
