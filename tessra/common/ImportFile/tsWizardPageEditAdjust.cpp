/*
 * Lets the wizard's user choose, teach or create the adjustment that goes with a patch file. Each
 * button handler that succeeds ends in ApplyAdjustmentPath, which writes through a reference to
 * the wizard's string and keeps the field and the edit button in step with it. Teaching runs the
 * import dialog that fits the patch file's extension. Selecting and creating also rebuild the
 * pages that follow, once the new path is stored.
 */
#include "ImportFile/tsWizardPageEditAdjust.h"

#include <memory>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Dialog/kbMessageSink.h"
#include "ImportFile/tsImportCSV.h"
#include "ImportFile/tsImportMVR.h"
#include "ImportFile/tsImportXML.h"

namespace
{
// Shows an import dialog for teaching; its saved path on OK, nothing otherwise.
template <class Dialog>
bool TeachAdjustment(wxWindow* parent, const wxString& patch, const wxString& adjustment,
                     wxString& saved)
{
    // Made on the heap because wxWidgets closes dialogs with Destroy, which may put off the
    // deletion until pending events are done. The saved path is read before that call.
    auto* dialog = new Dialog(parent, patch, adjustment);
    const bool ok = dialog->ShowModal() == wxID_OK;
    if (ok)
    {
        saved = dialog->SaveAdjustmentFile();
    }
    dialog->Destroy();
    return ok;
}
} // namespace

// adjustmentPath is kept as a reference, so the string must outlive the page; label, filter and
// patchPath are copied. The label serves twice, as text on the page and as title of the file
// dialog.
tsWizardPageEditAdjust::tsWizardPageEditAdjust(kbWizard* wizard, int nextPageId,
                                               kbWizardPage* previous, const wxString& label,
                                               const wxString& filter, wxString& adjustmentPath,
                                               const wxString& patchPath)
    : kbWizardPage(wizard, nextPageId, previous, wxString()), m_Label(label), m_Filter(filter),
      m_AdjustmentPath(adjustmentPath), m_PatchPath(patchPath)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, label), 0, wxTOP, 7);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxButton(this, SelectId, wxGetTranslation("Select File")), 0, wxALL, 5);
    m_PathField = new wxTextCtrl(this, PathId, m_AdjustmentPath, wxDefaultPosition, wxSize(250, 20),
                                 wxTE_READONLY);
    row->Add(m_PathField, 0, wxALL | wxEXPAND, 5);
    sizer->Add(row, 0, wxALL, 5);
    sizer->AddSpacer(30);
    m_EditButton = new wxButton(this, EditId, wxGetTranslation("Edit Adjustment File"));
    // Without an adjustment there is nothing to edit; ApplyAdjustmentPath applies the same rule on
    // each change.
    m_EditButton->Enable(!m_AdjustmentPath.empty());
    sizer->Add(m_EditButton, 0, wxALL, 5);
    sizer->Add(new wxButton(this, NewId, wxGetTranslation("New Adjustment File")), 0, wxALL, 5);
    sizer->Add(m_CaptionSizer, 0, wxALL, 5);
    SetSizer(sizer);
    Bind(wxEVT_BUTTON, &tsWizardPageEditAdjust::OnSelectFile, this, SelectId);
    Bind(wxEVT_BUTTON, &tsWizardPageEditAdjust::OnEditAdjustment, this, EditId);
    Bind(wxEVT_BUTTON, &tsWizardPageEditAdjust::OnNewAdjustment, this, NewId);
}

void tsWizardPageEditAdjust::ApplyAdjustmentPath(const wxString& path)
{
    m_AdjustmentPath = path;
    m_PathField->ChangeValue(path);
    m_EditButton->Enable(!path.empty());
}

void tsWizardPageEditAdjust::OnSelectFile(wxCommandEvent&)
{
    wxFileDialog dialog(this, m_Label, wxString(), wxString(), m_Filter,
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() == wxID_OK)
    {
        ApplyAdjustmentPath(dialog.GetPath());
        RebuildNextPages();
    }
}

void tsWizardPageEditAdjust::OnEditAdjustment(wxCommandEvent&)
{
    wxString saved;
    bool ok = false;
    // The extension picks the dialog: "show.csv" opens tsImportCSV with the current adjustment. An
    // MVR patch has no teaching dialog and ends at the message box.
    if (m_PatchPath.EndsWith(".xml"))
    {
        ok = TeachAdjustment<tsImportXML>(this, m_PatchPath, m_AdjustmentPath, saved);
    }
    else if (m_PatchPath.EndsWith(".csv"))
    {
        ok = TeachAdjustment<tsImportCSV>(this, m_PatchPath, m_AdjustmentPath, saved);
    }
    else
    {
        kbShowMessage("No valid patchfile selected.", "Message", wxOK | wxCENTRE);
        return;
    }
    if (ok)
    {
        ApplyAdjustmentPath(saved);
    }
}

void tsWizardPageEditAdjust::OnNewAdjustment(wxCommandEvent&)
{
    wxString saved;
    if (m_PatchPath.EndsWith(".xml"))
    {
        // The empty path starts the dialog without the current adjustment. On cancel the handler
        // returns before ApplyAdjustmentPath, so the earlier path stays in force.
        if (!TeachAdjustment<tsImportXML>(this, m_PatchPath, wxString(), saved))
        {
            return;
        }
    }
    else if (m_PatchPath.EndsWith(".csv"))
    {
        if (!TeachAdjustment<tsImportCSV>(this, m_PatchPath, wxString(), saved))
        {
            return;
        }
    }
    else if (m_PatchPath.EndsWith(".mvr"))
    {
        // An MVR file teaches nothing: the file starts without aliases, the runs fill it.
        saved = tsImportMVR(m_PatchPath, wxString()).SaveAdjustmentFile();
    }
    else
    {
        kbShowMessage("No valid patchfile selected.", "Message", wxOK | wxCENTRE);
        return;
    }
    ApplyAdjustmentPath(saved);
    RebuildNextPages();
}
