#include "TessraMain/tsShowCommands.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include <malloc.h>

#include <wx/aui/framemanager.h>
#include <wx/config.h>
#include <wx/evtloop.h>
#include <wx/eventfilter.h>
#include <wx/filedlg.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/xml/xml.h>

#include "Dialog/kbAppSignals.h"
#include "Dialog/kbMessageSink.h"
#include "Dialog/tsLoadingShowDialog.h"
#include "Object/kbLoadNotes.h"
#include "TessraObjects/Fixtures/tsIdAllocator.h"
#include "Object/kbPool.h"
#include "Object/kbUndoController.h"
#include "Settings/tsGlobals.h"
#include "TessraMain/tsLog.h"
#include "TessraMain/tsTimerPause.h"
#include "Show/tsShow.h"
#include "Show/tsShowFile.h"
#include "TessraObjects/Fixtures/tsFixtureLibrary.h"
#include "Object/kbObject.h"
#include "Object/kbObjectXml.h"
#include "Settings/tsSettings.h"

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

// While it lives, a close of the window is held instead of handled: the close box comes
// as a repaint does, and the comparison that serves repaints must not be torn down by it.
class HeldClose : public wxEventFilter
{
public:
    explicit HeldClose(wxWindow& window) : m_Window(window) { wxEvtHandler::AddFilter(this); }
    ~HeldClose() override { wxEvtHandler::RemoveFilter(this); }
    HeldClose(const HeldClose&) = delete;
    HeldClose& operator=(const HeldClose&) = delete;

    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() != wxEVT_CLOSE_WINDOW || event.GetEventObject() != &m_Window)
        {
            return Event_Skip;
        }
        m_Held = true;
        m_Force = m_Force || !static_cast<wxCloseEvent&>(event).CanVeto();
        return Event_Processed;
    }
    /// The held close, asked again from the event loop.
    void Release()
    {
        if (m_Held)
        {
            m_Held = false;
            wxWindow& window = m_Window;
            const bool force = m_Force;
            window.CallAfter([&window, force] { window.Close(force); });
        }
    }

private:
    wxWindow& m_Window;
    bool m_Held = false;
    bool m_Force = false;
};
} // namespace

tsShowCommands::tsShowCommands(Window& window, const Parts& parts, tsShow& show)
    : m_Frame(window), m_Parts(parts), m_Show(show), m_Sections(tsShowSections::Standard())
{
}

tsShowCommands::~tsShowCommands()
{
    if (m_Freeing.joinable())
    {
        m_Freeing.join();
    }
}

bool tsShowCommands::PauseTimer()
{
    return tsTimerPause::Pause(m_Parts.timer);
}

void tsShowCommands::ResumeTimer(bool run)
{
    tsTimerPause::Resume(m_Parts.timer, run);
}

tsShowContext tsShowCommands::Context() const
{
    tsShowContext c = m_Show.Context();
    // The program-wide library and listener, whichever are installed now.
    c.library = gFixtureLibrary;
    c.psn = gPSNController;
    c.parent = &m_Parts.parent;
    c.docking = &m_Parts.docking;
    return c;
}

bool tsShowCommands::IsReadOnly() const
{
    return m_Show.IsReadOnly();
}

wxString tsShowCommands::Choose(const tsFileRequest& request)
{
    return m_Chooser ? m_Chooser(request) : ShowDialog(&m_Parts.parent, request);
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
    const std::unique_ptr<wxXmlDocument> document = tsShowFile::Build(m_Sections, context);
    wxString error;
    if (!tsShowFile::Write(*document, path, error))
    {
        // The old file, the recent list, the title and "LastShow" stay as they were.
        kbShowMessage(wxString::Format(_("The show could not be saved to %s.\n%s"), path, error),
                      _("Error"), wxOK | wxICON_ERROR);
        return false;
    }
    m_SavedDigest = tsShowFile::DigestOf(*document);
    m_Show.SetPath(path);
    m_Frame.UpdateTitle();
    m_Frame.Remember(path, true);
    return true;
}

std::size_t tsShowCommands::Digest() const
{
    tsShowContext context = Context();
    // The comparison holds no built show: each section's objects are reduced as written.
    return tsShowFile::Digest(m_Sections, context);
}

