#pragma once
// The patch import wizard's adjustment page: a read-only path and three buttons: pick an
// adjustment file, teach the current one on the patch file, or make a new one. It writes the
// wizard's adjustment path; its copy of the patch path is taken when the page is made, and the
// wizard makes the page anew whenever a patch file is picked. User-interface thread only.
#include <wx/string.h>

#include "Wizard/kbWizardPage.h"

class wxButton;
class wxCommandEvent;
class wxTextCtrl;

class tsWizardPageEditAdjust : public kbWizardPage
{
public:
    static constexpr int PathId = 6000;
    static constexpr int SelectId = 6001;
    static constexpr int EditId = 6002;
    static constexpr int NewId = 6003;

    tsWizardPageEditAdjust(kbWizard* wizard, int nextPageId, kbWizardPage* previous,
                           const wxString& label, const wxString& filter, wxString& adjustmentPath,
                           const wxString& patchPath);

    /// Takes a path as the page's own buttons do: shown, the edit button enabled by it.
    void ApplyAdjustmentPath(const wxString& path);

    void OnSelectFile(wxCommandEvent& event);
    void OnEditAdjustment(wxCommandEvent& event);
    void OnNewAdjustment(wxCommandEvent& event);

    wxTextCtrl* GetPathField() const { return m_PathField; }
    wxButton* GetEditButton() const { return m_EditButton; }
    const wxString& GetPatchPath() const { return m_PatchPath; }

private:
    wxString m_Label;
    wxString m_Filter;
    wxString& m_AdjustmentPath;
    wxString m_PatchPath;
    wxTextCtrl* m_PathField = nullptr;
    wxButton* m_EditButton = nullptr;
};
