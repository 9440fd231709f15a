/*
 * Runs the modal file choosers and publishes them as callbacks in the shared node services, so
 * that a node can ask for a path without knowing any window.
 */
#include "Dialog/tsNodeTemplateDialogs.h"

#include <wx/filedlg.h>
#include <wx/intl.h>

#include "TessraObjects/Nodes/tsVEKNode.h"

wxString tsNodeTemplateDialogs::AskSavePath(wxWindow* parent)
{
    wxFileDialog dialog(parent, _("Save node template as"), wxString(), "template.ntx", Filter,
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

wxString tsNodeTemplateDialogs::AskLoadPath(wxWindow* parent)
{
    wxFileDialog dialog(parent, _("Open node template"), wxString(), wxString(), Filter,
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

void tsNodeTemplateDialogs::Install(wxWindow* parent)
{
    // The callbacks keep the bare parent pointer, so Uninstall must run before that window is
    // destroyed. A second Install replaces both callbacks and their parent.
    tsVEKNode::NodeServices().askTemplateSavePath = [parent] { return AskSavePath(parent); };
    tsVEKNode::NodeServices().askTemplateLoadPath = [parent] { return AskLoadPath(parent); };
}

void tsNodeTemplateDialogs::Uninstall()
{
    tsVEKNode::NodeServices().askTemplateSavePath = nullptr;
    tsVEKNode::NodeServices().askTemplateLoadPath = nullptr;
}
