#pragma once
// The file choosers of the maker's devices' Save Template and Load Template commands, and
// their installation in tsVEKNode::NodeServices(). User-interface thread only.
#include <wx/string.h>

class wxWindow;

class tsNodeTemplateDialogs
{
public:
    /// "Save node template as", "template.ntx" offered, overwrite asked; empty when cancelled.
    static wxString AskSavePath(wxWindow* parent);
    /// "Open node template", an existing file; empty when cancelled.
    static wxString AskLoadPath(wxWindow* parent);
    /// Both choosers with that parent go into the devices' services.
    static void Install(wxWindow* parent);
    /// Takes them out again (the parent goes away).
    static void Uninstall();

    static constexpr const char* Filter = "Node Template(*.ntx)|*.ntx";
};
