#pragma once
// The patch import wizard: the patch file (CSV, XML or MVR) on its first page, the adjustment
// file on its second (pick one, teach one, or make a new one). Finish hands both paths to the
// import the patch file's extension names. The adjustment file last used is remembered in the
// configuration store, also when the wizard is cancelled. User-interface thread only.
#include <wx/string.h>

#include "Wizard/kbWizard.h"

class kbPool;
class wxConfigBase;

class tsImportFileWizard : public kbWizard
{
public:
    static constexpr int PatchPage = 6000;
    static constexpr int AdjustmentPage = 6002;
    static constexpr int EndPage = 6003;
    static constexpr const char* ConfigKey = "LastAdjustFile";

    /// config: where the last adjustment file is kept (none: nothing is remembered).
    tsImportFileWizard(wxWindow* parent, wxConfigBase* config);
    ~tsImportFileWizard() override;

    kbWizardPage* CreateWizardPage(int pageId, kbWizardPage* previous) override;

    /// After Finish: runs the import that suits the patch file into pool, or says why none
    /// runs.
    void RunImport(kbPool& pool);

    wxString m_PatchPath;
    wxString m_AdjustmentPath;

private:
    wxConfigBase* m_Config;
};