void tsShowCommands::ServeWindow(bool webRemote)
{
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
    {
        loop->YieldFor(wxEVT_CATEGORY_UI);
    }
    if (webRemote)
    {
        m_Frame.ServeWebRemote();
    }
}

std::optional<std::size_t> tsShowCommands::LoadedDigest()
{
    const kbCloseDeferral closeWaits;
    HeldClose heldClose(m_Parts.parent);
    const std::uint64_t version = m_Show.Pool().GetVersion();
    std::optional<std::size_t> digest;
    {
        kbXmlDigestServe serving(
            [this, version]
            {
                if (m_ServeWatch)
                {
                    m_ServeWatch();
                }
                ServeWindow(true);
                // The lists being written may be gone with a change of the pool.
                return !kbCloseRequested() && m_Show.Pool().GetVersion() == version;
            },
            m_ServeEvery);
        const std::size_t value = Digest();
        if (!serving.Stopped())
        {
            digest = value;
        }
    }
    heldClose.Release();
    return digest;
}

tsShowFile::Opened tsShowCommands::ReadServed(const wxString& path)
{
    tsShowFile::Opened opened;
    // The web remote waits: its commands could start another load.
    RunServed(
        [this, &opened, &path]
        {
            if (m_Freeing.joinable())
            {
                m_Freeing.join();
            }
            opened = tsShowFile::Read(path);
        },
        false);
    return opened;
}

void tsShowCommands::FreeBeside(std::unique_ptr<wxXmlDocument> document)
{
    if (m_Freeing.joinable())
    {
        m_Freeing.join();
    }
    try
    {
        // The freed blocks merged there as well: a worker of the comparison may take that
        // heap next, and its first large allocation would merge them while the window waits.
        m_Freeing = std::thread(
            [document = std::move(document)]() mutable
            {
                document.reset();
                malloc_trim(0);
            });
    }
    catch (const std::system_error&)
    {
        // The document went here, with the work that could not start.
    }
}

