#include "TessraMain/tsShowCommands.h"

#include <cstdio>
#include <memory>

#include <wx/config.h>
#include <wx/filedlg.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/xml/xml.h>

#include "Dialog/kbMessageSink.h"
#include "Dialog/tsLoadingShowDialog.h"
#include "Object/kbPool.h"
#include "Object/kbUndoController.h"
#include "Settings/tsGlobals.h"
#include "TessraMain/tsLog.h"
#include "TessraMain/tsMainFrame.h"
#include "TessraMain/tsShowFile.h"
#include "TessraObjects/Fixtures/tsFixtureLibrary.h"

namespace
{
wxString ShowDialog(wxWindow* parent, const tsFileRequest& request)
{
    const long style =
        request.save ? (wxFD_SAVE | wxFD_OVERWRITE_PROMPT) : (wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    wxFileDialog dialog(parent, request.message, wxString(), request.defaultFile, request.wildcard,
                        style, wxDefaultPosition, wxDefaultSize, "filedlg");
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}
} // namespace

tsShowCommands::tsShowCommands(tsMainFrame& frame)
    : m_frame(frame), m_sections(tsShowSections::Standard())
{
}

tsShowContext tsShowCommands::Context() const
{
    tsShowContext c;
    c.pool = gObjectPool;
    c.library = gFixtureLibrary;
    c.psn = gPSNController;
    c.parent = &m_frame;
    c.docking = &m_frame.GetDockingManager();
    return c;
}

wxString tsShowCommands::Choose(const tsFileRequest& request)
{
    return m_chooser ? m_chooser(request) : ShowDialog(&m_frame, request);
}

bool tsShowCommands::Save(const wxString& given)
{
    wxString path = given;
    if (tsShowFile::NeedsFileName(path))
    {
        path = Choose({_("Save file as"), "Tessra.tsl", ShowWildcard, true});
        if (path.empty())
        {
            return false;
        }
    }
    path = tsShowFile::WithExtension(path);

    tsShowContext context = Context();
    const std::unique_ptr<wxXmlDocument> document = tsShowFile::Build(m_sections, context);
    wxString error;
    if (!tsShowFile::Write(*document, path, error))
    {
        // The old file, the recent list, the title and "LastShow" stay as they were.
        kbShowMessage(wxString::Format(_("The show could not be saved to %s.\n%s"), path, error),
                      _("Error"), wxOK | wxICON_ERROR);
        return false;
    }
    m_frame.SetShowFilePath(path);
    m_frame.GetRecentFiles().AddFileToHistory(path);
    m_frame.RefreshRecentMenu();
    if (wxConfigBase* config = m_frame.GetConfigStore())
    {
        config->Write("LastShow", path);
        config->Flush();
    }
    return true;
}

bool tsShowCommands::AskSaveChanges(const wxString& caption)
{
    const int answer =
        kbShowMessage(_("Save Changes?"), caption, wxYES_NO | wxCANCEL | wxICON_QUESTION);
    if (answer == wxCANCEL)
    {
        return false;
    }
    if (answer == wxYES)
    {
        return Save(m_frame.GetShowFilePath());
    }
    return true;
}

void tsShowCommands::Load(const wxString& path)
{
    if (path.empty())
    {
        StartNewShow();
        return;
    }
    LoadFile(path);
}

void tsShowCommands::BeginReplacingShow(const wxString& path)
{
    std::printf(" [ Opening File: %s ]\n", static_cast<const char*>(path.utf8_str()));
    if (gLog != nullptr)
    {
        gLog->Clear();
    }
    m_frame.ResetPlacement();
    if (gUndoController != nullptr)
    {
        gUndoController->Clear();
    }
    m_frame.SuspendNetworkInput(true);
}

void tsShowCommands::StartNewShow()
{
    gShowFilePath.clear();
    BeginReplacingShow(wxString());

    kbObjectWithPropertiesPool layouts;
    if (gObjectPool != nullptr)
    {
        gObjectPool->GetFilteredObjects(&layouts, "GenericDescription==Layout");
    }
    const bool keep = !layouts.empty() && kbShowMessage(_("Keep Layouts?"), _("Layouts"),
                                                        wxYES_NO | wxICON_QUESTION) == wxYES;
    if (keep)
    {
        for (kbObjectWithProperties* layout : layouts)
        {
            gObjectPool->Remove(layout, false, true, false);
        }
        m_frame.ClearShow();
        for (kbObjectWithProperties* layout : layouts)
        {
            gObjectPool->Add(layout, true, true);
        }
    }
    else
    {
        m_frame.ClearShow();
        m_frame.ApplyDefaultLayout(tsMainFrame::LayoutAutomatic);
    }
    // A new show must not save the sections kept from the file it replaces.
    m_sections.ForgetKept();
    m_frame.SetShowFilePath(wxString());
    m_frame.SuspendNetworkInput(false);
}

bool tsShowCommands::LoadFile(const wxString& path)
{
    // Every check comes before anything of the current show changes.
    if (!wxFileName::FileExists(path))
    {
        return false;
    }
    if (path.EndsWith(".zip"))
    {
        kbShowMessage(_("Published shows (.zip) cannot be opened by this version."), _("Error"),
                      wxOK | wxICON_ERROR);
        return false;
    }
    tsShowFile::Opened opened = tsShowFile::Read(path);
    switch (opened.status)
    {
    case tsShowFile::Status::Ok:
        break;
    case tsShowFile::Status::NoFile:
        return false;
    case tsShowFile::Status::NotXml:
        kbShowMessage(
            wxString::Format(_("%s is not a readable show file.\n%s"), path, opened.error),
            _("Error"), wxOK | wxICON_ERROR);
        return false;
    case tsShowFile::Status::WrongRoot:
        kbShowMessage(wxString::Format(_("%s is not a Tessra show file."), path), _("Error"),
                      wxOK | wxICON_ERROR);
        return false;
    case tsShowFile::Status::WrongVersion:
        kbShowMessage(_("Wrong file version. Only Tessra Version 4 files can be opened"),
                      _("Error"), wxOK);
        return false;
    }

    BeginReplacingShow(path);
    m_readOnly = opened.readOnly;
    if (m_readOnly)
    {
        kbShowMessage(_("This is a read only file. Nodes can't be programmed."), _("Message"),
                      wxOK);
    }
    m_frame.ApplyDefaultLayout(tsMainFrame::LayoutAutomatic);
    m_frame.ClearShow();
    m_frame.ResetToolBarForShow();
    m_frame.SetShowFilePath(path);
    {
        tsLoadingShowDialog progress(&m_frame, path, _("Loading Show"));
        progress.Show();
        progress.Raise();
        tsShowContext context = Context();
        if (gObjectPool != nullptr)
        {
            gObjectPool->BeginUpdate();
        }
        tsShowFile::LoadSections(*opened.document->GetRoot(), m_sections, context,
                                 [&progress](int value, const wxString& message)
                                 { progress.SetProgress(value, message); });
        if (gObjectPool != nullptr)
        {
            gObjectPool->EndUpdate(false);
        }
        m_frame.UpdateTitle();
        m_frame.UpdateToolBarLayout();
        progress.SetProgress(100, _("Loading Done"));
    }
    m_frame.GetRecentFiles().AddFileToHistory(path);
    m_frame.RefreshRecentMenu();
    m_frame.Refresh();
    m_frame.SuspendNetworkInput(false);
    return true;
}

void tsShowCommands::New()
{
    const bool wasRunning = m_frame.PauseMainTimer();
    if (AskSaveChanges(_("New File")))
    {
        Load(wxString());
    }
    m_frame.ResumeMainTimer(wasRunning);
}

bool tsShowCommands::AskBeforeOpening()
{
    if (!HasShow())
    {
        return true;
    }
    const bool wasRunning = m_frame.PauseMainTimer();
    if (AskSaveChanges(_("Open File")))
    {
        return true;
    }
    m_frame.ResumeMainTimer(wasRunning);
    return false;
}

void tsShowCommands::Open()
{
    if (!AskBeforeOpening())
    {
        return;
    }
    const wxString path = Choose({_("Open file"), m_frame.GetShowFilePath(), OpenWildcard, false});
    m_frame.ResumeMainTimer(true);
    if (!path.empty())
    {
        Load(path);
    }
}

void tsShowCommands::OpenRecent(std::size_t index)
{
    if (index >= m_frame.GetRecentFiles().GetCount())
    {
        return;
    }
    const wxString path = m_frame.GetRecentFiles().GetHistoryFile(index);
    if (!AskBeforeOpening())
    {
        return;
    }
    m_frame.ResumeMainTimer(true);
    Load(path);
}

void tsShowCommands::SaveCommand()
{
    if (!m_frame.GetShowFilePath().empty())
    {
        Save(m_frame.GetShowFilePath());
        return;
    }
    const bool wasRunning = m_frame.PauseMainTimer();
    const wxString path = Choose({_("Save file"), "Tessra.tsl", ShowWildcard, true});
    if (!path.empty())
    {
        Save(path);
    }
    m_frame.ResumeMainTimer(wasRunning);
}

void tsShowCommands::SaveAs()
{
    const bool wasRunning = m_frame.PauseMainTimer();
    const wxString current = m_frame.GetShowFilePath();
    const wxString path =
        Choose({_("Save file as"), current.empty() ? wxString() : wxFileName(current).GetFullName(),
                ShowWildcard, true});
    if (!path.empty())
    {
        Save(path);
    }
    m_frame.ResumeMainTimer(wasRunning);
}

bool tsShowCommands::HasShow()
{
    return gObjectPool != nullptr && gObjectPool->GetCount() > 0;
}

bool tsShowCommands::ConfirmClose()
{
    return !HasShow() || AskSaveChanges(_("Exit"));
}
