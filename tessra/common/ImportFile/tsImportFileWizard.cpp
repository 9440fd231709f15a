#include "ImportFile/tsImportFileWizard.h"

#include <wx/config.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include "Dialog/kbMessageSink.h"
#include "ImportFile/tsImportCSV.h"
#include "ImportFile/tsImportMVR.h"
#include "ImportFile/tsImportRun.h"
#include "ImportFile/tsImportXML.h"
#include "ImportFile/tsWizardPageEditAdjust.h"
#include "Theme/tsDrawingResources.h"
#include "Theme/tsScaleFactor.h"
#include "Wizard/kbWizardPageFileSelect.h"
#include "Settings/tsSettings.h"

tsImportFileWizard::tsImportFileWizard(wxWindow* parent, wxConfigBase* config)
    : kbWizard(parent, _("Import Patch File"), wxBitmap(GetWizardBitmapXpm())), m_Config(config)
{
    // A square of 250 at the display scale, then at the wizard's own: the toolkit's size, so
    // not scaled a third time by kbWizard::SetPageSize.
    const int side = static_cast<int>(static_cast<float>(static_cast<int>(gScaleFactor * 250.0f)) *
                                      GetScale());
    wxWizard::SetPageSize(wxSize(side, side));
    if (m_Config != nullptr)
    {
        m_AdjustmentPath = m_Config->Read(ConfigKey, wxString());
    }
    // A remembered file deleted since is dropped silently.
    if (!wxFileName::FileExists(m_AdjustmentPath))
    {
        m_AdjustmentPath.clear();
    }
}

tsImportFileWizard::~tsImportFileWizard()
{
    if (m_Config != nullptr)
    {
        m_Config->Write(ConfigKey, m_AdjustmentPath);
        tsSettings::FlushStore(*m_Config);
    }
}

kbWizardPage* tsImportFileWizard::CreateWizardPage(int pageId, kbWizardPage* previous)
{
    switch (pageId)
    {
    case PatchPage:
        return new kbWizardPageFileSelect(this, AdjustmentPage, previous, _("Select Patch File"),
                                          "patch file(*.csv;*.xml;*.mvr)|*.csv;*.xml;*mvr",
                                          &m_PatchPath, wxString());
    case AdjustmentPage:
        return new tsWizardPageEditAdjust(this, EndPage, previous, _("Select Adjustment File"),
                                          "Tessra v4 adjustment file(*.adj)|*.adj",
                                          m_AdjustmentPath, m_PatchPath);
    default:
        return nullptr;
    }
}

namespace
{
// The refusal in a box, and in the program's log for the record of what was imported.
void Refuse(const wxString& text)
{
    if (const auto& log = tsImportServices::Get().log)
    {
        log(text);
    }
    kbShowMessage(text, "Message", wxOK | wxCENTRE);
}
} // namespace

void tsImportFileWizard::RunImport(kbPool& pool)
{
    // Suffixes are tested exactly: ".CSV" names no import.
    if (m_AdjustmentPath.empty() && !m_PatchPath.EndsWith(".mvr"))
    {
        Refuse("No adjustment file selected.");
        return;
    }
    const wxString title = wxString::Format("Import of %s:", wxFileName(m_PatchPath).GetFullName());
    const wxString unmatched = "no library fixture is matched to their type";
    auto end = [&](const tsImportReport& report)
    {
        tsImportRun::EndCounts counts;
        counts.made = report.made;
        counts.skipped = report.skipped;
        counts.skippedWhy = unmatched;
        counts.unpatched = report.unpatched;
        counts.renumbered = report.renumbered;
        counts.notes = report.notes;
        tsImportRun::ShowEndMessage(title, counts);
    };
    if (m_PatchPath.EndsWith(".xml"))
    {
        // Hidden: the run makes no window.
        tsImportXML import(this, m_PatchPath, m_AdjustmentPath);
        end(import.RunImport(pool));
        return;
    }
    if (m_PatchPath.EndsWith(".csv"))
    {
        // Hidden: the run makes no window.
        tsImportCSV import(this, m_PatchPath, m_AdjustmentPath);
        end(import.RunImport(pool));
        return;
    }
    if (m_PatchPath.EndsWith(".mvr"))
    {
        tsImportMVR import(m_PatchPath, m_AdjustmentPath);
        const tsMvrReport report = import.Import(pool);
        // A file that could not be read has said so already.
        if (report.read)
        {
            tsImportRun::EndCounts counts;
            counts.made = report.made;
            counts.updated = report.updated;
            counts.skipped = report.skipped;
            counts.skippedWhy = unmatched;
            counts.renumbered = report.renumbered;
            counts.keptIds = report.keptIds;
            tsImportRun::ShowEndMessage(title, counts);
        }
        // The file the run kept its matches in is the one the next import starts with.
        if (!report.adjustmentPath.empty())
        {
            m_AdjustmentPath = report.adjustmentPath;
        }
        return;
    }
    Refuse("No valid Patch file selected.");
}