void tsShowCommands::RunServed(const std::function<void()>& work, bool webRemote)
{
    const kbCloseDeferral closeWaits;
    HeldClose heldClose(m_Parts.parent);
    std::atomic<bool> done{false};
    std::optional<std::thread> worker;
    try
    {
        worker.emplace(
            [&work, &done]
            {
                work();
                done = true;
            });
    }
    catch (const std::system_error&)
    {
        work();
        done = true;
    }
    while (!done)
    {
        ServeWindow(webRemote);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (worker)
    {
        worker->join();
    }
    heldClose.Release();
}

bool tsShowCommands::IsChanged() const
{
    // Compared as saved: a load or a save marks nothing, and a change undone is none.
    return HasShow() && (!m_SavedDigest || Digest() != *m_SavedDigest);
}

bool tsShowCommands::AskSaveChanges(const wxString& caption)
{
    if (!IsChanged())
    {
        return true;
    }
    const int answer =
        kbShowMessage(_("Save Changes?"), caption, wxYES_NO | wxCANCEL | wxICON_QUESTION);
    if (answer == wxCANCEL)
    {
        return false;
    }
    if (answer == wxYES)
    {
        return Save(m_Show.Path());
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
    DebugPrint(" [ Opening File: " + path + " ]\n");
    if (gLog != nullptr)
    {
        gLog->Clear();
    }
    m_Show.Undo().Clear();
    m_Frame.SuspendNetworkInput(true);
}

void tsShowCommands::StartNewShow()
{
    m_Show.SetPath(wxString());
    BeginReplacingShow(wxString());

    kbObjectWithPropertiesPool layouts;
    m_Show.Pool().GetFilteredObjects(&layouts, "GenericDescription==Layout");
    const bool keep = !layouts.empty() && kbShowMessage(_("Keep Layouts?"), _("Layouts"),
                                                        wxYES_NO | wxICON_QUESTION) == wxYES;
    if (keep)
    {
        for (kbObjectWithProperties* layout : layouts)
        {
            m_Show.Pool().Remove(layout, false, true, false);
        }
        m_Frame.ClearShow(Window::Clearing::KeepingLayouts);
        for (kbObjectWithProperties* layout : layouts)
        {
            m_Show.Pool().Add(layout, true, true);
        }
    }
    else
    {
        m_Frame.ClearShow(Window::Clearing::ForNewShow);
    }
    // A new show must not save the sections kept from the file it replaces.
    m_Sections.ForgetKept();
    m_Show.SetPath(wxString());
    m_Frame.UpdateTitle();
    m_SavedDigest = Digest();
    m_Frame.SuspendNetworkInput(false);
}

bool tsShowCommands::LoadFile(const wxString& given)
{
    // Every check comes before anything of the current show changes.
    if (!wxFileName::FileExists(given))
    {
        return false;
    }
    // A published show loads the show file it unpacks; one without a show file ends here.
    const wxString path = given.EndsWith(".zip") ? OpenArchive(given) : given;
    if (path.empty())
    {
        return false;
    }
    tsShowFile::Opened opened = ReadServed(path);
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
    case tsShowFile::Status::TooLarge:
        kbShowMessage(wxString::Format(_("%s was not opened: it holds more than a show can.\n%s"),
                                       path, opened.error),
                      _("Error"), wxOK | wxICON_ERROR);
        return false;
    }

    // A save of this show that was killed left its temporary file beside it.
    tsShowFile::RemoveStaleTemporaries(path);
    BeginReplacingShow(path);
    m_Show.SetReadOnly(opened.readOnly);
    if (opened.readOnly)
    {
        kbShowMessage(_("This is a read only file. Nodes can't be programmed."), _("Message"),
                      wxOK);
    }
    m_Frame.ClearShow(Window::Clearing::ForLoad);
    m_Show.SetPath(path);
    m_Frame.UpdateTitle();
    // A close signal waits until the load has stopped at the next section (not while a
    // box reports on the load afterwards).
    std::optional<kbCloseDeferral> closeWaits(std::in_place);
    kbLoadNotes notes;
    bool complete = false;
    {
        tsLoadingShowDialog progress(&m_Parts.parent, path, _("Loading Show"));
        progress.Show();
        progress.Raise();
        tsShowContext context = Context();
        int shown = 0;
        wxString shownMessage;
        const auto stopped = [&progress] { return progress.WasCancelled() || kbCloseRequested(); };
        m_Show.Pool().BeginUpdate();
        {
            // Inside a long section as between sections: the box's own update repaints, answers
            // its Cancel and keeps the window behind it from input (the box is modal).
            kbXmlDigestServe serving(
                [&, this]
                {
                    if (m_LoadServeWatch)
                    {
                        m_LoadServeWatch();
                    }
                    progress.SetProgress(shown, shownMessage);
                    m_Frame.ServeWebRemote();
                    return !stopped();
                },
                m_LoadServeEvery);
            complete = tsShowFile::LoadSections(
                *opened.document->GetRoot(), m_Sections, context,
                [&progress, &shown, &shownMessage, this](int value, const wxString& message)
                {
                    shown = value;
                    shownMessage = message;
                    progress.SetProgress(value, message);
                    m_Frame.ServeWebRemote();
                },
                stopped);
        }
        m_Show.Pool().EndUpdate(false);
        if (complete)
        {
            // The pool's listeners took their turn; the window's comes before the checks.
            progress.SetProgress(99, wxString());
            m_Frame.ServeWebRemote();
            NoteDuplicateFixtureIds();
            m_Frame.UpdateViews();
            progress.SetProgress(100, _("Loading Done"));
        }
    }
    closeWaits.reset();
    FreeBeside(std::move(opened.document));
    if (!complete)
    {
        StopLoading(path);
        return false;
    }
    m_SavedDigest = LoadedDigest();
    m_Frame.Remember(path, false);
    m_Parts.parent.Refresh();
    m_Frame.SuspendNetworkInput(false);
    ReportLoadNotes(path, notes);
    return true;
}

void tsShowCommands::NoteDuplicateFixtureIds() const
{
    // Scenes, tools and groups address fixtures by ID: a shared one drives the wrong fixture.
    const std::vector<unsigned> ids = tsIdAllocator::DuplicateFixtureIds(&m_Show.Pool());
    if (ids.empty())
    {
        return;
    }
    wxString list;
    for (size_t i = 0; i < ids.size() && i < 20; ++i)
    {
        list += (i == 0 ? "" : ", ") + wxString::Format("%u", ids[i]);
    }
    if (ids.size() > 20)
    {
        list += wxString::Format(_(" and %zu more"), ids.size() - 20);
    }
    kbLoadNotes::Add(nullptr, wxString::Format(_("Fixture IDs used by more than one fixture: %s. "
                                                 "Give each fixture its own ID (Patch Check "
                                                 "lists them)."),
                                               list));
}

void tsShowCommands::StopLoading(const wxString& path)
{
    // Half a show must never be saved over the file or programmed into devices.
    m_Frame.ClearShow(Window::Clearing::Stopped);
    m_Sections.ForgetKept();
    const bool closing = kbCloseRequested();
    if (!closing)
    {
        // Stopped by the user: an empty new show, so the next save asks for a name.
        m_Show.SetPath(wxString());
        m_Frame.UpdateTitle();
    }
    // On a close signal the path stays, so "LastShow" still offers the file at the next start.
    m_Frame.UpdateViews();
    m_Parts.parent.Refresh();
    m_Frame.SuspendNetworkInput(false);
    if (!closing)
    {
        kbShowMessage(wxString::Format(_("Loading %s was cancelled. The show is empty; the "
                                         "file was not changed."),
                                       path),
                      _("Message"), wxOK);
    }
}

void tsShowCommands::ReportLoadNotes(const wxString& path, const kbLoadNotes& notes,
                                     const wxString& heading)
{
    if (notes.Empty())
    {
        return;
    }
    const std::vector<wxString> lines = notes.Lines();
    // Every note goes to the log, the first ones into the box as well.
    if (gLog != nullptr)
    {
        for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        {
            gLog->AddMessage(*it);
        }
    }
    wxString text = !heading.empty()
                        ? heading
                        : wxString::Format(_("Loading %s changed the show; saving it keeps these "
                                             "changes:"),
                                           path);
    text += "\n";
    const std::size_t shown = std::min<std::size_t>(lines.size(), MaxNotesShown);
    for (std::size_t i = 0; i < shown; ++i)
    {
        text += "\n" + lines[i];
    }
    if (notes.Count() > shown)
    {
        text += "\n\n" + wxString::Format(_("and %zu more (the log lists %zu of them)."),
                                            notes.Count() - shown, lines.size());
    }
    kbShowMessage(text, _("Warning"), wxOK | wxICON_WARNING);
}

void tsShowCommands::New()
{
    const bool wasRunning = PauseTimer();
    if (AskSaveChanges(_("New File")))
    {
        Load(wxString());
    }
    ResumeTimer(wasRunning);
}

bool tsShowCommands::AskBeforeOpening()
{
    if (!HasShow())
    {
        return true;
    }
    const bool wasRunning = PauseTimer();
    if (AskSaveChanges(_("Open File")))
    {
        return true;
    }
    ResumeTimer(wasRunning);
    return false;
}

void tsShowCommands::Open()
{
    if (!AskBeforeOpening())
    {
        return;
    }
    const wxString path = Choose({_("Open file"), m_Show.Path(), OpenWildcard, false});
    ResumeTimer(true);
    if (!path.empty())
    {
        Load(path);
    }
}

void tsShowCommands::OpenRecent(std::size_t index)
{
    if (index >= m_Parts.recent.GetCount())
    {
        return;
    }
    const wxString path = m_Parts.recent.GetHistoryFile(index);
    if (!AskBeforeOpening())
    {
        return;
    }
    ResumeTimer(true);
    Load(path);
}

void tsShowCommands::OpenAfterAsking(const wxString& path)
{
    if (!AskBeforeOpening())
    {
        return;
    }
    ResumeTimer(true);
    Load(path);
}

void tsShowCommands::SaveCommand()
{
    if (!m_Show.Path().empty())
    {
        Save(m_Show.Path());
        return;
    }
    const bool wasRunning = PauseTimer();
    const wxString path = Choose({_("Save file"), "Tessra.tsl", ShowWildcard, true});
    if (!path.empty())
    {
        Save(path);
    }
    ResumeTimer(wasRunning);
}

void tsShowCommands::SaveAs()
{
    const bool wasRunning = PauseTimer();
    const wxString current = m_Show.Path();
    const wxString path =
        Choose({_("Save file as"), current.empty() ? wxString() : wxFileName(current).GetFullName(),
                ShowWildcard, true});
    if (!path.empty())
    {
        Save(path);
    }
    ResumeTimer(wasRunning);
}

bool tsShowCommands::HasShow() const
{
    return m_Show.Pool().GetCount() > 0;
}

bool tsShowCommands::ConfirmClose()
{
    return !HasShow() || AskSaveChanges(_("Exit"));
}
