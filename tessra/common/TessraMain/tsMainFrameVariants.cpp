// tsMainFrame: the reports on the open show, the patch check, the csv export and the file
// variants (published archive, partial files, section import).
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "Dialog/kbMessageDialog.h"
#include "Dialog/kbMessageSink.h"
#include "Dialog/tsBaseDialog.h"
#include "Exchange/tsFileUploader.h"
#include "Object/kbPool.h"
#include "Settings/tsGlobals.h"
#include "TessraMain/tsCsvExport.h"
#include "Show/tsShowFile.h"
#include "TessraMain/tsMainFrame.h"
#include "TessraObjects/Base/tsSingleTypeList.h"
#include "TessraObjects/Patch/tsPatchCheck.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "Theme/tsDrawingResources.h"

// Answers the menu commands that check, export or exchange the open show. The patch check and the
// csv export build their dialogs here and get their content from tsPatchCheck and tsCsvExport. The
// archive, partial and import commands go straight to m_ShowCommands, and the synchronize commands
// go to m_FileUploader, or do nothing when there is none. The export asks for the sections, then
// for the path, and composes the text only when both dialogs were confirmed.
void tsMainFrame::OnCheckPatch(wxCommandEvent&)
{
    const std::vector<wxString> messages =
        tsPatchCheck::Run(m_Show->Pool().GetObjects(), m_Show->Universes().GetObjects());
    if (messages.empty())
    {
        // Made with new and handed to m_Dialogs, so it is not tied to this function's scope. The
        // error dialog below lives on the stack and ends with the handler.
        auto* dialog = new kbMessageDialog(this, wxID_ANY, _("Check Patch Result"),
                                           _("Patch is ok!"), wxOK, GetMessageBitmapXpm());
        m_Dialogs.AddDialog(dialog, true);
        return;
    }
    tsBaseDialog dialog(this, wxID_ANY, _("Patch Errors"), wxDefaultPosition, wxDefaultSize,
                        wxDEFAULT_DIALOG_STYLE, "dialogBox");
    auto* content = new wxBoxSizer(wxVERTICAL);
    content->Add(
        new wxStaticText(dialog.m_Panel, wxID_ANY, _("The following patch errors were found:")), 0,
        wxALL, 5);
    auto* list = new wxListCtrl(dialog.m_Panel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_NO_HEADER);
    SetDarkBackground(list);
    // A report list shows its items only through a column, even with the header hidden. The width
    // of 580 equals the dialog's 600 less the border of 10 on either side.
    list->InsertColumn(0, _("Error"), wxLIST_FORMAT_LEFT, 580);
    const wxColour grey = ::GetTextColour();
    for (std::size_t i = 0; i < messages.size(); ++i)
    {
        // The colour is set on the row that InsertItem reports, not on the index asked for.
        const long row = list->InsertItem(static_cast<long>(i), messages[i]);
        list->SetItemTextColour(row, grey);
    }
    content->Add(list, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);
    content->Add(new wxButton(dialog.m_Panel, wxID_OK, _("Ok")), 0, wxALL | wxALIGN_RIGHT, 10);
    dialog.m_Panel->SetSizer(content);
    dialog.FitDialog();
    // This replaces the size that FitDialog found; centring comes after it because it depends on
    // the final size.
    dialog.SetSize(600, 600);
    dialog.Centre();
    dialog.ShowModal();
}

void tsMainFrame::OnExportCsv(wxCommandEvent&)
{
    wxDialog choice(this, wxID_ANY, _("Select Items"), wxDefaultPosition, wxDefaultSize,
                    wxDEFAULT_DIALOG_STYLE, "dialog");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // Each call adds one ticked box to the sizer, so the order of the calls below is the order on
    // screen.
    auto box = [&](const wxString& label)
    {
        auto* check = new wxCheckBox(&choice, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0,
                                     wxDefaultValidator, "check");
        check->SetValue(true);
        sizer->Add(check, 0, wxALL, 5);
        return check;
    };
    wxCheckBox* summary = box(_("Include Summary"));
    wxCheckBox* universes = box(_("Universes"));
    wxCheckBox* items = box(_("Network Items"));
    wxCheckBox* fixtures = box(_("Fixtures"));
    sizer->Add(choice.CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALL, 5);
    choice.SetSizerAndFit(sizer);
    // Taken after the fit, so the fitted size becomes the smallest one allowed.
    choice.SetMinSize(choice.GetSize());
    choice.Centre(wxBOTH);
    if (choice.ShowModal() != wxID_OK)
    {
        return;
    }
    // The values are matched by position: their order must stay that of the fields of
    // tsCsvSections. Clearing all four boxes does not stop the export.
    const tsCsvSections sections{summary->GetValue(), universes->GetValue(), items->GetValue(),
                                 fixtures->GetValue()};

    // A show displayed as "tour" is offered as "tour.csv". The dialog itself asks before an
    // existing file is chosen.
    wxFileDialog save(this, _("Export file"), wxString(),
                      tsShowFile::DisplayName(m_Show->Path()) + ".csv", "csv files(*.csv)|*.csv",
                      wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize,
                      "filedlg");
    if (save.ShowModal() != wxID_OK)
    {
        return;
    }
    // The path as chosen: no extension is added.
    tsCsvExport::WriteReported(save.GetPath(),
                               tsCsvExport::Compose(m_Show->Pool(), m_Show->Path(), sections));
}

void tsMainFrame::OnPublishZip(wxCommandEvent&)
{
    m_ShowCommands.Publish();
}

void tsMainFrame::OnPartiallySave(wxCommandEvent&)
{
    m_ShowCommands.SavePartial();
}

void tsMainFrame::OnPartiallyLoad(wxCommandEvent&)
{
    m_ShowCommands.LoadPartial(wxString());
}

void tsMainFrame::OnImportShowFile(wxCommandEvent&)
{
    m_ShowCommands.Import();
}

void tsMainFrame::OnSynchronizeShowFile(wxCommandEvent&)
{
    if (m_FileUploader != nullptr)
    {
        m_FileUploader->RequestShowFile();
    }
}

void tsMainFrame::OnSynchronizeFixtureLibrary(wxCommandEvent&)
{
    if (m_FileUploader != nullptr)
    {
        m_FileUploader->RequestFixtureLibrary();
    }
}
